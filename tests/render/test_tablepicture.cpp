/*
 * Tests that a spreadsheet workbook becomes a table picture: ReadFlatOds reads flat ODS into a
 * TableSheet, DrawTable draws it, and the picture is stored as a base64 BMP in an item's savestr
 * that RenderPictureItem shows again. Some suites need no LibreOffice. Others write .fods text and
 * have soffice convert it to .xls, .xlsx or .ods, then check that each format gives the same sheet
 * or picture. A kept OfficeInstance, shared across conversions, is checked for reuse, restart
 * after a crash, cancellation, time limits, and removal of its process group and profile when its
 * owner ends. Colours and InkIn turn images into colour sets and ink extents, so layout can be
 * asserted by colour and position.
 */
#include "render/fontmap.h"
#include "render/officeconvert.h"
#include "render/picturerender.h"
#include "render/tabledraw.h"
#include "render/tablesheet.h"
#include "render/tabletemplate.h"
#include "render/tabletopicture.h"
#include "support/childprocess.h"
#include "support/processgroup.h"
#include "support/testmain.h"
#include "testnames.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ostream>
#include <thread>
#include <tuple>

// GoogleTest calls this to print a QString in failure messages; it writes the text as quoted UTF-8
// rather than as an opaque object.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

// Fully opaque ARGB values, compared against QImage::pixel on RGB32 images, which always report
// alpha 0xFF; the drawings are expected to hold these exact colours and no blends of them.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kGreen = 0xFF00FF00;

// Columns 45, 30, 60 pt (60, 40, 80 px); rows 24, 15, 15 pt (32, 20, 20 px).
// A1:B1 merged and centred, blue with red lines and bold yellow text; C1 the
// same style with Chinese text; row 2 numbers with two decimals, black with
// green lines and green text; A3 plain text in the default style. Numbers
// carry the text the spreadsheet displays, as LibreOffice writes it.
const char kWorkbook[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
  <style:font-face style:name="WenQuanYi Zen Hei" svg:font-family="'WenQuanYi Zen Hei'"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="table-cell">
   <style:table-cell-properties fo:padding="0.028in"/>
   <style:text-properties style:font-name="Liberation Sans" fo:font-size="10pt" style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="10pt"/>
  </style:default-style>
 </office:styles>
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="45pt"/></style:style>
  <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="30pt"/></style:style>
  <style:style style:name="co3" style:family="table-column"><style:table-column-properties style:column-width="60pt"/></style:style>
  <style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="24pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="15pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#0000ff" fo:border="0.74pt solid #ff0000" style:vertical-align="middle" style:text-align-source="fix"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:color="#ffff00" fo:font-size="12pt" fo:font-weight="bold" style:font-size-asian="12pt" style:font-weight-asian="bold"/></style:style>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"><style:table-cell-properties fo:background-color="#000000" fo:border="0.74pt solid #00ff00"/><style:text-properties fo:color="#00ff00" fo:font-size="9pt" style:font-size-asian="9pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Prices">
   <table:table-column table:style-name="co1"/>
   <table:table-column table:style-name="co2"/>
   <table:table-column table:style-name="co3"/>
   <table:table-row table:style-name="ro1"><table:table-cell table:style-name="ce1" table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>Rates</text:p></table:table-cell><table:covered-table-cell table:style-name="ce1"/><table:table-cell table:style-name="ce1" office:value-type="string"><text:p>价格</text:p></table:table-cell></table:table-row>
   <table:table-row table:style-name="ro2"><table:table-cell table:style-name="ce2" office:value-type="float" office:value="1234.5"><text:p>1,234.50</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="float" office:value="7"><text:p>7.00</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="float" office:value="0.125"><text:p>0.13</text:p></table:table-cell></table:table-row>
   <table:table-row table:style-name="ro2"><table:table-cell office:value-type="string"><text:p>Hi</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"/></table:table-row>
  </table:table>
  <table:table table:name="Other"><table:table-row><table:table-cell office:value-type="string"><text:p>not drawn</text:p></table:table-cell></table:table-row></table:table>
 </office:spreadsheet></office:body>
</office:document>
)";

// Returns the path so a call can feed straight into the next one. A failed open is only a
// non-fatal expectation, so the caller goes on with a missing or empty file and fails later.
QString WriteText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// LibreOffice itself writes the workbook in another format.
QString ConvertWithOffice(const QString& source, const QString& format, const QString& outDir) {
    // A fresh empty profile for each run, passed as UserInstallation, keeps this conversion apart
    // from any other LibreOffice profile; QTemporaryDir deletes it when the function returns.
    QTemporaryDir profile;
    QProcess p;
    p.start(
        QStringLiteral("soffice"),
        {QStringLiteral("--headless"),
         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, source});
    // Waits at most two minutes; a hang records a failure here, and the existence check below then
    // fails as well.
    EXPECT_TRUE(p.waitForFinished(120000));
    // soffice names its output after the source's complete base name with the format as extension,
    // e.g. prices.fods converted to xlsx becomes made/prices.xlsx.
    const QString out =
        QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
    // When the file is missing, the process's standard output is printed to show why.
    EXPECT_TRUE(QFileInfo::exists(out)) << p.readAll().toStdString();
    return out;
}

// The distinct pixel values of the whole image. It visits every pixel once, so it suits the small
// drawings here.
QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Pixels of colour `c` inside the rectangle; their leftmost and rightmost x.
struct Ink {
    int count = 0;
    // Start values that any matching pixel replaces; when nothing matches, count stays 0 and the
    // bounds keep these values, so minX > maxX.
    int minX = 1 << 30;
    int maxX = -1;
};
// Both loops are inclusive, matching QRect's right() = left + width − 1; e.g. QRect(1, 1, 98, 30)
// scans x 1..98 and y 1..30. The rectangle must lie inside the image, since pixel() is given every
// point in it.
Ink InkIn(const QImage& image, const QRect& rect, QRgb c) {
    Ink ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == c) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
            }
    return ink;
}

// Where the column widths and row heights put things: boundaries at x 0, 60,
// 100, 180 and y 0, 32, 52, 72.
void ExpectWorkbookPicture(const QImage& image) {
    // Widths 60 + 40 + 80 = 180 and heights 32 + 20 + 20 = 72, plus one pixel so the last boundary
    // lines at x 180 and y 72 fit: 181 × 73.
    ASSERT_EQ(image.size(), QSize(181, 73));
    // Any colour outside these six, such as an antialiased edge of text or a line, fails the test;
    // on failure std::hex prints the stray value.
    const QSet<QRgb> allowed{kWhite, kBlack, kBlue, kRed, kYellow, kGreen};
    for (const QRgb c : Colours(image))
        EXPECT_TRUE(allowed.contains(c)) << std::hex << c;
    // Red edge round row 1; the merged A1:B1 has no line at x 60.
    EXPECT_EQ(image.pixel(0, 10), kRed);
    // x 30 is inside the merged title on the top boundary line.
    EXPECT_EQ(image.pixel(30, 0), kRed);
    EXPECT_EQ(image.pixel(100, 10), kRed);
    EXPECT_EQ(image.pixel(180, 10), kRed);
    // x 60 is where the A/B boundary would be; the merge leaves blue fill there instead of a line.
    EXPECT_EQ(image.pixel(60, 3), kBlue);
    EXPECT_EQ(image.pixel(3, 3), kBlue);
    // Row 2's green top line is drawn over row 1's red bottom line.
    EXPECT_EQ(image.pixel(30, 32), kGreen);
    // x 60 in row 2 is the A2/B2 boundary, a green line, since row 2 cells are not merged.
    EXPECT_EQ(image.pixel(60, 40), kGreen);
    // y 52 is the boundary between rows 2 and 3; row 2's green bottom line shows there because A3
    // has no border.
    EXPECT_EQ(image.pixel(30, 52), kGreen);
    // Inside A2, away from lines and text, the fill is black.
    EXPECT_EQ(image.pixel(3, 35), kBlack);
    // A3 is unfilled: white, without grid lines.
    EXPECT_EQ(image.pixel(3, 55), kWhite);
    EXPECT_EQ(image.pixel(60, 60), kWhite);

    // Centred title, Chinese text in C1, numbers right-aligned, text left.
    const Ink title = InkIn(image, QRect(1, 1, 98, 30), kYellow);
    EXPECT_GT(title.count, 20);
    EXPECT_LT(std::abs((title.minX + title.maxX) / 2 - 50), 4);
    // C1's inner box, x 101 to 178, must hold the yellow Chinese text too.
    EXPECT_GT(InkIn(image, QRect(101, 1, 78, 30), kYellow).count, 20);
    // A2's inner box, x 1 to 58: right alignment puts the end of "1,234.50" at x 52 or later, and
    // the text is wide enough to start at x 20 or earlier.
    const Ink number = InkIn(image, QRect(1, 33, 58, 18), kGreen);
    EXPECT_GT(number.count, 10);
    EXPECT_GE(number.maxX, 52);
    EXPECT_LE(number.minX, 20);
    // B2 runs from x 60 to 100. "7.00" right-aligned ends at 92 or later and starts right of 65,
    // which left alignment would not give.
    const Ink seven = InkIn(image, QRect(61, 33, 38, 18), kGreen);
    EXPECT_GE(seven.maxX, 92);
    EXPECT_GT(seven.minX, 65);
    // "Hi" in A3 is black default text and must start within 6 pixels of the cell's left line.
    const Ink hi = InkIn(image, QRect(1, 53, 58, 18), kBlack);
    EXPECT_GT(hi.count, 5);
    EXPECT_LE(hi.minX, 6);
}

// Each test gets its own temporary directory; Fods() rewrites prices.fods there on every call and
// returns its path.
class TableFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Fods() const {
        return WriteText(dir.filePath(QStringLiteral("prices.fods")), QByteArray(kWorkbook));
    }
};

// --- Reading and drawing, without LibreOffice ------------------------------

TEST_F(TableFiles, ReadsTheUsedRangeOfTheFirstSheet) {
    QFile file(Fods());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TableSheet sheet;
    ASSERT_TRUE(ReadFlatOds(file, &sheet));
    // Lengths become pixels at 4/3 px per point: 45 pt × 4/3 = 60, 30 → 40, 60 → 80, and rows 24 →
    // 32, 15 → 20.
    EXPECT_EQ(sheet.columnWidths, (QList<int>{60, 40, 80}));
    EXPECT_EQ(sheet.rowHeights, (QList<int>{32, 20, 20}));
    // Three rows, all from the first sheet; the trailing repeated empty cells of row 3 and the
    // sheet "Other" add no rows.
    ASSERT_EQ(sheet.Rows(), 3);
    EXPECT_EQ(sheet.cells[0][0].text, QStringLiteral("Rates"));
    EXPECT_EQ(sheet.cells[0][0].colSpan, 2);
    // The covered-table-cell behind the two-column span is read as a covered cell.
    EXPECT_TRUE(sheet.cells[0][1].covered);
    // The cell keeps the text the spreadsheet displayed, not office:value 1234.5, and is marked
    // numeric.
    EXPECT_EQ(sheet.cells[1][0].text, QStringLiteral("1,234.50"));
    EXPECT_TRUE(sheet.cells[1][0].numeric);
    const TableCellStyle& title = sheet.styles[sheet.cells[0][0].style];
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.points, 12);
    EXPECT_EQ(title.hAlign, TableCellStyle::HAlign::Center);
    EXPECT_EQ(title.left, (TableBorder{TableBorder::Line::Solid, 1, kRed}));
    // Nothing in this workbook reaches a size limit, so the sheet is not marked cut.
    EXPECT_FALSE(sheet.truncated);
}

TEST_F(TableFiles, DrawsCellsWhereTheSizesSay) {
    // A .fods path is read directly, with no LibreOffice run.
    const TablePicture picture = MakeTablePicture(Fods());
    ASSERT_EQ(picture.failure, TableFailure::None) << picture.detail.toStdString();
    ExpectWorkbookPicture(picture.image);
}

// name becomes the test name; points −1 is the result expected for a length that is unreadable or
// negative.
struct LengthCase {
    const char* name;
    const char* text;
    qreal points;
};
class OdfLength : public ::testing::TestWithParam<LengthCase> {};
TEST_P(OdfLength, ConvertsToPoints) {
    // A small tolerance absorbs rounding in unit conversion, e.g. 2.54 cm ÷ 2.54 × 72 = 72.
    EXPECT_NEAR(OdfLengthPoints(QString::fromLatin1(GetParam().text)), GetParam().points, 1e-6);
}
// 0.5 in × 72 = 36 pt; 2.54 cm and 25.4 mm are each one inch, 72 pt.
INSTANTIATE_TEST_SUITE_P(
    Table, OdfLength,
    ::testing::Values(LengthCase{"Inch", "0.5in", 36}, LengthCase{"Cm", "2.54cm", 72},
                      LengthCase{"Mm", "25.4mm", 72}, LengthCase{"Pt", "12pt", 12},
                      LengthCase{"Garbage", "12furlong", -1}, LengthCase{"Negative", "-3pt", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile sizes: spans, repeats and sizes far beyond the limits stay bounded.
TEST(TableLimits, HugeRepeatsAndSizesAreCut) {
    // Counts near two billion and spans of 99999999, with columns 900000 pt wide and rows 5 in
    // tall, test that reading and drawing clamp rather than expand each repeat or let sizes
    // overflow int.
    const QByteArray doc = R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">
 <office:automatic-styles>
  <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="900000pt"/></style:style>
  <style:style style:name="snug" style:family="table-row"><style:table-row-properties style:row-height="22pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="5in"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table>
  <table:table-column table:style-name="wide" table:number-columns-repeated="2000000000"/>
  <table:table-row table:style-name="tall" table:number-rows-repeated="2000000000"><table:table-cell table:number-columns-repeated="2000000000" table:number-columns-spanned="99999999" table:number-rows-spanned="99999999"><text:p>x</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>)";
    QBuffer buffer;
    buffer.setData(doc);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TableSheet sheet;
    ASSERT_TRUE(ReadFlatOds(buffer, &sheet));
    // kMaxTableRows and kMaxTableColumns bound the cell grid, whatever the repeat counts claim.
    EXPECT_LE(sheet.Rows(), kMaxTableRows);
    EXPECT_LE(sheet.Columns(), kMaxTableColumns);
    const QImage image = DrawTable(sheet);
    // Checked after drawing, so the mark may come from the reader or from DrawTable.
    EXPECT_TRUE(sheet.truncated);
    EXPECT_LE(image.width(), kMaxTableSide);
    EXPECT_LE(image.height(), kMaxTableSide);
    // The product is taken in qint64 so that it cannot overflow int before the comparison.
    EXPECT_LE(qint64(image.width()) * image.height(), kMaxTablePixels);
}

TEST(TableLimits, NotASpreadsheetIsRefused) {
    // The second document is 9 bytes with a NUL as its first byte, so its length is given
    // explicitly; without it, QByteArray would stop at the NUL.
    for (const QByteArray& doc :
         {QByteArray("<html><body>hi</body></html>"), QByteArray("\x00\x01garbage", 9)}) {
        QBuffer buffer;
        buffer.setData(doc);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TableSheet sheet;
        EXPECT_FALSE(ReadFlatOds(buffer, &sheet));
    }
}

// --- Items: the picture lives in savestr -----------------------------------

struct PathCase {
    const char* name;
    const char* file;
    bool table;
};
class TablePath : public ::testing::TestWithParam<PathCase> {};
// Only the file name's ending counts: the cases show it is case-insensitive, needs the dot,
// accepts xls, xlsx, ods and fods, and ignores a table ending on a folder name.
TEST_P(TablePath, IsRecognisedByItsEnding) {
    EXPECT_EQ(IsTablePath(QString::fromLatin1(GetParam().file)), GetParam().table);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TablePath,
    ::testing::Values(PathCase{"Xls", "/a/b.xls", true}, PathCase{"XlsUpper", "/a/B.XLS", true},
                      PathCase{"Xlsx", "b.Xlsx", true}, PathCase{"Ods", "/a/b.ods", true},
                      PathCase{"Fods", "/a/b.fods", true}, PathCase{"Csv", "/a/b.csv", false},
                      PathCase{"XlsInFolderName", "/a.xls/b.bmp", false},
                      PathCase{"Bare", "xls", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the extension given to the missing workbook's name.
class DeletedWorkbook : public TableFiles, public ::testing::WithParamInterface<const char*> {};

// The workbook is gone (or never was here): the item still shows its table,
// all of it: the renderer leaves out only the white row and column kept in
// front of the drawing.
TEST_P(DeletedWorkbook, StillRendersFromSavestr) {
    const TablePicture picture = MakeTablePicture(Fods());
    ASSERT_EQ(picture.failure, TableFailure::None);
    TItemParam item;
    item.ItemType = 2;
    // item.text names a file that does not exist in the temporary directory, so the picture can
    // only come from savestr.
    item.text = dir.filePath(QStringLiteral("gone.") + QLatin1String(GetParam()));
    item.savestr = picture.savestr;
    // The area is larger than the 181 × 73 drawing, leaving room to the right and below.
    item.Width = 200;
    item.Height = 80;
    item.Horizontal = 1;
    item.Vertical = 1;
    item.gammaval = QStringLiteral("3");
    QImage area;
    RenderPictureItem(RenderContext{}, TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0,
                      &area);
    ASSERT_EQ(area.size(), QSize(200, 80));
    // The area's first 181 × 73 pixels equal the drawing itself, with no shift, so the white first
    // row and column stored in savestr are not shown.
    for (int y = 0; y < 73; ++y)
        for (int x = 0; x < 181; ++x)
            ASSERT_EQ(area.pixel(x, y), picture.image.pixel(x, y)) << x << "," << y;
    // (190, 10) lies right of the drawing, and the test expects black there.
    EXPECT_EQ(area.pixel(190, 10), kBlack);
}
// Upper-case XLSX checks that the extension is still recognised in another case.
INSTANTIATE_TEST_SUITE_P(Table, DeletedWorkbook, ::testing::Values("xls", "XLSX", "ods"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

// --- Through LibreOffice ----------------------------------------------------

class OfficeFormats : public TableFiles, public ::testing::WithParamInterface<const char*> {};

// LibreOffice writes the workbook as .xls, .xlsx or .ods; each gives the
// picture the workbook itself gives.
TEST_P(OfficeFormats, GiveTheSamePicture) {
    const TablePicture direct = MakeTablePicture(Fods());
    ASSERT_EQ(direct.failure, TableFailure::None);
    // soffice writes into its own subfolder, so its prices.xlsx or prices.ods cannot clash with
    // the source.
    QDir(dir.path()).mkdir(QStringLiteral("made"));
    const QString workbook =
        ConvertWithOffice(dir.filePath(QStringLiteral("prices.fods")), QLatin1String(GetParam()),
                          dir.filePath(QStringLiteral("made")));
    TItemParam item;
    QString message;
    // TableToPicture fills item.savestr from a real LibreOffice-written workbook through default
    // OfficeOptions; on failure message says why.
    ASSERT_TRUE(TableToPicture(item, workbook, OfficeOptions{}, 1, &message))
        << message.toStdString();
    // savestr is base64 of a BMP. Converting to RGB32 makes pixel() values comparable with the
    // directly drawn image.
    const QImage stored = QImage::fromData(QByteArray::fromBase64(item.savestr.toLatin1()), "BMP")
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(stored.isNull());
    // savestr holds a white column at x 0 and a white row at y 0 in front of the drawing.
    EXPECT_EQ(stored.pixel(0, 5), kWhite);
    EXPECT_EQ(stored.pixel(5, 0), kWhite);
    // Dropping that row and column, e.g. 182 × 74 becomes 181 × 73, leaves exactly the table
    // drawing.
    const QImage image = stored.copy(1, 1, stored.width() - 1, stored.height() - 1);
    ExpectWorkbookPicture(image);
    EXPECT_EQ(image, direct.image);
}
INSTANTIATE_TEST_SUITE_P(Table, OfficeFormats, ::testing::Values("xls", "xlsx", "ods"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

TEST(NewTable, ReadsBackBlackWithRedLinesAndYellowText) {
    QTemporaryDir dir;
    QString error;
    // Returns the new workbook's path, or an empty string with a reason in error.
    const QString path = WriteNewTableWorkbook(dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/table1.ods")));
    // A second one never replaces the first.
    EXPECT_TRUE(WriteNewTableWorkbook(dir.path(), &error).endsWith(QStringLiteral("/table2.ods")));

    // The new .ods is turned into flat ODS through LibreOffice and read like any other workbook.
    const OfficeResult converted = ConvertToFlatOds(path, dir.path());
    ASSERT_EQ(converted.failure, OfficeFailure::None) << converted.detail.toStdString();
    QFile file(converted.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TableSheet sheet;
    ASSERT_TRUE(ReadFlatOds(file, &sheet));
    ASSERT_EQ(sheet.Rows(), 9);
    ASSERT_EQ(sheet.Columns(), 7);
    // The first row and column are only 1 px, so the styled block starts at x 1 and y 1.
    EXPECT_EQ(sheet.rowHeights[0], 1);
    EXPECT_EQ(sheet.columnWidths[0], 1);
    const TableBorder red{TableBorder::Line::Solid, 1, kRed};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) {
            const TableCellStyle& s = sheet.styles[sheet.cells[r][c].style];
            EXPECT_TRUE(s.hasFill && s.fill == kBlack) << r << "," << c;
            // Every cell is filled black; only rows 1..8 of columns 1..6 also carry yellow text
            // and red lines on all four sides.
            const bool block = r >= 1 && c >= 1;
            if (!block)
                continue;
            EXPECT_EQ(s.color, kYellow) << r << "," << c;
            EXPECT_EQ(s.left, red);
            EXPECT_EQ(s.top, red);
            EXPECT_EQ(s.right, red);
            EXPECT_EQ(s.bottom, red);
        }
    const QImage image = DrawTable(sheet);
    // No yellow appears: yellow is the text colour, so the new workbook's cells draw no text.
    EXPECT_EQ(Colours(image), (QSet<QRgb>{kBlack, kRed}));
    // (1, 5) lies on the block's left line right after the 1 px column, (10, 1) on its top line
    // after the 1 px row, and (10, 10) inside a black cell.
    EXPECT_EQ(image.pixel(1, 5), kRed);
    EXPECT_EQ(image.pixel(10, 1), kRed);
    EXPECT_EQ(image.pixel(10, 10), kBlack);
}

TEST(NewTable, EditOpensTheChosenWorkbookOrANewOne) {
    QTemporaryDir dir;
    RenderContext ctx;
    // Relative names in the edit box are resolved against ProjectFolder.
    ctx.ProjectFolder = dir.path();
    // Only the file's existence matters, not its content.
    WriteText(dir.filePath(QStringLiteral("board.xlsx")), "x");
    const TableEditTarget chosen = PrepareTableEdit(QStringLiteral("board.xlsx"), ctx);
    EXPECT_EQ(chosen.path, dir.filePath(QStringLiteral("board.xlsx")));
    EXPECT_FALSE(chosen.created);
    // A named table file that does not exist gives no path and a message that names it.
    const TableEditTarget missing = PrepareTableEdit(QStringLiteral("gone.xls"), ctx);
    EXPECT_TRUE(missing.path.isEmpty());
    EXPECT_TRUE(missing.message.contains(QStringLiteral("gone.xls")));
    // An empty box, or one naming a picture that is not a table, makes a new workbook in the
    // project folder.
    for (const QString& box : {QString(), QStringLiteral("/pictures/logo.bmp")}) {
        const TableEditTarget fresh = PrepareTableEdit(box, ctx);
        EXPECT_TRUE(fresh.created);
        EXPECT_EQ(QFileInfo(fresh.path).absolutePath(), dir.path());
    }
}

// --- Failures: message, and the item as it was ------------------------------

struct FailureCase {
    const char* name;
    // Selects how the conversion is made to fail in each case.
    enum { NoOffice, Damaged, Slow } what;
    const char* expect; // in the English message
};

class TableFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TableFailures, LeaveTheItemUnchangedWithAClearMessage) {
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    QString workbook = dir.filePath(QStringLiteral("board.xlsx"));
    OfficeOptions options;
    // An empty folder as searchPath means no soffice is found there.
    const QString empty = dir.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(empty);
    options.searchPath = empty;
    if (c.what == FailureCase::Damaged) {
        // Only the damaged case clears searchPath, so that case reaches LibreOffice and fails on
        // the file itself.
        options.searchPath = QString();
        // A zip that ends in its middle.
        WriteText(workbook,
                  QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(300, '\x5A'));
    } else {
        // Two bytes are enough, since without LibreOffice the content is never read.
        WriteText(workbook, QByteArray("PK"));
    }
    if (c.what == FailureCase::Slow) {
        // A LibreOffice that never finishes, with a child of its own as the
        // real one has.
        const QString fake = WriteText(QDir(empty).filePath(QStringLiteral("soffice")),
                                       "#!/bin/sh\nsleep 300 &\nsleep 300\n");
        // The fake must be executable to be started in place of LibreOffice.
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // 700 ms; the expected message for this case reads "within 1 seconds".
        options.timeoutMs = 700;
    }

    TItemParam item;
    item.ItemType = 2;
    item.Width = 64;
    item.Height = 32;
    item.text = QStringLiteral("old.xls");
    // A prior text and savestr, copied into `before`, so operator== catches any change the failed
    // conversion makes to the item.
    item.savestr = QStringLiteral("T0xE");
    const TItemParam before = item;
    QString message;
    QElapsedTimer timer;
    timer.start();
    const bool ok = TableToPicture(item, workbook, options, 1, &message);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(item == before);
    EXPECT_TRUE(message.contains(QLatin1String(c.expect))) << message.toStdString();
    if (c.what == FailureCase::Slow) {
        // Far below the fake's 300 s sleeps, which shows the time limit, not the script, ended the
        // run.
        EXPECT_LT(timer.elapsed(), 20000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TableFailures,
    ::testing::Values(FailureCase{"LibreOfficeMissing", FailureCase::NoOffice,
                                  "libreoffice-calc-nogui"},
                      FailureCase{"DamagedWorkbook", FailureCase::Damaged, "cannot be read"},
                      FailureCase{"PastTheTimeLimit", FailureCase::Slow, "within 1 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Palette pictures --------------------------------------------------------

struct PaletteCase {
    int colours;
    // Expected bits per pixel in the BMP header; BMP palettes come in 1, 4 and 8 bits, so 3
    // colours already need 4.
    int bits; // 0: no palette form
};
class PaletteBmpFile : public ::testing::TestWithParam<PaletteCase> {};

// Odd widths put the row padding to work; any BMP reader (Qt's here) gives
// back every pixel.
TEST_P(PaletteBmpFile, HoldsTheFewestBitsAndDecodesToTheSamePixels) {
    const PaletteCase& c = GetParam();
    // Width 37 makes every row need padding to a multiple of 4 bytes: 37 bits take 5 bytes, padded
    // to 8; at 4 bits, 148 bits take 19 bytes, padded to 20; at 8 bits, 37 bytes, padded to 40.
    QImage image(37, 11, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixel i cycles through 0..colours−1; 37 × 11 = 407 pixels, so even the 257-colour
            // case uses every colour.
            const int i = (y * image.width() + x) % c.colours;
            // Red i & 0xFF keeps colours 0..255 apart, and the blue of 0x80 from i = 256 separates
            // 256 from 0, so there are exactly `colours` distinct values.
            image.setPixel(x, y, qRgb(i & 0xFF, (i * 7) & 0xFF, i >> 8 ? 0x80 : 0x10));
        }
    // PaletteBmp gives an empty array when the image has more than 256 colours.
    const QByteArray bmp = PaletteBmp(image);
    if (c.bits == 0) {
        EXPECT_TRUE(bmp.isEmpty());
        return;
    }
    // 54 bytes are the 14-byte file header plus the 40-byte info header; byte 28 is bits per pixel
    // and bytes 46–47 the low half of the palette colour count.
    ASSERT_GT(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(int(uchar(bmp[28])), c.bits);
    EXPECT_EQ(int(uchar(bmp[46]) | uchar(bmp[47]) << 8), c.colours);
    const QImage decoded = QImage::fromData(bmp, "BMP");
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image);
}
INSTANTIATE_TEST_SUITE_P(Table, PaletteBmpFile,
                         ::testing::Values(PaletteCase{2, 1}, PaletteCase{3, 4}, PaletteCase{16, 4},
                                           PaletteCase{17, 8}, PaletteCase{256, 8},
                                           PaletteCase{257, 0}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.colours); });

// A table item with a fixed, possibly missing, workbook name, so the picture comes only from
// savestr.
TItemParam TableItem(const QString& savestr, int width, int height, int horizontal, int vertical) {
    TItemParam item;
    item.ItemType = 2;
    item.text = QStringLiteral("board.xlsx");
    item.savestr = savestr;
    item.Width = width;
    item.Height = height;
    item.Horizontal = horizontal;
    item.Vertical = vertical;
    return item;
}

// Renders the item alone, with default context, group, page and screen values, into an image the
// size of the item.
QImage RenderTable(const TItemParam& item) {
    QImage area;
    RenderPictureItem(RenderContext{}, TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0,
                      &area);
    return area;
}

// The palette form shows exactly what the 24-bit form of the same picture
// shows, placed and stretched alike, and takes a fraction of its size.
TEST_F(TableFiles, PalettePictureRendersLikeTheFullColourOne) {
    const TablePicture picture = MakeTablePicture(Fods());
    ASSERT_EQ(picture.failure, TableFailure::None);
    const QByteArray palette = QByteArray::fromBase64(picture.savestr.toLatin1());
    // The direct drawing has six colours, which fit a 4-bit palette.
    EXPECT_EQ(int(uchar(palette[28])), 4);
    // framed keeps the white row and column stored in front of the drawing.
    QImage framed = QImage::fromData(palette, "BMP").convertToFormat(QImage::Format_RGB32);
    QByteArray full;
    QBuffer buffer(&full);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // Qt writes the RGB32 image as a BMP without a palette, the full-colour form of the same
    // pixels.
    ASSERT_TRUE(framed.save(&buffer, "BMP"));
    // 4 bits against 24 per pixel is a sixth, so the palette form must be under a fifth of the
    // other's size.
    EXPECT_LT(palette.size() * 5, full.size());
    const QString fullText = QString::fromLatin1(full.toBase64());
    // Each tuple is width, height, Horizontal, Vertical: the same size, smaller, larger, and a
    // smaller area with other placements.
    for (const auto& [w, h, hor, ver] : {std::tuple{200, 80, 1, 1}, std::tuple{120, 50, 0, 0},
                                         std::tuple{400, 200, 3, 3}, std::tuple{90, 40, 3, 2}})
        EXPECT_EQ(RenderTable(TableItem(picture.savestr, w, h, hor, ver)),
                  RenderTable(TableItem(fullText, w, h, hor, ver)))
            << w << "x" << h << " " << hor << "," << ver;
}

// --- Workbooks as spreadsheets show them, through LibreOffice --------------

QByteArray Workbook(const QByteArray& styles, const QByteArray& table) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
  <style:font-face style:name="WenQuanYi Zen Hei" svg:font-family="'WenQuanYi Zen Hei'"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="table-cell">
   <style:table-cell-properties fo:padding="0.028in"/>
   <style:text-properties style:font-name="Liberation Sans" fo:font-size="10pt" style:font-name-asian="WenQuanYi Zen Hei" style:font-size-asian="10pt"/>
  </style:default-style>
 </office:styles>
 <office:automatic-styles>
  <number:currency-style style:name="C1"><number:currency-symbol>¥</number:currency-symbol><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
  <style:style style:name="money" style:family="table-cell" style:data-style-name="C1"/>
  <style:style style:name="narrow" style:family="table-column"><style:table-column-properties style:column-width="30pt"/></style:style>
  <style:style style:name="mid" style:family="table-column"><style:table-column-properties style:column-width="48pt"/></style:style>
  <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="54pt"/></style:style>
  <style:style style:name="row" style:family="table-row"><style:table-row-properties style:row-height="15pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="snug" style:family="table-row"><style:table-row-properties style:row-height="22pt" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="24pt" style:use-optimal-row-height="false"/></style:style>
)" + styles +
           R"(
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Board">
)" + table +
           R"(
 </table:table></office:spreadsheet></office:body>
</office:document>
)";
}

// text and attributes go into the XML as they are, with no escaping, so both must already be valid
// XML.
QByteArray Cell(const char* text, const char* attributes = "") {
    return QByteArray("<table:table-cell office:value-type=\"string\" ") + attributes +
           "><text:p>" + text + "</text:p></table:table-cell>";
}
// value is the cell's office:value; shown is the displayed text that is written with it.
QByteArray Number(const char* value, const char* shown, const char* attributes = "") {
    return QByteArray("<table:table-cell office:value-type=\"float\" office:value=\"") + value +
           "\" " + attributes + "><text:p>" + shown + "</text:p></table:table-cell>";
}
QByteArray Row(const QByteArray& cells, const char* style = "row") {
    return QByteArray("<table:table-row table:style-name=\"") + style + "\">" + cells +
           "</table:table-row>\n";
}

const char kRedBox[] =
    R"(<style:style style:name="box" style:family="table-cell"><style:table-cell-properties fo:border="0.74pt solid #ff0000"/></style:style>)";

// The workbooks of the cases, by file name (without ".fods").
QList<std::pair<QString, QByteArray>> CaseWorkbooks() {
    // Three boxed cells for the hidden case, whose middle column is collapsed.
    const QByteArray boxRow = Cell("a", R"(table:style-name="box")") +
                              Cell("b", R"(table:style-name="box")") +
                              Cell("c", R"(table:style-name="box")");
    return {
        // A1 a formatted price in a narrow column, B1 and C1 General numbers.
        {QStringLiteral("numbers"),
         Workbook(
             "",
             R"(<table:table-column table:style-name="narrow"/><table:table-column table:style-name="mid" table:number-columns-repeated="2"/>)" +
                 Row(R"(<table:table-cell table:style-name="money" office:value-type="currency" office:currency="CNY" office:value="1234567"><text:p>¥1,234,567.00</text:p></table:table-cell>)" +
                     Number("1234567.891", "1234567.891") +
                     Number("0.000123456789", "0.000123456789")))},
        // Every column of the sheet white, as Gnumeric writes an .xls.
        {QStringLiteral("white"),
         Workbook(
             R"(<style:style style:name="white" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffffff"/></style:style>)",
             R"(<table:table-column table:style-name="mid" table:default-cell-style-name="white" table:number-columns-repeated="1024"/>)" +
                 Row(Cell("x") + Cell("y")) + Row(Cell("z")))},
        // B1 a formula saved with 0 as its result.
        {QStringLiteral("formula"),
         Workbook(
             "",
             R"(<table:table-column table:style-name="mid" table:number-columns-repeated="2"/>)" +
                 Row(Number("2", "2") + Number("0", "0", R"(table:formula="of:=[.A1]+3")")))},
        // A1 with a double bottom line as Excel writes one.
        {QStringLiteral("double"),
         Workbook(
             R"(<style:style style:name="dbl" style:family="table-cell"><style:table-cell-properties fo:border-bottom="2.01pt double-thin #0000ff"/></style:style>)",
             R"(<table:table-column table:style-name="mid"/>)" +
                 Row(Cell("d", R"(table:style-name="dbl")"), "tall") + Row(Cell("e")))},
        // Chinese text wrapped onto two lines of a row made for them.
        {QStringLiteral("wrapped"),
         Workbook(
             R"(<style:style style:name="wrap" style:family="table-cell"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="top"/></style:style>)",
             R"(<table:table-column table:style-name="wide"/>)" +
                 Row(Cell("鸡蛋价格每斤十二元", R"(table:style-name="wrap")"), "snug"))},
        // A table with red lines round every cell, and the same with a
        // hidden middle column, and without that column.
        {QStringLiteral("boxed"),
         Workbook(
             kRedBox,
             R"(<table:table-column table:style-name="mid" table:number-columns-repeated="2"/>)" +
                 Row(Cell("a", R"(table:style-name="box")") +
                     Cell("c", R"(table:style-name="box")")) +
                 Row(Cell("a", R"(table:style-name="box")") +
                     Cell("c", R"(table:style-name="box")")))},
        {QStringLiteral("hidden"),
         Workbook(
             kRedBox,
             R"(<table:table-column table:style-name="mid"/><table:table-column table:style-name="mid" table:visibility="collapse"/><table:table-column table:style-name="mid"/>)" +
                 Row(boxRow) + Row(boxRow))},
    };
}

// Every case workbook as written (.fods) and as LibreOffice saves it in the
// three other formats: one LibreOffice run per format for all of them. The
// cases of one format run in one process (see CMakeLists.txt), where a kept
// LibreOffice reads every workbook back, as the window's does.
class TableCases : public ::testing::TestWithParam<const char*> {
protected:
    // Suite state lives behind static pointers, made once before the suite's first test and freed
    // after its last one, so the conversions and the kept LibreOffice serve every test of the
    // suite.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        sheets_ = new QHash<QString, TableSheet>;
        office_ = new OfficeInstance;
        const QString source = dir_->filePath(QStringLiteral("fods"));
        QDir().mkpath(source);
        for (const auto& [name, doc] : CaseWorkbooks())
            WriteText(QDir(source).filePath(name + QStringLiteral(".fods")), doc);
    }
    // All case workbooks in `format`, made by one LibreOffice run the first
    // time a test asks for that format.
    static void Convert(const QString& format) {
        // The per-format folder doubles as a "done" mark. For "fods" it is the source folder made
        // at setup, so Convert returns at once and paths point at the written sources.
        const QString out = dir_->filePath(format);
        if (QFileInfo::exists(out))
            return;
        QDir().mkpath(out);
        const QDir source(dir_->filePath(QStringLiteral("fods")));
        QStringList files;
        for (const QString& f : source.entryList({QStringLiteral("*.fods")}))
            files << source.filePath(f);
        // One soffice run with a fresh profile converts every source file at once, writing each
        // into the format's folder.
        QTemporaryDir profile;
        QProcess p;
        p.start(QStringLiteral("soffice"),
                QStringList{QStringLiteral("--headless"),
                            QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                            out} +
                    files);
        // Up to five minutes for the whole batch.
        EXPECT_TRUE(p.waitForFinished(300000));
    }
    static void TearDownTestSuite() {
        // Pointers are reset so that a later SetUpTestSuite starts again from nothing.
        delete office_;
        office_ = nullptr;
        delete dir_;
        dir_ = nullptr;
        delete sheets_;
        sheets_ = nullptr;
    }
    // Every conversion of the suite goes through the one kept office_.
    static OfficeOptions Office() {
        OfficeOptions options;
        options.instance = office_;
        return options;
    }
    // Asking for a path triggers that format's conversion the first time.
    QString Path(const char* name) const {
        const QLatin1String format(GetParam());
        Convert(format);
        return dir_->filePath(format + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('.') +
                              format);
    }
    // The sheet as the program reads it from the case's workbook; each
    // workbook goes through LibreOffice once.
    TableSheet Sheet(const char* name) const {
        // Sheets are cached by path, so each case workbook goes through LibreOffice and the reader
        // once per process; callers get a copy they may change.
        const QString path = Path(name);
        if (const auto it = sheets_->constFind(path); it != sheets_->constEnd())
            return *it;
        TableSheet sheet;
        QTemporaryDir work;
        QString fods = path;
        // Non-.fods workbooks become flat ODS in a scratch folder that is removed once the
        // function returns, after reading.
        if (QLatin1String(GetParam()) != QLatin1String("fods")) {
            const OfficeResult r = ConvertToFlatOds(path, work.path(), Office());
            EXPECT_EQ(r.failure, OfficeFailure::None) << path.toStdString();
            fods = r.output;
        }
        QFile file(fods);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fods.toStdString();
        EXPECT_TRUE(ReadFlatOds(file, &sheet));
        sheets_->insert(path, sheet);
        return sheet;
    }
    static QTemporaryDir* dir_;
    static QHash<QString, TableSheet>* sheets_;
    static OfficeInstance* office_;
};
QTemporaryDir* TableCases::dir_ = nullptr;
QHash<QString, TableSheet>* TableCases::sheets_ = nullptr;
OfficeInstance* TableCases::office_ = nullptr;

// The cell shows `shown`: the picture is the one of the same sheet with that
// text in the cell as it stands.
void ExpectCellShows(const TableSheet& sheet, int r, int c, const QString& shown) {
    // Both pictures come from copies, so the caller's sheet stays as it was read.
    TableSheet drawn = sheet;
    TableSheet expected = sheet;
    expected.cells[r][c].text = shown;
    // Cleared so the drawer takes the replacement as plain text rather than as a number to format.
    expected.cells[r][c].isFloat = false;
    EXPECT_EQ(DrawTable(drawn), DrawTable(expected)) << shown.toStdString();
}

// A number is never cut: a formatted price too wide shows "###", a General
// number as many decimals as fit.
TEST_P(TableCases, NumbersTooWideAreShownAsASpreadsheetShowsThem) {
    const TableSheet sheet = Sheet("numbers");
    ASSERT_EQ(sheet.Rows(), 1);
    ASSERT_EQ(sheet.Columns(), 3);
    // "¥1,234,567.00" cannot fit the 40 px column, so the cell shows "###".
    ExpectCellShows(sheet, 0, 0, QStringLiteral("###"));
    // In 64 px, 1234567.891 rounds to an integer and 0.000123456789 keeps 6 decimals.
    ExpectCellShows(sheet, 0, 1, QStringLiteral("1234568"));
    ExpectCellShows(sheet, 0, 2, QStringLiteral("0.000123"));
}

// A fill that looks like the sheet does not widen the table.
TEST_P(TableCases, WhiteColumnsDoNotWidenTheUsedRange) {
    const TableSheet sheet = Sheet("white");
    // Only the two columns with text count, not the 1024 white ones.
    EXPECT_EQ(sheet.Columns(), 2);
    EXPECT_EQ(sheet.Rows(), 2);
    EXPECT_FALSE(sheet.truncated);
}

// LibreOffice recalculates on load, so a formula saved with 0 shows its value;
// a .fods is read as it was saved, without LibreOffice.
TEST_P(TableCases, FormulasShowTheirValue) {
    const bool asSaved = QLatin1String(GetParam()) == QLatin1String("fods");
    const TableSheet sheet = Sheet("formula");
    ASSERT_EQ(sheet.Columns(), 2);
    // A1 is 2 and the formula adds 3, so LibreOffice gives 5; the .fods is read as saved, with 0.
    EXPECT_EQ(sheet.cells[0][1].text, asSaved ? QStringLiteral("0") : QStringLiteral("5"));
}

// Two lines with a gap on the boundary, where a single line would lie.
TEST_P(TableCases, DoubleBordersAreTwoLines) {
    TableSheet sheet = Sheet("double");
    ASSERT_GE(sheet.Rows(), 1);
    EXPECT_EQ(sheet.styles[sheet.cells[0][0].style].bottom.line, TableBorder::Line::Double);
    const QImage image = DrawTable(sheet);
    // y is the boundary below the first row, e.g. 32 for the 24 pt row, and x the middle of the 64
    // px column, 32.
    const int y = sheet.rowHeights[0];
    const int x = sheet.columnWidths[0] / 2;
    // Blue just above and below the boundary with white on it: two lines round a gap.
    EXPECT_EQ(image.pixel(x, y - 1), kBlue);
    EXPECT_EQ(image.pixel(x, y), kWhite);
    EXPECT_EQ(image.pixel(x, y + 1), kBlue);
}

// The LED face is taller than LibreOffice's: the lines close up rather than
// lose the last one. Every line's ink is in the cell.
TEST_P(TableCases, WrappedChineseTextKeepsItsLastLine) {
    TableSheet sheet = Sheet("wrapped");
    ASSERT_EQ(sheet.Rows(), 1);
    const TableCellStyle style = sheet.styles[sheet.cells[0][0].style];
    const QImage image = DrawTable(sheet);
    // The cell's inner box, inside its lines at x 0 and y 0 and at its width and height.
    const QRect cell(1, 1, sheet.columnWidths[0] - 1, sheet.rowHeights[0] - 1);
    const QFont font = LedFont(style.faceAsian, style.pointsAsian, false, false, false);
    int lines = 0;
    // The text's two wrapped lines are drawn alone, each in black with the same font, to count the
    // ink a full rendering holds.
    for (const char* line : {"鸡蛋价格每", "斤十二元"}) {
        QImage alone(200, 60, QImage::Format_RGB32);
        alone.fill(kWhite);
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(kBlack));
        painter.drawText(alone.rect(), Qt::AlignCenter, QString::fromUtf8(line));
        painter.end();
        lines += InkIn(alone, alone.rect(), kBlack).count;
    }
    const int drawn = InkIn(image, cell, kBlack).count;
    // The cell may hold a little less ink where lines close up and overlap, but at least 95%,
    // which a lost line of four or five characters would fall well below.
    EXPECT_LE(drawn, lines);
    EXPECT_GE(drawn, lines * 95 / 100);
}

// The item shows the table's outer lines, top and left too.
TEST_P(TableCases, ABorderedTableKeepsItsOuterEdge) {
    TItemParam item;
    QString message;
    ASSERT_TRUE(TableToPicture(item, Path("boxed"), Office(), 1, &message))
        << message.toStdString();
    // The item area is 200 × 100, larger than the table.
    const QImage area = RenderTable(TableItem(item.savestr, 200, 100, 1, 1));
    // The points are the left edge at x 0, the top edge at y 0, the column boundary at 64, the
    // right edge at 128, the row boundary at 20 and the bottom edge at 40.
    for (const QPoint at :
         {QPoint(0, 5), QPoint(5, 0), QPoint(64, 5), QPoint(128, 5), QPoint(5, 20), QPoint(5, 40)})
        EXPECT_EQ(area.pixel(at), kRed) << at.x() << "," << at.y();
}

// A hidden column shows nothing, not even its lines.
TEST_P(TableCases, AHiddenColumnIsAsIfItWereNotThere) {
    const TableSheet hidden = Sheet("hidden");
    TableSheet drawnHidden = hidden;
    TableSheet without = Sheet("boxed");
    // Three columns with the middle one collapsed must draw exactly like the two-column boxed
    // table.
    EXPECT_EQ(DrawTable(drawnHidden), DrawTable(without));
}

// Stretching a table, larger or smaller, never makes colours of its own.
TEST_P(TableCases, AStretchedTableHoldsOnlyItsColours) {
    TableSheet sheet = Sheet("wrapped");
    const QImage drawing = DrawTable(sheet);
    const QSet<QRgb> own = Colours(drawing);
    // Black text on white with no lines, at most two colours.
    EXPECT_LE(own.size(), 2);
    const QString savestr = QString::fromLatin1(TableBmp(drawing).toBase64());
    // One odd size larger than the drawing and one smaller, both with Horizontal and Vertical 3.
    for (const QSize size : {QSize(347, 139), QSize(40, 20)}) {
        QSet<QRgb> shown =
            Colours(RenderTable(TableItem(savestr, size.width(), size.height(), 3, 3)));
        // subtract leaves the colours shown that the drawing lacks; none may remain.
        EXPECT_TRUE(shown.subtract(own).isEmpty()) << size.width() << "x" << size.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TableCases, ::testing::Values("fods", "xlsx", "xls", "ods"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

// Pixel art keeps its pixels when an item stretches it larger, in either or
// both directions; only a picture made smaller both ways may be averaged.
TEST(StretchedPicture, EnlargingRepeatsPixels) {
    QTemporaryDir dir;
    // A 7 × 5 checkerboard of red and blue, saved as a real BMP that item.text points at.
    QImage art(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            art.setPixel(x, y, (x + y) % 2 ? kRed : kBlue);
    const QString path = dir.filePath(QStringLiteral("art.bmp"));
    ASSERT_TRUE(art.save(path, "BMP"));
    // Sizes that enlarge both ways, only the width, and only the height; any blending would add
    // colours besides red and blue.
    for (const auto& [w, h, hor, ver] :
         {std::tuple{50, 33, 3, 3}, std::tuple{50, 5, 3, 1}, std::tuple{7, 40, 1, 3}}) {
        TItemParam item;
        item.ItemType = 2;
        item.text = path;
        item.gammaval = QStringLiteral("1");
        item.Width = w;
        item.Height = h;
        item.Horizontal = hor;
        item.Vertical = ver;
        EXPECT_EQ(Colours(RenderTable(item)), (QSet<QRgb>{kRed, kBlue}))
            << w << "x" << h << " " << hor << "," << ver;
    }
}

// Chinese at sign sizes in the face LibreOffice gives a workbook's missing
// fonts is drawn with the crisp face, in tables and rich text alike: every
// character of a price list, at 9 to 16 pt, matches the crisp face's glyph,
// and none loses its strokes.
TEST(TableFonts, OutlineFacesAreDrawnWithTheCrispFace) {
    const QString prices =
        QStringLiteral("鸡蛋猪肉牛羊鱼虾白菜土豆一二三四五六七八九十元斤自特价今日");
    // Draws one character in white on black in a square twice the font's pixel size, so two fonts
    // can be compared pixel for pixel. It needs a font with a pixel size set, since pixelSize() is
    // −1 otherwise.
    const auto glyph = [](const QFont& font, QChar ch) {
        const int px = font.pixelSize();
        QImage image(px * 2, px * 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, QString(ch));
        return image;
    };
    for (int points = 9; points <= 16; ++points) {
        // The reference font for each size; the four face names below must give images identical
        // to it for every character.
        const QFont crisp = LedFont(QStringLiteral("黑体"), points, false, false, false);
        for (const char* face :
             {"WenQuanYi Zen Hei", "DejaVu Sans", "Microsoft YaHei", "Calibri"}) {
            const QFont font = LedFont(QLatin1String(face), points, false, false, false);
            for (const QChar ch : prices)
                EXPECT_EQ(glyph(font, ch), glyph(crisp, ch)) << face << " " << points << " pt";
        }
        const QImage one = glyph(crisp, QChar(u'一'));
        // '一' is a single stroke, so its white pixels must exceed half the point size, showing the
        // stroke was drawn.
        EXPECT_GT(InkIn(one, one.rect(), 0xFFFFFFFF).count, points / 2) << points;
    }
}

// --- One LibreOffice kept between conversions ---------------------------------

using test::GroupEnds;

// Each test gets its own OfficeInstance and cancel flag; office is a member of the derived
// fixture, so it is destroyed before the base's dir.
class KeptOffice : public TableFiles {
protected:
    // `format` written by LibreOffice itself from the test workbook.
    QString Workbook(const char* format) {
        // Made by a separate one-shot soffice run, independent of `office`.
        QDir(dir.path()).mkdir(QStringLiteral("made"));
        return ConvertWithOffice(Fods(), QLatin1String(format),
                                 dir.filePath(QStringLiteral("made")));
    }
    OfficeInstance office;
    std::atomic<bool> cancel{false};
    OfficeOptions Options() {
        OfficeOptions o;
        o.instance = &office;
        o.cancel = &cancel;
        return o;
    }
};

TEST_F(KeptOffice, LaterConversionsReuseItAndACrashedOneIsStartedAgain) {
    const TablePicture direct = MakeTablePicture(Fods());
    ASSERT_EQ(direct.failure, TableFailure::None);
    const QString xlsx = Workbook("xlsx");
    const QString ods = Workbook("ods");
    const TablePicture first = MakeTablePicture(xlsx, Options());
    ASSERT_EQ(first.failure, TableFailure::None) << first.detail.toStdString();
    EXPECT_EQ(first.image, direct.image);
    // A group id above 0 after a conversion shows LibreOffice is still running.
    const pid_t group = office.processGroup();
    ASSERT_GT(group, 0) << "LibreOffice stays for the next conversion";
    QElapsedTimer second;
    second.start();
    const TablePicture again = MakeTablePicture(ods, Options());
    // Records the reused conversion's time as a property in the test results.
    RecordProperty("second_conversion_ms", int(second.elapsed()));
    ASSERT_EQ(again.failure, TableFailure::None) << again.detail.toStdString();
    EXPECT_EQ(again.image, direct.image);
    // Still one start: the second conversion used the same process.
    EXPECT_EQ(office.starts(), 1);
    EXPECT_EQ(office.processGroup(), group);

    // LibreOffice crashes between conversions: the next one starts it again.
    ::kill(-group, SIGKILL);
    ASSERT_TRUE(GroupEnds(group));
    const TablePicture afterCrash = MakeTablePicture(xlsx, Options());
    ASSERT_EQ(afterCrash.failure, TableFailure::None) << afterCrash.detail.toStdString();
    EXPECT_EQ(afterCrash.image, direct.image);
    // The conversion after the crash started LibreOffice again, so the count is now 2.
    EXPECT_EQ(office.starts(), 2);

    const pid_t restarted = office.processGroup();
    ASSERT_GT(restarted, 0);
    // The profile's parent folder, which Close must remove.
    const QString home = QFileInfo(office.profileFolder()).path();
    office.Close();
    EXPECT_TRUE(GroupEnds(restarted)) << "no LibreOffice outlives its owner";
    EXPECT_FALSE(QFileInfo::exists(home)) << "the private profile goes with it";
    // After Close a conversion is refused as cancelled and starts no process.
    EXPECT_EQ(MakeTablePicture(xlsx, Options()).failure, TableFailure::Cancelled)
        << "a closed instance starts nothing";
    EXPECT_EQ(office.processGroup(), 0);
}

TEST_F(KeptOffice, CancelEndsLibreOfficeAtOnce) {
    const QString xlsx = Workbook("xlsx");
    TablePicture result;
    // The conversion runs on a worker so that the main thread can cancel it.
    std::thread worker([&] { result = MakeTablePicture(xlsx, Options()); });
    // Cancelled while LibreOffice starts, the longest part of a first conversion.
    pid_t group = 0;
    QElapsedTimer wait;
    wait.start();
    // Polls every 10 ms, for up to 20 s, until LibreOffice's group exists, then cancels while it
    // starts.
    while ((group = office.processGroup()) == 0 && wait.elapsed() < 20000)
        QThread::msleep(10);
    cancel = true;
    // After join, the worker's result can be read from this thread.
    worker.join();
    ASSERT_GT(group, 0);
    EXPECT_EQ(result.failure, TableFailure::Cancelled);
    EXPECT_TRUE(GroupEnds(group));
    EXPECT_EQ(office.processGroup(), 0);
    EXPECT_TRUE(TableFailureText(result, xlsx, 1).contains(QStringLiteral("cancelled")));

    // The next conversion starts a new one.
    cancel = false;
    const TablePicture next = MakeTablePicture(xlsx, Options());
    EXPECT_EQ(next.failure, TableFailure::None) << next.detail.toStdString();
    // The cancelled start counts, so the new one is the second.
    EXPECT_EQ(office.starts(), 2);
}

TEST_F(KeptOffice, ADamagedWorkbookIsReportedAndTheNextOneIsServed) {
    const QString xlsx = Workbook("xlsx");
    // A zip that ends in its middle.
    const QString damaged =
        WriteText(dir.filePath(QStringLiteral("board.xlsx")),
                  QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(300, '\x5A'));
    const TablePicture bad = MakeTablePicture(damaged, Options());
    EXPECT_EQ(bad.failure, TableFailure::Unreadable);
    EXPECT_TRUE(TableFailureText(bad, damaged, 1).contains(QStringLiteral("cannot be read")));
    const TablePicture good = MakeTablePicture(xlsx, Options());
    EXPECT_EQ(good.failure, TableFailure::None) << good.detail.toStdString();
    // The damaged file does not cost the kept process: one start served both.
    EXPECT_EQ(office.starts(), 1);
}

TEST_F(KeptOffice, AHungOneIsEndedAtTheTimeLimit) {
    // A LibreOffice that never answers, with a child of its own as the real
    // one has.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString fake = WriteText(QDir(bin).filePath(QStringLiteral("soffice")),
                                   "#!/bin/sh\nsleep 300 &\nsleep 300\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString workbook = WriteText(dir.filePath(QStringLiteral("board.xlsx")), "PK");
    OfficeOptions options = Options();
    // The folder with the fake soffice replaces the usual search.
    options.searchPath = bin;
    options.timeoutMs = 700;
    TablePicture result;
    std::thread worker([&] { result = MakeTablePicture(workbook, options); });
    pid_t group = 0;
    QElapsedTimer wait;
    wait.start();
    // Polls every 5 ms, for up to 5 s, to catch the fake's group before the time limit ends it.
    while ((group = office.processGroup()) == 0 && wait.elapsed() < 5000)
        QThread::msleep(5);
    worker.join();
    EXPECT_EQ(result.failure, TableFailure::TimedOut);
    // The time limit is worded from options, 700 ms, as "within 1".
    EXPECT_TRUE(
        TableFailureText(result, workbook, 1, options).contains(QStringLiteral("within 1")));
    EXPECT_EQ(office.starts(), 1);
    ASSERT_GT(group, 0);
    EXPECT_TRUE(GroupEnds(group)) << "the fake and its child are ended";
    // After the time limit, no process group is kept for the next conversion.
    EXPECT_EQ(office.processGroup(), 0) << "the hung one is not handed the next conversion";
}

// Waits up to `waitMs` for `done`; true once it holds.
template <class Condition> bool Eventually(Condition done, int waitMs = 10000) {
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < waitMs)
        QThread::msleep(20);
    return done();
}

struct OwnerEnd {
    const char* name;
    const char* how; // what quorlin-office-child does once LibreOffice runs
};

class KeptOfficeOwnerEnds : public KeptOffice, public ::testing::WithParamInterface<OwnerEnd> {};

// The program that kept LibreOffice is gone without closing it: LibreOffice's
// whole group and the private profile go with it all the same.
TEST_P(KeptOfficeOwnerEnds, LibreOfficeAndItsProfileGoWithIt) {
    const QString xlsx = Workbook("xlsx");
    QProcess child;
    child.setProcessEnvironment(test::ChildEnvironment());
    child.start(QStringLiteral(QUORLIN_OFFICE_CHILD),
                {xlsx, dir.path(), QLatin1String(GetParam().how)});
    // waitForReadyRead in the condition pumps the pipe; the wait ends on a full line or on the
    // child ending early, for up to 2 minutes.
    ASSERT_TRUE(Eventually(
        [&] {
            child.waitForReadyRead(100);
            return child.canReadLine() || child.state() == QProcess::NotRunning;
        },
        120000));
    ASSERT_TRUE(child.canReadLine()) << child.readAllStandardError().toStdString();
    const QStringList said = QString::fromLocal8Bit(child.readLine()).trimmed().split(u' ');
    ASSERT_EQ(said.size(), 2);
    const pid_t group = said[0].toInt();
    const QString home = QFileInfo(said[1]).path();
    ASSERT_GT(group, 0);
    // RunningInGroup must count live processes in the reported group before the owner ends.
    ASSERT_GT(test::RunningInGroup(group), 0);
    ASSERT_TRUE(QFileInfo::exists(said[1]));
    // "kill" sends SIGKILL to the helper; otherwise a newline lets it go on and end in its own
    // way.
    if (QLatin1String(GetParam().how) == QLatin1String("kill"))
        ::kill(pid_t(child.processId()), SIGKILL);
    else
        child.write("\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    // Either way the helper must not exit normally, so LibreOffice is never closed through Close.
    EXPECT_NE(child.exitStatus(), QProcess::NormalExit) << "it ended without closing";
    EXPECT_TRUE(GroupEnds(group)) << "no LibreOffice outlives its owner";
    // The profile may go a little after the group, so its removal is awaited too.
    EXPECT_TRUE(Eventually([&] { return !QFileInfo::exists(home); }))
        << home.toStdString() << " is left";
}

INSTANTIATE_TEST_SUITE_P(Table, KeptOfficeOwnerEnds,
                         ::testing::Values(OwnerEnd{"Killed", "kill"},
                                           OwnerEnd{"Aborted", "abort"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnkeptCase {
    const char* name;
    // When false, the converter path names a file that does not exist.
    bool converter; // the converter file is there
    const char* why;
    // Expected count of lines in the interpreter's log after two instances.
    int probes; // how often the interpreter was tried for uno
};

class UnkeptOffice : public KeptOffice, public ::testing::WithParamInterface<UnkeptCase> {};

// Without the converter, or with a Python that has no uno, every conversion
// starts a LibreOffice of its own, and says so; the interpreter is tried once.
TEST_P(UnkeptOffice, ConvertsOnceAndSaysWhy) {
    const UnkeptCase& c = GetParam();
    // A real Python that does not look in the folders where Debian keeps uno.
    const QString log = dir.filePath(QStringLiteral("probes"));
    // The wrapper logs its arguments as one line per run, then runs python3 with -S, so site
    // folders are not added to its module path.
    const QString python =
        WriteText(dir.filePath(QStringLiteral("python")),
                  QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\nexec /usr/bin/python3 -S \"$@\"\n")
                      .arg(log)
                      .toLocal8Bit());
    QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString converter =
        c.converter ? FindOfficeConverter() : dir.filePath(QStringLiteral("officeconverter.py"));
    // Precondition: the converter exists exactly when the case says so.
    ASSERT_EQ(QFileInfo(converter).isFile(), c.converter);
    const TablePicture direct = MakeTablePicture(Fods());
    const QString xlsx = Workbook("xlsx");

    OfficeInstance unkept(converter, python);
    EXPECT_FALSE(unkept.keptAvailable());
    EXPECT_TRUE(unkept.keptUnavailableReason().contains(QLatin1String(c.why)))
        << unkept.keptUnavailableReason().toStdString();
    OfficeOptions options;
    options.instance = &unkept;
    // Without a kept process the conversion still succeeds through a one-shot LibreOffice, and
    // detail says why.
    const TablePicture picture = MakeTablePicture(xlsx, options);
    ASSERT_EQ(picture.failure, TableFailure::None) << picture.detail.toStdString();
    EXPECT_EQ(picture.image, direct.image);
    EXPECT_TRUE(
        picture.detail.startsWith(QStringLiteral("LibreOffice ran for this conversion alone: ")));
    EXPECT_TRUE(picture.detail.contains(QLatin1String(c.why))) << picture.detail.toStdString();
    // The one-shot run is not counted as a start and leaves no group behind.
    EXPECT_EQ(unkept.starts(), 0);
    EXPECT_EQ(unkept.processGroup(), 0);

    // A second instance with the same converter and interpreter; one logged run in total means it
    // did not try the interpreter again.
    OfficeInstance again(converter, python);
    EXPECT_FALSE(again.keptAvailable());
    QFile probes(log);
    const int tried = probes.open(QIODevice::ReadOnly) ? int(probes.readAll().count('\n')) : 0;
    EXPECT_EQ(tried, c.probes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnkeptOffice,
    ::testing::Values(UnkeptCase{"ConverterMissing", false, "officeconverter.py is missing", 0},
                      UnkeptCase{"PythonWithoutUno", true, "cannot import uno", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConverterPlace {
    const char* name;
    const char* file; // where the converter is, under a scratch root; null: nowhere
    const char* programFolder;
};

class OfficeConverterPlace : public ::testing::TestWithParam<ConverterPlace> {};

TEST_P(OfficeConverterPlace, IsFoundBesideTheProgram) {
    const ConverterPlace& c = GetParam();
    QTemporaryDir root;
    const QDir r(root.path());
    // The program folder is made in every case; the converter is written only where c.file says.
    QDir().mkpath(r.filePath(QLatin1String(c.programFolder)));
    QString expected;
    if (c.file) {
        expected = r.filePath(QLatin1String(c.file));
        QDir().mkpath(QFileInfo(expected).path());
        WriteText(expected, "#\n");
    }
    // FindOfficeConverter must return the written path, or an empty string when there is none.
    EXPECT_EQ(FindOfficeConverter(r.filePath(QLatin1String(c.programFolder))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OfficeConverterPlace,
    ::testing::Values(ConverterPlace{"BuildTree", "build/bin/officeconverter.py", "build/bin"},
                      ConverterPlace{"Installed", "usr/share/quorlin/officeconverter.py",
                                     "usr/bin"},
                      ConverterPlace{"Nowhere", nullptr, "usr/bin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableFailureText, IsThereInEveryLanguage) {
    TablePicture missing;
    missing.failure = TableFailure::OfficeMissing;
    QSet<QString> texts;
    // Languages 0, 1 and 2: each text names the package to install, and the three texts differ.
    for (int language : {0, 1, 2}) {
        const QString text = TableFailureText(missing, QStringLiteral("a.xls"), language);
        EXPECT_TRUE(text.contains(QStringLiteral("libreoffice-calc-nogui")));
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 3);
}

} // namespace
} // namespace quorlin

// A namespace-scope object handed the GUI application and LED fonts settings of test::Program; the
// tests draw text and images, which Qt needs a QGuiApplication for.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
