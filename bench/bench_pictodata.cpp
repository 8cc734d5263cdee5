#include "render/pictodata.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstring>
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
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToRowPlanes(frame, kW, kH, C, 64));
    state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_RowPlanes)->Arg(1)->Arg(3);

void BM_GreyPlanes(benchmark::State& state) {
    const QImage& frame = Frame();
    const int C = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToGreyPlanes(frame, kW, kH, C));
    state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_GreyPlanes)->Arg(1)->Arg(3);

} // namespace

BENCHMARK_MAIN();
