/*
 * Tests for the text item's panel. ApplyTextEditsToItem copies a TextPanelValues into a
 * TItemParam, parsing the typed boxes and counting the rich text's sub-pages. ApplyTextEdits does
 * the same for the session's selected item, then clears a PendingText and marks the session
 * modified. Other tests cover the panel's helper rules: effect lookup by label text, the
 * 200-character pending threshold, the vertical-writing check states, and the colour and alignment
 * box mappings.
 */
#include "edit/textitemops.h"
#include "support/testmain.h"
#include "testnames.h"

#include "lang/labeltables.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

// Prints QString values as quoted text in googletest failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

// Rich text in "Terminal" 12 pt (Liberation Mono: cells 10 x 18 px), red.
QString TerminalRtf(const char* body) {
    // \\fs24 is in half-points, giving 12 pt, and \\cf1 picks the first colour-table entry after
    // the empty one. body is inserted as raw RTF, so a \\par in it breaks paragraphs.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 ") +
           QLatin1String(body) + QLatin1Char('}');
}

struct Fixture {
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    TItemParam item;
    RenderContext ctx;

    // The item and its area share one size, so the item fills its area.
    Fixture(int width, int height, const QString& text) {
        a.Width = width;
        a.Height = height;
        item.ItemType = 1;
        item.Width = width;
        item.Height = height;
        item.text = text;
        item.Vertical = 1;
    }
};

// --- the text panel's apply ---

TextPanelValues Panel() {
    // Baseline panel: three paragraphs A, B and C, effect 1, speed and stay time 6, and no scroll
    // offsets. Tests change only the fields they check.
    TextPanelValues v;
    v.text = TerminalRtf("A\\par B\\par C");
    v.Vertical = 1;
    v.Effect = 1;
    v.ShowSpeed = QStringLiteral("6");
    v.ShowTime = QStringLiteral("6");
    v.scrx = QStringLiteral("0");
    v.scry = QStringLiteral("0");
    return v;
}

TEST(TextApply, WritesThePanelIntoTheItem) {
    Fixture f(64, 64, QString());
    TextPanelValues v = Panel();
    v.Horizontal = 2;
    v.Vertical = 2;
    v.Effect = 3;
    v.RunningBorder = true;
    v.ShowSpeed = QStringLiteral("1a7");
    v.ShowTime = QStringLiteral(" 1 2s");
    v.scrx = QStringLiteral("-8px");
    v.scry = QStringLiteral("12-3");
    v.OneLine = true;
    v.PicContinue = true;
    v.backColor = 5;
    v.currimg = 1;
    // Each box keeps its digits: '1a7' gives 17, ' 1 2s' gives 12 (also returned as the box text),
    // '-8px' keeps its leading minus as -8, and '12-3' gives 12. Effect 3 with the border gives
    // 128 + 3 = 131.
    const TextApplyResult r = ApplyTextEditsToItem(f.ctx, f.g, f.p, f.a, f.item, v);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(f.item.text, v.text);
    EXPECT_EQ(f.item.Horizontal, 2);
    EXPECT_EQ(f.item.Vertical, 2);
    EXPECT_EQ(f.item.ShowMode, 131);
    EXPECT_EQ(EffectOf(f.item.ShowMode), 3);
    EXPECT_TRUE(RunningBorderOf(f.item.ShowMode));
    EXPECT_EQ(f.item.ShowSpeed, 17);
    EXPECT_EQ(r.ShowTime, QStringLiteral("12"));
    EXPECT_EQ(f.item.ShowTime, 12);
    EXPECT_EQ(f.item.scrx, -8);
    EXPECT_EQ(f.item.scry, 12);
    EXPECT_EQ(f.item.OneLine, 1);
    EXPECT_EQ(f.item.PicContinue, 1);
    EXPECT_EQ(f.item.MengWenShuPai, 0);
    EXPECT_EQ(f.item.backColor, 5);
    EXPECT_TRUE(r.ContinueEnabled);
    // With OneLine set, the three paragraphs form three sub-pages. PageCount counts them, and
    // txtPageCount stores one fewer.
    EXPECT_EQ(f.item.txtPageCount, 2);
    EXPECT_EQ(r.PageCount, 3);
    EXPECT_EQ(f.item.currimg, 1);
}

struct NumberCase {
    const char* speed;
    const char* stay;
    const char* x;
    int ShowSpeed;
    const char* ShowTimeBox;
    int ShowTime;
    int scrx;
};

class TextApplyNumbers : public ::testing::TestWithParam<NumberCase> {};

// Typed numbers never fail: non-digits are dropped, empty boxes count 0,
// and a number too large for an integer leaves the field as it was (41).
TEST_P(TextApplyNumbers, NeverFail) {
    const NumberCase& c = GetParam();
    Fixture f(64, 64, QString());
    // All three fields start at 41, so a case that leaves them untouched can be told apart from
    // one that writes 0.
    f.item.ShowSpeed = 41;
    f.item.ShowTime = 41;
    f.item.scrx = 41;
    TextPanelValues v = Panel();
    v.ShowSpeed = QLatin1String(c.speed);
    v.ShowTime = QLatin1String(c.stay);
    v.scrx = QLatin1String(c.x);
    const TextApplyResult r = ApplyTextEditsToItem(f.ctx, f.g, f.p, f.a, f.item, v);
    EXPECT_EQ(f.item.ShowSpeed, c.ShowSpeed);
    EXPECT_EQ(r.ShowTime, QLatin1String(c.ShowTimeBox));
    EXPECT_EQ(f.item.ShowTime, c.ShowTime);
    EXPECT_EQ(f.item.scrx, c.scrx);
}

// '300' is stored as 300 % 256 = 44. 'x9' and '007' show as 9 and 007 but store 9 and 7. '-' and
// 'a-5' give 0, so a minus counts only in front. The eleven-digit numbers keep the earlier 41,
// while the box still shows what was typed.
INSTANTIATE_TEST_SUITE_P(Boxes, TextApplyNumbers,
                         ::testing::Values(NumberCase{"", "", "", 0, "0", 0, 0},
                                           NumberCase{"300", "x9", "-", 44, "9", 9, 0},
                                           NumberCase{"16", "007", "12ab", 16, "007", 7, 12},
                                           NumberCase{"99999999999", "99999999999", "-99999999999",
                                                      41, "99999999999", 41, 41},
                                           NumberCase{"4", "6", "a-5", 4, "6", 6, 0}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.speed, i.param.stay,
                                                      i.param.x);
                         });

TEST(TextApply, KeepsTheSelectedSubPageWithinTheSubPages) {
    // With three sub-pages, -1 clamps up to 0 and 9 clamps down to the last one, 2. Both the
    // result and the item carry the clamped value.
    for (auto [selected, kept] : {std::pair{-1, 0}, std::pair{2, 2}, std::pair{9, 2}}) {
        Fixture f(64, 64, QString());
        TextPanelValues v = Panel();
        v.OneLine = true;
        v.currimg = selected;
        EXPECT_EQ(ApplyTextEditsToItem(f.ctx, f.g, f.p, f.a, f.item, v).currimg, kept);
        EXPECT_EQ(f.item.currimg, kept);
    }
}

TEST(TextApply, EffectFromTheBoxTextLastMatchWins) {
    LabelTables labels;
    FillBuiltinTexts(labels, 0);
    EXPECT_EQ(EffectIndexOfText(labels, QStringLiteral("从下向上移入")), 3);
    EXPECT_EQ(EffectIndexOfText(labels, QStringLiteral("no such effect")), 0);
    // Giving label 20 the same text as label 3 makes the search return 20, so the last matching
    // label wins.
    labels.SetText(Lan::LanShowModeStr, 20, labels.Text(Lan::LanShowModeStr, 3));
    EXPECT_EQ(EffectIndexOfText(labels, QStringLiteral("从下向上移入")), 20);
    // ComposeShowMode adds 128 for the running border, so 3 becomes 131.
    EXPECT_EQ(ComposeShowMode(3, true), 131);
    EXPECT_EQ(ComposeShowMode(3, false), 3);
}

class SessionApply : public ::testing::Test {
protected:
    // One group, one page and a 64 x 64 area holding a text item at index 0 and a picture item at
    // index 1, with the cursor on the text item.
    void SetUp() override {
        TGroupParam g;
        TPageParam p;
        TItemScrParam a;
        a.Width = 64;
        a.Height = 64;
        TItemParam text;
        text.ItemType = 1;
        text.Width = 64;
        text.Height = 64;
        TItemParam picture = text;
        picture.ItemType = 2;
        a.items.append(text);
        a.items.append(picture);
        p.areas.append(a);
        g.pages.append(p);
        s.project.groups.append(g);
        s.cursor = {};
        s.cursor.SelKind = SelItem;
        s.cursor.CurGroup = 0;
        s.cursor.CurPage = 0;
        s.cursor.CurArea = 0;
        s.cursor.CurItem = 0;
    }
    TItemParam& Item(int i) { return s.project.groups[0].pages[0].areas[0].items[i]; }

    Session s;
    RenderContext ctx;
};

TEST_F(SessionApply, AppliesToTheSelectedTextItem) {
    PendingText pending;
    // A change to a 200-character text is held as pending instead of applied.
    ASSERT_FALSE(pending.TextChanged(200));
    // Applying clears the pending flag and marks the session modified.
    const TextApplyResult r = ApplyTextEdits(s, ctx, Panel(), &pending);
    EXPECT_TRUE(r.applied);
    EXPECT_TRUE(s.Modified);
    EXPECT_FALSE(pending.Pending());
    EXPECT_EQ(Item(0).text, Panel().text);
}

TEST_F(SessionApply, DoesNothingWithoutATextItemUnderTheCursor) {
    // Compared at the end to show that the three refused applies changed nothing.
    const TProject before = s.project;
    s.cursor.SelKind = SelArea;
    EXPECT_FALSE(ApplyTextEdits(s, ctx, Panel(), nullptr).applied);
    // A clock-level selection is refused too, here on the picture item.
    s.cursor.SelKind = SelClock;
    s.cursor.CurItem = 1;
    EXPECT_FALSE(ApplyTextEdits(s, ctx, Panel(), nullptr).applied);
    s.cursor.CurItem = 0;
    // A group index of -1 leaves no item under the cursor.
    s.cursor.CurGroup = -1;
    EXPECT_FALSE(ApplyTextEdits(s, ctx, Panel(), nullptr).applied);
    EXPECT_EQ(s.project, before);
    EXPECT_FALSE(s.Modified);
}

// A text of 200 characters only marks its changes; up to 199 every change applies.
TEST(PendingTextRule, LongTextsWaitForTheFocusToLeave) {
    PendingText pending;
    // TextChanged returns whether the change applies at once: true up to 199 characters, and false
    // with the change marked pending from 200.
    EXPECT_TRUE(pending.TextChanged(199));
    EXPECT_FALSE(pending.Pending());
    EXPECT_FALSE(pending.TextChanged(200));
    EXPECT_TRUE(pending.Pending());
    pending.Clear();
    EXPECT_FALSE(pending.Pending());

    QTextDocument doc;
    doc.setPlainText(QString(99, QLatin1Char('a')) + QLatin1Char('\n') +
                     QString(99, QLatin1Char('b')));
    EXPECT_EQ(PlainTextLength(doc), 200); // the break counts as CR LF
    // The document overload measures with PlainTextLength, so 99 + 2 + 99 = 200 already waits.
    EXPECT_FALSE(pending.TextChanged(doc));
}

TEST(TextPanelRules, VerticalWritingSwitchesSingleLineOff) {
    // Ticking vertical writing unticks single line and disables both the single-line and continue
    // boxes.
    const TextCheckStates ticked = ToggleVerticalWriting(true, {true, true, true});
    EXPECT_FALSE(ticked.OneLine);
    EXPECT_FALSE(ticked.OneLineEnabled);
    EXPECT_FALSE(ticked.ContinueEnabled);
    // Unticking re-enables the single-line box only; continue stays disabled and single line stays
    // unticked.
    const TextCheckStates unticked = ToggleVerticalWriting(false, ticked);
    EXPECT_FALSE(unticked.OneLine);
    EXPECT_TRUE(unticked.OneLineEnabled);
    EXPECT_FALSE(unticked.ContinueEnabled);
}

TEST(TextPanelRules, ColourAndAlignmentBoxes) {
    // An exact table colour gives its index, 6 here. A colour not in the table returns the given
    // fallback, 3, and an out-of-range index gives entry 0.
    EXPECT_EQ(TextColorIndex(qRgb(0, 255, 255), 3), 6);
    EXPECT_EQ(TextColorIndex(qRgb(1, 2, 3), 3), 3);
    EXPECT_EQ(TextColor(9), TextColorTable[0]);
    // The box order is centre, left, right, and the two functions map it in both directions.
    EXPECT_EQ(AlignmentBoxIndex(Qt::AlignLeft), 1);
    EXPECT_EQ(AlignmentBoxIndex(Qt::AlignRight), 2);
    EXPECT_EQ(AlignmentBoxIndex(Qt::AlignHCenter), 0);
    EXPECT_EQ(AlignmentOfBox(0), Qt::AlignHCenter);
    EXPECT_EQ(AlignmentOfBox(1), Qt::AlignLeft);
    EXPECT_EQ(AlignmentOfBox(2), Qt::AlignRight);
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication,
                                      quorlin::test::kLedFonts | quorlin::test::kRequiredFonts);
