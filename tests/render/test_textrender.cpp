/*
 * Tests the text-item renderer by checking its output, pixel for pixel, against pictures painted
 * directly with QPainter. Each test builds a Fixture around an RTF or plain text and sets item
 * fields such as offsets, placement, one-line mode, continuity and background. It then asks
 * RenderTextItem for the sub-page count and for single sub-pages. Expected paints the glyphs one
 * at a time at the cells a test names, and Diff compares the two images and renders both as ASCII
 * art when they differ. The later tests cover sub-page order and layout reuse, edits after a
 * render, styled and fall-back glyphs, extreme values, vertical writing, default faces, and
 * whether every pixel comes from TextColorTable.
 */
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/rtfwriter.h"
#include "render/textrender.h"
#include "support/testmain.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTransform>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <ostream>
#include <vector>

// gtest finds this overload by argument-dependent lookup and uses it to print QString values in
// failure messages, quoted and converted to std::string, instead of as raw bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

// Text is drawn in table entry 1 unless a test says otherwise, and the background is entry 0
// unless backColor is set.
constexpr QRgb kRed = TextColorTable[1];
constexpr QRgb kBlack = TextColorTable[0];

// Rich text in "Terminal" 12 pt (Liberation Mono: cells 10 x 18 px), red.
QString TerminalRtf(const char* body) {
    // \fs counts half-points, so \fs24 is 12 pt. \cf1 selects the first colour listed after the
    // empty leading slot of \colortbl, and body is appended as Latin-1 so callers pass RTF control
    // words directly.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 ") +
           QLatin1String(body) + QLatin1Char('}');
}

// One glyph of an expected picture: its text, the top-left of its cell in pixels, its point size,
// and a clip column for glyphs that the renderer cuts off part way.
struct Glyph {
    const char16_t* s;
    int left;
    int top;
    // INT_MAX means no cut. Expected takes the minimum with the image width, so the clip never
    // reaches past the image.
    int clipRight = INT_MAX; // columns from here on stay background
    qreal points = 12;
};

// The area as it must look: every glyph drawn on its own at the given cell.
QImage Expected(int width, int height, QRgb background, const std::vector<Glyph>& glyphs,
                const QString& face = QStringLiteral("Terminal"), QRgb color = kRed) {
    // The image uses the same 32-bit RGB format throughout, so Diff can compare pixel values
    // directly with no conversion.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    for (const Glyph& g : glyphs) {
        const QFont font = LedFont(face, g.points, false, false, false);
        // The clip is reset for every glyph, so a clipRight set on one glyph does not affect the
        // glyphs drawn after it.
        painter.setClipRect(QRect(0, 0, std::min(g.clipRight, width), height));
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(color));
        // drawText takes a baseline point, so the cell top is moved down by the font's line-cell
        // ascent. For 12 pt Terminal this puts an 18-px cell at g.top.
        painter.drawText(QPoint(g.left, g.top + LineCellOf(font).ascent), QString::fromUtf16(g.s));
    }
    return image;
}

// Returns an empty string when the images match. Otherwise it returns a readable report, so tests
// can write EXPECT_EQ(Diff(...), QString()).
QString Diff(const QImage& got, const QImage& want) {
    // When the sizes differ, the pixels are not compared at all, which avoids reading outside the
    // smaller image.
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, want %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    QString rows;
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && ++differing == 1)
                rows = QStringLiteral("first at %1,%2").arg(x).arg(y);
    if (differing == 0)
        return {};
    // Both pictures as text, for reading the failure.
    auto art = [](const QImage& img) {
        QString s;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x)
                s += img.pixel(x, y) == kBlack ? QLatin1Char('.') : QLatin1Char('#');
            s += QLatin1Char('\n');
        }
        return s;
    };
    return QStringLiteral("%1 pixels differ, %2\ngot:\n%3want:\n%4")
        .arg(differing)
        .arg(rows, art(got), art(want));
}

// Holds the parameter blocks that RenderTextItem takes, and sizes both the item and its area to
// the test surface. Every test starts from text item type 1 with Vertical 1, which the layout
// cases show as top placement.
struct Fixture {
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    TItemParam item;
    RenderContext ctx;

    Fixture(int width, int height, const QString& text) {
        a.Width = width;
        a.Height = height;
        item.ItemType = 1;
        item.Width = width;
        item.Height = height;
        item.text = text;
        item.Vertical = 1;
    }
    // Passes -2 as the wanted sub-page and uses the return value as the sub-page count. The
    // scratch image is thrown away.
    int Count() const {
        QImage scratch;
        return RenderTextItem(ctx, g, p, a, item, -2, &scratch);
    }
    // The returned image is whatever RenderTextItem left in the bitmap for the wanted sub-page.
    // The return value is ignored here.
    QImage Render(int want) const {
        QImage bitmap;
        RenderTextItem(ctx, g, p, a, item, want, &bitmap);
        return bitmap;
    }
};

// Fails on the first pixel whose exact RGB value is not in TextColorTable, so any blended or
// antialiased edge pixel makes it return false.
bool OnlyTableColours(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::find(TextColorTable.begin(), TextColorTable.end(), image.pixel(x, y)) ==
                TextColorTable.end())
                return false;
    return true;
}

// One row of the parameterised layout table. The middle fields are copied onto the item, pages is
// the expected Count(), want is the sub-page rendered, and glyphs describes that sub-page on
// black.
struct LayoutCase {
    const char* name;
    const char* body;
    int width;
    int height;
    int scrx;
    int scry;
    int Vertical;
    int OneLine;
    int PicContinue;
    int pages;
    int want;
    std::vector<Glyph> glyphs;
};

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each case checks three things: the count, the pixel layout, and that the picture uses table
// colours only, so a case with correct placement but blended pixels still fails.
TEST_P(TextLayout, CountsSubPagesAndPlacesGlyphs) {
    const LayoutCase& c = GetParam();
    Fixture f(c.width, c.height, TerminalRtf(c.body));
    f.item.scrx = c.scrx;
    f.item.scry = c.scry;
    f.item.Vertical = c.Vertical;
    f.item.OneLine = c.OneLine;
    f.item.PicContinue = c.PicContinue;
    EXPECT_EQ(f.Count(), c.pages);
    const QImage got = f.Render(c.want);
    const QString diff = Diff(got, Expected(c.width, c.height, kBlack, c.glyphs));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_TRUE(OnlyTableColours(got));
}

// The cells are 10 x 18 px, so the offsets follow from simple arithmetic. Three lines take 54 of
// 64 rows, leaving 10: Vertical 0 centres at 5 and Vertical 2 puts the block at the bottom, at 10.
// "AB" right-aligned in 64 starts at 64-20=44, and "ABC" centred starts at (64-30)/2=17. A 40-row
// area holds two 18-row lines, so five lines make 3 sub-pages. One 18-row line centred in 32 rows
// starts at 7, and scry -2 moves it to 5. Without continuity, two cells centred in 25 columns
// start at (25-20)/2=2, and "C" alone starts at 7. With scrx -8, the first sub-page holds six
// cells and later ones hold seven, with the cut at 64-8=56: 6+7+1 covers all 14 letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        LayoutCase{"ThreeLinesTop",
                   "A\\par B\\par C",
                   64,
                   64,
                   0,
                   0,
                   1,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 0, 0}, {u"B", 0, 18}, {u"C", 0, 36}}},
        LayoutCase{"ThreeLinesCentre",
                   "A\\par B\\par C",
                   64,
                   64,
                   0,
                   0,
                   0,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 0, 5}, {u"B", 0, 23}, {u"C", 0, 41}}},
        LayoutCase{"ThreeLinesBottom",
                   "A\\par B\\par C",
                   64,
                   64,
                   0,
                   0,
                   2,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 0, 10}, {u"B", 0, 28}, {u"C", 0, 46}}},
        LayoutCase{
            "OneLineFirstTop", "A\\par B\\par C", 64, 64, 0, 0, 1, 1, 0, 3, 0, {{u"A", 0, 0}}},
        LayoutCase{
            "OneLineSecondCentre", "A\\par B\\par C", 64, 64, 0, 0, 0, 1, 0, 3, 1, {{u"B", 0, 23}}},
        LayoutCase{
            "OneLineThirdBottom", "A\\par B\\par C", 64, 64, 0, 0, 2, 1, 0, 3, 2, {{u"C", 0, 46}}},
        LayoutCase{"WrapsAtTheBoxWidth",
                   "ABCDEFGH",
                   40,
                   36,
                   0,
                   0,
                   1,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 0, 0},
                    {u"B", 10, 0},
                    {u"C", 20, 0},
                    {u"D", 30, 0},
                    {u"E", 0, 18},
                    {u"F", 10, 18},
                    {u"G", 20, 18},
                    {u"H", 30, 18}}},
        LayoutCase{
            "RightAligned", "\\qr AB", 64, 18, 0, 0, 1, 0, 0, 1, 0, {{u"A", 44, 0}, {u"B", 54, 0}}},
        LayoutCase{"Centred",
                   "\\qc ABC",
                   64,
                   18,
                   0,
                   0,
                   1,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 17, 0}, {u"B", 27, 0}, {u"C", 37, 0}}},
        LayoutCase{"TwoLinesPerSubPageMiddle",
                   "A\\par B\\par C\\par D\\par E",
                   64,
                   40,
                   0,
                   0,
                   1,
                   0,
                   0,
                   3,
                   1,
                   {{u"C", 0, 0}, {u"D", 0, 18}}},
        LayoutCase{"TwoLinesPerSubPageLast",
                   "A\\par B\\par C\\par D\\par E",
                   64,
                   40,
                   0,
                   0,
                   1,
                   0,
                   0,
                   3,
                   2,
                   {{u"E", 0, 0}}},
        LayoutCase{"OffsetsMoveTheBlock",
                   "AB",
                   64,
                   32,
                   4,
                   3,
                   1,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 4, 3}, {u"B", 14, 3}}},
        LayoutCase{"OffsetAddsToCentring",
                   "AB",
                   64,
                   32,
                   4,
                   -2,
                   0,
                   0,
                   0,
                   1,
                   0,
                   {{u"A", 4, 5}, {u"B", 14, 5}}},
        // The overflowing character is split between the two sub-pages, and
        // the paragraph's centring is ignored.
        LayoutCase{"ContinuousCutsAtTheRightEdge",
                   "\\qc ABC",
                   25,
                   18,
                   0,
                   0,
                   1,
                   1,
                   1,
                   2,
                   0,
                   {{u"A", 0, 0}, {u"B", 10, 0}, {u"C", 20, 0}}},
        LayoutCase{"ContinuousGoesOnAtTheLeftEdge",
                   "\\qc ABC",
                   25,
                   18,
                   0,
                   0,
                   1,
                   1,
                   1,
                   2,
                   1,
                   {{u"C", -5, 0}}},
        LayoutCase{"SingleLineWithoutContinuousCentres",
                   "\\qc ABC",
                   25,
                   18,
                   0,
                   0,
                   1,
                   1,
                   0,
                   2,
                   0,
                   {{u"A", 2, 0}, {u"B", 12, 0}}},
        LayoutCase{"SingleLineWithoutContinuousCentresTheRest",
                   "\\qc ABC",
                   25,
                   18,
                   0,
                   0,
                   1,
                   1,
                   0,
                   2,
                   1,
                   {{u"C", 7, 0}}},
        // A 64-pixel area shifted 8 pixels left: the first sub-page loses its
        // left 8 columns; later sub-pages are laid out 72 wide, of which the
        // left 64 columns are kept.
        LayoutCase{"NegativeOffsetFirstSubPage",
                   "ABCDEFGHIJKLMN",
                   64,
                   18,
                   -8,
                   0,
                   1,
                   0,
                   0,
                   3,
                   0,
                   {{u"A", -8, 0},
                    {u"B", 2, 0},
                    {u"C", 12, 0},
                    {u"D", 22, 0},
                    {u"E", 32, 0},
                    {u"F", 42, 0}}},
        LayoutCase{"NegativeOffsetLaterSubPageIsWider",
                   "ABCDEFGHIJKLMN",
                   64,
                   18,
                   -8,
                   0,
                   1,
                   0,
                   0,
                   3,
                   1,
                   {{u"G", -8, 0},
                    {u"H", 2, 0},
                    {u"I", 12, 0},
                    {u"J", 22, 0},
                    {u"K", 32, 0},
                    {u"L", 42, 0},
                    {u"M", 52, 0, 56}}},
        LayoutCase{"NegativeOffsetLastSubPage",
                   "ABCDEFGHIJKLMN",
                   64,
                   18,
                   -8,
                   0,
                   1,
                   0,
                   0,
                   3,
                   2,
                   {{u"N", -8, 0}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Covers both a null QString and an RTF with an empty body. Both must count as one sub-page filled
// with the backColor entry.
TEST(TextRender, EmptyTextIsOneSubPageOfBackground) {
    for (const QString& text : {QString(), TerminalRtf("")}) {
        Fixture f(32, 16, text);
        f.item.backColor = 4;
        EXPECT_EQ(f.Count(), 1);
        EXPECT_EQ(Diff(f.Render(0), Expected(32, 16, TextColorTable[4], {})), QString());
    }
}

// An empty first line adds no height of its own, but the line after it is
// as high as "abc" in the font of the break.
TEST(TextRender, EmptyFirstLineTakesTheHeightOfItsBreak) {
    // \fs48 applies to the first, empty paragraph. B goes back to 12 pt after the break.
    Fixture f(64, 64, TerminalRtf("\\fs48\\par\\fs24 B"));
    // big is the line height of Terminal at 24 pt. B's 18-row cell sits at the bottom of that
    // line, so its top is at big-18.
    const int big =
        QFontMetrics(LedFont(QStringLiteral("Terminal"), 24, false, false, false)).height();
    ASSERT_GT(big, 18);
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(Diff(f.Render(0), Expected(64, 64, kBlack, {{u"B", 0, big - 18}})), QString());
}

// Between two lines, the empty line is as high as "abc" in the font of the
// break before it; the break that ends it sets the height of the next line.
TEST(TextRender, EmptyLineBetweenLines) {
    Fixture f(64, 96, TerminalRtf("A\\par\\fs48\\par\\fs24 B"));
    const int big =
        QFontMetrics(LedFont(QStringLiteral("Terminal"), 24, false, false, false)).height();
    // Row 36 is two 18-row lines: A's line plus the empty line in the 12 pt font of the break
    // before it. B's line is big high, and its 18-row cell is at the bottom of that line.
    EXPECT_EQ(Diff(f.Render(0), Expected(64, 96, kBlack, {{u"A", 0, 0}, {u"B", 0, 36 + big - 18}})),
              QString());
}

// A line whose last character makes it too tall for the room below the lines
// above it moves whole to the next sub-page instead of being cut off.
TEST(TextRender, LineThatEndsTooTallOpensTheNextSubPage) {
    const int big =
        QFontMetrics(LedFont(QStringLiteral("Terminal"), 24, false, false, false)).height();
    // The tall line must fit on an empty 40-row sub-page, or moving it to the next sub-page would
    // not help.
    ASSERT_LE(big, 40);
    // The second body ends with a trailing \par, to check that an empty last paragraph does not
    // change the split.
    for (const char* body : {"A\\par B{\\fs48 C}", "A\\par B{\\fs48 C}\\par"}) {
        Fixture f(64, 40, TerminalRtf(body));
        EXPECT_EQ(f.Count(), 2) << body;
        EXPECT_EQ(Diff(f.Render(0), Expected(64, 40, kBlack, {{u"A", 0, 0}})), QString()) << body;
        // On the second sub-page the line is big high. The 12 pt B sits at big-18, and the 24 pt C
        // fills the line from row 0 at column 10.
        EXPECT_EQ(Diff(f.Render(1),
                       Expected(64, 40, kBlack, {{u"B", 0, big - 18}, {u"C", 10, 0, INT_MAX, 24}})),
                  QString())
            << body;
    }
}

// Sub-pages continue where the layout of the one before stopped; whatever the
// order they are asked in, each must be what a layout from the start gives.
TEST(TextRender, SubPagesInAnyOrderMatchALayoutFromTheStart) {
    struct Config {
        const char* body;
        int oneLine, continuous, scrx;
    };
    // The three configurations cover wrapped multi-line text with a tall run, continuous one-line
    // scrolling with a negative offset, and one-line mode with a tall word. Each must give more
    // than two sub-pages.
    const Config configs[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\par abc\\par{\\fs48 T}all\\par end", 0, 0, 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghij", 1, 1, -8},
        {"one\\par two\\par three\\par{\\fs48 four}\\par five", 1, 0, 0},
    };
    for (const Config& c : configs) {
        Fixture f(32, 16, TerminalRtf(c.body));
        f.item.OneLine = c.oneLine;
        f.item.PicContinue = c.continuous;
        f.item.scrx = c.scrx;
        // A second fixture with different text. Rendering it in between makes every sub-page of f
        // be laid out from the start.
        const Fixture other(32, 16, TerminalRtf("x"));
        const int n = f.Count();
        ASSERT_GT(n, 2) << c.body;
        std::vector<QImage> fresh;
        for (int k = 0; k < n; ++k) {
            // Renders the other fixture first, so each picture in fresh comes from a layout that
            // starts at the beginning of the text rather than from one left over from the previous
            // sub-page.
            other.Render(0); // forgets the layout of f
            fresh.push_back(f.Render(k));
        }
        // Going backwards, and then forwards again, checks that any layout kept from earlier
        // requests gives the same pictures as a layout from scratch.
        for (int k = n - 1; k >= 0; --k)
            EXPECT_EQ(Diff(f.Render(k), fresh[size_t(k)]), QString()) << c.body << " " << k;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(Diff(f.Render(k), fresh[size_t(k)]), QString()) << c.body << " " << k;
        EXPECT_EQ(f.Count(), n);
    }
}

// An apply counts the edited text and draws the selected sub-page on the way;
// the preview that follows gets that picture. Whatever changed since the last
// render (text, sub-page, placement, colour), the picture shows the change.
TEST(TextRender, EditAfterACachedRenderShowsTheEdit) {
    Fixture f(64, 40, TerminalRtf("ABC\\par DEF"));
    // Passes -2 like Fixture::Count, but the test calls it directly as the apply step that counts
    // the text.
    const auto apply = [&f] {
        QImage scratch;
        return RenderTextItem(f.ctx, f.g, f.p, f.a, f.item, -2, &scratch);
    };
    // Single characters of the line, each on its own for Expected.
    static const char16_t kABC[] = {u'A', 0, u'B', 0, u'C', 0};
    static const char16_t kABX[] = {u'A', 0, u'B', 0, u'X', 0};
    auto glyphsOf = [](const char16_t* pairs) {
        return std::array<const char16_t*, 3>{pairs, pairs + 2, pairs + 4};
    };
    // The two lines of 10-px cells, moved down by dy. With Vertical 2 the block sits at the bottom
    // of 40 rows, so dy = 40 - 2*18 = 4.
    const auto expect = [&](const char16_t* pairs, int dy, QRgb background = kBlack) {
        const auto g = glyphsOf(pairs);
        std::vector<Glyph> glyphs{{g[0], 0, dy},      {g[1], 10, dy},      {g[2], 20, dy},
                                  {u"D", 0, dy + 18}, {u"E", 10, dy + 18}, {u"F", 20, dy + 18}};
        return Expected(64, 40, background, glyphs);
    };

    ASSERT_EQ(apply(), 1);
    EXPECT_EQ(Diff(f.Render(0), expect(kABC, 0)), QString());
    // The second render must give the same picture as the first, so a repeated request for the
    // same sub-page matches the first one.
    EXPECT_EQ(Diff(f.Render(0), expect(kABC, 0)), QString());

    f.item.text = TerminalRtf("ABX\\par DEF");
    ASSERT_EQ(apply(), 1);
    EXPECT_EQ(Diff(f.Render(0), expect(kABX, 0)), QString()) << "the text";

    // Only the placement changes, with no apply in between, so the render alone has to reflect the
    // new Vertical.
    f.item.Vertical = 2;
    EXPECT_EQ(Diff(f.Render(0), expect(kABX, 4)), QString()) << "the placement";
    ASSERT_EQ(apply(), 1);
    EXPECT_EQ(Diff(f.Render(0), expect(kABX, 4)), QString()) << "the placement, counted";

    f.item.backColor = 4;
    ASSERT_EQ(apply(), 1);
    EXPECT_EQ(Diff(f.Render(0), expect(kABX, 4, TextColorTable[4])), QString()) << "the colour";

    // A text of several sub-pages: the one an apply selected, then another.
    f.item.Vertical = 1;
    f.item.OneLine = 1;
    f.item.text = TerminalRtf("ABC\\par DEF\\par ABX");
    // currimg is set before the apply, so the apply works on sub-page 2 while counting. Sub-pages
    // 2 and 1 rendered afterwards must then match renders made after the flush.
    f.item.currimg = 2;
    ASSERT_EQ(apply(), 3);
    const QImage selected = f.Render(2);
    const QImage other = f.Render(1);
    const Fixture flush(32, 16, TerminalRtf("x"));
    flush.Render(0); // forgets the layout of f
    EXPECT_EQ(Diff(selected, f.Render(2)), QString());
    EXPECT_EQ(Diff(other, f.Render(1)), QString());
    // In one-line mode sub-page 1 is the "DEF" line alone at the top. The background is still
    // entry 4, set earlier in this test.
    EXPECT_EQ(Diff(other, Expected(64, 40, TextColorTable[4],
                                   {{u"D", 0, 0}, {u"E", 10, 0}, {u"F", 20, 0}})),
              QString());
}

// Every glyph as drawText leaves it on its cell filled with the background,
// whatever its style: bold, italic (ink beyond the cell), underline, sizes,
// characters from the fall-back face, glyphs cut at the edges.
TEST(TextRender, GlyphsAreThoseOfDrawTextInEveryStyle) {
    struct Run {
        QString s;
        qreal points;
        bool bold, italic, underline;
        QRgb color;
    };
    // The runs mix sizes, bold, italic (ink past the cell), underline, several table colours, and
    // two non-ASCII characters.
    const std::vector<Run> runs = {
        {QStringLiteral("Ab"), 12, false, false, false, kRed},
        {QStringLiteral("Cd"), 12, true, false, false, TextColorTable[2]},
        {QStringLiteral("fW"), 18, false, true, false, TextColorTable[3]},
        {QStringLiteral("gy"), 9, false, false, true, TextColorTable[7]},
        {QStringLiteral("中文"), 12, false, false, false, kRed},
        {QStringLiteral("Jj"), 24, true, true, true, TextColorTable[5]},
    };
    QString body;
    for (const Run& r : runs) {
        // \fs takes half-points. The \cf index is the table position plus one, because the colour
        // table written below starts with an empty slot.
        body += QStringLiteral("{\\fs%1%2%3%4\\cf%5 ")
                    .arg(qRound(r.points * 2))
                    .arg(r.bold ? QStringLiteral("\\b") : QString())
                    .arg(r.italic ? QStringLiteral("\\i") : QString())
                    .arg(r.underline ? QStringLiteral("\\ul") : QString())
                    .arg(int(std::find(TextColorTable.begin(), TextColorTable.end(), r.color) -
                             TextColorTable.begin()) +
                         1);
        for (QChar c : r.s)
            body += c.unicode() < 128 ? QString(c) : QStringLiteral("\\u%1?").arg(c.unicode());
        body += QLatin1Char('}');
    }
    QString colours;
    // Lists every TextColorTable entry in table order, so \cfN picks entry N-1.
    for (QRgb c : TextColorTable)
        colours +=
            QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                                       "{\\colortbl;") +
                        colours + QStringLiteral("}\\f0 ") + body + QLatin1Char('}');

    // The offsets cover an unshifted line, a line cut at the left edge, and a line pushed mostly
    // past the right edge.
    for (int scrx : {0, -7, 150}) {
        for (QRgb background : {kBlack, TextColorTable[4]}) {
            Fixture f(200, 48, rtf);
            f.item.scrx = scrx;
            f.item.backColor =
                int(std::find(TextColorTable.begin(), TextColorTable.end(), background) -
                    TextColorTable.begin());
            // The line as drawText draws it, glyph after glyph.
            QImage line(400, 48, QImage::Format_RGB32);
            line.fill(background);
            // bottom becomes the tallest line height of any run, and width is the total advance,
            // which must fit in the 200-px area.
            int bottom = 0, width = 0;
            for (const Run& r : runs) {
                const QFontMetrics m(
                    LedFont(QStringLiteral("Terminal"), r.points, r.bold, r.italic, r.underline));
                bottom = std::max(bottom, m.height());
                for (QChar c : r.s)
                    width += m.horizontalAdvance(QString(c));
            }
            ASSERT_LE(width, 200);
            {
                QPainter painter(&line);
                // Antialiasing is off so the reference line uses only the run colours and the
                // background, matching the renderer's table-colour output.
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                int left = 0;
                for (const Run& r : runs) {
                    const QFont font = LedFont(QStringLiteral("Terminal"), r.points, r.bold,
                                               r.italic, r.underline);
                    const QFontMetrics m(font);
                    painter.setFont(font);
                    painter.setPen(QColor::fromRgb(r.color));
                    for (QChar c : r.s) {
                        const int w = m.horizontalAdvance(QString(c));
                        // Every glyph's cell is aligned to the common bottom of the line. The cell
                        // is filled with the background before the glyph is drawn, so any ink that
                        // spills out of one cell is covered by the next cell's fill.
                        const int top = bottom - m.height();
                        painter.fillRect(QRect(left, top, w, m.height()),
                                         QColor::fromRgb(background));
                        painter.drawText(QPoint(left, top + m.ascent()), QString(c));
                        left += w;
                    }
                }
            }
            // The sub-page is the line's rows in the surface's 200 columns, at scrx.
            QImage want(200, 48, QImage::Format_RGB32);
            want.fill(background);
            // Shifts the reference by scrx and drops columns outside 0..199. Rows below bottom
            // stay background, because the line starts at the top of the area.
            for (int y = 0; y < bottom; ++y)
                for (int x = 0; x < 200; ++x)
                    if (x + scrx >= 0 && x + scrx < 200)
                        want.setPixel(x + scrx, y, line.pixel(x, y));
            EXPECT_EQ(Diff(f.Render(0), want), QString()) << "scrx " << scrx;
        }
    }
}

TEST(TextRender, AbsurdValuesGiveAPictureOfTheAreaSize) {
    // A 9999 half-point run, offsets at the int limits, and a backColor past the table must still
    // give pictures of the area size in table colours.
    Fixture f(16, 8, TerminalRtf("{\\fs9999 W}AB\\par\\par C"));
    f.item.scrx = INT_MIN;
    f.item.scry = INT_MAX;
    f.item.backColor = 99;
    for (int vertical : {0, 1}) {
        f.item.MengWenShuPai = vertical;
        const int pages = f.Count();
        EXPECT_GE(pages, 1);
        // want runs up to pages inclusive, so one request past the last sub-page is checked as
        // well.
        for (int want = 0; want <= pages; ++want) {
            const QImage got = f.Render(want);
            EXPECT_EQ(got.size(), QSize(16, 8));
            EXPECT_TRUE(OnlyTableColours(got));
        }
    }
    // A 0 x 0 area counts three sub-pages for "ABC" and renders a 1 x 1 image rather than an empty
    // one.
    Fixture empty(0, 0, TerminalRtf("ABC"));
    EXPECT_EQ(empty.Count(), 3);
    EXPECT_EQ(empty.Render(0).size(), QSize(1, 1));
}

// Vertical writing: laid out in the turned box, then a quarter turn clockwise,
// so the first line becomes the right-most column of a block at the left edge.
TEST(TextRender, VerticalWritingTurnsTheBlockClockwise) {
    Fixture f(60, 20, TerminalRtf("ABC"));
    f.item.MengWenShuPai = 1;
    // With MengWenShuPai set, the expected picture below does not depend on these offsets or on
    // the placement.
    f.item.scrx = 7; // ignored, as are scry and Vertical
    f.item.scry = 3;
    f.item.Vertical = 2;
    EXPECT_EQ(f.Count(), 1);
    // In the 20 x 60 box, lines are 20 high (glyph height + 2), glyphs stand on
    // their bottom line; the second line's wrap height is the glyph's own.
    const QImage box = Expected(20, 40, kBlack, {{u"A", 0, 2}, {u"B", 10, 2}, {u"C", 0, 22}});
    // Rotating the 20 x 40 box by 90 degrees gives 40 x 20. It is placed at the left edge of the
    // 60 x 20 area, and the rest stays black.
    const QImage turned = box.transformed(QTransform().rotate(90));
    ASSERT_EQ(turned.size(), QSize(40, 20));
    QImage want(60, 20, QImage::Format_RGB32);
    want.fill(kBlack);
    QPainter(&want).drawImage(0, 0, turned);
    EXPECT_EQ(Diff(f.Render(0), want), QString());
}

TEST(TextRender, EmptyTextTakesTheLanguageDefaultFont) {
    LabelTables labels;
    // The builtin texts for language 1 give "Times New Roman" as entry 14 of LanShowMessageStr0.
    // The test checks this first, so a change to that table fails here and not in the picture
    // comparison.
    FillBuiltinTexts(labels, 1);
    ASSERT_EQ(labels.Text(Lan::LanShowMessageStr0, 14), QStringLiteral("Times New Roman"));
    // A plain, non-RTF text. The renderer takes the face from labels, and the expected colour is
    // table entry 3.
    Fixture f(64, 32, QStringLiteral("Ab"));
    f.ctx.labels = &labels;
    const QFontMetrics fm(LedFont(QStringLiteral("Times New Roman"), 12, false, false, false));
    const QImage want =
        Expected(64, 32, kBlack, {{u"A", 0, 0}, {u"b", fm.horizontalAdvance(QLatin1Char('A')), 0}},
                 QStringLiteral("Times New Roman"), TextColorTable[3]);
    EXPECT_EQ(Diff(f.Render(0), want), QString());
}

// The default Chinese face at its default size is a 16-dot font: every row
// of its ideographs lands on a 16-pixel sign, two lines fill 32 rows, and
// the rows are the ones the bitmap face defines.
TEST(TextRender, DefaultChineseFaceFillsSixteenRows) {
    LabelTables labels;
    FillBuiltinTexts(labels, 0);
    const QString face = labels.Text(Lan::LanShowMessageStr0, 14);
    ASSERT_EQ(face, QStringLiteral("宋体"));
    const QFont font = LedFont(face, 12, false, false, false);
    // The named face must resolve to the bitmap family installed for the tests. Otherwise the
    // 16-row check says nothing about that face.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("WenQuanYi Bitmap Song"));
    EXPECT_EQ(LineCellOf(font).height, 16);

    // The text as the face draws it on its own, cut to the rows its ink takes.
    const QString text = QStringLiteral("欢迎光临");
    QImage probe(96, 64, QImage::Format_RGB32);
    probe.fill(kBlack);
    {
        QPainter painter(&probe);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(TextColorTable[3]));
        // Draws well inside the probe so the ink box has room on every side. The ink's top row is
        // then used as the cut line.
        painter.drawText(QPoint(16, 32), text);
    }
    QRect ink;
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x)
            if (probe.pixel(x, y) != kBlack)
                ink |= QRect(x, y, 1, 1);
    ASSERT_EQ(ink.height(), 16) << "the face's ideographs take 16 rows";
    // Four ideographs of 16 px each fill 64 columns from x=16, which is where the probe drew them.
    const QImage want = probe.copy(16, ink.top(), 64, 16);
    for (const int lines : {1, 2}) {
        SCOPED_TRACE(lines);
        Fixture f(64, 16 * lines, QString());
        f.ctx.labels = &labels;
        f.item.Vertical = 1; // centred, the default placement
        f.item.text = QStringLiteral("{\\rtf1\\ansi %1}")
                          .arg(lines == 1 ? QStringLiteral("\\u27426?\\u36814?\\u20809?\\u20020?")
                                          : QStringLiteral("\\u27426?\\u36814?\\u20809?\\u20020?"
                                                           "\\par \\u27426?\\u36814?\\u20809?"
                                                           "\\u20020?"));
        EXPECT_EQ(f.Count(), 1);
        const QImage got = f.Render(0);
        for (int line = 0; line < lines; ++line)
            EXPECT_EQ(Diff(got.copy(0, 16 * line, 64, 16), want), QString()) << "line " << line;
    }
}

// Rich text in every face, size, style and colour of the table, on every
// background, draws with table colours only: no antialiased fringes.
TEST(TextRender, EveryPixelIsATableColour) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The fixed seed makes the random document the same on every run, so a failing sub-page can be
    // reproduced.
    QRandomGenerator rng(7);
    const QStringList faces{QStringLiteral("宋体"), QStringLiteral("Times New Roman"),
                            QStringLiteral("Terminal"), QStringLiteral("黑体")};
    const QString sample = QStringLiteral("LED 屏幕显示 Wg汉字 123 ");
    for (int run = 0; run < 16; ++run) {
        QTextCharFormat f;
        f.setFontFamilies({faces[rng.bounded(int(faces.size()))]});
        f.setFontPointSize(6 + rng.bounded(20));
        f.setFontWeight(rng.bounded(2) ? QFont::Bold : QFont::Normal);
        f.setFontItalic(rng.bounded(2));
        f.setFontUnderline(rng.bounded(2));
        f.setForeground(QColor::fromRgb(TextColorTable[rng.bounded(8)]));
        // Each run starts at a random point in the first half of the sample, so runs differ in
        // length and in their mix of Latin and CJK text.
        cursor.insertText(sample.mid(rng.bounded(int(sample.size()) / 2)), f);
        // About one run in four ends its paragraph, with right or centre alignment for the next
        // block.
        if (rng.bounded(4) == 0) {
            QTextBlockFormat b;
            b.setAlignment(rng.bounded(2) ? Qt::AlignRight : Qt::AlignHCenter);
            cursor.insertBlock(b);
        }
    }
    for (int background : {0, 5}) {
        // The document goes through WriteRtf, so the renderer reads the faces, sizes and styles
        // chosen above from RTF.
        Fixture f(96, 40, WriteRtf(doc));
        f.item.backColor = background;
        f.item.scrx = -3;
        const int pages = f.Count();
        ASSERT_GT(pages, 3);
        for (int want = 0; want < pages; ++want) {
            const QImage got = f.Render(want);
            ASSERT_EQ(got.size(), QSize(96, 40));
            ASSERT_TRUE(OnlyTableColours(got)) << "sub-page " << want;
        }
    }
}

TEST(TextRender, CountIgnoresTheRenderTarget) {
    Fixture f(64, 40, TerminalRtf("A\\par B\\par C\\par D\\par E"));
    QImage untouched(3, 3, QImage::Format_RGB32);
    untouched.fill(kRed);
    // A wanted sub-page of -1 still returns the count, and the 3 x 3 target keeps its size rather
    // than being replaced by an area-sized picture.
    EXPECT_EQ(RenderTextItem(f.ctx, f.g, f.p, f.a, f.item, -1, &untouched), 3);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}

} // namespace
} // namespace quorlin

// Starts the test program with a GUI application and the font sets named by the two flags, which
// the face checks above depend on.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication,
                                      quorlin::test::kLedFonts | quorlin::test::kRequiredFonts);
