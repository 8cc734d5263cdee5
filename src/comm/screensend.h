#pragma once

#include "commcontext.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <vector>

namespace quorlin {

// The rows of a send to several screens at once, as the front ends show them.

enum class ScreenSendState { Waiting, Sending, Done, Failed, Cancelled };

// What a changed-only send left out of one or more screens.
struct JournalOutcome {
    int sent = 0;      // pictures and clock sets transferred
    int leftOut = 0;   // left out as held according to the send journal
    qint64 heldAt = 0; // the oldest acknowledgement they rely on (seconds, UTC)
    void Add(const JournalOutcome& o);
};

// One screen's progress: its row in the job's list (ScreensOfGroups), the
// picture or clock set n of T it is at, its bytes so far and its state.
struct ScreenSendProgress {
    int row = 0;
    int group = -1;
    int screen = -1;
    QString screenName;
    int picture = 0;
    int total = 0;
    qint64 bytes = 0;
    ScreenSendState state = ScreenSendState::Waiting;
    int result = 0; // once done, failed or cancelled
    // While sending: the screen's time left at the rate measured so far, or
    // its estimate before the first answer; -1 while unknown.
    qint64 msLeft = -1;
    CommFailure failure;    // why it failed
    JournalOutcome journal; // once done: what a changed-only send left out
};
using ScreenProgressCallback = std::function<void(const ScreenSendProgress&)>;

// One Cancel per row; set from another thread (the window's row buttons).
using ScreenCancelFlags = std::vector<std::atomic<bool>>;

struct ScreenSlot {
    int group = -1;
    int screen = -1;
};

} // namespace quorlin
