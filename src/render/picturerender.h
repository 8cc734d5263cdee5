#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QImage>
#include <QList>

namespace quorlin {

// With want -1: for a GIF the number of frames (and `delays` receives each
// frame's delay in centiseconds as the file stores it); 1 for other kinds.
// With want >= 0: renders the picture (frame `want` of a GIF) into
// `RenderBitmap` at the item's Width x Height; the result is 1.
int RenderPictureItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                      const TItemScrParam& a, const TItemParam& item, int want,
                      QImage* RenderBitmap, QList<int>* delays = nullptr);

} // namespace quorlin
