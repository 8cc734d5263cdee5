// The rich-text reader on any text, and the text renderer's layout of it.
#include "fuzzsupport.h"

#include "render/rtfreader.h"
#include "render/textrender.h"

#include <QTextDocument>

// Each run builds the same offscreen application first, since text layout needs fonts and a GUI
// application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    quorlin::fuzz::InitGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    // fromLatin1 maps every byte to one character, so any byte sequence becomes a text with
    // nothing lost or rejected.
    const QString rtf = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    a.Width = 64;
    a.Height = 32;
    TItemParam item;
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 32;
    // The renderer gets exactly the text the rich-text reader just took.
    item.text = rtf;
    RenderContext ctx;
    QImage bitmap;
    const int pages = RenderTextItem(ctx, g, p, a, item, -2, &bitmap);
    RenderTextItem(ctx, g, p, a, item, pages - 1, &bitmap);
    return 0;
}
