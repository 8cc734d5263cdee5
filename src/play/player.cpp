#include "player.h"

#include "effects.h"

#include "render/clockdraw.h"

#include <QPainter>

#include <algorithm>

namespace quorlin {

namespace {

int U8(const QByteArray& b, qsizetype i) {
    return static_cast<unsigned char>(b[i]);
}
int U16(const QByteArray& b, qsizetype i) {
    return U8(b, i) << 8 | U8(b, i + 1);
}
int Bcd(const QByteArray& b, qsizetype i) {
    const int v = U8(b, i);
    return (v >> 4) * 10 + (v & 15);
}

// A slot that would last no time at all still shows for one step, so that a
// pass over an area always takes time.
constexpr qint64 kShortestSlotMs = 10;
// No sign is larger; a damaged list naming more is not played.
constexpr int kLargestSign = 8192;
// A page with show time 0 and nothing that takes time.
constexpr qint64 kShortestPageMs = 1000;

QString Two(qint64 v) {
    return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

QString Weekday(int dayOfWeek) {
    static const char16_t* const kNames[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    return QString::fromUtf16(kNames[std::clamp(dayOfWeek, 1, 7) - 1]);
}

// The value a placeholder of a controller format shows at `now`; `reference`
// is the record's start or end time for the timers.
QString PlaceholderValue(const QByteArray& code, const QDateTime& now, const QDateTime& reference) {
    const QDate d = now.date();
    const QTime t = now.time();
    if (code.size() == 2) {
        switch (code[1]) {
        case 'c':
            return Two(d.year() / 100);
        case 'y':
            return Two(d.year() % 100);
        case 'M':
            return Two(d.month());
        case 'd':
            return Two(d.day());
        case 'h':
            return Two(t.hour());
        case 'm':
            return Two(t.minute());
        case 's':
            return Two(t.second());
        case 'w':
            return Weekday(d.dayOfWeek());
        case 't': // the controller's sensor; a sample reading
            return QStringLiteral("31");
        case 'H':
            return QStringLiteral("65");
        default: // %b, %e only mark the timers
            return {};
        }
    }
    // %+x counts up from the reference, %-x down to it
    qint64 secs = reference.isValid() ? reference.secsTo(now) : 0;
    if (code[1] == '-')
        secs = -secs;
    secs = std::max<qint64>(secs, 0);
    switch (code[2]) {
    case 'd':
        return QString::number((secs / 86400) % 10000);
    case 'h':
        return Two((secs / 3600) % 24);
    case 'm':
        return Two((secs / 60) % 60);
    case 's':
        return Two(secs % 60);
    default:
        return {};
    }
}

// A colour as a sign with `planes` colour planes shows it: the channels it
// lacks stay dark.
QRgb OnSign(QRgb c, int planes) {
    return qRgb(qRed(c), planes >= 2 ? qGreen(c) : 0, planes >= 3 ? qBlue(c) : 0);
}

} // namespace

Player::Player(PlayData data, QDateTime start) : data_(std::move(data)), start_(std::move(start)) {
    Parse();
}

const QImage* Player::Picture(int number) const {
    const auto it = data_.pictures.constFind(number);
    return it == data_.pictures.cend() || it->isNull() ? nullptr : &*it;
}

void Player::Parse() {
    const QList<QByteArray>& blocks = data_.listBlocks;
    if (blocks.isEmpty()) {
        problems_.append(QStringLiteral("no programme list"));
        return;
    }
    const QByteArray& header = blocks[0];
    if (header.size() < 11 || header.first(10) != QByteArray(10, '\xFF')) {
        problems_.append(QStringLiteral("the programme list header is damaged"));
        return;
    }
    const int pageCount = U8(header, 10);
    int nextArea = 1 + pageCount;
    for (int p = 0; p < pageCount; ++p) {
        Page page;
        const qsizetype at = 11 + 3 * qsizetype(p);
        const int showtime = at + 3 <= header.size() ? U16(header, at + 1) : 0;
        if (at + 3 > header.size())
            problems_.append(QStringLiteral("page %1: no show time in the header").arg(p + 1));
        if (1 + p >= blocks.size() || blocks[1 + p].isEmpty()) {
            problems_.append(QStringLiteral("page %1: page block missing").arg(p + 1));
            pages_.append(page);
            continue;
        }
        const QByteArray& pb = blocks[1 + p];
        const int areas = U8(pb, 0);
        for (int a = 0; a < areas; ++a) {
            const qsizetype ab = 1 + 9 * qsizetype(a);
            const int areaBlock = nextArea++;
            if (ab + 9 > pb.size()) {
                problems_.append(QStringLiteral("page %1: page block too short").arg(p + 1));
                break;
            }
            Area area;
            area.rect = QRect(U16(pb, ab + 1), U16(pb, ab + 3), U16(pb, ab + 5), U16(pb, ab + 7));
            const int number = U8(pb, ab);
            if (area.rect.right() >= kLargestSign || area.rect.bottom() >= kLargestSign) {
                problems_.append(QStringLiteral("area %1: rectangle beyond %2 pixels, not played")
                                     .arg(number)
                                     .arg(kLargestSign));
                continue;
            }
            if (areaBlock >= blocks.size()) {
                problems_.append(QStringLiteral("area %1: area block missing").arg(number));
            } else {
                const QByteArray& block = blocks[areaBlock];
                if (block.size() % 6)
                    problems_.append(QStringLiteral("area %1: area block of %2 bytes")
                                         .arg(number)
                                         .arg(block.size()));
                for (qsizetype e = 0; e + 6 <= block.size(); e += 6)
                    AddEntry(area, block, e, number);
            }
            for (const Slot& s : std::as_const(area.shows)) {
                area.starts.append(area.cycleMs);
                area.cycleMs += s.totalMs;
            }
            size_ = size_.expandedTo(QSize(area.rect.right() + 1, area.rect.bottom() + 1));
            page.ms = std::max(page.ms, area.cycleMs);
            page.areas.append(area);
        }
        page.ms = showtime > 0 ? qint64(showtime) * 1000 : std::max(page.ms, kShortestPageMs);
        pages_.append(page);
    }
    for (const Page& p : std::as_const(pages_))
        cycleMs_ += p.ms;
    if (nextArea < blocks.size())
        problems_.append(QStringLiteral("%1 list blocks left over").arg(blocks.size() - nextArea));
}

void Player::AddEntry(Area& area, const QByteArray& block, qsizetype at, int areaNumber) {
    const int first = U16(block, at);
    const int effect = U8(block, at + 2);
    const int count = U8(block, at + 5);
    auto missing = [&](int number, const QString& what) {
        problems_.append(
            QStringLiteral("area %1: %2 %3 missing").arg(areaNumber).arg(what).arg(number));
    };
    Slot base;
    base.border = effect & 0x80;
    if (effect & 0x40) {
        // an animation run: no entry effect, each frame for its frame time
        const qint64 frameMs = U16(block, at + 3); // milliseconds, as GifFrameTime holds them
        base.code = 1;
        base.speed = 16;
        base.totalMs = std::max(frameMs, kShortestSlotMs);
        for (int i = 0; i < count; ++i) {
            Slot s = base;
            s.picture = first + i;
            if (!Picture(s.picture))
                missing(s.picture, QStringLiteral("picture"));
            area.shows.append(s);
        }
        return;
    }
    base.code = (effect & 0x7F) + 1;
    base.speed = U8(block, at + 3);
    const qint64 stayMs = qint64(U8(block, at + 4)) * 1000;
    base.steps = EffectSteps(base.code, area.rect.width(), area.rect.height());
    base.effectMs = qint64(base.steps) * StepMs(base.speed);
    base.totalMs = std::max(base.effectMs + stayMs, kShortestSlotMs);
    const auto set = data_.clockSets.constFind(first);
    if (set != data_.clockSets.cend()) {
        // a clock set: its records name the background picture
        Slot s = base;
        s.clockSet = first;
        s.picture = 0;
        for (int r = 0; r < set->size(); ++r) {
            const QByteArray& rec = set->at(r);
            if (rec.isEmpty()) {
                problems_.append(
                    QStringLiteral("clock set %1: record %2 missing").arg(first).arg(r + 1));
                continue;
            }
            const bool analogue = U8(rec, 0) >= 64;
            if (rec.size() >= (analogue ? 19 : 12))
                s.picture = U16(rec, analogue ? 17 : 10);
        }
        if (s.picture && !Picture(s.picture))
            missing(s.picture, QStringLiteral("picture"));
        area.shows.append(s);
        return;
    }
    for (int i = 0; i < count; ++i) {
        Slot s = base;
        s.picture = first + i;
        if (!Picture(s.picture))
            missing(s.picture, QStringLiteral("picture or clock set"));
        area.shows.append(s);
    }
}

void Player::SetPageFilter(int page) {
    pageFilter_ = page >= 0 && page < pages_.size() ? page : -1;
    const std::lock_guard guard(last_.lock);
    last_.imageKey = 0;
}

int Player::PageAt(qint64 ms) const {
    if (pages_.isEmpty() || cycleMs_ <= 0)
        return -1;
    if (pageFilter_ >= 0)
        return pageFilter_;
    qint64 t = ms % cycleMs_;
    for (int p = 0; p < pages_.size(); ++p) {
        if (t < pages_[p].ms)
            return p;
        t -= pages_[p].ms;
    }
    return int(pages_.size()) - 1;
}

QImage Player::Frame(qint64 ms) const {
    QImage out;
    FrameInto(out, ms);
    return out;
}

// A sign shows pictures that stay for seconds while one area moves, so a
// frame drawn into the image that holds the previous one redraws only the
// areas whose look changed (and those lying over a redrawn one).
void Player::FrameInto(QImage& out, qint64 ms) const {
    const std::lock_guard guard(last_.lock);
    ms = std::max<qint64>(ms, 0);
    const int p = PageAt(ms);
    const bool whole = out.isNull() || out.cacheKey() != last_.imageKey || p != last_.page;
    if (out.size() != size_ || out.format() != QImage::Format_RGB32)
        out = QImage(size_.isEmpty() ? QSize(1, 1) : size_, QImage::Format_RGB32);
    last_.imageKey = 0;
    last_.page = p;
    if (whole) {
        out.fill(Qt::black);
        last_.looks.clear();
    }
    if (p < 0) {
        last_.imageKey = out.cacheKey();
        return;
    }
    qint64 pageMs = 0;
    if (pageFilter_ >= 0) {
        pageMs = pages_[p].ms > 0 ? ms % pages_[p].ms : 0;
    } else {
        pageMs = ms % cycleMs_;
        for (int i = 0; i < p; ++i)
            pageMs -= pages_[i].ms;
    }
    const QList<Area>& areas = pages_[p].areas;
    last_.looks.resize(areas.size());
    QList<QRect> redrawn;
    for (qsizetype a = 0; a < areas.size(); ++a) {
        const Look look = LookOf(areas[a], pageMs, ms);
        bool draw = whole || !(look == last_.looks[a]);
        for (qsizetype r = 0; !draw && r < redrawn.size(); ++r)
            draw = redrawn[r].intersects(areas[a].rect);
        if (!draw)
            continue;
        DrawArea(out, areas[a], look, ms);
        last_.looks[a] = look;
        redrawn.append(areas[a].rect);
    }
    last_.imageKey = out.cacheKey();
}

Player::Look Player::LookOf(const Area& area, qint64 pageMs, qint64 absoluteMs) const {
    Look look;
    if (area.shows.isEmpty() || area.cycleMs <= 0)
        return look;
    const qint64 t = pageMs % area.cycleMs;
    const auto it = std::upper_bound(area.starts.cbegin(), area.starts.cend(), t);
    const int i = int(it - area.starts.cbegin()) - 1;
    const Slot& s = area.shows[i];
    const qint64 inSlot = t - area.starts[i];
    // Before the first picture of a page the area is dark; on later passes
    // the last picture is what the effect moves away from.
    if (i > 0 || pageMs >= area.cycleMs) {
        const Slot& before = area.shows[i > 0 ? i - 1 : area.shows.size() - 1];
        look.prev = Picture(before.picture);
    }
    const int stepMs = StepMs(s.speed);
    look.drawn = true;
    look.code = s.code;
    look.steps = s.steps;
    look.step = s.steps > 0 ? int(std::min<qint64>(inSlot / stepMs, s.steps)) : 0;
    look.next = Picture(s.picture);
    if (s.clockSet >= 0 && look.step >= s.steps) {
        look.clockSet = s.clockSet;
        // Clock values change on whole seconds of the time shown, timers
        // (whole seconds to or from a whole-second moment, cut towards 0)
        // just after them: the second and whether it is exactly on it.
        const qint64 now = start_.toMSecsSinceEpoch() + absoluteMs;
        const qint64 second = now >= 0 ? now / 1000 : -((999 - now) / 1000);
        look.clockTick = 2 * second + (now - 1000 * second != 0);
    }
    if (s.border) {
        look.border = true;
        look.phase = int(inSlot / stepMs);
    }
    return look;
}

void Player::DrawArea(QImage& out, const Area& area, const Look& look, qint64 absoluteMs) const {
    if (!look.drawn)
        return;
    DrawEffect(out, area.rect, look.code, look.step, look.steps, look.prev, look.next);
    if (look.clockSet >= 0)
        DrawClockSet(out, area.rect, look.clockSet, absoluteMs);
    if (look.border)
        DrawRunningBorder(out, area.rect, look.phase);
}

void Player::DrawClockSet(QImage& out, const QRect& rect, int set, qint64 absoluteMs) const {
    const QDateTime now = start_.addMSecs(absoluteMs);
    for (const QByteArray& rec : data_.clockSets.value(set)) {
        if (rec.isEmpty())
            continue;
        if (U8(rec, 0) >= 64) {
            if (rec.size() < 19)
                continue;
            // The controller draws the hands over the dial of the picture;
            // they are drawn on a copy of the area so that they stay inside it.
            QImage area = out.copy(rect);
            const int cx = U16(rec, 1), cy = U16(rec, 3);
            const QTime t = now.time();
            DrawClockHand(&area, cx, cy, U8(rec, 8) - 1, t.hour() * 30 + t.minute() / 2,
                          U16(rec, 5), U8(rec, 7) - 1);
            DrawClockHand(&area, cx, cy, U8(rec, 12) - 1, t.minute() * 6 + t.second() / 10,
                          U16(rec, 9), U8(rec, 11) - 1);
            DrawClockHand(&area, cx, cy, U8(rec, 16) - 1, t.second() * 6, U16(rec, 13),
                          U8(rec, 15) - 1);
            if (data_.planes < 3)
                for (int y = 0; y < area.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(area.scanLine(y));
                    for (int x = 0; x < area.width(); ++x)
                        line[x] = OnSign(line[x], data_.planes);
                }
            QPainter painter(&out);
            painter.drawImage(rect.topLeft(), area);
            continue;
        }
        if (rec.size() < 12)
            continue;
        // Each byte of the format is one cell of `cell` pixels, a field twice as
        // high; a value is drawn as the program draws it, from its first cell.
        // Literal text was blanked by the sender and stays as the picture has it.
        const int left = U16(rec, 1), top = U16(rec, 3);
        const int cell = std::clamp(U8(rec, 5), 8, 16);
        QByteArray text = rec.mid(12);
        QDateTime reference;
        if ((text.contains("%e") || text.contains("%b")) && text.size() >= 8) {
            const QByteArray time = text.right(8);
            text.chop(8);
            reference = QDateTime(QDate(2000 + Bcd(time, 5), Bcd(time, 4), Bcd(time, 3)),
                                  QTime(Bcd(time, 2), Bcd(time, 1), Bcd(time, 0)));
        }
        QPainter painter(&out);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRect(
            rect.intersected(QRect(rect.x(), rect.y() + top, rect.width(), 2 * cell)));
        painter.translate(rect.topLeft());
        const QFont font = DigitalClockFont(data_.clockFace, data_.clockPoints, (cell - 8) / 4);
        const QRgb colour = OnSign(ClockColor(U8(rec, 6)), data_.planes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != '%' || i + 1 >= text.size())
                continue;
            qsizetype len = 2;
            if ((text[i + 1] == '+' || text[i + 1] == '-') && i + 2 < text.size())
                len = 3;
            const QString value = PlaceholderValue(text.mid(i, len), now, reference);
            const bool digits = len == 2 && QByteArrayLiteral("cyMdhms").contains(text[i + 1]);
            if (digits)
                DrawClockDigits(painter, font, value, left + int(i) * cell, top, cell, colour);
            else
                DrawClockText(painter, font, value, left + int(i) * cell, top, colour);
            i += len - 1;
        }
    }
}

} // namespace quorlin
