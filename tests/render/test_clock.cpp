/*
 * Tests clock-field drawing by rendering into RGB32 images and comparing the sets of pixels found
 * in one palette colour. Digital fields go through RenderClockField with a fixed clock (Monday
 * 09:05:07) and cached label tables. The tests check pen-drawn separators, which colour each value
 * or literal takes, the digit cells, count-down and count-up fields, and that each pixel is a
 * table colour. Hands and dials are drawn directly with DrawClockHand and DrawClockDial. The last
 * group checks the byte text that ClockFormatForController makes.
 */
#include "render/clockdraw.h"
#include "render/clockformat.h"
#include "render/clockrender.h"
#include "render/fontmap.h"
#include "support/testmain.h"
#include "testnames.h"

#include "lang/totraditional.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>

// Lets gtest print a QString as quoted text in failure messages instead of raw bytes; it sits at
// global scope, where lookup for QString's operand finds it.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// A Monday.
const QDateTime kNow(QDate(2024, 1, 1), QTime(9, 5, 7));

// Builds both tables once, on first use, as function-local statics. Language 1 gets its own table
// and every other value, 2 included, shares table 0. Each table is filled with the built-in texts
// before SetFixedValueTables runs on it.
const LabelTables& Labels(int language) {
    static const LabelTables tables[2] = {[] {
                                              LabelTables t;
                                              FillBuiltinTexts(t, 0);
                                              SetFixedValueTables(t, false);
                                              return t;
                                          }(),
                                          [] {
                                              LabelTables t;
                                              FillBuiltinTexts(t, 1);
                                              SetFixedValueTables(t, false);
                                              return t;
                                          }()};
    return tables[language == 1 ? 1 : 0];
}

// The context only points at the cached tables and never owns them. Now returns the captured
// instant, so every call during one render sees the same time.
RenderContext Context(int language = 0, QDateTime now = kNow) {
    RenderContext ctx;
    ctx.labels = &Labels(language);
    ctx.Language = language;
    ctx.Now = [now] { return now; };
    return ctx;
}

// The kind goes into ClockType: these tests use 0 for a plain clock, 1 for count up, 2 for count
// down and 3 for temperature or humidity. Height follows the face, (size + 2) * 8, so sizes 0, 1
// and 2 give 16, 24 and 32 rows. backColor is the fixed colour that literals use and color is the
// changing colour that values use.
TClockFieldPage Digital(const QString& format, int size = 0, int kind = 0) {
    TClockFieldPage f;
    f.ClockType = kind;
    f.size = size;
    f.width = 256;
    f.height = (size + 2) * 8;
    f.backColor = 0; // red
    f.color = 2;     // yellow
    f.text = format;
    return f;
}

// Makes the field the only clock of a fresh item and renders clock index 0. The result is a null
// image when RenderClockField gives no picture.
QImage Render(const TClockFieldPage& f, const RenderContext& ctx = Context(),
              bool forTransmission = false) {
    TItemParam item;
    item.clocks.append(f);
    QImage out;
    RenderClockField(ctx, TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0, forTransmission,
                     &out);
    return out;
}

// Matches exact QRgb values, so any blended pixel would count for neither colour.
Pixels PixelsOf(const QImage& img, QRgb colour) {
    Pixels p;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                p.insert({x, y});
    return p;
}

// Width of text in the digital font for a face size; the tests use it to find where each cell
// starts.
int TextWidth(const QString& text, int size, int language = 0) {
    return QFontMetrics(DigitalClockFont(&Labels(language), size)).horizontalAdvance(text);
}

// True when `part` equals the region of `whole` starting at column `dx`.
bool SameColumns(const QImage& whole, int dx, const QImage& part, int width) {
    // The caller keeps dx + width within `whole` and part's height within whole's height; pixels
    // are read without range checks.
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (whole.pixel(dx + x, y) != part.pixel(x, y))
                return false;
    return true;
}

// ---- Drawn separators --------------------------------------------------------

struct Rect {
    int left, top, width, height;
};

// atEnd leaves the separator last in the format, with no minutes after it, which some faces draw
// differently.
struct SeparatorCase {
    const char* name;
    int size;
    const char* separator;
    bool atEnd;
    std::vector<Rect> rects; // relative to the separator cell
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawnSeparator : public ::testing::TestWithParam<SeparatorCase> {};

// Hours are two digits and a cell is 8 + 4 * size wide, so the separator cell starts at x = 16, 24
// or 32 for sizes 0, 1 and 2. Separators are compared against the fixed colour (index 0), so the
// yellow digits never enter the set.
TEST_P(DrawnSeparator, IsPenDrawnInTheFixedColour) {
    const SeparatorCase& c = GetParam();
    const QString format = QStringLiteral("%h") + QLatin1String(c.separator) +
                           (c.atEnd ? QString() : QStringLiteral("%m"));
    const QImage img = Render(Digital(format, c.size));
    // The two digits of the hours take their two cells.
    const int x = 2 * (8 + 4 * c.size);
    Pixels expected;
    for (const Rect& r : c.rects)
        for (int dy = 0; dy < r.height; ++dy)
            for (int dx = 0; dx < r.width; ++dx)
                expected.insert({x + r.left + dx, r.top + dy});
    EXPECT_EQ(PixelsOf(img, ClockColorTable[0]), expected);
}

// Shared by three cases, including a final colon at size 1, which takes this 16-dot shape.
const Rect kColon16[] = {{3, 5, 2, 2}, {3, 11, 2, 2}};

// The final forms differ from the inner ones: at size 0 a final dash sits on row 10 instead of row
// 8, and at size 1 it is 5 columns long instead of 6.
INSTANTIATE_TEST_SUITE_P(
    Cells, DrawnSeparator,
    ::testing::Values(
        SeparatorCase{"Colon16", 0, ":", false, {std::begin(kColon16), std::end(kColon16)}},
        SeparatorCase{"Colon24", 1, ":", false, {{5, 8, 3, 3}, {5, 16, 3, 3}}},
        SeparatorCase{"Colon32",
                      2,
                      ":",
                      false,
                      {{6, 11, 1, 2},
                       {9, 11, 1, 2},
                       {7, 10, 2, 4},
                       {6, 23, 1, 2},
                       {9, 23, 1, 2},
                       {7, 22, 2, 4}}},
        SeparatorCase{"Dash16", 0, "-", false, {{1, 8, 5, 1}}},
        SeparatorCase{"Dash24", 1, "-", false, {{3, 14, 6, 1}}},
        SeparatorCase{"Dash32", 2, "-", false, {{3, 18, 8, 1}}},
        SeparatorCase{"FinalColon16", 0, ":", true, {std::begin(kColon16), std::end(kColon16)}},
        SeparatorCase{"FinalColon24IsTheSmallColon",
                      1,
                      ":",
                      true,
                      {std::begin(kColon16), std::end(kColon16)}},
        SeparatorCase{"FinalDash16OnRow10", 0, "-", true, {{1, 10, 5, 1}}},
        SeparatorCase{"FinalDash24IsFiveLong", 1, "-", true, {{3, 14, 5, 1}}},
        SeparatorCase{"FinalDash32", 2, "-", true, {{3, 18, 8, 1}}},
        SeparatorCase{"SpaceDrawsNothing", 0, " ", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Digital fields ----------------------------------------------------------

TEST(DigitalField, TimeAdvancesOneCellPerColon) {
    // With "%h:%m:%s" each colon adds 8 columns at size 0, so minutes start at digits + 8 and
    // seconds at 2 * (digits + 8). For example, a "09" width of 16 puts minutes at 24 and seconds
    // at 48. The last check keeps the comparisons from passing on two all-black images.
    const QImage whole = Render(Digital(QStringLiteral("%h:%m:%s")));
    const int digits = TextWidth(QStringLiteral("09"), 0);
    const QImage hours = Render(Digital(QStringLiteral("%h")));
    const QImage minutes = Render(Digital(QStringLiteral("%m")));
    const QImage seconds = Render(Digital(QStringLiteral("%s")));
    EXPECT_TRUE(SameColumns(whole, 0, hours, digits));
    EXPECT_TRUE(SameColumns(whole, digits + 8, minutes, digits));
    EXPECT_TRUE(SameColumns(whole, 2 * (digits + 8), seconds, digits));
    EXPECT_FALSE(PixelsOf(minutes, ClockColorTable[2]).empty());
}

// "%c%y" takes four 8-column cells, so the year fills x < 32. Every fixed-colour pixel must lie at
// x >= 32, and no changing-colour pixel may fall in the columns of 年 just after the year.
TEST(DigitalField, ValuesAreDrawnInTheChangingColourAndLiteralsInTheFixedOne) {
    TClockFieldPage f = Digital(QStringLiteral("%c%y年%M月%d日"));
    const QImage img = Render(f);
    const int year = 4 * 8; // four digits in four cells
    for (const auto& [x, y] : PixelsOf(img, ClockColorTable[0]))
        EXPECT_GE(x, year);
    for (const auto& [x, y] : PixelsOf(img, ClockColorTable[2]))
        ASSERT_FALSE(x >= year && x < year + TextWidth(QStringLiteral("年"), 0));
}

// now defaults to kNow, which is a Monday, so %w gives 一.
struct SameAsCase {
    const char* name;
    int language;
    const char16_t* format;
    const char16_t* literal;
    QDateTime now = kNow;
};

void PrintTo(const SameAsCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueText : public ::testing::TestWithParam<SameAsCase> {};

// With both colours the same, a value draws exactly like its text as a literal
// (for digits whose ink lies within their cells: every digit but the bitmap
// face's 4, which a value moves a pixel left, so no year with a 4 here).
TEST_P(ValueText, DrawsAsItsText) {
    // Both colours are set to the same index, so colour cannot tell a value from a literal and the
    // whole images must match pixel for pixel.
    const SameAsCase& c = GetParam();
    TClockFieldPage value = Digital(QString::fromUtf16(c.format));
    value.backColor = value.color = 4;
    TClockFieldPage literal = value;
    literal.text = QString::fromUtf16(c.literal);
    const RenderContext ctx = Context(c.language, c.now);
    EXPECT_EQ(Render(value, ctx), Render(literal, ctx));
}

// CenturyAndYear moves the date to 2023; UnknownCode shows that an unknown code keeps its letter
// as text.
INSTANTIATE_TEST_SUITE_P(Values, ValueText,
                         // The weekday is the controller's in every language:
                         // it has two byte cells in the record.
                         ::testing::Values(SameAsCase{"EnglishWeekday", 1, u"%w", u"一"},
                                           SameAsCase{"TraditionalWeekday", 2, u"%w", u"一"},
                                           SameAsCase{"ChineseWeekday", 0, u"星期%w", u"星期一"},
                                           SameAsCase{"CenturyAndYear", 0, u"%c%y", u"2023",
                                                      QDateTime(QDate(2023, 5, 6), kNow.time())},
                                           SameAsCase{"MonthAndDay", 0, u"%M%d", u"0101"},
                                           SameAsCase{"UnknownCodeDropsThePercent", 0, u"%q",
                                                      u"q"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every digit of the 16-, 24- and 32-dot faces keeps all of its ink in its
// cell, in every language's face: no column lost at the cell's edges.
TEST(DigitalField, EveryDigitKeepsItsInkInItsCell) {
    // Runs three languages and three sizes. The labels are built fresh for each language because
    // Labels() caches only tables 0 and 1.
    for (int language = 0; language < 3; ++language)
        for (int size = 0; size < 3; ++size) {
            LabelTables labels;
            FillBuiltinTexts(labels, language);
            const QFont font = DigitalClockFont(&labels, size);
            const int cell = 8 + 4 * size;
            for (char d = '0'; d <= '9'; ++d) {
                // Counts pixels whose RGB part is not black; alpha is masked off.
                auto lit = [](const QImage& img) {
                    int n = 0;
                    for (int y = 0; y < img.height(); ++y)
                        for (int x = 0; x < img.width(); ++x)
                            n += (img.pixel(x, y) & 0xFFFFFFu) != 0;
                    return n;
                };
                // The digit as the cell's font draws it on its own: no wider
                // than the cell, and all of it inside the cell.
                const QFont digitFont = ClockDigitFont(font, cell);
                // The free drawing has 32 columns of margin on the left and a baseline at 64 in a
                // 96x96 image, so no ink of a single digit is clipped. Equal lit counts then mean
                // the in-cell drawing lost no columns.
                QImage free(96, 96, QImage::Format_RGB32);
                free.fill(Qt::black);
                {
                    QPainter p(&free);
                    p.setFont(digitFont);
                    p.setPen(Qt::white);
                    p.drawText(QPoint(32, 64), QString(QLatin1Char(d)));
                }
                QImage inCell(3 * cell, 96, QImage::Format_RGB32);
                inCell.fill(Qt::black);
                {
                    QPainter p(&inCell);
                    DrawClockDigits(p, font, QString(QLatin1Char(d)), cell, 8, cell, 0xFFFFFFFFu);
                }
                QRect ink;
                for (int y = 0; y < free.height(); ++y)
                    for (int x = 0; x < free.width(); ++x)
                        if ((free.pixel(x, y) & 0xFFFFFFu) != 0)
                            ink |= QRect(x, y, 1, 1);
                // For size 0 the ink must be 4 to 8 columns wide; for size 2 it must be 10 to 16
                // (cell - 4 - size up to cell).
                EXPECT_LE(ink.width(), cell) << "size " << size << " digit " << d;
                EXPECT_GE(ink.width(), cell - 4 - size) << "drawn far too small";
                EXPECT_EQ(lit(inCell), lit(free))
                    << "language " << language << " size " << size << " digit " << d;
            }
        }
}

// The target is kNow plus 1.25 days, which leaves 1 day 6 h 0 m 0 s. The "1" is right-aligned in a
// cell as wide as "9999", so no changing-colour ink lies left of cell - width("1"). Hours ("06")
// start after 天, and 天 itself is drawn in the fixed colour between the two.
TEST(DigitalField, CountDownRightAlignsTheDaysInAFourDigitCell) {
    TClockFieldPage f = Digital(QStringLiteral("%-d天%-h:%-m:%-s"), 0, 2);
    f.PointDateTime = DateTimeToDays(kNow) + 1.25;
    const QImage img = Render(f);
    const int cell = TextWidth(QStringLiteral("9999"), 0);
    const int one = TextWidth(QStringLiteral("1"), 0);
    for (const auto& [x, y] : PixelsOf(img, ClockColorTable[2]))
        ASSERT_GE(x, cell - one);

    TClockFieldPage hours = Digital(QStringLiteral("%-h"), 0, 2);
    hours.PointDateTime = f.PointDateTime;
    const int hoursAt = cell + TextWidth(QStringLiteral("天"), 0);
    EXPECT_TRUE(SameColumns(img, hoursAt, Render(hours), TextWidth(QStringLiteral("06"), 0)));
    bool dayWord = false;
    for (const auto& [x, y] : PixelsOf(img, ClockColorTable[0]))
        dayWord = dayWord || (x >= cell && x < hoursAt);
    EXPECT_TRUE(dayWord);
}

// A count-up field (kind 1) with a count-down code shows no value: nothing is in the changing
// colour, and the placeholder appears in the fixed colour.
TEST(DigitalField, CountUpIgnoresCountDownPlaceholders) {
    TClockFieldPage up = Digital(QStringLiteral("%-d"), 0, 1);
    up.PointDateTime = DateTimeToDays(kNow) - 3;
    const QImage img = Render(up);
    EXPECT_TRUE(PixelsOf(img, ClockColorTable[2]).empty());
    EXPECT_FALSE(PixelsOf(img, ClockColorTable[0]).empty());
}

// The item has no clocks, so index 0 is out of range. out starts as a 4x4 image, which shows that
// the call resets it to null rather than leaving it untouched.
TEST(DigitalField, OutOfRangeClockGivesNoPicture) {
    TItemParam item;
    QImage out(4, 4, QImage::Format_RGB32);
    RenderClockField(Context(), TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0, false, &out);
    EXPECT_TRUE(out.isNull());
}

// ---- Every pixel a table colour ----------------------------------------------

struct ColourCase {
    const char* name;
    TClockFieldPage field;
    int language;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class TableColours : public ::testing::TestWithParam<ColourCase> {};

// Analogue fields (ClockClass 1) may use the two dial colours and the three hand colours, while
// digital fields may use the fixed and changing colours. Black is always allowed. Any other value,
// such as a blended edge, fails at once, and the lit count makes sure something was drawn.
TEST_P(TableColours, EveryPixelIsBlackOrAFieldColour) {
    const ColourCase& c = GetParam();
    const QImage img = Render(c.field, Context(c.language));
    ASSERT_FALSE(img.isNull());
    const TClockFieldPage& f = c.field;
    const QSet<QRgb> allowed =
        f.ClockClass == 1
            ? QSet<QRgb>{qRgb(0, 0, 0),        ClockColor(f.ClockColor), ClockColor(f.ClockColor2),
                         ClockColor(f.color1), ClockColor(f.color2),     ClockColor(f.color3)}
            : QSet<QRgb>{qRgb(0, 0, 0), ClockColor(f.backColor), ClockColor(f.color)};
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            ASSERT_TRUE(allowed.contains(p))
                << "pixel " << x << "," << y << " is " << std::hex << p;
            lit += p != qRgb(0, 0, 0);
        }
    EXPECT_GT(lit, 0);
}

// The centre is size / 2 past the field's left and top, so size 64 gives X0 40 and Y0 36. The
// hands are 55, 65 and 75 per 200 of the size: 17, 20 and 24 for size 64. color1, color2 and
// color3 colour the hour, minute and second hands.
TClockFieldPage Analogue(int style, int size, int penWidth) {
    TClockFieldPage f;
    f.ClockClass = 1;
    f.ClockType = style;
    f.left = 8;
    f.Top = 4;
    f.width0 = f.height0 = size;
    f.X0 = size / 2 + f.left;
    f.Y0 = size / 2 + f.Top;
    f.Length1 = size * 55 / 200;
    f.length2 = size * 65 / 200;
    f.length3 = size * 75 / 200;
    f.width1 = 3;
    f.width2 = 2;
    f.width3 = 1;
    f.color1 = 2;
    f.color2 = 0;
    f.color3 = 1;
    f.ClockColor = 3;
    f.ClockColor2 = 4;
    f.PenWidth = penWidth;
    return f;
}

// Returns a copy with the fixed colour set to `fixed` and the changing colour set to `changing`.
TClockFieldPage Coloured(TClockFieldPage f, int fixed, int changing) {
    f.backColor = fixed;
    f.color = changing;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TableColours,
    ::testing::Values(
        ColourCase{"Chinese16", Digital(QStringLiteral("%c%y年%M月%d日 %h:%m:%s")), 0},
        ColourCase{"Chinese24", Digital(QStringLiteral("星期%w %h:%m:%s"), 1), 0},
        ColourCase{"Chinese32", Coloured(Digital(QStringLiteral("%M月%d日"), 2), 6, 5), 0},
        ColourCase{"English16", Digital(QStringLiteral("%c%y-%M-%d %h:%m:%s")), 1},
        ColourCase{"English32", Coloured(Digital(QStringLiteral("%w %h:%m"), 2), 3, 1), 1},
        ColourCase{"CountUp24", Digital(QStringLiteral("%+d Day %+h:%+m:%+s"), 1, 1), 1},
        ColourCase{"CountDown32", Digital(QStringLiteral("%-d天%-h:%-m:%-s"), 2, 2), 0},
        ColourCase{"Temperature", Digital(QStringLiteral("%t℃"), 0, 3), 1},
        ColourCase{"Humidity", Digital(QStringLiteral("%H％"), 1, 3), 0},
        ColourCase{"DialNumerals", Analogue(0, 64, 1), 0},
        ColourCase{"DialRoman", Analogue(1, 96, 2), 0},
        ColourCase{"DialDots", Analogue(2, 60, 3), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Dial and hands ------------------------------------------------------------

QImage Black(int w, int h) {
    // Black RGB32 canvas, so pixel() returns exact palette values for comparison.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Arguments are the centre, the colour index, the angle in degrees clockwise from 12, the length
// and the width. Width 0 gives a one-pixel line, and 90 degrees points right, from x = 46 to the
// tip at 80.
TEST(ClockHand, AtThreeOClockTheTipLiesRightOfTheCentre) {
    QImage img = Black(101, 101);
    DrawClockHand(&img, 50, 50, 1, 90, 30, 0);
    Pixels line;
    for (int x = 50 - 4; x <= 80; ++x) // tail round(30 / 7) = 4 pixels
        line.insert({x, 50});
    EXPECT_EQ(PixelsOf(img, ClockColorTable[1]), line);
}

// Width 2 makes a shape five rows tall at the centre column (48..52) that narrows to the single
// tip pixel at x = 80. Each pixel has its mirror across row 50.
TEST(ClockHand, WideHandIsTwoTrianglesAcrossTheShaft) {
    QImage img = Black(101, 101);
    DrawClockHand(&img, 50, 50, 2, 90, 30, 2);
    const Pixels p = PixelsOf(img, ClockColorTable[2]);
    Pixels column80;
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (const auto& [x, y] : p) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        if (x == 80)
            column80.insert({x, y});
        EXPECT_TRUE(p.count({x, 100 - y})) << "not mirrored about the shaft at " << x << "," << y;
    }
    EXPECT_EQ(minX, 46);
    EXPECT_EQ(maxX, 80);
    EXPECT_EQ(minY, 48);
    EXPECT_EQ(maxY, 52);
    EXPECT_EQ(column80, (Pixels{{80, 50}}));
    for (int y = 48; y <= 52; ++y)
        EXPECT_TRUE(p.count({50, y}));
}

// Expected tip offset from the centre, with y growing downward.
struct TipCase {
    int angle;
    int length;
    int tipX; // relative to the centre, y down
    int tipY;
};

class HandTip : public ::testing::TestWithParam<TipCase> {};

// The tip is the extreme pixel of a line hand; halves round to the even neighbour.
TEST_P(HandTip, LiesAtTheRoundedEnd) {
    const TipCase& c = GetParam();
    QImage img = Black(201, 201);
    DrawClockHand(&img, 100, 100, 0, c.angle, c.length, 0);
    EXPECT_EQ(img.pixel(100 + c.tipX, 100 + c.tipY), ClockColorTable[0]);
    const int beyondX = c.tipX + (c.tipX > 0) - (c.tipX < 0);
    const int beyondY = c.tipY + (c.tipY > 0) - (c.tipY < 0);
    EXPECT_EQ(img.pixel(100 + beyondX, 100 + beyondY), qRgb(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Angles, HandTip,
                         ::testing::Values(TipCase{0, 40, 0, -40}, TipCase{90, 40, 40, 0},
                                           TipCase{180, 40, 0, 40}, TipCase{270, 40, -40, 0},
                                           TipCase{30, 27, 14, -23}, TipCase{30, 25, 12, -22},
                                           TipCase{750, 27, 14, -23}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.angle, i.param.length);
                         });

// A length of two billion must still leave a visible hand within the 32x32 image.
TEST(ClockHand, AbsurdLengthStaysInsideTheBitmap) {
    QImage img = Black(32, 32);
    DrawClockHand(&img, 16, 16, 6, 45, 2000000000, 4);
    EXPECT_FALSE(PixelsOf(img, ClockColorTable[6]).empty());
}

// Style 2 puts dots at every hour; colour 3 is the circle, 5 the marks, and the final 0 means no
// circle line. The dot centres are the 30-degree points of radius 27 rounded, for example 27 * sin
// 30 = 13.5 giving 14 and 27 * cos 30 = 23.4 giving 23. The pixel 4 below each centre lies outside
// a radius-2 dot.
TEST(ClockDial, DotsSitOnTheRoundedCircleAndNoCircleWithoutLine) {
    QImage img = Black(81, 81);
    DrawClockDial(&img, 40, 40, 60, 2, 3, 5, 0);
    // r = 60 * 9 div 20 = 27; dot radius 60 div 60 + 1 = 2.
    const QRgb mark = ClockColorTable[5];
    const std::pair<int, int> centres[] = {{14, 23},  {23, 14},  {27, 0},    {23, -14},
                                           {14, -23}, {0, -27},  {-14, -23}, {-23, -14},
                                           {-27, 0},  {-23, 14}, {-14, 23},  {0, 27}};
    for (const auto& [dx, dy] : centres) {
        EXPECT_EQ(img.pixel(40 + dx, 40 + dy), mark) << dx << "," << dy;
        EXPECT_EQ(img.pixel(40 + dx, 40 + dy + 4), qRgb(0, 0, 0)) << dx << "," << dy;
    }
    EXPECT_TRUE(PixelsOf(img, ClockColorTable[3]).empty());
    EXPECT_EQ(img.pixel(40, 40), qRgb(0, 0, 0));
}

// With the last argument 1, the circle is drawn at radius 27 within 1.5 pixels. Style 3 leaves out
// the quarter-hour marks but keeps the one at 1 o'clock.
TEST(ClockDial, CircleHasTheDialRadius) {
    QImage img = Black(81, 81);
    DrawClockDial(&img, 40, 40, 60, 3, 3, 5, 1);
    const Pixels circle = PixelsOf(img, ClockColorTable[3]);
    ASSERT_FALSE(circle.empty());
    for (const auto& [x, y] : circle) {
        const double d = std::hypot(x - 40, y - 40);
        EXPECT_NEAR(d, 27, 1.5) << x << "," << y;
    }
    // Style 3 has no marks at 3, 6, 9 and 12; the dot at 1 o'clock is there.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            EXPECT_NE(img.pixel(40 + 27 + dx, 40 + dy), ClockColorTable[5]);
    EXPECT_EQ(img.pixel(40 + 14, 40 + 23), ClockColorTable[5]);
}

// Size 100 gives r = 100 * 9 / 20 = 45. Each numeral must have more than three mark pixels within
// 6 pixels of its point.
TEST(ClockDial, NumeralsAreCentredOnTheirMarks) {
    QImage img = Black(121, 121);
    DrawClockDial(&img, 60, 60, 100, 0, 3, 5, 0);
    // r = 45: "12" above the centre, "6" below, "3" right, "9" left.
    const std::pair<int, int> at[] = {{0, -45}, {0, 45}, {45, 0}, {-45, 0}};
    const Pixels marks = PixelsOf(img, ClockColorTable[5]);
    for (const auto& [dx, dy] : at) {
        int near = 0;
        for (const auto& [x, y] : marks)
            near += std::abs(x - 60 - dx) <= 6 && std::abs(y - 60 - dy) <= 6;
        EXPECT_GT(near, 3) << dx << "," << dy;
    }
}

// For transmission the image is width0 x height0 and holds only the dial. The hands are checked by
// their colours: 2 for the hour hand, 0 for the minute hand and 1 for the second hand.
TEST(AnalogueField, TransmissionShowsTheDialButNoHands) {
    TClockFieldPage f = Analogue(0, 64, 1);
    const QImage sent = Render(f, Context(0, QDateTime(QDate(2024, 1, 1), QTime(3, 0, 0))), true);
    ASSERT_EQ(sent.size(), QSize(64, 64));
    EXPECT_FALSE(PixelsOf(sent, ClockColorTable[3]).empty());
    for (int hand : {0, 1, 2})
        EXPECT_TRUE(PixelsOf(sent, ClockColorTable[hand]).empty());
}

// The centre in image coordinates is X0 - left = 32 and Y0 - Top = 32. At 3:00 the hour hand ends
// exactly Length1 = 17 right of the centre. The second hand (length3 = 24) points up over the
// minute hand, which also points to 12.
TEST(AnalogueField, PreviewAtThreeHasTheHourHandOnTheThree) {
    TClockFieldPage f = Analogue(2, 64, 0);
    f.color1 = 6; // only the hour hand in white
    const QImage shown = Render(f, Context(0, QDateTime(QDate(2024, 1, 1), QTime(3, 0, 0))));
    const int cx = f.X0 - f.left;
    const int cy = f.Y0 - f.Top;
    EXPECT_EQ(shown.pixel(cx + f.Length1, cy), ClockColorTable[6]);
    EXPECT_NE(shown.pixel(cx + f.Length1 + 1, cy), ClockColorTable[6]);
    // The second hand, drawn last, points to 12.
    EXPECT_EQ(shown.pixel(cx, cy - f.length3), ClockColorTable[1]);
}

// ---- Formats -------------------------------------------------------------------

struct ControllerCase {
    // expected holds the bytes sent to the controller, not text.
    const char* name;
    const char16_t* format;
    int kind;
    int language;
    QByteArray expected;
};

void PrintTo(const ControllerCase& c, std::ostream* os) {
    *os << c.name;
}

class ControllerFormat : public ::testing::TestWithParam<ControllerCase> {};

// Traced from the cases: each CJK or full-width character becomes two spaces, and a colon or other
// ASCII literal becomes one. The count-down kind appends "%e" and the count-up kind appends "%b".
// A code that the kind does not use ("%-q" in kind 0) becomes one space per character, and a lone
// percent sign becomes a space.
TEST_P(ControllerFormat, KeepsPlaceholdersAtTheirBytePositions) {
    const ControllerCase& c = GetParam();
    EXPECT_EQ(ClockFormatForController(QString::fromUtf16(c.format), c.kind, c.language),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ControllerFormat,
    ::testing::Values(ControllerCase{"ChineseDate", u"%c%y年%M月%d日", 0, 0, "%c%y  %M  %d  "},
                      ControllerCase{"CountDown", u"%-d天%-h:%-m:%-s", 2, 0, "%-d  %-h %-m %-s%e"},
                      ControllerCase{"CountUp", u"%+d Day", 1, 1, "%+d    %b"},
                      ControllerCase{"TraditionalIsBig5", u"%c%y年%M月%d日", 0, 2,
                                     "%c%y  %M  %d  "},
                      ControllerCase{"TimerYearPasses", u"%+y%-q", 0, 0, "%+y   "},
                      ControllerCase{"LonePercents", u"%%d%", 3, 0, " %d "},
                      ControllerCase{"Humiture", u"%t℃ %H％", 3, 0, "%t   %H  "},
                      ControllerCase{"Empty", u"", 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorlin

// Built at namespace scope, so it exists before any test in this file runs.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
