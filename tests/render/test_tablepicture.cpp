#include "render/fontmap.h"
#include "render/officeconvert.h"
#include "render/picturerender.h"
#include "render/tabledraw.h"
#include "render/tablesheet.h"
#include "render/tabletemplate.h"
#include "render/tabletopicture.h"
#include "support/testmain.h"
#include "testnames.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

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

QString WriteText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// LibreOffice itself writes the workbook in another format.
QString ConvertWithOffice(const QString& source, const QString& format, const QString& outDir) {
    QTemporaryDir profile;
    QProcess p;
    p.start(
        QStringLiteral("soffice"),
        {QStringLiteral("--headless"),
         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, source});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString out =
        QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
    EXPECT_TRUE(QFileInfo::exists(out)) << p.readAll().toStdString();
    return out;
}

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
    int minX = 1 << 30;
    int maxX = -1;
};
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
    ASSERT_EQ(image.size(), QSize(181, 73));
    const QSet<QRgb> allowed{kWhite, kBlack, kBlue, kRed, kYellow, kGreen};
    for (const QRgb c : Colours(image))
        EXPECT_TRUE(allowed.contains(c)) << std::hex << c;
    // Red edge round row 1; the merged A1:B1 has no line at x 60.
    EXPECT_EQ(image.pixel(0, 10), kRed);
    EXPECT_EQ(image.pixel(30, 0), kRed);
    EXPECT_EQ(image.pixel(100, 10), kRed);
    EXPECT_EQ(image.pixel(180, 10), kRed);
    EXPECT_EQ(image.pixel(60, 3), kBlue);
    EXPECT_EQ(image.pixel(3, 3), kBlue);
    // Row 2's green top line is drawn over row 1's red bottom line.
    EXPECT_EQ(image.pixel(30, 32), kGreen);
    EXPECT_EQ(image.pixel(60, 40), kGreen);
    EXPECT_EQ(image.pixel(30, 52), kGreen);
    EXPECT_EQ(image.pixel(3, 35), kBlack);
    // A3 is unfilled: white, without grid lines.
    EXPECT_EQ(image.pixel(3, 55), kWhite);
    EXPECT_EQ(image.pixel(60, 60), kWhite);

    // Centred title, Chinese text in C1, numbers right-aligned, text left.
    const Ink title = InkIn(image, QRect(1, 1, 98, 30), kYellow);
    EXPECT_GT(title.count, 20);
    EXPECT_LT(std::abs((title.minX + title.maxX) / 2 - 50), 4);
    EXPECT_GT(InkIn(image, QRect(101, 1, 78, 30), kYellow).count, 20);
    const Ink number = InkIn(image, QRect(1, 33, 58, 18), kGreen);
    EXPECT_GT(number.count, 10);
    EXPECT_GE(number.maxX, 52);
    EXPECT_LE(number.minX, 20);
    const Ink seven = InkIn(image, QRect(61, 33, 38, 18), kGreen);
    EXPECT_GE(seven.maxX, 92);
    EXPECT_GT(seven.minX, 65);
    const Ink hi = InkIn(image, QRect(1, 53, 58, 18), kBlack);
    EXPECT_GT(hi.count, 5);
    EXPECT_LE(hi.minX, 6);
}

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
    EXPECT_EQ(sheet.columnWidths, (QList<int>{60, 40, 80}));
    EXPECT_EQ(sheet.rowHeights, (QList<int>{32, 20, 20}));
    ASSERT_EQ(sheet.Rows(), 3);
    EXPECT_EQ(sheet.cells[0][0].text, QStringLiteral("Rates"));
    EXPECT_EQ(sheet.cells[0][0].colSpan, 2);
    EXPECT_TRUE(sheet.cells[0][1].covered);
    EXPECT_EQ(sheet.cells[1][0].text, QStringLiteral("1,234.50"));
    EXPECT_TRUE(sheet.cells[1][0].numeric);
    const TableCellStyle& title = sheet.styles[sheet.cells[0][0].style];
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.points, 12);
    EXPECT_EQ(title.hAlign, TableCellStyle::HAlign::Center);
    EXPECT_EQ(title.left, (TableBorder{TableBorder::Line::Solid, 1, kRed}));
    EXPECT_FALSE(sheet.truncated);
}

TEST_F(TableFiles, DrawsCellsWhereTheSizesSay) {
    const TablePicture picture = MakeTablePicture(Fods());
    ASSERT_EQ(picture.failure, TableFailure::None) << picture.detail.toStdString();
    ExpectWorkbookPicture(picture.image);
}

struct LengthCase {
    const char* name;
    const char* text;
    qreal points;
};
class OdfLength : public ::testing::TestWithParam<LengthCase> {};
TEST_P(OdfLength, ConvertsToPoints) {
    EXPECT_NEAR(OdfLengthPoints(QString::fromLatin1(GetParam().text)), GetParam().points, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(
    Table, OdfLength,
    ::testing::Values(LengthCase{"Inch", "0.5in", 36}, LengthCase{"Cm", "2.54cm", 72},
                      LengthCase{"Mm", "25.4mm", 72}, LengthCase{"Pt", "12pt", 12},
                      LengthCase{"Garbage", "12furlong", -1}, LengthCase{"Negative", "-3pt", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile sizes: spans, repeats and sizes far beyond the limits stay bounded.
TEST(TableLimits, HugeRepeatsAndSizesAreCut) {
    const QByteArray doc = R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">
 <office:automatic-styles>
  <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="900000pt"/></style:style>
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
    EXPECT_LE(sheet.Rows(), kMaxTableRows);
    EXPECT_LE(sheet.Columns(), kMaxTableColumns);
    const QImage image = DrawTable(sheet);
    EXPECT_TRUE(sheet.truncated);
    EXPECT_LE(image.width(), kMaxTableSide);
    EXPECT_LE(image.height(), kMaxTableSide);
    EXPECT_LE(qint64(image.width()) * image.height(), kMaxTablePixels);
}

TEST(TableLimits, NotASpreadsheetIsRefused) {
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

class DeletedWorkbook : public TableFiles, public ::testing::WithParamInterface<const char*> {};

// The workbook is gone (or never was here): the item still shows its table,
// without its first pixel row and column.
TEST_P(DeletedWorkbook, StillRendersFromSavestr) {
    const TablePicture picture = MakeTablePicture(Fods());
    ASSERT_EQ(picture.failure, TableFailure::None);
    TItemParam item;
    item.ItemType = 2;
    item.text = dir.filePath(QStringLiteral("gone.") + QLatin1String(GetParam()));
    item.savestr = picture.savestr;
    item.Width = 200;
    item.Height = 80;
    item.Horizontal = 1;
    item.Vertical = 1;
    item.gammaval = QStringLiteral("3");
    QImage area;
    RenderPictureItem(RenderContext{}, TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0,
                      &area);
    ASSERT_EQ(area.size(), QSize(200, 80));
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 180; ++x)
            ASSERT_EQ(area.pixel(x, y), picture.image.pixel(x + 1, y + 1)) << x << "," << y;
    EXPECT_EQ(area.pixel(190, 10), kBlack);
}
INSTANTIATE_TEST_SUITE_P(Table, DeletedWorkbook, ::testing::Values("xls", "XLSX", "ods"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

// --- Through LibreOffice ----------------------------------------------------

class OfficeFormats : public TableFiles, public ::testing::WithParamInterface<const char*> {};

// LibreOffice writes the workbook as .xls, .xlsx or .ods; each gives the
// picture the workbook itself gives.
TEST_P(OfficeFormats, GiveTheSamePicture) {
    const TablePicture direct = MakeTablePicture(Fods());
    ASSERT_EQ(direct.failure, TableFailure::None);
    QDir(dir.path()).mkdir(QStringLiteral("made"));
    const QString workbook =
        ConvertWithOffice(dir.filePath(QStringLiteral("prices.fods")), QLatin1String(GetParam()),
                          dir.filePath(QStringLiteral("made")));
    TItemParam item;
    QString message;
    ASSERT_TRUE(TableToPicture(item, workbook, OfficeOptions{}, 1, &message))
        << message.toStdString();
    const QImage image = QImage::fromData(QByteArray::fromBase64(item.savestr.toLatin1()), "BMP")
                             .convertToFormat(QImage::Format_RGB32);
    ExpectWorkbookPicture(image);
    EXPECT_EQ(image, direct.image);
}
INSTANTIATE_TEST_SUITE_P(Table, OfficeFormats, ::testing::Values("xls", "xlsx", "ods"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

TEST(NewTable, ReadsBackBlackWithRedLinesAndYellowText) {
    QTemporaryDir dir;
    QString error;
    const QString path = WriteNewTableWorkbook(dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/table1.ods")));
    // A second one never replaces the first.
    EXPECT_TRUE(WriteNewTableWorkbook(dir.path(), &error).endsWith(QStringLiteral("/table2.ods")));

    const OfficeResult converted = ConvertToFlatOds(path, dir.path());
    ASSERT_EQ(converted.failure, OfficeFailure::None) << converted.detail.toStdString();
    QFile file(converted.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TableSheet sheet;
    ASSERT_TRUE(ReadFlatOds(file, &sheet));
    ASSERT_EQ(sheet.Rows(), 9);
    ASSERT_EQ(sheet.Columns(), 7);
    EXPECT_EQ(sheet.rowHeights[0], 1);
    EXPECT_EQ(sheet.columnWidths[0], 1);
    const TableBorder red{TableBorder::Line::Solid, 1, kRed};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) {
            const TableCellStyle& s = sheet.styles[sheet.cells[r][c].style];
            EXPECT_TRUE(s.hasFill && s.fill == kBlack) << r << "," << c;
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
    EXPECT_EQ(Colours(image), (QSet<QRgb>{kBlack, kRed}));
    EXPECT_EQ(image.pixel(1, 5), kRed);
    EXPECT_EQ(image.pixel(10, 1), kRed);
    EXPECT_EQ(image.pixel(10, 10), kBlack);
}

TEST(NewTable, EditOpensTheChosenWorkbookOrANewOne) {
    QTemporaryDir dir;
    RenderContext ctx;
    ctx.ProjectFolder = dir.path();
    WriteText(dir.filePath(QStringLiteral("board.xlsx")), "x");
    const TableEditTarget chosen = PrepareTableEdit(QStringLiteral("board.xlsx"), ctx);
    EXPECT_EQ(chosen.path, dir.filePath(QStringLiteral("board.xlsx")));
    EXPECT_FALSE(chosen.created);
    const TableEditTarget missing = PrepareTableEdit(QStringLiteral("gone.xls"), ctx);
    EXPECT_TRUE(missing.path.isEmpty());
    EXPECT_TRUE(missing.message.contains(QStringLiteral("gone.xls")));
    for (const QString& box : {QString(), QStringLiteral("/pictures/logo.bmp")}) {
        const TableEditTarget fresh = PrepareTableEdit(box, ctx);
        EXPECT_TRUE(fresh.created);
        EXPECT_EQ(QFileInfo(fresh.path).absolutePath(), dir.path());
    }
}

// --- Failures: message, and the item as it was ------------------------------

struct FailureCase {
    const char* name;
    enum { NoOffice, Damaged, Slow } what;
    const char* expect; // in the English message
};

class TableFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TableFailures, LeaveTheItemUnchangedWithAClearMessage) {
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    QString workbook = dir.filePath(QStringLiteral("board.xlsx"));
    OfficeOptions options;
    const QString empty = dir.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(empty);
    options.searchPath = empty;
    if (c.what == FailureCase::Damaged) {
        options.searchPath = QString();
        // A zip that ends in its middle.
        WriteText(workbook,
                  QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(300, '\x5A'));
    } else {
        WriteText(workbook, QByteArray("PK"));
    }
    if (c.what == FailureCase::Slow) {
        // A LibreOffice that never finishes, with a child of its own as the
        // real one has.
        const QString fake = WriteText(QDir(empty).filePath(QStringLiteral("soffice")),
                                       "#!/bin/sh\nsleep 300 &\nsleep 300\n");
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        options.timeoutMs = 700;
    }

    TItemParam item;
    item.ItemType = 2;
    item.Width = 64;
    item.Height = 32;
    item.text = QStringLiteral("old.xls");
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

TEST(TableFailureText, IsThereInEveryLanguage) {
    TablePicture missing;
    missing.failure = TableFailure::OfficeMissing;
    QSet<QString> texts;
    for (int language : {0, 1, 2}) {
        const QString text = TableFailureText(missing, QStringLiteral("a.xls"), language);
        EXPECT_TRUE(text.contains(QStringLiteral("libreoffice-calc-nogui")));
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 3);
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
