// Sending a programme of 32 pages x 4 areas (a text and a 4-frame GIF in
// every area) to quorlin-sim: over UDP loopback against a plain datagram round
// trip to the same simulator, and over its pseudo-terminal against the wire
// time at 115200 baud plus the quiet time that ends every answer
// (`ratio_to_wire_quiet`).
#include "benchmain.h"
#include "benchsim.h"
#include "comm/transmission.h"
#include "lang/labeltables.h"
#include "render/fontmap.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

using namespace quorlin;

namespace {

constexpr const char* kSimAddress = "127.0.2.200";
// The silence after which a serial answer counts as complete.
constexpr double kAnswerQuietSeconds = 0.020;
constexpr int kLocalPort = 22190;

// The simulator, its output thrown away so that it never waits for a reader.
struct Sim : BenchSim {
    Sim() : BenchSim({QStringLiteral("--udp-address"), QString::fromLatin1(kSimAddress)}) {}
    QString Device() const { return FirstLine(); }
};

Sim& TheSim() {
    static Sim sim;
    return sim;
}

QByteArray TinyGif(int frames) {
    QByteArray gif("GIF89a");
    gif.append(QByteArray::fromHex("01000100810000ff000000ff000000ffffffff"));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray::fromHex("21f904040a0000002c000000000100010000"));
        const int bits = 4 | (i % 3) << 3 | 5 << 6;
        gif.append(QByteArray::fromHex("0202"));
        gif.append(char(bits & 0xFF));
        gif.append(char(bits >> 8));
        gif.append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

// A group of `pages` pages of 128 x 32 cut into four 32 x 32 areas.
struct Programme {
    QTemporaryDir dir;
    Session session;
    CommContext ctx;

    Programme(int pages, bool network) {
        const QString gif = dir.filePath(QStringLiteral("anim.gif"));
        QFile f(gif);
        if (f.open(QIODevice::WriteOnly))
            f.write(TinyGif(4));
        f.close();
        FillBuiltinTexts(session.labels, 1);
        TGroupParam g;
        g.GroupName = QStringLiteral("bench");
        g.width = 128;
        g.height = 32;
        for (int p = 0; p < pages; ++p) {
            TPageParam page;
            page.pagename = QStringLiteral("Page%1").arg(p + 1);
            page.showtime = 10;
            for (int a = 0; a < 4; ++a) {
                TItemScrParam area;
                area.Left = 32 * a;
                area.Width = 32;
                area.Height = 32;
                TItemParam text;
                text.ItemType = 1;
                text.Width = text.Height = 32;
                text.ShowMode = 1;
                text.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                                           "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                                           "P%1}")
                                .arg(p);
                TItemParam anim;
                anim.ItemType = 2;
                anim.Width = anim.Height = 32;
                anim.ShowMode = 1;
                anim.text = gif;
                anim.gammaval = QStringLiteral("1");
                area.items.append(text);
                area.items.append(anim);
                page.areas.append(area);
            }
            g.pages.append(page);
        }
        TScrParam scr;
        scr.ScrName = QStringLiteral("sim");
        scr.CardParam.ScrWidth = 128;
        scr.CardParam.ScrHeight = 32;
        scr.SendParam.ScrSendMode = network ? 1 : 0;
        scr.SendParam.ScrIP = QString::fromLatin1(kSimAddress);
        scr.SendParam.ScrPort = kLocalPort;
        scr.SendParam.ScrBps = 115200;
        scr.SendParam.ScrAddress = 1;
        g.screens.append(scr);
        session.project.groups = {g};
        ctx.SerialDevice = TheSim().Device();
        ctx.ComWaitTime = ctx.ConfiguredComWaitTime = 1000;
        ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 1000;
        RecountFrames(RenderContextFor(session, ctx), session.project.groups[0]);
    }
};

double plainRoundTripSeconds = 0;

// Baseline: the same exchange as a picture of one chunk, from a socket held
// open and with the datagrams made beforehand: the command datagram, then the
// 512-byte chunk, each waiting for its answer. The simulator does the same
// work per picture as for the real send.
void BM_PlainUdpRoundTrip(benchmark::State& state) {
    TheSim();
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kLocalPort);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(11026);
    inet_pton(AF_INET, kSimAddress, &to.sin_addr);
    // 00 00 0E 00 | total 0280 | number 0001 | 32 x 32 | 00 00 00 | K 0001 | 00 00
    const QByteArray command = QByteArray::fromHex("00000E00028000010020002000000000010000");
    QByteArray chunk = QByteArray::fromHex("00010200");
    chunk.append(512, '\0');
    char answer[64];
    auto exchange = [&](const QByteArray& datagram) {
        sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
               reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 1000) == 1 && recv(fd, answer, sizeof answer, 0) == 19;
    };
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!exchange(command) || !exchange(chunk)) {
            state.SkipWithError("the simulator did not answer");
            break;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        plainRoundTripSeconds = took.count() / double(state.iterations()) / 2;
    state.counters["us_per_datagram"] = plainRoundTripSeconds * 1e6;
    close(fd);
}
BENCHMARK(BM_PlainUdpRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(640);

// The whole send: every picture rendered, converted and sent, the list last.
void BM_SendProgrammeUdp(benchmark::State& state) {
    Programme p(32, true);
    const SendEstimate e = EstimateSend(p.session, p.ctx, 0, 0, false);
    double seconds = 0;
    for (auto _ : state) {
        SendEnv env(p.session, p.ctx);
        const auto start = std::chrono::steady_clock::now();
        if (SendScreen(env, 0, 0) != 0) {
            state.SkipWithError("the send failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() == 0)
        return;
    const double perDatagram = seconds / double(state.iterations()) / e.answers;
    state.counters["datagrams"] = e.answers;
    state.counters["us_per_datagram"] = perDatagram * 1e6;
    state.counters["us_plain_round_trip"] = plainRoundTripSeconds * 1e6;
    if (plainRoundTripSeconds > 0)
        state.counters["ratio_to_plain"] = perDatagram / plainRoundTripSeconds;
}
BENCHMARK(BM_SendProgrammeUdp)->Unit(benchmark::kMillisecond)->Iterations(3);

// Over the pseudo-terminal every answer ends after the line has been quiet
// for a while, so the programme is cut to 8 pages to keep the run short.
void BM_SendProgrammePty(benchmark::State& state) {
    Programme p(int(state.range(0)), false);
    const SendEstimate e = EstimateSend(p.session, p.ctx, 0, 0, false);
    double seconds = 0;
    for (auto _ : state) {
        SendEnv env(p.session, p.ctx);
        const auto start = std::chrono::steady_clock::now();
        if (SendScreen(env, 0, 0) != 0) {
            state.SkipWithError("the send failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() == 0)
        return;
    const double each = seconds / double(state.iterations());
    const double wire = double(e.bytes) * 10.0 / 115200.0;
    // Every answer ends only after the line has been quiet for 20 ms: the
    // least a send can take is its bytes on the wire plus that per answer.
    const double quiet = double(e.answers) * kAnswerQuietSeconds;
    state.counters["bytes"] = double(e.bytes);
    state.counters["answers"] = double(e.answers);
    state.counters["ms_wire_115200"] = wire * 1e3;
    state.counters["ms_quiet"] = quiet * 1e3;
    state.counters["ms_estimate"] = double(e.Milliseconds());
    state.counters["ratio_to_wire"] = each / wire;
    state.counters["ratio_to_wire_quiet"] = each / (wire + quiet);
}
BENCHMARK(BM_SendProgrammePty)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
