#include "clockrender.h"

#include "clockdraw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorlin {
namespace {

constexpr long long kMsPerDay = 86400000;
// A field or dial larger than any sign comes only from a damaged project.
constexpr int kMaxFieldSide = 8192;

long long MsecsSinceDayZero(const QDateTime& t) {
    return QDate(1899, 12, 30).daysTo(t.date()) * kMsPerDay + t.time().msecsSinceStartOfDay();
}

// Bytes of `s` in the double-byte code pages the controller formats use.
qsizetype CodePageBytes(const QString& s) {
    qsizetype n = 0;
    for (const QChar c : s)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

QString TwoDigits(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// The weekday as the controller draws it over its two byte cells, whatever
// the program's language: the picture must put what follows where the
// controller does.
QString WeekdayName(int dayOfWeek) {
    static const char16_t* const kNames[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    return QString::fromUtf16(kNames[std::clamp(dayOfWeek, 1, 7) - 1]);
}

// The drawing state of one digital field: the pen position x, the pending
// literal and the two colours.
class DigitalField {
public:
    DigitalField(const RenderContext& ctx, const TClockFieldPage& f, QImage* bitmap)
        : ctx_(ctx), f_(f), size_(std::clamp(f.size, 0, 2)), cell_(8 + 4 * size_),
          face_(DefaultFontFace(ctx.labels)), font_(DigitalClockFont(ctx.labels, size_)),
          fm_(font_), fixed_(ClockColor(f.backColor)), changing_(ClockColor(f.color)),
          painter_(bitmap) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
    }

    // Draws the field; the pen's position at its end.
    int Draw(const QDateTime& now) {
        DrawFormat(now);
        return x_;
    }

private:
    void DrawFormat(const QDateTime& now) {
        switch (f_.ClockType) {
        case 0:
            Clock(now);
            break;
        case 1:
        case 2:
            Timer(now);
            break;
        case 3:
            Humiture();
            break;
        default:
            break;
        }
    }

    int Width(const QString& s) const { return fm_.horizontalAdvance(s); }

    // Text on a black cell, as the work canvas draws it.
    void Text(int x, int y, const QString& s, QRgb colour) {
        DrawClockText(painter_, font_, s, x, y, colour);
    }

    // Draws text at x_ and moves past it.
    void Advance(const QString& s, QRgb colour, int y = 0) {
        Text(x_, y, s, colour);
        x_ += Width(s);
    }

    void Span(int left, int top, int w, int h) {
        painter_.fillRect(QRect(x_ + left, top, w, h), QColor::fromRgb(fixed_));
    }

    void Colon(int size) {
        switch (size) {
        case 0:
            Span(3, 5, 2, 2);
            Span(3, 11, 2, 2);
            break;
        case 1:
            Span(5, 8, 3, 3);
            Span(5, 16, 3, 3);
            break;
        default:
            Span(6, 11, 1, 2);
            Span(9, 11, 1, 2);
            Span(7, 10, 2, 4);
            Span(6, 23, 1, 2);
            Span(9, 23, 1, 2);
            Span(7, 22, 2, 4);
            break;
        }
    }

    void Dash(bool atEnd) {
        switch (size_) {
        case 0:
            Span(1, atEnd ? 10 : 8, 5, 1);
            break;
        case 1:
            Span(3, 14, atEnd ? 5 : 6, 1);
            break;
        default:
            Span(3, 18, 8, 1);
            break;
        }
    }

    // The pending literal: a lone ":", "-" or " " is a drawn separator one cell
    // wide; anything else is text. At the end of the format x stays.
    void FlushClockLiteral(bool atEnd) {
        const int x = x_;
        if (literal_ == QLatin1String(":")) {
            Colon(atEnd && size_ == 1 ? 0 : size_);
            x_ += cell_;
        } else if (literal_ == QLatin1String("-")) {
            Dash(atEnd);
            x_ += cell_;
        } else if (literal_ == QLatin1String(" ")) {
            x_ += cell_;
        } else {
            const bool raised = literal_ == QLatin1String("2") || literal_ == QLatin1String("0");
            Text(x_, raised ? -1 : 0, literal_, fixed_);
            // The controller places the next value by the literal's bytes,
            // one cell each, whatever the font's widths (spaces in a Latin face).
            x_ += cell_ * static_cast<int>(CodePageBytes(literal_));
        }
        if (atEnd)
            x_ = x;
        literal_.clear();
    }

    void Clock(const QDateTime& now) {
        const QDate d = now.date();
        const QTime t = now.time();
        const QString& s = f_.text;
        qsizetype i = 0;
        while (i < s.size()) {
            if (s[i] != QLatin1Char('%')) {
                literal_ += s[i++];
                continue;
            }
            FlushClockLiteral(false);
            const QChar code = i + 1 < s.size() ? s[i + 1] : QChar();
            QString value;
            switch (code.unicode()) {
            case u'c':
                value = TwoDigits(d.year() / 100);
                break;
            case u'y':
                value = TwoDigits(d.year() % 100);
                break;
            case u'M':
                value = TwoDigits(d.month());
                break;
            case u'd':
                value = TwoDigits(d.day());
                break;
            case u'h':
                value = TwoDigits(t.hour());
                break;
            case u'm':
                value = TwoDigits(t.minute());
                break;
            case u's':
                value = TwoDigits(t.second());
                break;
            case u'w':
                // A name, not digits: drawn as its text in the placeholder's
                // two byte cells.
                Text(x_, 0, WeekdayName(d.dayOfWeek()), changing_);
                x_ += 2 * cell_;
                i += 2;
                continue;
            default:
                ++i;
                continue;
            }
            // Two digits in the two byte cells the controller gives the
            // placeholder, wherever the font puts its digits.
            DrawClockDigits(painter_, font_, value, x_, 0, cell_, changing_);
            x_ += cell_ * static_cast<int>(value.size());
            i += 2;
        }
        FlushClockLiteral(true);
    }

    void Timer(const QDateTime& now) {
        const double point = std::isfinite(f_.PointDateTime)
                                 ? std::clamp(f_.PointDateTime, -693593.0, 2958465.0)
                                 : 0.0;
        const long long pointMs = std::llround(point * static_cast<double>(kMsPerDay));
        const long long nowMs = MsecsSinceDayZero(now);
        const bool up = f_.ClockType == 1;
        // The time left or elapsed; a start still ahead or an end already passed
        // shows the distance to it.
        const long long delta = std::llabs(up ? nowMs - pointMs : pointMs - nowMs);
        const QString days = QString::number(delta / kMsPerDay % 10000);
        const long long secondsOfDay = delta % kMsPerDay / 1000;
        const QChar sign = up ? QLatin1Char('+') : QLatin1Char('-');

        const QString& s = f_.text;
        qsizetype i = 0;
        while (i < s.size()) {
            if (s[i] != QLatin1Char('%') || i + 1 >= s.size() || s[i + 1] != sign) {
                literal_ += s[i++];
                continue;
            }
            Advance(literal_, fixed_);
            literal_.clear();
            const QChar unit = i + 2 < s.size() ? s[i + 2] : QChar();
            if (unit == QLatin1Char('d')) {
                x_ += Width(QStringLiteral("9999")) - Width(days);
                Advance(days, changing_);
            } else if (unit == QLatin1Char('h')) {
                Advance(TwoDigits(static_cast<int>(secondsOfDay / 3600)), changing_);
            } else if (unit == QLatin1Char('m')) {
                Advance(TwoDigits(static_cast<int>(secondsOfDay / 60 % 60)), changing_);
            } else if (unit == QLatin1Char('s')) {
                Advance(TwoDigits(static_cast<int>(secondsOfDay % 60)), changing_);
            } else {
                ++i;
                continue;
            }
            i += 3;
        }
        Text(x_, 0, literal_, fixed_);
    }

    void Humiture() {
        const int y = face_ == QLatin1String("Times New Roman") ? -1 : 0;
        const QString& s = f_.text;
        qsizetype i = 0;
        while (i < s.size()) {
            if (s[i] != QLatin1Char('%')) {
                literal_ += s[i++];
                continue;
            }
            Advance(literal_, fixed_);
            literal_.clear();
            const QChar code = i + 1 < s.size() ? s[i + 1] : QChar();
            if (code == QLatin1Char('t')) {
                x_ += cell_;
                Advance(QStringLiteral("31"), changing_, y);
            } else if (code == QLatin1Char('H')) {
                Advance(QStringLiteral("65"), changing_, y);
            } else {
                ++i;
                continue;
            }
            i += 2;
        }
        Text(x_, y, literal_, fixed_);
    }

    const RenderContext& ctx_;
    const TClockFieldPage& f_;
    const int size_;
    const int cell_;
    const QString face_;
    const QFont font_;
    const QFontMetrics fm_;
    const QRgb fixed_;
    const QRgb changing_;
    QPainter painter_;
    int x_ = 0;
    QString literal_;
};

QImage BlackBitmap(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    QImage img(std::min(width, kMaxFieldSide), std::min(height, kMaxFieldSide),
               QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace

int DigitalClockDrawnWidth(const RenderContext& ctx, const TClockFieldPage& field) {
    // Drawn on a canvas wider than any field, in colours that show, at a
    // moment of wide values; what it covers is how wide it is.
    TClockFieldPage f = field;
    f.ClockClass = 0;
    f.width = kMaxFieldSide;
    f.height = std::clamp(f.height, 8, 64);
    f.color = 1;
    f.backColor = 1;
    QImage canvas = BlackBitmap(f.width, f.height);
    const int pen =
        DigitalField(ctx, f, &canvas).Draw(QDateTime(QDate(2088, 8, 28), QTime(20, 48, 48)));
    int right = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = canvas.width() - 1; x >= right; --x)
            if ((row[x] & 0xFFFFFFu) != 0) {
                right = x + 1;
                break;
            }
    }
    return std::max(pen, right);
}

void RenderClockField(const RenderContext& ctx, const TGroupParam&, const TPageParam&,
                      const TItemScrParam&, const TItemParam& item, int clock, bool forTransmission,
                      QImage* RenderBitmap) {
    if (!RenderBitmap)
        return;
    const TClockFieldPage* f = item.clocks.at(clock);
    if (!f) {
        *RenderBitmap = QImage();
        return;
    }
    const QDateTime now = ctx.Now ? ctx.Now() : QDateTime::currentDateTime();
    if (f->ClockClass != 1) {
        *RenderBitmap = BlackBitmap(f->width, f->height);
        if (!RenderBitmap->isNull())
            DigitalField(ctx, *f, RenderBitmap).Draw(now);
        return;
    }
    *RenderBitmap = BlackBitmap(f->width0, f->height0);
    if (RenderBitmap->isNull())
        return;
    const int cx = f->X0 - f->left;
    const int cy = f->Y0 - f->Top;
    DrawClockDial(RenderBitmap, cx, cy, f->width0, f->ClockType, f->ClockColor, f->ClockColor2,
                  f->PenWidth);
    // The controller draws the hands itself from the clock record.
    if (forTransmission)
        return;
    const QTime t = now.time();
    DrawClockHand(RenderBitmap, cx, cy, f->color1, t.hour() * 30 + t.minute() / 2, f->Length1,
                  f->width1);
    DrawClockHand(RenderBitmap, cx, cy, f->color2, t.minute() * 6 + t.second() / 10, f->length2,
                  f->width2);
    DrawClockHand(RenderBitmap, cx, cy, f->color3, t.second() * 6, f->length3, f->width3);
}

} // namespace quorlin
