#pragma once

#include "playdata.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <mutex>

namespace quorlin {

// Plays a programme as the sign shows it: the pages in list order, each for
// its show time (a page whose show time is 0 stays as long as its longest
// area takes for one pass); the areas of a page side by side, each running
// its entries in order and starting over while the page lasts; every picture
// of an entry with the entry effect, then its stay time in seconds; the
// frames of an animation run each for its frame time (milliseconds);
// a clock set as its background picture with the clock values drawn over it.
// Frame(t) depends only on the data, the start time and t, so equal data
// give equal frames.
class Player {
public:
    Player(PlayData data, QDateTime start);

    // The sign: the smallest rectangle from (0, 0) holding every area.
    QSize Size() const { return size_; }
    // One pass over every page, in milliseconds; 0 without a playable list.
    qint64 CycleMs() const { return cycleMs_; }
    // What the data lack or what does not fit: missing pictures, clock sets
    // or list blocks, blocks of the wrong shape. Empty for a whole programme.
    QStringList Problems() const { return problems_; }
    // Plays only page `page` (0-based) over and over; -1 every page.
    void SetPageFilter(int page);
    // The page shown at `ms` (0-based), -1 without pages.
    int PageAt(qint64 ms) const;

    QImage Frame(qint64 ms) const;
    // The same into `out` (Format_RGB32, Size()); reuses its memory.
    void FrameInto(QImage& out, qint64 ms) const;

    QDateTime Start() const { return start_; }

private:
    struct Slot {
        int picture = 0;   // the background picture number
        int clockSet = -1; // the clock set drawn over it, or -1
        int code = 1;
        bool border = false;
        int speed = 16;
        int steps = 0;
        qint64 effectMs = 0;
        qint64 totalMs = 0;
    };
    struct Area {
        QRect rect;
        QList<Slot> shows;
        QList<qint64> starts;
        qint64 cycleMs = 0;
    };
    struct Page {
        qint64 ms = 0;
        QList<Area> areas;
    };

    // Everything an area's pixels depend on at one moment: equal looks draw
    // equal pixels.
    struct Look {
        bool drawn = false;
        int code = 1;
        int step = 0;
        int steps = 0;
        const QImage* prev = nullptr;
        const QImage* next = nullptr;
        int clockSet = -1;
        qint64 clockTick = 0; // changes whenever a clock value can
        bool border = false;
        int phase = 0;
        bool operator==(const Look&) const = default;
    };
    // The frame last drawn: which image holds it (QImage::cacheKey, which
    // changes whenever anyone writes to the image) and what each area showed.
    // A copied player starts with none.
    struct LastFrame {
        std::mutex lock;
        qint64 imageKey = 0;
        int page = -1;
        QList<Look> looks;
        LastFrame() = default;
        LastFrame(const LastFrame&) {}
        LastFrame& operator=(const LastFrame&) {
            const std::lock_guard guard(lock);
            imageKey = 0;
            return *this;
        }
    };

    void Parse();
    void AddEntry(Area& area, const QByteArray& block, qsizetype at, int areaNumber);
    Look LookOf(const Area& area, qint64 pageMs, qint64 absoluteMs) const;
    void DrawArea(QImage& out, const Area& area, const Look& look, qint64 absoluteMs) const;
    void DrawClockSet(QImage& out, const QRect& rect, int set, qint64 absoluteMs) const;
    const QImage* Picture(int number) const;

    PlayData data_;
    QDateTime start_;
    QList<Page> pages_;
    QSize size_;
    qint64 cycleMs_ = 0;
    int pageFilter_ = -1;
    QStringList problems_;
    mutable LastFrame last_;
};

} // namespace quorlin
