/*
 * Checks the controller search end to end against quorlin-sim, a simulator run as a child process.
 * The simulator prints its device name as its first output line and keeps its state in a temporary
 * folder. Pure helpers are tested first: reading an address from text, and turning a found serial
 * or network result into send settings. Serial scans then run against the simulator's
 * pseudo-terminal, and network scans against simulators on 127.0.3.x loopback addresses. As root,
 * scans also run against a simulator in private network namespaces, where the PC's address can be
 * moved and checked afterwards.
 */
#include "comm/discovery.h"
#include "support/childprocess.h"
#include "support/testmain.h"
#include "testnames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {
namespace {

// The path is fixed at build time from QUORLIN_BIN_DIR, and every Sim starts this binary, either
// directly or through ip netns exec.
const QString kSim = QStringLiteral(QUORLIN_BIN_DIR "/quorlin-sim");

// Label tables filled with the built-in texts for language 1, the language the expected messages
// in this file are written in.
LabelTables English() {
    LabelTables t;
    FillBuiltinTexts(t, 1);
    return t;
}

// Link settings with configured waits that a scan must give back.
struct TestContext : CommContext {
    // Each current wait is set equal to its configured value, so a test can check that the current
    // wait is back at 1500 ms after a scan.
    TestContext() {
        ComWaitTime = ConfiguredComWaitTime = 1500;
        UdpWaitTime = ConfiguredUdpWaitTime = 1500;
    }
};

// A UDP port nobody holds just now, for the scanning side.
int FreeLocalPort() {
    // Binding to port 0 on any address lets the kernel pick an unused port, which getsockname then
    // reads back. The socket is closed at once, so the port is only known to be free at the time
    // of the call.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    // sin_port is in network byte order, so it is converted before it is returned.
    return ntohs(a.sin_port);
}

// quorlin-sim, optionally started through `ip netns exec`.
class Sim {
public:
    // The output folder goes first with --out so State() can read state.json from it. With a
    // namespace name, the simulator is started as ip netns exec <ns> quorlin-sim so it lives in
    // that namespace's network.
    explicit Sim(const QStringList& args, const QString& netns = {}) {
        QStringList all = QStringList{QStringLiteral("--out"), dir_.path()} + args;
        process_.setProcessEnvironment(quorlin::test::ChildEnvironment());
        if (netns.isEmpty()) {
            process_.start(kSim, all);
        } else {
            process_.start(
                QStringLiteral("ip"),
                QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, kSim} + all);
        }
        // Waits up to 10 s, polling in 100 ms steps, until standard output holds a newline.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !firstLine_.contains(QLatin1Char('\n'))) {
            process_.waitForReadyRead(100);
            firstLine_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
        // Only the first line is kept, trimmed; serial tests pass it as the device to scan.
        firstLine_ = firstLine_.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    // Asks the simulator to stop and kills it if it has not finished after 5 s. The sanitizer
    // check on stderr runs only for a process that finished within that grace time.
    ~Sim() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        } else {
            quorlin::test::ExpectNoSanitizerReport(process_, QStringLiteral("quorlin-sim"),
                                                   process_.readAllStandardError());
        }
    }
    // True when the simulator printed something on its first line before the deadline.
    bool ready() const { return !firstLine_.isEmpty(); }
    QString device() const { return firstLine_; }
    // The controller state the simulator keeps in its output folder.
    QByteArray State() const {
        QFile f(dir_.filePath(QStringLiteral("state.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // Declared before process_, so the folder exists when the constructor body uses dir_.path().
    // Members are destroyed in reverse order, so the folder is removed only after process_ is
    // gone.
    QTemporaryDir dir_;
    QProcess process_;
    QString firstLine_;
};

// ---------------------------------------------------------------------------

struct AddressTextCase {
    // The input as typed, and the address ScanAddressFromText must return for it.
    const char* text;
    int address;
};

class AddressText : public ::testing::TestWithParam<AddressTextCase> {};

// Worked cases: 300 keeps its low eight bits, 300 - 256 = 44. 256 leaves 0, which, like "0" and
// the empty text, becomes 1. "a1b2" is expected to read as 12.
TEST_P(AddressText, KeepsTheLowEightBitsAndTakesZeroAsOne) {
    EXPECT_EQ(ScanAddressFromText(QString::fromLatin1(GetParam().text)), GetParam().address);
}

// Case names combine the case index with its text.
INSTANTIATE_TEST_SUITE_P(Edits, AddressText,
                         ::testing::Values(AddressTextCase{"5", 5}, AddressTextCase{"0", 1},
                                           AddressTextCase{"", 1}, AddressTextCase{"a1b2", 12},
                                           AddressTextCase{"256", 1}, AddressTextCase{"300", 44}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

// Round trip: the line built for a found serial controller is fed back through TakeDiscoveryResult
// in serial mode. It must set send mode 0 and the port, rate and address that the line names.
TEST(DiscoveryResult, SerialLineSetsModePortBaudAndAddress) {
    const QString line = SerialResultLine({3, QStringLiteral("/dev/ttyS2")}, 9600, 12);
    EXPECT_EQ(line, QStringLiteral("Comm:3  BPS:9600  Address:12"));
    TScrSendParam p;
    // Starts from mode 1 so the test shows that the result switches the mode to 0.
    p.ScrSendMode = 1;
    ASSERT_TRUE(TakeDiscoveryResult(p, line, false));
    EXPECT_EQ(p.ScrSendMode, 0);
    EXPECT_EQ(p.ScrComPort, 3);
    EXPECT_EQ(p.ScrBps, 9600);
    EXPECT_EQ(p.ScrAddress, 12);

    // With port number 0, the line names the device path instead of a number.
    EXPECT_EQ(SerialResultLine({0, QStringLiteral("/dev/pts/4")}, 38400, 1),
              QStringLiteral("Comm:/dev/pts/4  BPS:38400  Address:1"));
}

// In network mode only a bare address is accepted. A serial line there, or an address given in
// serial mode, returns false and leaves ScrIP as it was.
TEST(DiscoveryResult, NetworkLineSetsTheAddressOnly) {
    TScrSendParam p;
    ASSERT_TRUE(TakeDiscoveryResult(p, QStringLiteral("10.0.0.7"), true));
    EXPECT_EQ(p.ScrIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(p.ScrSendMode, 0);
    EXPECT_FALSE(TakeDiscoveryResult(p, QStringLiteral("Comm:3  BPS:9600  Address:12"), true));
    EXPECT_EQ(p.ScrIP, QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(TakeDiscoveryResult(p, QStringLiteral("10.0.0.7"), false));
}

// ---------------------------------------------------------------------------
// Serial search against the virtual controller's pseudo-terminal

struct SerialCase {
    // Test name, the address the simulator answers on, the range ends as typed, and the lines the
    // scan must give.
    const char* name;
    int controller;
    const char* from;
    const char* to;
    QStringList expected;
};

class SerialScan : public ::testing::TestWithParam<SerialCase> {};

// Each answering address yields one line per baud rate, 38400 first, then 9600, and the report
// callback gets the same lines in the same order. Port number 7 appears in the lines, while the
// simulator's device path is what gets scanned.
TEST_P(SerialScan, ListsTheAnsweringAddressAtBothRates) {
    const SerialCase& c = GetParam();
    // --no-udp keeps the simulator to its serial side.
    Sim sim(
        {QStringLiteral("--no-udp"), QStringLiteral("--address"), QString::number(c.controller)});
    ASSERT_TRUE(sim.ready());
    TestContext ctx;
    QStringList reported;
    const QStringList lines = ScanComPort(
        ctx, {7, sim.device()}, ScanAddressFromText(QString::fromLatin1(c.from)),
        ScanAddressFromText(QString::fromLatin1(c.to)), [&](const QString& l) { reported << l; });
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(reported, c.expected);
    EXPECT_EQ(ctx.ComWaitTime, 1500);
}

// From 5 to 3 is an empty range and probes nothing. 0 to 0 reads as 1 to 1 through
// ScanAddressFromText.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SerialScan,
    ::testing::Values(SerialCase{"OneToFour",
                                 3,
                                 "1",
                                 "4",
                                 {QStringLiteral("Comm:7  BPS:38400  Address:3"),
                                  QStringLiteral("Comm:7  BPS:9600  Address:3")}},
                      SerialCase{"FiveToThreeProbesNothing", 3, "5", "3", {}},
                      SerialCase{"ZeroToZeroIsAddressOne",
                                 1,
                                 "0",
                                 "0",
                                 {QStringLiteral("Comm:7  BPS:38400  Address:1"),
                                  QStringLiteral("Comm:7  BPS:9600  Address:1")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device path that does not exist must give an empty list in under 3 s and leave the serial wait
// at 1500 ms.
TEST(SerialScanFailure, AMissingPortListsNothingQuickly) {
    TestContext ctx;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(
        ScanComPort(ctx, {1, QStringLiteral("/dev/quorlin-no-such-port")}, 1, 10).isEmpty());
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(ctx.ComWaitTime, 1500);
}

// ---------------------------------------------------------------------------
// Network search on loopback: every 127.x address is this machine's own, so
// the PC's address is never moved for it.

struct LoopbackScan : ::testing::Test {
    Sim a{{QStringLiteral("--no-serial"), QStringLiteral("--udp-address"),
           QStringLiteral("127.0.3.21")}};
    Sim b{{QStringLiteral("--no-serial"), QStringLiteral("--udp-address"),
           QStringLiteral("127.0.3.200")}};
    TestContext ctx;
    LabelTables labels = English();

    // Each request gets a fresh local port from FreeLocalPort, so the tests do not depend on one
    // fixed port.
    NetworkScanRequest Request(const QString& text, bool range) {
        NetworkScanRequest r;
        r.text = text;
        r.range = range;
        r.localPort = FreeLocalPort();
        return r;
    }
};

TEST_F(LoopbackScan, SingleAddressIsProbedAsItsNumbersRead) {
    ASSERT_TRUE(a.ready());
    const NetworkScanOutcome hit =
        ScanIpAddresses(ctx, labels, Request(QStringLiteral("127.0.003.21"), false));
    EXPECT_EQ(hit.code, 0);
    EXPECT_EQ(hit.found, QStringList{QStringLiteral("127.0.3.21")});
    EXPECT_EQ(hit.move, AddressMove::NotNeeded);
    EXPECT_TRUE(hit.message.isEmpty());
    EXPECT_EQ(ctx.UdpWaitTime, 1500);

    const NetworkScanOutcome miss =
        ScanIpAddresses(ctx, labels, Request(QStringLiteral("127.0.3.22"), false));
    EXPECT_TRUE(miss.found.isEmpty());
}

// Adds a bool parameter to the loopback fixture; the test below copies it into probesAtOnce.
class LoopbackRange : public LoopbackScan, public ::testing::WithParamInterface<bool> {};

// All probes go out at once; the answers come back in address order. (The
// one-by-one scan takes 255 waits; the benchmark compares the two.)
TEST_F(LoopbackScan, RangeProbesTheWholeSlash24) {
    // Text ending in a dot with range set covers the 127.0.3.x addresses. Found lists 21 before
    // 200, and the callback receives the same lines.
    ASSERT_TRUE(a.ready() && b.ready());
    NetworkScanRequest r = Request(QStringLiteral("127.0.3."), true);
    QStringList reported;
    r.found = [&](const QString& line) { reported.append(line); };
    const NetworkScanOutcome out = ScanIpAddresses(ctx, labels, r);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.found,
              (QStringList{QStringLiteral("127.0.3.21"), QStringLiteral("127.0.3.200")}));
    EXPECT_EQ(reported, out.found);
    EXPECT_FALSE(out.bindFailed);
    EXPECT_EQ(ctx.UdpWaitTime, 1500);
}

// Names the two instances AtOnce and OneByOne.
INSTANTIATE_TEST_SUITE_P(Probes, LoopbackRange, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AtOnce" : "OneByOne");
});

// Another program holds the local port: the search says so instead of
// reporting that nothing answered.
TEST_P(LoopbackRange, HeldLocalPortIsNamed) {
    // The request's local port is bound first, on any address, so the scan's own bind fails. Both
    // probe modes must then name that port in language 1 instead of returning an empty result.
    NetworkScanRequest r = Request(QStringLiteral("127.0.3."), true);
    r.probesAtOnce = GetParam();
    r.language = 1;
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(r.localPort));
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    const NetworkScanOutcome out = ScanIpAddresses(ctx, labels, r);
    ::close(holder);
    EXPECT_TRUE(out.bindFailed);
    EXPECT_TRUE(out.found.isEmpty());
    EXPECT_EQ(out.message,
              QStringLiteral("local port %1 cannot be bound (another program may hold it)")
                  .arg(r.localPort));
}

TEST_F(LoopbackScan, EveryProbeIsTheSwitchOnCommand) {
    ASSERT_TRUE(a.ready());
    NetworkScanRequest r = Request(QStringLiteral("127.0.3."), true);
    // The state file lacks "power": "on" before the scan, and a range scan must leave it in the
    // state of the simulator at .21.
    EXPECT_FALSE(a.State().contains("\"power\": \"on\""));
    ScanIpAddresses(ctx, labels, r);
    EXPECT_TRUE(a.State().contains("\"power\": \"on\"")) << a.State().toStdString();
}

TEST_F(LoopbackScan, CancelFlagStopsTheRange) {
    NetworkScanRequest r = Request(QStringLiteral("127.0.3."), true);
    // The flag is already set before the call, so the range ends with nothing found.
    std::atomic<bool> cancel{true};
    ctx.Cancel = &cancel;
    const NetworkScanOutcome out = ScanIpAddresses(ctx, labels, r);
    // Cleared before cancel goes out of scope, because ctx belongs to the fixture and would keep
    // the pointer.
    ctx.Cancel = nullptr;
    EXPECT_TRUE(out.found.isEmpty());
    EXPECT_EQ(ctx.UdpWaitTime, 1500);
}

// Each of these texts is rejected before any probe with code -1, built-in message 13 and nothing
// found. The list includes a letter in a field, five fields, no dots, three fields, a trailing dot
// without range, and 224.0.0.1.
TEST_F(LoopbackScan, BadTextProbesNothing) {
    for (const char* text :
         {"127.0.x.21", "127.0.3.21.5", "abc", "127.0.3", "0.0.0.", "224.0.0.1"}) {
        const NetworkScanOutcome out =
            ScanIpAddresses(ctx, labels, Request(QString::fromLatin1(text), false));
        EXPECT_EQ(out.code, -1) << text;
        EXPECT_EQ(out.message, labels.Text(Lan::LanCheckscrstr, 13)) << text;
        EXPECT_TRUE(out.found.isEmpty());
    }
}

TEST_F(LoopbackScan, CancelStopsTheRange) {
    NetworkScanRequest r = Request(QStringLiteral("127.0.3."), true);
    int asked = 0;
    // The callback answers false on its first three calls and true from the fourth on. The test
    // expects nothing found, so the stop comes before any answer is taken.
    r.cancelled = [&] { return ++asked > 3; };
    const NetworkScanOutcome out = ScanIpAddresses(ctx, labels, r);
    EXPECT_TRUE(out.found.isEmpty());
    EXPECT_EQ(ctx.UdpWaitTime, 1500);
}

// ---------------------------------------------------------------------------
// Moving the PC into another network, in network namespaces of the test's
// own: "pc" with qpc0 at 192.168.0.20/24, "ctl" with the controllers on
// qctl0, joined by a veth pair. Nothing leaves the two namespaces.

int Ip(const QStringList& args, QString* out = nullptr) {
    // Runs the ip tool with args and returns its exit code, copying stdout into out when given.
    // Returns -1 when the tool does not finish within 20 s (it is then killed) or does not exit
    // normally.
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class NamespaceScan : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating and entering network namespaces needs root, so other users skip the whole
        // fixture.
        if (::geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root";
        // The pid plus a per-process counter keeps namespace names unique across parallel test
        // processes and across tests in one process.
        const QString tag = QStringLiteral("qtest-%1-%2").arg(::getpid()).arg(++counter_);
        pc_ = tag + QStringLiteral("-a");
        ctl_ = tag + QStringLiteral("-b");
        if (Ip({QStringLiteral("netns"), QStringLiteral("add"), pc_}) != 0) {
            // Cleared so TearDown does not try to delete a namespace that was never made.
            pc_.clear();
            GTEST_SKIP() << "creating a network namespace is not permitted here";
        }
        ASSERT_EQ(Ip({QStringLiteral("netns"), QStringLiteral("add"), ctl_}), 0);
        const QStringList steps[] = {
            {QStringLiteral("-n"), pc_, QStringLiteral("link"), QStringLiteral("add"),
             QStringLiteral("qpc0"), QStringLiteral("type"), QStringLiteral("veth"),
             QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("qctl0"),
             QStringLiteral("netns"), ctl_},
            {QStringLiteral("-n"), pc_, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("192.168.0.20/24"), QStringLiteral("dev"), QStringLiteral("qpc0")},
            {QStringLiteral("-n"), pc_, QStringLiteral("link"), QStringLiteral("set"),
             QStringLiteral("qpc0"), QStringLiteral("up")},
            {QStringLiteral("-n"), pc_, QStringLiteral("link"), QStringLiteral("set"),
             QStringLiteral("lo"), QStringLiteral("up")},
            {QStringLiteral("-n"), ctl_, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("10.0.0.7/24"), QStringLiteral("dev"), QStringLiteral("qctl0")},
            // Another host holds the first candidate address.
            {QStringLiteral("-n"), ctl_, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("10.0.0.2/24"), QStringLiteral("dev"), QStringLiteral("qctl0")},
            {QStringLiteral("-n"), ctl_, QStringLiteral("link"), QStringLiteral("set"),
             QStringLiteral("qctl0"), QStringLiteral("up")},
            {QStringLiteral("-n"), ctl_, QStringLiteral("link"), QStringLiteral("set"),
             QStringLiteral("lo"), QStringLiteral("up")},
        };
        for (const QStringList& step : steps)
            ASSERT_EQ(Ip(step), 0) << step.join(QLatin1Char(' ')).toStdString();
        // The simulator runs inside the controller namespace and answers only over UDP, at
        // 10.0.0.7.
        sim_ = std::make_unique<Sim>(QStringList{QStringLiteral("--no-serial"),
                                                 QStringLiteral("--udp-address"),
                                                 QStringLiteral("10.0.0.7")},
                                     ctl_);
        ASSERT_TRUE(sim_->ready());
    }

    void TearDown() override {
        // Stops the simulator before its namespace is deleted; deleting the namespaces also
        // removes the veth pair.
        sim_.reset();
        for (const QString& ns : {pc_, ctl_})
            if (!ns.isEmpty())
                Ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
    }

    // Runs the search on a thread that has entered the PC namespace; the
    // processes it starts are born there too.
    NetworkScanOutcome ScanFromPc(NetworkScanRequest request) {
        NetworkScanOutcome out;
        // setns with CLONE_NEWNET moves only the calling thread. A separate thread does the scan
        // and then ends, so the test's own thread stays in its original namespace.
        std::thread worker([&] {
            const QByteArray path = QStringLiteral("/run/netns/%1").arg(pc_).toLocal8Bit();
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
                // -99 marks that the namespace could not be entered and no scan ran.
                out.code = -99;
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            ::close(fd);
            // Context and labels are made on the worker, so the scan starts with both waits at
            // 1500 ms.
            TestContext ctx;
            const LabelTables labels = English();
            out = ScanIpAddresses(ctx, labels, request);
        });
        worker.join();
        return out;
    }

    QStringList PcAddresses() {
        QString text;
        Ip({QStringLiteral("-n"), pc_, QStringLiteral("-4"), QStringLiteral("-o"),
            QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("dev"),
            QStringLiteral("qpc0")},
           &text);
        QStringList addresses;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            const qsizetype i = f.indexOf(QStringLiteral("inet"));
            if (i >= 0 && i + 1 < f.size())
                addresses << f[i + 1];
        }
        return addresses;
    }

    // Single-address request with the fixed local port 21024. Each test has its own namespaces, so
    // this port cannot clash across tests.
    static NetworkScanRequest Single(const QString& ip) {
        NetworkScanRequest r;
        r.text = ip;
        r.localPort = 21024;
        return r;
    }

    QString pc_, ctl_;
    std::unique_ptr<Sim> sim_;
    // Shared by all NamespaceScan tests in the process, and changed only in SetUp.
    static inline int counter_ = 0;
};

TEST_F(NamespaceScan, SearchMovesThePcInAndOutAgain) {
    const NetworkScanOutcome out = ScanFromPc(Single(QStringLiteral("10.0.0.7")));
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(out.adapter, QStringLiteral("qpc0"));
    EXPECT_EQ(out.move, AddressMove::Moved) << out.detail.toStdString();
    // 10.0.0.2 answered ARP from the controllers' side.
    EXPECT_EQ(out.temporaryAddress, QStringLiteral("10.0.0.3/24"));
    EXPECT_EQ(out.found, QStringList{QStringLiteral("10.0.0.7")});
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(PcAddresses(), QStringList{QStringLiteral("192.168.0.20/24")});
}

TEST_F(NamespaceScan, EveryAddressTakenScansAsThePcIs) {
    QTemporaryDir dir;
    QFile batch(dir.filePath(QStringLiteral("batch")));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    for (int n = 3; n <= 254; ++n)
        if (n != 7)
            batch.write(QStringLiteral("addr add 10.0.0.%1/24 dev qctl0\n").arg(n).toLatin1());
    batch.close();
    ASSERT_EQ(Ip({QStringLiteral("-n"), ctl_, QStringLiteral("-batch"), batch.fileName()}), 0);

    // With no free address the PC is not moved, message 14 is given, nothing is found and qpc0
    // keeps only its first address.
    const NetworkScanOutcome out = ScanFromPc(Single(QStringLiteral("10.0.0.7")));
    EXPECT_EQ(out.move, AddressMove::NoFreeAddress);
    EXPECT_EQ(out.message, English().Text(Lan::LanCheckscrstr, 14));
    EXPECT_TRUE(out.found.isEmpty());
    EXPECT_EQ(PcAddresses(), QStringList{QStringLiteral("192.168.0.20/24")});
}

TEST_F(NamespaceScan, RefusedAddressChangeSaysWhyAndScansAnyway) {
    QTemporaryDir dir;
    // A script that prints a permission error on stderr and exits with 2; r.ipProgram makes the
    // search run it for address changes.
    const QString fake = dir.filePath(QStringLiteral("ip"));
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'RTNETLINK answers: Operation not permitted' >&2\nexit 2\n");
    script.close();
    // Only the owner may run it, and that is the root user these tests run as.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    NetworkScanRequest r = Single(QStringLiteral("10.0.0.7"));
    r.ipProgram = fake;
    const NetworkScanOutcome out = ScanFromPc(r);
    // The move is refused yet the scan still runs and returns code 0. The script's stderr reaches
    // detail, message 14 is given, found is empty and qpc0 is untouched.
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.move, AddressMove::NotPermitted);
    EXPECT_EQ(out.message, English().Text(Lan::LanCheckscrstr, 14));
    EXPECT_TRUE(out.detail.contains(QLatin1String("not permitted"))) << out.detail.toStdString();
    EXPECT_TRUE(out.found.isEmpty());
    EXPECT_EQ(PcAddresses(), QStringList{QStringLiteral("192.168.0.20/24")});
}

TEST_F(NamespaceScan, PcAlreadyInTheNetworkStaysAsItIs) {
    ASSERT_EQ(Ip({QStringLiteral("-n"), pc_, QStringLiteral("addr"), QStringLiteral("add"),
                  QStringLiteral("10.0.0.30/24"), QStringLiteral("dev"), QStringLiteral("qpc0")}),
              0);
    const NetworkScanOutcome out = ScanFromPc(Single(QStringLiteral("10.0.0.7")));
    EXPECT_EQ(out.move, AddressMove::NotNeeded);
    EXPECT_EQ(out.found, QStringList{QStringLiteral("10.0.0.7")});
    EXPECT_EQ(PcAddresses(),
              (QStringList{QStringLiteral("192.168.0.20/24"), QStringLiteral("10.0.0.30/24")}));
}

} // namespace
} // namespace quorlin

// Selects a core, non-GUI application for this test program.
const quorlin::test::Program kProgram(quorlin::test::CoreApplication);
