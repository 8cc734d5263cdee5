#pragma once

#include "screensend.h"

#include "model/session.h"

#include <QList>

namespace quorlin {

struct SendEnv;

// Sending a group, or all groups, to every screen at once.
//
// The screens are put into lanes by what their links cannot share
// (Link::Lane): the serial device (several addresses on one RS-485 line),
// the controller's IP address, or the export files. A lane sends to its screens one after another
// on a thread of its own; the lanes run side by side. Screens with the same local UDP port share
// one socket for the send, answers told apart by sender (UdpPortShare). The
// group's frames are counted once before the lanes start, and its pictures
// are rendered and converted once per colour type and layout (PictureCache).
// A failing screen does not stop the others; the send-status lines and the
// results are put together in screen order afterwards, as a send of one
// screen after another gives them.

// The screens of the groups in order: the rows of a send to all of them.
QList<ScreenSlot> ScreensOfGroups(const Session& s, const QList<int>& groups);

// At most this many lanes run at the same time; further lanes wait for one
// to end.
inline constexpr int kMaxSendLanes = 16;

// Sends the groups to all their screens at once (see above). The result is
// the first negative result in screen order, kResultCancelled when the
// operator cancelled the whole send, and -1 when the only failures were
// screens cancelled one by one. Screens that a cancel kept from starting
// get no line.
int SendScreensAtOnce(SendEnv& env, const QList<int>& groups);

} // namespace quorlin
