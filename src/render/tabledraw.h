#pragma once

#include "tablesheet.h"

#include <QImage>

namespace quorlin {

// The table picture is never larger than this many pixels a side, nor holds
// more than kMaxTablePixels in all; rows and columns beyond are left out.
constexpr int kMaxTableSide = 8192;
constexpr qint64 kMaxTablePixels = qint64(16) << 20;

// Draws the sheet as a spreadsheet shows it at 96 dpi: column boundaries at
// the running sums of the column widths, the first boundary at pixel 0, cell
// fills over their boundaries, texts in the LED fonts without antialiasing,
// borders on the boundaries. Unfilled cells are white and automatic text
// black; the sheet's own grey grid is not drawn, so that the picture holds no
// colour the workbook does not name. Sets sheet.truncated when the picture
// limits cut it. Needs a QGuiApplication (fonts); any thread.
QImage DrawTable(TableSheet& sheet);

} // namespace quorlin
