#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QImage>
#include <QList>

namespace quorlin {

// The pictures of one item as the controller receives them. Every picture is
// area-sized (the item's Width x Height), 32-bit RGB, and every pixel is one of
// the colour table's colours or the background.

// Number of frames (text sub-pages, animation frames; 1 for a still picture
// or table): txtPageCount + 1 as a recount would store it.
int ItemFrameCount(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item);

// Frame `frame` (0-based) of the item.
QImage RenderItemFrame(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, const TItemParam& item, int frame);

// Draws every clock field of `item` (the first item of its area) over
// `picture` at the fields' positions, as for transmission or for the preview.
void DrawClockFieldsOver(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                         const TItemScrParam& a, const TItemParam& item, bool forTransmission,
                         QImage* picture);

// A black area-sized picture, for areas without items.
QImage RenderBlankArea(int width, int height);

} // namespace quorlin
