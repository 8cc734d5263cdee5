#include "benchmain.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/rtfreader.h"
#include "render/rtfwriter.h"
#include "render/textrender.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace quorlin;

namespace {

constexpr int kW = 512;
constexpr int kH = 128;

// 200 characters of mixed Chinese and Latin text in two sizes and colours,
// as the RTF a project stores.
QString Text() {
    static const QString rtf = [] {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        const QString words = QStringLiteral("欢迎光临 LED display 今日特价 Welcome 12:30 ");
        QString text;
        while (text.size() < 200)
            text += words;
        text.truncate(200);
        QTextCharFormat big;
        big.setFontFamilies({QStringLiteral("宋体")});
        big.setFontPointSize(12);
        big.setForeground(QColor::fromRgb(TextColorTable[1]));
        QTextCharFormat small = big;
        small.setFontPointSize(9);
        small.setForeground(QColor::fromRgb(TextColorTable[3]));
        for (int i = 0; i < text.size(); i += 20)
            cursor.insertText(text.mid(i, 20), (i / 20) % 2 ? small : big);
        return WriteRtf(doc);
    }();
    return rtf;
}

struct Item {
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    TItemParam item;
    RenderContext ctx;
    Item() {
        a.Width = item.Width = kW;
        a.Height = item.Height = kH;
        item.ItemType = 1;
        item.text = Text();
    }
};

// Processor time of this thread, so that other work on a shared machine
// counts against neither side of a ratio.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Baseline: one QPainter drawText of the same plain string into an image of
// the same size.
struct PlainDrawText {
    QString plain;
    QFont font = LedFont(QStringLiteral("宋体"), 12, false, false, false);
    QImage image{kW, kH, QImage::Format_RGB32};

    PlainDrawText() {
        QTextDocument rich;
        ReadRtf(Text(), &rich);
        plain = rich.toPlainText();
    }
    void Draw() {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(image.rect(), Qt::TextWordWrap, plain);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
};

// Seconds of one baseline drawText, measured in this run.
double DrawTextSeconds() {
    PlainDrawText base;
    base.Draw(); // glyph caches filled, as in the loops measured against it
    constexpr int kRuns = 200;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i)
        base.Draw();
    return (CpuSeconds() - start) / kRuns;
}

// Runs `step` for every iteration and reports its processor time over one
// drawText's (`x_drawText`).
template <typename Step> void RunAgainstDrawText(benchmark::State& state, Step step) {
    const double base = DrawTextSeconds();
    const double start = CpuSeconds();
    for (auto _ : state)
        step();
    const double each =
        (CpuSeconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_drawText"] = each / base;
}

void BM_PlainDrawText(benchmark::State& state) {
    PlainDrawText base;
    for (auto _ : state)
        base.Draw();
}
BENCHMARK(BM_PlainDrawText)->Unit(benchmark::kMicrosecond);

// Counting the sub-pages: a full layout without drawing, as a send does
// before it renders them. Two texts alternate so that no layout is reused.
void BM_CountSubPages(benchmark::State& state) {
    Item it;
    const QString texts[2] = {Text(), Text() + QStringLiteral(" ")};
    QImage bitmap;
    int n = 0;
    RunAgainstDrawText(state, [&] {
        it.item.text = texts[n++ % 2];
        benchmark::DoNotOptimize(RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, -1, &bitmap));
    });
}
BENCHMARK(BM_CountSubPages)->Unit(benchmark::kMicrosecond);

// An edited text as an apply and the preview after it see it: the count (which
// draws the selected sub-page on its way) and that sub-page's picture. Two
// texts alternate so that nothing is reused.
void BM_ChangedTextSubPage(benchmark::State& state) {
    Item it;
    const QString texts[2] = {Text(), Text() + QStringLiteral(" ")};
    QImage bitmap;
    int n = 0;
    RunAgainstDrawText(state, [&] {
        it.item.text = texts[n++ % 2];
        RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, -2, &bitmap);
        RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, 0, &bitmap);
        benchmark::DoNotOptimize(bitmap.constBits());
    });
}
BENCHMARK(BM_ChangedTextSubPage)->Unit(benchmark::kMicrosecond);

// Rendering the first sub-page of a text laid out before (the count of an
// apply, or the sub-pages a send renders in turn).
void BM_RenderSubPage(benchmark::State& state) {
    Item it;
    QImage bitmap;
    RunAgainstDrawText(state, [&] {
        RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, 0, &bitmap);
        benchmark::DoNotOptimize(bitmap.constBits());
    });
}
BENCHMARK(BM_RenderSubPage)->Unit(benchmark::kMicrosecond);

// Sending a text: the sub-page count, then every sub-page in turn. The time
// per character must not grow with the length: compare the per-character
// counter of the two lengths (it was 10 times higher for the longer one
// while every sub-page laid out the text before it again).
void BM_SendEverySubPage(benchmark::State& state) {
    Item it;
    it.a.Width = it.item.Width = 128;
    it.a.Height = it.item.Height = 16;
    QString plain;
    while (plain.size() < state.range(0))
        plain += QStringLiteral("欢迎光临 LED display 今日特价 Welcome 12:30 ");
    plain.truncate(int(state.range(0)));
    QImage bitmap;
    int variant = 0;
    for (auto _ : state) {
        // A fresh text each round, as after an edit.
        it.item.text = plain + QString::number(variant++);
        const int pages = RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, -2, &bitmap);
        for (int k = 0; k < pages; ++k)
            RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, k, &bitmap);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["s_per_kchar"] = benchmark::Counter(
        double(state.range(0)) / 1000,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SendEverySubPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
