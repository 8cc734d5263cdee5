// One item read from a fuzzed item record (the inside of an Item element),
// rendered frame by frame with its clock fields, as a send would.
#include "fuzzsupport.h"

#include "model/projectfile.h"
#include "render/renderitem.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    quorlin::fuzz::InitGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    const QByteArray doc =
        "<Setting><Group><width>64</width><height>32</height><PageCount>1</PageCount><Page>"
        "<itemscrcount>1</itemscrcount><ItemScr><Width>64</Width><Height>32</Height>"
        "<itemcount>1</itemcount><Item>" +
        fuzz::Bytes(data, size) + "</Item></ItemScr></Page></Group></Setting>";
    const ProjectReadResult r = ParseProjectDocument(doc);
    if (!r.ok || r.project.groups.isEmpty() || r.project.groups[0].pages.size() == 0 ||
        r.project.groups[0].pages[0].areas.size() == 0 ||
        r.project.groups[0].pages[0].areas[0].items.size() == 0)
        return 0;
    const TGroupParam& g = r.project.groups[0];
    const TPageParam& p = g.pages[0];
    const TItemScrParam& a = p.areas[0];
    const TItemParam& item = a.items[0];
    RenderContext ctx;
    ctx.Now = [] { return QDateTime(QDate(2026, 12, 16), QTime(8, 0)); };
    const int frames = ItemFrameCount(ctx, g, p, a, item);
    // The first and last frames: enough to reach every branch without making
    // the run's time depend on the frame count.
    for (int f : {0, frames - 1}) {
        if (f < 0)
            continue;
        QImage picture = RenderItemFrame(ctx, g, p, a, item, f);
        if (f == 0)
            DrawClockFieldsOver(ctx, g, p, a, item, true, &picture);
    }
    return 0;
}
