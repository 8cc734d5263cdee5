#pragma once

#include "edithistory.h"

#include "lang/captionkey.h"
#include "model/session.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorlin {

// Which editor shows the selection. Several selection kinds share one editor
// (a page and an area), and an item's editor follows its type.
enum class EditorKind { None, Group, Screen, PageArea, TextItem, PictureItem, ClockField };

EditorKind EditorKindOf(const Session& s);

// The record a change is made to, by its place in the project: group, screen,
// page, area, item and clock field (-1 where the change goes no deeper).
struct EditTarget {
    int group = -1;
    int screen = -1;
    int page = -1;
    int area = -1;
    int item = -1;
    int clock = -1;

    // What the selection cursor points at.
    static EditTarget Selected(const Session& s);
    bool operator==(const EditTarget&) const = default;
};

// One change as the operator makes it: the label its undo step shows, the
// record and the field it writes. A typed change (a keystroke in a text box)
// that follows another typed change of the same field within a second makes
// no step of its own: the burst is undone as one.
struct EditStep {
    CaptionKey label;
    EditTarget target;
    // The field written, as the record spells it ("ShowTime"); null: the
    // change is not to one field.
    const char* field = nullptr;
    bool typed = false;

    // A change of the selected record.
    static EditStep Of(const Session& s, CaptionKey label, const char* field = nullptr);
    // A keystroke in the text box of `field` of the selected record.
    static EditStep Typed(const Session& s, CaptionKey label, const char* field);
    bool SameField(const EditStep& other) const;
};

// How the editors change the project: every change is one call, and so one
// undo step, or nothing at all when it fails. The window's panels, its
// commands and the canvas hold this and a read-only session.
class ProjectEditor {
public:
    virtual ~ProjectEditor() = default;
    // Runs `change` on the session as the step `step`. False when the change
    // reported failure (returned false or threw): the project, the selection
    // and the history are then as they were before, and a throw goes on to
    // the caller.
    virtual bool Apply(const EditStep& step, const std::function<bool(Session&)>& change) = 0;
    // Moves what is selected: the cursor, or the library entry the card
    // editor shows. No undo step of its own (an undo brings back the cursor
    // that went with the step).
    virtual void Select(const std::function<void(Session&)>& move) = 0;
};

// The editing state behind the window: the session (project, selection,
// label tables), its undo history and the moments of a change. It knows no
// widget; the window and its panels change the model through it and redraw
// on its signals.
class EditorController : public QObject, public ProjectEditor {
    Q_OBJECT
public:
    // Milliseconds on a clock that only goes forward.
    using Clock = std::function<qint64()>;
    // Keystrokes of one field further apart than this start a new undo step.
    static constexpr qint64 kBurstGapMs = 1000;

    explicit EditorController(QObject* parent = nullptr);

    Session& session() { return session_; }
    const Session& session() const { return session_; }
    const EditHistory& history() const { return history_; }
    EditorKind kind() const { return EditorKindOf(session_); }
    // Tests drive the typing bursts with a clock of their own.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    bool Apply(const EditStep& step, const std::function<bool(Session&)>& change) override;
    void Select(const std::function<void(Session&)>& move) override;

    bool Undo();
    bool Redo();
    // What the next undo or redo takes back, in the current language; empty
    // when its step has no label.
    QString UndoLabel() const;
    QString RedoLabel() const;
    // The cursor was moved: the editors show the new selection.
    void SelectionMoved();
    // Another project was read or a new one made: the steps before refer to
    // the old one.
    void ProjectReplaced();
    // Whatever an editor holds that is not in the project yet (a text typed
    // and not yet applied) goes in now: before the project is saved, closed
    // or replaced, and before any job takes its copy of it.
    void setPendingEdits(std::function<void()> apply) { applyPending_ = std::move(apply); }
    void ApplyPendingEdits() {
        if (applyPending_)
            applyPending_();
    }

signals:
    // A change is about to be written.
    void editStarting();
    // The project differs from what the editors and the preview show.
    void projectChanged();
    // The selection points elsewhere, or the project under it was replaced.
    void selectionChanged();
    // What undo and redo would take back changed.
    void historyChanged();

private:
    QString LabelText(const CaptionKey& key) const;
    std::function<void()> applyPending_;
    // True when `step` continues the typing burst of the newest undo step.
    bool ContinuesBurst(const EditStep& step, qint64 now) const;

    Session session_;
    EditHistory history_;
    Clock clock_;
    // The newest typed change, while its undo step is the newest one.
    struct Burst {
        EditStep step;
        qint64 at = 0;
    };
    std::optional<Burst> burst_;
};

} // namespace quorlin
