/*
 * Runs the serial command layer end to end against a pseudo-terminal peer whose script chooses,
 * frame by frame, what the simulated controller sends back. Each entry in the Ops table runs one
 * complete command against the target's device. The fault suites use a Fault script, which answers
 * like a healthy controller except for the nth frame of one kind, and check the returned code and
 * that the command ends within a bound tied to ComWaitTime. The success suites read back what the
 * peer received: the wake-up, a header with command and count, and then numbered data frames. The
 * remaining tests cover read-loop timing and its buffer cap, exclusive opening, termios line
 * settings, and the settings file that maps Com numbers to devices.
 */
#include "comm/comsenddata.h"
#include "comm/gencomm.h"
#include "comm/protocolconstants.h"
#include "support/ptypeer.h"
#include "testnames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <termios.h>

namespace quorlin {
namespace {

using test::PtyAction;
using test::PtyFrame;
using test::PtyPeer;
using Clock = std::chrono::steady_clock;

// QByteArray::fromHex skips characters that are not hex digits, so "AA550001" becomes four raw
// bytes.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Uses the steady clock, so the elapsed time cannot jump when the wall clock is changed.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Generous bound that only catches hangs.
constexpr int kMarginMs = 1500;

// A controller that is healthy except for the nth unit of one kind.
PtyPeer::Script Fault(PtyFrame::Kind kind, int nth, PtyAction action) {
    // The tally sits behind a shared_ptr because the lambda captures by value and is not mutable.
    // Every copy of the returned std::function therefore shares one counter, and the pointee can
    // still be changed.
    auto seen = std::make_shared<std::map<int, int>>();
    return [=](int, const PtyFrame& f) {
        // Post-increment compares the count taken before this frame. With nth 0 the first frame of
        // that kind gets the action, and with nth 3 the fourth one does. Later frames of that kind
        // get normal answers again.
        if (f.kind == kind && (*seen)[kind]++ == nth)
            return action;
        // Every frame that is not the chosen one gets the answer a healthy controller would give.
        return PtyPeer::ControllerAnswer(f);
    };
}

// PtyAction is filled in field order and its first field is the bytes to send back. Silence below
// leaves every field empty or zero.
PtyAction Reply(const QByteArray& bytes) {
    return {bytes};
}
PtyAction Silence() {
    return {};
}
// Sets only the fourth field to true. The bytes stay empty and both numeric fields stay zero.
PtyAction HangUp() {
    return {{}, 0, 0, true};
}

// ---------------------------------------------------------------------------
// Every operation, run against the pseudo-terminal.

using Op = std::function<int(CommContext&, const SerialTarget&)>;

// With selector 3, a 64x32 bitmap is split into eight chunks, as the USB chunk-count test shows
// for the same size.
QImage Bitmap() {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return image;
}

// Four blocks match what ListDescriptor(1, 1, 2) expects: one page with two areas gives four
// frames. A count mismatch makes ComSendList return -3.
const QList<QByteArray> kListBlocks{Hex("0102"), Hex("03"), Hex("040506"), Hex("07")};

// The table is a function-local static, so it is built once, on the first call. at() throws when a
// FaultCase or Expected names an unknown op, and gtest reports that as a failure.
const std::map<std::string, Op>& Ops() {
    static const std::map<std::string, Op> ops{
        {"SetTime", [](CommContext& c, const SerialTarget& t) { return ComSetTime(c, t, 0); }},
        {"Brightness",
         [](CommContext& c, const SerialTarget& t) { return ComSetBrightness(c, t, 16); }},
        {"Power", [](CommContext& c, const SerialTarget& t) { return ComScreenPower(c, t, true); }},
        {"Schedule", [](CommContext& c,
                        const SerialTarget& t) { return ComSetSchedule(c, t, 7, 30, 22, 0, 1); }},
        {"Network",
         [](CommContext& c, const SerialTarget& t) {
             return ComSetNetwork(c, t, 2, 115200, QStringLiteral("192.168.1.20"));
         }},
        {"WriteParams",
         [](CommContext& c, const SerialTarget& t) {
             return ComWriteParams(c, t, PtyPeer::StoredParamBlock());
         }},
        {"ReadParams",
         [](CommContext& c, const SerialTarget& t) {
             QByteArray reply;
             return ComReadParams(c, t, reply);
         }},
        {"List", [](CommContext& c,
                    const SerialTarget& t) { return ComSendList(c, t, 1, 1, 2, kListBlocks); }},
        {"Clock",
         [](CommContext& c, const SerialTarget& t) {
             // Record number 1 starts the set, so the clock descriptor goes out before it. That
             // gives two data frames under one header.
             return ComSendClockRecord(c, t, 9, 4, 2, 1, Hex("0102030405"));
         }},
        // Picture number 3, selector 3: eight chunks.
        {"Picture",
         [](CommContext& c, const SerialTarget& t) {
             return ComSendPicture(c, t, Bitmap(), 64, 32, 2, 3, 3, 5);
         }},
        {"WakeAndHeader",
         [](CommContext& c, const SerialTarget& t) {
             // This op opens its own port and returns -99 if the open fails. No case expects that
             // code, which is why it is left out of SerialNoDevice, where every op must give -1.
             ComPort port = OpenComPortByName(t.device, {}, t.baud, 'n', 8, 1);
             return port ? SendWakeAndHeader(c, port, t.address, CmdTime, 1) : -99;
         }},
    };
    return ops;
}

// Start must run before any op. It creates the peer and points the target at the peer's slave
// device at 38400 baud, address 1.
class SerialLink : public ::testing::Test {
protected:
    void Start(PtyPeer::Script script = {}) {
        peer = std::make_unique<PtyPeer>(std::move(script));
        ASSERT_TRUE(peer->ok());
        t.device = peer->SlavePath();
        t.baud = 38400;
        t.address = 1;
        // A 300 ms wait keeps silent reads short. The fault suite's time bound is three of these
        // waits plus kMarginMs.
        ctx.ComWaitTime = 300;
    }
    // Uses the same 8N1 settings as the ops, so the port is set up the same way as in a real
    // command.
    ComPort Open() { return OpenComPortByName(t.device, {}, t.baud, 'n', 8, 1); }

    CommContext ctx;
    SerialTarget t;
    std::unique_ptr<PtyPeer> peer;
};

// Describes one fault: which op to run, a suffix for the test name, the frame kind and zero-based
// occurrence to tamper with, the action to take instead, and the code the op must return.
struct FaultCase {
    const char* op;
    const char* name;
    PtyFrame::Kind kind;
    int nth;
    PtyAction action;
    int expected;
};

class SerialFaults : public SerialLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SerialFaults, GiveTheirCode) {
    const FaultCase& c = GetParam();
    Start(Fault(c.kind, c.nth, c.action));
    const auto start = Clock::now();
    // The op's return code must match, and the command must finish in time. With ComWaitTime 300
    // the limit is 900 + 1500 = 2400 ms, which catches hangs but not slow timing.
    EXPECT_EQ(Ops().at(c.op)(ctx, t), c.expected);
    EXPECT_LT(MsSince(start), ctx.ComWaitTime * 3 + kMarginMs);
}

constexpr auto W = PtyFrame::Wake;
constexpr auto H = PtyFrame::Header;
constexpr auto D = PtyFrame::Data;

// These are the last three bytes of CommandHeader(1, CmdTime, 1), "04000001080001", which is what
// a correct controller echoes back for the time command.
const QByteArray kEchoOfTime = Hex("080001");

// The same fault gives different codes in different ops: a silent wake-up returns -1 from
// WakeAndHeader, -2 from SetTime and -1004 from Picture. In List, a failed frame n returns -(100n
// + 2), so frame 3 gives -302. In Picture, data frame k (with the descriptor as k = 0) returns
// -(3000 + k - 1), so chunk 8 gives -3007. The full parameter answer is 26 bytes, so cutting it to
// 25 returns -2.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialFaults,
    ::testing::Values(
        // The wake-up counts as answered by any single byte or a leading A5.
        FaultCase{"WakeAndHeader", "WakeZero", W, 0, Reply(Hex("00")), 0},
        FaultCase{"WakeAndHeader", "WakeA5A5", W, 0, Reply(Hex("A5A5")), 0},
        FaultCase{"WakeAndHeader", "WakeZeroZero", W, 0, Reply(Hex("0000")), -1},
        FaultCase{"WakeAndHeader", "WakeSilent", W, 0, Silence(), -1},
        FaultCase{"WakeAndHeader", "EchoTwoBytes", H, 0, Reply(Hex("0800")), -2},
        FaultCase{"WakeAndHeader", "EchoDiffers", H, 0, Reply(Hex("080002")), -2},
        FaultCase{"WakeAndHeader", "EchoTooLong", H, 0, Reply(kEchoOfTime + Hex("00")), -2},
        FaultCase{"WakeAndHeader", "EchoLate", H, 0, {kEchoOfTime, 150}, 0},
        // Single-frame commands.
        FaultCase{"SetTime", "Wake", W, 0, Silence(), -2},
        FaultCase{"SetTime", "Echo", H, 0, Reply(Hex("000000")), -2},
        FaultCase{"SetTime", "Answer", D, 0, Reply(Hex("00")), -4},
        FaultCase{"SetTime", "AnswerTwice", D, 0, {Hex("1D1D")}, -4},
        FaultCase{"Brightness", "Answer", D, 0, Silence(), -4},
        FaultCase{"Power", "Echo", H, 0, Reply(Hex("040002")), -2},
        FaultCase{"Power", "Answer", D, 0, Reply(Hex("41")), -4},
        FaultCase{"Schedule", "Answer", D, 0, Reply(Hex("FF")), -4},
        FaultCase{"Network", "Wake", W, 0, Reply(Hex("0000")), -2},
        FaultCase{"Network", "Answer", D, 0, Reply(Hex("00")), -2},
        FaultCase{"WriteParams", "Wake", W, 0, Silence(), -1},
        FaultCase{"WriteParams", "Echo", H, 0, Reply(Hex("0000")), -1},
        FaultCase{"WriteParams", "Answer", D, 0, Reply(Hex("00")), -2},
        // Parameter read.
        FaultCase{"ReadParams", "Wake", W, 0, Silence(), -1},
        FaultCase{"ReadParams", "Reply25", H, 0,
                  Reply(PtyPeer::ControllerAnswer({H, {}, 0, 0, 0}).reply.left(25)), -2},
        FaultCase{"ReadParams", "ReplyNotEchoed", H, 0,
                  Reply(Hex("000001") + PtyPeer::ControllerAnswer({H, {}, 0, 0, 0}).reply.mid(3)),
                  -2},
        FaultCase{"ReadParams",
                  "ReplySlow",
                  H,
                  0,
                  {PtyPeer::ControllerAnswer({H, {}, 0, 0, 0}).reply, 0, 60},
                  -2},
        FaultCase{"ReadParams",
                  "ReplyLate",
                  H,
                  0,
                  {PtyPeer::ControllerAnswer({H, {}, 0, 0, 0}).reply, 500},
                  26},
        // Programme list: descriptor, then frames 1..4.
        FaultCase{"List", "Header", H, 0, Reply(Hex("060003")), -1},
        FaultCase{"List", "Descriptor", D, 0, Reply(Hex("00")), -2},
        FaultCase{"List", "Frame1", D, 1, Silence(), -102},
        FaultCase{"List", "Frame3", D, 3, Reply(Hex("00")), -302},
        FaultCase{"List", "Frame4", D, 4, Reply(Hex("00")), -402},
        // Clock record.
        FaultCase{"Clock", "Wake", W, 0, Silence(), -1},
        FaultCase{"Clock", "Descriptor", D, 0, Reply(Hex("00")), -2001},
        FaultCase{"Clock", "Record", D, 1, Reply(Hex("00")), -2},
        // Picture 3 in eight chunks.
        FaultCase{"Picture", "Wake", W, 0, Reply(Hex("0000")), -1004},
        FaultCase{"Picture", "Echo", H, 0, Reply(Hex("0E0001")), -1004},
        FaultCase{"Picture", "Descriptor", D, 0, Silence(), -2001},
        FaultCase{"Picture", "Chunk1", D, 1, Reply(Hex("00")), -3000},
        FaultCase{"Picture", "Chunk8", D, 8, Reply(Hex("0000")), -3007},
        FaultCase{"Picture", "Garbage", D, 2, Reply(QByteArray(300, '\x5A')), -3001}),
    [](const auto& info) { return std::string(info.param.op) + info.param.name; });

// A line that goes away mid-command ends the command at once.
class SerialVanish : public SerialLink, public ::testing::WithParamInterface<FaultCase> {};

// The wait is raised to 5000 ms so that finishing under 2500 ms shows the hang-up ended the read,
// not the timeout.
TEST_P(SerialVanish, EndsPromptly) {
    const FaultCase& c = GetParam();
    Start(Fault(c.kind, c.nth, c.action));
    ctx.ComWaitTime = 5000;
    const auto start = Clock::now();
    EXPECT_EQ(Ops().at(c.op)(ctx, t), c.expected);
    EXPECT_LT(MsSince(start), 2500);
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialVanish,
                         ::testing::Values(FaultCase{"WakeAndHeader", "AtWake", W, 0, HangUp(), -2},
                                           FaultCase{"SetTime", "AtHeader", H, 0, HangUp(), -2},
                                           FaultCase{"SetTime", "AtFrame", D, 0, HangUp(), -4},
                                           FaultCase{"Network", "AtFrame", D, 0, HangUp(), -3},
                                           FaultCase{"WriteParams", "AtFrame", D, 0, HangUp(), -3},
                                           FaultCase{"ReadParams", "AtHeader", H, 0, HangUp(), -2},
                                           FaultCase{"List", "AtFrame2", D, 2, HangUp(), -3},
                                           FaultCase{"Clock", "AtDescriptor", D, 0, HangUp(), -3},
                                           FaultCase{"Picture", "AtWake", W, 0, HangUp(), -1004},
                                           FaultCase{"Picture", "AtChunk3", D, 3, HangUp(), -4}),
                         [](const auto& info) {
                             return std::string(info.param.op) + info.param.name;
                         });

// Start is never called, so no peer exists. Each op is pointed at a path that does not exist and
// must fail to open with -1.
class SerialNoDevice : public SerialLink, public ::testing::WithParamInterface<std::string> {};

TEST_P(SerialNoDevice, CannotOpen) {
    t.device = QStringLiteral("/nonexistent/ttyX");
    EXPECT_EQ(Ops().at(GetParam())(ctx, t), -1);
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialNoDevice,
                         ::testing::Values("SetTime", "Brightness", "Power", "Schedule", "Network",
                                           "WriteParams", "ReadParams", "List", "Clock", "Picture"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

// ---------------------------------------------------------------------------
// Success paths: what reaches the controller.

struct Expected {
    const char* op;
    int result;
    // The command and count that the header frame (received frame 1) must carry.
    int command;
    int count;
    // Counts from received frame 2 on, so a command with a descriptor lists one more frame than
    // its header count. For example, List has count 4 and 5 frames.
    int frames; // data frames after the header, descriptor included
    // Data frames must be numbered upward from here. Descriptors are numbered 0, and single-frame
    // commands start at 1.
    int firstNumber;
};

class SerialSuccess : public SerialLink, public ::testing::WithParamInterface<Expected> {};

TEST_P(SerialSuccess, ReachesTheController) {
    const Expected& e = GetParam();
    Start();
    ctx.ComWaitTime = 3000;
    const auto start = Clock::now();
    EXPECT_EQ(Ops().at(e.op)(ctx, t), e.result);
    // Answers end the reads long before the wait time.
    EXPECT_LT(MsSince(start), ctx.ComWaitTime);
    const QList<PtyFrame> got = peer->Received();
    // Received frames are the wake-up, then the header, then the data frames. Frame 0 must be the
    // wake-up for address 1.
    ASSERT_EQ(got.size(), 2 + e.frames);
    EXPECT_EQ(got[0].bytes, Hex("AA550001"));
    EXPECT_EQ(got[1].kind, PtyFrame::Header);
    EXPECT_EQ(got[1].command, e.command);
    EXPECT_EQ(got[1].count, e.count);
    for (int i = 0; i < e.frames; ++i) {
        EXPECT_EQ(got[2 + i].kind, PtyFrame::Data);
        EXPECT_EQ(got[2 + i].number, e.firstNumber + i);
    }
}

// Schedule goes out under CmdPower and a clock record under CmdPicture. ReadParams sends a header
// only and returns the 26-byte answer length.
INSTANTIATE_TEST_SUITE_P(Serial, SerialSuccess,
                         ::testing::Values(Expected{"SetTime", 0, CmdTime, 1, 1, 1},
                                           Expected{"Brightness", 0, CmdBrightness, 1, 1, 1},
                                           Expected{"Power", 0, CmdPower, 1, 1, 1},
                                           Expected{"Schedule", 0, CmdPower, 1, 1, 1},
                                           Expected{"Network", 0, CmdNetwork, 1, 1, 1},
                                           Expected{"WriteParams", 0, CmdParams, 1, 1, 1},
                                           Expected{"ReadParams", 26, CmdParams, 0, 0, 0},
                                           Expected{"List", 0, CmdList, 4, 5, 0},
                                           Expected{"Clock", 0, CmdPicture, 2, 2, 0},
                                           Expected{"Picture", 0, CmdPicture, 8, 9, 0}),
                         [](const auto& info) { return std::string(info.param.op); });

// Three commands of three frames each give nine frames, so indices 2, 5 and 8 hold the data
// frames.
TEST_F(SerialLink, FramesCarryTheCommandData) {
    Start();
    ASSERT_EQ(ComSetNetwork(ctx, t, 2, 115200, QStringLiteral("192.168.1.20")), 0);
    ASSERT_EQ(ComScreenPower(ctx, t, false), 0);
    ASSERT_EQ(ComWriteParams(ctx, t, PtyPeer::StoredParamBlock()), 0);
    const QList<PtyFrame> got = peer->Received();
    ASSERT_EQ(got.size(), 9);
    EXPECT_EQ(got[2].bytes, DataFrame(1, NetworkData(2, 115200, {192, 168, 1, 20})));
    EXPECT_EQ(got[5].bytes, DataFrame(1, PowerData(false)));
    // In a data frame, bytes 2 and 3 hold the payload length, here 0x0012 = 18. The 18-byte
    // parameter block follows them.
    EXPECT_EQ(got[8].bytes.mid(2, 2), Hex("0012"));
    EXPECT_EQ(got[8].bytes.mid(4, 18), PtyPeer::StoredParamBlock());
}

TEST_F(SerialLink, ReadParamsHandsBackTheBlock) {
    Start();
    QByteArray reply;
    ASSERT_EQ(ComReadParams(ctx, t, reply), 26);
    ASSERT_EQ(reply.size(), 26);
    // The read request is a header with count 0 and no data frames.
    EXPECT_EQ(peer->Received().at(1).bytes, Hex("04000001000000"));
    // The reply begins with the 7-byte echoed header, so the 18-byte block starts at offset 7.
    const std::optional<TScrCardParam> card = DecodeParamBlock(reply.mid(7, 18));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ScrCardMode, 1);
    EXPECT_EQ(card->ScrWidth, 128);
    EXPECT_EQ(card->ScrHeight, 16);
    EXPECT_EQ(card->ScrColorOrder, 2);
}

TEST_F(SerialLink, BadIpWritesNothing) {
    Start();
    // The malformed address is refused before any byte reaches the line, so the peer has received
    // nothing.
    EXPECT_EQ(ComSetNetwork(ctx, t, 2, 115200, QStringLiteral("192.168.1.x")), -1);
    EXPECT_TRUE(peer->Bytes().isEmpty());
    EXPECT_EQ(ComSetNetwork(ctx, t, 2, 115200, QStringLiteral("10.0.5")), 0);
    // "10.0.5" is padded to 10.0.0.0. The frame's last byte is the check byte, so the four bytes
    // before it are the address.
    EXPECT_EQ(peer->Received().at(2).bytes.right(5).left(4), Hex("0A000000"));
}

// The second record of the same set needs neither wake-up, header nor descriptor. That makes 3 + 2
// = 5 frames in total, the last being data frame 2.
TEST_F(SerialLink, ClockFramesAfterTheFirstNeedNoWakeUp) {
    Start();
    EXPECT_EQ(ComSendClockRecord(ctx, t, 9, 4, 2, 1, Hex("01")), 0);
    EXPECT_EQ(ComSendClockRecord(ctx, t, 9, 4, 2, 2, Hex("02")), 0);
    const QList<PtyFrame> got = peer->Received();
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got[2].bytes, ClockDescriptor(9, 4, 2));
    EXPECT_EQ(got[4].bytes, DataFrame(2, Hex("02")));
}

TEST_F(SerialLink, StaleInputIsDrainedBeforeTheWakeUp) {
    Start();
    ComPort port = Open();
    ASSERT_TRUE(port);
    // A stale "0000" is the answer that fails the wake check (see WakeZeroZero). Success here
    // shows it was read off and discarded before the wake-up was sent.
    peer->Inject(Hex("0000"));
    EXPECT_EQ(SendWakeAndHeader(ctx, port, 1, CmdTime, 1), 0);
}

// ---------------------------------------------------------------------------
// The read loop.

TEST_F(SerialLink, ShortWaitTimesCountAsOneHundred) {
    // This script never answers, so every read runs its full wait time.
    Start([](int, const PtyFrame&) { return PtyAction{}; });
    ComPort port = Open();
    ASSERT_TRUE(port);
    // Waits of 0 and 50 ms are both raised to 100 and written back into ctx, and each read then
    // lasts at least 100 ms.
    for (const int configured : {0, 50}) {
        ctx.ComWaitTime = configured;
        QByteArray reply;
        const auto start = Clock::now();
        EXPECT_EQ(ComRead(ctx, port, reply), 0);
        const long long elapsed = MsSince(start);
        EXPECT_EQ(ctx.ComWaitTime, 100);
        EXPECT_GE(elapsed, 100);
        EXPECT_LT(elapsed, 100 + kMarginMs);
    }
}

TEST_F(SerialLink, SilenceCostsTheWaitTime) {
    Start([](int, const PtyFrame&) { return PtyAction{}; });
    ComPort port = Open();
    ASSERT_TRUE(port);
    // Writes the wake-up directly, so only ComRead's own timing is measured.
    ASSERT_TRUE(ComWrite(port, WakeUpFrame(1)));
    QByteArray reply;
    const auto start = Clock::now();
    EXPECT_EQ(ComRead(ctx, port, reply), 0);
    EXPECT_GE(MsSince(start), ctx.ComWaitTime);
    EXPECT_LT(MsSince(start), ctx.ComWaitTime + kMarginMs);
}

TEST_F(SerialLink, OneByteAnswerEndsTheRead) {
    Start();
    ctx.ComWaitTime = 5000;
    ComPort port = Open();
    ASSERT_TRUE(port);
    ASSERT_TRUE(ComWrite(port, WakeUpFrame(1)));
    QByteArray reply;
    const auto start = Clock::now();
    // The default controller answers a wake-up with the single byte A5. The read returns as soon
    // as that byte arrives instead of waiting out the 5000 ms.
    EXPECT_EQ(ComRead(ctx, port, reply), 1);
    EXPECT_EQ(reply, Hex("A5"));
    EXPECT_LT(MsSince(start), ctx.ComWaitTime);
}

TEST_F(SerialLink, ReplyThatKeepsComingIsCutAtTheWaitTime) {
    Start([](int, const PtyFrame& f) {
        // Sends a 200-byte reply with a nonzero third PtyAction field. The read must return a
        // partial count, above 0 and below 200, within the wait plus the margin.
        return f.kind == PtyFrame::Wake ? PtyAction{QByteArray(200, 'x'), 0, 5} : PtyAction{};
    });
    ComPort port = Open();
    ASSERT_TRUE(port);
    ASSERT_TRUE(ComWrite(port, WakeUpFrame(1)));
    QByteArray reply;
    const auto start = Clock::now();
    const int n = ComRead(ctx, port, reply);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 200);
    EXPECT_LT(MsSince(start), ctx.ComWaitTime + kMarginMs);
}

TEST_F(SerialLink, ReplyIsKeptToTheBufferSize) {
    Start([](int, const PtyFrame& f) {
        // Sends 600 bytes, more than the reply buffer holds. The read returns exactly
        // kComReplyBufferSize bytes, all of the same filler.
        return f.kind == PtyFrame::Wake ? PtyAction{QByteArray(600, 'y')} : PtyAction{};
    });
    ComPort port = Open();
    ASSERT_TRUE(port);
    ASSERT_TRUE(ComWrite(port, WakeUpFrame(1)));
    QByteArray reply;
    EXPECT_EQ(ComRead(ctx, port, reply), kComReplyBufferSize);
    EXPECT_EQ(reply, QByteArray(kComReplyBufferSize, 'y'));
}

// ---------------------------------------------------------------------------
// Opening ports.

TEST_F(SerialLink, PortIsHeldExclusively) {
    Start();
    ComPort first = Open();
    ASSERT_TRUE(first);
    EXPECT_FALSE(Open());
    EXPECT_EQ(ComSetTime(ctx, t, 0), -1);
    first.Close();
    EXPECT_TRUE(Open());
}

struct LineCase {
    int baud;
    char parity;
    int dataBits;
    int stopBits;
    bool opens;
    bool twoStopBits;
};

class LineSetup : public SerialLink, public ::testing::WithParamInterface<LineCase> {};

// Line settings are applied or refused by parameter. Parity letters outside the usual ones, 9 data
// bits and 3 stop bits still open. Only stopBits 2 sets CSTOPB. Four data bits or baud 0 refuse to
// open. An open port must be non-canonical, with neither software nor hardware flow control.
TEST_P(LineSetup, AppliesOrRefuses) {
    const LineCase& c = GetParam();
    Start();
    ComPort port = OpenComPortByName(t.device, {}, c.baud, c.parity, c.dataBits, c.stopBits);
    ASSERT_EQ(port.IsOpen(), c.opens);
    if (!c.opens)
        return;
    termios tio{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &tio), 0);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
    EXPECT_EQ(tio.c_lflag & ICANON, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
}

INSTANTIATE_TEST_SUITE_P(Serial, LineSetup,
                         ::testing::Values(LineCase{38400, 'n', 8, 1, true, false},
                                           LineCase{9600, 'x', 9, 3, true, false},
                                           LineCase{14400, 'E', 3, 2, true, true},
                                           LineCase{76800, 'm', 7, 2, true, true},
                                           LineCase{28800, 'S', 5, 1, true, false},
                                           LineCase{230400, 'O', 6, 2, true, true},
                                           LineCase{38400, 'n', 4, 1, false, false},
                                           LineCase{0, 'n', 8, 1, false, false}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.baud, i.param.parity,
                                                      i.param.dataBits, i.param.stopBits);
                         });

// The settings file lists Com1 to Com32. Only 1, 2 and 5 point at real pseudo-terminals, and port
// 2 is held open. Listing therefore shows only 1 and 5, in number order, with names of the form
// "COMn (device)".
TEST(ComPorts, SettingsMapNumbersToDevices) {
    PtyPeer free1, held, free5;
    ASSERT_TRUE(free1.ok() && held.ok() && free5.ok());
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Quorlin.ini"));
    // The file is written with CRLF line ends under [Setting] and [ComPorts] sections.
    QByteArray ini = "[Setting]\r\nComWaitTime=2000\r\n[ComPorts]\r\n";
    for (int n = 1; n <= 32; ++n) {
        QString device = QStringLiteral("/nonexistent/tty%1").arg(n);
        if (n == 1)
            device = free1.SlavePath();
        else if (n == 2)
            device = held.SlavePath();
        else if (n == 5)
            device = free5.SlavePath();
        ini += "Com" + QByteArray::number(n) + '=' + device.toLocal8Bit() + "\r\n";
    }
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    EXPECT_EQ(ComPortDevice(5, settings), free5.SlavePath());

    ComPort holder = OpenComPortByName(held.SlavePath(), {}, 38400, 'n', 8, 1);
    ASSERT_TRUE(holder);
    const QList<ComPortEntry> ports = ListComPorts(settings);
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].number, 1);
    EXPECT_EQ(ports[0].displayName, QStringLiteral("COM1 (%1)").arg(free1.SlavePath()));
    EXPECT_EQ(ports[1].number, 5);

    // A "Com" + number name reaches the same device.
    CommContext ctx;
    ctx.SettingsFile = settings;
    ctx.ComWaitTime = 300;
    // The target names "Com5" instead of a device path. ctx.SettingsFile maps it to free5, which
    // receives the wake-up, the header and one data frame.
    EXPECT_EQ(ComScreenPower(ctx, {QStringLiteral("Com5"), 38400, 1}, true), 0);
    EXPECT_EQ(free5.Received().size(), 3);
    EXPECT_TRUE(OpenComPort(1, settings, 38400, 'n', 8, 1));
    // Com3 maps to a path that does not exist, so opening by number fails.
    EXPECT_FALSE(OpenComPort(3, settings, 38400, 'n', 8, 1));
}

} // namespace
} // namespace quorlin
