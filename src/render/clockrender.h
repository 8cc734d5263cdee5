#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QImage>

namespace quorlin {

// Leaves in `RenderBitmap` the picture of clock field `clock` of `item`:
// width x height for a digital field, width0 x height0 for an analogue one.
// The caller copies it unscaled to (left, Top) of the area picture.
void RenderClockField(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                      const TItemScrParam& a, const TItemParam& item, int clock,
                      bool forTransmission, QImage* RenderBitmap);

// The columns a digital field's format takes when drawn: its values in
// their cells and its text, at least as wide as the field must be.
int DigitalClockDrawnWidth(const RenderContext& ctx, const TClockFieldPage& field);

} // namespace quorlin
