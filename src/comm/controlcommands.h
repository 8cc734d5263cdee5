#pragma once

#include "commcontext.h"
#include "link.h"

#include "model/session.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorlin {

// The operator's direct commands to the current screen's controller. Each
// opens the screen's link (OpenLink), reports the working text and then the outcome through
// `status`, and keeps the model changes the commands make. Nothing happens when no screen can be
// found (`ran` false).

using StatusCallback = std::function<void(const QString&)>;

struct CommandOutcome {
    bool ran = false;
    int code = 0; // the protocol's result: 0 (or a byte count) on success, negative on failure
    QString status;
    bool ok() const { return ran && code >= 0; }
};

// Moves CurScreen to the first screen when the group has screens and none is
// current; the screen or nullptr.
TScrParam* ScreenForCommand(Session& s);

CommandOutcome SwitchScreen(Session& s, CommContext& ctx, bool on, const StatusCallback& status);
// The controller receives the PC's local time plus `adjustSeconds`.
CommandOutcome SetScreenTime(Session& s, CommContext& ctx, int adjustSeconds,
                             const StatusCallback& status);
// Stores the schedule in the screen, then sends it.
CommandOutcome SetScreenSchedule(Session& s, CommContext& ctx, int onHour, int onMinute,
                                 int offHour, int offMinute, int rule,
                                 const StatusCallback& status);
// Stores the level (low 8 bits) in scrSetLight, then sends it.
CommandOutcome SetScreenBrightness(Session& s, CommContext& ctx, int level,
                                   const StatusCallback& status);
// Accepts 0..254 from the digits of `text`; stores it and writes it to the
// settings file at once.
CommandOutcome SetColorThreshold(Session& s, CommContext& ctx, const QString& text,
                                 const StatusCallback& status);
// `block` receives the 18-byte parameter block the controller answered.
CommandOutcome ReadScreenParams(Session& s, CommContext& ctx, QByteArray* block,
                                const StatusCallback& status);
CommandOutcome WriteScreenParams(Session& s, CommContext& ctx, const QByteArray& block,
                                 const StatusCallback& status);

// Over the network the controller gets the new port and IP, over the serial
// line the new address, baud rate and IP. On success the
// screen takes all four new values. Afterwards the PC's neighbour cache entries
// for the old and the new address are flushed (best effort) and the command
// waits 200 ms for the controller to restart its interface.
CommandOutcome SetScreenNetwork(Session& s, CommContext& ctx, const NetworkChange& change,
                                const StatusCallback& status);

// Removes the PC's neighbour-cache entries for `ips` with `ip neigh flush`
// (run without a shell); silently does nothing where that is not permitted.
void FlushNeighbourCache(const QStringList& ips);

} // namespace quorlin
