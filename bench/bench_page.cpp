#include "benchmain.h"
#include "lang/labeltables.h"
#include "model/pagelayout.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/rendercontext.h"
#include "render/renderitem.h"
#include "render/rtfwriter.h"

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
constexpr int kTemplate = 3; // one line across, two below it: four areas

// Mixed Chinese and Latin text in two sizes and colours, as the RTF a project
// stores; each area gets its own colour order.
QString AreaText(int area) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("宋体")});
    big.setFontPointSize(12);
    big.setForeground(QColor::fromRgb(TextColorTable[1 + area % 3]));
    QTextCharFormat small = big;
    small.setFontPointSize(9);
    small.setForeground(QColor::fromRgb(TextColorTable[1 + (area + 1) % 3]));
    cursor.insertText(QStringLiteral("欢迎光临 Welcome "), big);
    cursor.insertText(QStringLiteral("今日特价 LED display 12:30 "), small);
    cursor.insertText(QStringLiteral("营业时间 Open daily"), big);
    return WriteRtf(doc);
}

// A date and time field across the top of the first area.
TClockFieldPage ClockField(int width) {
    TClockFieldPage f;
    f.width = width;
    f.height = 16;
    f.color = 2;
    f.text = QStringLiteral("%c%y年%M月%d日 %h:%m:%s");
    return f;
}

const LabelTables& Labels() {
    static const LabelTables tables = [] {
        LabelTables t;
        FillBuiltinTexts(t, 0);
        SetFixedValueTables(t, false);
        return t;
    }();
    return tables;
}

// A group with one page from the template, a text item in every area and a
// clock field on the first, built without a session.
struct Page {
    TGroupParam g;
    TPageParam p;
    RenderContext ctx;

    Page() {
        g.width = kW;
        g.height = kH;
        p.PageType = kTemplate;
        p.Width = kW;
        p.Height = kH;
        const QList<TItemSplParam> lines = TemplateSplitLines(kTemplate, kW, kH);
        for (const TItemSplParam& l : lines)
            p.splits.append(l);
        for (int i = 0; i <= lines.size(); ++i) {
            TItemScrParam a;
            TItemParam item;
            item.ItemType = 1;
            item.ShowMode = 1;
            item.ShowSpeed = 8;
            item.ShowTime = 6;
            item.text = AreaText(i);
            a.items.append(item);
            p.areas.append(a);
        }
        DeriveAreas(p, QStringLiteral("区域"));
        TItemParam& first = p.areas[0].items[0];
        first.clocks.append(ClockField(first.Width));
        ctx.labels = &Labels();
        const QDateTime now(QDate(2024, 1, 1), QTime(9, 5, 7));
        ctx.Now = [now] { return now; };
    }

    void Render(QImage* page) const {
        page->fill(Qt::black);
        QPainter painter(page);
        for (const TItemScrParam& a : p.areas) {
            const TItemParam& item = a.items[0];
            QImage frame = RenderItemFrame(ctx, g, p, a, item, 0);
            DrawClockFieldsOver(ctx, g, p, a, item, true, &frame);
            painter.drawImage(a.Left, a.Top, frame);
        }
    }
};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void FillAndCopy(QImage& image) {
    image.fill(Qt::black);
    const QImage copy = image.copy();
    benchmark::DoNotOptimize(copy.constBits());
}

// Seconds per fill and copy, measured here in this process.
double FillAndCopySeconds() {
    QImage image(kW, kH, QImage::Format_RGB32);
    constexpr int kRuns = 2000;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i)
        FillAndCopy(image);
    return (CpuSeconds() - start) / kRuns;
}

// Baseline: filling and copying a page-sized picture.
void BM_FillAndCopy(benchmark::State& state) {
    QImage image(kW, kH, QImage::Format_RGB32);
    for (auto _ : state)
        FillAndCopy(image);
}
BENCHMARK(BM_FillAndCopy)->Unit(benchmark::kMicrosecond);

void BM_RenderPage(benchmark::State& state) {
    const Page page;
    const double baseline = FillAndCopySeconds();
    QImage image(kW, kH, QImage::Format_RGB32);
    const double start = CpuSeconds();
    for (auto _ : state) {
        page.Render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    const double each =
        (CpuSeconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["areas"] = page.p.itemscrcount();
    // processor time of a page over that of filling and copying its picture
    state.counters["x_fill_copy"] = each / baseline;
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
