#include "languagemenu.h"

#include "edit/editorcontroller.h"
#include "jobs/jobservice.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "model/startup.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace quorlin {

LanguageMenu::LanguageMenu(QMenu* menu, EditorController& editor, JobService& jobs,
                           FileDialogs& dialogs, QObject* parent)
    : QObject(parent), menu_(menu), editor_(editor), jobs_(jobs), dialogs_(dialogs) {}

void LanguageMenu::Build() {
    const StartupSettings& st = editor_.session().settings;
    if (st.LanCount <= 0)
        return;
    menu_->clear();
    delete group_;
    // One language at a time: the entries tick like radio buttons.
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < st.LanCount; ++i) {
        QAction* a = menu_->addAction(st.LanStr.value(i));
        a->setObjectName(QStringLiteral("LanStr%1").arg(i + 1));
        a->setCheckable(true);
        group_->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, a] { LanguageMenuClick(static_cast<int>(menu_->actions().indexOf(a))); });
    }
    Tick();
}

void LanguageMenu::Tick() {
    const QList<QAction*> actions = menu_->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == editor_.session().settings.LanID);
}

void LanguageMenu::LanguageMenuClick(int language) {
    if (language < 0 || jobs_.RefuseIfBusy()) {
        // A refused switch leaves the tick where it was.
        Tick();
        return;
    }
    Session& s = editor_.session();
    // Only a project that reached its file is read back; an unnamed one whose
    // save was cancelled stays as it is in memory.
    const bool saved = SaveProject(s, dialogs_);
    if (saved)
        LoadProject(s, dialogs_);
    const bool unsaved = !saved && s.Modified;
    WriteProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Save"),
                       QStringLiteral("LanID"), QString::number(language));
    // The settings name the last project that was opened, which need not be
    // this one: keep this one's name so that closing never writes over another.
    const QString projectFile = s.ProjectFile;
    InitSettings(s);
    s.ProjectFile = projectFile;
    // The settings initialisation clears the unsaved mark; changes that did
    // not reach a file keep it, so that closing still asks for them.
    s.Modified = unsaved;
    emit switched();
    // The project was read again: the steps before refer to the old one.
    editor_.ProjectReplaced();
    Tick();
}

} // namespace quorlin
