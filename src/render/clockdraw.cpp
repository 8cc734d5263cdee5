#include "clockdraw.h"

#include "fontmap.h"

#include "lang/genformfun.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorlin {
namespace {

// A point of the hand's frame: u to the right, v up from the dial centre.
struct FramePoint {
    long long u;
    long long v;
};

// num / den rounded half to even, exactly; den is not 0.
long long RoundDivHalfEven(long long num, long long den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return q;
}

// Sets pixel (cx + u, cy - v) for v from lo to hi; rows outside the bitmap are skipped
// without walking them, so that a hand of absurd length costs no more than the bitmap.
void SetColumn(QImage* bmp, long long x, long long cy, long long lo, long long hi, QRgb colour) {
    if (x < 0 || x >= bmp->width())
        return;
    const long long yFirst = std::max<long long>(cy - hi, 0);
    const long long yLast = std::min<long long>(cy - lo, bmp->height() - 1);
    for (long long y = yFirst; y <= yLast; ++y)
        bmp->setPixel(static_cast<int>(x), static_cast<int>(y), colour);
}

void SetRow(QImage* bmp, long long y, long long cx, long long lo, long long hi, QRgb colour) {
    if (y < 0 || y >= bmp->height())
        return;
    const long long xFirst = std::max<long long>(cx + lo, 0);
    const long long xLast = std::min<long long>(cx + hi, bmp->width() - 1);
    for (long long x = xFirst; x <= xLast; ++x)
        bmp->setPixel(static_cast<int>(x), static_cast<int>(y), colour);
}

// Where the triangle's edges cross the line `along` = t: the smallest and largest
// `across` value, each crossing rounded half to even; false when no edge reaches t.
// `along` and `across` pick u or v, so one routine serves the column and the row pass.
bool Crossings(const std::array<FramePoint, 3>& tri, long long FramePoint::*along,
               long long FramePoint::*across, long long t, long long* lo, long long* hi) {
    bool any = false;
    auto take = [&](long long value) {
        *lo = any ? std::min(*lo, value) : value;
        *hi = any ? std::max(*hi, value) : value;
        any = true;
    };
    for (int e = 0; e < 3; ++e) {
        const FramePoint& a = tri[e];
        const FramePoint& b = tri[(e + 1) % 3];
        if (a.*along == b.*along) {
            if (a.*along == t) {
                take(a.*across);
                take(b.*across);
            }
            continue;
        }
        if (t < std::min(a.*along, b.*along) || t > std::max(a.*along, b.*along))
            continue;
        const long long d = b.*along - a.*along;
        take(RoundDivHalfEven(a.*across * d + (t - a.*along) * (b.*across - a.*across), d));
    }
    return any;
}

void FillTriangle(QImage* bmp, long long cx, long long cy, QRgb colour,
                  const std::array<FramePoint, 3>& tri) {
    const auto [uMin, uMax] = std::minmax({tri[0].u, tri[1].u, tri[2].u});
    // Columns outside the bitmap draw nothing.
    for (long long u = std::max(uMin, -cx); u <= std::min(uMax, bmp->width() - 1 - cx); ++u) {
        long long lo = 0;
        long long hi = 0;
        if (Crossings(tri, &FramePoint::u, &FramePoint::v, u, &lo, &hi))
            SetColumn(bmp, cx + u, cy, lo, hi, colour);
    }
    const auto [vMin, vMax] = std::minmax({tri[0].v, tri[1].v, tri[2].v});
    for (long long v = std::max(vMin, cy - (bmp->height() - 1)); v <= std::min(vMax, cy); ++v) {
        long long lo = 0;
        long long hi = 0;
        if (Crossings(tri, &FramePoint::v, &FramePoint::u, v, &lo, &hi))
            SetRow(bmp, cy - v, cx, lo, hi, colour);
    }
}

void DrawCentredText(QPainter& painter, const QFont& font, const QString& text, int x, int y,
                     QRgb colour) {
    const QFontMetrics fm(font);
    DrawClockText(painter, font, text, x - fm.horizontalAdvance(text) / 2, y - fm.height() / 2,
                  colour);
}

int Clamped(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min() / 2,
                                                  std::numeric_limits<int>::max() / 2));
}

} // namespace

QString DefaultFontFace(const LabelTables* labels) {
    return labels ? labels->Text(Lan::LanShowMessageStr0, 14) : QStringLiteral("宋体");
}

int DefaultFontPoints(const LabelTables* labels) {
    const int s = labels ? DigitsToInt(labels->Text(Lan::LanShowMessageStr0, 15)) : 12;
    return s > 0 ? s : 12;
}

QFont DigitalClockFont(const LabelTables* labels, int size) {
    return DigitalClockFont(DefaultFontFace(labels), DefaultFontPoints(labels), size);
}

QFont DigitalClockFont(const QString& face, int defaultPoints, int size) {
    const int s = defaultPoints > 0 ? defaultPoints : 12;
    return LedFont(face, s + static_cast<qreal>(size) * (s / 2), false, false, false);
}

void DrawClockText(QPainter& painter, const QFont& font, const QString& text, int left, int top,
                   QRgb colour) {
    if (text.isEmpty())
        return;
    const QFontMetrics fm(font);
    painter.fillRect(QRect(left, top, fm.horizontalAdvance(text), fm.height()), Qt::black);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(QPoint(left, top + fm.ascent()), text);
}

namespace {

// The columns and rows a character's ink takes as the font draws it, from
// the pen position: the faces' own boxes miss a column of some glyphs at
// the larger sizes.
QRect InkOf(const QFont& font, QChar c) {
    thread_local QHash<QString, QRect> cache;
    const QString key = font.key() + QLatin1Char('\n') + c;
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QFontMetrics fm(font);
    const int margin = fm.height() + fm.maxWidth();
    QImage probe(2 * margin, 2 * margin, QImage::Format_RGB32);
    probe.fill(Qt::black);
    {
        QPainter p(&probe);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(margin, margin), QString(c));
    }
    QRect ink;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x)
            if ((row[x] & 0xFFFFFFu) != 0)
                ink |= QRect(x - margin, y - margin, 1, 1);
    }
    if (ink.isNull())
        ink = fm.boundingRect(c);
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, ink);
    return ink;
}

// The face at the largest pixel size whose widest digit fits `cell`
// columns: a controller's 24- and 32-dot digits are 12 and 16 columns wide,
// and the outline face's are a column or two wider at those sizes.
} // namespace

QFont ClockDigitFont(const QFont& font, int cell) {
    thread_local QHash<QString, QFont> cache;
    const QString key = font.key() + QLatin1Char('\n') + QString::number(cell);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QFont fitted = font;
    auto widest = [](const QFont& f) {
        int w = 0;
        for (char d = '0'; d <= '9'; ++d)
            w = std::max(w, InkOf(f, QLatin1Char(d)).width());
        return w;
    };
    while (fitted.pixelSize() > 6 && widest(fitted) > cell)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, fitted);
    return fitted;
}

void DrawClockDigits(QPainter& painter, const QFont& face, const QString& digits, int left, int top,
                     int cell, QRgb colour) {
    if (digits.isEmpty() || cell <= 0)
        return;
    // The cells' rows are the face's; the digits are drawn small enough to
    // keep every column inside their cell.
    const QFontMetrics rows(face);
    const QFont font = face.pixelSize() > 0 ? ClockDigitFont(face, cell) : face;
    const QFontMetrics fm(font);
    const QRect cells(left, top, cell * static_cast<int>(digits.size()), rows.height());
    painter.save();
    painter.setClipRect(cells, Qt::IntersectClip);
    painter.fillRect(cells, Qt::black);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    for (qsizetype k = 0; k < digits.size(); ++k) {
        const QString digit(digits[k]);
        const int cellLeft = left + cell * static_cast<int>(k);
        // Centred by its advance, but moved to keep its ink inside the cell
        // where the ink fits (the bitmap face's 4 is a pixel wider).
        const QRect ink = InkOf(font, digits[k]);
        int x = cellLeft + (cell - fm.horizontalAdvance(digit)) / 2;
        if (x + ink.right() >= cellLeft + cell)
            x = cellLeft + cell - 1 - ink.right();
        if (x + ink.left() < cellLeft)
            x = cellLeft - ink.left();
        // On the face's baseline, as the text around the digits.
        painter.drawText(QPoint(x, top + rows.ascent()), digit);
    }
    painter.restore();
}

QRgb ClockColor(int index) {
    return ClockColorTable[static_cast<size_t>(
        std::clamp(index, 0, static_cast<int>(ClockColorTable.size()) - 1))];
}

long long RoundHalfEven(double z) {
    if (!std::isfinite(z))
        return 0;
    z = std::clamp(z, -4.0e18, 4.0e18);
    const double f = std::floor(z);
    const double frac = z - f;
    long long n = static_cast<long long>(f);
    if (frac > 0.5 || (frac == 0.5 && n % 2 != 0))
        ++n;
    return n;
}

double SinDeg(int degrees) {
    const int d = ((degrees % 360) + 360) % 360;
    switch (d) {
    case 0:
    case 180:
        return 0.0;
    case 30:
    case 150:
        return 0.5;
    case 90:
        return 1.0;
    case 210:
    case 330:
        return -0.5;
    case 270:
        return -1.0;
    default:
        return std::sin(d * std::numbers::pi / 180.0);
    }
}

double CosDeg(int degrees) {
    return SinDeg(90 - (degrees % 360));
}

void DrawClockDial(QImage* RenderBitmap, int cx, int cy, int size, int style, int circleColor,
                   int markColor, int lineWidth) {
    if (!RenderBitmap || RenderBitmap->isNull())
        return;
    QPainter painter(RenderBitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);

    const int r = size * 9 / 20;
    QPen pen(QColor::fromRgb(ClockColor(circleColor)));
    pen.setWidth(std::max(lineWidth, 0));
    painter.setPen(pen);
    painter.setBrush(Qt::black);
    if (lineWidth > 0)
        painter.drawEllipse(QPoint(cx, cy), r, r);

    const QRgb mark = ClockColor(markColor);
    int numeralPoints = size / 15 + 1;
    if (numeralPoints < 6)
        numeralPoints = 7;
    const QFont numeralFont =
        LedFont(QStringLiteral("Times New Roman"), numeralPoints, false, false, false);
    const QFont romanFont =
        LedFont(QStringLiteral("Terminal"), std::max(size / 11, 6), false, false, false);
    static const QString kRoman[] = {QStringLiteral("Ⅲ"), QStringLiteral("Ⅵ"), QStringLiteral("Ⅸ"),
                                     QStringLiteral("Ⅻ")};
    const int l = size / 60 + 1;
    pen.setColor(QColor::fromRgb(mark));
    painter.setPen(pen);

    for (int n = 1; n <= 12; ++n) {
        const int sx = Clamped(RoundHalfEven(r * SinDeg(n * 30)));
        const int sy = Clamped(RoundHalfEven(r * CosDeg(n * 30)));
        if (n % 3 != 0) {
            painter.setBrush(QColor::fromRgb(mark));
            painter.drawEllipse(QPoint(cx + sx, cy + sy), l, l);
            painter.setBrush(Qt::black);
            continue;
        }
        switch (style) {
        case 0:
            DrawCentredText(painter, numeralFont, QString::number(n), cx + sx, cy - sy, mark);
            break;
        case 1:
            DrawCentredText(painter, romanFont, kRoman[n / 3 - 1], cx + sx, cy - sy, mark);
            break;
        case 2:
            painter.setBrush(QColor::fromRgb(mark));
            painter.drawEllipse(QPoint(cx + sx, cy + sy), l, l);
            painter.setBrush(Qt::black);
            break;
        default:
            break;
        }
    }
}

void DrawClockHand(QImage* RenderBitmap, int cx, int cy, int color, int angle, int length,
                   int widthCode) {
    if (!RenderBitmap || RenderBitmap->isNull())
        return;
    const double s = SinDeg(angle);
    const double k = CosDeg(angle);
    // Far beyond any sign; keeps the exact interpolation within 64 bits for a
    // damaged project's lengths.
    constexpr int kReach = 1 << 20;
    const double L = std::clamp(length, -kReach, kReach);
    const double e = std::clamp(widthCode, -kReach, kReach);
    const FramePoint tip{RoundHalfEven(L * s), RoundHalfEven(L * k)};
    const FramePoint tail{-RoundHalfEven(L * s / 7.0), -RoundHalfEven(L * k / 7.0)};
    const FramePoint side1{RoundHalfEven(-e * k), RoundHalfEven(e * s)};
    const FramePoint side2{RoundHalfEven(e * k), RoundHalfEven(-e * s)};
    const QRgb colour = ClockColor(color);
    FillTriangle(RenderBitmap, cx, cy, colour, {tip, tail, side1});
    FillTriangle(RenderBitmap, cx, cy, colour, {tip, tail, side2});
}

} // namespace quorlin
