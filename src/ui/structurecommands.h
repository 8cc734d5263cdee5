#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace quorlin {

class EditorController;
class EditorStack;
class FileDialogs;
class GroupSizePanel;
class LayoutChooser;
struct Session;

// The tool bar's commands that change the project's structure: add a
// group, a screen, a page (through the layout chooser), a text or picture
// item or clock fields (through the clock menu), delete the selection. Each
// change is one EditorController::Apply, an undo step named after its button.
class StructureCommands : public QObject {
    Q_OBJECT
public:
    // `menuParent` owns the clock menu.
    StructureCommands(EditorController& editor, FileDialogs& dialogs, EditorStack& stack,
                      LayoutChooser* chooser, GroupSizePanel* groupSize, QWidget* menuParent);

    void scmdAddGroupClick();
    void scmdAddScrClick();
    void scmdAddPageClick();
    void scmdTxtPageClick();
    void scmdImgPageClick();
    void scmdClockFieldClick();
    void scmdDelClick();
    // A template of the layout chooser was picked: the page is added.
    void LayoutThumbClick(int t);

signals:
    // Groups, screens, items or fields changed: the trees and the editor follow.
    void structureChanged();
    // A page was added: its layout, the page tree and the editor follow.
    void pageAdded();

private:
    // `control`: the button whose caption names the change.
    bool Change(const char* control, const std::function<bool(Session&, QString*)>& change);

    EditorController& editor_;
    FileDialogs& dialogs_;
    EditorStack& stack_;
    LayoutChooser* chooser_;
    GroupSizePanel* groupSize_;
    QMenu* PopupMenu2_;
};

} // namespace quorlin
