// Sending a group to all its screens at once, against quorlin-sim controllers
// on their own loopback addresses (127.0.9.x) and pseudo-terminals.
#include "comm/commcontext.h"
#include "comm/picturecache.h"
#include "comm/picturecount.h"
#include "comm/transmission.h"
#include "comm/udpportshare.h"
#include "support/simprocess.h"
#include "support/testmain.h"

#include "lang/inifile.h"
#include "lang/labeltables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorlin {
namespace {

// Five lines of RTF text. The %1 becomes the first line and B to E fill the other four.
const char kFiveLines[] = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                          "%1\\par B\\par C\\par D\\par E}";

// This is the base local port for network screens, and each test adds its own offset. For example,
// the SendAtOnce case with firstSim 10 binds 24610 + 20 = 24630.
constexpr int kSharedLocalPort = 24610;

// Simulator n listens on 127.0.9.n, and each test keeps its own range of n.
QString SimAddress(int n) {
    return QStringLiteral("127.0.9.%1").arg(n);
}

// One group "g" of `pages` 64 x 40 pages, each one text area of five lines
// (two sub-pages) whose first line names the page, so every picture differs.
Session GroupSession(int pages) {
    TGroupParam g;
    g.GroupName = QStringLiteral("g");
    g.width = 64;
    g.height = 40;
    for (int p = 0; p < pages; ++p) {
        TPageParam page;
        page.pagename = QStringLiteral("p%1").arg(p + 1);
        page.showtime = 10;
        TItemScrParam area;
        area.Width = 64;
        area.Height = 40;
        TItemParam item;
        item.ItemName = QStringLiteral("text");
        item.ItemType = 1;
        item.Width = 64;
        item.Height = 40;
        item.Vertical = 1;
        item.ShowMode = 1;
        // QChar(u'F' + p) gives F for the first page, then G and H, so the first line differs on
        // each page.
        item.text = QString::fromLatin1(kFiveLines).arg(QChar(u'F' + p));
        area.items.append(item);
        page.areas.append(area);
        g.pages.append(page);
    }
    Session s;
    // Built-in texts for language 1, the same language set on the next line.
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    s.project.groups = {g};
    s.cursor.CurGroup = 0;
    return s;
}

// Every screen matches the group's 64 x 40 size. A colourSign of 1 is used only for simulators
// started with two colours.
TScrParam Screen(const QString& name, int colourSign = 0) {
    TScrParam s;
    s.ScrName = name;
    s.CardParam.ScrWidth = 64;
    s.CardParam.ScrHeight = 40;
    s.CardParam.ScrColorSign = colourSign;
    return s;
}

// Each test has a local port of its own (kSharedLocalPort + `port`): ctest
// runs tests side by side, and a port is bound once.
TScrParam NetworkScreen(const QString& name, const QString& ip, int port, int colourSign = 0) {
    TScrParam s = Screen(name, colourSign);
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = ip;
    s.SendParam.ScrPort = kSharedLocalPort + port;
    return s;
}

TScrParam SerialScreen(const QString& name, int comPort) {
    TScrParam s = Screen(name);
    // Send mode 0 is the serial link. Its COM port number is resolved through the ComPorts entry
    // that MapPort writes.
    s.SendParam.ScrSendMode = 0;
    s.SendParam.ScrComPort = comPort;
    s.SendParam.ScrBps = 115200;
    s.SendParam.ScrAddress = 1;
    return s;
}

void AddScreen(Session& s, const TScrParam& scr) {
    ASSERT_TRUE(s.project.groups[0].screens.append(scr));
}

// The pictures, clock records and list a simulator stored, taken away so
// that the next send starts from nothing.
QMap<QString, QByteArray> TakeProgramme(const SimProcess& sim) {
    // Only *.bin files are taken. Each file is removed even when it could not be opened, so the
    // map then holds fewer entries than were stored.
    QMap<QString, QByteArray> files;
    QDir dir(sim.outDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.bin")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
        f.close();
        QFile::remove(dir.filePath(name));
    }
    return files;
}

QString Log(const SimProcess& sim) {
    QFile f(QDir(sim.outDir()).filePath(QStringLiteral("log.jsonl")));
    // A missing log reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Context {
    QTemporaryDir dir;
    CommContext ctx;
    Context() {
        ctx.SettingsFile = dir.filePath(QStringLiteral("Quorlin.ini"));
        // The working and configured waits both start at 2000 ms. The failure test lowers them so
        // its silent screen gives up sooner.
        ctx.ComWaitTime = ctx.ConfiguredComWaitTime = 2000;
        ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 2000;
    }
    // Writes ComPorts/Com<number> = device. For example, MapPort(3, dev) writes Com3=dev, which a
    // SerialScreen on port 3 then opens.
    void MapPort(int number, const QString& device) {
        WriteProfileString(ctx.SettingsFile, CodePage::Gbk, QStringLiteral("ComPorts"),
                           QStringLiteral("Com%1").arg(number), device);
    }
};

// ---- All at once gives what one after another gives ------------------------------

struct LaneCase {
    const char* name;
    int network;    // screens on addresses of their own, one local port
    int serial;     // screens on pseudo-terminals of their own
    bool twoColour; // every second network screen red/green
    // Cases keep their simulators apart: 10..13, 15..18 and 20..23.
    int firstSim;   // simulators on 127.0.9.firstSim and on
};

class SendAtOnce : public testing::TestWithParam<LaneCase> {};

// Sends the group to every screen at once and keeps what each simulator stored. Then it sends each
// screen alone and compares the two results file by file, byte for byte.
TEST_P(SendAtOnce, EveryScreenGetsTheBytesOfASendOneAfterAnother) {
    const LaneCase& c = GetParam();
    const int base = c.firstSim;
    std::vector<std::unique_ptr<SimProcess>> sims;
    Context env;
    Session s = GroupSession(3);
    for (int i = 0; i < c.network + c.serial; ++i) {
        const bool network = i < c.network;
        // Only odd-indexed network screens get two colours, for example s2 and s4 in
        // TwoColourTypes, and each has its simulator started to match.
        const bool twoColour = network && c.twoColour && i % 2 == 1;
        QStringList args;
        if (twoColour)
            args << QStringLiteral("--colors") << QStringLiteral("2");
        sims.push_back(std::make_unique<SimProcess>(SimAddress(base + i), args));
        ASSERT_TRUE(sims.back()->started());
        const QString name = QStringLiteral("s%1").arg(i + 1);
        if (network) {
            // All network screens in one case share the local port kSharedLocalPort + 10 + base,
            // so the answers coming back can be told apart only by sender address.
            AddScreen(s, NetworkScreen(name, SimAddress(base + i), 10 + base, twoColour ? 1 : 0));
        } else {
            // Screen i gets COM port i + 1. For example, the third screen of
            // TwoSerialLinesAndTwoAddresses uses Com3, mapped to the device of the simulator at
            // 127.0.9.22.
            env.MapPort(i + 1, sims.back()->device());
            AddScreen(s, SerialScreen(name, i + 1));
        }
    }

    SendEnv together(s, env.ctx);
    // The joined status lines are printed only if the group send fails.
    ASSERT_EQ(SendGroup(together, 0), 0)
        << together.sendStatus.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(together.sendStatus.isEmpty());
    // Every picture and the list.
    const int files = PictureNumbers(s.project.groups[0]).Total() + 1;
    std::vector<QMap<QString, QByteArray>> atOnce;
    for (const auto& sim : sims)
        atOnce.push_back(TakeProgramme(*sim));

    for (int i = 0; i < static_cast<int>(sims.size()); ++i) {
        // Each lone send works on its own copy of the session left by the shared send.
        Session one = s;
        SendEnv alone(one, env.ctx);
        ASSERT_EQ(SendScreen(alone, 0, i), 0) << i;
        const QMap<QString, QByteArray> sequential = TakeProgramme(*sims[i]);
        // Every lone send stores every picture plus the list. The shared send must have stored the
        // same file names with the same bytes.
        EXPECT_EQ(sequential.size(), files) << i;
        EXPECT_EQ(atOnce[i].keys(), sequential.keys()) << i;
        for (auto it = sequential.begin(); it != sequential.end(); ++it)
            EXPECT_EQ(atOnce[i].value(it.key()).toHex(), it.value().toHex())
                << i << " " << it.key().toStdString();
        // A warning in the simulator's log fails the test even when all the bytes match.
        EXPECT_FALSE(Log(*sims[i]).contains(QStringLiteral("warning"))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, SendAtOnce,
                         testing::Values(LaneCase{"FourAddressesOneLocalPort", 4, 0, false, 10},
                                         LaneCase{"TwoColourTypes", 4, 0, true, 15},
                                         LaneCase{"TwoSerialLinesAndTwoAddresses", 2, 2, false,
                                                  20}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What cannot be shared takes turns ----------------------------------------------

struct TurnCase {
    const char* name;
    bool serial;
};

class SharedResource : public testing::TestWithParam<TurnCase> {};

// Three screens reach the same controller: on one serial line, or at one
// address. Sent side by side their frames would interleave, which the
// controller answers as out of sequence; taking turns, every send succeeds.
TEST_P(SharedResource, ScreensTakeTurns) {
    const TurnCase& c = GetParam();
    // Each case has its own simulator address, 30 or 31.
    const QString address = SimAddress(c.serial ? 30 : 31);
    SimProcess sim(address);
    ASSERT_TRUE(sim.started());
    Context env;
    // The port is mapped in both cases, but only serial screens open Com4.
    env.MapPort(4, sim.device());
    Session s = GroupSession(2);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("s%1").arg(i + 1);
        // In the network case, all three screens share one address and the local port
        // kSharedLocalPort + 4, so their answers cannot be told apart by sender.
        AddScreen(s, c.serial ? SerialScreen(name, 4)
                              : NetworkScreen(name, address, 3 + (c.serial ? 0 : 1)));
    }
    SendEnv e(s, env.ctx);
    EXPECT_EQ(SendGroup(e, 0), 0) << e.sendStatus.join(QLatin1Char('\n')).toStdString();
    const QString log = Log(sim);
    EXPECT_FALSE(log.contains(QStringLiteral("warning"))) << log.toStdString();
    // Three whole lists, one per screen.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_EQ(sim.output().count(QStringLiteral("saved list.bin")), 3)
        << sim.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Turns, SharedResource,
                         testing::Values(TurnCase{"OneSerialLine", true},
                                         TurnCase{"OneAddress", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failures and cancels stay with their screen -------------------------------------

TEST(SendAtOnce, ScreenWithoutControllerDoesNotStopTheOthers) {
    // Only addresses 40 and 42 have simulators, so screen "two" at 41 has nothing listening.
    SimProcess first(SimAddress(40));
    SimProcess third(SimAddress(42));
    ASSERT_TRUE(first.started() && third.started());
    Context env;
    // Long enough for the answering simulators on a loaded machine.
    env.ctx.UdpWaitTime = env.ctx.ConfiguredUdpWaitTime = 1000;
    // Pictures also wait 1000 ms, which is the wait that the failing screen's status line reports.
    env.ctx.PictureUdpWaitTime = 1000;
    Session s = GroupSession(2);
    AddScreen(s, NetworkScreen(QStringLiteral("one"), SimAddress(40), 5));
    AddScreen(s, NetworkScreen(QStringLiteral("two"), SimAddress(41), 5));
    AddScreen(s, NetworkScreen(QStringLiteral("three"), SimAddress(42), 5));
    QList<ScreenSendProgress> finals;
    SendEnv e(s, env.ctx);
    // Keeps only final states, meaning anything other than Waiting or Sending, so there is one
    // entry per screen.
    e.screenProgress = [&](const ScreenSendProgress& p) {
        if (p.state != ScreenSendState::Waiting && p.state != ScreenSendState::Sending)
            finals.append(p);
    };
    // The group reports -3 even though the other two screens complete.
    EXPECT_EQ(SendGroup(e, 0), -3);
    ASSERT_EQ(e.sendStatus.size(), 1) << e.sendStatus.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e.sendStatus[0], QStringLiteral("g  two picture 1 failed: no answer from "
                                              "127.0.9.41:11026 within 1000 ms"));
    EXPECT_EQ(env.ctx.LastFailure.kind, FailureKind::NoAnswer);
    const int files = PictureNumbers(s.project.groups[0]).Total() + 1;
    // Screens one and three stored every picture and the list despite the failure beside them.
    for (const SimProcess* sim : {&first, &third})
        EXPECT_EQ(TakeProgramme(*sim).size(), files) << sim->outDir().toStdString();
    ASSERT_EQ(finals.size(), 3);
    for (const ScreenSendProgress& p : finals)
        EXPECT_EQ(p.state, p.screen == 1 ? ScreenSendState::Failed : ScreenSendState::Done)
            << p.screen;
}

TEST(SendAtOnce, OneScreenCancelledTheOthersGoOn) {
    std::vector<std::unique_ptr<SimProcess>> sims;
    Context env;
    Session s = GroupSession(4);
    // Three screens, each with a slow simulator at 50, 51 or 52.
    for (int i = 0; i < 3; ++i) {
        // Slow answers keep every screen busy until the cancel lands.
        sims.push_back(std::make_unique<SimProcess>(
            SimAddress(50 + i), QStringList{QStringLiteral("--delay-ms"), QStringLiteral("20")}));
        ASSERT_TRUE(sims.back()->started());
        AddScreen(s, NetworkScreen(QStringLiteral("s%1").arg(i + 1), SimAddress(50 + i), 6));
    }
    // There is one cancel flag per screen. The context's flag for all screens stays false, so only
    // s2 stops.
    ScreenCancelFlags cancel(3);
    std::atomic<bool> all{false};
    env.ctx.Cancel = &all;
    SendEnv e(s, env.ctx);
    e.screenCancel = &cancel;
    QList<ScreenSendProgress> finals;
    e.screenProgress = [&](const ScreenSendProgress& p) {
        // When s2 (row 1) reports picture 2, its flag is set. The status line shows the cancel
        // taking effect at picture 3.
        if (p.row == 1 && p.picture == 2)
            cancel[1] = true;
        if (p.state == ScreenSendState::Done || p.state == ScreenSendState::Failed ||
            p.state == ScreenSendState::Cancelled)
            finals.append(p);
    };
    // The group returns -1 for the cancelled screen while the others finish.
    EXPECT_EQ(SendGroup(e, 0), -1);
    ASSERT_EQ(e.sendStatus.size(), 1) << e.sendStatus.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e.sendStatus[0], QStringLiteral("g  s2 picture 3 failed: cancelled"));
    ASSERT_EQ(finals.size(), 3);
    for (const ScreenSendProgress& p : finals)
        EXPECT_EQ(p.state, p.row == 1 ? ScreenSendState::Cancelled : ScreenSendState::Done);
    const int files = PictureNumbers(s.project.groups[0]).Total() + 1;
    EXPECT_EQ(TakeProgramme(*sims[0]).size(), files);
    // s2's simulator kept only the two files stored before the cancel.
    EXPECT_EQ(TakeProgramme(*sims[1]).size(), 2);
    EXPECT_EQ(TakeProgramme(*sims[2]).size(), files);
}

// ---- One local port, answers by sender -----------------------------------------------

// A socket on `address` that answers for a controller there.
class Answerer {
public:
    // Binds a UDP socket to the given address with port 0, so the kernel picks the port. Only the
    // source address of the datagrams matters here.
    explicit Answerer(const QString& address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(address.toLatin1().constData());
        // ok_ is false if either the socket or the bind failed, and every test checks ok() before
        // sending.
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Answerer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return ok_; }
    void Send(int port, const QByteArray& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<quint16>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, bytes.constData(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

TEST(UdpPortShare, AnswersReachTheOperationWaitingForTheirSender) {
    const int port = kSharedLocalPort + 1;
    UdpPortShare share;
    Answerer a(SimAddress(60)), b(SimAddress(61)), stranger(SimAddress(62));
    ASSERT_TRUE(a.ok() && b.ok() && stranger.ok());
    // Two attachments on one port for different senders, and they share a single socket handle.
    auto first = share.Attach(port, SimAddress(60));
    auto second = share.Attach(port, SimAddress(61));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->handle(), second->handle());
    // A second bind of the port would fail: the share holds it.
    EXPECT_LT(UdpOpen(port), 0);

    // The stranger's and b's datagrams arrive before a's, yet first receives only a's.
    stranger.Send(port, "x");
    b.Send(port, "for second");
    a.Send(port, "for first");
    CommContext ctx;
    ctx.UdpWaitTime = 1000;
    QByteArray got;
    // The result is the length: "for first" is 9 bytes.
    EXPECT_EQ(first->ReceiveWait(ctx, &got, 256), 9);
    EXPECT_EQ(got, QByteArray("for first"));
    // With room for 3 bytes, got is cut to "for", but the result is the datagram's full length, 10
    // for "for second".
    EXPECT_EQ(second->ReceiveWait(ctx, &got, 3), 10);
    EXPECT_EQ(got, QByteArray("for"));
    // Nothing more for either; the stranger's datagram went nowhere.
    ctx.UdpWaitTime = 100;
    // A 100 ms wait makes the empty waits end quickly.
    EXPECT_EQ(first->ReceiveWait(ctx, &got, 256), -1);

    // A late answer belongs to the operation that ended: the next one on the
    // same address does not take it.
    a.Send(port, "late");
    // "late" comes from address 60, so second, which waits for 61, does not get it.
    EXPECT_EQ(second->ReceiveWait(ctx, &got, 256), -1);
    first.reset();
    auto next = share.Attach(port, SimAddress(60));
    EXPECT_EQ(next->ReceiveWait(ctx, &got, 256), -1);
}

TEST(UdpPortShare, WaitersOnSeveralThreadsEachGetTheirOwn) {
    const int port = kSharedLocalPort + 2;
    UdpPortShare share;
    // Four peers, each sending 20 rounds.
    constexpr int kPeers = 4, kRounds = 20;
    std::vector<std::unique_ptr<Answerer>> peers;
    std::vector<std::unique_ptr<UdpPortShare::Attachment>> waiting;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<Answerer>(SimAddress(70 + i)));
        ASSERT_TRUE(peers.back()->ok());
        // One attachment per peer address, all on the same port.
        waiting.push_back(share.Attach(port, SimAddress(70 + i)));
        ASSERT_TRUE(waiting.back());
    }
    std::vector<int> right(kPeers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeers; ++i)
        threads.emplace_back([&, i] {
            CommContext ctx;
            // The 3000 ms wait applies to each receive and leaves room for every round to arrive.
            ctx.UdpWaitTime = 3000;
            for (int r = 0; r < kRounds; ++r) {
                QByteArray got;
                // Expects peer i's round r as the number i*1000+r, for example "2005" from peer 2
                // in round 5. A datagram from the wrong sender or out of order is not counted.
                if (waiting[i]->ReceiveWait(ctx, &got, 64) > 0 &&
                    got == QByteArray::number(i * 1000 + r))
                    ++right[i];
            }
        });
    for (int r = 0; r < kRounds; ++r)
        for (int i = kPeers - 1; i >= 0; --i)
            peers[i]->Send(port, QByteArray::number(i * 1000 + r));
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kPeers; ++i)
        EXPECT_EQ(right[i], kRounds) << i;
}

// ---- Converted once per colour type ------------------------------------------------

TEST(PictureCache, MakesEachPictureOncePerKindAndLetsItGo) {
    PictureCache cache;
    // The three screens added with the same arguments share conversions. b differs in its second
    // argument and makes its own, which gives two kinds.
    const int a1 = cache.AddScreen(0, 1, 2), a2 = cache.AddScreen(0, 1, 2),
              a3 = cache.AddScreen(0, 1, 2), b = cache.AddScreen(0, 3, 2);
    constexpr int kPictures = 50;
    std::atomic<int> made{0};
    auto run = [&](int screen) {
        for (int n = 1; n <= kPictures; ++n) {
            // The maker runs only when no picture n of the screen's kind is held. It marks the
            // buffer and the width with n, so a wrong picture is caught below.
            const auto p = cache.Take(screen, n, [&] {
                ++made;
                ConvertedPicture c;
                c.data.buffer = QByteArray(1000, char(n));
                c.width = n;
                return c;
            });
            if (!p || p->width != n || p->data.buffer.at(0) != char(n))
                ADD_FAILURE() << "picture " << n;
        }
        // Finish lets go of anything still kept for this screen.
        cache.Finish(screen);
    };
    std::vector<std::thread> threads;
    for (int screen : {a1, a2, a3, b})
        threads.emplace_back(run, screen);
    for (std::thread& t : threads)
        t.join();
    // 50 pictures for each of 2 kinds gives 100 conversions, whatever order the threads run in.
    EXPECT_EQ(made.load(), 2 * kPictures);
    EXPECT_EQ(cache.conversions(), 2 * kPictures);
    // The cache holds what the slower screens still have to take, at most
    // the whole programme of the kind, and nothing at the end.
    EXPECT_LE(cache.peakBytes(), 2 * kPictures * 1000);
    EXPECT_EQ(cache.heldBytes(), 0);
}

TEST(PictureCache, KeepsOnlyWhatAScreenStillTakesWithinItsLimit) {
    // A limit of 2500 bytes: two 1000-byte pictures fit, but a third does not.
    PictureCache cache(2500);
    const int fast = cache.AddScreen(0, 1, 2), slow = cache.AddScreen(0, 1, 2);
    int made = 0;
    auto make = [&] {
        ++made;
        ConvertedPicture c;
        c.data.buffer = QByteArray(1000, 'x');
        return c;
    };
    // fast makes pictures 1 to 5, so made is 5, and only pictures 1 and 2 are kept for slow.
    for (int n = 1; n <= 5; ++n)
        cache.Take(fast, n, make);
    // Two pictures fit the limit; the slow screen makes the others itself.
    EXPECT_EQ(cache.heldBytes(), 2000);
    // Pictures 1 and 2 come from the cache and are let go once slow takes them.
    cache.Take(slow, 1, make);
    cache.Take(slow, 2, make);
    EXPECT_EQ(made, 5);
    EXPECT_EQ(cache.heldBytes(), 0);
    // Picture 3 was never kept, so slow makes it itself and made becomes 6.
    cache.Take(slow, 3, make);
    EXPECT_EQ(made, 6);
    // A screen that stops early lets go of what was kept for it.
    cache.Take(fast, 6, make);
    EXPECT_EQ(cache.heldBytes(), 1000);
    cache.Finish(slow);
    EXPECT_EQ(cache.heldBytes(), 0);
    // The peak stays at the 2000 bytes held after fast's first five pictures.
    EXPECT_EQ(cache.peakBytes(), 2000);
}

} // namespace
} // namespace quorlin

// Sets up this test program with a GUI application and the LED fonts.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
