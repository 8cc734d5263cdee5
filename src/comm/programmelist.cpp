#include "programmelist.h"

#include "lang/genformfun.h"
#include "picturecount.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quorlin {
namespace {

// The controller shows at most this many consecutive pictures per entry.
constexpr int kMaxRun = 254;
// Stay time of an animation frame that has none, in milliseconds.
constexpr int kDefaultFrameTime = 10;

void PutListWord(QByteArray& out, int value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void PutListByte(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
}

// picture (16) | effect | speed or time high | stay or time low | run length
QByteArray Entry(int picture, int effect, int b3, int b4, int count) {
    QByteArray e;
    PutListWord(e, picture);
    PutListByte(e, effect);
    PutListByte(e, b3);
    PutListByte(e, b4);
    PutListByte(e, count);
    return e;
}

bool IsAnimation(const TItemParam& item) {
    return item.ItemType == 2 && item.text.endsWith(QLatin1String(".GIF"), Qt::CaseInsensitive);
}

QByteArray PictureEntries(const TItemParam& item, int first, int frames) {
    QByteArray out;
    for (int p = 0; p <= (frames - 1) / kMaxRun; ++p)
        out += Entry(first + kMaxRun * p, item.ShowMode - 1, item.ShowSpeed, item.ShowTime,
                     std::min(kMaxRun, frames - kMaxRun * p));
    return out;
}

// A run of consecutive used frames shown with one stay time.
struct Run {
    int start = 0; // position among the used frames
    int count = 0;
    int time = 0;
    qint64 total = 0; // the frames' own stay times added up
};

QList<Run> AnimationRuns(const TItemParam& item, const QList<int>& used) {
    const QStringList times = item.GifFrameTime.split(QLatin1Char(','));
    auto stay = [&](int frame) {
        const int t = frame < times.size() ? DigitsToInt(times[frame], 0) : 0;
        return t == 0 ? kDefaultFrameTime : t;
    };
    QList<Run> runs;
    int start = 0;
    while (start < used.size()) {
        const int time = stay(used[start]);
        int end = start + 1;
        while (end < used.size() && end - start < kMaxRun && stay(used[end]) == time)
            ++end;
        runs.append({start, end - start, time, qint64(time) * (end - start)});
        start = end;
    }
    return runs;
}

QByteArray AnimationEntries(const TItemParam& item, const QList<Run>& runs, int first) {
    const int effect = 0x40 | (item.ShowMode - 1 >= 128 ? 0x80 : 0);
    QByteArray out;
    for (const Run& r : runs)
        out += Entry(first + r.start, effect, r.time >> 8, r.time, r.count);
    return out;
}

// Joins neighbouring runs of the same animation, those closest in stay time
// first, until at most `keep` runs are left (or no two can be joined). A
// joined run shows its frames for their mean stay time, so the animation
// keeps its length.
void JoinRuns(std::vector<QList<Run>*>& animations, int keep) {
    int runs = 0;
    for (const QList<Run>* a : animations)
        runs += static_cast<int>(a->size());
    while (runs > keep) {
        QList<Run>* best = nullptr;
        int at = -1;
        long long closest = -1;
        for (QList<Run>* a : animations)
            for (int i = 0; i + 1 < a->size(); ++i) {
                const Run& x = (*a)[i];
                const Run& y = (*a)[i + 1];
                if (x.count + y.count > kMaxRun)
                    continue;
                const long long d = std::llabs(static_cast<long long>(x.time) - y.time);
                if (closest < 0 || d < closest) {
                    closest = d;
                    best = a;
                    at = i;
                }
            }
        if (!best)
            break;
        Run& x = (*best)[at];
        const Run& y = (*best)[at + 1];
        x.count += y.count;
        x.total += y.total;
        x.time = static_cast<int>(std::clamp<qint64>((x.total + x.count / 2) / x.count, 1, 0xFFFF));
        best->removeAt(at + 1);
        --runs;
    }
}

// The first frame is shown through the clock set, whose records name the
// item's first picture as their background; the other frames follow as
// ordinary pictures with the first entry's effect, speed and stay time.
QByteArray ClockItemEntries(const TItemParam& item, int first, int frames, int clockSet) {
    const QByteArray plain = PictureEntries(item, first, frames);
    QByteArray out = Entry(clockSet, plain.at(2) & 0x80, plain.at(3), plain.at(4), 1);
    for (int p = 0; frames > 1 && p <= (frames - 2) / kMaxRun; ++p)
        out += Entry(first + 1 + kMaxRun * p, plain.at(2), plain.at(3), plain.at(4),
                     std::min(kMaxRun, frames - 1 - kMaxRun * p));
    return out;
}

} // namespace

QList<int> UsedFrames(const TItemParam& item) {
    const int frames = std::max(0, item.txtPageCount + 1);
    QList<int> used;
    if (item.GifFrameStr.isEmpty()) {
        for (int m = 0; m < frames; ++m)
            used.append(m);
        return used;
    }
    const QStringList flags = item.GifFrameStr.split(QLatin1Char(','));
    for (int m = 0; m < frames; ++m)
        if (m >= flags.size() || DigitsOnly(flags[m]) != QLatin1String("0"))
            used.append(m);
    return used;
}

PictureNumbers::PictureNumbers(const TGroupParam& g) {
    // More than the 16-bit numbers carry is refused before a send; listing
    // a damaged file's counts could exhaust memory on its own.
    fits_ = CountProgrammePictures(g) <= kMaxProgrammePictures;
    if (!fits_)
        return;
    int n = 0;
    items_.resize(g.PageCount());
    for (int p = 0; p < g.PageCount(); ++p) {
        const TPageParam& page = g.pages[p];
        items_[p].resize(page.itemscrcount());
        for (int a = 0; a < page.itemscrcount(); ++a) {
            const TItemScrParam& area = page.areas[a];
            items_[p][a].resize(area.itemcount());
            for (int i = 0; i < area.itemcount(); ++i)
                items_[p][a][i].frames.fill(0, std::max(0, area.items[i].txtPageCount + 1));
        }
    }
    auto eachItem = [&](auto&& visit) {
        for (int p = 0; p < g.PageCount(); ++p)
            for (int a = 0; a < g.pages[p].itemscrcount(); ++a)
                for (int i = 0; i < g.pages[p].areas[a].itemcount(); ++i)
                    visit(p, a, i, g.pages[p].areas[a].items[i]);
    };
    for (const bool withFlags : {false, true})
        eachItem([&](int p, int a, int i, const TItemParam& item) {
            if (item.GifFrameStr.isEmpty() == withFlags)
                return;
            for (const int frame : UsedFrames(item)) {
                items_[p][a][i].frames[frame] = ++n;
                pictures_.append({p, a, i, frame, n});
            }
        });
    eachItem([&](int p, int a, int i, const TItemParam& item) {
        if (item.ClockCount() > 0) {
            items_[p][a][i].clockSet = ++n;
            clockSets_.append({p, a, i, n});
        }
    });
    total_ = n;
    for (auto& page : items_)
        for (auto& area : page)
            for (ItemNumbers& item : area) {
                int next = total_;
                for (qsizetype m = item.frames.size() - 1; m >= 0; --m) {
                    if (item.frames[m] == 0)
                        item.frames[m] = next;
                    else
                        next = item.frames[m];
                }
            }
}

const PictureNumbers::ItemNumbers* PictureNumbers::Find(int page, int area, int item) const {
    if (page < 0 || page >= items_.size() || area < 0 || area >= items_[page].size() || item < 0 ||
        item >= items_[page][area].size())
        return nullptr;
    return &items_[page][area][item];
}

int PictureNumbers::Number(int page, int area, int item, int frame) const {
    const ItemNumbers* found = Find(page, area, item);
    if (!found)
        return total_;
    if (frame == kClockSetFrame)
        return found->clockSet > 0 ? found->clockSet : total_;
    if (frame < 0 || frame >= found->frames.size())
        return total_;
    return found->frames[frame];
}

QList<int> ProgrammeList::BlockLengths() const {
    QList<int> lengths;
    for (const QByteArray& b : blocks)
        lengths.append(static_cast<int>(b.size()));
    return lengths;
}

QByteArray ProgrammeList::Bytes() const {
    QByteArray all;
    for (const QByteArray& b : blocks)
        all += b;
    return all;
}

QByteArray ItemEntries(const TItemParam& item, const PictureNumbers& numbers, int page, int area,
                       int itemIndex) {
    if (item.ShowMode <= 0)
        return {};
    const QList<int> used = UsedFrames(item);
    if (used.isEmpty())
        return {};
    const int first = numbers.Number(page, area, itemIndex, 0);
    if (item.ClockCount() > 0)
        return ClockItemEntries(
            item, first, static_cast<int>(used.size()),
            numbers.Number(page, area, itemIndex, PictureNumbers::kClockSetFrame));
    if (IsAnimation(item))
        return AnimationEntries(item, AnimationRuns(item, used), first);
    return PictureEntries(item, first, static_cast<int>(used.size()));
}

namespace {

// An area whose entries do not fit one data frame because its animations
// change their stay time from frame to frame (a screen recording): their
// runs are joined until the block fits, and the list says how many frames
// now show for another time. An area that does not fit even so is left as
// it is, and the send refuses it.
QByteArray FittedAreaBlock(const TItemScrParam& area, const PictureNumbers& numbers, int page,
                           int areaIndex, ProgrammeList* list) {
    struct Part {
        QByteArray fixed; // a shown item that is no animation
        QList<Run> runs;
        QList<Run> before;
        int first = 0;
        const TItemParam* item = nullptr;
    };
    std::vector<Part> parts;
    int fixedBytes = 0;
    for (int i = 0; i < area.itemcount(); ++i) {
        const TItemParam& item = area.items[i];
        Part part;
        part.item = &item;
        const QList<int> used = item.ShowMode > 0 ? UsedFrames(item) : QList<int>();
        if (!used.isEmpty() && item.ClockCount() == 0 && IsAnimation(item)) {
            part.runs = part.before = AnimationRuns(item, used);
            part.first = numbers.Number(page, areaIndex, i, 0);
        } else {
            part.fixed = ItemEntries(item, numbers, page, areaIndex, i);
            fixedBytes += static_cast<int>(part.fixed.size());
        }
        parts.push_back(std::move(part));
    }
    std::vector<QList<Run>*> animations;
    for (Part& part : parts)
        if (part.item && !part.runs.isEmpty())
            animations.push_back(&part.runs);
    JoinRuns(animations, (kSerialMaxListBlock - fixedBytes) / 6);
    QByteArray block;
    int evened = 0;
    for (const Part& part : parts) {
        if (part.runs.isEmpty()) {
            block += part.fixed;
            continue;
        }
        block += AnimationEntries(*part.item, part.runs, part.first);
        // Frames whose run now has another stay time than their own.
        int r = 0;
        for (const Run& b : part.before) {
            while (r + 1 < part.runs.size() && part.runs[r + 1].start <= b.start)
                ++r;
            if (part.runs[r].time != b.time)
                evened += b.count;
        }
    }
    list->evenedFrames += evened;
    return block;
}

} // namespace

ProgrammeList BuildProgrammeList(const TGroupParam& g, const PictureNumbers& numbers) {
    ProgrammeList list;
    list.c1 = g.PageCount();

    // FF x 10 | page count | per page: number, showtime (16)
    QByteArray header(10, '\xFF');
    PutListByte(header, g.PageCount());
    for (int d = 0; d < g.PageCount(); ++d) {
        PutListByte(header, d + 1);
        PutListWord(header, g.pages[d].showtime);
    }
    list.blocks.append(header);

    // area count | per area: running area number, Left, Top, Width, Height (16 each)
    int areaNumber = 0;
    for (const TPageParam& page : g.pages) {
        QByteArray block;
        PutListByte(block, page.itemscrcount());
        for (const TItemScrParam& area : page.areas) {
            PutListByte(block, ++areaNumber);
            PutListWord(block, area.Left);
            PutListWord(block, area.Top);
            PutListWord(block, area.Width);
            PutListWord(block, area.Height);
        }
        list.blocks.append(block);
    }
    list.c2 = areaNumber;

    for (int p = 0; p < g.PageCount(); ++p)
        for (int a = 0; a < g.pages[p].itemscrcount(); ++a) {
            const TItemScrParam& area = g.pages[p].areas[a];
            QByteArray block;
            for (int i = 0; i < area.itemcount(); ++i)
                block += ItemEntries(area.items[i], numbers, p, a, i);
            if (block.size() > kSerialMaxListBlock)
                block = FittedAreaBlock(area, numbers, p, a, &list);
            list.blocks.append(block);
        }
    return list;
}

OversizedBlock FindOversizedBlock(const TGroupParam& g, const ProgrammeList& list, int maxBlock) {
    OversizedBlock found;
    int index = 0;
    auto check = [&](int page, int area) {
        const int bytes = index < list.blocks.size() ? int(list.blocks[index].size()) : 0;
        if (found.block < 0 && bytes > maxBlock)
            found = {index, page, area, bytes};
        ++index;
    };
    check(-1, -1);
    for (int p = 0; p < g.PageCount(); ++p)
        check(p, -1);
    for (int p = 0; p < g.PageCount(); ++p)
        for (int a = 0; a < g.pages[p].itemscrcount(); ++a)
            check(p, a);
    return found;
}

} // namespace quorlin
