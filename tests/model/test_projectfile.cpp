#include "support/sampleproject.h"
#include "testnames.h"

#include "model/projectfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorlin;

namespace {

// The same helper as in the byte tests: a little-endian byte order mark, then the code units in
// memory order.
QByteArray Utf16(const QString& s) {
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return b;
}

// A minimal document around `groupBody` (the inside of one Group element).
QString Doc(const QString& groupBody, const QString& cards = {}) {
    // Card types, when given, come before the group, as the writer puts them; without them the
    // document has no ScrCardParams at all.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Setting>") + cards +
           QStringLiteral("<Group>") + groupBody + QStringLiteral("</Group></Setting>");
}

QString ItemDoc(const QString& itemValues) {
    // Every count is 1, so the reader keeps exactly one page, area and item, and tests reach it as
    // groups[0].pages[0].areas[0].items[0].
    return Doc(QStringLiteral("<PageCount>1</PageCount><Page><itemscrcount>1</itemscrcount>"
                              "<ItemScr><itemcount>1</itemcount><Item>") +
               itemValues + QStringLiteral("</Item></ItemScr></Page>"));
}

} // namespace

// Goes through the file functions rather than the in-memory ones and compares the whole project
// with ==. A field the writer leaves out, or the reader puts elsewhere, fails here.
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
    // A default project with one card type whose fields are all defaults; its empty name is
    // written as the self-closing <ScrCardName/>.
    p.cards.count = 1;
    const QByteArray bytes = SerializeProject(p);
    // The first two bytes must be the UTF-16 little-endian byte order mark; only the bytes after
    // them are read as text.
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
    // Five card types and no groups: the count survives even though the records carry only
    // defaults.
    p.cards.count = 5;
    const ProjectReadResult r = ParseProjectDocument(SerializeProject(p));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.project.groups.isEmpty());
    EXPECT_EQ(r.project.cards.count, 5);
}

struct IntCase {
    const char* element;
    const char* text;
    // What the reader gives for text in element, not what the text says.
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
    // Picks the field by element name; any name other than scrx or scry reads ShowTime.
    const int got = el == QLatin1String("scrx")   ? it.scrx
                    : el == QLatin1String("scry") ? it.scry
                                                  : it.ShowTime;
    EXPECT_EQ(got, c.expected);
}

// scrx keeps the sign of -16, but ShowTime drops it. Digits are gathered across blanks and
// letters, so "1 024" gives 1024 and "12px" gives 12. Empty text, "-" and "--3" give 0, and the
// largest int is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemIntegerText,
    testing::Values(IntCase{"scrx", "-16", -16}, IntCase{"ShowTime", "-16", 16},
                    IntCase{"ShowTime", "1 024", 1024}, IntCase{"ShowTime", "", 0},
                    IntCase{"scry", "-", 0}, IntCase{"scry", "12px", 12}, IntCase{"scry", "--3", 0},
                    IntCase{"ShowTime", "2147483647", 2147483647}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.element, i.param.text); });

// The card fields that hold a list position keep -1, "no selection", through
// reading and saving; a position of the list and odd text read as before.
struct IndexFieldCase {
    const char* element;
    // Points at the int member of TScrCardParam that element fills, so one test body covers each
    // index field.
    int TScrCardParam::*field;
};

class CardIndexField : public testing::TestWithParam<IndexFieldCase> {};

TEST_P(CardIndexField, KeepsNoSelection) {
    const IndexFieldCase& c = GetParam();
    const QString el = QLatin1String(c.element);
    const struct {
        const char* text;
        int expected;
    } values[] = {{"-1", -1}, {"-7", -1}, {" -1 ", -1}, {"3", 3}, {"1a2", 12}, {"", 0}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.text);
        // The same element and text go into a screen's card parameters inside the group and into a
        // top-level card type, so both records are checked by one document.
        const ProjectReadResult r = ParseProjectDocument(
            Utf16(Doc(QStringLiteral("<ScrCount>1</ScrCount><Screen><ScrCardParam><%1>%2</%1>"
                                     "</ScrCardParam><ScrSendParam/></Screen>")
                          .arg(el, QLatin1String(v.text)),
                      QStringLiteral("<ScrCardParams><%1>%2</%1></ScrCardParams>")
                          .arg(el, QLatin1String(v.text)))));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.project.groups[0].screens[0].CardParam.*(c.field), v.expected);
        EXPECT_EQ(r.project.cards.entries[0].*(c.field), v.expected);
        // Saved as read, and read back the same.
        const QByteArray saved = SerializeProject(r.project);
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(saved.constData() + 2), (saved.size() - 2) / 2);
        // Exactly two occurrences with the value as read, one per record; -7 is saved as -1, not
        // as typed.
        EXPECT_EQ(text.count(QStringLiteral("<%1>%2</%1>").arg(el).arg(v.expected)), 2);
        // Reading the saved bytes must give the same project, so read then save is stable for each
        // of these values.
        const ProjectReadResult again = ParseProjectDocument(saved);
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.project, r.project);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CardIndexField,
    testing::Values(IndexFieldCase{"ScrCardMode", &TScrCardParam::ScrCardMode},
                    IndexFieldCase{"ScrColorSign", &TScrCardParam::ScrColorSign},
                    IndexFieldCase{"ScrScan", &TScrCardParam::ScrScan},
                    IndexFieldCase{"ScrOESign", &TScrCardParam::ScrOESign},
                    IndexFieldCase{"ScrDataSign", &TScrCardParam::ScrDataSign},
                    IndexFieldCase{"ScrRowS", &TScrCardParam::ScrRowS},
                    IndexFieldCase{"ScrRowOrder", &TScrCardParam::ScrRowOrder},
                    IndexFieldCase{"ScrRow_F", &TScrCardParam::ScrRow_F},
                    IndexFieldCase{"ScrCol_F", &TScrCardParam::ScrCol_F},
                    IndexFieldCase{"ScrColorOrder", &TScrCardParam::ScrColorOrder}),
    [](const auto& i) { return std::string(i.param.element); });

// The screen's display type is a position in the library, -1 for none; the
// numbers that are not positions (the wiring mode) still read as digits.
TEST(ProjectFile, ScreenTypeKeepsNoSelectionAndOtherCardNumbersReadAsDigits) {
    // ScrType -1 is kept, while ScrCols, a plain number, drops the sign as ShowTime does and reads
    // 1.
    const ProjectReadResult r = ParseProjectDocument(
        Utf16(Doc(QStringLiteral("<ScrCount>1</ScrCount><Screen><ScrType>-1</ScrType><ScrCardParam>"
                                 "<ScrCols>-1</ScrCols></ScrCardParam><ScrSendParam/></Screen>"))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.project.groups[0].screens[0].ScrType, -1);
    EXPECT_EQ(r.project.groups[0].screens[0].CardParam.ScrCols, 1);
    // A save and a second read change nothing in this project.
    EXPECT_EQ(ParseProjectDocument(SerializeProject(r.project)).project, r.project);
}

TEST(ProjectFile, CardSizeCorrectionsMakeReadAndSaveAFixedPoint) {
    // Three screens: one of 0 by 1, one with no size elements at all, and one of 4 by 2.
    const ProjectReadResult r = ParseProjectDocument(Utf16(Doc(QStringLiteral(
        "<ScrCount>3</ScrCount>"
        "<Screen><ScrCardParam><scrCardWidth>0</scrCardWidth><scrCardHeight>1</scrCardHeight></"
        "ScrCardParam><ScrSendParam/></Screen>"
        "<Screen><ScrCardParam><ScrWidth>5</ScrWidth></ScrCardParam><ScrSendParam/></Screen>"
        "<Screen><ScrCardParam><scrCardWidth>4</scrCardWidth><scrCardHeight>2</scrCardHeight></"
        "ScrCardParam><ScrSendParam/></Screen>"))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto& s = r.project.groups[0].screens;
    // A missing size is corrected like a zero one, or the next reading would.
    const int expected[3][2] = {{64, 32}, {64, 32}, {4, 2}};
    // Both the 0 by 1 screen and the one with no size end at 64 by 32, while 4 by 2 is kept as
    // given.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].CardParam.scrCardWidth, expected[i][0]) << i;
        EXPECT_EQ(s[i].CardParam.scrCardHeight, expected[i][1]) << i;
    }
    // Saving the corrected project, reading it and saving again must give the very same bytes.
    const QByteArray once = SerializeProject(r.project);
    const ProjectReadResult again = ParseProjectDocument(once);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(SerializeProject(again.project), once);
}

TEST(ProjectFile, ScreenWithoutParameterRecordsGetsNewScreenDefaults) {
    // Only the screen name is given. The card size follows the group's width 96 and height 48, and
    // the send parameters and scan take the fixed values checked below.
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
    // Five of the seven clocks are kept, and the reader gives two warnings for this item.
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
    // Forty card types and no count element: 33 are kept, and entry 32 being t32 shows they are
    // the first 33 in document order.
    for (int i = 0; i < 40; ++i)
        cards +=
            QStringLiteral("<ScrCardParams><ScrCardName>t%1</ScrCardName></ScrCardParams>").arg(i);
    r = ParseProjectDocument(Utf16(Doc({}, cards)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.project.cards.count, 33);
    EXPECT_EQ(r.project.cards.entries[32].ScrCardName, QStringLiteral("t32"));
}

TEST(ProjectFile, ReaderIgnoresUnknownElementsAndRootName) {
    // Raw bytes with no byte order mark and a root other than Setting. The Group inside Junk is
    // not taken as a group of the project, and Extra inside the real Group is passed over.
    const ProjectReadResult r = ParseProjectDocument(QByteArray(
        "<?xml version=\"1.0\"?><Other><Junk><Group/></Junk><Group><GroupName>g</GroupName>"
        "<Extra>1</Extra></Group></Other>"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.project.groups.size(), 1);
    EXPECT_EQ(r.project.groups[0].GroupName, QStringLiteral("g"));
    // No ScrCardParams element is present, so hasCardTypes stays false.
    EXPECT_FALSE(r.hasCardTypes);
}

struct DamagedCase {
    const char* name;
    QByteArray data;
};

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithAMessage) {
    // Every case must be refused and must say why; the message text itself is not pinned.
    const ProjectReadResult r = ParseProjectDocument(GetParam().data);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

// Unclosed elements inside a value element: refused, and read without one
// stack frame per level.
static QByteArray UnclosedNesting() {
    QByteArray b = "<Setting><Group><GroupName>";
    for (int i = 0; i < 60000; ++i)
        b += "<x>";
    return b;
}

static QByteArray DeepNesting() {
    // 20000 a elements are opened inside the group and closed by </Group> instead, so the end tags
    // don't match.
    QByteArray b = "<Setting><Group>";
    for (int i = 0; i < 20000; ++i)
        b += "<a>";
    return b + "</Group></Setting>";
}

// hugenumber holds a group width beyond the int range and is refused, while an int-sized group
// width such as 40000 is brought into range. truncated keeps 90 bytes, the mark and 44 code units.
// oddutf16 is seven bytes with the literal's ending NUL, so one byte is left after whole code
// units.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        DamagedCase{"empty", QByteArray()}, DamagedCase{"blank", QByteArray("  \r\n")},
        DamagedCase{"notxml", QByteArray("This is not a project\x01\x02")},
        DamagedCase{"truncated", Utf16(Doc(QStringLiteral("<GroupName>x</GroupName>"))).left(90)},
        DamagedCase{"hugenumber", Utf16(Doc(QStringLiteral("<width>99999999999</width>")))},
        DamagedCase{"unclosednesting", UnclosedNesting()}, DamagedCase{"deep", DeepNesting()},
        DamagedCase{"oddutf16", QByteArray("\xFF\xFE<\0S\0", 7)}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

struct DateCase {
    const char* text;
    int year, month, day, h, m, s;
};

class PointDateTimeText : public testing::TestWithParam<DateCase> {};

TEST_P(PointDateTimeText, ParsesTheWindowsForms) {
    const DateCase& c = GetParam();
    // The parser gives the days since 1899-12-30 with the time of day as a fraction of a day, or
    // no value when the text is no date.
    const std::optional<double> v = ParsePointDateTime(QString::fromUtf8(c.text));
    ASSERT_TRUE(v.has_value());
    // 2026-03-04 05:06:07 is the day count to 2026-03-04 plus 18367 / 86400 for 5 h, 6 min and 7
    // s.
    const double expected = QDate(1899, 12, 30).daysTo(QDate(c.year, c.month, c.day)) +
                            (c.h * 3600 + c.m * 60 + c.s) / 86400.0;
    EXPECT_DOUBLE_EQ(*v, expected);
}

// Without AM or PM an ambiguous date reads day first, so 03/04/2026 17:06 is 3 April, while
// 3/4/2026 with PM is 4 March. When only one order makes a valid date, that one is taken, with or
// without a marker. 12:30 PM stays 12:30 and 12:30 AM becomes 0:30. The two-digit year 26 reads as
// 2026, and 下午 moves 3:04:05 to 15:04:05.
INSTANTIATE_TEST_SUITE_P(Cases, PointDateTimeText,
                         testing::Values(DateCase{"2026-03-04 05:06:07", 2026, 3, 4, 5, 6, 7},
                                         DateCase{"2026/3/4 5:06:07", 2026, 3, 4, 5, 6, 7},
                                         DateCase{"2026-3-4", 2026, 3, 4, 0, 0, 0},
                                         DateCase{"2026/3/4 17:06", 2026, 3, 4, 17, 6, 0},
                                         DateCase{"1899-12-30", 1899, 12, 30, 0, 0, 0},
                                         DateCase{"2026.12.16 08:00", 2026, 12, 16, 8, 0, 0},
                                         DateCase{"2026-12-16T08:00:01", 2026, 12, 16, 8, 0, 1},
                                         // United States: month first, 12-hour clock.
                                         DateCase{"12/16/2026 8:00:00 AM", 2026, 12, 16, 8, 0, 0},
                                         DateCase{"3/4/2026 12:30 PM", 2026, 3, 4, 12, 30, 0},
                                         DateCase{"3/4/2026 12:30:05 AM", 2026, 3, 4, 0, 30, 5},
                                         // Day first in 24-hour locales.
                                         DateCase{"16/12/2026 20:00:00", 2026, 12, 16, 20, 0, 0},
                                         DateCase{"03/04/2026 17:06", 2026, 4, 3, 17, 6, 0},
                                         DateCase{"16.12.2026 08:00:00", 2026, 12, 16, 8, 0, 0},
                                         DateCase{"4.3.2026", 2026, 3, 4, 0, 0, 0},
                                         DateCase{"16-12-2026 7:05", 2026, 12, 16, 7, 5, 0},
                                         // Only one order makes a date.
                                         DateCase{"12/16/2026 20:00", 2026, 12, 16, 20, 0, 0},
                                         DateCase{"16/12/2026 8:00 PM", 2026, 12, 16, 20, 0, 0},
                                         // Two-digit years and the Chinese 12-hour markers.
                                         DateCase{"16.12.26", 2026, 12, 16, 0, 0, 0},
                                         DateCase{"2026/12/16 下午 3:04:05", 2026, 12, 16, 15, 4,
                                                  5}),
                         [](const testing::TestParamInfo<DateCase>& i) {
                             // Every byte that is not an ASCII letter or digit becomes '_', each
                             // byte of the Chinese marker included, and the index keeps names
                             // distinct. The cast keeps bytes above 127 from reaching isalnum as
                             // negative values.
                             std::string n = i.param.text;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n + "_" + std::to_string(i.index);
                         });

TEST(PointDateTimeText, WritesSecondsAndLeavesOutMidnight) {
    // Whole days from 1899-12-30 to 2026-03-04, with no fraction, so the value is exactly
    // midnight.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 4));
    EXPECT_EQ(FormatPointDateTime(day), QStringLiteral("2026-03-04"));
    EXPECT_EQ(FormatPointDateTime(day + (13 * 3600 + 5) / 86400.0),
              QStringLiteral("2026-03-04 13:00:05"));
    // Zero is the start day itself, printed without a time.
    EXPECT_EQ(FormatPointDateTime(0), QStringLiteral("1899-12-30"));
    // The last second of the range keeps its time of day.
    const double last = QDate(1899, 12, 30).daysTo(QDate(9999, 12, 31)) + 86399 / 86400.0;
    EXPECT_EQ(FormatPointDateTime(last), QStringLiteral("9999-12-31 23:59:59"));
    // Five days past the last second still prints that last second, so values beyond the range are
    // held at its end.
    EXPECT_EQ(FormatPointDateTime(last + 5), QStringLiteral("9999-12-31 23:59:59"));
    // Each of these gives no value: month 13, 30 February, hour 24, empty text, a time with no
    // date, 13/13 in either order, hour 13 with PM and hour 0 with AM.
    for (const char* bad : {"2026-13-01", "2026-02-30", "2026-01-01 24:00", "", "12:00:00",
                            "13/13/2026", "1/2/2026 13:00 PM", "2026-01-01 0:00 AM"})
        EXPECT_FALSE(ParsePointDateTime(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ProjectFile, FailedWriteReportsAndLeavesNothingHalfWritten) {
    QTemporaryDir dir;
    // The path's parent directories don't exist, so no file can be opened there; the message must
    // name the path and nothing may be left at it.
    const QString path = dir.filePath(QStringLiteral("missing/sub/p.qn3"));
    QString error;
    EXPECT_FALSE(WriteProjectFile(SampleProject(), path, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

// A save that would give a file the reader refuses is refused itself, before
// anything is written, and says how large the file would have been. The limit
// is lowered here; the program's own is the reader's.
TEST(ProjectFile, SaveBeyondTheReadLimitIsRefusedBeforeWriting) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qn3"));
    QString error;
    ASSERT_TRUE(WriteProjectFile(SampleProject(), path, &error));
    // The bytes of the first save, kept to show that the refused save leaves the file as it was.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TProject grown = SampleProject();
    // 600 * 1024 Q characters at two bytes each in UTF-16 come to 1228800 bytes, past 1 << 20 =
    // 1048576.
    grown.groups[0].pages[0].areas[0].items[0].savestr = QString(600 * 1024, QLatin1Char('Q'));
    const qint64 size = SerializeProject(grown).size();
    ASSERT_GT(size, 1 << 20);

    // The last argument lowers the limit to 1 << 20 bytes; the document is larger, so the write is
    // refused before the file is touched.
    EXPECT_FALSE(WriteProjectFile(grown, path, &error, 1, std::int64_t{1} << 20));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // The size it would have reached, in tenths of a MB rounded up.
    const QString mb = QString::number(std::ceil(double(size) * 10 / (1 << 20)) / 10, 'f', 1);
    EXPECT_TRUE(error.contains(mb + QStringLiteral(" MB"))) << error.toStdString();
    // Only the original file remains in the directory, so the refusal left no second file behind
    // either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.qn3")});

    // Exactly at the limit the file is written, and the reader takes it.
    EXPECT_TRUE(WriteProjectFile(grown, path, &error, 1, size)) << error.toStdString();
    EXPECT_TRUE(ReadProjectFile(path).ok);
}

TEST(ProjectFile, ReplacingAFileKeepsNoTemporaryBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qn3"));
    QString error;
    ASSERT_TRUE(WriteProjectFile(SampleProject(), path, &error));
    // Replacing a full project with an empty one: one file remains, and reading it gives no
    // groups, so the second write did replace the first.
    ASSERT_TRUE(WriteProjectFile(TProject{}, path, &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.qn3")});
    EXPECT_TRUE(ReadProjectFile(path).project.groups.isEmpty());
}

TEST(ProjectFile, UnreadableDateTimeKeepsTheDefaultAndWarns) {
    // "yesterday" matches no date form, so PointDateTime keeps 0 and the single warning quotes the
    // text.
    const ProjectReadResult r = ParseProjectDocument(Utf16(ItemDoc(QStringLiteral(
        "<ClockCount>1</ClockCount><Clock><ClockName>c</ClockName><PointDateTime>yesterday</"
        "PointDateTime></Clock>"))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TClockFieldPage& c = r.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    EXPECT_EQ(c.ClockName, QStringLiteral("c"));
    EXPECT_EQ(c.PointDateTime, 0);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("yesterday")));
}

struct BoundCase {
    const char* name;
    QString body; // item values
    // The int member of TItemParam to check; expected is its value after bounding.
    int TItemParam::*field;
    int expected;
};

class ReadValueBound : public testing::TestWithParam<BoundCase> {};

// Values that would overflow sizes, image memory or frame lists are brought
// into range where they are read, and the operator is told.
TEST_P(ReadValueBound, IsBroughtIntoRangeWithAWarning) {
    const BoundCase& c = GetParam();
    const ProjectReadResult r = ParseProjectDocument(Utf16(ItemDoc(c.body)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The warning must mention the range; the exact wording is not pinned.
    EXPECT_EQ(r.project.groups[0].pages[0].areas[0].items[0].*(c.field), c.expected);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("range")));
}

// Width 2147483647 goes down to 8192, txtPageCount 2000000000 down to 9999, and scrx at the int
// minimum up to -8192.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadValueBound,
    testing::Values(
        BoundCase{"width", QStringLiteral("<Width>2147483647</Width>"), &TItemParam::Width, 8192},
        BoundCase{"pages", QStringLiteral("<txtPageCount>2000000000</txtPageCount>"),
                  &TItemParam::txtPageCount, 9999},
        BoundCase{"negx", QStringLiteral("<scrx>-2147483648</scrx>"), &TItemParam::scrx, -8192}),
    [](const testing::TestParamInfo<BoundCase>& i) { return std::string(i.param.name); });

TEST(ProjectFile, ClockAndCardValuesAreBoundedToo) {
    // Seven values are out of range here: the group width, four clock values and two card fields.
    // They are reported in one warning that starts with the count 7.
    const ProjectReadResult r = ParseProjectDocument(Utf16(
        Doc(QStringLiteral("<width>40000</width><PageCount>1</PageCount><Page>"
                           "<itemscrcount>1</itemscrcount><ItemScr><itemcount>1</itemcount>"
                           "<Item><ClockCount>1</ClockCount><Clock><width0>2147483647</width0>"
                           "<X0>2147483000</X0><width1>2147483647</width1><size>2147483647"
                           "</size></Clock></Item></ItemScr></Page>"),
            QStringLiteral("<ScrCardParams><ScrColorSign>2147483647</ScrColorSign>"
                           "<ScrRowOrder>2147483646</ScrRowOrder></ScrCardParams>"))));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The group width of 40000 is held at 8192 like the item sizes.
    EXPECT_EQ(r.project.groups[0].width, 8192);
    const TClockFieldPage& c = r.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    EXPECT_EQ(c.width0, 8192);
    EXPECT_EQ(c.X0, 8192);
    EXPECT_EQ(c.width1, 8192);
    EXPECT_EQ(c.size, 8192);
    // Card fields have their own bound: 2147483647 and 2147483646 both become 65535.
    EXPECT_EQ(r.project.cards.entries[0].ScrColorSign, 65535);
    EXPECT_EQ(r.project.cards.entries[0].ScrRowOrder, 65535);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith(QStringLiteral("7 ")));
}

TEST(ProjectFile, OnlyRegularFilesAreRead) {
    // A device named as the project would be read forever.
    const ProjectReadResult r = ReadProjectFile(QStringLiteral("/dev/zero"));
    // The reader refuses anything that is not a regular file, and its message names the path.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("/dev/zero")));
}

TEST(ProjectFile, MessagesFollowTheLanguage) {
    // Languages 0, 1 and 2 each give their own text for an empty file; the language is the second
    // argument of ParseProjectDocument.
    const struct {
        int language;
        const char16_t* empty;
    } cases[] = {{0, u"文件为空。"}, {1, u"The file is empty."}, {2, u"檔案為空。"}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseProjectDocument(QByteArray(), c.language).error,
                  QString::fromUtf16(c.empty));
    // The range warning for Width 99999 comes in language 0 as well, not only the refusal
    // messages.
    const ProjectReadResult r =
        ParseProjectDocument(Utf16(ItemDoc(QStringLiteral("<Width>99999</Width>"))), 0);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("最接近的界限")))
        << r.warnings[0].toStdString();
}

namespace {

QString Text(const QByteArray& utf16) {
    // Drops the two-byte mark and reads the rest as UTF-16 code units; (size - 2) / 2 leaves out a
    // trailing odd byte.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2),
                              (utf16.size() - 2) / 2);
}

} // namespace

struct UnknownElementCase {
    const char* name;
    const char* after; // the element is put right after the first occurrence of this text
};

class UnknownElement : public testing::TestWithParam<UnknownElementCase> {};

// An element a later version writes, anywhere in the file, is kept through a
// read and a save, and from then on a read and a save change nothing (a
// carriage return in it included).
TEST_P(UnknownElement, SurvivesReadAndSave) {
    // A carriage return held as a character reference stays one.
    const QString future =
        QStringLiteral("<Future kind=\"a&amp;b&#13;c\">x&#13;y<Inner>1</Inner><Empty/></Future>");
    QString text = Text(SerializeProject(SampleProject()));
    // Only the first occurrence counts. For "</Group>" the element goes right after the first
    // group closes, straight inside the root; for "<Setting>" it becomes the root's first child.
    const qsizetype at = text.indexOf(QLatin1String(GetParam().after));
    ASSERT_GE(at, 0);
    text.insert(at + qsizetype(qstrlen(GetParam().after)), future);

    const ProjectReadResult first = ParseProjectDocument(Utf16(text));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Kept elements are not losses.
    EXPECT_TRUE(first.losses.isEmpty());
    const QByteArray saved = SerializeProject(first.project);
    // The saved text must hold the element exactly as inserted, its &amp; and &#13; references
    // included.
    EXPECT_TRUE(Text(saved).contains(future)) << Text(saved).toStdString();

    const ProjectReadResult second = ParseProjectDocument(saved);
    ASSERT_TRUE(second.ok);
    // A second read and save change nothing: the same project and the same bytes.
    EXPECT_EQ(second.project, first.project);
    EXPECT_EQ(SerializeProject(second.project), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnknownElement,
    testing::Values(
        UnknownElementCase{"Root", "<Setting>"}, UnknownElementCase{"CardType", "<ScrCardParams>"},
        UnknownElementCase{"Group", "<Group>"}, UnknownElementCase{"Screen", "<Screen>"},
        UnknownElementCase{"SendParam", "<ScrSendParam>"},
        UnknownElementCase{"CardParam", "<ScrCardParam>"}, UnknownElementCase{"Page", "<Page>"},
        UnknownElementCase{"SplitLine", "<ItemSpl>"}, UnknownElementCase{"Area", "<ItemScr>"},
        UnknownElementCase{"Item", "<Item>"}, UnknownElementCase{"ClockField", "<Clock>"},
        UnknownElementCase{"RootEnd", "</Group>"}),
    [](const testing::TestParamInfo<UnknownElementCase>& i) { return std::string(i.param.name); });

// What the reader leaves out is a loss; a count larger than the records
// present loses nothing.
TEST(ProjectFile, LossesNameWhatTheProjectDoesNotHold) {
    // ScrCount 1 with two screens leaves b out, which is a loss; here that one loss is also the
    // only warning.
    ProjectReadResult r = ParseProjectDocument(
        Utf16(Doc(QStringLiteral("<ScrCount>1</ScrCount><Screen><ScrName>a</ScrName></Screen>"
                                 "<Screen><ScrName>b</ScrName></Screen>"))));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.losses.size(), 1);
    EXPECT_EQ(r.losses, r.warnings);

    // ScrCount 2 with only one screen gives a warning but no loss, since no record present is left
    // out.
    r = ParseProjectDocument(
        Utf16(Doc(QStringLiteral("<ScrCount>2</ScrCount><Screen><ScrName>a</ScrName></Screen>"))));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.losses.isEmpty());
}

// A document is a project by its root or by its records: another program's
// root around groups or card types is read, but a document with neither
// (another program's project format, any XML at all) is refused, so that it
// never opens as an empty project that the next save writes over.
struct RootCase {
    const char* name;
    const char* document;
    // The number of groups expected when the document is read; a refused case also needs root, the
    // name its message must contain.
    int groups; // -1: refused, naming the root
    const char* root;
};

class DocumentRoot : public testing::TestWithParam<RootCase> {};

TEST_P(DocumentRoot, IsAProjectOnlyByItsRootOrItsRecords) {
    const RootCase& c = GetParam();
    // As a UTF-8 file names itself and as the project files are stored.
    for (const QByteArray& bytes : {QByteArray(c.document), Utf16(QString::fromUtf8(c.document))}) {
        const ProjectReadResult r = ParseProjectDocument(bytes);
        if (c.groups >= 0) {
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.project.groups.size(), c.groups);
        } else {
            EXPECT_FALSE(r.ok);
            // The refusal names the root in angle brackets, as in "<html> and it holds no groups
            // or card types".
            EXPECT_TRUE(r.error.contains(QStringLiteral("<%1> and it holds no groups or card types")
                                             .arg(QLatin1String(c.root))))
                << r.error.toStdString();
        }
    }
}

// An empty Setting root is a project with no groups. Another root is read only when it holds Group
// or ScrCardParams records, so the card-type library is taken with 0 groups while the other
// project format and the HTML page are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentRoot,
    testing::Values(
        RootCase{"EmptySetting", "<?xml version=\"1.0\"?><Setting/>", 0, ""},
        RootCase{"OtherRootWithGroups",
                 "<?xml version=\"1.0\"?><Export><Group><GroupName>a</GroupName></Group>"
                 "<Group><GroupName>b</GroupName></Group></Export>",
                 2, ""},
        RootCase{"OtherRootWithCardTypes",
                 "<?xml version=\"1.0\"?><Library><ScrCardParams><ScrCardName>t</ScrCardName>"
                 "</ScrCardParams></Library>",
                 0, ""},
        RootCase{"OtherProjectFormat",
                 "<?xml version=\"1.0\"?><QuorlinProject version=\"7\"><Sign name=\"s\"/>"
                 "</QuorlinProject>",
                 -1, "QuorlinProject"},
        RootCase{"UnrelatedDocument",
                 "<?xml version=\"1.0\"?><html><body><p>hello</p></body></html>", -1, "html"}),
    [](const auto& i) { return std::string(i.param.name); });
