#include "workbudget.h"

#include "renderitem.h"

#include "lang/ownlabels.h"
#include "model/inputfile.h"
#include "model/limits.h"

#include <QFile>

#include <algorithm>

namespace quorlin {
namespace {

// The full extent of the animation an item shows, from its header; 0 when the
// item shows none or the file cannot be read.
std::int64_t AnimationExtent(const RenderContext& ctx, const TItemParam& item) {
    if (item.ItemType != 2 || !item.text.endsWith(QLatin1String(".GIF"), Qt::CaseInsensitive))
        return 0;
    const QString path = ResolvePicturePath(ctx, item.text);
    if (!InputFileRefusal(path, ctx.Language).isEmpty())
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(10);
    if (h.size() < 10 || !h.startsWith("GIF"))
        return 0;
    const auto at = [&h](int i) { return std::int64_t{static_cast<unsigned char>(h[i])}; };
    return (at(6) | at(7) << 8) * (at(8) | at(9) << 8);
}

std::int64_t FramePixels(const TItemParam& item) {
    return std::max<std::int64_t>(1,
                                  std::int64_t{std::max(1, item.Width)} * std::max(1, item.Height));
}

} // namespace

int BudgetedFrameCount(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, const TItemParam& item, QString* cut) {
    const int counted = ItemFrameCount(ctx, g, p, a, item);
    const std::int64_t affordable = std::max<std::int64_t>(1, kItemDrawBudget / FramePixels(item));
    const int kept = static_cast<int>(std::min<std::int64_t>({counted, kMaxFrames, affordable}));
    if (cut) {
        cut->clear();
        // The decoder has already left out the frames beyond its own budget.
        const std::int64_t extent = AnimationExtent(ctx, item);
        if (extent > 0 && kept == counted && counted < kMaxFrames &&
            counted >= std::max<std::int64_t>(1, kMaxGifWork / extent))
            *cut = OwnLabel(ctx.Language, "guard.animationCut")
                       .arg(g.GroupName, p.pagename, a.ItemscrName, item.ItemName)
                       .arg(kept);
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
