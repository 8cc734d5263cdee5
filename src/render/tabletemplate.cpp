/*
 * Builds a small OpenDocument spreadsheet in memory and saves it as a new workbook for the table
 * editing step. NewTableWorkbook packs four fixed text entries into an uncompressed ZIP through
 * StoredZip, which fills its headers with Crc32 and the little-endian writers Put16 and Put32.
 * WriteNewTableWorkbook saves those bytes under the first unused tableN.ods name. PrepareTableEdit
 * either uses a workbook the item already names or writes such a new file, taking the folder from
 * the project, else the documents location, else the home folder.
 */
#include "tabletemplate.h"

#include "tabletopicture.h"

#include "lang/ownlabels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

namespace quorlin {

namespace {

// Table-driven reflected CRC-32, as ZIP headers need. The 256-entry table is a function-local
// static built once on first call; each byte then indexes it together with the low byte of the
// running value. The value starts at all ones and is inverted at the end, so an empty input gives
// 0.
quint32 Crc32(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends the low 16 bits of v, low byte first, because ZIP fields are little-endian; any higher
// bits are dropped.
void Put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
// Two little-endian halves, low half first: 0x12345678 becomes the bytes 78 56 34 12.
void Put32(QByteArray& out, quint32 v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The package's media type, which NewTableWorkbook stores as the archive's first entry.
const char kMimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

const char kManifest[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)";

// Namespace declarations shared by styles.xml and content.xml, spliced into each root element by
// string-literal concatenation.
#define QUORLIN_ODF_NAMESPACES                                                                     \
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"                          \
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"                            \
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"                              \
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"                            \
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"                   \
    R"( office:version="1.2")"

// The "Default" cell style is every cell's, so the whole sheet is black
// without listing its cells.
const char kStyles[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles)" QUORLIN_ODF_NAMESPACES R"(>
 <office:styles>
  <style:style style:name="Default" style:family="table-cell">
   <style:table-cell-properties fo:background-color="#000000"/>
  </style:style>
 </office:styles>
</office:document-styles>
)";

// Row 1 and column A are 0.75 pt: one pixel at 96 dpi, so that the picture
// step's dropped first pixel row and column take all of them. Borders of
// every cell of B2:G9 on all four sides give the edge and the inside lines.
const char kContent[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content)" QUORLIN_ODF_NAMESPACES R"(>
 <office:automatic-styles>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="0.75pt"/></style:style>
  <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="0.889in"/></style:style>
  <style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.75pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="0.178in" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties fo:background-color="#000000" fo:border="0.74pt solid #ff0000"/>
   <style:text-properties fo:color="#ffff00"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Sheet1">
    <table:table-column table:style-name="co1"/>
    <table:table-column table:style-name="co2" table:number-columns-repeated="6"/>
    <table:table-row table:style-name="ro1"><table:table-cell table:number-columns-repeated="7"/></table:table-row>
    <table:table-row table:style-name="ro2" table:number-rows-repeated="8"><table:table-cell/><table:table-cell table:style-name="ce1" table:number-columns-repeated="6"/></table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document-content>
)";

} // namespace

// Writes each entry as a local header, its name and its raw bytes, and builds the central
// directory in a second buffer at the same time. The directory is appended after the last entry,
// and the end record points back to it. Compressed and uncompressed sizes are equal because stored
// entries keep their bytes as they are.
QByteArray StoredZip(const QList<ZipEntry>& entries) {
    // Local header:   "PK\3\4" version(2)=10 flags(2)=0 method(2)=0 time(2) date(2)
    //                 crc(4) compressed(4) size(4) name-length(2) extra(2)=0 name data
    // Central entry:  "PK\1\2" made-by(2) version(2) flags method time date crc sizes
    //                 name-length extra(2) comment(2) disk(2) internal(2) external(4)
    //                 local-offset(4) name
    // End record:     "PK\5\6" disk(2) cd-disk(2) entries(2) entries(2) cd-size(4)
    //                 cd-offset(4) comment(2)
    constexpr quint32 kDosTime = 0;                        // 00:00:00
    constexpr quint32 kDosDate = (46 << 9) | (1 << 5) | 1; // 2026-01-01
    QByteArray out;
    QByteArray central;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 crc = Crc32(e.data);
        // The local header's distance from the archive start, taken before the header is appended
        // so that the central entry can point back to it.
        const quint32 offset = quint32(out.size());
        out.append("PK\x03\x04", 4);
        Put16(out, 10);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        Put32(out, quint32(e.data.size()));
        Put32(out, quint32(e.data.size()));
        Put16(out, quint32(name.size()));
        Put16(out, 0);
        out.append(name).append(e.data);

        central.append("PK\x01\x02", 4);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, kDosTime);
        Put16(central, kDosDate);
        Put32(central, crc);
        Put32(central, quint32(e.data.size()));
        Put32(central, quint32(e.data.size()));
        Put16(central, quint32(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central.append(name);
    }
    // The directory begins right after the last entry's data; the end record needs this offset and
    // the directory's byte size.
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    out.append("PK\x05\x06", 4);
    Put16(out, 0);
    Put16(out, 0);
    // Entry count on this disk and in total; the two are equal for a single-disk archive.
    Put16(out, quint32(entries.size()));
    Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// The result is byte-for-byte the same on every call, since every entry and the header time and
// date are constants.
QByteArray NewTableWorkbook() {
    return StoredZip({
        {QStringLiteral("mimetype"), QByteArray(kMimeType)},
        {QStringLiteral("META-INF/manifest.xml"), QByteArray(kManifest)},
        {QStringLiteral("styles.xml"), QByteArray(kStyles)},
        {QStringLiteral("content.xml"), QByteArray(kContent)},
    });
}

// Tries table1.ods through table9999.ods, building the workbook once before the loop. The exists
// check skips taken names cheaply, and the NewOnly open then catches a file created between that
// check and the open.
QString WriteNewTableWorkbook(const QString& folder, QString* error) {
    const QDir dir(folder);
    const QByteArray bytes = NewTableWorkbook();
    for (int n = 1; n < 10000; ++n) {
        const QString path = dir.filePath(QStringLiteral("table%1.ods").arg(n));
        if (QFileInfo::exists(path))
            continue;
        QFile file(path);
        // NewOnly: a file that appeared meanwhile is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The open failed because the name was taken in the meantime, so the next number is
            // tried; any other failure ends the search with the device's error text.
            if (QFileInfo::exists(path))
                continue;
            if (error)
                *error = file.errorString();
            return {};
        }
        // A short write or a failed flush would leave a partial file, so it is closed and deleted
        // before the error is reported; a null error pointer only skips the message.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            if (error)
                *error = file.errorString();
            file.close();
            file.remove();
            return {};
        }
        return path;
    }
    // All 9999 candidate names were taken.
    if (error)
        *error = QStringLiteral("no free name");
    return {};
}

// The box is trimmed first, so " a.ods " counts as a workbook. A named workbook is only resolved
// and never created: when it is missing, the result has an empty path and the fileMissing message.
// Any other box, an empty one included, gets a new template file.
TableEditTarget PrepareTableEdit(const QString& fileBox, const RenderContext& ctx) {
    TableEditTarget target;
    const QString box = fileBox.trimmed();
    if (IsTablePath(box)) {
        const QString path = ResolvePicturePath(ctx, box);
        if (QFileInfo(path).isFile())
            target.path = QFileInfo(path).absoluteFilePath();
        else
            target.message = OwnLabel(ctx.Language, "table.fileMissing").arg(path);
        return target;
    }
    // Each fallback is used only when the choice before it is empty.
    QString folder = ctx.ProjectFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString error;
    target.path = WriteNewTableWorkbook(folder, &error);
    // created is true only when a file was written; otherwise the message joins the folder and the
    // writer's error, as in "folder: no free name".
    target.created = !target.path.isEmpty();
    if (!target.created)
        target.message =
            OwnLabel(ctx.Language, "table.templateFailed").arg(folder + QStringLiteral(": ") + error);
    return target;
}

} // namespace quorlin
