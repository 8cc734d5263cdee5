/*
 * Tests for the project tree's editing functions, all of which act on a Session. They add and
 * delete groups, screens, pages, areas and items, move the cursor with ClickScreenTree,
 * ClickPageTree and ClickArea, rename nodes, size groups and drag split lines. Most tests build a
 * session with WithPage and then read back s.project and s.cursor, because the cursor's level
 * (SelKind) and indexes decide what each call acts on. Labels are filled for language 0, so
 * generated names and messages are compared in that language's text.
 */
#include "edit/treeedit.h"
#include "model/pagelayout.h"
#include "model/session.h"
#include "testnames.h"

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

Session Chinese() {
    Session s;
    // Language 0 labels supply the default group, screen and item names and the refusal texts
    // checked below.
    FillBuiltinTexts(s.labels, 0);
    return s;
}

// One 128 x 64 group with a page of template `t`, the page selected.
Session WithPage(int t, int W = 128, int H = 64) {
    Session s = Chinese();
    AddGroup(s);
    // The size is set with sameAsFirst true before the page is added, so the template is laid out
    // on W x H.
    GroupSizeOk(s, QString::number(W), QString::number(H), true);
    AddPageWithTemplate(s, t);
    return s;
}

void SelectArea(Session& s, int area) {
    // Item and clock -1 select the area itself on the current page.
    ClickPageTree(s, s.cursor.CurPage, area, -1, -1);
}

} // namespace

TEST(TreeEdit, FirstGroupHasOneScreenOfItsSizeAndFillsTheLibrary) {
    Session s = Chinese();
    ASSERT_TRUE(AddGroup(s));
    ASSERT_EQ(s.project.groups.size(), 1);
    const TGroupParam& g = s.project.groups[0];
    EXPECT_EQ(g.GroupName, QStringLiteral("屏组1"));
    // A new group gets 512 x 128 and one screen whose card size matches it, and the card library
    // then holds 5 entries.
    EXPECT_EQ(g.width, 512);
    EXPECT_EQ(g.height, 128);
    EXPECT_EQ(g.SizeCheck, 0);
    ASSERT_EQ(g.ScrCount(), 1);
    EXPECT_EQ(g.screens[0].ScrName, QStringLiteral("显示屏1"));
    EXPECT_EQ(g.screens[0].CardParam.ScrWidth, 512);
    EXPECT_EQ(g.screens[0].CardParam.ScrHeight, 128);
    EXPECT_EQ(s.project.cards.count, 5);
    // The cursor ends on the new screen, and the session is marked modified.
    EXPECT_EQ(s.cursor.SelKind, SelScreen);
    EXPECT_EQ(s.cursor.CurScreen, 0);
    EXPECT_TRUE(s.Modified);
    // Screen names count up within the group.
    ASSERT_TRUE(AddScreen(s));
    EXPECT_EQ(s.project.groups[0].screens[1].ScrName, QStringLiteral("显示屏2"));
}

TEST(TreeEdit, GroupLimitIs255) {
    Session s = Chinese();
    // Exactly 255 groups fit; the 256th add fails and leaves the count at 255.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(AddGroup(s));
    EXPECT_FALSE(AddGroup(s));
    EXPECT_EQ(s.project.groups.size(), 255);
}

TEST(TreeEdit, DeletingTheCurrentMiddleGroupSelectsTheFormerThird) {
    Session s = Chinese();
    for (int i = 0; i < 3; ++i)
        AddGroup(s);
    // Selects group 1 with no screen.
    ClickScreenTree(s, 1, -1);
    const QString third = s.project.groups[2].GroupName;
    // Deleting a group needs confirmation, and the question names the selected group.
    const DeleteQuestion q = DeleteConfirmation(s);
    EXPECT_TRUE(q.needed);
    EXPECT_EQ(q.caption, QStringLiteral("删除"));
    EXPECT_EQ(q.text, QStringLiteral("确定删除   屏组2?"));
    // The former third group moves to index 1 and the cursor stays there. Deleting that group, now
    // the last, moves the cursor back to 0.
    ASSERT_TRUE(DeleteSelection(s));
    EXPECT_EQ(s.cursor.CurGroup, 1);
    EXPECT_EQ(s.project.groups[1].GroupName, third);
    ClickScreenTree(s, 1, -1);
    DeleteSelection(s);
    EXPECT_EQ(s.cursor.CurGroup, 0);
}

TEST(TreeEdit, DeletingTheLastScreenOrPageFallsBackToTheGroup) {
    Session s = WithPage(0);
    // Removing the only screen, or later the only page, leaves the group selected with that index
    // at -1.
    ClickScreenTree(s, 0, 0);
    ASSERT_TRUE(DeleteSelection(s));
    EXPECT_EQ(s.cursor.SelKind, SelGroup);
    EXPECT_EQ(s.cursor.CurScreen, -1);
    ClickPageTree(s, 0, -1, -1, -1);
    ASSERT_TRUE(DeleteSelection(s));
    EXPECT_EQ(s.cursor.SelKind, SelGroup);
    EXPECT_EQ(s.cursor.CurPage, -1);
}

TEST(TreeEdit, AreasItemsAndClocksNeedNoConfirmation) {
    // Template 2 gives three areas. After area 1 is deleted, two areas and one split remain, and
    // the area now at index 1 ends at the page bottom, 64.
    Session s = WithPage(2);
    SelectArea(s, 1);
    EXPECT_FALSE(DeleteConfirmation(s).needed);
    ASSERT_TRUE(DeleteSelection(s));
    const TPageParam& p = s.project.groups[0].pages[0];
    ASSERT_EQ(p.itemscrcount(), 2);
    EXPECT_EQ(p.splits.size(), 1);
    EXPECT_EQ(p.areas[1].Top + p.areas[1].Height, 64);
    SelectArea(s, 0);
    ASSERT_TRUE(DeleteSelection(s));
    SelectArea(s, 0);
    EXPECT_FALSE(DeleteSelection(s)) << "the last area of a page stays";
    EXPECT_EQ(s.project.groups[0].pages[0].itemscrcount(), 1);
}

TEST(TreeEdit, DeletingItemsClampsAndFallsBackToTheArea) {
    Session s = WithPage(0);
    SelectArea(s, 0);
    AddItem(s, 1);
    AddItem(s, 2);
    // AddItem selects each new item, so the cursor is on item 1.
    ASSERT_EQ(s.cursor.CurItem, 1);
    ASSERT_TRUE(DeleteSelection(s));
    // Deleting the later of two items moves the cursor to the one before it.
    EXPECT_EQ(s.cursor.CurItem, 0);
    EXPECT_EQ(s.cursor.SelKind, SelItem);
    ASSERT_TRUE(DeleteSelection(s));
    // Deleting the only item returns the cursor to the area, and the area's remembered CurrentItem
    // is reset to 0.
    EXPECT_EQ(s.cursor.CurItem, -1);
    EXPECT_EQ(s.cursor.SelKind, SelArea);
    EXPECT_EQ(s.CurrentArea()->CurrentItem, 0);
}

TEST(TreeEdit, NewItemsTakeTheirDefaultsOrTheCurrentItemsSettings) {
    Session s = WithPage(0);
    // The settings gamma is copied into new items.
    s.settings.Gamma = QStringLiteral("1.5");
    SelectArea(s, 0);
    ASSERT_TRUE(AddItem(s, 2));
    TItemParam& first = *s.CurrentItem();
    // A first picture item takes the defaults: backColor 1, effect 1, speed 8, stay 6, and the
    // area's full width of 128.
    EXPECT_EQ(first.ItemName, QStringLiteral("图片动画1"));
    EXPECT_EQ(first.backColor, 1);
    EXPECT_EQ(first.ShowMode, 1);
    EXPECT_EQ(first.ShowSpeed, 8);
    EXPECT_EQ(first.ShowTime, 6);
    EXPECT_EQ(first.gammaval, QStringLiteral("1.5"));
    EXPECT_EQ(first.Width, 128);
    // Changed on the first item so that the next add can be seen copying the current item's
    // ShowMode and scrx, while the new text item's backColor is still 0.
    first.ShowMode = 130;
    first.scrx = 3;
    ASSERT_TRUE(AddItem(s, 1));
    const TItemParam& second = *s.CurrentItem();
    EXPECT_EQ(s.cursor.CurItem, 1);
    EXPECT_EQ(second.ItemName, QStringLiteral("文本页2")) << "numbered among all the area's items";
    EXPECT_EQ(second.backColor, 0);
    EXPECT_EQ(second.ShowMode, 130);
    EXPECT_EQ(second.scrx, 3);
    SelectArea(s, 0);
    // Type 3 is refused from an area selection.
    EXPECT_FALSE(AddItem(s, 3));
    ClickPageTree(s, 0, -1, -1, -1);
    EXPECT_FALSE(AddItem(s, 1)) << "a page selection adds no item";
}

TEST(TreeEdit, NothingGoesInFrontOfAFirstItemWithClockFields) {
    Session s = WithPage(0);
    SelectArea(s, 0);
    AddItem(s, 1);
    // Gives the first item a clock field.
    s.CurrentItem()->clocks.append(TClockFieldPage{});
    SelectArea(s, 0);
    QString refusal;
    // From an area selection the add is refused with this message, and the area keeps its one
    // item.
    EXPECT_FALSE(AddItem(s, 1, &refusal));
    EXPECT_EQ(refusal, QStringLiteral("时钟对象必须位于第一页，不能在时钟页前面添加对象!"));
    EXPECT_EQ(s.CurrentArea()->itemcount(), 1);
    // With the clock item itself selected, the add goes in after it at index 1, and the clock item
    // stays first.
    ClickPageTree(s, 0, 0, 0, -1);
    ASSERT_TRUE(AddItem(s, 1));
    EXPECT_EQ(s.cursor.CurItem, 1);
    EXPECT_EQ(s.CurrentArea()->items[0].ClockCount(), 1);
}

TEST(TreeEdit, PageTreeClicksSetTheCursorByLevel) {
    Session s = WithPage(1);
    SelectArea(s, 1);
    AddItem(s, 1);
    s.CurrentItem()->clocks.append(TClockFieldPage{});
    // Passing a clock index selects at clock level.
    ClickPageTree(s, 0, 1, 0, 0);
    EXPECT_EQ(s.cursor.SelKind, SelClock);
    EXPECT_EQ(s.cursor.CurClock, 0);
    // A page click resets the area to 0 and the item to -1, and PrevSel[0] keeps the kind selected
    // before it, SelClock.
    ClickPageTree(s, 0, -1, -1, -1);
    EXPECT_EQ(s.cursor.SelKind, SelPage);
    EXPECT_EQ(s.cursor.CurArea, 0);
    EXPECT_EQ(s.cursor.CurItem, -1);
    EXPECT_EQ(s.cursor.PrevSel[0], SelClock);
}

TEST(TreeEdit, RenameStoresOnlyChangedNamesAtTheCursorsLevel) {
    Session s = WithPage(0);
    // At group level, index 0 of the Screens tree is the group itself.
    ClickScreenTree(s, 0, -1);
    const bool wasModified = s.Modified;
    // Renaming to the current name returns false.
    EXPECT_FALSE(RenameNode(s, ProjectTree::Screens, 0, s.project.groups[0].GroupName));
    EXPECT_TRUE(RenameNode(s, ProjectTree::Screens, 0, QStringLiteral("Hall")));
    EXPECT_EQ(s.project.groups[0].GroupName, QStringLiteral("Hall"));
    EXPECT_EQ(s.Modified, wasModified);
    ClickPageTree(s, 0, 0, -1, -1);
    // At page level, index 1 names no page in this group, so the rename fails.
    EXPECT_FALSE(RenameNode(s, ProjectTree::Pages, 1, QStringLiteral("x")));
    EXPECT_TRUE(RenameNode(s, ProjectTree::Pages, 0, QStringLiteral("Morning")));
    EXPECT_EQ(s.project.groups[0].pages[0].pagename, QStringLiteral("Morning"));
}

TEST(TreeEdit, RedNodes) {
    Session s = Chinese();
    AddGroup(s);
    TGroupParam& g = s.project.groups[0];
    // A screen is red when its card size differs from the group's 512 x 128. An area 36 wide is
    // red, and one 32 wide is not.
    EXPECT_FALSE(ScreenNodeRed(g, g.screens[0]));
    g.screens[0].CardParam.ScrWidth = 256;
    g.screens[0].CardParam.ScrHeight = 64;
    EXPECT_TRUE(ScreenNodeRed(g, g.screens[0]));
    TItemScrParam a;
    a.Width = 36;
    EXPECT_TRUE(AreaNodeRed(a));
    a.Width = 32;
    EXPECT_FALSE(AreaNodeRed(a));
}

struct SizeCase {
    const char* width;
    const char* height;
    bool sameAsFirst;
    bool resized;
    bool error;
    bool information;
};

class GroupSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GroupSize, OkChecksTheSizeAndWarnsWhenNotFollowing) {
    const SizeCase& c = GetParam();
    // After a resize, area 1 of template 4 starts at 128 on the 256-wide group, while the screen's
    // card keeps 512.
    Session s = WithPage(4, 512, 128);
    ClickScreenTree(s, 0, -1);
    const GroupSizeResult r =
        GroupSizeOk(s, QString::fromUtf8(c.width), QString::fromUtf8(c.height), c.sameAsFirst);
    EXPECT_EQ(r.resized, c.resized);
    EXPECT_EQ(!r.error.isEmpty(), c.error);
    EXPECT_EQ(!r.information.isEmpty(), c.information);
    const TGroupParam& g = s.project.groups[0];
    EXPECT_EQ(g.width, c.resized ? 256 : 512);
    if (c.resized) {
        EXPECT_EQ(g.pages[0].areas[1].Left, 128);
        EXPECT_EQ(g.screens[0].CardParam.ScrWidth, 512) << "card sizes stay";
    }
}

// Widths below 16, heights below 8, empty boxes, eleven digits and 100000 are errors. '2a56' and
// '6-4' keep their digits as 256 and 64, and with sameAsFirst false a resize also returns
// information.
INSTANTIATE_TEST_SUITE_P(TreeEdit, GroupSize,
                         ::testing::Values(SizeCase{"256", "64", true, true, false, false},
                                           SizeCase{"2a56", "6-4", false, true, false, true},
                                           SizeCase{"15", "64", true, false, true, false},
                                           SizeCase{"256", "7", false, false, true, false},
                                           SizeCase{"", "", true, false, true, false},
                                           SizeCase{"99999999999", "64", true, false, true, false},
                                           SizeCase{"100000", "64", true, false, true, false}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.width, i.param.height);
                         });

TEST(TreeEdit, TooSmallShowsTheSizeMessage) {
    Session s = Chinese();
    AddGroup(s);
    EXPECT_EQ(GroupSizeOk(s, QStringLiteral("8"), QStringLiteral("8"), true).error,
              QStringLiteral("显示屏尺寸设置过小，长度不能小于16，高度不能小于8！"));
}

TEST(TreeEdit, AGroupFollowingItsFirstScreenTakesItsSizeSilently) {
    Session s = WithPage(0, 512, 128);
    s.project.groups[0].screens[0].CardParam.ScrWidth = 256;
    s.project.groups[0].screens[0].CardParam.ScrHeight = 64;
    // With SizeCheck 0, the group takes its first screen's 256 x 64 without an information
    // message, and the page height follows.
    GroupSizeResult r = FollowFirstScreen(s);
    EXPECT_TRUE(r.resized);
    EXPECT_TRUE(r.information.isEmpty());
    EXPECT_EQ(s.project.groups[0].width, 256);
    EXPECT_EQ(s.project.groups[0].pages[0].Height, 64);

    // Turning the flag off sets SizeCheck 1, after which a changed first screen no longer resizes
    // the group.
    SetSameAsFirstScreen(s, false);
    EXPECT_EQ(s.project.groups[0].SizeCheck, 1);
    s.project.groups[0].screens[0].CardParam.ScrWidth = 128;
    EXPECT_FALSE(FollowFirstScreen(s).resized);
    EXPECT_EQ(s.project.groups[0].width, 256);
}

TEST(TreeEdit, PageTimeBoxKeepsItsDigits) {
    Session s = WithPage(0);
    // Non-digits are dropped, so '1a2' gives 12.
    SetPageShowTime(s, QStringLiteral("1a2"));
    EXPECT_EQ(s.CurrentPage()->showtime, 12);
}

TEST(TreeEdit, PageLimitRefusalText) {
    Session s = WithPage(0);
    QString refusal;
    EXPECT_TRUE(CanAddPage(s, &refusal));
    // Fills the group to 32 pages, the limit at which CanAddPage refuses with this text.
    while (s.CurrentGroup()->PageCount() < 32)
        AddPageWithTemplate(s, 0);
    EXPECT_FALSE(CanAddPage(s, &refusal));
    EXPECT_EQ(refusal, QStringLiteral("本型号显示屏目前只支持32个显示页"));
}

TEST(TreeEdit, AreaClickRestoresTheAreasItem) {
    Session s = WithPage(4);
    SelectArea(s, 1);
    AddItem(s, 1);
    AddItem(s, 1);
    // Selects item 0 of area 1, then the page. Clicking area 1 brings back its item 0, but at area
    // level.
    ClickPageTree(s, 0, 1, 0, -1);
    ClickPageTree(s, 0, -1, -1, -1);
    ClickArea(s, 1);
    EXPECT_EQ(s.cursor.SelKind, SelArea);
    EXPECT_EQ(s.cursor.CurItem, 0);
    // With item 1 of area 1 selected, clicking area 0, which has no items, leaves CurItem at -1.
    ClickPageTree(s, 0, 1, 1, -1);
    ClickArea(s, 0);
    EXPECT_EQ(s.cursor.SelKind, SelArea) << "an area without items";
    EXPECT_EQ(s.cursor.CurItem, -1);
    // The remembered index 9 is past the area's two items. Clicking the area from a clock
    // selection clamps it to item 1 and selects at item level.
    s.CurrentPage()->areas[1].CurrentItem = 9;
    s.cursor.SelKind = SelClock;
    ClickArea(s, 1);
    EXPECT_EQ(s.cursor.SelKind, SelItem);
    EXPECT_EQ(s.cursor.CurItem, 1);
}

struct DropCase {
    int from, to, landed;
};

class SplitDrop : public ::testing::TestWithParam<DropCase> {};

// Template 4 on 128 x 64: one vertical line at 64 between areas 0..64 and 64..128.
TEST_P(SplitDrop, VerticalDropsSnapAndStayInside) {
    Session s = WithPage(4);
    // Vertical drops snap down to a multiple of 8 and stay 8 inside the page: 37 gives 32, -5
    // gives 8 and 200 gives 120. Area 0's width follows the line, and an area ends up selected.
    EXPECT_EQ(DropSplitLine(s, 0, GetParam().to, 128, 64), GetParam().landed);
    const TPageParam& p = *s.CurrentPage();
    EXPECT_EQ(p.splits[0].left, GetParam().landed);
    EXPECT_EQ(p.areas[0].Width, GetParam().landed);
    EXPECT_EQ(s.cursor.SelKind, SelArea);
}

INSTANTIATE_TEST_SUITE_P(TreeEdit, SplitDrop,
                         ::testing::Values(DropCase{64, 37, 32}, DropCase{64, 64, 64},
                                           DropCase{64, -5, 8}, DropCase{64, 200, 120}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.from, i.param.to);
                         });

TEST(TreeEdit, HorizontalDropsComeBackTwoPixelsInside) {
    Session s = WithPage(1); // line at 32 on a 64-high page
    // Horizontal drops clamp to 2 inside the 64-high page, giving 62 and 2, and keep any other
    // value as dropped.
    EXPECT_EQ(DropSplitLine(s, 0, 99, 128, 64), 62);
    EXPECT_EQ(DropSplitLine(s, 0, -1, 128, 64), 2);
    EXPECT_EQ(DropSplitLine(s, 0, 13, 128, 64), 13) << "no multiple-of-8 rule";
    const TItemSplParam& l = s.CurrentPage()->splits[0];
    const SplitDragBounds b = SplitBounds(*s.CurrentPage(), 0, 128, 64);
    // DragShownPosition clamps the position shown while dragging with the same bounds.
    EXPECT_EQ(DragShownPosition(l, b, 70), 62);
    EXPECT_EQ(DragShownPosition(l, b, 0), 2);
}

TEST(TreeEdit, BoundsComeFromTheAreasBesideTheLine) {
    Session s = WithPage(5, 96); // lines at 32 and 64
    const SplitDragBounds b = SplitBounds(*s.CurrentPage(), 1, 96, 64);
    EXPECT_EQ(b.minX, 32);
    EXPECT_EQ(b.maxX, 96);
}

TEST(TreeEdit, MovingAVerticalLineCarriesLaterHorizontalEnds) {
    // Template 10: vertical line at 64, then a horizontal line from 0 to 64.
    Session s = WithPage(10);
    // Moving the vertical line to 32 also moves the horizontal line's right end to 32, so both
    // areas left of the line shrink to width 32; area 1 starts below the horizontal line, at 32.
    DropSplitLine(s, 0, 32, 128, 64);
    const TPageParam& p = *s.CurrentPage();
    EXPECT_EQ(p.splits[1].right, 32);
    EXPECT_EQ(p.areas[0].Width, 32);
    EXPECT_EQ(p.areas[1].Width, 32);
    EXPECT_EQ(p.areas[1].Top, 32);
}
