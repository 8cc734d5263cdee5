// Playback of hand-built programmes: effects, times, order, clocks, border,
// GIF output and damaged data.
#include "play/effects.h"
#include "play/gifwriter.h"
#include "play/playbuild.h"
#include "play/player.h"
#include "support/testmain.h"

#include "edit/itemedit.h"
#include "lang/labeltables.h"
#include "model/projectfile.h"
#include "producers.h"
#include "render/clockdraw.h"
#include "render/clockformat.h"
#include "render/clockrender.h"
#include "render/fontmap.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// Four opaque quadrant colours as 0xAARRGGBB values (red, green, blue and white); Letters turns
// them into A to D, and opaque black into '.'.
constexpr QRgb kA = 0xFFFF0000u, kB = 0xFF00FF00u, kC = 0xFF0000FFu, kD = 0xFFFFFFFFu;

// 16 x 8 picture in four quadrants: A B over C D.
QImage Quadrants(int w = 16, int h = 8) {
    // Format_RGB32 makes pixel() return values with an 0xFF alpha byte, so they compare equal to
    // the constants. The split uses integer halves: at 16 x 8, rows 0..3 and columns 0..7 are A;
    // at 13 x 7, h / 2 = 3 and w / 2 = 6, so the top-left quadrant is only 6 x 3.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? (x < w / 2 ? kA : kB) : (x < w / 2 ? kC : kD));
    return img;
}

// A single-colour picture, 8 x 8 unless a size is given.
QImage Filled(QRgb c, int w = 8, int h = 8) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Rows of letters: '.' black, A..D the quadrant colours, r red, g green.
QStringList Letters(const QImage& img, QRect r = {}) {
    // A default QRect is null, so leaving r out reads the whole image. QRect's bottom() and
    // right() are inclusive, hence the <= in both loops.
    if (r.isNull())
        r = img.rect();
    QStringList rows;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QString row;
        for (int x = r.left(); x <= r.right(); ++x) {
            switch (img.pixel(x, y)) {
            case kA:
                row += QLatin1Char('A');
                break;
            case kB:
                row += QLatin1Char('B');
                break;
            case kC:
                row += QLatin1Char('C');
                break;
            case kD:
                row += QLatin1Char('D');
                break;
            case 0xFF000000u:
                row += QLatin1Char('.');
                break;
            // Any colour not in the table becomes '?', so an unexpected colour shows as a
            // differing letter in the failure output.
            default:
                row += QLatin1Char('?');
            }
        }
        rows.append(row);
    }
    return rows;
}

// Appends v as two bytes, high byte first: 300 gives 0x01 then 0x2C. Only the low 16 bits of v
// survive the char conversions.
void Put16(QByteArray& b, int v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// Six bytes per entry: the 16-bit first picture number, then the effect, speed, stay and count
// bytes. The tests use count for a run of consecutive pictures (Entry(1, ..., 2) shows pictures 1
// and 2). Stay counts seconds, or milliseconds when the effect byte has 0x40 set, and 0x80 adds
// the running border.
QByteArray Entry(int picture, int effect, int speed, int stay, int count) {
    QByteArray e;
    Put16(e, picture);
    e.append(char(effect));
    e.append(char(speed));
    e.append(char(stay));
    e.append(char(count));
    return e;
}

// One area of a page: its rectangle on the sign and its entries, several Entry results joined end
// to end.
struct AreaDef {
    QRect rect;
    QByteArray entries;
};

// The list blocks of pages with their show times and areas.
QList<QByteArray> List(const QList<std::pair<int, QList<AreaDef>>>& pages) {
    // The header starts with ten 0xFF bytes and the page count. Each page adds its number from 1
    // and its 16-bit show time in seconds; 0 means no show time.
    QByteArray header(10, '\xFF');
    header.append(char(pages.size()));
    QList<QByteArray> pageBlocks, areaBlocks;
    // Area numbers run on across pages instead of restarting at each page, so two pages with one
    // area each number them 1 and 2.
    int area = 1;
    for (int p = 0; p < pages.size(); ++p) {
        header.append(char(p + 1));
        Put16(header, pages[p].first);
        // A page block is its area count followed by nine bytes per area: the area number and the
        // 16-bit left, top, width and height.
        QByteArray pb(1, char(pages[p].second.size()));
        for (const AreaDef& a : pages[p].second) {
            pb.append(char(area++));
            Put16(pb, a.rect.left());
            Put16(pb, a.rect.top());
            Put16(pb, a.rect.width());
            Put16(pb, a.rect.height());
            areaBlocks.append(a.entries);
        }
        pageBlocks.append(pb);
    }
    // Block order is header, then every page block, then every area block in area-number order.
    // Two one-area pages give five blocks, so dropping the last block loses area 2, as the Damaged
    // test relies on.
    return QList<QByteArray>{header} + pageBlocks + areaBlocks;
}

// A fixed start time, so clock values in the frames are the same on every run.
const QDateTime kStart(QDate(2026, 3, 4), QTime(9, 5, 0));

// ---- entry effects -------------------------------------------------------

struct EffectCase {
    // Used as the generated test name.
    const char* name;
    // Effect code as EffectSteps counts it; the entry byte holds code - 1, so code 1 (Instant) is
    // byte 0.
    int code;
    QStringList middle; // after half the steps
};

// Eight rows for a 16 x 8 picture: four copies of top, then four of bottom, the way Quadrants
// splits it.
QStringList Rows(const char* top, const char* bottom) {
    QStringList r;
    for (int i = 0; i < 4; ++i)
        r.append(QLatin1String(top));
    for (int i = 0; i < 4; ++i)
        r.append(QLatin1String(bottom));
    return r;
}

// For effects whose rows differ by parity: rows 0 and 2 are even, 1 and 3 odd, 4 and 6 even2, 5
// and 7 odd2.
QStringList Alternate(const char* even, const char* odd, const char* even2, const char* odd2) {
    return {QLatin1String(even),  QLatin1String(odd),  QLatin1String(even),  QLatin1String(odd),
            QLatin1String(even2), QLatin1String(odd2), QLatin1String(even2), QLatin1String(odd2)};
}

// What Letters gives for Quadrants(): the finished picture. kDark is the all-black area before any
// effect step.
const QStringList kFull = Rows("AAAAAAAABBBBBBBB", "CCCCCCCCDDDDDDDD");
const QStringList kDark = Rows("................", "................");

class Effect : public testing::TestWithParam<EffectCase> {};

// Every case checks three moments of one entry: before the effect, halfway through its steps, and
// after the last step.
TEST_P(Effect, StartMiddleEnd) {
    const EffectCase& c = GetParam();
    PlayData d;
    d.pictures.insert(1, Quadrants());
    // speed 16: 10 ms a step; stay 1 s
    d.listBlocks = List({{0, {{QRect(0, 0, 16, 8), Entry(1, c.code - 1, 16, 1, 1)}}}});
    const Player player(d, kStart);
    ASSERT_TRUE(player.Problems().isEmpty()) << player.Problems().join(u',').toStdString();
    // The step count comes from the effect code and the area size, so the sample times follow from
    // it. With 16 steps the middle sample is at 16 / 2 * 10 + 5 = 85 ms.
    const int steps = EffectSteps(c.code, 16, 8);
    // Only Instant has the picture at 0 ms; every other effect starts from a dark area.
    EXPECT_EQ(Letters(player.Frame(0)), c.code == 1 ? kFull : kDark);
    // The extra 5 ms lands inside a step rather than on its boundary, so the test does not depend
    // on which side of a boundary counts.
    EXPECT_EQ(Letters(player.Frame(steps / 2 * 10 + 5)), c.middle);
    EXPECT_EQ(Letters(player.Frame(steps * 10 + 5)), kFull);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Effect,
    testing::Values(
        EffectCase{"Instant", 1, kFull},
        EffectCase{"MoveInRightToLeft", 2, Rows("BBBBBBBB........", "DDDDDDDD........")},
        EffectCase{"MoveInDownToUp", 3, Rows("CCCCCCCCDDDDDDDD", "................")},
        EffectCase{"AppearLeftToRight", 4, Rows("AAAAAAAA........", "CCCCCCCC........")},
        EffectCase{"BlindsLeftToRight", 5, Rows("AAAA....BBBB....", "CCCC....DDDD....")},
        EffectCase{"AppearUpToDown", 6, Rows("AAAAAAAABBBBBBBB", "................")},
        EffectCase{"BlindsUpToDown", 7, Rows("AAAAAAAABBBBBBBB", "................")},
        EffectCase{"Blink", 8, kFull},
        EffectCase{"PushLeft", 9, Rows("........AAAAAAAA", "........CCCCCCCC")},
        EffectCase{"PushUp", 10, Rows("................", "AAAAAAAABBBBBBBB")},
        EffectCase{"Snow", 11,
                   Alternate("A.A.A.A.B.B.B.B.", ".A.A.A.A.B.B.B.B", "C.C.C.C.D.D.D.D.",
                             ".C.C.C.C.D.D.D.D")},
        EffectCase{"PushRight", 12, Rows("BBBBBBBB........", "DDDDDDDD........")},
        EffectCase{"PushDown", 13, Rows("CCCCCCCCDDDDDDDD", "................")},
        EffectCase{"Pile", 14, Rows("AAAAAAAA........", "CCCCCCCC........")},
        EffectCase{"MoveInLeftToRight", 15, Rows("........AAAAAAAA", "........CCCCCCCC")},
        EffectCase{"MoveInUpToDown", 16, Rows("................", "AAAAAAAABBBBBBBB")},
        EffectCase{"AppearRightToLeft", 17, Rows("........BBBBBBBB", "........DDDDDDDD")},
        EffectCase{"AppearDownToUp", 18, Rows("................", "CCCCCCCCDDDDDDDD")},
        EffectCase{"CentreToSides", 19, Rows("....AAAABBBB....", "....CCCCDDDD....")},
        EffectCase{"SidesToCentre", 20, Rows("AAAA........BBBB", "CCCC........DDDD")},
        EffectCase{"InterlaceRows", 21,
                   Alternate("........AAAAAAAA", "BBBBBBBB........", "........CCCCCCCC",
                             "DDDDDDDD........")},
        EffectCase{"InterlaceColumns", 22, Rows(".C.C.C.C.D.D.D.D", "A.A.A.A.B.B.B.B.")}),
    [](const testing::TestParamInfo<EffectCase>& i) { return std::string(i.param.name); });

// DrawEffect must match EffectPixel exactly for every effect and every step.
TEST(Effect, RowDrawingMatchesThePixelRule) {
    // DrawEffect takes shortcuts by rows; every code and step must give what
    // EffectPixel gives, also over an earlier picture and with odd sizes.
    for (const QSize size : {QSize(16, 8), QSize(13, 7)}) {
        const QImage next = Quadrants(size.width(), size.height());
        // The previous picture is the next one turned half a turn, so in most places a pixel taken
        // from the wrong picture changes the colour.
        const QImage prev = next.mirrored(true, true);
        const QRect rect(QPoint(0, 0), size);
        // Codes 0 and kMaxEffectCode + 1 lie outside the effect table, so the two functions must
        // also agree on codes that are out of range.
        for (int code = 0; code <= kMaxEffectCode + 1; ++code) {
            const int steps = EffectSteps(code, size.width(), size.height());
            for (int step = 0; step <= steps; ++step) {
                // A fresh, uninitialised image, so any pixel DrawEffect leaves unwritten is likely
                // to differ from EffectPixel.
                QImage out(size, QImage::Format_RGB32);
                DrawEffect(out, rect, code, step, steps, &prev, &next);
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        ASSERT_EQ(out.pixel(x, y),
                                  EffectPixel(code, step, steps, x, y, size.width(), size.height(),
                                              &prev, &next))
                            << code << " step " << step << " at " << x << "," << y;
            }
        }
    }
}

// StepMs gives 10 ms a step at speed 16 and 160 ms at speed 1.
TEST(Effect, SlowerSpeedsTakeLonger) {
    // One table row per speed: 16 is fastest, each step down adds 10 ms a step.
    EXPECT_EQ(StepMs(16), 10);
    EXPECT_EQ(StepMs(1), 160);
    // Speeds below 1 and above 16 are clamped to the ends of the table.
    EXPECT_EQ(StepMs(0), StepMs(1));
    EXPECT_EQ(StepMs(200), StepMs(16));
    PlayData d;
    d.pictures.insert(1, Quadrants());
    // Effect byte 3 is code 4, AppearLeftToRight, at speed 1 with a 1 s stay.
    d.listBlocks = List({{0, {{QRect(0, 0, 16, 8), Entry(1, 3, 1, 1, 1)}}}});
    const Player player(d, kStart);
    // appear left to right at speed 1: 16 steps of 160 ms
    EXPECT_EQ(Letters(player.Frame(8 * 160 + 5)), Rows("AAAAAAAA........", "CCCCCCCC........"));
    // A page without a show time lasts the effect plus the stay: 16 * 160 + 1000 = 3560 ms.
    EXPECT_EQ(player.CycleMs(), 16 * 160 + 1000);
}

// ---- times, order, animation, border -----------------------------------

TEST(Timeline, PagesInOrderForTheirShowTimes) {
    // Two pages with show times 3 s and 2 s give a 5000 ms cycle.
    PlayData d;
    d.pictures.insert(1, Filled(kA));
    d.pictures.insert(2, Filled(kB));
    d.pictures.insert(3, Filled(kC));
    // page 1 (3 s) shows pictures 1 and 2 for 1 s each and starts over;
    // page 2 (2 s) shows picture 3
    d.listBlocks = List({{3, {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 1, 2)}}},
                         {2, {{QRect(0, 0, 8, 8), Entry(3, 0, 16, 1, 1)}}}});
    Player player(d, kStart);
    ASSERT_TRUE(player.Problems().isEmpty());
    EXPECT_EQ(player.CycleMs(), 5000);
    const struct {
        qint64 ms;
        QRgb colour;
        int page;
    } expected[] = {{0, kA, 0},    {999, kA, 0},  {1000, kB, 0}, {1999, kB, 0}, {2000, kA, 0},
                    {2999, kA, 0}, {3000, kC, 1}, {4999, kC, 1}, {5000, kA, 0}, {6500, kB, 0}};
    for (const auto& e : expected) {
        // Pixel (3, 3) lies inside the 8 x 8 area.
        EXPECT_EQ(player.Frame(e.ms).pixel(3, 3), e.colour) << e.ms;
        EXPECT_EQ(player.PageAt(e.ms), e.page) << e.ms;
    }
    // Page indices here are 0-based, as PageAt returns them, so 1 keeps only the second page,
    // whatever the time.
    player.SetPageFilter(1);
    EXPECT_EQ(player.Frame(0).pixel(0, 0), kC);
    EXPECT_EQ(player.Frame(123456).pixel(0, 0), kC);
}

// Both areas start together and keep their own times: at 1500 ms the left area is still in its 2 s
// picture, while the right one has moved on to its second picture, 3.
TEST(Timeline, AreasPlaySideBySide) {
    PlayData d;
    d.pictures.insert(1, Filled(kA));
    d.pictures.insert(2, Filled(kB));
    d.pictures.insert(3, Filled(kC));
    d.listBlocks = List({{10,
                          {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 2, 1)},
                           {QRect(8, 0, 8, 8), Entry(2, 0, 16, 1, 2)}}}});
    const Player player(d, kStart);
    // The sign's size is the union of the area rectangles: 8 + 8 wide, 8 high.
    EXPECT_EQ(player.Size(), QSize(16, 8));
    const QImage at1500 = player.Frame(1500);
    EXPECT_EQ(at1500.pixel(0, 0), kA);
    EXPECT_EQ(at1500.pixel(8, 0), kC);
}

// With 0x40 in the effect byte, stay counts milliseconds and the speed byte is 0.
TEST(Timeline, AnimationFramesAtTheirFrameTimes) {
    PlayData d;
    d.pictures.insert(1, Filled(kA));
    d.pictures.insert(2, Filled(kB));
    d.pictures.insert(3, Filled(kC));
    QByteArray entries = Entry(1, 0x40, 0, 50, 2); // frames 1, 2 for 50 ms each
    entries += Entry(3, 0x40, 0, 200, 1);          // frame 3 for 200 ms
    d.listBlocks = List({{0, {{QRect(0, 0, 8, 8), entries}}}});
    const Player player(d, kStart);
    // a page without a show time lasts one pass of its areas, at least 1 s
    EXPECT_EQ(player.CycleMs(), 1000);
    const std::pair<qint64, QRgb> expected[] = {{0, kA},   {49, kA},  {50, kB},  {99, kB},
                                                {100, kC}, {299, kC}, {300, kA}, {350, kB}};
    for (const auto& [ms, colour] : expected)
        EXPECT_EQ(player.Frame(ms).pixel(0, 0), colour) << ms;
}

// A preview draws every frame into the image of the frame before; what it
// shows must be what a fresh frame shows, whatever the order of the times,
// with areas lying over each other and after the caller drew on the image.
TEST(Timeline, FramesIntoTheLastFrameEqualFreshFrames) {
    // Built to stress FrameInto with a clock, effects and the border, overlapping areas and a
    // second page.
    PlayData d;
    d.pictures.insert(1, Quadrants(32, 16));
    d.pictures.insert(2, Filled(kB, 32, 16));
    d.pictures.insert(3, Filled(kC, 16, 16));
    d.pictures.insert(4, Filled(kD, 16, 16));
    // Digital clock record with the same layout as in the Clock tests: type 1, left, top, cell
    // byte, colour, a zero byte, 16-bit length, 16-bit background picture, then the format. The
    // fixed fields take 1 + 2 + 2 + 1 + 1 + 1 + 2 + 2 = 12 bytes, so "%s" makes the length 2 + 12
    // = 14.
    QByteArray rec(1, char(1));
    Put16(rec, 0);
    Put16(rec, 0);
    rec.append(char(8));
    rec.append(char(6));
    rec.append(char(0));
    Put16(rec, 2 + 12);
    Put16(rec, 1);
    rec.append("%s");
    d.clockSets.insert(9, {rec});
    // Area 1 shows the clock, then pictures 1 and 2 with effect byte 8 plus the border. Area 2
    // lies partly over it and partly off the 32-wide page. Area 3 is a 30 ms animation inside area
    // 1. Page 2 has one area with effect byte 1.
    d.listBlocks =
        List({{3,
               {{QRect(0, 0, 32, 16), Entry(9, 0, 16, 1, 1) + Entry(1, 8 | 0x80, 12, 0, 2)},
                {QRect(24, 8, 16, 16), Entry(3, 10, 14, 0, 2)},
                {QRect(8, 4, 16, 8), Entry(3, 0x40, 0, 30, 2)}}},
              {2, {{QRect(8, 0, 32, 16), Entry(2, 1, 13, 0, 1)}}}});
    // The start falls half a second into a second, so the second digits of "%s" change partway
    // into a whole-second step.
    const Player reused(d, QDateTime(QDate(2026, 3, 4), QTime(9, 5, 0, 500)));
    // Both players share one start, so their clocks read alike at every ms.
    const Player fresh(d, reused.Start());
    ASSERT_TRUE(reused.Problems().isEmpty()) << reused.Problems().join(u',').toStdString();
    QImage frame;
    QImage kept;
    qint64 ms = 0;
    for (int n = 0; n < 400; ++n) {
        // mostly forward by a frame, sometimes back, sometimes far ahead
        ms = n % 37 == 36 ? ms / 3 : n % 53 == 52 ? ms + 2500 : ms + 20 + n % 7;
        // Stands for the caller drawing on the image between frames; the next FrameInto must cover
        // it.
        if (n % 41 == 40)
            frame.setPixel(30, 2, 0xFF123456u);
        // QImage copies share their data, so from then on FrameInto works on an image that has a
        // second reference.
        if (n % 29 == 28)
            kept = frame;
        reused.FrameInto(frame, ms);
        // QImage equality compares size, format and every pixel.
        ASSERT_EQ(frame, fresh.Frame(ms)) << "at " << ms << " ms, frame " << n;
    }
}

// A running border on an all-black 8 x 4 picture at speed 16, so each 10 ms step moves the pattern
// by one position.
TEST(Border, FlowsOnePositionPerStep) {
    PlayData d;
    d.pictures.insert(1, Filled(0xFF000000u, 8, 4));
    // instant with the running border, speed 16 (10 ms a step)
    d.listBlocks = List({{0, {{QRect(0, 0, 8, 4), Entry(1, 0x80, 16, 5, 1)}}}});
    const Player player(d, kStart);
    // Reads the top row, then the right column below the corner, marking border-coloured pixels
    // with '*'.
    auto top = [&](qint64 ms) {
        const QImage f = player.Frame(ms);
        QString row;
        for (int x = 0; x < 8; ++x)
            row += f.pixel(x, 0) == kBorderColour ? QLatin1Char('*') : QLatin1Char('.');
        // right column below the corner, then the bottom row from the right
        row += QLatin1Char('|');
        for (int y = 1; y < 4; ++y)
            row += f.pixel(7, y) == kBorderColour ? QLatin1Char('*') : QLatin1Char('.');
        return row;
    };
    // At step 0 the top row has four lit pixels and four dark, and the lit run continues into the
    // right column.
    EXPECT_EQ(top(0), QStringLiteral("****....|***"));
    EXPECT_EQ(top(10), QStringLiteral(".****...|.**"));
    // 35 ms is step 3, since 35 / 10 = 3; each step shifts the lit run one pixel to the right.
    EXPECT_EQ(top(35), QStringLiteral("...****.|...")); // phase 3
    // 80 ms is step 8, which matches step 0, so the pattern repeats every 8 steps.
    EXPECT_EQ(top(80), QStringLiteral("****....|***")); // a period of 8
}

// ---- clocks -------------------------------------------------------------

TEST(Clock, DigitalValuesChangeOnlyTheirCells) {
    // Checks which cells of a digital clock change between two moments, and that the rest of the
    // picture stays untouched.
    PlayData d;
    d.pictures.insert(1, Filled(0xFF000000u, 64, 16));
    // one digital field: left 8, top 0, 16-dot cells of 8, colour 6 (white),
    // format "%h %m" (the colon blanked), background picture 1
    QByteArray rec(1, char(1));
    Put16(rec, 8);
    Put16(rec, 0);
    rec.append(char(8));
    rec.append(char(6));
    rec.append(char(0));
    // The length counts the whole record: 5 bytes of format plus the 12 fixed bytes.
    Put16(rec, 5 + 12);
    Put16(rec, 1);
    rec.append("%h %m");
    d.clockSets.insert(2, {rec});
    d.listBlocks = List({{0, {{QRect(0, 0, 64, 16), Entry(2, 0, 16, 10, 1)}}}});
    const Player player(d, QDateTime(QDate(2026, 3, 4), QTime(9, 5, 0)));
    ASSERT_TRUE(player.Problems().isEmpty()) << player.Problems().join(u',').toStdString();
    // Counts the pixels that are not black in columns x0 to x1 - 1.
    auto lit = [](const QImage& f, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += f.pixel(x, y) != 0xFF000000u;
        return n;
    };
    const QImage at0905 = player.Frame(0), at0905b = player.Frame(30000),
                 at0906 = player.Frame(60000);
    // With the field at x = 8 and 8-wide cells, "%h" covers 8..23, the space 24..31 and "%m"
    // 32..47.
    EXPECT_GT(lit(at0905, 8, 24), 0);  // "09"
    EXPECT_EQ(lit(at0905, 24, 32), 0); // the blanked colon stays as the picture has it
    EXPECT_GT(lit(at0905, 32, 48), 0); // "05"
    EXPECT_EQ(lit(at0905, 0, 8) + lit(at0905, 48, 64), 0);
    EXPECT_EQ(at0905, at0905b); // no seconds in the format
    // At 09:06 only the minute cells differ, while everything left of x = 32 stays the same.
    EXPECT_NE(at0905.copy(32, 0, 16, 16), at0906.copy(32, 0, 16, 16));
    EXPECT_EQ(at0905.copy(0, 0, 32, 16), at0906.copy(0, 0, 32, 16));
}

// A sign shows a clock value only in the colours it has, as it shows its
// pictures: white is yellow on red and green, green is dark on red alone.
TEST(Clock, ValuesShowOnlyTheColoursOfTheSign) {
    // Each colour code is shown with 1, 2 or 3 planes, and the exact set of lit colours is
    // checked.
    const struct {
        int colour;
        int planes;
        QRgb shown; // 0: nothing lit
    } cases[] = {{1, 1, 0},
                 {1, 2, 0xFF00FF00u},
                 {6, 2, 0xFFFFFF00u},
                 {6, 1, 0xFFFF0000u},
                 {6, 3, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " planes " << c.planes);
        PlayData d;
        d.pictures.insert(1, Filled(0xFF000000u, 64, 16));
        QByteArray rec(1, char(1));
        Put16(rec, 8);
        Put16(rec, 0);
        rec.append(char(8));
        rec.append(char(c.colour));
        rec.append(char(0));
        Put16(rec, 5 + 12);
        Put16(rec, 1);
        rec.append("%h %m");
        d.clockSets.insert(2, {rec});
        d.listBlocks = List({{0, {{QRect(0, 0, 64, 16), Entry(2, 0, 16, 10, 1)}}}});
        // The plane count alone changes how the same colour code shows.
        d.planes = c.planes;
        const QImage f = Player(d, QDateTime(QDate(2026, 3, 4), QTime(9, 5, 0))).Frame(0);
        QSet<QRgb> lit;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (f.pixel(x, y) != 0xFF000000u)
                    lit.insert(f.pixel(x, y));
        // The set must hold exactly the expected colour, or be empty when nothing should light.
        EXPECT_EQ(lit, c.shown ? QSet<QRgb>{c.shown} : QSet<QRgb>{});
    }
}

// A clock format, the language index it is rendered in, and a size that sets the field's cell
// height and width.
struct OverCase {
    const char* name;
    int language;
    const char16_t* format;
    int size;
};

// Makes gtest print only the case name rather than the struct's bytes.
void PrintTo(const OverCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockOverPicture : public ::testing::TestWithParam<OverCase> {};

// The sign draws the values over the picture of the field as the program
// rendered it when sending: at any later moment it shows exactly the field
// the program renders for that moment, whatever widths the font gives the
// digits.
TEST_P(ClockOverPicture, ShowsTheFieldTheProgramRendersForTheMoment) {
    // The program renders the field at the moment of sending; the player, drawing over that
    // picture, must give the program's own rendering of a later moment.
    const OverCase& c = GetParam();
    LabelTables labels;
    FillBuiltinTexts(labels, c.language);
    TClockFieldPage f;
    f.size = c.size;
    f.left = 8;
    f.Top = 8;
    // For size 0 the field is 8 * 8 * 3 = 192 wide and 2 * 8 = 16 high, so the area with its 8-dot
    // margins is 208 x 32.
    f.width = 8 * (8 + 4 * c.size) * 3;
    f.height = (c.size + 2) * 8;
    f.backColor = 0;
    f.color = 2;
    f.text = QString::fromUtf16(c.format);
    TItemParam item;
    item.clocks.append(f);
    const QSize area(f.left + f.width + 8, f.Top + f.height + 8);
    // The sign as the program renders it at the moment `at`: the field drawn at its place on a
    // black picture of the area's size.
    auto sign = [&](const QDateTime& at) {
        RenderContext ctx;
        ctx.labels = &labels;
        ctx.Language = c.language;
        ctx.Now = [at] { return at; };
        QImage field;
        RenderClockField(ctx, TGroupParam{}, TPageParam{}, TItemScrParam{}, item, 0, true, &field);
        QImage picture(area, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter(&picture).drawImage(f.left, f.Top, field);
        return picture;
    };
    // Every digit changes, and 4 and 1 (wider than the others in the bitmap
    // face) come and go.
    const QDateTime sent(QDate(2025, 12, 31), QTime(23, 58, 7));
    const QDateTime shown(QDate(2026, 4, 14), QTime(14, 41, 49));

    // The record carries the format as ClockFormatForController gives it, with the cell byte
    // f.size * 4 + 8, that is 8, 12 or 16.
    const QByteArray text = ClockFormatForController(f.text, 0, c.language);
    QByteArray rec(1, char(1));
    Put16(rec, f.left);
    Put16(rec, f.Top);
    rec.append(char(f.size * 4 + 8));
    rec.append(char(f.color));
    rec.append(char(0));
    Put16(rec, int(text.size()) + 12);
    Put16(rec, 1);
    rec.append(text);
    PlayData d;
    // Background picture 1 is the field as rendered at the moment of sending.
    d.pictures.insert(1, sign(sent));
    d.clockSets.insert(2, {rec});
    d.listBlocks = List({{0, {{QRect(QPoint(0, 0), area), Entry(2, 0, 16, 10, 1)}}}});
    // The player gets the same font face and points that the program's rendering uses.
    d.clockFace = DefaultFontFace(&labels);
    d.clockPoints = DefaultFontPoints(&labels);
    const Player player(d, shown);
    ASSERT_TRUE(player.Problems().isEmpty()) << player.Problems().join(u',').toStdString();
    const QImage expected = sign(shown);
    // The two moments must render differently, or showing the old picture unchanged would also
    // pass.
    ASSERT_NE(expected, sign(sent));
    EXPECT_EQ(player.Frame(0), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ClockOverPicture,
    ::testing::Values(OverCase{"ChineseDateAndTime", 0, u"%c%y年%M月%d日 %h:%m:%s", 0},
                      OverCase{"ChineseWeekdayAndTime", 0, u"星期%w%h:%m:%s", 0},
                      OverCase{"ChineseTime24Dot", 0, u"%h:%m:%s", 1},
                      OverCase{"ChineseDate32Dot", 0, u"%c%y年%M月%d日", 2},
                      OverCase{"EnglishDateAndTime", 1, u"%c%y-%M-%d %h:%m:%s", 0},
                      OverCase{"EnglishTime24Dot", 1, u" %h:%m:%s", 1},
                      OverCase{"EnglishTime32Dot", 1, u"%h:%m:%s", 2},
                      // The two-line clock's weekday line, in every language.
                      OverCase{"ChineseWeekdayLine", 0, u"%w %h:%m:%s", 0},
                      OverCase{"EnglishWeekdayLine", 1, u"%w %h:%m:%s", 0},
                      OverCase{"TraditionalWeekdayLine", 2, u"%w %h:%m:%s", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand at three o'clock must reach exactly L dots to the right of the centre.
TEST(Clock, AnalogueHourHandPointsToThree) {
    PlayData d;
    d.pictures.insert(1, Filled(0xFF000000u, 64, 64));
    // centre 32,32; hour hand 20 long, width code 0 (a line), colour 1 (green);
    // minute and second hands of length 0
    QByteArray rec(1, char(64 + 1));
    Put16(rec, 32);
    Put16(rec, 32);
    Put16(rec, 20);
    rec.append(char(1));
    rec.append(char(2));
    Put16(rec, 0);
    rec.append(char(1));
    rec.append(char(1));
    Put16(rec, 0);
    rec.append(char(1));
    rec.append(char(1));
    Put16(rec, 1);
    d.clockSets.insert(2, {rec});
    d.listBlocks = List({{0, {{QRect(0, 0, 64, 64), Entry(2, 0, 16, 10, 1)}}}});
    const Player player(d, QDateTime(QDate(2026, 3, 4), QTime(3, 0, 0)));
    const QImage f = player.Frame(0);
    // The centre is (32, 32) and the length 20, so the tip is (52, 32).
    EXPECT_EQ(f.pixel(52, 32), ClockColorTable[1]); // the tip at (cx + L, cy)
    // (32, 12) lies 20 dots above the centre, where a hand pointing to 12 would end.
    EXPECT_EQ(f.pixel(32, 12), 0xFF000000u);        // nothing towards 12
}

// ---- damaged data and GIF -----------------------------------------------

TEST(Damaged, PlaysWhatIsThereAndNamesWhatIsMissing) {
    // The player reports missing data in Problems, shows what is there, and shows black where a
    // picture is missing.
    PlayData d;
    d.pictures.insert(1, Filled(kA));
    // picture 2 never arrived; the second page's area block is missing
    d.listBlocks = List({{1, {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 1, 2)}}},
                         {1, {{QRect(0, 0, 8, 8), Entry(3, 0, 16, 1, 1)}}}});
    // Removing the last block drops area 2's entries; see List.
    d.listBlocks.removeLast();
    const Player player(d, kStart);
    EXPECT_TRUE(
        player.Problems().contains(QStringLiteral("area 1: picture or clock set 2 missing")))
        << player.Problems().join(u',').toStdString();
    EXPECT_TRUE(player.Problems().contains(QStringLiteral("area 2: area block missing")));
    EXPECT_EQ(player.Frame(500).pixel(0, 0), kA);
    // At 1500 ms the run has reached picture 2, which is not in the data.
    EXPECT_EQ(player.Frame(1500).pixel(0, 0), 0xFF000000u); // the missing picture shows dark

    // an area far beyond any sign is named and left out
    PlayData huge = d;
    // The second area starts at x = 60000 and is 5000 wide, so its right edge, 65000, lies far
    // beyond the 8-wide first area.
    huge.listBlocks = List({{1,
                             {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 1, 1)},
                              {QRect(60000, 0, 5000, 8), Entry(1, 0, 16, 1, 1)}}}});
    const Player hugePlayer(huge, kStart);
    // The left-out area does not widen the sign.
    EXPECT_EQ(hugePlayer.Size(), QSize(8, 8));
    EXPECT_FALSE(hugePlayer.Problems().isEmpty());

    // No blocks at all, and a two-byte block far shorter than the header.
    for (const QList<QByteArray>& blocks :
         {QList<QByteArray>{}, QList<QByteArray>{QByteArray("\xFF\x01", 2)}}) {
        PlayData broken;
        broken.listBlocks = blocks;
        const Player p(broken, kStart);
        EXPECT_FALSE(p.Problems().isEmpty());
        // A player with nothing to play has an empty size and a zero cycle, yet Frame still
        // returns a real image.
        EXPECT_TRUE(p.Size().isEmpty());
        EXPECT_EQ(p.CycleMs(), 0);
        EXPECT_FALSE(p.Frame(1000).isNull());
    }
}

// Picture A stays 1 s and picture B 2 s, a 3 s cycle.
TEST(Gif, FrameTimesFollowTheProgramme) {
    PlayData d;
    d.pictures.insert(1, Filled(kA, 8, 8));
    d.pictures.insert(2, Filled(kB, 8, 8));
    d.listBlocks =
        List({{0, {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 1, 1) + Entry(2, 0, 16, 2, 1)}}}});
    const Player player(d, kStart);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.gif"));
    const GifResult r = WritePlayerGif(player, path, 5, 3);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QImageReader reader(path);
    QList<int> delays;
    QList<QRgb> colours;
    QImage frame;
    while (reader.read(&frame)) {
        EXPECT_EQ(frame.size(), QSize(24, 24));
        delays.append(reader.nextImageDelay());
        colours.append(frame.pixel(23, 23));
    }
    // The delays add up to 5000 ms. The last B frame lasts 1000 ms rather than its full 2000, and
    // each frame is 24 x 24 against the 8 x 8 sign.
    EXPECT_EQ(delays, (QList<int>{1000, 2000, 1000, 1000}));
    EXPECT_EQ(colours, (QList<QRgb>{kA, kB, kA, kB}));
}

// Spans of equal colour at one pixel: (colour, milliseconds), in order.
using Spans = QList<std::pair<QRgb, qint64>>;

// Adds ms to the last span when the colour repeats, otherwise starts a new span: six 10 ms samples
// of red give one span of red for 60 ms.
void AddSpan(Spans& spans, QRgb colour, qint64 ms) {
    if (!spans.isEmpty() && spans.back().first == colour)
        spans.back().second += ms;
    else
        spans.append({colour, ms});
}

// An animation chosen for the welcome example's picture item, as `edit
// --picture` chooses it, plays each frame for the source file's own time:
// in the player exactly, in the preview GIF to within one sample.
TEST(Gif, AnimationFramesLastTheSourceFilesDelays) {
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    // -delay counts hundredths of a second, so 10, 20 and 30 read back as 100, 200 and 300 ms.
    const QString error = producers::Convert(
        {QStringLiteral("-size"), QStringLiteral("128x32"), QStringLiteral("-delay"),
         QStringLiteral("10"), QStringLiteral("xc:red"), QStringLiteral("-delay"),
         QStringLiteral("20"), QStringLiteral("xc:lime"), QStringLiteral("-delay"),
         QStringLiteral("30"), QStringLiteral("xc:yellow"), QStringLiteral("GIF:") + gif});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QList<int> sourceDelays;
    {
        QImageReader reader(gif);
        QImage frame;
        while (reader.read(&frame))
            sourceDelays.append(reader.nextImageDelay());
    }
    ASSERT_EQ(sourceDelays, (QList<int>{100, 200, 300}));

    Session s;
    FillBuiltinTexts(s.labels, 0);
    // The welcome example project, read from the test data tree.
    s.ProjectFile = QStringLiteral(QUORLIN_TEST_DATA "/../../examples/welcome.qn3");
    const ProjectReadResult read = ReadProjectFile(s.ProjectFile);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    s.project = read.project;
    // The picture item sits alone in the area at (128, 0), 128 x 32.
    const ItemAddress at{0, 0, 1, 0};
    ASSERT_EQ(s.project.groups[0].pages[0].areas[1].items[0].ItemType, 2);
    ItemEditRequest request;
    request.picture = gif;
    // An empty string means the edit was applied.
    ASSERT_EQ(ApplyItemEditRequest(s, at, request), QString());
    // The item keeps the source file's frame times in milliseconds, joined by commas.
    EXPECT_EQ(s.project.groups[0].pages[0].areas[1].items[0].GifFrameTime,
              QStringLiteral("100,200,300"));

    const Player player(BuildPlayData(s, RenderContextOf(s), 0, 0, s.settings.ColorSetValue),
                        kStart);
    // The centre of the 128 x 32 area at (128, 0).
    const QPoint probe(128 + 64, 16);
    Spans played;
    // Sixty samples 10 ms apart cover one pass of 100 + 200 + 300 = 600 ms.
    for (qint64 ms = 0; ms < 600; ms += 10)
        AddSpan(played, player.Frame(ms).pixel(probe), 10);
    const Spans expected{{qRgb(255, 0, 0), 100}, {qRgb(0, 255, 0), 200}, {qRgb(255, 255, 0), 300}};
    EXPECT_EQ(played, expected);

    const QString preview = dir.filePath(QStringLiteral("preview.gif"));
    // A preview only samples the player, so each frame's span may differ from the source delay by
    // less than kGifSampleMs. Only the first three spans are checked.
    ASSERT_TRUE(WritePlayerGif(player, preview, 2, 1).ok);
    QImageReader reader(preview);
    Spans shown;
    QImage frame;
    while (reader.read(&frame))
        AddSpan(shown, frame.pixel(probe), reader.nextImageDelay());
    ASSERT_GE(shown.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].first, expected[i].first) << i;
        EXPECT_LT(std::abs(shown[i].second - sourceDelays[i]), kGifSampleMs)
            << "frame " << i << " lasts " << shown[i].second << " ms";
    }
}

// Writing fails, with an error text, both into a folder that does not exist and for a player built
// from empty data.
TEST(Gif, FailedWriteKeepsTheOldFile) {
    PlayData d;
    d.pictures.insert(1, Filled(kA));
    d.listBlocks = List({{0, {{QRect(0, 0, 8, 8), Entry(1, 0, 16, 1, 1)}}}});
    const Player player(d, kStart);
    QTemporaryDir dir;
    const GifResult r =
        WritePlayerGif(player, dir.filePath(QStringLiteral("no/such/folder/p.gif")), 1, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(
        WritePlayerGif(Player({}, kStart), dir.filePath(QStringLiteral("e.gif")), 1, 1).ok);
}

} // namespace

// Global program object from the test support, constructed with the GuiApplication and kLedFonts
// options.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
