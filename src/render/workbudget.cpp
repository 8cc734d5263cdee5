/*
 * Bounds drawing work, counted in pixels. BudgetedFrameCount caps an item's frame count at
 * kMaxFrames and at the frames of its size that fit in kItemDrawBudget, and can word why frames
 * were dropped. GroupDrawWork sums each item's stored sub-page count plus one, times its frame
 * size. SendWorkRefusal turns a sum over kSendDrawBudget into a sentence.
 */
#include "workbudget.h"

#include "picturerender.h"
#include "renderitem.h"

#include "lang/ownlabels.h"
#include "model/limits.h"

#include <algorithm>

namespace quorlin {
namespace {

// Each side counts as at least 1 and the product is taken in 64 bits, so a 640 x 421 item is
// 269440 pixels.
std::int64_t FramePixels(const TItemParam& item) {
    return std::max<std::int64_t>(1,
                                  std::int64_t{std::max(1, item.Width)} * std::max(1, item.Height));
}

} // namespace

int BudgetedFrameCount(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, const TItemParam& item, QString* cut) {
    const int counted = ItemFrameCount(ctx, g, p, a, item);
    // Never below 1, so an item larger than the budget still keeps one frame; at 640 x 421 this is
    // 268435456 / 269440 = 996.
    const std::int64_t affordable = std::max<std::int64_t>(1, kItemDrawBudget / FramePixels(item));
    const int kept = static_cast<int>(std::min<std::int64_t>({counted, kMaxFrames, affordable}));
    if (cut) {
        cut->clear();
        // What the decoder leaves out it has left out already, before counting.
        const AnimationInfo animation = AnimationInfoOf(ctx, item);
        if (animation.tooLarge)
            *cut = OwnLabel(ctx.Language, "guard.animationTooLarge")
                       .arg(g.GroupName, p.pagename, a.ItemscrName, item.ItemName)
                       .arg(animation.width)
                       .arg(animation.height);
        else if (animation.offered < animation.frames && animation.offered < kMaxFrames)
            *cut = OwnLabel(ctx.Language, "guard.animationCut")
                       .arg(g.GroupName, p.pagename, a.ItemscrName, item.ItemName)
                       .arg(kept)
                       .arg(animation.frames);
        // Checked last, so a cut by the budget or kMaxFrames replaces any decoder sentence set
        // above.
        if (kept < counted)
            *cut = OwnLabel(ctx.Language, "guard.framesCut")
                       .arg(g.GroupName, p.pagename, a.ItemscrName, item.ItemName)
                       .arg(kept)
                       .arg(counted)
                       .arg(item.Width)
                       .arg(item.Height);
    }
    return kept;
}

std::int64_t GroupDrawWork(const TGroupParam& g) {
    std::int64_t work = 0;
    for (const TPageParam& p : g.pages)
        for (const TItemScrParam& a : p.areas)
            for (const TItemParam& item : a.items)
                work += std::int64_t{std::max(0, item.txtPageCount) + 1} * FramePixels(item);
    return work;
}

QString SendWorkRefusal(const TGroupParam& g, int language) {
    const std::int64_t work = GroupDrawWork(g);
    if (work <= kSendDrawBudget)
        return {};
    return OwnLabel(language, "guard.sendTooLarge")
        .arg(g.GroupName)
        .arg(work >> 20)
        .arg(kSendDrawBudget >> 20);
}

} // namespace quorlin
