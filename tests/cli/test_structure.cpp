// quorlin-cli new, add and remove: a project built and taken apart by a
// script, and every refusal leaving the file as it was.
#include "support/simprocess.h"

#include "model/projectfile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A project folder of the test's own with a picture and a flat workbook for
// the items to show.
struct Folder {
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("p.qn3"));
    QString picture = dir.filePath(QStringLiteral("red.png"));
    QString workbook = dir.filePath(QStringLiteral("t.fods"));

    Folder() {
        QImage red(32, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        EXPECT_TRUE(red.save(picture));
        QFile f(workbook);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0">
<office:body><office:spreadsheet><table:table table:name="T"><table:table-row>
<table:table-cell office:value-type="string"><text:p>A1</text:p></table:table-cell>
</table:table-row></table:table></office:spreadsheet></office:body></office:document>
)");
    }
    // `command` with the project after its kind ("add page" -> add page FILE),
    // %P and %W standing for the picture and the workbook.
    CliRun Run(const char* command) const {
        QStringList args = Words(command);
        for (QString& a : args) {
            if (a == QLatin1String("%P"))
                a = picture;
            else if (a == QLatin1String("%W"))
                a = workbook;
        }
        args.insert(args.first() == QLatin1String("new") ? 1 : 2, project);
        return RunCli(args);
    }
    TProject Read() const {
        const ProjectReadResult r = ReadProjectFile(project);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.project;
    }
};

// The shape of a project: per group its screens, then per page its areas'
// item types, a clock-carrying item as 'c' ("2s|tp,c" = 2 screens, one page
// of two areas, a text and a picture item in the first).
std::string Shape(const TProject& p) {
    std::string out;
    for (const TGroupParam& g : p.groups) {
        out += (out.empty() ? "" : " ") + std::to_string(g.ScrCount()) + "s";
        for (const TPageParam& page : g.pages) {
            out += "|";
            for (int a = 0; a < page.areas.size(); ++a) {
                out += a ? "," : "";
                for (const TItemParam& it : page.areas[a].items)
                    out += it.ClockCount() > 0 ? 'c' : it.ItemType == 1 ? 't' : 'p';
            }
        }
    }
    return out;
}

} // namespace

// Every step as the window makes it, on the file in between: the shape after
// each step is what the window's tree would show.
TEST(CliStructure, BuildsAndTakesApartAProjectStepByStep) {
    Folder f;
    const struct {
        const char* command;
        const char* shape;
    } steps[] = {
        {"new", ""},
        {"add group", "1s"},
        {"add screen", "2s"},
        {"add page --template 2", "2s|,"},
        // After page 1: the new whole-page layout becomes page 2.
        {"add page --page 1 --template 1", "2s|,|"},
        {"add area --page 2 --split left-right", "2s|,|,"},
        {"add item --page 2 --area 2 --type text --text HELLO", "2s|,|,t"},
        {"add item --page 2 --area 2 --type picture --picture %P", "2s|,|,tp"},
        {"add item --page 2 --area 2 --item 1 --type table --table %W", "2s|,|,tpp"},
        // A clock goes on a new first text item of the area.
        {"add item --page 2 --area 2 --type clock --clock two-lines", "2s|,|,ctpp"},
        {"remove clock --page 2 --area 2 --item 1 --field 2", "2s|,|,ctpp"},
        {"remove clock --page 2 --area 2 --item 1 --field 1", "2s|,|,ttpp"},
        {"remove item --page 2 --area 2 --item 4", "2s|,|,ttp"},
        {"remove area --page 2 --area 1", "2s|,|ttp"},
        {"remove page --page 1", "2s|ttp"},
        {"remove screen --screen 1", "1s|ttp"},
        {"remove group --group 1", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        const CliRun r = f.Run(step.command);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(Shape(f.Read()), step.shape);
    }
}

TEST(CliStructure, ItemsHoldTheirContentAndTemplatesTheirBorders) {
    Folder f;
    for (const char* c :
         {"new", "add group", "add page --template 16",
          "add item --area 3 --type text --text HELLO", "add item --area 3 --type table --table %W",
          "add item --area 3 --type picture --picture %P"})
        ASSERT_EQ(f.Run(c).code, 0) << c;
    const TPageParam page = f.Read().groups[0].pages[0];
    // The running border: a row of asterisks in each strip around the centre.
    ASSERT_EQ(page.areas.size(), 5);
    for (int strip : {0, 1, 3, 4}) {
        ASSERT_EQ(page.areas[strip].items.size(), 1);
        EXPECT_TRUE(page.areas[strip].items[0].text.contains(QLatin1Char('*')));
    }
    const auto& centre = page.areas[2].items;
    ASSERT_EQ(centre.size(), 3);
    EXPECT_TRUE(centre[0].text.contains(QStringLiteral("HELLO")));
    EXPECT_EQ(centre[1].text, f.workbook);
    EXPECT_FALSE(centre[1].savestr.isEmpty()) << "the table was drawn";
    EXPECT_EQ(centre[2].text, f.picture);
}

// A refused command says why, exits 1 (or 2 for a malformed command line)
// and leaves every byte of the project as it was.
struct RefusalCase {
    const char* name;
    const char* command;
    int code;
    const char* reason;
};

class CliStructureRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliStructureRefusal, SaysWhyAndLeavesTheFile) {
    const RefusalCase& c = GetParam();
    Folder f;
    for (const char* step : {"new", "add group", "add page"})
        ASSERT_EQ(f.Run(step).code, 0) << step;
    const QByteArray before = Bytes(f.project);
    const CliRun r = f.Run(c.command);
    EXPECT_EQ(r.code, c.code) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
    EXPECT_EQ(Bytes(f.project), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliStructureRefusal,
    testing::Values(
        RefusalCase{"Exists", "new", 1, "exists already; --force replaces it"},
        RefusalCase{"NoGroup", "add page --group 3", 1, "there is no group 3 (the project has 1)"},
        RefusalCase{"NoPage", "add item --page 2 --type text", 1,
                    "there is no page 2 (the group has 1)"},
        RefusalCase{"NoScreen", "remove screen --screen 4", 1,
                    "there is no screen 4 (the group has 1)"},
        RefusalCase{"LastArea", "remove area --area 1", 1, "page 1 keeps its last area"},
        RefusalCase{"NoField", "remove clock --item 1 --field 1", 1, "there is no item 1"},
        RefusalCase{"NotAPicture", "add item --type picture --picture %W", 1,
                    "not a BMP, JPEG, PNG or GIF picture"},
        RefusalCase{"UnknownOption", "add screen --sreen 1", 2, "unknown option --sreen"},
        RefusalCase{"OptionOfAnotherKind", "add group --page 1", 2, "unknown option --page"},
        RefusalCase{"Template", "add page --template 17", 2, "--template must be 1 to 16: 17"},
        RefusalCase{"Split", "add area --split diagonal", 2,
                    "--split takes one of left-right, top-bottom, not \"diagonal\""},
        RefusalCase{"TableWithoutWorkbook", "add item --type table", 2,
                    "add item --type table needs --table"},
        RefusalCase{"ContentOfAnotherType", "add item --type text --picture %P", 2,
                    "--picture does not go with --type text"},
        RefusalCase{"RemoveWithoutIndex", "remove page", 2, "remove page needs --page"},
        RefusalCase{"Kind", "add shelf", 2, "add takes one of group, screen, page, area, item"},
        RefusalCase{"BadIndex", "remove page --page 0", 2, "--page needs a number from 1 up: 0"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CliStructure, NewReplacesOnlyWithForceAndNeverAFolder) {
    Folder f;
    ASSERT_EQ(f.Run("new").code, 0);
    ASSERT_EQ(f.Run("add group").code, 0);
    const CliRun r = f.Run("new --force");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(f.Read().groups.isEmpty());
    const CliRun folder = RunCli({QStringLiteral("new"), f.dir.path(), QStringLiteral("--force")});
    EXPECT_EQ(folder.code, 1);
    EXPECT_TRUE(folder.err.contains(QStringLiteral("is not a project")))
        << folder.err.toStdString();
}

// A document that is not a project is refused by every command that reads
// one, and is never written over.
TEST(CliStructure, AnXmlDocumentThatIsNoProjectIsRefused) {
    Folder f;
    const QByteArray other = "<?xml version=\"1.0\"?><QuorlinProject version=\"7\"><Sign/>"
                             "</QuorlinProject>\n";
    {
        QFile out(f.project);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(other);
    }
    for (const char* command : {"add group", "remove group --group 1"}) {
        const CliRun r = f.Run(command);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_TRUE(r.err.contains(QStringLiteral("<QuorlinProject> and it holds no groups")))
            << r.err.toStdString();
    }
    const CliRun dump = RunCli({QStringLiteral("dump"), f.project});
    EXPECT_EQ(dump.code, 1);
    EXPECT_EQ(Bytes(f.project), other);
}
