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
    Empty, // the first sheet has nothing to draw
};

struct TablePicture {
    TableFailure failure = TableFailure::None;
    QImage image;    // the drawn used range
    QString savestr; // base64 of the BMP file of `image`
    bool truncated = false;
    QString detail; // what LibreOffice or the reader said
};

// Draws the used range of the workbook's first sheet. ".fods" is read
// directly; every other workbook is converted by LibreOffice first (blocks up
// to options.timeoutMs). Needs a QGuiApplication; any thread.
TablePicture MakeTablePicture(const QString& path, const OfficeOptions& options = {});

// The message for a failed (or truncated) table picture in `language`.
QString TableFailureText(const TablePicture& picture, const QString& path, int language,
                         const OfficeOptions& options = {});

// The picture step of a table item: makes the picture of `path` and stores it
// in item.savestr. On failure the item is left exactly as it was, `message`
// receives the reason and the result is false.
bool TableToPicture(TItemParam& item, const QString& path, const OfficeOptions& options,
                    int language, QString* message);

} // namespace quorlin
