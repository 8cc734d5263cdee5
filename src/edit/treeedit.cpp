/*
 * Edits the project through the selection cursor. Tree and canvas clicks move the cursor, saving
 * the old selection in PrevSel first. The add and delete operations change the group, screen,
 * page, area, item and clock lists at the cursor's indexes, then move the cursor back onto an
 * existing entry. The group-size and split-line operations reshape a page's areas; area deletes
 * and split drops end by running DeriveAreas on the page.
 */
#include "treeedit.h"

#include "model/pagelayout.h"
#include "model/projectops.h"
#include "model/session.h"

#include "lang/genformfun.h"

#include <algorithm>

namespace quorlin {
namespace {

void RememberPrevSel(Session& s) {
    const TSelectionCursor& c = s.cursor;
    s.cursor.PrevSel = {c.SelKind, c.CurGroup, c.CurScreen, c.CurPage, c.CurArea, c.CurItem};
}

// An index left pointing past the end of its list moves to the last entry
// (-1 for an empty list).
int Clamped(int index, int count) {
    // Deleting entry 2 of 3 leaves a list of 2, so index 2 becomes 1.
    return std::min(index, count - 1);
}

QString AreaWord(const Session& s) {
    // Label entry 3 of the page labels, handed to DeriveAreas and ResizeGroup.
    return s.labels.Text(Lan::LanPageStr, 3);
}

int FloorToMultipleOf8(int v) {
    // Rounds toward minus infinity: 13 gives 8, -3 gives -8, and -8 stays -8.
    return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8);
}

} // namespace

void ClickScreenTree(Session& s, int group, int screen) {
    // Only the group index is checked; `screen` is stored as given.
    if (group < 0 || group >= s.project.groups.size())
        return;
    RememberPrevSel(s);
    s.cursor.CurGroup = group;
    // The page is dropped so that SelectFirstPageIfNone picks one after the page tree is rebuilt.
    s.cursor.CurPage = -1;
    if (screen < 0) {
        s.cursor.SelKind = SelGroup;
        s.cursor.CurScreen = -1;
    } else {
        s.cursor.SelKind = SelScreen;
        s.cursor.CurScreen = screen;
    }
}

void ClickPageTree(Session& s, int page, int area, int item, int clock) {
    if (page < 0)
        return;
    RememberPrevSel(s);
    TSelectionCursor& c = s.cursor;
    c.CurPage = page;
    if (area < 0) {
        c.SelKind = SelPage;
        c.CurArea = 0;
        c.CurItem = -1;
        c.CurClock = -1;
        return;
    }
    c.CurArea = area;
    if (item < 0) {
        c.SelKind = SelArea;
        c.CurItem = -1;
        c.CurClock = -1;
        return;
    }
    c.CurItem = item;
    c.SelKind = clock < 0 ? SelItem : SelClock;
    c.CurClock = clock < 0 ? -1 : clock;
    // The area remembers this item so that ClickArea can select it again later.
    if (TItemScrParam* a = s.CurrentArea())
        a->CurrentItem = item;
}

bool SelectFirstGroupIfNone(Session& s) {
    if (s.cursor.CurGroup <= 0 && !s.project.groups.isEmpty() && s.cursor.SelKind <= SelNothing) {
        s.cursor.CurGroup = 0;
        s.cursor.SelKind = SelGroup;
        return true;
    }
    return false;
}

void SelectFirstPageIfNone(Session& s) {
    const TGroupParam* g = s.CurrentGroup();
    if (g && s.cursor.CurPage == -1 && g->PageCount() > 0)
        s.cursor.CurPage = 0;
}

bool RenameNode(Session& s, ProjectTree tree, int level, const QString& text) {
    QString* name = nullptr;
    if (tree == ProjectTree::Screens) {
        if (level == 0) {
            if (TGroupParam* g = s.CurrentGroup())
                name = &g->GroupName;
        } else if (level == 1) {
            if (TScrParam* scr = s.CurrentScreen())
                name = &scr->ScrName;
        }
    } else {
        if (level == 0) {
            if (TPageParam* p = s.CurrentPage())
                name = &p->pagename;
        } else if (level == 2) {
            if (TItemParam* it = s.CurrentItem())
                name = &it->ItemName;
        } else if (level == 3) {
            if (TClockFieldPage* f = s.CurrentClock())
                name = &f->ClockName;
        }
    }
    // A name equal to the text returns false. So does a level with no branch above, such as
    // page-tree level 1, which leaves `name` null.
    if (!name || *name == text)
        return false;
    *name = text;
    return true;
}

bool ScreenNodeRed(const TGroupParam& g, const TScrParam& scr) {
    return scr.CardParam.ScrWidth != g.width || scr.CardParam.ScrHeight != g.height;
}

bool AreaNodeRed(const TItemScrParam& a) {
    // A width of 100 is red; 96 is not.
    return a.Width % 8 != 0;
}

bool AddGroup(Session& s) {
    if (s.project.groups.size() >= TProject::kGroupLimit)
        return false;
    QStringList names;
    for (const TGroupParam& g : s.project.groups)
        names.append(g.GroupName);
    TGroupParam g;
    // The name is built from label entry 1 of the screen labels, with the existing group names
    // passed to NextName.
    g.GroupName = NextName(s.labels.Text(Lan::lanScrStr, 1), names);
    g.width = 512;
    g.height = 128;
    // SizeCheck 0 is the ticked "same as first screen" state, so the group follows its first
    // screen.
    g.SizeCheck = 0;
    s.project.groups.append(std::move(g));
    // This must come before AddScreen, which adds to the current group and also selects the screen
    // and raises Modified.
    s.cursor.CurGroup = s.project.groups.size() - 1;
    AddScreen(s);
    if (s.project.groups.size() == 1)
        InitCardTypes(s.project.cards, s.labels);
    return true;
}

bool AddScreen(Session& s) {
    TGroupParam* g = s.CurrentGroup();
    if (!g || g->screens.full())
        return false;
    QStringList names;
    for (const TScrParam& scr : g->screens)
        names.append(scr.ScrName);
    TScrParam scr =
        NewScreen(NextName(s.labels.Text(Lan::lanScrStr, 0), names), g->width, g->height);
    scr.ScrType = 0;
    if (!g->screens.append(std::move(scr)))
        return false;
    // The new screen is selected, and the page is cleared for the page tree to pick again.
    s.cursor.CurScreen = g->ScrCount() - 1;
    s.cursor.SelKind = SelScreen;
    s.cursor.CurPage = -1;
    s.Modified = true;
    return true;
}

bool CanAddPage(Session& s, QString* refusal) {
    const TGroupParam* g = s.CurrentGroup();
    if (!g)
        return false;
    if (g->PageCount() >= TGroupParam::kPageLimit) {
        if (refusal)
            *refusal = QStringLiteral("本型号显示屏目前只支持32个显示页");
        return false;
    }
    return true;
}

bool AddItem(Session& s, int type, QString* refusal) {
    if (s.cursor.SelKind <= SelPage || s.cursor.CurArea < 0 || (type != 1 && type != 2))
        return false;
    TItemScrParam* a = s.CurrentArea();
    if (!a || a->items.full())
        return false;
    const int cur = s.cursor.CurItem;
    // `from` is null for -1 or an index that no longer exists; the item then goes first.
    const TItemParam* from = a->items.at(cur);
    // With no current item the new item would go in front of a first item carrying clock fields,
    // which is refused with label message 5.
    if (cur == -1 && a->itemcount() > 0 && a->items[0].ClockCount() > 0) {
        if (refusal)
            *refusal = s.labels.Text(Lan::LanShowMessageStr0, 5);
        return false;
    }
    QStringList names;
    for (const TItemParam& it : a->items)
        names.append(it.ItemName);
    TItemParam item;
    item.ItemName = NextName(s.labels.Text(Lan::LanPageStr, type), names);
    item.ItemType = type;
    item.Width = a->Width;
    item.Height = a->Height;
    if (type == 2)
        item.backColor = 1;
    // Timing, offsets and gamma are copied from the current item; without one the defaults are
    // effect 1, speed 8, stay 6 and the settings' gamma.
    if (from) {
        item.ShowMode = from->ShowMode;
        item.ShowSpeed = from->ShowSpeed;
        item.ShowTime = from->ShowTime;
        item.scrx = from->scrx;
        item.scry = from->scry;
        item.gammaval = from->gammaval;
    } else {
        item.ShowMode = 1;
        item.ShowSpeed = 8;
        item.ShowTime = 6;
        item.gammaval = s.settings.Gamma;
    }
    // A current item that no longer exists counts as none: the new one goes first.
    const int at = from ? cur + 1 : 0;
    if (!a->items.insert(at, std::move(item)))
        return false;
    s.cursor.CurItem = at;
    s.cursor.CurClock = -1;
    a->CurrentItem = at;
    s.cursor.SelKind = SelItem;
    s.Modified = true;
    return true;
}

// Only groups, screens and pages ask; for areas, items and clocks `needed` stays false. The text
// is label message 2, two spaces, the name and a question mark.
DeleteQuestion DeleteConfirmation(Session& s) {
    const QString* name = nullptr;
    switch (s.cursor.SelKind) {
    case SelGroup:
        if (const TGroupParam* g = s.CurrentGroup())
            name = &g->GroupName;
        break;
    case SelScreen:
        if (const TScrParam* scr = s.CurrentScreen())
            name = &scr->ScrName;
        break;
    case SelPage:
        if (const TPageParam* p = s.CurrentPage())
            name = &p->pagename;
        break;
    default:
        break;
    }
    DeleteQuestion q;
    if (!name)
        return q;
    q.needed = true;
    q.caption = s.labels.Text(Lan::LanSpeedButtonStr, 6);
    q.text = s.labels.Text(Lan::LanShowMessageStr0, 2) + QStringLiteral("  ") + *name +
             QStringLiteral("?");
    return q;
}

// Each case removes the entry at the cursor index, moves the index onto an existing entry with
// Clamped, and steps the level up when the list is left empty. Deleting screen 2 of 3 leaves
// CurScreen 1.
bool DeleteSelection(Session& s) {
    TSelectionCursor& c = s.cursor;
    switch (c.SelKind) {
    case SelGroup: {
        if (!s.CurrentGroup())
            return false;
        s.project.groups.removeAt(c.CurGroup);
        // Deleting the last group leaves CurGroup at -1, still at group level.
        c.CurGroup = Clamped(c.CurGroup, s.project.groups.size());
        c.CurPage = -1;
        return true;
    }
    case SelScreen: {
        TGroupParam* g = s.CurrentGroup();
        if (!g || !g->screens.remove(c.CurScreen))
            return false;
        c.CurScreen = Clamped(c.CurScreen, g->ScrCount());
        if (g->ScrCount() == 0)
            c.SelKind = SelGroup;
        return true;
    }
    case SelPage: {
        TGroupParam* g = s.CurrentGroup();
        if (!g || !g->pages.remove(c.CurPage))
            return false;
        c.CurPage = Clamped(c.CurPage, g->PageCount());
        if (g->PageCount() == 0)
            c.SelKind = SelGroup;
        return true;
    }
    case SelArea: {
        TPageParam* p = s.CurrentPage();
        if (!p || !s.CurrentArea() || p->itemscrcount() <= 1)
            return false;
        // The area's split line is removed while the area is still at its index; DeriveAreas then
        // runs before CurArea is clamped against the new count.
        RemoveSplitLineOfArea(*p, c.CurArea);
        p->areas.remove(c.CurArea);
        DeriveAreas(*p, AreaWord(s));
        c.CurArea = Clamped(c.CurArea, p->itemscrcount());
        if (p->itemscrcount() == 0)
            c.SelKind = SelPage;
        return true;
    }
    case SelItem: {
        TItemScrParam* a = s.CurrentArea();
        if (!a || !a->items.remove(c.CurItem))
            return false;
        c.CurItem = Clamped(c.CurItem, a->itemcount());
        // With no items left, the area's remembered item falls back to 0.
        a->CurrentItem = c.CurItem == -1 ? 0 : c.CurItem;
        if (a->itemcount() == 0)
            c.SelKind = SelArea;
        return true;
    }
    case SelClock: {
        TItemParam* it = s.CurrentItem();
        if (!it || !it->clocks.remove(c.CurClock))
            return false;
        c.CurClock = Clamped(c.CurClock, it->ClockCount());
        if (it->ClockCount() == 0)
            c.SelKind = SelItem;
        return true;
    }
    default:
        return false;
    }
}

namespace {

GroupSizeResult GroupSizeOkOf(Session& s, TGroupParam* g, const QString& widthText,
                              const QString& heightText, bool sameAsFirstScreen) {
    GroupSizeResult r;
    if (!g)
        return r;
    // Only the digits count. A size below 16 x 8, or above 8192 on either side, is an error and
    // nothing is resized; 9000 x 128 gives "9000 x 128 > 8192 x 8192".
    const int w = DigitsToInt(widthText);
    const int h = DigitsToInt(heightText);
    if (w < kMinGroupWidth || h < kMinGroupHeight) {
        r.error = s.labels.Text(Lan::LanShowMessageStr0, 8);
        return r;
    }
    if (w > kMaxGroupSide || h > kMaxGroupSide) {
        r.error = QStringLiteral("%1 x %2 > %3 x %3").arg(w).arg(h).arg(kMaxGroupSide);
        return r;
    }
    // Not following the first screen only adds the information text; the resize still happens.
    if (!sameAsFirstScreen)
        r.information = s.labels.Text(Lan::LanShowMessageStr0, 9);
    ResizeGroup(*g, w, h, AreaWord(s));
    r.resized = true;
    return r;
}

} // namespace

GroupSizeResult GroupSizeOk(Session& s, const QString& widthText, const QString& heightText,
                            bool sameAsFirstScreen) {
    return GroupSizeOkOf(s, s.CurrentGroup(), widthText, heightText, sameAsFirstScreen);
}

void SetSameAsFirstScreen(Session& s, bool ticked) {
    // Unticked stores 1, the value that makes FollowFirstScreen do nothing.
    if (TGroupParam* g = s.CurrentGroup())
        g->SizeCheck = ticked ? 0 : 1;
}

GroupSizeResult FollowFirstScreen(Session& s) {
    return FollowFirstScreen(s, s.cursor.CurGroup);
}

GroupSizeResult FollowFirstScreen(Session& s, int group) {
    TGroupParam* g =
        group >= 0 && group < s.project.groups.size() ? &s.project.groups[group] : nullptr;
    // Nothing follows for an unknown group, SizeCheck 1, a group without screens, or a size that
    // already matches; the result then has resized false and no texts.
    if (!g || g->SizeCheck == 1 || g->ScrCount() == 0)
        return {};
    const TScrCardParam& first = g->screens[0].CardParam;
    if (first.ScrWidth == g->width && first.ScrHeight == g->height)
        return {};
    // The first screen's size goes through the same limits as typed text, so an out-of-range card
    // size gives an error and leaves the group as it was. With SizeCheck 0 no information text is
    // added.
    return GroupSizeOkOf(s, g, QString::number(first.ScrWidth), QString::number(first.ScrHeight),
                         g->SizeCheck == 0);
}

void SetPageShowTime(Session& s, const QString& text) {
    if (TPageParam* p = s.CurrentPage())
        p->showtime = DigitsToInt(text);
}

void ClickArea(Session& s, int area) {
    TPageParam* p = s.CurrentPage();
    if (!p || !p->areas.at(area))
        return;
    RememberPrevSel(s);
    TSelectionCursor& c = s.cursor;
    c.CurArea = area;
    const TItemScrParam& a = p->areas[area];
    // An item or clock selection becomes item level and anything shallower becomes area level; an
    // empty area then forces area level.
    if (c.SelKind < SelItem)
        c.SelKind = SelArea;
    else if (c.SelKind > SelItem)
        c.SelKind = SelItem;
    if (a.itemcount() == 0) {
        c.CurItem = -1;
        c.SelKind = SelArea;
    } else {
        // The area's remembered item is clamped, so a remembered 5 with 3 items selects 2.
        c.CurItem = std::clamp(a.CurrentItem, 0, a.itemcount() - 1);
    }
    c.CurClock = -1;
}

// The bounds start at 0 up to the panel size and shrink to the areas touching the line within its
// span. A vertical line at x 128 between areas 64..128 and 128..256 gives minX 64 and maxX 256.
SplitDragBounds SplitBounds(const TPageParam& page, int k, int panelWidth, int panelHeight) {
    SplitDragBounds b;
    b.maxX = panelWidth;
    b.maxY = panelHeight;
    const TItemSplParam* l = page.splits.at(k);
    if (!l)
        return b;
    for (const TItemScrParam& a : page.areas) {
        // SplType 1 is a vertical line at x left spanning Top..Bottom; otherwise the line is
        // horizontal at y Top spanning left..right.
        if (l->SplType == 1) {
            if (a.Top < l->Top || a.Top + a.Height > l->Bottom)
                continue;
            if (a.Left == l->left)
                b.maxX = std::min(b.maxX, a.Left + a.Width);
            if (a.Left + a.Width == l->left)
                b.minX = std::max(b.minX, a.Left);
        } else {
            if (a.Left < l->left || a.Left + a.Width > l->right)
                continue;
            if (a.Top == l->Top)
                b.maxY = std::min(b.maxY, a.Top + a.Height);
            if (a.Top + a.Height == l->Top)
                b.minY = std::max(b.minY, a.Top);
        }
    }
    return b;
}

int DragShownPosition(const TItemSplParam& line, const SplitDragBounds& b, int p) {
    if (line.SplType == 1) {
        // A vertical overshoot shows 8 inside the bound: with minX 64, p 50 shows 72.
        if (p < b.minX)
            return b.minX + 8;
        if (p > b.maxX)
            return b.maxX - 8;
        return p;
    }
    // Two = one pixel of line width plus one pixel of area.
    return std::clamp(p, b.minY + 2, std::max(b.minY + 2, b.maxY - 2));
}

int DropPosition(const TItemSplParam& line, const SplitDragBounds& b, int p) {
    if (line.SplType == 1) {
        if (p < b.minX)
            p = b.minX + 8;
        if (p > b.maxX)
            p = b.maxX - 8;
        // Snapping comes after the clamp: p 131 settles on 128, and p 300 with maxX 256 settles on
        // 248.
        return FloorToMultipleOf8(p);
    }
    // Horizontal drops move 2 inside an overshot bound and are not snapped.
    if (p < b.minY)
        p = b.minY + 2;
    if (p > b.maxY)
        p = b.maxY - 2;
    return p;
}

void MoveSplitLine(TPageParam& page, int k, int p) {
    TItemSplParam* l = page.splits.at(k);
    if (!l)
        return;
    const bool vertical = l->SplType == 1;
    const int old = vertical ? l->left : l->Top;
    if (vertical) {
        l->left = p;
        l->right = p + 1;
    } else {
        l->Top = p;
        l->Bottom = p + 1;
    }
    // Later perpendicular lines are tested against this moved line's span, and only lines after k
    // are visited.
    const TItemSplParam K = *l;
    for (int m = k + 1; m < page.splits.size(); ++m) {
        TItemSplParam& M = page.splits[m];
        // If vertical line k moves from 128 to 136, a later horizontal line whose Top lies in k's
        // span and whose right end was 128 now ends at 136.
        if (vertical && M.SplType == 2 && M.Top >= K.Top && M.Top <= K.Bottom) {
            if (M.left == old)
                M.left = p;
            if (M.right == old)
                M.right = p;
        } else if (!vertical && M.SplType == 1 && M.left >= K.left && M.left <= K.right) {
            if (M.Top == old)
                M.Top = p;
            if (M.Bottom == old)
                M.Bottom = p;
        }
    }
}

int DropSplitLine(Session& s, int k, int p, int panelWidth, int panelHeight) {
    TPageParam* page = s.CurrentPage();
    if (!page || !page->splits.at(k))
        return -1;
    // The bounds come from the areas as they were before the move.
    const SplitDragBounds b = SplitBounds(*page, k, panelWidth, panelHeight);
    const int at = DropPosition(page->splits[k], b, p);
    MoveSplitLine(*page, k, at);
    s.cursor.CurArea = std::min(s.cursor.CurArea, page->itemscrcount() - 1);
    // Only the previous level is kept in PrevSel[0]; the indexes stored there stay as they were.
    s.cursor.PrevSel[0] = s.cursor.SelKind;
    s.cursor.SelKind = SelArea;
    // The areas are derived last, after the line and its neighbours have moved.
    DeriveAreas(*page, AreaWord(s));
    return at;
}

} // namespace quorlin
