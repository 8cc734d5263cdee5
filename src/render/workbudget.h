#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorlin {

// The work of a send is drawing and converting area pictures, counted in the
// pixels of the pictures made. Drawing, composing and converting together
// run at about 20 million pixels a second on one core of a small 2-core
// machine (bench_send), so one item is bounded to about ten seconds of work
// and one send to about a minute; what lies beyond is cut or refused in
// words. An item's bound still takes a long screen recording whole at the
// recording's own size (783 frames of 640 x 421 are 211 M pixels); an
// animation's frames are drawn from the part of each that changed, so
// what they cost is the area pictures converted and sent.
inline constexpr std::int64_t kItemDrawBudget = std::int64_t{256} << 20;
inline constexpr std::int64_t kSendDrawBudget = std::int64_t{1} << 30;

// The frames of `item` as its renderer counts them, at most kMaxFrames and at
// most what kItemDrawBudget draws at the item's size. When frames are left
// out, `cut` (if given) receives a sentence naming the item and the counts.
int BudgetedFrameCount(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, const TItemParam& item, QString* cut = nullptr);

// The pixels a send of the group's stored frame counts draws.
std::int64_t GroupDrawWork(const TGroupParam& g);

// Why a send of the group is refused for its work; empty when it is within
// kSendDrawBudget. Nothing is sent then.
QString SendWorkRefusal(const TGroupParam& g, int language);

} // namespace quorlin
