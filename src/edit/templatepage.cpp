/*
 * Adds a template page and, for template 15, a text item of asterisks in each of four border
 * strips. For each strip the cursor points at the strip's area, AddItem creates the item, its
 * motion is set and its sub-pages are counted. The cursor ends at page level.
 */
#include "templatepage.h"

#include "itemedit.h"
#include "treeedit.h"

#include "model/limits.h"
#include "model/pagelayout.h"
#include "model/session.h"
#include "render/rendercontext.h"
#include "render/textrender.h"

#include <algorithm>

namespace quorlin {

bool AddTemplatePage(Session& s, int t, QString* refusal,
                     const std::function<QString(const Session&, int count)>& borderText) {
    if (!AddPageWithTemplate(s, t, refusal))
        return false;
    if (t != 15)
        return true;
    const TGroupParam& g = *s.CurrentGroup();
    const int W = g.width, H = g.height;
    // Effects: 13 push down, 9 push left, 12 push right, 10 push up.
    const struct {
        // A 512 x 128 group gives 128/16 = 8 asterisks for areas 0 and 4, and 512/8 - 2 = 62 for
        // areas 1 and 3; a side of 31 or less gives 1.
        int area, count, effect;
    } strips[] = {{0, H > 31 ? H / 16 : 1, 13},
                  {1, W > 31 ? W / 8 - 2 : 1, 9},
                  {3, W > 31 ? W / 8 - 2 : 1, 12},
                  {4, H > 31 ? H / 16 : 1, 10}};
    for (const auto& strip : strips) {
        s.cursor.SelKind = SelArea;
        s.cursor.CurArea = strip.area;
        s.cursor.CurItem = -1;
        // A strip whose area refuses the item is skipped, and the other strips still get their
        // text.
        if (!AddItem(s, 1))
            continue;
        TItemParam& item = *s.CurrentItem();
        const int count = std::max(1, strip.count);
        item.text = borderText ? borderText(s, count)
                               : PlainTextInItemFormat(s, QString(), QString(count, u'*'));
        item.ShowTime = 0;
        item.ShowSpeed = 3;
        item.ShowMode = strip.effect;
        // Counted now, so that the file holds its sub-pages before any send.
        QImage scratch;
        const int n = RenderTextItem(RenderContextOf(s), g, *s.CurrentPage(), *s.CurrentArea(),
                                     item, -2, &scratch);
        if (n > 0)
            item.txtPageCount = std::min(n, kMaxFrames) - 1;
    }
    s.cursor.SelKind = SelPage;
    s.cursor.CurArea = 0;
    s.cursor.CurItem = -1;
    s.cursor.CurClock = -1;
    return true;
}

} // namespace quorlin
