/*
 * Counts the pictures and clock sets of a group's programme: each item's used frames, plus one for
 * a clock set, with no list built. Also builds the refusal text when the count passes the limit.
 */
#include "picturecount.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"

#include <algorithm>

namespace quorlin {
namespace {

// As UsedFrames counts them: frame m is used unless entry m of GifFrameStr,
// reduced to its digits, is "0".
std::int64_t UsedFrameCount(const TItemParam& item) {
    // A negative stored count gives no frames.
    const std::int64_t frames = std::max(0, item.txtPageCount + 1);
    if (item.GifFrameStr.isEmpty())
        return frames;
    std::int64_t unused = 0, entry = 0;
    qsizetype start = 0;
    const QString& flags = item.GifFrameStr;
    // Entries past the frame count are ignored and missing ones count as used. Example: three
    // frames with "1,0,1,0" read 1, 0 and 1, giving 2 used frames.
    while (entry < frames && start <= flags.size()) {
        qsizetype end = flags.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = flags.size();
        if (DigitsOnly(flags.mid(start, end - start)) == QLatin1String("0"))
            ++unused;
        ++entry;
        start = end + 1;
    }
    return frames - unused;
}

} // namespace

std::int64_t CountProgrammePictures(const TGroupParam& g) {
    std::int64_t n = 0;
    for (const TPageParam& p : g.pages)
        for (const TItemScrParam& a : p.areas)
            for (const TItemParam& item : a.items)
                n += UsedFrameCount(item) + (item.ClockCount() > 0 ? 1 : 0);
    return n;
}

QString PictureCountRefusal(const TGroupParam& g, int language) {
    const std::int64_t n = CountProgrammePictures(g);
    // The limit is inclusive: exactly 65535 fits.
    if (n <= kMaxProgrammePictures)
        return {};
    return OwnLabel(language, "guard.tooManyPictures")
        .arg(g.GroupName)
        .arg(n)
        .arg(kMaxProgrammePictures);
}

} // namespace quorlin
