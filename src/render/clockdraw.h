#pragma once

#include "lang/labeltables.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRgb>
#include <QString>

#include <array>

namespace quorlin {

// The colours of clock fields; a clock has no black, so that a field always
// shows on the black sign.
inline constexpr std::array<QRgb, 7> ClockColorTable{
    0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};

// ClockColorTable[index], with an index outside the table (a damaged project)
// taken as the nearest entry.
QRgb ClockColor(int index);

// The default font of the current language (its face and size entries); "宋体"
// at 12 points without label tables or when the size entry holds no number.
QString DefaultFontFace(const LabelTables* labels);
int DefaultFontPoints(const LabelTables* labels);
// The font of a digital field with character size `size` (0 16-dot, 1 24-dot,
// 2 32-dot): the default face at s + size * (s div 2) points, s the default size.
QFont DigitalClockFont(const LabelTables* labels, int size);
// The same for a default face and size given directly.
QFont DigitalClockFont(const QString& face, int defaultPoints, int size);

// Text of a clock on its opaque black cell, the cell's top-left corner at
// (left, top) and the glyphs standing on the font's ascent. The program draws
// a digital field's values and literals this way, and the controller its
// values over the transmitted picture: a value drawn there in the same font
// covers the one in the picture exactly.
void DrawClockText(QPainter& painter, const QFont& font, const QString& text, int left, int top,
                   QRgb colour);

// The face at the largest pixel size whose widest digit fits `cell` columns
// (the faces given stay as they are when their digits fit).
QFont ClockDigitFont(const QFont& face, int cell);
// The digits of a clock value, each in a cell `cell` pixels wide from `left`
// (the controller's byte cells), centred in it and clipped to it, the cells
// black, the glyphs (in ClockDigitFont, so that none loses a column) standing
// on the face's ascent below `top`. A value so drawn takes the same pixels
// whatever width the font gives each digit.
void DrawClockDigits(QPainter& painter, const QFont& font, const QString& digits, int left, int top,
                     int cell, QRgb colour);

// The whole number nearest to z, a half going to the even neighbour.
long long RoundHalfEven(double z);

// Sine and cosine of whole degrees, exact where the value is 0, 1/2 or 1 so
// that the half-to-even rounding of the marks and hands sees true halves.
double SinDeg(int degrees);
double CosDeg(int degrees);

// The dial of an analogue clock, centred on (cx, cy), `size` pixels across:
// the circle (not for lineWidth 0) and the twelve hour marks. `style` 0
// numerals, 1 Roman numerals, 2 dots at 3, 6, 9 and 12. Colours are indexes of
// ClockColorTable.
void DrawClockDial(QImage* RenderBitmap, int cx, int cy, int size, int style, int circleColor,
                   int markColor, int lineWidth);

// One hand from the centre (cx, cy) at `angle` degrees clockwise from 12,
// `length` pixels long with a short tail, filled pixel by pixel in
// ClockColorTable[color]. Width code 0 draws a line.
void DrawClockHand(QImage* RenderBitmap, int cx, int cy, int color, int angle, int length,
                   int widthCode);

} // namespace quorlin
