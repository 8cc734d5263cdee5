/*
 * Times loading and saving one project at the model's limits against reading the same file's
 * bytes. A static fixture builds the project once, with 32 pages of 32 areas and 4 text items per
 * area (4096 items). It writes the project to a temporary directory and keeps the file's bytes,
 * and every benchmark takes it from TheFixture. BM_ReadBytes runs first in registration order and
 * stores its seconds per run in readSeconds. Report divides the other times by it as
 * ratio_to_read, and leaves that counter out when the baseline did not run. All times are
 * processor seconds taken around each run.
 */
#include "benchmain.h"
#include "model/projectfile.h"
#include "render/fontmap.h"
#include "render/rtfwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace quorlin;

namespace {

constexpr int kPages = 32;
constexpr int kAreas = 32;
constexpr int kItemsPerArea = 4;

// About 300 characters of mixed Chinese and Latin text in two sizes and
// colours, as the RTF a text item stores; each item differs a little.
QString RichText(int n) {
    static const QColor kColours[] = {Qt::red, Qt::green, Qt::yellow};
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("宋体")});
    big.setFontPointSize(12);
    big.setForeground(kColours[n % 3]);
    QTextCharFormat small = big;
    small.setFontPointSize(9);
    small.setForeground(kColours[(n + 1) % 3]);
    for (int i = 0; i < 6; ++i) {
        cursor.insertText(QStringLiteral("欢迎光临 Welcome 今日特价 %1 ").arg(n), big);
        cursor.insertText(QStringLiteral("LED display 营业时间 Open daily 12:30 "), small);
    }
    return WriteRtf(doc);
}

// One group at the model's limits: 32 pages of 32 areas, each with text items.
TProject LargestProject() {
    TProject p;
    TGroupParam g;
    g.GroupName = QStringLiteral("屏组1");
    g.width = 1024;
    g.height = 256;
    TScrParam s;
    s.ScrName = QStringLiteral("显示屏1");
    g.screens.append(s);
    int n = 0;
    for (int pi = 0; pi < kPages; ++pi) {
        TPageParam page;
        page.pagename = QStringLiteral("显示页%1").arg(pi + 1);
        page.Width = 1024;
        page.Height = 256;
        for (int ai = 0; ai < kAreas; ++ai) {
            TItemScrParam area;
            area.ItemscrName = QStringLiteral("区域%1").arg(ai + 1);
            // Eight columns of 128 and four rows of 64 tile the 1024 x 256 page: area 9 sits at
            // Left 128, Top 64.
            area.Left = (ai % 8) * 128;
            area.Top = (ai / 8) * 64;
            area.Width = 128;
            area.Height = 64;
            for (int ii = 0; ii < kItemsPerArea; ++ii) {
                TItemParam item;
                item.ItemName = QStringLiteral("文本%1").arg(ii + 1);
                item.ItemType = 1;
                item.Width = area.Width;
                item.Height = area.Height;
                // Across the four items of an area, ShowMode runs from 1 to 4.
                item.ShowMode = 1 + ii;
                item.ShowSpeed = 8;
                item.ShowTime = 6;
                // n counts every item of the project from 0 to 4095, so each text carries its own
                // number and colour order: item 4 has green large text and yellow small text.
                item.text = RichText(n++);
                item.gammaval = QStringLiteral("1");
                area.items.append(item);
            }
            page.areas.append(area);
        }
        g.pages.append(page);
    }
    p.groups.append(g);
    return p;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    TProject project;
    QByteArray bytes;
    // dir is declared before path, so it exists when path is taken from it. The project is built
    // and written here, on the first call to TheFixture, outside any timed run.
    Fixture() : path(dir.filePath(QStringLiteral("largest.qn3"))), project(LargestProject()) {
        QString error;
        // A failed write stops the program, since every benchmark uses this file.
        if (!WriteProjectFile(project, path, &error))
            qFatal("%s", qPrintable(error));
        QFile f(path);
        // If the file cannot be reopened, bytes stays empty and MB reports 0.
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

double readSeconds = 0;

// Processor time of the work (user and system), so that other programs on a
// busy machine do not count; all of it runs on this one thread.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <typename F> double SecondsPerRun(benchmark::State& state, F&& run) {
    double seconds = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        run();
        seconds += CpuSeconds() - start;
    }
    // With no iterations this returns 0, so a baseline of 0 leaves ratio_to_read out of every
    // report.
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

void Report(benchmark::State& state, double seconds) {
    state.counters["cpu_ms"] = seconds * 1e3;
    // Decimal megabytes of the file as the fixture wrote it, the same for all three benchmarks.
    state.counters["MB"] = double(TheFixture().bytes.size()) / 1e6;
    if (readSeconds > 0)
        state.counters["ratio_to_read"] = seconds / readSeconds;
}

// Baseline: reading the same file's bytes into memory (from the page cache)
// and decoding them to text, with no XML work.
void BM_ReadBytes(benchmark::State& state) {
    Fixture& f = TheFixture();
    readSeconds = SecondsPerRun(state, [&] {
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the project");
        const QByteArray bytes = file.readAll();
        // The bytes are taken as UTF-16 code units; halving the size drops an odd last byte.
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        benchmark::DoNotOptimize(text.constData());
    });
    Report(state, readSeconds);
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    Fixture& f = TheFixture();
    const double seconds = SecondsPerRun(state, [&] {
        const ProjectReadResult r = ReadProjectFile(f.path);
        // A load that fails or that does not give back exactly one group is reported as an error.
        if (!r.ok || r.project.groups.size() != 1)
            state.SkipWithError("the project did not load");
        benchmark::DoNotOptimize(r.project.groups.constData());
    });
    Report(state, seconds);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
    Fixture& f = TheFixture();
    // Saving goes to a second file, so the file that the fixture wrote and the other benchmarks
    // read stays unchanged.
    const QString out = f.dir.filePath(QStringLiteral("saved.qn3"));
    const double seconds = SecondsPerRun(state, [&] {
        QString error;
        if (!WriteProjectFile(f.project, out, &error))
            state.SkipWithError(qPrintable(error));
    });
    Report(state, seconds);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
