#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QImage>

namespace quorlin {

// Lays out the text item and renders sub-page `want` (0-based) into
// `RenderBitmap` at the area's size. With `want` -1 or -2 nothing is drawn into
// `RenderBitmap` and the result is the number of sub-pages (1 for an empty
// text). An apply counts with -2 and the preview then asks for sub-page
// `currimg`: that walk draws it on its way and the next call for it gets it.
int RenderTextItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item, int want, QImage* RenderBitmap);

} // namespace quorlin
