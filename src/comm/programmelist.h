#pragma once

#include "model/scrparamunit.h"

#include <QByteArray>
#include <QList>

namespace quorlin {

// Which frames of an item become pictures. An item without GifFrameStr uses
// every frame 0 .. txtPageCount; otherwise frame m is used unless entry m,
// reduced to its digits, is "0" (frames beyond the string are used).
QList<int> UsedFrames(const TItemParam& item);

// The picture numbers of a group, the same for every screen of it: first the
// frames of the items without GifFrameStr, then the used frames of the items
// with one, then one clock set per item with clock fields; each in page,
// area, item order. The pictures are listed in that order, which is also the
// order they are sent in.
class PictureNumbers {
public:
    struct Picture {
        int page = 0;
        int area = 0;
        int item = 0;
        int frame = 0;
        int number = 0;
    };
    struct ClockSet {
        int page = 0;
        int area = 0;
        int item = 0;
        int number = 0;
    };

    explicit PictureNumbers(const TGroupParam& g);

    // False when the group needs more pictures than the numbering carries;
    // then nothing is numbered (see PictureCountRefusal).
    bool Fits() const { return fits_; }

    // The picture total T: pictures plus clock sets.
    int Total() const { return total_; }
    const QList<Picture>& Pictures() const { return pictures_; }
    const QList<ClockSet>& ClockSets() const { return clockSets_; }

    // Number of a frame (kClockSetFrame: the item's clock set). An unused
    // frame takes the number of the next used frame of its item; T when
    // nothing matches.
    static constexpr int kClockSetFrame = -2;
    int Number(int page, int area, int item, int frame) const;

private:
    struct ItemNumbers {
        QList<int> frames;
        int clockSet = 0;
    };
    const ItemNumbers* Find(int page, int area, int item) const;

    QList<QList<QList<ItemNumbers>>> items_;
    QList<Picture> pictures_;
    QList<ClockSet> clockSets_;
    int total_ = 0;
    bool fits_ = true;
};

// The programme list of a group: the header block, one page block per page,
// one area block per area (pages in order), one data frame each.
struct ProgrammeList {
    int c0 = 1;
    int c1 = 0; // pages
    int c2 = 0; // areas
    QList<QByteArray> blocks;
    // Frames of animations whose stay time was evened out with their
    // neighbours' so that their area's entries fit one data frame.
    int evenedFrames = 0;

    QList<int> BlockLengths() const;
    QByteArray Bytes() const;
};

// The 6-byte entries of one item of an area block; empty when the item is
// not shown.
QByteArray ItemEntries(const TItemParam& item, const PictureNumbers& numbers, int page, int area,
                       int itemIndex);
ProgrammeList BuildProgrammeList(const TGroupParam& g, const PictureNumbers& numbers);

// The first block longer than `maxBlock` bytes (`block` -1 when every block
// fits). An area block names its page and area, a page block its page; the
// header block names neither.
struct OversizedBlock {
    int block = -1;
    int page = -1;
    int area = -1;
    int bytes = 0;
};
OversizedBlock FindOversizedBlock(const TGroupParam& g, const ProgrammeList& list, int maxBlock);

// The largest block one data frame carries on each link.
inline constexpr int kSerialMaxListBlock = 4091;

} // namespace quorlin
