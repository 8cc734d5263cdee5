#pragma once

#include "lang/captionkey.h"
#include "model/scrparamunit.h"
#include "model/session.h"

#include <deque>

namespace quorlin {

// Undo and redo for everything an operator changes in the window. A
// checkpoint is a copy of the project and the selection cursor taken before a
// change; the project's lists share their data until one side is written, so a
// checkpoint costs little until the change itself.
class EditHistory {
public:
    static constexpr int kDefaultDepth = 100;

    explicit EditHistory(int depth = kDefaultDepth);

    // Takes the state before a change. A checkpoint whose project equals the
    // newest one is not taken again. The redo steps are dropped once the
    // change turns out to be real (see Settle).
    void Checkpoint(const Session& s, const CaptionKey& label);
    // Called after a change: a checkpoint that nothing followed is dropped
    // again and the redo steps it put aside come back. False when the project
    // is what the newest checkpoint holds, that is nothing changed.
    bool Settle(const Session& s);
    // Restore the state before the newest change (after the newest undo);
    // false when there is none. Sets Modified.
    bool Undo(Session& s);
    bool Redo(Session& s);
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // What the next undo or redo takes back, as the key of the change's label.
    CaptionKey UndoLabel() const;
    CaptionKey RedoLabel() const;
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    int RedoCount() const { return static_cast<int>(redo_.size()); }
    int Depth() const { return depth_; }

private:
    struct Step {
        TProject project;
        TSelectionCursor cursor;
        CaptionKey label;
    };
    static Step StepOf(const Session& s, const CaptionKey& label);
    static void Restore(Session& s, const Step& step);
    void DropStaleTops(const Session& s);

    int depth_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    // Redo steps put aside by the newest checkpoint until Settle decides.
    std::deque<Step> parkedRedo_;
    bool parked_ = false;
};

} // namespace quorlin
