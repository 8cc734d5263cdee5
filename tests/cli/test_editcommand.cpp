/*
 * Runs quorlin-cli's edit command as a child process on a private copy of the welcome example and
 * checks the project it leaves behind. Welcome copies the project and its bitmap into a temporary
 * folder and finds the 1-based page, area and item options of the first text item and the first
 * picture item. Edit passes those options, together with the options under test, to Cli, which
 * also reports sanitizer output and turns a crash into code -1. Successful edits are checked by
 * reading the project back, and refused ones by comparing the file byte for byte with its earlier
 * state. Several tests change the UTF-16 project text directly through Utf16Text and PutUtf16.
 */
#include "model/limits.h"
#include "model/projectfile.h"
#include "render/rtfreader.h"
#include "support/childprocess.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <vector>

using namespace quorlin;

namespace {

const QString kExamples = QStringLiteral(QUORLIN_TEST_DATA "/../../examples/");
const QString kPictures = QStringLiteral(QUORLIN_TEST_DATA "/pictures/");

// code stays -1 when the CLI did not finish within the wait or crashed; out and err hold the raw
// bytes of the two streams.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// Waits at most waitMs, which is 30 s unless given. A longer run returns code -1 with empty
// output, and QProcess's destructor then kills the child.
CliRun Cli(const QStringList& args, int waitMs = 30000) {
    QProcess p;
    p.setProcessEnvironment(quorlin::test::ChildEnvironment());
    p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-cli"), args);
    CliRun r;
    if (!p.waitForFinished(waitMs))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    quorlin::test::ExpectNoSanitizerReport(
        p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), r.err);
    // A crash is never a refusal: its code would read as one.
    if (!quorlin::test::ExpectNoCrash(
            p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), r.err))
        r.code = -1;
    return r;
}

// A missing or unreadable file gives an empty array, so a vanished project compares unequal to any
// non-empty earlier bytes.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The welcome example in a folder of the test's own, with the 1-based
// address options of its first text item and its first picture item.
struct Welcome {
    // Owns the temporary folder; the copies are removed with the Welcome object.
    QTemporaryDir dir;
    QString project;
    QStringList text;
    QStringList picture;

    // The bitmap is copied beside the project under its own name. Failures here are EXPECTs, so a
    // failed copy is reported and the constructor still runs to the end.
    Welcome() {
        project = dir.filePath(QStringLiteral("welcome.qn3"));
        EXPECT_TRUE(QFile::copy(kExamples + QStringLiteral("welcome.qn3"), project));
        EXPECT_TRUE(QFile::copy(kExamples + QStringLiteral("welcome.bmp"),
                                dir.filePath(QStringLiteral("welcome.bmp"))));
        const ProjectReadResult r = ReadProjectFile(project);
        EXPECT_TRUE(r.ok);
        const TGroupParam& g = r.project.groups[0];
        // Items are visited page by page and area by area in stored order. Type 1 counts as text
        // and any other type as picture, and only the first of each is kept. Example: a text item
        // at page index 0, area index 1 and item index 2 gives --page 1 --area 2 --item 3.
        for (int p = 0; p < g.pages.size(); ++p)
            for (int a = 0; a < g.pages[p].areas.size(); ++a)
                for (int i = 0; i < g.pages[p].areas[a].items.size(); ++i) {
                    QStringList& at = g.pages[p].areas[a].items[i].ItemType == 1 ? text : picture;
                    if (at.isEmpty())
                        at = {QStringLiteral("--page"), QString::number(p + 1),
                              QStringLiteral("--area"), QString::number(a + 1),
                              QStringLiteral("--item"), QString::number(i + 1)};
                }
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(picture.isEmpty());
    }
    // Reads the project from disk anew on each call. at must have the layout built above, with the
    // page, area and item numbers at positions 1, 3 and 5; each is turned back into a 0-based
    // index.
    TItemParam Item(const QStringList& at) const {
        const ProjectReadResult r = ReadProjectFile(project);
        return r.project.groups[0]
            .pages[at[1].toInt() - 1]
            .areas[at[3].toInt() - 1]
            .items[at[5].toInt() - 1];
    }
    // Builds "edit <project> <address options> <options>" and runs it through Cli.
    CliRun Edit(const QStringList& at, const QStringList& options) const {
        return Cli(QStringList{QStringLiteral("edit"), project} + at + options);
    }
};

// The cursor selects the first character, so charFormat gives that character's format rather than
// the block's; plain receives the whole text.
QTextCharFormat FirstCharFormat(const QString& rtf, QString* plain) {
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    *plain = doc.toPlainText();
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return c.charFormat();
}

TEST(CliEdit, TextKeepsTheItemsFontAndColourAndTheRestOfTheProject) {
    Welcome w;
    const TItemParam before = w.Item(w.text);
    QString oldPlain;
    const QTextCharFormat oldFormat = FirstCharFormat(before.text, &oldPlain);
    // The new text has a line break and non-Latin characters, so both must survive the RTF stored
    // in the item.
    const CliRun r = w.Edit(w.text, {QStringLiteral("--text"), QStringLiteral("PRICE 1.99\n今日")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const TItemParam after = w.Item(w.text);
    QString plain;
    const QTextCharFormat format = FirstCharFormat(after.text, &plain);
    EXPECT_EQ(plain, QStringLiteral("PRICE 1.99\n今日"));
    EXPECT_EQ(format.foreground().color(), oldFormat.foreground().color());
    EXPECT_EQ(format.fontFamilies(), oldFormat.fontFamilies());
    EXPECT_EQ(format.fontPointSize(), oldFormat.fontPointSize());
    // Effect, speed and stay were not given, so they must stay unchanged.
    EXPECT_EQ(std::tuple(after.ShowMode, after.ShowSpeed, after.ShowTime),
              std::tuple(before.ShowMode, before.ShowSpeed, before.ShowTime));
    // The picture item is untouched.
    EXPECT_EQ(w.Item(w.picture).text, Welcome().Item(w.picture).text);
}

TEST(CliEdit, PictureEffectSpeedAndStay) {
    Welcome w;
    const QString gif = kPictures + QStringLiteral("delays055.gif");
    const CliRun r =
        w.Edit(w.picture, {QStringLiteral("--picture"), gif, QStringLiteral("--effect"),
                           QStringLiteral("3"), QStringLiteral("--speed"), QStringLiteral("5"),
                           QStringLiteral("--stay"), QStringLiteral("9")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const TItemParam item = w.Item(w.picture);
    // The stored path is the cleaned form of the path given.
    EXPECT_EQ(item.text, QDir::cleanPath(gif));
    // Only the low seven bits of ShowMode are compared with the effect.
    EXPECT_EQ(item.ShowMode & 127, 3);
    EXPECT_EQ(item.ShowSpeed, 5);
    EXPECT_EQ(item.ShowTime, 9);
    EXPECT_GT(item.txtPageCount, 0) << "the frames were counted";
    EXPECT_FALSE(item.GifFrameStr.isEmpty());
}

// A flat workbook is read without LibreOffice, and a table cut to the picture
// limits is reported as the window reports it, naming what is left out.
TEST(CliEdit, TableCutToTheLimitsNamesTheRowsLeftOut) {
    Welcome w;
    QByteArray rows;
    // 200 rows of one string cell each, all using the 100 pt row style "ro" defined below.
    for (int r = 1; r <= 200; ++r)
        rows += "<table:table-row table:style-name=\"ro\"><table:table-cell "
                "office:value-type=\"string\"><text:p>" +
                QByteArray::number(r) + "</text:p></table:table-cell></table:table-row>\n";
    const QString workbook = w.dir.filePath(QStringLiteral("tall.fods"));
    {
        QFile f(workbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0">
<office:automatic-styles><style:style style:name="ro" style:family="table-row"><style:table-row-properties style:row-height="100pt"/></style:style></office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Tall">
)" + rows + "</table:table></office:spreadsheet></office:body></office:document>\n");
    }
    const CliRun r = w.Edit(w.picture, {QStringLiteral("--table"), workbook});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The flat workbook is read directly, so the output must not mention LibreOffice.
    EXPECT_FALSE(r.out.contains("LibreOffice")) << r.out.toStdString();
    // 100 pt rows are 133 px: 61 fit the 8192-pixel side.
    EXPECT_TRUE(r.err.contains("62\xE2\x80\x93"
                               "200"))
        << r.err.toStdString();
    const TItemParam item = w.Item(w.picture);
    EXPECT_EQ(item.text, workbook);
    const QImage picture = QImage::fromData(QByteArray::fromBase64(item.savestr.toLatin1()), "BMP");
    // 61 rows of 133 px make 8113 px, and the expected height adds 1 + 1 to give 8115. A 62nd row
    // would give 8248, over the 8192-pixel side.
    EXPECT_EQ(picture.height(), 1 + 1 + 61 * 133);
}

// A project just under the size the reader takes: an edit that would carry it
// over is refused, and the file keeps every byte.
TEST(CliEdit, AnEditThatWouldMakeTheProjectUnreadableIsRefused) {
    Welcome w;
    // Widens ASCII to UTF-16 little-endian by putting a zero after each byte, to match the file's
    // encoding of these markers.
    const auto utf16 = [](const char* text) {
        QByteArray out;
        for (const char* c = text; *c; ++c)
            out += QByteArray(1, *c) + '\0';
        return out;
    };
    const QByteArray small = Bytes(w.project);
    const QByteArray marker = utf16("<savestr/>");
    // The example's empty savestr element is where the filler goes.
    const qsizetype at = small.indexOf(marker);
    ASSERT_GT(at, 0);
    // room counts filler characters: half the bytes left under the limit, less 200. Replacing
    // "<savestr/>" with "<savestr>" and "</savestr>" adds 18 bytes, so the file ends about 382
    // bytes under kMaxProjectFileBytes. The 3000-character text below then carries it over the
    // limit.
    const qsizetype room = (kMaxProjectFileBytes - small.size()) / 2 - 200;
    QByteArray grown = small.left(at) + utf16("<savestr>");
    grown.reserve(kMaxProjectFileBytes);
    const qsizetype start = grown.size();
    // The filler is zero-filled first, then every even byte is set to 'Q', giving room UTF-16 'Q'
    // characters.
    grown.resize(start + 2 * room, '\0');
    for (qsizetype i = start; i < grown.size(); i += 2)
        grown[i] = 'Q';
    grown += utf16("</savestr>") + small.mid(at + marker.size());
    ASSERT_LE(grown.size(), kMaxProjectFileBytes);
    {
        QFile f(w.project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(grown), grown.size());
    }
    // The wait is raised to 280 s for an edit of a project this large.
    const CliRun r = Cli(QStringList{QStringLiteral("edit"), w.project} + w.text +
                             QStringList{QStringLiteral("--text"), QString(3000, QLatin1Char('x'))},
                         280000);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("256.")) << r.err.toStdString();
    EXPECT_TRUE(Bytes(w.project) == grown);
}

// code is 1 for a refused edit and 2 for options the command rejects as usage.
struct Refusal {
    const char* name;
    bool onPicture; // the address of the picture item, else of the text item
    std::vector<const char*> options;
    const char* reason; // what the message must say
    int code = 1;
};

// Lets gtest show a case by its name in messages instead of dumping its bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class CliEditRefusal : public ::testing::TestWithParam<Refusal> {};

// Every refusal: its reason, a non-zero exit, and the project file byte for byte as it was.
TEST_P(CliEditRefusal, LeavesTheProjectUntouched) {
    const Refusal& c = GetParam();
    Welcome w;
    const QByteArray before = Bytes(w.project);
    // A named pipe nobody writes to: opening it for reading would wait forever.
    const QString fifo = w.dir.filePath(QStringLiteral("pipe"));
    // A read that blocked on this pipe would run into Cli's 30 s wait and return code -1, so the
    // case would fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList options;
    // $PROJECT and $FIFO in a case's options become this test's project and pipe paths.
    for (const char* o : c.options)
        options << QString::fromUtf8(o)
                       .replace(QStringLiteral("$PROJECT"), w.project)
                       .replace(QStringLiteral("$FIFO"), fifo);
    // An address option of the case replaces the item's own.
    QStringList at = c.onPicture ? w.picture : w.text;
    // at holds option and value pairs, and any pair whose option the case also gives is removed.
    // Example: NoSuchItem gives --item 99, so the item's own --item pair goes while --page and
    // --area stay.
    for (qsizetype i = 0; i + 1 < at.size();)
        if (options.contains(at[i]))
            at.remove(i, 2);
        else
            i += 2;
    const CliRun r = w.Edit(at, options);
    EXPECT_EQ(r.code, c.code) << r.out.toStdString();
    // A refusal must say something on standard error.
    EXPECT_FALSE(r.err.trimmed().isEmpty());
    EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
    EXPECT_EQ(Bytes(w.project), before);
}

// Only IndexNotANumber and OptionWithoutValue exit 2; the others take the default of 1. Passing
// the project file as RTF or as a picture gives a file that is neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliEditRefusal,
    ::testing::Values(
        Refusal{"NoSuchGroup", false, {"--group", "9", "--text", "x"}, "there is no group 9"},
        Refusal{"NoSuchItem", false, {"--item", "99", "--text", "x"}, "there is no item 99"},
        Refusal{"IndexNotANumber", false, {"--item", "two", "--text", "x"}, "--item two", 2},
        Refusal{"TextOnAPicture", true, {"--text", "x"}, "the item is not a text item"},
        Refusal{"PictureOnAText",
                false,
                {"--picture", QUORLIN_TEST_DATA "/pictures/delays055.gif"},
                "the item is not a picture item"},
        Refusal{"EffectOutOfRange", false, {"--effect", "22"}, "--effect must be 0 to 21: 22"},
        Refusal{"SpeedZero", false, {"--speed", "0"}, "--speed must be 1 to 16: 0"},
        Refusal{"StayBeyondOneByte", false, {"--stay", "256"}, "--stay must be 0 to 255: 256"},
        Refusal{"SpeedNotANumber", false, {"--speed", "fast"}, "--speed must be 1 to 16: fast"},
        Refusal{"MissingRtfFile",
                false,
                {"--rtf", "/nonexistent/a.rtf"},
                "cannot read: /nonexistent/a.rtf"},
        Refusal{"RtfThatIsNoRtf", false, {"--rtf", "$PROJECT"}, "not an RTF file: "},
        Refusal{"PictureThatIsNoPicture",
                true,
                {"--picture", "$PROJECT"},
                "not a BMP, JPEG, PNG or GIF picture: "},
        Refusal{"TextAndRtf",
                false,
                {"--text", "x", "--rtf", "$PROJECT"},
                "--text and --rtf exclude each other"},
        Refusal{"NothingToChange", false, {}, "nothing to change"},
        Refusal{
            "RtfFromADevice", false, {"--rtf", "/dev/zero"}, "\"/dev/zero\" is not a regular file"},
        Refusal{"RtfFromAPipe", false, {"--rtf", "$FIFO"}, "/pipe\" is not a regular file"},
        Refusal{"PictureFromAPipe", true, {"--picture", "$FIFO"}, "/pipe\" is not a regular file"},
        Refusal{"TableFromAPipe", true, {"--table", "$FIFO"}, "/pipe\" is not a regular file"},
        Refusal{"RtfFromAFolder", false, {"--rtf", "/tmp"}, "\"/tmp\" is not a regular file"},
        Refusal{"OptionWithoutValue", false, {"--speed"}, "usage: quorlin-cli edit", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Drops the two-byte mark and reads the rest as UTF-16 units; the halving drops an odd trailing
// byte.
QString Utf16Text(const QByteArray& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// Writes the FF FE mark and then the text's units; the file closes when f goes out of scope. A
// failed ASSERT here returns from this helper only.
void PutUtf16(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// An item beyond the stored count would be dropped by a rewrite: the edit is
// refused, naming it, and the file stays as it was.
TEST(CliEdit, ProjectWithAnItemBeyondTheCountIsNotRewritten) {
    Welcome w;
    QString text = Utf16Text(Bytes(w.project));
    // The extra item goes before the first </ItemScr>, so it lies past the stored item count.
    const qsizetype at = text.indexOf(QStringLiteral("</ItemScr>"));
    ASSERT_GE(at, 0);
    text.insert(at, QStringLiteral("<Item><ItemName>beyond</ItemName></Item>"));
    PutUtf16(w.project, text);
    const QByteArray before = Bytes(w.project);
    const CliRun r = w.Edit(w.text, {QStringLiteral("--stay"), QStringLiteral("7")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    // The refusal must say that nothing was written and mention the items.
    EXPECT_TRUE(r.err.contains("Nothing was written.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("items")) << r.err.toStdString();
    EXPECT_EQ(Bytes(w.project), before);
}

// Elements this program does not know are kept by an edit.
TEST(CliEdit, UnknownElementsSurviveAnEdit) {
    Welcome w;
    QString text = Utf16Text(Bytes(w.project));
    // One unknown element goes into the first page and one into the first item; after the stay
    // edit, both copies must still be present.
    for (const char* end : {"</Page>", "</Item>"}) {
        const qsizetype at = text.indexOf(QLatin1String(end));
        ASSERT_GE(at, 0);
        text.insert(at, QStringLiteral("<Sensor id=\"3\"><Limit>40</Limit></Sensor>"));
    }
    PutUtf16(w.project, text);
    const CliRun r = w.Edit(w.text, {QStringLiteral("--stay"), QStringLiteral("7")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(w.Item(w.text).ShowTime, 7);
    EXPECT_EQ(Utf16Text(Bytes(w.project))
                  .count(QStringLiteral("<Sensor id=\"3\"><Limit>40</Limit></Sensor>")),
              2);
}

// A project holding a table is a fixed point from the edit on: reading and
// saving it again gives the bytes the edit wrote, and so does a second edit.
TEST(CliEdit, ProjectHoldingATableIsAFixedPoint) {
    Welcome w;
    const QString workbook = w.dir.filePath(QStringLiteral("prices.fods"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_TEST_DATA "/tables/prices.fods"), workbook));
    CliRun r = w.Edit(w.picture, {QStringLiteral("--table"), workbook});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray edited = Bytes(w.project);
    ASSERT_FALSE(w.Item(w.picture).savestr.isEmpty());
    ProjectReadResult first = ReadProjectFile(w.project);
    ASSERT_TRUE(first.ok);
    // A read without warnings shows that nothing in the edited file was dropped or guessed.
    EXPECT_TRUE(first.warnings.isEmpty()) << first.warnings.join(QLatin1Char('\n')).toStdString();
    const QByteArray once = SerializeProject(first.project);
    // Serializing the read project must give exactly the bytes the edit wrote.
    EXPECT_EQ(once, edited);
    const ProjectReadResult second = ParseProjectDocument(once);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(SerializeProject(second.project), once);
    // Two identical edits in a row; afterwards, reading and saving must still reproduce the file.
    r = w.Edit(w.picture, {QStringLiteral("--stay"), QStringLiteral("7")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = w.Edit(w.picture, {QStringLiteral("--stay"), QStringLiteral("7")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray again = Bytes(w.project);
    EXPECT_EQ(SerializeProject(ReadProjectFile(w.project).project), again);
}

} // namespace

const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
