/*
 * Turns one item into frames the controller can take. Text items (type 1) go to the text renderer
 * and every other type to the picture renderer; each is called with -1 to count frames or with a
 * frame index to draw one. Drawn frames are forced to the area's size and to 32-bit RGB, padded
 * with black where needed. Clock fields are drawn afterwards, over a finished picture, each at its
 * own position.
 */
#include "renderitem.h"

#include "clockrender.h"
#include "picturerender.h"
#include "textrender.h"

#include <QPainter>

namespace quorlin {

int ItemFrameCount(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item) {
    // The renderers need a target image even when they only count frames; this one is thrown away.
    QImage scratch;
    if (item.ItemType == 1)
        return std::max(1, RenderTextItem(ctx, g, p, a, item, -1, &scratch));
    return std::max(1, RenderPictureItem(ctx, g, p, a, item, -1, &scratch));
}

QImage RenderItemFrame(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, const TItemParam& item, int frame) {
    QImage bitmap;
    if (item.ItemType == 1)
        RenderTextItem(ctx, g, p, a, item, frame, &bitmap);
    else
        RenderPictureItem(ctx, g, p, a, item, frame, &bitmap);
    // Example: a 64x32 item whose renderer returned a 60x32 image gets a black 64x32 picture with
    // those 60 columns drawn at its top-left. A null result gives plain black.
    if (bitmap.isNull() || bitmap.width() != item.Width || bitmap.height() != item.Height) {
        // Whatever went wrong, the controller still gets a picture of the area's size.
        QImage fixed = RenderBlankArea(item.Width, item.Height);
        if (!bitmap.isNull()) {
            QPainter painter(&fixed);
            painter.drawImage(0, 0, bitmap);
        }
        return fixed;
    }
    return bitmap.format() == QImage::Format_RGB32 ? bitmap
                                                   : bitmap.convertToFormat(QImage::Format_RGB32);
}

void DrawClockFieldsOver(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                         const TItemScrParam& a, const TItemParam& item, bool forTransmission,
                         QImage* picture) {
    if (!picture || picture->isNull())
        return;
    QPainter painter(picture);
    for (int c = 0; c < item.ClockCount(); ++c) {
        QImage field;
        RenderClockField(ctx, g, p, a, item, c, forTransmission, &field);
        // A field that renders nothing is skipped, and the other fields are still drawn.
        if (field.isNull())
            continue;
        const TClockFieldPage& f = item.clocks[c];
        painter.drawImage(f.left, f.Top, field);
    }
}

QImage RenderBlankArea(int width, int height) {
    // Sizes below 1 are raised to 1, so a zero-sized area still gives a valid image.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace quorlin
