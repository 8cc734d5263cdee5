#pragma once

#include "rendercontext.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorlin {

// The workbook that "编辑表格" starts a new table with: every cell black, row 1
// and column A one pixel, B2:G9 with thin red edge and inside lines and
// yellow text. An OpenDocument spreadsheet (".ods"), which every desktop
// spreadsheet application opens.
QByteArray NewTableWorkbook();

// Writes NewTableWorkbook() into `folder` under the first free name
// "table1.ods", "table2.ods", ...; never replaces a file. Returns the path, or
// an empty text with `error` set.
QString WriteNewTableWorkbook(const QString& folder, QString* error);

// What the edit step opens for a picture item whose file box holds `fileBox`:
// that workbook when the box names one (relative paths against the project
// folder), else a new table written into the project folder (the documents
// folder when the project has not been saved yet). `path` is empty and
// `message` says why when there is nothing to open.
struct TableEditTarget {
    QString path;
    bool created = false;
    QString message;
};
TableEditTarget PrepareTableEdit(const QString& fileBox, const RenderContext& ctx);

// A ZIP archive of uncompressed entries, in the given order (an OpenDocument
// package needs its "mimetype" entry first and uncompressed).
struct ZipEntry {
    QString name;
    QByteArray data;
};
QByteArray StoredZip(const QList<ZipEntry>& entries);

} // namespace quorlin
