/*
 * Tests the clock-field editing functions: the built-in format strings for each kind, mode and
 * language, the menu and preset calls that add clock fields to areas and items, and the save
 * functions that turn a digital or analogue panel into a field. Each test builds a Session with
 * MakeSession or WithOneClock and points the cursor at an area, item or clock. It then calls the
 * function under test with the fixed kNow and checks the stored field values, the cursor and the
 * Modified mark. Refused additions must return the message text from the label tables and leave
 * the project and Modified as they were. The rendering test draws a saved field at its own width
 * and again on a wide canvas, and compares the two.
 */
#include "edit/clockfieldops.h"
#include "render/clockrender.h"
#include "render/rendercontext.h"
#include "support/testmain.h"
#include "testnames.h"

#include "lang/labeltables.h"
#include "lang/totraditional.h"
#include "render/clockdraw.h"
#include "render/clockformat.h"
#include "render/fontmap.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

// GoogleTest looks up PrintTo by argument-dependent lookup, and QString is in the global
// namespace, so this overload prints QString values in failure messages as quoted UTF-8 text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

// A Monday.
const QDateTime kNow(QDate(2024, 1, 1), QTime(9, 5, 7));

// Measures text in the digital clock font at the given size. The tests use it as the lower bound a
// saved digital field's width must reach.
int TextWidth(const QString& text, int size, int language = 0) {
    LabelTables labels;
    // Language 1 gets built-in text set 1; 0, 2 and any other value share set 0.
    FillBuiltinTexts(labels, language == 1 ? 1 : 0);
    SetFixedValueTables(labels, false);
    return QFontMetrics(DigitalClockFont(&labels, size)).horizontalAdvance(text);
}

// ---- Format presets -------------------------------------------------------------

struct PresetCase {
    // kind, mode and language go straight to ClockFormatPreset, and expected is the exact UTF-16
    // string it must return.
    int kind;
    int mode;
    int language;
    const char16_t* expected;
};

class FormatPreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(FormatPreset, IsTheBuiltInFormat) {
    const PresetCase& c = GetParam();
    EXPECT_EQ(ClockFormatPreset(c.kind, c.mode, c.language), QString::fromUtf16(c.expected));
}

// Worth noting among these cases: mode -1 for kind 0 in language 1 gives the same "%w   " as mode
// 5. Kinds 1 and 3 keep a trailing space in language 0 but not in language 2. Kind 4 gives an
// empty string.
INSTANTIATE_TEST_SUITE_P(
    Languages, FormatPreset,
    ::testing::Values(PresetCase{0, 0, 0, u"%c%y年%M月%d日 %h:%m:%s"},
                      PresetCase{0, 0, 1, u"%c%y-%M-%d %h:%m:%s"}, PresetCase{0, 2, 1, u"%M-%d"},
                      PresetCase{0, 4, 0, u"%h:%m"}, PresetCase{0, 5, 1, u"%w   "},
                      PresetCase{0, 6, 0, u"星期%w %h:%m:%s"}, PresetCase{0, 9, 0, u"星期%w"},
                      PresetCase{0, -1, 1, u"%w   "}, PresetCase{1, 0, 0, u"%+d天 "},
                      PresetCase{1, 0, 2, u"%+d天"}, PresetCase{1, 1, 1, u"%+d Day %+h:%+m:%+s"},
                      PresetCase{2, 0, 1, u"%-d Day"}, PresetCase{2, 1, 0, u"%-d天%-h:%-m:%-s"},
                      PresetCase{3, 0, 0, u"%t℃ "}, PresetCase{3, 0, 2, u"%t℃"},
                      PresetCase{3, 1, 1, u"%H％"}, PresetCase{4, 0, 0, u""}),
    [](const auto& i) {
        // Builds each case's test name from its index and its three parameters, so a failure
        // points at the combination.
        return quorlin::CaseName(i.index, i.param.kind, i.param.mode, i.param.language);
    });

// Language 2 presets are not a separate table here: each must equal the Simplified Chinese preset
// run through ToTraditional. Kind 0 is checked for modes 0 to 6, and kind 2 for mode 1.
TEST(FormatPreset, TraditionalIsTheConvertedChinese) {
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_EQ(ClockFormatPreset(0, mode, 2), ToTraditional(ClockFormatPreset(0, mode, 0)));
    EXPECT_EQ(ClockFormatPreset(2, 1, 2), ToTraditional(QStringLiteral("%-d天%-h:%-m:%-s")));
}

// ---- Adding fields -------------------------------------------------------------

// One group with one page of `areas` areas, each width x height, without items.
Session MakeSession(int language, int areas = 1, int width = 256, int height = 32) {
    // The label tables are filled before any clock is added, because the added fields take their
    // names and texts from them.
    Session s;
    FillBuiltinTexts(s.labels, language == 1 ? 1 : 0);
    SetFixedValueTables(s.labels, false);
    s.Language = language;
    TGroupParam g;
    // Areas sit side by side at Left = i * width, so the group is as wide as all of them together.
    g.width = width * areas;
    g.height = height;
    TPageParam p;
    for (int i = 0; i < areas; ++i) {
        TItemScrParam a;
        a.Left = i * width;
        a.Width = width;
        a.Height = height;
        p.areas.append(a);
    }
    g.pages.append(p);
    s.project.groups.append(g);
    // Area 0 of page 0 of group 0 is selected, with no item; the add functions act on that area.
    s.cursor.SelKind = SelArea;
    s.cursor.CurGroup = 0;
    s.cursor.CurPage = 0;
    s.cursor.CurArea = 0;
    return s;
}

// ItemType 1 is the text item type that adding to an empty area creates. The `clocks` count lets a
// case fill up the per-page clock limit.
TItemParam TextItem(int clocks = 0) {
    TItemParam item;
    item.ItemType = 1;
    item.Width = 256;
    item.Height = 32;
    for (int i = 0; i < clocks; ++i)
        item.clocks.append(TClockFieldPage{});
    return item;
}

// CurClock -1 means no clock of the item is selected.
void SelectItem(Session& s, int area, int item) {
    s.cursor.SelKind = SelItem;
    s.cursor.CurArea = area;
    s.cursor.CurItem = item;
    s.cursor.CurClock = -1;
}

// On an empty area the two-line entry first creates a text item named "文本页1", then stacks two
// fields of 184 x 16 at Top 0 and Top 16. The cursor ends on the second clock, CurClock 1. The
// time line's text has no space after "%w", unlike the mode 6 preset.
TEST(AddClockField, TwoLineClockOnAnEmptyAreaAddsATextItemFirst) {
    Session s = MakeSession(0);
    EXPECT_TRUE(AddClockMenuFields(s, ClockMenuEntry::TwoLines, kNow).isEmpty());
    const TItemScrParam& a = s.project.groups[0].pages[0].areas[0];
    ASSERT_EQ(a.itemcount(), 1);
    EXPECT_EQ(a.items[0].ItemType, 1);
    EXPECT_EQ(a.items[0].ItemName, QStringLiteral("文本页1"));
    const TItemParam& item = a.items[0];
    ASSERT_EQ(item.ClockCount(), 2);
    const TClockFieldPage& date = item.clocks[0];
    const TClockFieldPage& time = item.clocks[1];
    EXPECT_EQ(date.ClockName, QStringLiteral("时钟1"));
    EXPECT_EQ(time.ClockName, QStringLiteral("时钟2"));
    EXPECT_EQ(
        std::tuple(date.ClockClass, date.left, date.Top, date.width, date.height, date.ClockMode),
        std::tuple(0, 0, 0, 184, 16, 1));
    EXPECT_EQ(
        std::tuple(time.ClockClass, time.left, time.Top, time.width, time.height, time.ClockMode),
        std::tuple(0, 0, 16, 184, 16, 6));
    EXPECT_EQ(date.text, QStringLiteral("%c%y年%M月%d日"));
    EXPECT_EQ(time.text, QStringLiteral("星期%w%h:%m:%s"));
    EXPECT_EQ(std::tuple(date.size, date.backColor, date.color), std::tuple(0, 0, 2));
    EXPECT_DOUBLE_EQ(date.PointDateTime, DateTimeToDays(kNow));
    EXPECT_EQ(s.cursor.SelKind, SelClock);
    EXPECT_EQ(s.cursor.CurClock, 1);
    EXPECT_TRUE(s.Modified);
}

// In a 128 x 48 area the three English lines fill the area width (128) and sit at Tops 0, 16 and
// 32, with modes 1, 5 and 3.
TEST(AddClockField, ThreeLineClockInEnglish) {
    Session s = MakeSession(1, 1, 128, 48);
    EXPECT_TRUE(AddClockMenuFields(s, ClockMenuEntry::ThreeLines, kNow).isEmpty());
    const TItemParam& item = s.project.groups[0].pages[0].areas[0].items[0];
    ASSERT_EQ(item.ClockCount(), 3);
    const int tops[] = {0, 16, 32};
    const int modes[] = {1, 5, 3};
    const char* texts[] = {"%c%y-%M-%d", "     %w     ", " %h:%m:%s"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item.clocks[i].ClockName, QStringLiteral("Clock") + QString::number(i + 1));
        EXPECT_EQ(item.clocks[i].Top, tops[i]);
        EXPECT_EQ(item.clocks[i].ClockMode, modes[i]);
        EXPECT_EQ(item.clocks[i].width, 128);
        EXPECT_EQ(item.clocks[i].text, QLatin1String(texts[i]));
    }
}

// In language 2 the weekday preset text, with its four leading spaces, is stored converted to
// Traditional characters.
TEST(AddClockField, TraditionalTextsAreConverted) {
    Session s = MakeSession(2);
    SelectItem(s, 0, 0);
    s.project.groups[0].pages[0].areas[0].items.append(TextItem());
    EXPECT_TRUE(AddClockField(s, ClockPresetWeekday, kNow).isEmpty());
    EXPECT_EQ(s.project.groups[0].pages[0].areas[0].items[0].clocks[0].text,
              ToTraditional(QStringLiteral("    星期%w")));
}

// In a 64 x 40 area the dial takes the smaller side: a 40 x 40 dial centred at (20, 20), with hand
// lengths 11, 13 and 15. The field itself still spans the full area width of 64.
TEST(AddClockField, AnalogueClockFitsTheSmallerSide) {
    Session s = MakeSession(0, 1, 64, 40);
    EXPECT_TRUE(AddClockField(s, ClockPresetAnalogue, kNow).isEmpty());
    const TClockFieldPage& f = s.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    EXPECT_EQ(f.ClockClass, 1);
    EXPECT_EQ(std::tuple(f.width0, f.height0, f.X0, f.Y0), std::tuple(40, 40, 20, 20));
    EXPECT_EQ(std::tuple(f.Length1, f.length2, f.length3), std::tuple(11, 13, 15));
    EXPECT_EQ(std::tuple(f.width1, f.width2, f.width3), std::tuple(3, 2, 1));
    EXPECT_EQ(std::tuple(f.color1, f.color2, f.color3), std::tuple(2, 0, 1));
    EXPECT_EQ(std::tuple(f.ClockColor, f.ClockColor2, f.PenWidth), std::tuple(0, 2, 1));
    EXPECT_EQ(f.text, QStringLiteral("%c%y年%M月%d日 %h:%m:%s"));
    EXPECT_EQ(f.width, 64);
}

// After date and time have been added, CurClock is set back to 0, so the weekday field goes in at
// index 1, not at the end. It is still named "时钟3" and the cursor moves onto it.
TEST(AddClockField, InsertsAfterTheCurrentClock) {
    Session s = MakeSession(0);
    s.project.groups[0].pages[0].areas[0].items.append(TextItem());
    SelectItem(s, 0, 0);
    AddClockField(s, ClockPresetDate, kNow);
    AddClockField(s, ClockPresetTime, kNow);
    s.cursor.CurClock = 0;
    AddClockField(s, ClockPresetWeekday, kNow);
    const TItemParam& item = s.project.groups[0].pages[0].areas[0].items[0];
    ASSERT_EQ(item.ClockCount(), 3);
    EXPECT_EQ(item.clocks[1].ClockName, QStringLiteral("时钟3"));
    EXPECT_EQ(item.clocks[1].ClockMode, 5);
    EXPECT_EQ(s.cursor.CurClock, 1);
}

struct RefusalCase {
    const char* name;
    // A value of -1 means the refusal must come back as an empty string.
    int messageEntry; // of LanShowMessageStr0; -1 none
    // Puts the session into the state that must be refused; it runs on a fresh three-area session.
    std::function<void(Session&)> arrange;
};

// Prints only the case name, so failures do not try to print the std::function member.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class AddClockRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each case copies the project before the call. The DateTime preset must then return the case's
// message, leave the project equal to that copy and leave Modified false.
TEST_P(AddClockRefusal, ShowsItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    Session s = MakeSession(0, 3);
    c.arrange(s);
    const TProject before = s.project;
    const QString message = AddClockField(s, ClockPresetDateTime, kNow);
    EXPECT_EQ(message, c.messageEntry < 0 ? QString()
                                          : s.labels.Text(Lan::LanShowMessageStr0, c.messageEntry));
    EXPECT_TRUE(s.project == before);
    EXPECT_FALSE(s.Modified);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AddClockRefusal,
    ::testing::Values(RefusalCase{"NotOnASecondItem", 6,
                                  [](Session& s) {
                                      auto& items = s.project.groups[0].pages[0].areas[0].items;
                                      items.append(TextItem());
                                      items.append(TextItem());
                                      SelectItem(s, 0, 1);
                                  }},
                      RefusalCase{"NotOnAnAnimation", 17,
                                  [](Session& s) {
                                      TItemParam gif = TextItem();
                                      gif.ItemType = 2;
                                      gif.text = QStringLiteral("/pictures/run.Gif");
                                      s.project.groups[0].pages[0].areas[0].items.append(gif);
                                      SelectItem(s, 0, 0);
                                  }},
                      RefusalCase{"AtMostFourPerPage", 7,
                                  [](Session& s) {
                                      auto& areas = s.project.groups[0].pages[0].areas;
                                      areas[0].items.append(TextItem(1));
                                      areas[1].items.append(TextItem(3));
                                      areas[2].items.append(TextItem());
                                      SelectItem(s, 2, 0);
                                  }},
                      RefusalCase{"NoNewFirstItemInFrontOfClocks", 5,
                                  [](Session& s) {
                                      s.project.groups[0].pages[0].areas[0].items.append(
                                          TextItem(1));
                                      s.cursor.SelKind = SelArea;
                                      s.cursor.CurItem = -1;
                                  }},
                      RefusalCase{"NothingWithAPageSelected", -1,
                                  [](Session& s) { s.cursor.SelKind = SelPage; }}),
    [](const auto& info) { return std::string(info.param.name); });

// An ItemType 2 item with a ".bmp" path is accepted, like a text item, and gets one clock.
TEST(AddClockField, PictureThatIsNoAnimationTakesAClock) {
    Session s = MakeSession(0);
    TItemParam still = TextItem();
    still.ItemType = 2;
    still.text = QStringLiteral("/pictures/gif.bmp");
    s.project.groups[0].pages[0].areas[0].items.append(still);
    SelectItem(s, 0, 0);
    EXPECT_TRUE(AddClockField(s, ClockPresetDate, kNow).isEmpty());
    EXPECT_EQ(s.project.groups[0].pages[0].areas[0].items[0].ClockCount(), 1);
}

// The page already has 3 clocks in area 1, so the first line goes in and the second is refused.
// The first stays: area 0's new item keeps 1 clock, and exactly one message (entry 7) comes back.
TEST(AddClockField, FifthFieldOfATwoLineClockIsRefused) {
    Session s = MakeSession(0, 2);
    s.project.groups[0].pages[0].areas[1].items.append(TextItem(3));
    const QStringList messages = AddClockMenuFields(s, ClockMenuEntry::TwoLines, kNow);
    EXPECT_EQ(messages, QStringList{s.labels.Text(Lan::LanShowMessageStr0, 7)});
    EXPECT_EQ(s.project.groups[0].pages[0].areas[0].items[0].ClockCount(), 1);
}

// ---- Saving the panels ---------------------------------------------------------

Session WithOneClock(int areaWidth = 256) {
    // The area's height is fixed at 32, and the single clock of item 0 is selected.
    Session s = MakeSession(0, 1, areaWidth, 32);
    s.project.groups[0].pages[0].areas[0].items.append(TextItem(1));
    SelectItem(s, 0, 0);
    s.cursor.SelKind = SelClock;
    s.cursor.CurClock = 0;
    return s;
}

// The saved width is the wider of the measured text and the drawn width, rounded up to a multiple
// of 8, and widthIndex is set to width / 8. Size 2 gives height 32 on both field and panel. xIndex
// 3 gives left 24, and the y text "4a" gives Top 4. kind and format become ClockType and
// ClockMode.
TEST(DigitalSave, WidthFollowsTheFormatAndHeightTheSize) {
    Session s = WithOneClock();
    DigitalClockPanel panel;
    panel.kind = 0;
    panel.format = 3;
    panel.size = 2;
    panel.backColor = 1;
    panel.color = 5;
    panel.xIndex = 3;
    panel.y = QStringLiteral("4a");
    panel.text = QStringLiteral("%h:%m:%s");
    panel.date = QDate(2024, 1, 2);
    panel.time = QTime(6, 0);
    ASSERT_TRUE(SaveDigitalClock(s, panel));
    const TClockFieldPage& f = s.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    const int w = std::max(TextWidth(panel.text, 2), DigitalClockDrawnWidth(RenderContextOf(s), f));
    EXPECT_EQ(f.width % 8, 0);
    EXPECT_GE(f.width, w);
    EXPECT_LT(f.width, w + 8);
    EXPECT_EQ(f.width, panel.widthIndex * 8);
    EXPECT_EQ(f.height, 32);
    EXPECT_EQ(panel.height, 32);
    EXPECT_EQ(std::tuple(f.ClockClass, f.left, f.Top, f.ClockType, f.ClockMode, f.size),
              std::tuple(0, 24, 4, 0, 3, 2));
    EXPECT_EQ(std::tuple(f.backColor, f.color), std::tuple(1, 5));
    EXPECT_EQ(f.text, panel.text);
    EXPECT_DOUBLE_EQ(f.PointDateTime, DateTimeToDays(QDateTime(panel.date, panel.time)));
    EXPECT_TRUE(s.Modified);
}

// Every preset at every size, in every language: the saved field holds all
// it draws (the field drawn at its width is the field drawn on a wide canvas,
// cut to that width, with nothing lit beyond it).
TEST(DigitalSave, EveryPresetHoldsWhatItDraws) {
    // Runs 3 languages times (7 + 2 + 2) kind/mode pairs times 3 sizes, which is 99 saves. A
    // 1024-wide area keeps the area limit from cutting any width.
    for (int language = 0; language < 3; ++language)
        for (int kind = 0; kind < 3; ++kind)
            for (int mode = 0; mode < (kind == 0 ? 7 : 2); ++mode)
                for (int size = 0; size < 3; ++size) {
                    Session s = WithOneClock(1024);
                    // WithOneClock filled set 0; the tables are refilled for the language under
                    // test, passing 2 directly here.
                    FillBuiltinTexts(s.labels, language);
                    s.Language = language;
                    DigitalClockPanel panel;
                    panel.kind = kind;
                    panel.format = mode;
                    panel.size = size;
                    panel.color = 1;
                    panel.backColor = 2;
                    panel.text = ClockFormatPreset(kind, mode, language);
                    panel.date = QDate(2024, 1, 2);
                    ASSERT_TRUE(SaveDigitalClock(s, panel));
                    const TItemParam& item = s.project.groups[0].pages[0].areas[0].items[0];
                    TItemParam wide = item;
                    wide.clocks[0].width = 1024;
                    RenderContext rc = RenderContextOf(s);
                    // Both renders use the same fixed Now, so they draw the same text and differ
                    // only in canvas width.
                    rc.Now = [] { return QDateTime(QDate(2028, 8, 28), QTime(20, 48, 48)); };
                    QImage saved, all;
                    RenderClockField(rc, {}, {}, {}, item, 0, false, &saved);
                    RenderClockField(rc, {}, {}, {}, wide, 0, false, &all);
                    ASSERT_FALSE(saved.isNull());
                    EXPECT_EQ(all.copy(0, 0, saved.width(), saved.height()), saved)
                        << language << " " << kind << " " << mode << " " << size << " "
                        << panel.text.toStdString();
                    // Every pixel right of the saved width on the wide canvas must have zero RGB.
                    // The mask ignores alpha.
                    for (int y = 0; y < all.height(); ++y)
                        for (int x = saved.width(); x < all.width(); ++x)
                            ASSERT_EQ(all.pixel(x, y) & 0xFFFFFFu, 0u)
                                << "lit beyond the field at " << x << " for " << language << " "
                                << kind << " " << mode << " " << size << " "
                                << panel.text.toStdString();
                }
}

// The full date-time preset would be wider than 64, so the width is clamped to the area's 64.
// Default size gives height 16.
TEST(DigitalSave, WidthIsLimitedToTheArea) {
    Session s = WithOneClock(64);
    DigitalClockPanel panel;
    panel.text = QStringLiteral("%c%y年%M月%d日 %h:%m:%s");
    ASSERT_TRUE(SaveDigitalClock(s, panel));
    EXPECT_EQ(s.project.groups[0].pages[0].areas[0].items[0].clocks[0].width, 64);
    EXPECT_EQ(panel.height, 16);
}

// With an item rather than a clock selected, both savers return false and neither touches the
// project or Modified.
TEST(DigitalSave, NothingWithoutASelectedClock) {
    Session s = WithOneClock();
    s.cursor.SelKind = SelItem;
    DigitalClockPanel panel;
    panel.text = QStringLiteral("x");
    const TProject before = s.project;
    EXPECT_FALSE(SaveDigitalClock(s, panel));
    AnalogueClockPanel dial;
    EXPECT_FALSE(SaveAnalogueClock(s, dial));
    EXPECT_TRUE(s.project == before);
    EXPECT_FALSE(s.Modified);
}

// Left and width snap to the nearest multiple of 8: x 13 becomes 16, and size 60 becomes width0 56
// while height0 stays 60. The centre is left + width0 / 2 = 44 and Top + height0 / 2 = 35. The
// length text "1x9" is saved as 19 and an empty length3 as 0.
TEST(AnalogueSave, SnapsLeftAndWidthToEight) {
    Session s = WithOneClock();
    AnalogueClockPanel panel;
    panel.style = 1;
    panel.x = QStringLiteral("13");
    panel.y = QStringLiteral("5");
    panel.size = QStringLiteral("60");
    panel.lineWidth = 2;
    panel.length1 = QStringLiteral("16");
    panel.length2 = QStringLiteral("1x9");
    panel.length3 = QString();
    panel.width1 = 4;
    panel.color3 = 2;
    panel.circleColor = 1;
    panel.markColor = 2;
    ASSERT_TRUE(SaveAnalogueClock(s, panel));
    const TClockFieldPage& f = s.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    EXPECT_EQ(std::tuple(f.ClockClass, f.left, f.Top, f.width0, f.height0, f.X0, f.Y0),
              std::tuple(1, 16, 5, 56, 60, 44, 35));
    EXPECT_EQ(std::tuple(f.ClockType, f.PenWidth, f.Length1, f.length2, f.length3),
              std::tuple(1, 2, 16, 19, 0));
    EXPECT_EQ(std::tuple(f.width1, f.color3, f.ClockColor, f.ClockColor2), std::tuple(4, 2, 1, 2));
    EXPECT_TRUE(s.Modified);
}

// A remainder of exactly 4 rounds down, so x 12 becomes left 8. A remainder of 5 rounds up, so
// size 21 becomes width0 24, while height0 keeps 21.
TEST(AnalogueSave, RemainderOfFourGoesDown) {
    Session s = WithOneClock();
    AnalogueClockPanel panel;
    panel.x = QStringLiteral("12");
    panel.size = QStringLiteral("21");
    ASSERT_TRUE(SaveAnalogueClock(s, panel));
    const TClockFieldPage& f = s.project.groups[0].pages[0].areas[0].items[0].clocks[0];
    EXPECT_EQ(std::tuple(f.left, f.width0, f.height0), std::tuple(8, 24, 21));
}

// Size "60" fills height and the three lengths 16, 19 and 22. Size "9" leaves height empty and a
// typed length1 of "3" as it is.
TEST(AnalogueSave, TypedSizeSetsHeightAndLengths) {
    AnalogueClockPanel panel;
    panel.size = QStringLiteral("60");
    SetDialSize(panel);
    EXPECT_EQ(panel.height, QStringLiteral("60"));
    EXPECT_EQ(std::tuple(panel.length1, panel.length2, panel.length3),
              std::tuple(QStringLiteral("16"), QStringLiteral("19"), QStringLiteral("22")));
    AnalogueClockPanel small;
    small.size = QStringLiteral("9");
    small.length1 = QStringLiteral("3");
    SetDialSize(small);
    EXPECT_TRUE(small.height.isEmpty());
    EXPECT_EQ(small.length1, QStringLiteral("3"));
}

} // namespace
} // namespace quorlin

// Sets up this test binary with a GUI application and the LED fonts. QFontMetrics needs a
// QGuiApplication, and the measured widths depend on the fonts.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
