// "Send changes" against a full send: a programme of 783 pictures (29 pages
// of 128 x 32, four areas each holding a text and an animation) goes to
// quorlin-sim over UDP loopback, the simulator answering each datagram after
// 5 ms as a controller that stores what it receives. Then one text item is
// edited and only the changes go out: every picture is still rendered and
// converted to compare it with the journal, one picture and the list (147
// datagrams) travel. The time of a benchmark is that of its two full sends.
#include "benchmain.h"
#include "benchsim.h"
#include "comm/sendjournal.h"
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

using namespace quorlin;

namespace {

constexpr const char* kSimAddress = "127.0.47.200";
constexpr int kLocalPort = 23490;
constexpr const char* kAnswerDelayMs = "5";

struct Sim : BenchSim {
    Sim()
        : BenchSim({QStringLiteral("--udp-address"), QString::fromLatin1(kSimAddress),
                    QStringLiteral("--no-serial"), QStringLiteral("--delay-ms"),
                    QString::fromLatin1(kAnswerDelayMs)}) {}
};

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

QString TextRtf(int page, int area) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 %1%2}")
        .arg(page)
        .arg(QChar(u'A' + area));
}

// 29 pages x (three areas of a text and a 5-frame animation, one of a text
// and an 8-frame animation) = 29 x 27 = 783 pictures.
struct Programme {
    QTemporaryDir dir;
    Session session;
    CommContext ctx;
    JournalSettings journal;

    Programme() {
        FillBuiltinTexts(session.labels, 1);
        TGroupParam g;
        g.GroupName = QStringLiteral("bench");
        g.width = 128;
        g.height = 32;
        for (int p = 0; p < 29; ++p) {
            TPageParam page;
            page.pagename = QStringLiteral("Page%1").arg(p + 1);
            page.showtime = 10;
            for (int a = 0; a < 4; ++a) {
                const int frames = a == 3 ? 8 : 5;
                const QString gif = dir.filePath(QStringLiteral("anim%1.gif").arg(frames));
                if (!QFile::exists(gif)) {
                    QFile f(gif);
                    if (f.open(QIODevice::WriteOnly))
                        f.write(TinyGif(frames));
                }
                TItemScrParam area;
                area.Left = 32 * a;
                area.Width = 32;
                area.Height = 32;
                TItemParam text;
                text.ItemType = 1;
                text.Width = text.Height = 32;
                text.ShowMode = 1;
                text.text = TextRtf(p, a);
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
        scr.SendParam.ScrSendMode = 1;
        scr.SendParam.ScrIP = QString::fromLatin1(kSimAddress);
        scr.SendParam.ScrPort = kLocalPort;
        g.screens.append(scr);
        session.project.groups = {g};
        ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 1000;
        ctx.PictureUdpWaitTime = 1000;
        journal.folder = dir.filePath(QStringLiteral("journals"));
    }
    TItemParam& EditedItem() { return session.project.groups[0].pages[14].areas[1].items[0]; }

    // Seconds of one send of the screen; negative when it failed.
    double Send(bool withJournal, bool changedOnly, int* sent = nullptr) {
        SendEnv env(session, ctx);
        if (withJournal) {
            env.journal = journal;
            env.journal.changedOnly = changedOnly;
        }
        int transfers = 0;
        env.progress = [&](const SendProgress& p) { transfers += p.unchanged ? 0 : 1; };
        const auto start = std::chrono::steady_clock::now();
        const int r = SendScreen(env, 0, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (sent)
            *sent = transfers;
        return r == 0 ? took.count() : -1;
    }
};

Sim& TheSim() {
    static Sim sim;
    return sim;
}

Programme& TheProgramme() {
    static Programme p;
    return p;
}

double fullSeconds = 0;

// The full send as the plain send now runs it, writing the journal after
// every acknowledgement, against the same send keeping no journal; the two
// take turns so that a busy machine weighs on both alike.
void BM_FullSend(benchmark::State& state) {
    if (!TheSim().Ready()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    double withJournal = 0, without = 0;
    int sent = 0;
    for (auto _ : state) {
        const double plain = TheProgramme().Send(false, false);
        const double journal = TheProgramme().Send(true, false, &sent);
        if (plain < 0 || journal < 0) {
            state.SkipWithError("the send failed");
            return;
        }
        without += plain;
        withJournal += journal;
    }
    const double n = double(state.iterations());
    fullSeconds = withJournal / n;
    state.counters["pictures"] = sent;
    state.counters["ms_full"] = fullSeconds * 1e3;
    state.counters["ms_full_no_journal"] = without / n * 1e3;
    state.counters["ratio_to_no_journal"] = withJournal / without;
}
BENCHMARK(BM_FullSend)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One text edited (a different one each round), then only the changes.
void BM_ChangedOnlySend(benchmark::State& state) {
    Programme& p = TheProgramme();
    double seconds = 0;
    int sent = 0, round = 0;
    for (auto _ : state) {
        // Two characters, as before: the item keeps its one sub-page.
        p.EditedItem().text =
            TextRtf(14, 1).replace(QStringLiteral("14B"), QStringLiteral("E%1").arg(++round));
        const double s = p.Send(true, true, &sent);
        if (s < 0 || sent != 1) {
            state.SkipWithError(s < 0 ? "the send failed" : "more than the edited picture went");
            return;
        }
        seconds += s;
    }
    const double changed = seconds / double(state.iterations());
    state.counters["transfers_sent"] = sent;
    state.counters["ms_changed"] = changed * 1e3;
    if (fullSeconds > 0)
        state.counters["ratio_to_full"] = changed / fullSeconds;
}
BENCHMARK(BM_ChangedOnlySend)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return quorlin::RunBenchmarks(argc, argv);
}
