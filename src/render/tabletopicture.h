#pragma once

#include "officeconvert.h"

#include "model/scrparamunit.h"

#include <QImage>
#include <QString>

namespace quorlin {

// Whether a picture item's path names a workbook: ".xls", ".xlsx", ".ods" or
// ".fods", in any case. Such an item shows the picture kept in `savestr`.
bool IsTablePath(const QString& path);

enum class TableFailure {
    None,
    OfficeMissing,
    TimedOut,
    Unreadable,
    TooLarge,
    FileMissing,
    Empty,    // the first sheet has nothing to draw
    Cancelled // the operator cancelled the conversion
};

struct TablePicture {
    TableFailure failure = TableFailure::None;
    QImage image;    // the drawn used range
    QString savestr; // base64 of the BMP file of `image`
    bool truncated = false;
    // Rows and columns drawn, of the used range; `more...` when the sheet
    // holds more than the reader takes.
    int drawnRows = 0, drawnColumns = 0;
    int usedRows = 0, usedColumns = 0;
    bool moreRows = false, moreColumns = false;
    QString detail; // what LibreOffice or the reader said
};

// False for ".fods", which is read directly without LibreOffice.
bool NeedsOffice(const QString& path);

// A BMP file of `image` with a colour table: 1, 4 or 8 bits a pixel for up to
// 2, 16 or 256 colours, uncompressed, bottom-up, as every BMP reader decodes.
// Empty when the image holds more than 256 colours.
QByteArray PaletteBmp(const QImage& image);

// The BMP file a table item keeps in savestr: the drawing behind one white
// pixel row and column, which the picture rendering leaves out, so that a
// bordered table keeps its outer top and left lines. Palette form when the
// drawing has at most 256 colours (tables have a handful), else 24 bits.
QByteArray TableBmp(const QImage& drawing);

// Draws the used range of the workbook's first sheet. ".fods" is read
// directly; every other workbook is converted by LibreOffice first (blocks up
// to options.timeoutMs). Needs a QGuiApplication; any thread.
TablePicture MakeTablePicture(const QString& path, const OfficeOptions& options = {});

// The message for a failed table picture in `language`; for a cut one, the
// rows and columns left out.
QString TableFailureText(const TablePicture& picture, const QString& path, int language,
                         const OfficeOptions& options = {});

// The picture step of a table item: makes the picture of `path` and stores it
// in item.savestr. On failure the item is left exactly as it was, `message`
// receives the reason and the result is false.
bool TableToPicture(TItemParam& item, const QString& path, const OfficeOptions& options,
                    int language, QString* message);

} // namespace quorlin
