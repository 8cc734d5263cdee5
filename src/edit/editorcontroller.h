#pragma once

#include "edithistory.h"

#include "model/session.h"

#include <QObject>
#include <QString>

namespace quorlin {

// Which editor shows the selection. Several selection kinds share one editor
// (a page and an area), and an item's editor follows its type.
enum class EditorKind { None, Group, Screen, PageArea, TextItem, PictureItem, ClockField };

EditorKind EditorKindOf(const Session& s);

// The editing state behind the window: the session (project, selection,
// label tables), its undo history and the moments of a change. It knows no
// widget; the window and its panels talk to the model through it and redraw
// on its signals.
class EditorController : public QObject {
    Q_OBJECT
public:
    explicit EditorController(QObject* parent = nullptr);

    Session& session() { return session_; }
    const Session& session() const { return session_; }
    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }
    EditorKind kind() const { return EditorKindOf(session_); }

    // Every change an operator makes goes between these two: BeginEdit takes
    // the undo checkpoint before the model is written, EndEdit marks the
    // project modified when something really changed. True when it did.
    void BeginEdit(const QString& label);
    bool EndEdit();
    bool Undo();
    bool Redo();
    // The cursor was moved: the editors show the new selection.
    void SelectionMoved();
    // Another project was read or a new one made: the steps before refer to
    // the old one.
    void ProjectReplaced();

signals:
    // A change is about to be written (BeginEdit).
    void editStarting();
    // The project differs from what the editors and the preview show.
    void projectChanged();
    // The selection points elsewhere, or the project under it was replaced.
    void selectionChanged();
    // What undo and redo would take back changed.
    void historyChanged();

private:
    Session session_;
    EditHistory history_;
};

} // namespace quorlin
