#pragma once

#include <QRgb>

#include <array>

namespace quorlin {

// Colours of text and backgrounds by index: black, red, green, yellow, blue,
// purple, teal, white. The model stores the index.
inline constexpr std::array<QRgb, 8> TextColorTable{
    qRgb(0, 0, 0),   qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// TextColorTable[index]; black for an index outside the table.
QRgb TextColor(int index);
// Index of `color` in TextColorTable; `fallback` when it is none of them.
int TextColorIndex(QRgb color, int fallback);

// ShowMode: the effect in the low 7 bits, +128 for the running border.
int ComposeShowMode(int effect, bool runningBorder);
int EffectOf(int ShowMode);
bool RunningBorderOf(int ShowMode);

} // namespace quorlin
