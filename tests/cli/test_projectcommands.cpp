/*
 * Runs the quorlin-cli binary as a child process and checks its project commands end to end: dump
 * to JSON, resave, writing language files, filling an item from a workbook, and the help for each
 * command and for the overview. Each test prepares input in a temporary folder, calls Cli, which
 * collects the exit code and both output streams, and then inspects the output or the files left
 * behind. Runs that fail must leave an existing project byte for byte as it was. kCommands is
 * shared by the per-command help test and the check that the overview lists exactly those
 * commands.
 */
#include "lang/inifile.h"
#include "model/projectfile.h"
#include "support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// A code of -1 never comes from the binary; Cli leaves it for a run that timed out and sets it for
// one that crashed.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// The child gets the test environment minus each name in unset; an empty workingFolder leaves the
// working directory inherited.
CliRun Cli(const QStringList& args, const QString& workingFolder = {},
           const QStringList& unset = {}) {
    QProcess p;
    QProcessEnvironment env = quorlin::test::ChildEnvironment();
    for (const QString& name : unset)
        env.remove(name);
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-cli"), args);
    CliRun r;
    // After 30 seconds the run counts as failed: code -1 and both streams empty.
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // Sanitizer findings on stderr fail the test, labelled with the full command line.
    quorlin::test::ExpectNoSanitizerReport(
        p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), r.err);
    // A crash is never a refusal: its code would read as one.
    if (!quorlin::test::ExpectNoCrash(
            p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), r.err))
        r.code = -1;
    return r;
}

} // namespace

// Field names in the JSON are the record names, nested Group, Page, ItemScr, Item, Clock; the
// values checked include a non-ASCII group name, a negative item x of -8 and five card types.
TEST(CliProject, DumpPrintsEveryRecordUnderItsFieldNames) {
    const CliRun r = Cli(
        {QStringLiteral("dump"), QStringLiteral(QUORLIN_TEST_DATA "/projects/windows-made.qn3")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    const QJsonObject group = root[QStringLiteral("Group")].toArray()[0].toObject();
    EXPECT_EQ(group[QStringLiteral("GroupName")].toString(), QStringLiteral("屏组1"));
    EXPECT_EQ(group[QStringLiteral("width")].toInt(), 256);
    const QJsonObject screen = group[QStringLiteral("Screen")].toArray()[0].toObject();
    EXPECT_EQ(screen[QStringLiteral("ScrSendParam")].toObject()[QStringLiteral("ScrIP")].toString(),
              QStringLiteral("127.0.0.2"));
    const QJsonObject item = group[QStringLiteral("Page")]
                                 .toArray()[0]
                                 .toObject()[QStringLiteral("ItemScr")]
                                 .toArray()[0]
                                 .toObject()[QStringLiteral("Item")]
                                 .toArray()[0]
                                 .toObject();
    EXPECT_EQ(item[QStringLiteral("scrx")].toInt(), -8);
    EXPECT_EQ(item[QStringLiteral("Clock")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("PointDateTimeText")]
                  .toString(),
              QStringLiteral("2026-12-31 23:59:59"));
    EXPECT_EQ(root[QStringLiteral("CardTypes")].toObject()[QStringLiteral("count")].toInt(), 5);
}

// Both files are read back through ReadProjectFile and only their groups are compared, so
// byte-level differences between the two files are allowed.
TEST(CliProject, ResaveWritesAProjectThatReadsTheSame) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.qn3"));
    const QString in = QStringLiteral(QUORLIN_TEST_DATA "/projects/windows-made.qn3");
    const CliRun r = Cli({QStringLiteral("resave"), in, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ProjectReadResult a = ReadProjectFile(in);
    const ProjectReadResult b = ReadProjectFile(out);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.project.groups, b.project.groups);
}

// A file cut off inside its XML and a file that does not exist must both fail, name the path on
// stderr and print nothing on stdout.
TEST(CliProject, BadFilesExitNonZeroWithTheReadersMessage) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.qn3"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Setting><Group>");
    f.close();
    for (const QString& path : {bad, dir.filePath(QStringLiteral("missing.qn3"))}) {
        const CliRun r = Cli({QStringLiteral("dump"), path});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(path.toUtf8())) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // An unknown command is a usage error, code 2, unlike the unreadable files above.
    EXPECT_EQ(Cli({QStringLiteral("frobnicate")}).code, 2);
}

TEST(CliProject, LanguageFilesWritesTheFilesAndTheLanguageMenu) {
    QTemporaryDir dir;
    // --with-traditional adds the third language, so three language files appear together with the
    // menu file.
    const CliRun r =
        Cli({QStringLiteral("language-files"), dir.path(), QStringLiteral("--with-traditional")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(f)))) << f;
    QFile settings(dir.filePath(QStringLiteral("Quorlin.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray s = settings.readAll();
    EXPECT_TRUE(s.contains("LanCount=3"));
    EXPECT_TRUE(s.contains("LanStr2=English"));
    // The program's own additions, in each language's code page.
    const struct {
        const char* file;
        CodePage cp;
        const char16_t* undo;
    } own[] = {{"1.ini", CodePage::Gbk, u"撤销"},
               {"2.ini", CodePage::Gbk, u"Undo"},
               {"3.ini", CodePage::Big5, u"復原"}};
    // Each language file is read in its own code page, GBK for the first two and Big5 for the
    // third, and must hold the program's own entry for undo in the Own section.
    for (const auto& o : own) {
        IniDocument ini(o.cp);
        ASSERT_TRUE(ini.Load(dir.filePath(QLatin1String(o.file))));
        EXPECT_EQ(ini.Value(QStringLiteral("Own"), QStringLiteral("window.undo")),
                  QString::fromUtf16(o.undo))
            << o.file;
    }
}

namespace {

// A group with one page, one area and a picture item, then a text item.
QString WriteTableProject(const QTemporaryDir& dir) {
    // The picture item comes first, so --item 1 names it and --item 2 names the text item;
    // ShowMode 3 is set so the test can see the edit keep it.
    TProject project;
    TGroupParam g;
    g.GroupName = QStringLiteral("G");
    g.width = 128;
    g.height = 64;
    TPageParam p;
    p.Width = 128;
    p.Height = 64;
    TItemScrParam a;
    a.Width = 128;
    a.Height = 64;
    TItemParam picture;
    picture.ItemName = QStringLiteral("Board");
    picture.ItemType = 2;
    picture.Width = 128;
    picture.Height = 64;
    picture.ShowMode = 3;
    a.items.append(picture);
    TItemParam text;
    text.ItemName = QStringLiteral("Words");
    text.ItemType = 1;
    a.items.append(text);
    p.areas.append(a);
    g.pages.append(p);
    project.groups.append(g);
    const QString path = dir.filePath(QStringLiteral("board.qn3"));
    QString error;
    // EXPECT and not ASSERT, because a test helper that returns a value cannot use ASSERT; the
    // path is returned even when the write failed.
    EXPECT_TRUE(WriteProjectFile(project, path, &error)) << error.toStdString();
    return path;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // An unreadable or missing file reads as empty bytes, so a before-and-after comparison still
    // runs.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CliEditTable, MakesTheItemsTablePictureAndSaves) {
    QTemporaryDir dir;
    const QString project = WriteTableProject(dir);
    // A flat OpenDocument workbook is read without LibreOffice.
    const QString workbook = dir.filePath(QStringLiteral("t.fods"));
    QFile f(workbook);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A single-cell sheet holding 1.25, enough to give the table a size.
    f.write(R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table><table:table-row><table:table-cell><text:p>1.25</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document>)");
    f.close();

    // Without --item the first item, the picture, takes the table.
    const CliRun r = Cli({QStringLiteral("edit"), project, QStringLiteral("--table"), workbook});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ProjectReadResult read = ReadProjectFile(project);
    ASSERT_TRUE(read.ok);
    const TItemParam& item = read.project.groups[0].pages[0].areas[0].items[0];
    // The item keeps the workbook's path as its text, and its show mode is untouched.
    EXPECT_EQ(item.text, workbook);
    EXPECT_EQ(item.ShowMode, 3);
    // Default column and row: 64 pt by 12.8 pt, plus the closing boundary and
    // the white row and column in front that the item leaves out.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(item.savestr.toLatin1()), "BMP");
    EXPECT_EQ(picture.size(), QSize(87, 19));
}

// The workbook file name and the value passed to --item, as text.
struct EditFailureCase {
    const char* name;
    const char* table;
    const char* item;
};
class CliEditTableFailure : public ::testing::TestWithParam<EditFailureCase> {};

// Each case must exit with 1 and a message, and the project's bytes must match those read before
// the run.
TEST_P(CliEditTableFailure, LeavesTheProjectAsItWas) {
    QTemporaryDir dir;
    const QString project = WriteTableProject(dir);
    const QByteArray before = FileBytes(project);
    const CliRun r = Cli({QStringLiteral("edit"), project, QStringLiteral("--table"),
                          dir.filePath(QLatin1String(GetParam().table)), QStringLiteral("--item"),
                          QLatin1String(GetParam().item)});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(FileBytes(project), before);
}

// Every case names a workbook that does not exist; the item is the picture, the text item or one
// past the end.
INSTANTIATE_TEST_SUITE_P(Cli, CliEditTableFailure,
                         ::testing::Values(EditFailureCase{"MissingWorkbook", "gone.xlsx", "1"},
                                           EditFailureCase{"TextItem", "gone.xlsx", "2"},
                                           EditFailureCase{"NoSuchItem", "gone.xlsx", "9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// `quorlin-cli COMMAND --help` explains COMMAND and succeeds, for every command
// of the overview; nothing is read, written or sent.
class CliHelp : public ::testing::TestWithParam<const char*> {};

// Used both for the per-command help cases and as the exact set the overview must list.
const char* const kCommands[] = {
    "dump",       "resave",     "language-files", "render",  "power",    "time",
    "brightness", "schedule",   "params",         "network", "screen",   "param-password",
    "send",       "export-usb", "edit",           "preview", "discover", "new",
    "add",        "remove"};

// The empty temporary folder is the working directory, so any file help wrote would show up there;
// both spellings of the option are tried.
TEST_P(CliHelp, PrintsTheCommandsUsageAndSucceeds) {
    QTemporaryDir dir;
    for (const char* help : {"--help", "-h"}) {
        const CliRun r = Cli({QLatin1String(GetParam()), QLatin1String(help)}, dir.path());
        EXPECT_EQ(r.code, 0) << help << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("usage: quorlin-cli " + QByteArray(GetParam())))
            << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "help wrote something";
}

// Parameter names may hold only letters, digits and underscores, so "language-files" becomes
// "languagefiles".
INSTANTIATE_TEST_SUITE_P(Cli, CliHelp, ::testing::ValuesIn(kCommands), [](const auto& info) {
    std::string name = info.param;
    std::erase(name, '-');
    return name;
});

TEST(CliHelp, OverviewListsExactlyTheCommands) {
    const CliRun r = Cli({QStringLiteral("--help")});
    ASSERT_EQ(r.code, 0);
    QStringList listed;
    // A command line of the overview is indented two spaces and starts with a lowercase letter; "
    // dump FILE" yields "dump", and a line with no later space yields the rest of the line.
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("  ") && line.size() > 2 && line[2] >= 'a' && line[2] <= 'z')
            listed.append(QString::fromLatin1(line.mid(2, line.indexOf(' ', 2) - 2)));
    // A command named on more than one line counts once, and both lists are sorted so order does
    // not matter.
    listed.removeDuplicates();
    QStringList expected;
    for (const char* c : kCommands)
        expected.append(QLatin1String(c));
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

// An ordinary run says only what the command has to say, even where the
// toolkit would note its own set-up (no XDG_RUNTIME_DIR, as under sudo or
// in a service).
TEST(CliHelp, OrdinaryRunPrintsNoToolkitNotes) {
    QTemporaryDir dir;
    // The child runs without XDG_RUNTIME_DIR or QT_LOGGING_RULES, and stderr must still be empty
    // after a successful render.
    const CliRun r = Cli(
        {QStringLiteral("render"), QStringLiteral(QUORLIN_TEST_DATA "/projects/windows-made.qn3"),
         QStringLiteral("--out"), dir.path()},
        dir.path(), {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("QT_LOGGING_RULES")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}
