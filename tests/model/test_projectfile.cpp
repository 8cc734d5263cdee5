#include "sampleproject.h"
#include "testnames.h"

#include "model/projectfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

QByteArray Utf16(const QString& s) {
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return b;
}

// A minimal document around `groupBody` (the inside of one Group element).
QString Doc(const QString& groupBody, const QString& cards = {}) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Setting>") + cards +
           QStringLiteral("<Group>") + groupBody + QStringLiteral("</Group></Setting>");
}

QString ItemDoc(const QString& itemValues) {
    return Doc(QStringLiteral("<PageCount>1</PageCount><Page><itemscrcount>1</itemscrcount>"
                              "<ItemScr><itemcount>1</itemcount><Item>") +
               itemValues + QStringLiteral("</Item></ItemScr></Page>"));
}

} // namespace

TEST(ProjectFile, EveryFieldSurvivesWriteAndRead) {
    const TProject original = SampleProject();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qn3"));
    QString error;
    ASSERT_TRUE(WriteProjectFile(original, path, &error)) << error.toStdString();
    const ProjectReadResult r = ReadProjectFile(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.hasCardTypes);
    EXPECT_EQ(r.project, original);
}

TEST(ProjectFile, DocumentIsUtf16WithDeclarationAndNoIndentation) {
    TProject p;
    p.cards.count = 1;
    const QByteArray bytes = SerializeProject(p);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));
    // Card types first, in the field order of the format, nothing between elements.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Setting><ScrCardParams><ScrCardName/><ScrCardMode>0</"
                                     "ScrCardMode><ScrWidth>0</ScrWidth>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<scrCardWidth>0</scrCardWidth><scrCardHeight>0</"
                                             "scrCardHeight></ScrCardParams></Setting>")));
}

TEST(ProjectFile, ProjectWithoutGroupsHoldsOnlyCardTypes) {
    TProject p;
    p.cards.count = 5;
    const ProjectReadResult r = ParseProjectDocument(SerializeProject(p));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.project.groups.isEmpty());
    EXPECT_EQ(r.project.cards.count, 5);
}

struct IntCase {
    const char* element;
    const char* text;
    int expected;
};

class ItemIntegerText : public testing::TestWithParam<IntCase> {};

TEST_P(ItemIntegerText, ReadsAsTheFormatSays) {
    const IntCase& c = GetParam();
    const QString el = QLatin1String(c.element);
    const ProjectReadResult r = ParseProjectDocument(
        Utf16(ItemDoc(QStringLiteral("<%1>%2</%1>").arg(el, QString::fromUtf8(c.text)))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TItemParam& it = r.project.groups[0].pages[0].areas[0].items[0];
    const int got = el == QLatin1String("scrx")   ? it.scrx
                    : el == QLatin1String("scry") ? it.scry
                                                  : it.ShowTime;
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemIntegerText,
    testing::Values(IntCase{"scrx", "-16", -16}, IntCase{"ShowTime", "-16", 16},
                    IntCase{"ShowTime", "1 024", 1024}, IntCase{"ShowTime", "", 0},
                    IntCase{"scry", "-", 0}, IntCase{"scry", "12px", 12}, IntCase{"scry", "--3", 0},
                    IntCase{"ShowTime", "2147483647", 2147483647}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.element, i.param.text); });

TEST(ProjectFile, CardSizeCorrectionsApplyOnlyToPresentElements) {
    const ProjectReadResult r = ParseProjectDocument(Utf16(Doc(QStringLiteral(
        "<ScrCount>3</ScrCount>"
        "<Screen><ScrCardParam><scrCardWidth>0</scrCardWidth><scrCardHeight>1</scrCardHeight></"
        "ScrCardParam><ScrSendParam/></Screen>"
        "<Screen><ScrCardParam><ScrWidth>5</ScrWidth></ScrCardParam><ScrSendParam/></Screen>"
        "<Screen><ScrCardParam><scrCardWidth>4</scrCardWidth><scrCardHeight>2</scrCardHeight></"
        "ScrCardParam><ScrSendParam/></Screen>"))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto& s = r.project.groups[0].screens;
    EXPECT_EQ(s[0].CardParam.scrCardWidth, 64);
    EXPECT_EQ(s[0].CardParam.scrCardHeight, 32);
    EXPECT_EQ(s[1].CardParam.scrCardWidth, 0);
    EXPECT_EQ(s[1].CardParam.scrCardHeight, 0);
    EXPECT_EQ(s[2].CardParam.scrCardWidth, 4);
    EXPECT_EQ(s[2].CardParam.scrCardHeight, 2);
}

TEST(ProjectFile, ScreenWithoutParameterRecordsGetsNewScreenDefaults) {
    const ProjectReadResult r = ParseProjectDocument(
        Utf16(Doc(QStringLiteral("<width>96</width><height>48</height><ScrCount>1</"
                                 "ScrCount><Screen><ScrName>A</ScrName></Screen>"))));
    ASSERT_TRUE(r.ok);
    const TScrParam& s = r.project.groups[0].screens[0];
    EXPECT_EQ(s.SendParam.ScrIP, QStringLiteral("192.168.0.198"));
    EXPECT_EQ(s.SendParam.ScrPort, 11024);
    EXPECT_EQ(s.SendParam.ScrBps, 38400);
    EXPECT_EQ(s.CardParam.ScrWidth, 96);
    EXPECT_EQ(s.CardParam.ScrHeight, 48);
    EXPECT_EQ(s.CardParam.ScrScan, 4);
}

TEST(ProjectFile, CountsAndCapacitiesBoundWhatIsKept) {
    QString clocks;
    for (int i = 0; i < 7; ++i)
        clocks += QStringLiteral("<Clock><ClockName>c%1</ClockName></Clock>").arg(i);
    // Seven clock fields (capacity 5), count says 9.
    ProjectReadResult r =
        ParseProjectDocument(Utf16(ItemDoc(QStringLiteral("<ClockCount>9</ClockCount>") + clocks)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.project.groups[0].pages[0].areas[0].items[0].ClockCount(), 5);
    EXPECT_EQ(r.warnings.size(), 2);

    // Count smaller than the records present: the extra records are not part of the project.
    r = ParseProjectDocument(
        Utf16(Doc(QStringLiteral("<ScrCount>1</ScrCount><Screen><ScrName>a</ScrName></"
                                 "Screen><Screen><ScrName>b</ScrName></Screen>"))));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.project.groups[0].ScrCount(), 1);
    EXPECT_EQ(r.project.groups[0].screens[0].ScrName, QStringLiteral("a"));

    // A page always has one split line fewer than areas.
    r = ParseProjectDocument(Utf16(Doc(QStringLiteral(
        "<PageCount>1</PageCount><Page><itemscrcount>3</itemscrcount><ItemSpl><ID>0</ID></ItemSpl>"
        "<ItemScr/><ItemScr/><ItemScr/></Page>"))));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.project.groups[0].pages[0].itemscrcount(), 2);
    EXPECT_EQ(r.project.groups[0].pages[0].splits.size(), 1);

    QString cards;
    for (int i = 0; i < 40; ++i)
        cards +=
            QStringLiteral("<ScrCardParams><ScrCardName>t%1</ScrCardName></ScrCardParams>").arg(i);
    r = ParseProjectDocument(Utf16(Doc({}, cards)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.project.cards.count, 33);
    EXPECT_EQ(r.project.cards.entries[32].ScrCardName, QStringLiteral("t32"));
}

TEST(ProjectFile, ReaderIgnoresUnknownElementsAndRootName) {
    const ProjectReadResult r = ParseProjectDocument(QByteArray(
        "<?xml version=\"1.0\"?><Other><Junk><Group/></Junk><Group><GroupName>g</GroupName>"
        "<Extra>1</Extra></Group></Other>"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.project.groups.size(), 1);
    EXPECT_EQ(r.project.groups[0].GroupName, QStringLiteral("g"));
    EXPECT_FALSE(r.hasCardTypes);
}

struct DamagedCase {
    const char* name;
    QByteArray data;
};

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithAMessage) {
    const ProjectReadResult r = ParseProjectDocument(GetParam().data);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

static QByteArray DeepNesting() {
    QByteArray b = "<Setting><Group>";
    for (int i = 0; i < 20000; ++i)
        b += "<a>";
    return b + "</Group></Setting>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        DamagedCase{"empty", QByteArray()}, DamagedCase{"blank", QByteArray("  \r\n")},
        DamagedCase{"notxml", QByteArray("This is not a project\x01\x02")},
        DamagedCase{"truncated", Utf16(Doc(QStringLiteral("<GroupName>x</GroupName>"))).left(90)},
        DamagedCase{"hugenumber", Utf16(Doc(QStringLiteral("<width>99999999999</width>")))},
        DamagedCase{"baddate", Utf16(ItemDoc(QStringLiteral(
                                   "<ClockCount>1</ClockCount><Clock><PointDateTime>yesterday</"
                                   "PointDateTime></Clock>")))},
        DamagedCase{"deep", DeepNesting()},
        DamagedCase{"oddutf16", QByteArray("\xFF\xFE<\0S\0", 7)}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

struct DateCase {
    const char* text;
    int year, month, day, h, m, s;
};

class PointDateTimeText : public testing::TestWithParam<DateCase> {};

TEST_P(PointDateTimeText, ParsesTheWindowsForms) {
    const DateCase& c = GetParam();
    const std::optional<double> v = ParsePointDateTime(QString::fromLatin1(c.text));
    ASSERT_TRUE(v.has_value());
    const double expected = QDate(1899, 12, 30).daysTo(QDate(c.year, c.month, c.day)) +
                            (c.h * 3600 + c.m * 60 + c.s) / 86400.0;
    EXPECT_DOUBLE_EQ(*v, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointDateTimeText,
                         testing::Values(DateCase{"2026-03-04 05:06:07", 2026, 3, 4, 5, 6, 7},
                                         DateCase{"2026/3/4 5:06:07", 2026, 3, 4, 5, 6, 7},
                                         DateCase{"2026-3-4", 2026, 3, 4, 0, 0, 0},
                                         DateCase{"2026/3/4 17:06", 2026, 3, 4, 17, 6, 0},
                                         DateCase{"1899-12-30", 1899, 12, 30, 0, 0, 0}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

TEST(PointDateTimeText, WritesSecondsAndLeavesOutMidnight) {
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 4));
    EXPECT_EQ(FormatPointDateTime(day), QStringLiteral("2026-03-04"));
    EXPECT_EQ(FormatPointDateTime(day + (13 * 3600 + 5) / 86400.0),
              QStringLiteral("2026-03-04 13:00:05"));
    EXPECT_EQ(FormatPointDateTime(0), QStringLiteral("1899-12-30"));
    for (const char* bad : {"2026-13-01", "2026-02-30", "2026-01-01 24:00", "", "12:00:00"})
        EXPECT_FALSE(ParsePointDateTime(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ProjectFile, FailedWriteReportsAndLeavesNothingHalfWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/sub/p.qn3"));
    QString error;
    EXPECT_FALSE(WriteProjectFile(SampleProject(), path, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ProjectFile, ReplacingAFileKeepsNoTemporaryBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qn3"));
    QString error;
    ASSERT_TRUE(WriteProjectFile(SampleProject(), path, &error));
    ASSERT_TRUE(WriteProjectFile(TProject{}, path, &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.qn3")});
    EXPECT_TRUE(ReadProjectFile(path).project.groups.isEmpty());
}
