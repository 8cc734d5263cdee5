#include "structurecommands.h"

#include "editorstack.h"
#include "groupsizepanel.h"
#include "layoutchooser.h"

#include "edit/clockfieldops.h"
#include "edit/editorcontroller.h"
#include "edit/treeedit.h"
#include "model/startup.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QMenu>

namespace quorlin {

StructureCommands::StructureCommands(EditorController& editor, FileDialogs& dialogs,
                                     EditorStack& stack, LayoutChooser* chooser,
                                     GroupSizePanel* groupSize, QWidget* menuParent)
    : QObject(menuParent), editor_(editor), dialogs_(dialogs), stack_(stack), chooser_(chooser),
      groupSize_(groupSize), PopupMenu2_(new QMenu(menuParent)) {
    PopupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    const struct {
        const char* name;
        ClockMenuEntry entry;
    } clocks[] = {{"ClockAnalogue", ClockMenuEntry::Analogue},
                  {"ClockDigital", ClockMenuEntry::Digital},
                  {"ClockTwoLines", ClockMenuEntry::TwoLines},
                  {"ClockThreeLines", ClockMenuEntry::ThreeLines}};
    for (const auto& c : clocks) {
        const ClockMenuEntry entry = c.entry;
        QAction* a = PopupMenu2_->addAction(QString());
        a->setObjectName(QLatin1String(c.name));
        connect(a, &QAction::triggered, this, [this, entry, a] {
            emit aboutToChange(a->text());
            const QStringList refused =
                AddClockMenuFields(editor_.session(), entry, QDateTime::currentDateTime());
            emit changed();
            for (const QString& m : refused)
                dialogs_.ShowMessage(m);
            emit structureChanged();
        });
    }
    connect(chooser_, &LayoutChooser::templateChosen, this, &StructureCommands::LayoutThumbClick);
    connect(chooser_, &LayoutChooser::cancelled, chooser_, &QWidget::hide);
}

bool StructureCommands::Change(int button, const std::function<bool(QString*)>& change) {
    QString refusal;
    emit aboutToChange(editor_.session().labels.Text(Lan::LanSpeedButtonStr, button));
    const bool done = change(&refusal);
    emit changed();
    if (done)
        emit structureChanged();
    else if (!refusal.isEmpty())
        dialogs_.ShowMessage(refusal);
    return done;
}

void StructureCommands::scmdAddGroupClick() {
    if (!Change(1, [this](QString*) { return AddGroup(editor_.session()); }))
        return;
    // The new group's size is the first thing to set; its screen stays selected.
    groupSize_->Fill();
    stack_.BringToFront(groupSize_);
}

void StructureCommands::scmdAddScrClick() {
    Change(0, [this](QString*) { return AddScreen(editor_.session()); });
}

void StructureCommands::scmdAddPageClick() {
    QString refusal;
    if (!CanAddPage(editor_.session(), &refusal)) {
        if (!refusal.isEmpty())
            dialogs_.ShowMessage(refusal);
        return;
    }
    stack_.BringToFront(chooser_);
}

void StructureCommands::LayoutThumbClick(int t) {
    QString refusal;
    emit aboutToChange(editor_.session().labels.Text(Lan::LanSpeedButtonStr, 4));
    const bool added = AddPageFromTemplate(editor_.session(), t, &refusal);
    emit changed();
    chooser_->hide();
    if (added)
        emit pageAdded();
    else if (!refusal.isEmpty())
        dialogs_.ShowMessage(refusal);
}

void StructureCommands::scmdTxtPageClick() {
    Change(2, [this](QString* refusal) { return AddItem(editor_.session(), 1, refusal); });
}

void StructureCommands::scmdImgPageClick() {
    Change(3, [this](QString* refusal) { return AddItem(editor_.session(), 2, refusal); });
}

void StructureCommands::scmdClockFieldClick() {
    PopupMenu2_->popup(QCursor::pos());
}

void StructureCommands::scmdDelClick() {
    const DeleteQuestion q = DeleteConfirmation(editor_.session());
    if (q.needed && !dialogs_.AskYesNo(q.caption, q.text))
        return;
    Change(6, [this](QString*) { return DeleteSelection(editor_.session()); });
}

} // namespace quorlin
