/*
 * Keeps bounded undo and redo stacks of project snapshots taken with the cursor. Checkpoint pushes
 * the state before a change and parks the redo stack; Settle, called after the change, drops that
 * checkpoint and restores the redo when the project is unchanged, else discards it. Undo and Redo
 * first drop tops equal to the current project, then push the current state onto the other stack
 * and restore the popped one.
 */
#include "edithistory.h"

#include <algorithm>
#include <utility>

namespace quorlin {

// A depth below 1 becomes 1.
EditHistory::EditHistory(int depth) : depth_(std::max(1, depth)) {}

EditHistory::Step EditHistory::StepOf(const Session& s, const CaptionKey& label) {
    return {s.project, s.cursor, label};
}

void EditHistory::Restore(Session& s, const Step& step) {
    s.project = step.project;
    s.cursor = step.cursor;
    s.Modified = true;
}

void EditHistory::Checkpoint(const Session& s, const CaptionKey& label) {
    if (!undo_.empty() && undo_.back().project == s.project) {
        // Several begins for one change (or for none) keep the first label.
        return;
    }
    // A checkpoint left unsettled was followed by a change: its redo is gone.
    parkedRedo_.clear();
    parked_ = false;
    undo_.push_back(StepOf(s, label));
    // The oldest steps fall off the front once the depth is exceeded.
    while (static_cast<int>(undo_.size()) > depth_)
        undo_.pop_front();
    // Parked rather than discarded, so a Settle that finds no change can put it back.
    parkedRedo_ = std::move(redo_);
    redo_.clear();
    parked_ = true;
}

bool EditHistory::Settle(const Session& s) {
    const bool unchanged = !undo_.empty() && undo_.back().project == s.project;
    if (parked_ && unchanged) {
        undo_.pop_back();
        redo_ = std::move(parkedRedo_);
    }
    parked_ = false;
    parkedRedo_.clear();
    return !unchanged;
}

void EditHistory::DropStaleTops(const Session& s) {
    // A checkpoint that no change followed would make an undo that shows nothing.
    while (!undo_.empty() && undo_.back().project == s.project)
        undo_.pop_back();
}

bool EditHistory::Undo(Session& s) {
    parked_ = false;
    parkedRedo_.clear();
    DropStaleTops(s);
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // The current state goes onto redo under the undone step's label, so RedoLabel names the same
    // change.
    redo_.push_back(StepOf(s, step.label));
    Restore(s, step);
    return true;
}

bool EditHistory::Redo(Session& s) {
    parked_ = false;
    parkedRedo_.clear();
    // Tops equal to the current project would restore nothing.
    while (!redo_.empty() && redo_.back().project == s.project)
        redo_.pop_back();
    if (redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(StepOf(s, step.label));
    while (static_cast<int>(undo_.size()) > depth_)
        undo_.pop_front();
    Restore(s, step);
    return true;
}

void EditHistory::Clear() {
    undo_.clear();
    redo_.clear();
    parkedRedo_.clear();
    parked_ = false;
}

CaptionKey EditHistory::UndoLabel() const {
    return undo_.empty() ? CaptionKey() : undo_.back().label;
}

CaptionKey EditHistory::RedoLabel() const {
    return redo_.empty() ? CaptionKey() : redo_.back().label;
}

} // namespace quorlin
