#include "benchmain.h"
#include "render/picturerender.h"

#include "../tests/render/recording.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace quorlin;

namespace {

constexpr int kW = 128;
constexpr int kH = 64;
constexpr int kFrames = 50;

void Le16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8 & 0xFF));
}

// LZW data whose codes stay 3 bits wide: a clear code before every two indexes.
QByteArray Lzw(const QList<int>& indexes) {
    QList<int> codes;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        if (i % 2 == 0)
            codes << 4;
        codes << indexes[i];
    }
    codes << 5;
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= quint32(c) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits)
        data.append(char(acc & 0xFF));
    QByteArray out(1, char(2));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray chunk = data.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append('\0');
    return out;
}

// kW x kH frames of moving diagonal stripes, 4 colours, index 3 transparent.
QByteArray AnimationBytes() {
    QByteArray gif("GIF89a");
    Le16(gif, kW);
    Le16(gif, kH);
    gif.append(char(0x81));
    gif.append(2, '\0');
    gif.append(QByteArray::fromHex("ff000000ff000000ffffffff"));
    for (int f = 0; f < kFrames; ++f) {
        gif.append(QByteArray::fromHex("21f90405"));
        Le16(gif, 5);
        gif.append(char(3));
        gif.append('\0');
        gif.append(char(0x2C));
        Le16(gif, 0);
        Le16(gif, 0);
        Le16(gif, kW);
        Le16(gif, kH);
        gif.append('\0');
        QList<int> indexes;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                indexes << (x + y + f) / 8 % 4;
        gif.append(Lzw(indexes));
    }
    gif.append(char(0x3B));
    return gif;
}

struct Files {
    QTemporaryDir dir;
    QString gif;
    Files() {
        gif = dir.filePath(QStringLiteral("stripes.gif"));
        QFile f(gif);
        if (f.open(QIODevice::WriteOnly))
            f.write(AnimationBytes());
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

TItemParam Item() {
    TItemParam item;
    item.ItemType = 2;
    item.text = TheFiles().gif;
    item.Width = kW;
    item.Height = kH;
    item.gammaval = QStringLiteral("1");
    return item;
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double PerIteration(const benchmark::State& state, double start) {
    return (CpuSeconds() - start) /
           double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Seconds per copy of the area, measured once in this process; every
// rendering reports its time as a multiple of it (`x_copy`).
double CopySeconds() {
    static const double seconds = [] {
        QImage area(kW * 2, kH * 2, QImage::Format_RGB32);
        area.fill(Qt::darkCyan);
        constexpr int kRuns = 20000;
        const double start = CpuSeconds();
        for (int i = 0; i < kRuns; ++i)
            benchmark::DoNotOptimize(area.copy(0, 0, kW, kH));
        return (CpuSeconds() - start) / kRuns;
    }();
    return seconds;
}

// Baseline: copying an area-sized picture once.
void BM_CopyArea(benchmark::State& state) {
    QImage area(kW * 2, kH * 2, QImage::Format_RGB32);
    area.fill(Qt::darkCyan);
    for (auto _ : state)
        benchmark::DoNotOptimize(area.copy(0, 0, kW, kH));
}
BENCHMARK(BM_CopyArea);

void Render(benchmark::State& state, const TItemParam& item, int (*next)(int)) {
    const RenderContext ctx;
    const TGroupParam g;
    const TPageParam p;
    const TItemScrParam a;
    QImage bitmap;
    int frame = 0;
    const double baseline = CopySeconds();
    const double start = CpuSeconds();
    for (auto _ : state) {
        RenderPictureItem(ctx, g, p, a, item, frame, &bitmap);
        benchmark::DoNotOptimize(bitmap.constBits());
        frame = next(frame);
    }
    state.counters["x_copy"] = PerIteration(state, start) / baseline;
}

// The same frame again: no decoding, only gamma and placement.
void BM_GifSameFrame(benchmark::State& state) {
    Render(state, Item(), [](int f) { return f; });
}
BENCHMARK(BM_GifSameFrame);

// Frames in order, as the sender and the preview ask for them: one decode each.
void BM_GifNextFrame(benchmark::State& state) {
    Render(state, Item(), [](int f) { return (f + 1) % kFrames; });
}
BENCHMARK(BM_GifNextFrame);

// With gamma: the per-component table on top of the decode.
void BM_GifNextFrameGamma(benchmark::State& state) {
    TItemParam item = Item();
    item.gammaval = QStringLiteral("2.2");
    Render(state, item, [](int f) { return (f + 1) % kFrames; });
}
BENCHMARK(BM_GifNextFrameGamma);

// Frames 0 and 25 in turn: every step back restarts the decoder, every step
// forward reads 25 frames.
void BM_GifFrames0And25(benchmark::State& state) {
    Render(state, Item(), [](int f) { return f == 25 ? 0 : 25; });
}
BENCHMARK(BM_GifFrames0And25);

// Counting the frames and reading their delays.
void BM_GifCount(benchmark::State& state) {
    const RenderContext ctx;
    const TGroupParam g;
    const TPageParam p;
    const TItemScrParam a;
    const TItemParam item = Item();
    QList<int> delays;
    const double baseline = CopySeconds();
    const double start = CpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderPictureItem(ctx, g, p, a, item, -1, nullptr, &delays));
    state.counters["x_copy"] = PerIteration(state, start) / baseline;
}
BENCHMARK(BM_GifCount);

// The screen recording of the animation tests: 783 frames of 640 x 421, the
// first whole, the others a typed character or a few lines.
constexpr int kRecordingFrames = 783;

const QString& RecordingPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("session.gif"));
        const QString why = test::MakeRecording(file, kRecordingFrames);
        if (!why.isEmpty())
            qFatal("%s", qPrintable(why));
        return file;
    }();
    return path;
}

// Every frame of the recording rendered in order into an area (from the
// first frame: the decoder starts again each time), against Qt's reader
// alone reading the same frames, both in each iteration (`x_reader`).
void RecordingFrames(benchmark::State& state, int width, int height, int placing) {
    TItemParam item;
    item.ItemType = 2;
    item.text = RecordingPath();
    item.Width = width;
    item.Height = height;
    item.Horizontal = item.Vertical = placing;
    item.gammaval = QStringLiteral("1");
    const RenderContext ctx;
    const TGroupParam g;
    const TPageParam p;
    const TItemScrParam a;
    const int frames = RenderPictureItem(ctx, g, p, a, item, -1, nullptr);
    if (frames != kRecordingFrames) {
        state.SkipWithError("the recording's frames are not all offered");
        return;
    }
    double ours = 0;
    double reader = 0;
    QImage bitmap;
    for (auto _ : state) {
        const double start = CpuSeconds();
        QImageReader qt(item.text, "gif");
        QImage frame;
        int read = 0;
        while (qt.read(&frame)) {
            benchmark::DoNotOptimize(frame.constBits());
            ++read;
        }
        const double between = CpuSeconds();
        for (int f = 0; f < frames; ++f) {
            RenderPictureItem(ctx, g, p, a, item, f, &bitmap);
            benchmark::DoNotOptimize(bitmap.constBits());
        }
        ours += CpuSeconds() - between;
        reader += between - start;
        if (read != frames)
            state.SkipWithError("Qt's reader read another number of frames");
    }
    state.counters["x_reader"] = ours / std::max(reader, 1e-9);
    state.counters["ms_ours"] =
        1000 * ours / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_reader"] =
        1000 * reader / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Shrunk into a 128 x 32 sign.
void BM_RecordingInSign(benchmark::State& state) {
    RecordingFrames(state, 128, 32, 3);
}
BENCHMARK(BM_RecordingInSign)->Unit(benchmark::kMillisecond);

// At its own size.
void BM_RecordingWhole(benchmark::State& state) {
    RecordingFrames(state, 640, 421, 1);
}
BENCHMARK(BM_RecordingWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
