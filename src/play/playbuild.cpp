#include "playbuild.h"

#include "comm/picturedata.h"
#include "comm/programmelist.h"
#include "comm/transmission.h"

namespace quorlin {

PlayData BuildPlayData(const Session& s, const RenderContext& rc, int group, int screen,
                       int threshold, const std::function<void(int, int)>& progress) {
    PlayData data;
    if (group < 0 || group >= s.project.groups.size())
        return data;
    TGroupParam g = s.project.groups[group];
    RecountFrames(rc, g);
    // A group without screens plays as the plainest sign: one colour, row planes.
    int planes = 1, selector = 2;
    if (screen >= 0 && screen < g.screens.size()) {
        planes = ScreenPlanes(g.screens[screen]);
        selector = ScreenLayoutSelector(g.screens[screen]);
    }
    const PictureNumbers numbers(g);
    const QList<PictureNumbers::Picture>& pictures = numbers.Pictures();
    int done = 0;
    for (const PictureNumbers::Picture& pic : pictures) {
        const TItemParam& it = g.pages[pic.page].areas[pic.area].items[pic.item];
        if (progress)
            progress(done++, int(pictures.size()));
        if (it.ItemType > 2) // the sender sends nothing for these
            continue;
        const QImage bitmap = RenderSendPicture(rc, g, pic.page, pic.area, pic.item, pic.frame);
        const PictureData led =
            PreparePicture(bitmap, bitmap.width(), bitmap.height(), planes, selector, threshold);
        data.pictures.insert(pic.number,
                             DecodeLedPicture(led.buffer.left(led.bytesToSend), bitmap.width(),
                                              bitmap.height(), selector, planes));
    }
    for (const PictureNumbers::ClockSet& set : numbers.ClockSets()) {
        const TItemParam& it = g.pages[set.page].areas[set.area].items[set.item];
        data.clockSets.insert(
            set.number, ItemClockRecords(s, it, numbers.Number(set.page, set.area, set.item, 0)));
    }
    data.listBlocks = BuildProgrammeList(g, numbers).blocks;
    if (progress)
        progress(done, int(pictures.size()));
    return data;
}

} // namespace quorlin
