/*
 * Measures the processor time of parsing a saved project whose one table item carries a 200 x 50
 * price sheet as a base64 picture in `savestr`, stored once as a full-colour BMP and once as the
 * BMP that `TableBmp` makes. The fixture is built once, on first use, and both benchmarks share
 * it. `Load` times only `ParseProjectDocument`. The palette benchmark reports its time against the
 * full-colour one, which is registered first and leaves its result in `fullColourSeconds`.
 */
#include "benchmain.h"
#include "model/projectfile.h"
#include "render/tabledraw.h"
#include "render/tabletopicture.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace quorlin;

namespace {

// A price board of 200 rows and 50 columns at the spreadsheet's default
// sizes: a coloured heading row, numbers, thin black lines round every cell.
TableSheet PriceSheet() {
    TableSheet sheet;
    TableCellStyle plain;
    plain.face = QStringLiteral("Liberation Sans");
    plain.faceAsian = QStringLiteral("WenQuanYi Zen Hei");
    // Every side of every cell gets the same solid border one unit wide; the heading copies it.
    plain.left = plain.top = plain.right = plain.bottom =
        TableBorder{TableBorder::Line::Solid, 1, 0xFF000000};
    TableCellStyle heading = plain;
    heading.hasFill = true;
    heading.fill = 0xFF0000FF;
    heading.color = 0xFFFFFF00;
    heading.bold = true;
    // The order fixes the indices that `cell.style` uses: 0 is the plain style, 1 the heading.
    sheet.styles = {plain, heading};
    for (int c = 0; c < 50; ++c)
        sheet.columnWidths << PointsToPixels(64);
    for (int r = 0; r < 200; ++r) {
        sheet.rowHeights << PointsToPixels(12.8);
        QList<TableCell> row;
        for (int c = 0; c < 50; ++c) {
            TableCell cell;
            cell.style = r == 0 ? 1 : 0;
            cell.text = r == 0 ? QStringLiteral("商品%1").arg(c + 1)
                               : QString::number((r * 50 + c) * 1.25, 'f', 2);
            cell.numeric = r > 0;
            row << cell;
        }
        sheet.cells << row;
    }
    sheet.usedRows = 200;
    sheet.usedColumns = 50;
    return sheet;
}

TProject ProjectWith(const QString& savestr) {
    TItemParam item;
    item.ItemName = QStringLiteral("表格1");
    item.ItemType = 2;
    item.text = QStringLiteral("/boards/prices.xlsx");
    item.savestr = savestr;
    item.Width = 256;
    item.Height = 128;
    TItemScrParam area;
    area.Width = 256;
    area.Height = 128;
    area.items.append(item);
    TPageParam page;
    page.Width = 256;
    page.Height = 128;
    page.areas.append(area);
    TGroupParam g;
    g.width = 256;
    g.height = 128;
    g.pages.append(page);
    TProject p;
    p.groups.append(g);
    return p;
}

// The project as stored before (a 24-bit BMP) and now (a palette BMP).
struct Fixture {
    QByteArray fullColour;
    QByteArray palette;
    Fixture() {
        TableSheet sheet = PriceSheet();
        const QImage drawing = DrawTable(sheet);
        const QByteArray bmp = TableBmp(drawing);
        QByteArray full;
        QBuffer buffer(&full);
        buffer.open(QIODevice::WriteOnly);
        // The palette BMP is decoded and saved again as RGB32, so both projects hold the same
        // pixels and differ only in how the BMP stores them.
        QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
        fullColour = SerializeProject(ProjectWith(QString::fromLatin1(full.toBase64())));
        palette = SerializeProject(ProjectWith(QString::fromLatin1(bmp.toBase64())));
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

double CpuSeconds() {
    timespec t{};
    // This clock adds up every thread of the process, so any time the parser spends off this
    // thread is counted too.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double fullColourSeconds = 0;

double Load(benchmark::State& state, const QByteArray& bytes) {
    double seconds = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        const ProjectReadResult r = ParseProjectDocument(bytes);
        seconds += CpuSeconds() - start;
        if (!r.ok)
            state.SkipWithError("the project did not load");
        benchmark::DoNotOptimize(r.project.groups.constData());
    }
    // With zero iterations the average stays 0 instead of dividing by zero.
    seconds = state.iterations() ? seconds / double(state.iterations()) : 0;
    state.counters["cpu_ms"] = seconds * 1e3;
    state.counters["MB"] = double(bytes.size()) / 1e6;
    return seconds;
}

// Baseline: the table kept as a 24-bit BMP.
void BM_LoadFullColourTable(benchmark::State& state) {
    fullColourSeconds = Load(state, TheFixture().fullColour);
}
BENCHMARK(BM_LoadFullColourTable)->Unit(benchmark::kMillisecond);

void BM_LoadPaletteTable(benchmark::State& state) {
    const double seconds = Load(state, TheFixture().palette);
    // Without this guard the ratio would divide by zero if the full-colour benchmark was filtered
    // out or had not run.
    if (fullColourSeconds > 0)
        state.counters["ratio_to_full_colour"] = seconds / fullColourSeconds;
    state.counters["size_ratio"] =
        double(TheFixture().palette.size()) / double(TheFixture().fullColour.size());
}
BENCHMARK(BM_LoadPaletteTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
