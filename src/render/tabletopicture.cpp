/*
 * Turns the first sheet of a workbook into a BMP picture for a picture item and explains any
 * failure. MakeTablePicture reads flat ODS files directly; every other workbook is first converted
 * by the office converter into a temporary folder. DrawFrom then reads the sheet, draws it and
 * encodes it through TableBmp, which frames the drawing and prefers PaletteBmp's palette encoding.
 * TableFailureText turns a TablePicture into a localised message, and TableToPicture runs both
 * steps and writes the base64 picture into the item only on success.
 */
#include "tabletopicture.h"

#include "tabledraw.h"
#include "tablesheet.h"

#include "lang/ownlabels.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>

#include <limits>

namespace quorlin {

// Compares the lowercased last suffix after trimming, so "Data.XLSX " counts but "a.ods.bak" does
// not.
bool IsTablePath(const QString& path) {
    const QString suffix = QFileInfo(path.trimmed()).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx") ||
           suffix == QLatin1String("ods") || suffix == QLatin1String("fods");
}

namespace {

// These overwrite bytes in place at a fixed position, little-endian, so the buffer must already be
// large enough.
void PutU16(QByteArray& out, int at, quint32 v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}
void PutU32(QByteArray& out, int at, quint32 v) {
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

} // namespace

// Makes two passes over the pixels. The first collects distinct colours in first-seen order with
// their indices and gives up at the 257th; the second packs those indices into rows. The alpha
// byte is forced to 0xFF so that both passes use the same key for a colour.
QByteArray PaletteBmp(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    QList<QRgb> palette;
    QHash<QRgb, int> index;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (index.contains(c))
                continue;
            if (palette.size() == 256)
                return {};
            index.insert(c, int(palette.size()));
            palette << c;
        }
    }
    // Example: 3 colours take 4 bits, so a 10-pixel row needs 40 bits; padding to a multiple of 32
    // bits makes the stride 8 bytes.
    const int bits = palette.size() <= 2 ? 1 : palette.size() <= 16 ? 4 : 8;
    const qint64 stride = ((qint64(image.width()) * bits + 31) / 32) * 4;
    // The pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    const qint64 offset = 14 + 40 + 4 * qint64(palette.size());
    const qint64 total = offset + stride * image.height();
    // A QByteArray cannot hold that many bytes, so a file this large is refused.
    if (total > std::numeric_limits<qint32>::max())
        return {};
    // The buffer starts zero-filled because the packing below ORs indices into place; the fourth
    // byte of each palette entry and the row padding stay zero.
    QByteArray out(total, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, quint32(total));
    PutU32(out, 10, quint32(offset));
    PutU32(out, 14, 40);
    PutU32(out, 18, quint32(image.width()));
    PutU32(out, 22, quint32(image.height())); // positive: bottom row first
    PutU16(out, 26, 1);
    PutU16(out, 28, quint32(bits));
    PutU32(out, 34, quint32(stride * image.height()));
    PutU32(out, 38, 3780); // 96 dpi in pixels a metre
    PutU32(out, 42, 3780);
    PutU32(out, 46, quint32(palette.size()));
    // Palette entries are stored as blue, green, red, in the order their indices were handed out.
    for (int i = 0; i < palette.size(); ++i) {
        out[54 + 4 * i] = char(qBlue(palette[i]));
        out[54 + 4 * i + 1] = char(qGreen(palette[i]));
        out[54 + 4 * i + 2] = char(qRed(palette[i]));
    }
    const int perByte = 8 / bits;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Image row y is written to file row height-1-y, because a positive stored height means
        // the rows run from the bottom up.
        char* line = out.data() + offset + stride * (image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            const int v = index.value(row[x] | 0xFF000000u);
            // The leftmost pixel takes the highest bits of its byte. With 4 bits, x=0 shifts by 4
            // and x=1 by 0; with 1 bit, x=0 shifts by 7.
            const int shift = (perByte - 1 - x % perByte) * bits;
            line[x / perByte] = char(uchar(line[x / perByte]) | (v << shift));
        }
    }
    return out;
}

// Draws the picture onto a canvas one pixel wider and taller, filled white, with the drawing at
// (1,1). Source composition copies the drawing's pixels instead of blending them. When PaletteBmp
// refuses, Qt's BMP writer fills the same empty array. A null canvas or a failed write gives an
// empty result.
QByteArray TableBmp(const QImage& drawing) {
    QImage framed(drawing.width() + 1, drawing.height() + 1, QImage::Format_RGB32);
    if (framed.isNull())
        return {};
    framed.fill(0xFFFFFFFF);
    QPainter painter(&framed);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(1, 1, drawing);
    painter.end();
    QByteArray bmp = PaletteBmp(framed);
    if (!bmp.isEmpty())
        return bmp;
    QBuffer buffer(&bmp);
    if (!buffer.open(QIODevice::WriteOnly) || !framed.save(&buffer, "BMP"))
        return {};
    return bmp;
}

namespace {

// Maps the converter's outcomes one to one; a value outside the listed cases ends up as
// Unreadable.
TableFailure FromOffice(OfficeFailure f) {
    switch (f) {
    case OfficeFailure::None:
        return TableFailure::None;
    case OfficeFailure::Missing:
        return TableFailure::OfficeMissing;
    case OfficeFailure::TimedOut:
        return TableFailure::TimedOut;
    case OfficeFailure::Unreadable:
        return TableFailure::Unreadable;
    case OfficeFailure::TooLarge:
        return TableFailure::TooLarge;
    case OfficeFailure::FileMissing:
        return TableFailure::FileMissing;
    case OfficeFailure::Cancelled:
        return TableFailure::Cancelled;
    }
    return TableFailure::Unreadable;
}

// Fills result in place. A read failure sets Unreadable, and a sheet with no rows or no columns
// sets Empty. On success the image, the counts and savestr are set. A failed encoding also clears
// the image, so a failed result never carries a picture.
void DrawFrom(const QString& fods, TablePicture& result) {
    QFile file(fods);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = TableFailure::Unreadable;
        result.detail = file.errorString();
        return;
    }
    TableSheet sheet;
    if (!ReadFlatOds(file, &sheet, &result.detail)) {
        result.failure = TableFailure::Unreadable;
        return;
    }
    if (sheet.Rows() == 0 || sheet.Columns() == 0) {
        result.failure = TableFailure::Empty;
        return;
    }
    result.image = DrawTable(sheet);
    result.truncated = sheet.truncated;
    result.drawnRows = sheet.Rows();
    result.drawnColumns = sheet.Columns();
    result.usedRows = sheet.usedRows;
    result.usedColumns = sheet.usedColumns;
    result.moreRows = sheet.moreRows;
    result.moreColumns = sheet.moreColumns;
    const QByteArray bmp = result.image.isNull() ? QByteArray() : TableBmp(result.image);
    if (bmp.isEmpty()) {
        result.failure = TableFailure::Unreadable;
        result.image = QImage();
        return;
    }
    result.savestr = QString::fromLatin1(bmp.toBase64());
}

// "A", "B", ... "Z", "AA" for the column of index `c` (0 is A).
QString ColumnName(int c) {
    QString name;
    // Bijective base 26, built from the right. c=25 becomes 26, which gives "Z". c=26 becomes 27,
    // which gives "A" and leaves c=1, so another "A" is prepended to make "AA".
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace

// Any suffix other than fods counts as needing the converter, including a missing suffix or one
// that is not a workbook.
bool NeedsOffice(const QString& path) {
    return QFileInfo(path.trimmed()).suffix().toLower() != QLatin1String("fods");
}

// Only flat ODS is size-checked here; other formats rely on the converter to report TooLarge. The
// temporary folder is removed when work goes out of scope, so DrawFrom has to read the converted
// file before this function returns.
TablePicture MakeTablePicture(const QString& path, const OfficeOptions& options) {
    TablePicture result;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        result.failure = TableFailure::FileMissing;
        return result;
    }
    if (info.suffix().toLower() == QLatin1String("fods")) {
        if (info.size() > kMaxWorkbookBytes)
            result.failure = TableFailure::TooLarge;
        else
            DrawFrom(path, result);
        return result;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorlin-table-XXXXXX"));
    if (!work.isValid()) {
        result.failure = TableFailure::Unreadable;
        result.detail = work.errorString();
        return result;
    }
    const OfficeResult converted = ConvertToFlatOds(path, work.path(), options);
    // The converter's detail stays in the result unless DrawFrom later writes its own.
    result.detail = converted.detail;
    result.failure = FromOffice(converted.failure);
    if (result.failure == TableFailure::None)
        DrawFrom(converted.output, result);
    return result;
}

// An uncut picture gets an empty text. A cut one names the first left-out row, counted from 1, up
// to the last used row, or an ellipsis when the sheet holds more than was read. Columns work the
// same way with letters: drawnColumns 3 and usedColumns 5 give D to E.
QString TableFailureText(const TablePicture& picture, const QString& path, int language,
                         const OfficeOptions& options) {
    switch (picture.failure) {
    case TableFailure::None: {
        if (!picture.truncated)
            return {};
        QStringList parts;
        const QString beyond = QStringLiteral("…");
        if (picture.moreRows || picture.drawnRows < picture.usedRows)
            parts << OwnLabel(language, "table.rowsLeftOut")
                         .arg(picture.drawnRows + 1)
                         .arg(picture.moreRows ? beyond : QString::number(picture.usedRows));
        if (picture.moreColumns || picture.drawnColumns < picture.usedColumns)
            parts << OwnLabel(language, "table.columnsLeftOut")
                         .arg(ColumnName(picture.drawnColumns))
                         .arg(picture.moreColumns ? beyond : ColumnName(picture.usedColumns - 1));
        return OwnLabel(language, "table.truncated").arg(parts.join(QStringLiteral(", ")));
    }
    case TableFailure::OfficeMissing:
        return OwnLabel(language, "table.officeMissing");
    case TableFailure::TimedOut:
        // Milliseconds are rounded up to whole seconds: 1500 gives 2, and 2000 also gives 2.
        return OwnLabel(language, "table.timedOut").arg((options.timeoutMs + 999) / 1000);
    case TableFailure::Unreadable:
        return OwnLabel(language, "table.unreadable").arg(path);
    case TableFailure::TooLarge:
        // The size limit is shown in mebibytes through the 20-bit shift.
        return OwnLabel(language, "table.tooLarge").arg(kMaxWorkbookBytes >> 20).arg(path);
    case TableFailure::FileMissing:
        return OwnLabel(language, "table.fileMissing").arg(path);
    case TableFailure::Empty:
        return OwnLabel(language, "table.empty").arg(path);
    case TableFailure::Cancelled:
        return OwnLabel(language, "table.cancelled").arg(path);
    }
    return {};
}

// message is written on success too, holding either nothing or the truncation note; item is
// changed only when the picture has no failure.
bool TableToPicture(TItemParam& item, const QString& path, const OfficeOptions& options,
                    int language, QString* message) {
    const TablePicture picture = MakeTablePicture(path, options);
    if (message)
        *message = TableFailureText(picture, path, language, options);
    if (picture.failure != TableFailure::None)
        return false;
    item.savestr = picture.savestr;
    return true;
}

} // namespace quorlin
