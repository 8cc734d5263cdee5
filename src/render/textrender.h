#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QImage>

namespace quorlin {

// Lays out the text item and renders sub-page `want` (0-based) into
// `RenderBitmap` at the area's size. With `want` -1 or -2 nothing is drawn and
// the result is the number of sub-pages (1 for an empty text).
int RenderTextItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item, int want, QImage* RenderBitmap);

} // namespace quorlin
