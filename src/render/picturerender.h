#pragma once

#include "rendercontext.h"

#include "model/scrparamunit.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace quorlin {

// The kinds of picture file an item shows: BMP, JPEG, PNG and GIF, whatever
// the file is named. A GIF is an animation only under a name ending in
// ".GIF" (the programme list decides by the name); under any other name it
// shows its first frame as a still picture.
bool IsShownPictureFormat(const QByteArray& format);
// The format of the file as its content shows it ("bmp", "jpeg", "png",
// "gif"), or empty when it is missing or none of those.
QByteArray PictureFileFormat(const QString& path);

// What the renderer makes of the animation an item shows (all zero for any
// other item). Frames are offered in order while the pixels their
// rectangles hold stay within kMaxGifWork and their canvas within the pixels
// decoded at all, up to kMaxFrames; the rest are left out.
struct AnimationInfo {
    int frames = 0;               // complete frames in the file
    int offered = 0;              // the first frames, which are decoded and shown
    qint64 width = 0, height = 0; // the canvas its frames are composed on
    bool tooLarge = false;        // not even the first frame can be decoded: the area stays black
};
AnimationInfo AnimationInfoOf(const RenderContext& ctx, const TItemParam& item);

// With want -1: for a GIF the number of frames (and `delays` receives each
// frame's delay in centiseconds as the file stores it); 1 for other kinds.
// With want >= 0: renders the picture (frame `want` of a GIF) into
// `RenderBitmap` at the item's Width x Height; the result is 1. A still
// picture is turned upright by its EXIF orientation, and its transparent
// parts take the item's background colour (`backColor`); an animation's
// transparent parts stay black. Frames are decoded in order onto one canvas
// of the animation's size, each changing only the part of the area picture
// it reaches: rendering the frames in order decodes each once, going back
// starts again from the first. `ctx.Cancel` is checked between frames; set,
// it leaves the area black.
int RenderPictureItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                      const TItemScrParam& a, const TItemParam& item, int want,
                      QImage* RenderBitmap, QList<int>* delays = nullptr);

} // namespace quorlin
