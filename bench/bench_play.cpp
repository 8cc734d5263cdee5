// Playback speed: one frame of a 512 x 256 full-colour sign with four areas
// (a clock over a picture, a push, snow and an animation, all mid-effect)
// against a plain QPainter copy of the same pixels. The counters give frames
// per second and the ratio of processor time to the copy's (`x_copy`); the
// goal is 60 frames per second or more, within 3 x the copy's time. The
// player draws into the image of the frame before, as a preview does.
#include "benchmain.h"
#include "play/player.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace quorlin;

namespace {

constexpr int kW = 512, kH = 256, kAw = kW / 2, kAh = kH / 2;

QImage Gradient(int seed) {
    QImage img(kAw, kAh, QImage::Format_RGB32);
    for (int y = 0; y < kAh; ++y)
        for (int x = 0; x < kAw; ++x)
            img.setPixel(x, y,
                         qRgb((x * 3 + seed * 40) & 255, (y * 5 + seed * 70) & 255,
                              (x + y + seed * 20) & 255));
    return img;
}

void Put16(QByteArray& b, int v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

QByteArray Entry(int picture, int effect, int speed, int stay, int count) {
    QByteArray e;
    Put16(e, picture);
    e.append(char(effect));
    e.append(char(speed));
    e.append(char(stay));
    e.append(char(count));
    return e;
}

PlayData Sign() {
    PlayData d;
    for (int n = 1; n <= 8; ++n)
        d.pictures.insert(n, Gradient(n));
    // a digital clock "%h:%m:%s" in 16-dot cells over picture 1
    QByteArray rec(1, char(1));
    Put16(rec, 8);
    Put16(rec, 8);
    rec.append(char(8));
    rec.append(char(2));
    rec.append(char(0));
    Put16(rec, 8 + 12);
    Put16(rec, 1);
    rec.append("%h %m %s");
    d.clockSets.insert(9, {rec});

    QByteArray header(10, '\xFF');
    header.append(char(1));
    header.append(char(1));
    Put16(header, 60);
    QByteArray page(1, char(4));
    for (int a = 0; a < 4; ++a) {
        page.append(char(a + 1));
        Put16(page, (a % 2) * kAw);
        Put16(page, (a / 2) * kAh);
        Put16(page, kAw);
        Put16(page, kAh);
    }
    d.listBlocks = {header,
                    page,
                    Entry(9, 0, 16, 30, 1),
                    Entry(2, 8, 1, 1, 2),  // push left, slowly
                    Entry(4, 10, 1, 1, 2), // snow
                    Entry(6, 0x40, 0, 4, 3)};
    return d;
}

// The baseline: the four area pictures drawn into the sign with QPainter.
void PlainCopy(const PlayData& d, QImage& frame) {
    QPainter p(&frame);
    for (int a = 0; a < 4; ++a)
        p.drawImage((a % 2) * kAw, (a / 2) * kAh, d.pictures.value(1 + 2 * a));
}

// Processor time of this thread: other work on a shared machine does not
// count against either side of the ratio.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Seconds per plain copy, measured here in this process.
double CopySeconds() {
    const PlayData d = Sign();
    QImage frame(kW, kH, QImage::Format_RGB32);
    constexpr int kRuns = 300;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i) {
        PlainCopy(d, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    return (CpuSeconds() - start) / kRuns;
}

void BM_PlainCopy(benchmark::State& state) {
    const PlayData d = Sign();
    QImage frame(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        PlainCopy(d, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayerFrame(benchmark::State& state) {
    const Player player(Sign(), QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));
    const double copy = CopySeconds();
    QImage frame;
    qint64 t = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        player.FrameInto(frame, 40 + t % 2000);
        t += 40;
        benchmark::DoNotOptimize(frame.constBits());
    }
    const double each =
        (CpuSeconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // frame time over the plain copy's; the goal is 3 or less
    state.counters["x_copy"] = each / copy;
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
