#pragma once

#include <QColor>
#include <QIODevice>
#include <QList>
#include <QString>

namespace quorlin {

// The used range of a workbook's first sheet as the table picture draws it:
// sizes in screen pixels (1 pt = 4/3 px), texts as the spreadsheet displays
// them, and the formatting that shows.

struct TableBorder {
    enum class Line { None, Solid, Dashed, Dotted, Double };
    Line line = Line::None;
    int widthPx = 0; // 1 thin, 2 medium, 3 thick or double
    QRgb color = 0xFF000000;
    bool operator==(const TableBorder&) const = default;
};

struct TableCellStyle {
    bool hasFill = false;
    QRgb fill = 0xFFFFFFFF;
    QRgb color = 0xFF000000; // automatic text colour is black
    QString face;            // Western font
    QString faceAsian;       // font for Chinese characters
    qreal points = 10;
    qreal pointsAsian = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    enum class HAlign { Auto, Left, Center, Right } hAlign = HAlign::Auto;
    enum class VAlign { Auto, Top, Middle, Bottom } vAlign = VAlign::Auto;
    bool wrap = false;
    // The cell's number format is General, which a spreadsheet shortens to
    // the column's width instead of showing "###".
    bool general = true;
    int paddingPx = 3; // 0.028 in, what spreadsheets use unless told otherwise
    TableBorder left, top, right, bottom;
    bool operator==(const TableCellStyle&) const = default;
};

struct TableCell {
    QString text;         // lines joined by '\n'
    bool numeric = false; // numbers, dates and times align right by default
    bool isFloat = false; // a plain number: `value` holds it
    double value = 0;
    int style = 0;   // index into TableSheet::styles
    int colSpan = 1; // of a merged range, on its top-left cell
    int rowSpan = 1;
    bool covered = false; // inside a merged range, not its top-left cell
};

struct TableSheet {
    QList<int> columnWidths;       // pixels, one per column of the used range
    QList<int> rowHeights;         // pixels, one per row
    QList<QList<TableCell>> cells; // [row][column]
    QList<TableCellStyle> styles;  // styles[0] is the sheet's default
    bool truncated = false;        // the sheet went beyond the limits below
    // The used range as read (at most the limits below), and whether the
    // sheet holds more beyond them.
    int usedRows = 0;
    int usedColumns = 0;
    bool moreRows = false;
    bool moreColumns = false;

    int Columns() const { return int(columnWidths.size()); }
    int Rows() const { return int(rowHeights.size()); }
};

// Limits for hostile or accidental giants: cells beyond them are left out,
// texts beyond kMaxCellText characters are cut.
constexpr int kMaxTableRows = 1000;
constexpr int kMaxTableColumns = 256;
constexpr int kMaxCellText = 2000;

// Reads the first sheet of a flat OpenDocument spreadsheet. The used range
// runs from A1 to the last row and column holding text or a cell formatted
// with a fill that differs from the white sheet or a border (formatting of
// whole rows, columns or sheets does not widen it). Returns false when the document is not a
// readable flat OpenDocument spreadsheet; an empty sheet gives true with no rows.
bool ReadFlatOds(QIODevice& device, TableSheet* sheet, QString* error = nullptr);

// Length in points of an OpenDocument length ("0.889in", "2.5cm", "12pt");
// -1 when it cannot be read.
qreal OdfLengthPoints(const QString& length);

// Screen pixels of a length in points, as a spreadsheet draws at 96 dpi.
int PointsToPixels(qreal points);

} // namespace quorlin
