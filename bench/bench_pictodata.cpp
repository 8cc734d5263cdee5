#include "render/pictodata.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

using namespace quorlin;

namespace {

constexpr int kW = 512;
constexpr int kH = 256;

// A full-colour area picture with random components.
const QImage& Frame() {
    static const QImage frame = [] {
        QImage image(kW, kH, QImage::Format_RGB32);
        QRandomGenerator rng(42);
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < kW; ++x)
                row[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
        }
        return image;
    }();
    return frame;
}

// Processor time of this thread, so that other work on a shared machine
// counts against neither side of a ratio.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Seconds per copy of the picture's bytes, measured in this run.
double MemcpySeconds() {
    const QImage& frame = Frame();
    std::vector<uchar> copy(size_t(frame.sizeInBytes()));
    constexpr int kRuns = 2000;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i) {
        std::memcpy(copy.data(), frame.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    return (CpuSeconds() - start) / kRuns;
}

// The conversion's processor time over the copy's (`x_memcpy`).
template <typename Convert> void RunAgainstMemcpy(benchmark::State& state, Convert convert) {
    const double copy = MemcpySeconds();
    const double start = CpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(convert());
    const double each =
        (CpuSeconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_memcpy"] = each / copy;
    state.SetBytesProcessed(state.iterations() * Frame().sizeInBytes());
}

// Baseline: copying the same pixel bytes once.
void BM_Memcpy(benchmark::State& state) {
    const QImage& frame = Frame();
    std::vector<uchar> copy(size_t(frame.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_Memcpy);

void BM_RowPlanes(benchmark::State& state) {
    const QImage& frame = Frame();
    const int C = int(state.range(0));
    RunAgainstMemcpy(state, [&] { return BitmapToRowPlanes(frame, kW, kH, C, 64); });
}
BENCHMARK(BM_RowPlanes)->Arg(1)->Arg(3);

void BM_GreyPlanes(benchmark::State& state) {
    const QImage& frame = Frame();
    const int C = int(state.range(0));
    RunAgainstMemcpy(state, [&] { return BitmapToGreyPlanes(frame, kW, kH, C); });
}
BENCHMARK(BM_GreyPlanes)->Arg(1)->Arg(3);

} // namespace

BENCHMARK_MAIN();
