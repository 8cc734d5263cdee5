/*
 * Tests page layout on a Session holding one group: adding pages from numbered templates,
 * splitting the current area, removing a split line and resizing a group. Pages keep their split
 * lines in splits and the areas between them in areas. DeriveAreas rebuilds areas from the lines
 * using the name prefix kArea, so tests that edit lines by hand call it before checking areas.
 */
#include "model/pagelayout.h"
#include "model/session.h"

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

const QString kArea = QStringLiteral("区域");

// A session with one W x H group, current, and no pages yet.
Session GroupSession(int W, int H) {
    // The built-in Simplified labels are filled so that refusal messages and area names come from
    // language 0 unless a test changes s.Language.
    Session s;
    FillBuiltinTexts(s.labels, 0);
    TGroupParam g;
    g.width = W;
    g.height = H;
    s.project.groups.append(g);
    s.cursor.CurGroup = 0;
    s.cursor.SelKind = SelGroup;
    return s;
}

QList<int> Widths(const TPageParam& p) {
    QList<int> w;
    for (const TItemScrParam& a : p.areas)
        w.append(a.Width);
    return w;
}

struct Rect {
    int l, t, w, h;
};

void ExpectAreas(const TPageParam& p, std::initializer_list<Rect> rects) {
    // Checks the count first so that the indexing below stays inside the list.
    ASSERT_EQ(p.itemscrcount(), static_cast<int>(rects.size()));
    int i = 0;
    for (const Rect& r : rects) {
        const TItemScrParam& a = p.areas[i];
        EXPECT_EQ(QList<int>({a.Left, a.Top, a.Width, a.Height}), QList<int>({r.l, r.t, r.w, r.h}))
            << "area " << i;
        ++i;
    }
}

} // namespace

TEST(PageTemplates, AreasOfTheTemplates) {
    Session s = GroupSession(512, 128);
    // Template 1 splits the 128 rows into two areas of 64 and gives the page a showtime of 120.
    ASSERT_TRUE(AddPageWithTemplate(s, 1));
    ExpectAreas(*s.CurrentPage(), {{0, 0, 512, 64}, {0, 64, 512, 64}});
    EXPECT_EQ(s.CurrentPage()->showtime, 120);
    ASSERT_TRUE(AddPageWithTemplate(s, 3));
    // Template 3 puts its lines at one third and two thirds of 512, about 170.7 and 341.3, rounded
    // down to 168 and 336.
    ExpectAreas(*s.CurrentPage(),
                {{0, 0, 168, 64}, {168, 0, 344, 64}, {0, 64, 336, 64}, {336, 64, 176, 64}});
    ASSERT_TRUE(AddPageWithTemplate(s, 15));
    ExpectAreas(
        *s.CurrentPage(),
        {{0, 0, 8, 128}, {8, 0, 496, 8}, {8, 8, 496, 112}, {8, 120, 496, 8}, {504, 0, 8, 128}});
    // Area names are kArea followed by the 1-based area number.
    EXPECT_EQ(s.CurrentPage()->areas[4].ItemscrName, QStringLiteral("区域5"));
    // Three pages were added, so the current page index is 2.
    EXPECT_EQ(s.cursor.CurPage, 2);
}

TEST(PageTemplates, EveryTemplateTilesThePage) {
    for (int t = 0; t < kTemplateCount; ++t) {
        // Templates 10-13 end their horizontal lines at the unrounded half
        // width, so only widths that halve onto a byte boundary tile fully.
        Session s = GroupSession(272, 96);
        ASSERT_TRUE(AddPageWithTemplate(s, t));
        const TPageParam& p = *s.CurrentPage();
        // A template with n areas has n - 1 split lines, and the areas must cover the page with no
        // gap or overlap, so their sizes sum to 272 * 96.
        EXPECT_EQ(p.splits.size(), p.itemscrcount() - 1);
        long long covered = 0;
        for (const TItemScrParam& a : p.areas) {
            EXPECT_GT(a.Width, 0) << "template " << t;
            EXPECT_GT(a.Height, 0) << "template " << t;
            covered += static_cast<long long>(a.Width) * a.Height;
        }
        EXPECT_EQ(covered, 272 * 96) << "template " << t;
    }
}

TEST(PageTemplates, VerticalLinesRoundedToMultiplesOfEight) {
    Session s = GroupSession(100, 32);
    ASSERT_TRUE(AddPageWithTemplate(s, 5));
    // 100 / 3 and 2 * 100 / 3 are about 33 and 67; rounded down to 32 and 64, they leave areas of
    // 32, 32 and 36.
    EXPECT_EQ(Widths(*s.CurrentPage()), QList<int>({32, 32, 36}));
}

TEST(PageTemplates, ThirtyThirdPageRefused) {
    Session s = GroupSession(64, 32);
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(AddPageWithTemplate(s, 0));
    QString refusal;
    // The 32 earlier pages fill the group, so the 33rd is refused with the model's message and the
    // page count stays at 32.
    EXPECT_FALSE(AddPageWithTemplate(s, 0, &refusal));
    EXPECT_EQ(refusal, QStringLiteral("本型号显示屏目前只支持32个显示页"));
    EXPECT_EQ(s.project.groups[0].PageCount(), 32);
}

TEST(Splits, LeftRightAndTopBottom) {
    Session s = GroupSession(40, 64);
    ASSERT_TRUE(AddPageWithTemplate(s, 0));
    ASSERT_TRUE(SplitCurrentArea(s, true));
    // Half of 40 is 20, rounded down to 16, which leaves 24 for the right part.
    EXPECT_EQ(Widths(*s.CurrentPage()), QList<int>({16, 24}));

    Session t = GroupSession(64, 35);
    ASSERT_TRUE(AddPageWithTemplate(t, 0));
    TPageParam& p = *t.CurrentPage();
    // An area of Top 10 and Height 25: the line goes to 22.
    ASSERT_TRUE(SplitCurrentArea(t, false));
    t.cursor.CurArea = 1;
    // Half of 35 is 17 by integer division; horizontal lines are not rounded to a multiple of
    // eight.
    ASSERT_EQ(p.areas[1].Top, 17);
    p.splits[0].Top = 10;
    p.splits[0].Bottom = 11;
    // Moving the line by hand requires DeriveAreas to recompute the areas before the next split
    // reads them.
    DeriveAreas(p, kArea);
    ASSERT_EQ(p.areas[1].Height, 25);
    ASSERT_TRUE(SplitCurrentArea(t, false));
    // 10 + 25 / 2 = 10 + 12 = 22 with integer division.
    EXPECT_EQ(p.splits[1].Top, 22);
}

// An area of 8 to 15 columns has no two parts of 8; a row has no two rows.
TEST(Splits, TooSmallAnAreaIsRefusedWithTheReason) {
    struct Case {
        int width, height;
        bool leftRight;
        const char* reason;
    };
    const Case cases[] = {
        {8, 32, true,
         "The area is 8 pixels wide: too narrow to split side by side, each part "
         "needs at least 8 pixels."},
        {15, 32, true,
         "The area is 15 pixels wide: too narrow to split side by side, each part "
         "needs at least 8 pixels."},
    };
    for (const Case& c : cases) {
        Session s = GroupSession(c.width, c.height);
        // Language 1 gives the English reason text.
        s.Language = 1;
        ASSERT_TRUE(AddPageWithTemplate(s, 0));
        const TPageParam before = *s.CurrentPage();
        QString refusal;
        EXPECT_FALSE(SplitCurrentArea(s, c.leftRight, &refusal));
        EXPECT_EQ(refusal, QString::fromUtf8(c.reason));
        // A refused split leaves the lines and the single area as they were.
        EXPECT_EQ(s.CurrentPage()->splits, before.splits);
        EXPECT_EQ(s.CurrentPage()->itemscrcount(), 1);
    }
    Session s = GroupSession(16, 32);
    ASSERT_TRUE(AddPageWithTemplate(s, 0));
    ASSERT_TRUE(SplitCurrentArea(s, true));
    // At 16 columns each half reaches the 8-pixel minimum.
    EXPECT_EQ(Widths(*s.CurrentPage()), QList<int>({8, 8}));
}

TEST(Splits, ThirtyTwoAreasRefuseBothSplits) {
    // 4096 columns leave room for 31 splits; each round tries the areas in turn, top-bottom before
    // left-right, until one split succeeds.
    Session s = GroupSession(4096, 64);
    ASSERT_TRUE(AddPageWithTemplate(s, 0));
    while (s.CurrentPage()->itemscrcount() < 32) {
        bool split = false;
        for (int a = 0; a < s.CurrentPage()->itemscrcount() && !split; ++a) {
            s.cursor.CurArea = a;
            split = SplitCurrentArea(s, false) || SplitCurrentArea(s, true);
        }
        ASSERT_TRUE(split);
    }
    const auto before = s.CurrentPage()->splits;
    // At 32 areas both directions are refused and no line is added.
    EXPECT_FALSE(SplitCurrentArea(s, true));
    EXPECT_FALSE(SplitCurrentArea(s, false));
    EXPECT_EQ(s.CurrentPage()->splits, before);
}

TEST(Splits, DeletingTheMiddleRowRemovesTheLowerLine) {
    Session s = GroupSession(64, 96);
    ASSERT_TRUE(AddPageWithTemplate(s, 2));
    TPageParam& p = *s.CurrentPage();
    // Template 2 gives three rows of 32 on a height of 96; removing area 1's line drops the line
    // below it, and once the area is deleted, DeriveAreas extends the last row up to 32.
    ASSERT_TRUE(RemoveSplitLineOfArea(p, 1));
    p.areas.remove(1);
    DeriveAreas(p, kArea);
    ExpectAreas(p, {{0, 0, 64, 32}, {0, 32, 64, 64}});
}

TEST(GroupResize, ScalesLinesAndKeepsJoints) {
    Session s = GroupSession(512, 128);
    ASSERT_TRUE(AddPageWithTemplate(s, 6));
    TPageParam& p = *s.CurrentPage();
    p.splits[1].left = 200;
    p.splits[1].right = 201;
    ASSERT_TRUE(AddPageWithTemplate(s, 4));
    // Halving 512 x 128 moves template 6's horizontal line to 32 and its right end to the new
    // width. The hand-placed line at 200 scales to 100 and rounds down to 96, and its lower end
    // stays on the horizontal line at 32. Template 4's middle line goes from 256 to 128.
    ResizeGroup(s.project.groups[0], 256, 64, kArea);
    const TPageParam& a = s.project.groups[0].pages[0];
    EXPECT_EQ(a.splits[0].Top, 32);
    EXPECT_EQ(a.splits[0].right, 256);
    EXPECT_EQ(a.splits[1].left, 96);
    EXPECT_EQ(a.splits[1].Bottom, 32);
    EXPECT_EQ(s.project.groups[0].pages[1].splits[0].left, 128);
    ExpectAreas(s.project.groups[0].pages[1], {{0, 0, 128, 64}, {128, 0, 128, 64}});
}

TEST(GroupResize, FromZeroSizeDoesNotDivideByZero) {
    TGroupParam g;
    TPageParam p;
    p.areas.append(TItemScrParam{});
    p.areas.append(TItemScrParam{});
    TItemSplParam l;
    l.SplType = 1;
    l.left = 16;
    l.right = 17;
    p.splits.append(l);
    g.pages.append(p);
    // The page starts with zero width, so the line is not scaled and stays at 16, while the page
    // takes the new width of 64.
    ResizeGroup(g, 64, 32, kArea);
    EXPECT_EQ(g.pages[0].Width, 64);
    EXPECT_EQ(g.pages[0].splits[0].left, 16);
}
