#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace quorlin {

// LED data of one area picture. Pixel x of a row is bit 7 - (x % 8) of byte
// x / 8; bytes per row B = (W - 1) / 8 + 1; positions at or beyond W are 0.

// Thresholded planes, H x B x C bytes. Row y is stored as C sub-rows (red,
// green, blue) of B bytes. C = 1: a pixel is on when R + 256 G + 65536 B > T;
// C = 2: red and green each > T; C = 3: red, green and blue each > T.
QByteArray BitmapToRowPlanes(const QImage& picture, int W, int H, int C, int T);

// Eight bit planes of H x B x C bytes each, plane e holding bit 7 - e of every
// component (C = 1 uses red only). No threshold.
QByteArray BitmapToGreyPlanes(const QImage& picture, int W, int H, int C);

// The code paths of the two conversions, all giving the same bytes. The
// functions above take the fastest one this CPU runs; the overloads below take
// the one asked for, or the fastest available below it.
enum class LedDataPath { Scalar, Sse2, Avx2 };
QList<LedDataPath> LedDataPaths(); // those this CPU runs, slowest first
QByteArray BitmapToRowPlanes(const QImage& picture, int W, int H, int C, int T, LedDataPath path);
QByteArray BitmapToGreyPlanes(const QImage& picture, int W, int H, int C, LedDataPath path);

// The model code of a controller model (ScrCardMode) and the layout selector
// derived from it: 0x87 -> 2 (row planes), 0xC0 -> 3 (eight grey planes),
// 0xC1 -> 4 (first five grey planes); every other code -> 2.
int ModelCode(int scrCardMode);
int LayoutSelector(int modelCode);

} // namespace quorlin
