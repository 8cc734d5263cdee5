#pragma once

#include "playdata.h"

#include "model/session.h"
#include "render/rendercontext.h"

#include <functional>

namespace quorlin {

// The data a send of `screen` of `group` would put on the controller, built
// with the sender's own functions: every used frame rendered (clock fields
// in the first picture of their item), converted to the screen's LED data
// and decoded back, the clock records, and the programme list. The frame
// counts are recounted on a copy; the session is left as it was.
// `progress` gets (pictures done, pictures in all).
// `picture` as the LED screen `screen` of `group` shows it (-1 or a group
// without screens: the plainest sign): converted to the screen's LED data
// with the colour threshold and decoded back, as every played picture is.
QImage AsSignShows(const Session& s, int group, int screen, int threshold, const QImage& picture);

PlayData BuildPlayData(const Session& s, const RenderContext& rc, int group, int screen,
                       int threshold, const std::function<void(int, int)>& progress = {});

} // namespace quorlin
