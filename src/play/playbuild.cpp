/*
 * Both paths turn a picture into the LED data the sender would transfer with PreparePicture and
 * decode it back with DecodeLedPicture, so what is played carries only what that data can hold.
 * The screen's plane count and layout selector drive both steps; a screen index outside the group
 * falls back to one plane and selector 2. BuildPlayData numbers everything through one
 * PictureNumbers, so the picture keys, the clock set keys and the programme list blocks refer to
 * each other by the same numbers.
 */
#include "playbuild.h"

#include "comm/picturedata.h"
#include "comm/programmelist.h"
#include "comm/transmission.h"
#include "render/clockdraw.h"

namespace quorlin {
namespace {

// The defaults are the plainest sign: one colour plane, row-plane selector 2.
struct SignLayout {
    int planes = 1;
    int selector = 2;
};

SignLayout LayoutOf(const TGroupParam& g, int screen) {
    // A group without screens plays as the plainest sign: one colour, row planes.
    if (screen >= 0 && screen < g.screens.size())
        return {ScreenPlanes(g.screens[screen]), ScreenLayoutSelector(g.screens[screen])};
    return {};
}

// Only the first bytesToSend bytes are decoded, so the result matches what a transfer carries
// rather than the whole prepared buffer.
QImage ThroughLedData(const QImage& bitmap, SignLayout l, int threshold) {
    const PictureData led =
        PreparePicture(bitmap, bitmap.width(), bitmap.height(), l.planes, l.selector, threshold);
    return DecodeLedPicture(led.buffer.left(led.bytesToSend), bitmap.width(), bitmap.height(),
                            l.selector, l.planes);
}

} // namespace

QImage AsSignShows(const Session& s, int group, int screen, int threshold, const QImage& picture) {
    if (group < 0 || group >= s.project.groups.size() || picture.isNull())
        return picture;
    return ThroughLedData(picture.convertToFormat(QImage::Format_RGB32),
                          LayoutOf(s.project.groups[group], screen), threshold);
}

PlayData BuildPlayData(const Session& s, const RenderContext& rc, int group, int screen,
                       int threshold, const std::function<void(int, int)>& progress) {
    PlayData data;
    if (group < 0 || group >= s.project.groups.size())
        return data;
    TGroupParam g = s.project.groups[group];
    RecountFrames(rc, g);
    const SignLayout layout = LayoutOf(g, screen);
    const PictureNumbers numbers(g);
    const QList<PictureNumbers::Picture>& pictures = numbers.Pictures();
    int done = 0;
    for (const PictureNumbers::Picture& pic : pictures) {
        const TItemParam& it = g.pages[pic.page].areas[pic.area].items[pic.item];
        // Progress comes before each picture, skipped ones included, and once more at the end:
        // three pictures report (0,3), (1,3), (2,3), (3,3).
        if (progress)
            progress(done++, int(pictures.size()));
        if (it.ItemType > 2) // the sender sends nothing for these
            continue;
        const QImage bitmap = RenderSendPicture(rc, g, pic.page, pic.area, pic.item, pic.frame);
        // Keyed by picture number; a number met twice keeps the later picture, as QMap::insert
        // replaces.
        data.pictures.insert(pic.number, ThroughLedData(bitmap, layout, threshold));
    }
    for (const PictureNumbers::ClockSet& set : numbers.ClockSets()) {
        const TItemParam& it = g.pages[set.page].areas[set.area].items[set.item];
        // The records are built against the number of the item's frame 0, the background picture
        // they name.
        data.clockSets.insert(
            set.number, ItemClockRecords(s, it, numbers.Number(set.page, set.area, set.item, 0)));
    }
    data.listBlocks = BuildProgrammeList(g, numbers).blocks;
    data.clockFace = DefaultFontFace(rc.labels);
    data.clockPoints = DefaultFontPoints(rc.labels);
    data.planes = layout.planes;
    if (progress)
        progress(done, int(pictures.size()));
    return data;
}

} // namespace quorlin
