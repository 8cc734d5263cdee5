#include "editorcontroller.h"

namespace quorlin {

EditorKind EditorKindOf(const Session& s) {
    // The lookups only read; Session offers them on a mutable one.
    Session& m = const_cast<Session&>(s);
    if (!m.CurrentGroup())
        return EditorKind::None;
    switch (s.cursor.SelKind) {
    case SelGroup:
        return EditorKind::Group;
    case SelScreen:
        return m.CurrentScreen() ? EditorKind::Screen : EditorKind::None;
    case SelPage:
    case SelArea:
        return EditorKind::PageArea;
    case SelItem:
        if (const TItemParam* item = m.CurrentItem()) {
            if (item->ItemType == 1)
                return EditorKind::TextItem;
            if (item->ItemType == 2)
                return EditorKind::PictureItem;
        }
        // A clock item has nothing to edit.
        return EditorKind::None;
    case SelClock:
        return m.CurrentClock() ? EditorKind::ClockField : EditorKind::None;
    default:
        return EditorKind::None;
    }
}

EditorController::EditorController(QObject* parent) : QObject(parent) {}

void EditorController::BeginEdit(const QString& label) {
    emit editStarting();
    history_.Checkpoint(session_, label);
    emit historyChanged();
}

bool EditorController::EndEdit() {
    const bool changed = history_.Settle(session_);
    if (changed)
        session_.Modified = true;
    emit historyChanged();
    // Also unchanged: a refused edit may have put its fields back on show.
    emit projectChanged();
    return changed;
}

bool EditorController::Undo() {
    if (!history_.Undo(session_))
        return false;
    emit historyChanged();
    emit projectChanged();
    emit selectionChanged();
    return true;
}

bool EditorController::Redo() {
    if (!history_.Redo(session_))
        return false;
    emit historyChanged();
    emit projectChanged();
    emit selectionChanged();
    return true;
}

void EditorController::SelectionMoved() {
    emit selectionChanged();
}

void EditorController::ProjectReplaced() {
    history_.Clear();
    emit historyChanged();
    emit selectionChanged();
}

} // namespace quorlin
