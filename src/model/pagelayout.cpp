/*
 * Builds and keeps the geometry of a page's areas as a list of split lines. Vertical lines have
 * SplType 1 and horizontal lines SplType 2. Each line cuts one earlier rectangle in two, and
 * DeriveAreas replays the lines in list order to recompute every area's rectangle and the size of
 * its items. Adding a page from a template, splitting an area and resizing a group each change the
 * lines, and where needed the area list, and then call DeriveAreas. The code keeps one line fewer
 * than areas. RemoveSplitLineOfArea only removes a line and adjusts the later lines; it neither
 * removes an area nor calls DeriveAreas. Vertical lines are rounded down to multiples of 8.
 */
#include "pagelayout.h"

#include "lang/ownlabels.h"

#include "projectops.h"
#include "session.h"

#include "lang/labeltables.h"

namespace quorlin {
namespace {

// Builds a vertical line one dot wide (right is x + 1) at column x, running from row y0 to row y1.
// DeriveAreas only accepts it when y0 and y1 equal the top and bottom of the rectangle it cuts.
TItemSplParam VLine(int x, int y0, int y1) {
    TItemSplParam l;
    l.SplType = 1;
    l.left = x;
    l.right = x + 1;
    l.Top = y0;
    l.Bottom = y1;
    return l;
}

// Builds a horizontal line at row y, running from column x0 to column x1. DeriveAreas only accepts
// it when x0 is the rectangle's Left and x1 is its Left + Width.
TItemSplParam HLine(int y, int x0, int x1) {
    TItemSplParam l;
    l.SplType = 2;
    l.Top = y;
    l.Bottom = y + 1;
    l.left = x0;
    l.right = x1;
    return l;
}

// A working rectangle for DeriveAreas. It starts zeroed, so an area that no line produces ends up
// with size 0.
struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

} // namespace

// Template t chooses the layout. Template 0 and any number outside 0 to 15 give no lines, which
// means one area. The lines are listed in the order DeriveAreas must apply them. Example: t = 2
// with H = 32 gives horizontal lines at rows 10 and 20, because 32 / 3 = 10 in integer division.
QList<TItemSplParam> TemplateSplitLines(int t, int W, int H) {
    QList<TItemSplParam> L;
    switch (t) {
    case 0:
        break;
    case 1:
        L = {HLine(H / 2, 0, W)};
        break;
    case 2:
        L = {HLine(H / 3 * 1, 0, W), HLine(H / 3 * 2, 0, W)};
        break;
    case 3:
        // The horizontal line comes first. That way each vertical line's span, 0 to H/2 or H/2 to
        // H, exactly matches the top or bottom half that DeriveAreas has already cut.
        L = {HLine(H / 2, 0, W), VLine(W / 3, 0, H / 2), VLine(W / 3 * 2, H / 2, H)};
        break;
    case 4:
        L = {VLine(W / 2, 0, H)};
        break;
    case 5:
        L = {VLine(W / 3 * 1, 0, H), VLine(W / 3 * 2, 0, H)};
        break;
    case 6:
        L = {HLine(H / 2, 0, W), VLine(W / 2, 0, H / 2)};
        break;
    case 7:
        L = {HLine(H / 2, 0, W), VLine(W / 3 * 1, 0, H / 2), VLine(W / 3 * 2, 0, H / 2)};
        break;
    case 8:
        L = {HLine(H / 2, 0, W), VLine(W / 2, H / 2, H)};
        break;
    case 9:
        L = {HLine(H / 2, 0, W), VLine(W / 3 * 1, H / 2, H), VLine(W / 3 * 2, H / 2, H)};
        break;
    case 10:
        L = {VLine(W / 2, 0, H), HLine(H / 2, 0, W / 2)};
        break;
    case 11:
        L = {VLine(W / 2, 0, H), HLine(H / 3 * 1, 0, W / 2), HLine(H / 3 * 2, 0, W / 2)};
        break;
    case 12:
        L = {VLine(W / 2, 0, H), HLine(H / 2, W / 2, W)};
        break;
    case 13:
        L = {VLine(W / 2, 0, H), HLine(H / 3 * 1, W / 2, W), HLine(H / 3 * 2, W / 2, W)};
        break;
    case 14:
        L = {HLine(H / 2, 0, W), VLine(W / 2, 0, H / 2), VLine(W / 3 * 1, H / 2, H),
             VLine(W / 3 * 2, H / 2, H)};
        break;
    case 15:
        // Gives five areas: a strip 8 dots wide at the left and at the right, and a middle column
        // cut into an 8-row top strip, a central area and an 8-row bottom strip.
        L = {VLine(8, 0, H), VLine(W - 8, 0, H), HLine(8, 8, W - 8), HLine(H - 8, 8, W - 8)};
        break;
    default:
        break;
    }
    // IDs follow the position in the list, starting at 0.
    for (int i = 0; i < L.size(); ++i) {
        L[i].ID = i;
        // Vertical lines sit on byte boundaries of the LED data; the ends of
        // horizontal lines keep the unrounded value.
        if (L[i].SplType == 1) {
            // Example: t = 4 with W = 100 puts the line at 50. It is rounded to 48 here, with
            // right set to 49, so the two areas are 48 and 52 dots wide.
            L[i].left = L[i].left / 8 * 8;
            L[i].right = L[i].left + 1;
        }
    }
    return L;
}

void DeriveAreas(TPageParam& page, const QString& areaWord) {
    const int n = page.itemscrcount();
    if (n == 0)
        return;
    // Sized to the area count. If there are fewer lines than n - 1, the rectangles no line
    // produces stay 0 x 0.
    QList<Rect> r(n);
    r[0] = {0, 0, page.Width, page.Height};
    for (int i = 0; i + 1 < n && i < page.splits.size(); ++i) {
        const TItemSplParam& L = page.splits[i];
        // Runs over the i + 1 rectangles that exist so far. The new part starts exactly on the
        // line, so the strict comparisons keep the same line from matching it again.
        for (int j = 0; j <= i; ++j) {
            const Rect A = r[j];
            bool match = false;
            Rect part;
            if (L.SplType == 1) {
                // Example: rectangle {0, 0, 64, 32} and VLine(24, 0, 32). The test 0 < 24 < 64
                // holds, and so do the row ends, so the rectangle becomes {0, 0, 24, 32} and the
                // new part is {24, 0, 40, 32}.
                match = A.Left < L.left && L.left < A.Left + A.Width && L.Top == A.Top &&
                        L.Bottom == A.Top + A.Height;
                part = {L.left, A.Top, A.Left + A.Width - L.left, A.Height};
            } else if (L.SplType == 2) {
                match = A.Left == L.left && A.Left + A.Width == L.right && A.Top < L.Top &&
                        L.Top < A.Top + A.Height;
                part = {A.Left, L.Top, A.Width, A.Top + A.Height - L.Top};
            }
            if (!match)
                continue;
            // Moves rectangles j + 1 to i one place down to make room. Because i + 1 < n, k + 1
            // never passes the end of r.
            for (int k = i; k >= j + 1; --k)
                r[k + 1] = r[k];
            r[j + 1] = part;
            if (L.SplType == 1)
                r[j].Width = L.left - A.Left;
            else
                r[j].Height = L.Top - A.Top;
        }
    }
    // Writes the results back into the areas in order. Names are the area word followed by a
    // 1-based number. Every item is resized to its area, so items always match their area's size
    // after a derivation.
    for (int a = 0; a < n; ++a) {
        TItemScrParam& area = page.areas[a];
        area.ID = a;
        area.ItemscrName = areaWord + QString::number(a + 1);
        area.Left = r[a].Left;
        area.Top = r[a].Top;
        area.Width = r[a].Width;
        area.Height = r[a].Height;
        for (TItemParam& it : area.items) {
            it.Width = area.Width;
            it.Height = area.Height;
        }
    }
}

// Fails without a current group or with a template number outside 0 to kTemplateCount - 1. The new
// page takes the group's size and a name from NextName that differs from the existing page names.
// It adds as many areas as the template has lines plus one. It is inserted after the current page,
// or at position 0 when there is no current page. Its show time is copied from the current page,
// or 120 when there is none.
bool AddPageWithTemplate(Session& s, int t, QString* refusal) {
    TGroupParam* g = s.CurrentGroup();
    if (!g || t < 0 || t >= kTemplateCount)
        return false;
    if (g->PageCount() >= TGroupParam::kPageLimit) {
        // The refusal is set only when the caller passed a place for it. This text is a fixed
        // literal and does not come from OwnLabel or the label tables.
        if (refusal)
            *refusal = QStringLiteral("本型号显示屏目前只支持32个显示页");
        return false;
    }
    TPageParam page;
    QStringList names;
    for (const TPageParam& p : g->pages)
        names.append(p.pagename);
    page.pagename = NextName(s.labels.Text(Lan::lanScrStr, 2), names);
    page.PageType = t;
    page.Width = g->width;
    page.Height = g->height;
    // at() gives a pointer that is null when CurPage does not name a page; the show time and the
    // insert position below check it.
    const TPageParam* current = g->pages.at(s.cursor.CurPage);
    page.showtime = current ? current->showtime : 120;
    const QList<TItemSplParam> lines = TemplateSplitLines(t, g->width, g->height);
    for (const TItemSplParam& l : lines)
        page.splits.append(l);
    for (int i = 0; i <= lines.size(); ++i)
        page.areas.append(TItemScrParam{});
    DeriveAreas(page, s.labels.Text(Lan::LanPageStr, 3));
    const int at = current ? s.cursor.CurPage + 1 : 0;
    // When the insert fails, the cursor and the Modified flag are left unchanged.
    if (!g->pages.insert(at, std::move(page)))
        return false;
    // Selects the new page, its first area, and no item or clock.
    s.cursor.CurPage = at;
    s.cursor.SelKind = SelPage;
    s.cursor.CurArea = 0;
    s.cursor.CurItem = -1;
    s.cursor.CurClock = -1;
    s.Modified = true;
    return true;
}

// Refuses when the page already has 32 areas or its split list is full. The new line cuts the
// current area through the middle. For a side-by-side split, the line is rounded to a multiple of
// 8 relative to the area's left edge: Left 0 with Width 40 gives 40 / 16 * 8 = 16, so the parts
// are 16 and 24 dots wide. For a top-and-bottom split, Height 17 gives a line at row 8.
bool SplitCurrentArea(Session& s, bool leftRight, QString* refusal) {
    TPageParam* p = s.CurrentPage();
    TItemScrParam* a = s.CurrentArea();
    if (!p || !a || p->itemscrcount() > 31 || p->splits.full())
        return false;
    // Both parts must be areas: 8 columns each on the LED data's grid, or a
    // row each.
    if (leftRight ? a->Width < 16 : a->Height < 2) {
        if (refusal)
            *refusal = OwnLabel(s.Language, leftRight ? "guard.splitNarrow" : "guard.splitLow")
                           .arg(leftRight ? a->Width : a->Height);
        return false;
    }
    TItemSplParam l = leftRight ? VLine(a->Left + a->Width / 16 * 8, a->Top, a->Top + a->Height)
                                : HLine(a->Top + a->Height / 2, a->Left, a->Left + a->Width);
    // The ID is always 0 here and is not renumbered.
    l.ID = 0;
    // Keep the invariant of one line fewer than areas before appending.
    p->splits.truncate(p->itemscrcount() - 1);
    if (!p->splits.append(l))
        return false;
    // DeriveAreas puts the new part right after the rectangle it cut, so the empty area inserted
    // after the current one receives that part. If the insert fails, the line is taken back so the
    // counts still agree.
    if (!p->areas.insert(s.cursor.CurArea + 1, TItemScrParam{})) {
        p->splits.remove(p->splits.size() - 1);
        return false;
    }
    DeriveAreas(*p, s.labels.Text(Lan::LanPageStr, 3));
    return true;
}

// Finds the line that borders a whole side of area c; when several do, the last one wins. Later
// lines whose ends stopped at that line are stretched to the far edges of the area, so that they
// still span a whole rectangle once the two areas on either side of it become one. Returns false
// for an area index out of range or a page without lines.
bool RemoveSplitLineOfArea(TPageParam& page, int c) {
    const TItemScrParam* A = page.areas.at(c);
    if (!A || page.splits.empty())
        return false;
    int k = -1;
    for (int i = 0; i < page.splits.size(); ++i) {
        const TItemSplParam& L = page.splits[i];
        if (L.SplType == 1 && L.Top == A->Top && L.Bottom == A->Top + A->Height &&
            (L.left == A->Left || L.left == A->Left + A->Width))
            k = i;
        else if (L.SplType == 2 && L.left == A->Left && L.right == A->Left + A->Width &&
                 (L.Top == A->Top || L.Top == A->Top + A->Height))
            k = i;
    }
    // k stays the last line when no line touches the area, so exactly one line is always removed.
    if (k < 0) {
        // No line borders a whole side: take the last one that touches the
        // area at all, else the last line, so that the counts stay consistent.
        k = page.splits.size() - 1;
        for (int i = 0; i < page.splits.size(); ++i) {
            const TItemSplParam& L = page.splits[i];
            const bool touches = L.SplType == 1
                                     ? (L.left == A->Left || L.left == A->Left + A->Width)
                                     : (L.Top == A->Top || L.Top == A->Top + A->Height);
            if (touches)
                k = i;
        }
    }
    const TItemSplParam K = page.splits[k];
    for (int m = k + 1; m < page.splits.size(); ++m) {
        TItemSplParam& M = page.splits[m];
        // Example: the area is {0, 0, 24, 32} and the removed line is at column 24. A later
        // horizontal line from 24 to 64 then starts at 0, so it spans the whole merged rectangle.
        if (K.SplType == 1 && M.SplType == 2) {
            if (M.left == K.left)
                M.left = A->Left;
            if (M.right == K.left)
                M.right = A->Left + A->Width;
        } else if (K.SplType == 2 && M.SplType == 1) {
            if (M.Top == K.Top)
                M.Top = A->Top;
            if (M.Bottom == K.Top)
                M.Bottom = A->Top + A->Height;
        }
    }
    page.splits.remove(k);
    return true;
}

// Scales the first n lines of each page from the old group size to the new one; lines beyond n
// keep their coordinates. Vertical columns are rounded to multiples of 8. An end at the old edge
// moves to the new edge. An end that met an earlier line takes that line's new position, so the
// lines keep meeting after rounding. Example: W 64 to 100 moves a line at 32 to 50, which rounds
// down to 48.
void ResizeGroup(TGroupParam& group, int newWidth, int newHeight, const QString& areaWord) {
    const int W = group.width, H = group.height;
    group.width = newWidth;
    group.height = newHeight;
    for (TPageParam& page : group.pages) {
        page.Width = newWidth;
        page.Height = newHeight;
        // Uses only the lines DeriveAreas uses: one fewer than areas, and no more than are stored.
        const int n = std::min(page.itemscrcount() - 1, page.splits.size());
        QList<TItemSplParam> oldL, newL;
        for (int i = 0; i < n; ++i)
            oldL.append(page.splits[i]);
        newL = oldL;
        // A stored size of 0 cannot be scaled from; lines then keep their place.
        auto scale = [](int v, int to, int from) {
            // The product is taken in long long, so v * to cannot overflow int before the
            // division.
            return from > 0 ? static_cast<int>(static_cast<long long>(v) * to / from) : v;
        };
        for (int i = 0; i < n; ++i) {
            const TItemSplParam& o = oldL[i];
            TItemSplParam& nw = newL[i];
            if (o.SplType == 1) {
                nw.left = scale(o.left, newWidth, W) / 8 * 8;
                nw.right = nw.left + 1;
                // Looks only at earlier lines (j < i), because DeriveAreas applies lines in order
                // and an end can only rest on a line already applied. It returns that line's
                // scaled row, or the fallback when no earlier line crosses this column at the old
                // row.
                auto endAt = [&](int oldY, int fallback) {
                    int found = fallback;
                    for (int j = 0; j < i; ++j)
                        if (oldL[j].SplType == 2 && oldL[j].Top == oldY && oldL[j].left <= o.left &&
                            o.left < oldL[j].right)
                            found = newL[j].Top;
                    return found;
                };
                nw.Top = o.Top == 0 ? 0 : endAt(o.Top, scale(o.Top, newHeight, H));
                nw.Bottom =
                    o.Bottom == H ? newHeight : endAt(o.Bottom, scale(o.Bottom, newHeight, H));
            } else {
                nw.Top = scale(o.Top, newHeight, H);
                nw.Bottom = nw.Top + 1;
                auto endAt = [&](int oldX, int fallback) {
                    int found = fallback;
                    for (int j = 0; j < i; ++j)
                        if (oldL[j].SplType == 1 && oldL[j].left == oldX && oldL[j].Top <= o.Top &&
                            o.Top < oldL[j].Bottom)
                            found = newL[j].left;
                    return found;
                };
                nw.left = o.left == 0 ? 0 : endAt(o.left, scale(o.left, newWidth, W));
                nw.right = o.right == W ? newWidth : endAt(o.right, scale(o.right, newWidth, W));
            }
        }
        for (int i = 0; i < n; ++i)
            page.splits[i] = newL[i];
        // Recomputes the rectangles from the scaled lines. This also sets every item to the new
        // size of its area.
        DeriveAreas(page, areaWord);
    }
}

} // namespace quorlin
