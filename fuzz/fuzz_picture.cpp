// The picture decoders as the renderer uses them. The first byte picks the
// kind: BMP, JPEG or GIF files, or the base64 table picture of an .xls item.
#include "fuzzsupport.h"

#include "render/picturerender.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    quorlin::fuzz::InitGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"p.bmp", "p.jpg", "p.gif", "t.xls"};
    const int kind = data[0] % 4;
    const QByteArray body = fuzz::Bytes(data + 1, size - 1);
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    a.Width = 64;
    a.Height = 32;
    TItemParam item;
    item.ItemType = 2;
    item.Width = 64;
    item.Height = 32;
    item.Horizontal = (data[0] >> 2) % 4;
    item.Vertical = (data[0] >> 4) % 4;
    if (kind == 3) {
        item.text = fuzz::ScratchFolder() + QStringLiteral("/t.xls");
        item.savestr = QString::fromLatin1(body.toBase64());
    } else {
        item.text = fuzz::WriteScratch(QString::fromLatin1(kNames[kind]), body);
    }
    RenderContext ctx;
    QImage bitmap;
    const int frames = RenderPictureItem(ctx, g, p, a, item, -1, &bitmap);
    RenderPictureItem(ctx, g, p, a, item, 0, &bitmap);
    if (frames > 1)
        RenderPictureItem(ctx, g, p, a, item, frames - 1, &bitmap);
    if (bitmap.width() != 64 || bitmap.height() != 32)
        std::abort();
    return 0;
}
