#pragma once

#include "scrparamunit.h"

#include <QString>

namespace quorlin {

struct Session;

// Page layouts: the split lines are the primary data and the areas' rectangles
// are derived from them in slot order.

inline constexpr int kTemplateCount = 16;

// The split lines of template `t` (0..15) on a W x H page, after the rounding
// pass that puts vertical lines on multiples of 8.
QList<TItemSplParam> TemplateSplitLines(int t, int W, int H);

// Recomputes the rectangles of every area of `page` from its split lines and
// resizes the items to their areas. `areaWord` names the areas ("区域" + n).
void DeriveAreas(TPageParam& page, const QString& areaWord);

// Adds a page from template `t` after the current page of the current group
// and makes it current. Returns false (and changes nothing) without a current
// group, at the 32-page limit (`refusal` gets the message) or for a bad template.
// Template 15's border texts are filled by the caller, which owns text content.
bool AddPageWithTemplate(Session& s, int t, QString* refusal = nullptr);

// Splits the current area into left and right ("横向拆分", vertical line) or
// top and bottom ("竖向拆分", horizontal line). Refused when the page already
// has 32 areas, and (with the reason in `refusal`) when the area is too
// narrow for two parts of 8 columns, or too low for two rows.
bool SplitCurrentArea(Session& s, bool leftRight, QString* refusal = nullptr);

// Removes the split line bordering area `c` along a full side (the last such
// line), moving the ends of later perpendicular lines that touched it onto the
// area's edges. Falls back to the last line touching the area when none
// borders a full side. Does not remove the area record.
bool RemoveSplitLineOfArea(TPageParam& page, int c);

// Rescales every page's split lines to a new group size and derives the areas.
void ResizeGroup(TGroupParam& group, int newWidth, int newHeight, const QString& areaWord);

} // namespace quorlin
