/*
 * Carries out the tool bar's structure commands on the session through EditorController::Apply,
 * each as one undo step whose caption comes from its button's caption. Change covers the common
 * case: on success it emits structureChanged, and on failure it shows the refusal text when there
 * is one. Adding a page takes two calls: scmdAddPageClick only checks CanAddPage and brings the
 * layout chooser forward, and LayoutThumbClick adds the page once a template is picked. Clock
 * fields come from a popup menu, built once in the constructor with one action per clock kind.
 */
#include "structurecommands.h"

#include "editorstack.h"
#include "groupsizepanel.h"
#include "layoutchooser.h"
#include "windowcaptions.h"

#include "edit/clockfieldops.h"
#include "edit/editorcontroller.h"
#include "edit/treeedit.h"
#include "model/startup.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QMenu>

namespace quorlin {

// The clock menu is parented to menuParent, which owns it.
StructureCommands::StructureCommands(EditorController& editor, FileDialogs& dialogs,
                                     EditorStack& stack, LayoutChooser* chooser,
                                     GroupSizePanel* groupSize, QWidget* menuParent)
    : QObject(menuParent), editor_(editor), dialogs_(dialogs), stack_(stack), chooser_(chooser),
      groupSize_(groupSize), PopupMenu2_(new QMenu(menuParent)) {
    PopupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    // Each entry's name is both the action's object name and the caption key of its undo step.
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
        const char* name = c.name;
        // `name` points at a string literal, so keeping the pointer in the lambda stays valid for
        // the program's run.
        connect(a, &QAction::triggered, this, [this, entry, name] {
            QStringList refused;
            // The change always returns true, so the step is recorded even when some fields were
            // refused; the refusal messages are shown only after Apply has ended.
            editor_.Apply(EditStep::Of(editor_.session(), WindowCaption(name)), [&](Session& s) {
                refused = AddClockMenuFields(s, entry, QDateTime::currentDateTime());
                return true;
            });
            for (const QString& m : refused)
                dialogs_.ShowMessage(m);
            // The change is reported whether or not anything was refused.
            emit structureChanged();
        });
    }
    // Picking a template adds the page; cancelling the chooser only hides it.
    connect(chooser_, &LayoutChooser::templateChosen, this, &StructureCommands::LayoutThumbClick);
    connect(chooser_, &LayoutChooser::cancelled, chooser_, &QWidget::hide);
}

// `refusal` stays empty unless the change writes one, and then a failed change shows no message at
// all.
bool StructureCommands::Change(const char* control,
                               const std::function<bool(Session&, QString*)>& change) {
    QString refusal;
    // A refused change is taken back whole: it is no step.
    const bool done = editor_.Apply(EditStep::Of(editor_.session(), WindowCaption(control)),
                                    [&](Session& s) { return change(s, &refusal); });
    if (done)
        emit structureChanged();
    else if (!refusal.isEmpty())
        dialogs_.ShowMessage(refusal);
    return done;
}

// The group size panel is filled and brought forward only when the group was actually added.
void StructureCommands::scmdAddGroupClick() {
    if (!Change("scmdAddGroup", [](Session& s, QString*) { return AddGroup(s); }))
        return;
    // The new group's size is the first thing to set; its screen stays selected.
    groupSize_->Fill();
    stack_.BringToFront(groupSize_);
}

void StructureCommands::scmdAddScrClick() {
    Change("scmdAddScr", [](Session& s, QString*) { return AddScreen(s); });
}

// Nothing changes here: the page is applied later by LayoutThumbClick, and the check is only there
// to spare the chooser when no page could be added.
void StructureCommands::scmdAddPageClick() {
    QString refusal;
    if (!CanAddPage(editor_.session(), &refusal)) {
        if (!refusal.isEmpty())
            dialogs_.ShowMessage(refusal);
        return;
    }
    stack_.BringToFront(chooser_);
}

// `t` is passed on to AddPageFromTemplate unchanged; the chooser hides whether or not the page was
// added.
void StructureCommands::LayoutThumbClick(int t) {
    QString refusal;
    const bool added =
        editor_.Apply(EditStep::Of(editor_.session(), WindowCaption("scmdAddPage")),
                      [&](Session& s) { return AddPageFromTemplate(s, t, &refusal); });
    chooser_->hide();
    if (added)
        emit pageAdded();
    else if (!refusal.isEmpty())
        dialogs_.ShowMessage(refusal);
}

void StructureCommands::scmdTxtPageClick() {
    Change("scmdTxtPage", [](Session& s, QString* refusal) { return AddItem(s, 1, refusal); });
}

void StructureCommands::scmdImgPageClick() {
    Change("scmdImgPage", [](Session& s, QString* refusal) { return AddItem(s, 2, refusal); });
}

void StructureCommands::scmdClockFieldClick() {
    // The menu opens at the mouse position, not at the button.
    PopupMenu2_->popup(QCursor::pos());
}

// The confirmation is asked only when DeleteConfirmation says it is needed; a No leaves the
// session untouched.
void StructureCommands::scmdDelClick() {
    const DeleteQuestion q = DeleteConfirmation(editor_.session());
    if (q.needed && !dialogs_.AskYesNo(q.caption, q.text))
        return;
    Change("scmdDel", [](Session& s, QString*) { return DeleteSelection(s); });
}

} // namespace quorlin
