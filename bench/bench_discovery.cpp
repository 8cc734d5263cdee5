// A /24 network search over loopback with two quorlin-sim controllers in it:
// every probe sent first and the answers taken within one reply wait,
// against the same search done one probe at a time (each waiting up to
// 100 ms for its answer). The counter is the ratio of the two.
#include "benchsim.h"
#include "comm/discovery.h"
#include "lang/labeltables.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using namespace quorlin;

namespace {

const char* const kSimAddresses[] = {"127.0.5.17", "127.0.5.230"};

struct Sim : BenchSim {
    explicit Sim(const char* address)
        : BenchSim({QStringLiteral("--no-serial"), QStringLiteral("--udp-address"),
                    QString::fromLatin1(address)}) {}
};

int FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

double oneByOneSeconds = 0;

// Seconds per scan, or -1 when the scan did not find exactly the simulators.
double Scan(bool atOnce) {
    CommContext ctx;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 2000;
    LabelTables labels;
    NetworkScanRequest r;
    r.text = QStringLiteral("127.0.5.");
    r.range = true;
    r.localPort = FreeLocalPort();
    r.probesAtOnce = atOnce;
    const auto start = std::chrono::steady_clock::now();
    const NetworkScanOutcome out = ScanIpAddresses(ctx, labels, r);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const QStringList expected{QString::fromLatin1(kSimAddresses[0]),
                               QString::fromLatin1(kSimAddresses[1])};
    return out.found == expected ? took.count() : -1;
}

void BM_RangeOneProbeAtATime(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double s = Scan(false);
        if (s < 0) {
            state.SkipWithError("the scan did not find the two simulators");
            return;
        }
        total += s;
    }
    oneByOneSeconds = total / double(state.iterations());
}
BENCHMARK(BM_RangeOneProbeAtATime)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RangeAllProbesAtOnce(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double s = Scan(true);
        if (s < 0) {
            state.SkipWithError("the scan did not find the two simulators");
            return;
        }
        total += s;
    }
    if (oneByOneSeconds > 0)
        state.counters["ratio_to_one_by_one"] =
            total / double(state.iterations()) / oneByOneSeconds;
}
BENCHMARK(BM_RangeAllProbesAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Sim a(kSimAddresses[0]);
    Sim b(kSimAddresses[1]);
    if (!a.Ready() || !b.Ready())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
