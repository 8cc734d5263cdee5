// "Send group" to eight controllers against "send" to one: eight quorlin-sim
// processes on their own loopback addresses, each answering every datagram
// after a delay as a real controller does while it stores what came. The
// screens share one local port. Sent one after another the group would take
// eight times as long as one screen; sent at once, about as long.
#include "benchmain.h"
#include "benchsim.h"
#include "comm/transmission.h"
#include "lang/labeltables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace quorlin;

namespace {

constexpr int kScreens = 8;
constexpr int kLocalPort = 22700;
// A controller answers a picture chunk after it has stored it: a few
// milliseconds on the cards this tool drives.
constexpr const char* kAnswerDelayMs = "10";

QString SimAddress(int i) {
    return QStringLiteral("127.0.12.%1").arg(i + 1);
}

struct Sim : BenchSim {
    explicit Sim(const QString& address)
        : BenchSim({QStringLiteral("--udp-address"), address, QStringLiteral("--no-serial"),
                    QStringLiteral("--delay-ms"), QString::fromLatin1(kAnswerDelayMs)},
                   10000) {}
};

// A group of 8 pages of one 64 x 32 text each, to `screens` screens.
Session Programme(int screens) {
    TGroupParam g;
    g.GroupName = QStringLiteral("bench");
    g.width = 64;
    g.height = 32;
    for (int p = 0; p < 8; ++p) {
        TPageParam page;
        page.pagename = QStringLiteral("Page%1").arg(p + 1);
        page.showtime = 10;
        TItemScrParam area;
        area.Width = 64;
        area.Height = 32;
        TItemParam text;
        text.ItemType = 1;
        text.Width = 64;
        text.Height = 32;
        text.ShowMode = 1;
        text.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                                   "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                                   "Page %1}")
                        .arg(p + 1);
        area.items.append(text);
        page.areas.append(area);
        g.pages.append(page);
    }
    for (int i = 0; i < screens; ++i) {
        TScrParam scr;
        scr.ScrName = QStringLiteral("sign%1").arg(i + 1);
        scr.CardParam.ScrWidth = 64;
        scr.CardParam.ScrHeight = 32;
        scr.SendParam.ScrSendMode = 1;
        scr.SendParam.ScrIP = SimAddress(i);
        scr.SendParam.ScrPort = kLocalPort;
        g.screens.append(scr);
    }
    Session s;
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    s.project.groups = {g};
    s.cursor.CurGroup = 0;
    return s;
}

// Seconds of one "send group", or a negative number when it failed.
double TimeGroupSend(Session& s) {
    CommContext ctx;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 1000;
    SendEnv env(s, ctx);
    const auto start = std::chrono::steady_clock::now();
    const int r = SendGroup(env, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return r == 0 ? took.count() : -1;
}

void BM_SendGroupOfEight(benchmark::State& state) {
    std::vector<std::unique_ptr<Sim>> sims;
    for (int i = 0; i < kScreens; ++i) {
        sims.push_back(std::make_unique<Sim>(SimAddress(i)));
        if (!sims.back()->Ready()) {
            state.SkipWithError("a simulator did not start");
            return;
        }
    }
    Session one = Programme(1), eight = Programme(kScreens);
    // Fonts and the first rendering are not what is measured.
    if (TimeGroupSend(one) < 0) {
        state.SkipWithError("the send failed");
        return;
    }
    double oneSeconds = 0, eightSeconds = 0;
    for (auto _ : state) {
        const double a = TimeGroupSend(one);
        const double b = TimeGroupSend(eight);
        if (a < 0 || b < 0) {
            state.SkipWithError("the send failed");
            return;
        }
        oneSeconds += a;
        eightSeconds += b;
        state.SetIterationTime(b);
    }
    const double n = double(state.iterations());
    state.counters["ms_one_screen"] = oneSeconds / n * 1e3;
    state.counters["ms_eight_screens"] = eightSeconds / n * 1e3;
    state.counters["ratio_to_one_screen"] = eightSeconds / oneSeconds;
}
BENCHMARK(BM_SendGroupOfEight)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
