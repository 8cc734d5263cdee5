#include "editorcontroller.h"

#include <QByteArrayView>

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

EditTarget EditTarget::Selected(const Session& s) {
    const TSelectionCursor& c = s.cursor;
    return {c.CurGroup, c.CurScreen, c.CurPage, c.CurArea, c.CurItem, c.CurClock};
}

EditStep EditStep::Of(const Session& s, CaptionKey label, const char* field) {
    return {label, EditTarget::Selected(s), field, false};
}

EditStep EditStep::Typed(const Session& s, CaptionKey label, const char* field) {
    return {label, EditTarget::Selected(s), field, true};
}

bool EditStep::SameField(const EditStep& other) const {
    if (!(target == other.target) || !field || !other.field)
        return false;
    return QByteArrayView(field) == QByteArrayView(other.field) && label == other.label;
}

EditorController::EditorController(QObject* parent)
    : QObject(parent), clock_([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {}

bool EditorController::ContinuesBurst(const EditStep& step, qint64 now) const {
    return step.typed && burst_ && burst_->step.SameField(step) && now - burst_->at < kBurstGapMs &&
           history_.CanUndo() && !history_.CanRedo();
}

bool EditorController::Apply(const EditStep& step, const std::function<bool(Session&)>& change) {
    const qint64 now = clock_();
    const bool burst = ContinuesBurst(step, now);
    emit editStarting();
    // What a failed change goes back to. The lists share their data with
    // these copies until the change writes them.
    const TProject project = session_.project;
    const TSelectionCursor cursor = session_.cursor;
    const bool modified = session_.Modified;
    // The step taken at a burst's first keystroke holds the text before it.
    if (!burst)
        history_.Checkpoint(session_, step.label);
    auto restore = [&] {
        session_.project = project;
        session_.cursor = cursor;
        session_.Modified = modified;
        // Nothing changed against the checkpoint: it goes again, and the
        // redo steps it put aside come back.
        history_.Settle(session_);
        burst_.reset();
        emit historyChanged();
        emit projectChanged();
    };
    bool done = false;
    try {
        done = change(session_);
    } catch (...) {
        restore();
        throw;
    }
    if (!done) {
        restore();
        return false;
    }
    if (history_.Settle(session_))
        session_.Modified = true;
    if (step.typed)
        burst_ = Burst{step, now};
    else
        burst_.reset();
    emit historyChanged();
    // Also when nothing changed: a refused value may have put the fields back.
    emit projectChanged();
    return true;
}

void EditorController::Select(const std::function<void(Session&)>& move) {
    move(session_);
}

bool EditorController::Undo() {
    burst_.reset();
    if (!history_.Undo(session_))
        return false;
    emit historyChanged();
    emit projectChanged();
    emit selectionChanged();
    return true;
}

bool EditorController::Redo() {
    burst_.reset();
    if (!history_.Redo(session_))
        return false;
    emit historyChanged();
    emit projectChanged();
    emit selectionChanged();
    return true;
}

QString EditorController::LabelText(const CaptionKey& key) const {
    // A caption names the change without its trailing colon ("字体颜色：" -> "字体颜色").
    QString name = key.Text(session_.labels, session_.Language).trimmed();
    while (name.endsWith(QChar(u'：')) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

QString EditorController::UndoLabel() const {
    return LabelText(history_.UndoLabel());
}

QString EditorController::RedoLabel() const {
    return LabelText(history_.RedoLabel());
}

void EditorController::SelectionMoved() {
    emit selectionChanged();
}

void EditorController::ProjectReplaced() {
    burst_.reset();
    history_.Clear();
    emit historyChanged();
    emit selectionChanged();
}

} // namespace quorlin
