/*
 * Tests the bytes of every controller request sent over UDP and how each request judges the
 * answer. Each test starts a UdpPeer on its own loopback address. Its Policy decides, for each
 * received datagram by index, how long a reply to send, or to send none. The fixture points a
 * UdpTarget at that peer, using a local port derived from the peer's slot. Single-request
 * operations are checked through the Datagrams and Answers tables. Lists, clock records and
 * pictures send one command datagram followed by numbered blocks, each of which must be answered;
 * their failure codes show which datagram failed.
 */
#include "comm/commcontext.h"
#include "comm/protocolconstants.h"
#include "comm/udpsenddata.h"
#include "comm/udpsocketunit.h"
#include "render/pictodata.h"
#include "support/udppeer.h"
#include "testnames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorlin;
using quorlin::test::PeerDatagram;
using quorlin::test::PeerReply;
using quorlin::test::UdpPeer;

namespace {

// fromHex skips characters that are not hex digits, so the tables can group bytes with spaces.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The 0xAA padding expected in the unused tail of fixed-size command datagrams.
QByteArray Fill(int n) {
    return QByteArray(n, char(0xAA));
}

// Copies the protocol's guard and marker sequences, so an expected datagram can begin with them.
QByteArray Guard() {
    return QByteArray(reinterpret_cast<const char*>(kWriteGuard.data()), int(kWriteGuard.size()));
}

QByteArray Marker() {
    return QByteArray(reinterpret_cast<const char*>(kReadMarker.data()), int(kReadMarker.size()));
}

// Answers nothing to the datagram with this index, all others with 19 bytes.
UdpPeer::Policy SilentAt(int silent) {
    return [silent](int index, const PeerDatagram&) {
        PeerReply r;
        // A length of -1 keeps the peer silent for this one datagram, so the sender times out
        // exactly there.
        if (index == silent)
            r.length = -1;
        return r;
    };
}

// Answers the datagram with this index with `length` bytes, all others with 19.
UdpPeer::Policy LengthAt(int at, int length) {
    return [at, length](int index, const PeerDatagram&) {
        PeerReply r;
        if (index == at)
            r.length = length;
        return r;
    };
}

// The same reply to every datagram, whatever its index or contents.
UdpPeer::Policy Always(PeerReply reply) {
    return [reply](int, const PeerDatagram&) { return reply; };
}

// Each test talks to its own loopback controller from a local port that
// belongs to the controller's address.
class UdpProtocol : public testing::Test {
protected:
    // A 300 ms wait keeps the unanswered cases short. A fixed Now makes the time datagrams the
    // same on every run.
    UdpProtocol() {
        ctx.UdpWaitTime = 300;
        ctx.Now = [] { return QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9)); };
    }
    UdpPeer& Start(UdpPeer::Policy policy = {}) {
        // Destroys the old peer before the new one is built. Assigning make_unique's result alone
        // would build the new peer while the old one still exists.
        peer_.reset();
        peer_ = std::make_unique<UdpPeer>(std::move(policy));
        target.ip = peer_->address();
        // The local port is 21200 plus the peer's slot. Each peer therefore has its own sending
        // port, and LocalPortTakenGivesMinusOne can occupy exactly that port.
        target.localPort = 21200 + peer_->slot();
        return *peer_;
    }
    UdpTarget target;
    CommContext ctx;

private:
    std::unique_ptr<UdpPeer> peer_;
};

using Operation = std::function<int(CommContext&, const UdpTarget&)>;

// One table row: the single datagram expected, the port it must arrive on, the answer length the
// peer sends back, and the result the operation must return (0 unless given).
struct DatagramCase {
    const char* name;
    Operation run;
    QByteArray expected;
    int port;
    int answer;
    int result = 0;
};

class Datagrams : public UdpProtocol, public testing::WithParamInterface<DatagramCase> {};

TEST_P(Datagrams, SendsTheBytesAndTakesTheAnswer) {
    PeerReply reply;
    reply.length = GetParam().answer;
    UdpPeer& peer = Start(Always(reply));
    ASSERT_TRUE(peer.ok());
    // Exactly one datagram may arrive. Comparing hex text with spaces makes any mismatch readable
    // byte by byte.
    EXPECT_EQ(GetParam().run(ctx, target), GetParam().result);
    const QList<PeerDatagram> got = peer.Received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].port, GetParam().port);
    EXPECT_EQ(got[0].bytes.toHex(' '), GetParam().expected.toHex(' '));
}

// The block used by WriteParams: the guard followed by the listed bytes, expected on the wire
// unchanged.
const QByteArray kBlock = Guard() + Hex("87 44 03 01 00 3F 07 00 40 00 08 000000");

// Command-port requests are 19 bytes padded with 0xAA and expect a 19-byte answer. Brightness
// keeps only the low 8 bits, so 0x110 & 0xFF goes out as 10. Time requests take an offset in
// seconds from the fixed Now (14:05:09 on 7 March 2009). Sixty seconds changes 05 to 06. 36000 s,
// ten hours, gives 00:05 on the 8th. Minus 67 days gives 30 December 2008.
INSTANTIATE_TEST_SUITE_P(
    Cases, Datagrams,
    testing::Values(
        DatagramCase{"Brightness8",
                     [](CommContext& c, const UdpTarget& t) { return UdpSetBrightness(c, t, 8); },
                     Hex("000007 08") + Fill(15), kUdpCommandPort, 19},
        DatagramCase{
            "BrightnessLow8Bits",
            [](CommContext& c, const UdpTarget& t) { return UdpSetBrightness(c, t, 0x110); },
            Hex("000007 10") + Fill(15), kUdpCommandPort, 19},
        DatagramCase{"ScreenOn",
                     [](CommContext& c, const UdpTarget& t) { return UdpScreenPower(c, t, 1); },
                     Hex("000000 40 00000000") + Fill(11), kUdpCommandPort, 19},
        DatagramCase{"ScreenOff",
                     [](CommContext& c, const UdpTarget& t) { return UdpScreenPower(c, t, 0); },
                     Hex("000000 00 00000000") + Fill(11), kUdpCommandPort, 19},
        DatagramCase{"ScheduleNotAtWeekends",
                     [](CommContext& c, const UdpTarget& t) {
                         // Hours and minutes go out with the decimal digits written as hex bytes,
                         // so 7:30 to 22:00 becomes 07 30 22 00. A last argument of 1 gives the
                         // flag byte C0, and 0 gives 80.
                         return UdpSetSchedule(c, t, 7, 30, 22, 0, 1);
                     },
                     Hex("000000 C0 07 30 22 00") + Fill(11), kUdpCommandPort, 19},
        DatagramCase{"ScheduleEveryDay",
                     [](CommContext& c, const UdpTarget& t) {
                         // An end time earlier than the start, 23:59 to 00:05, goes out unchanged
                         // as 23 59 00 05.
                         return UdpSetSchedule(c, t, 23, 59, 0, 5, 0);
                     },
                     Hex("000000 80 23 59 00 05") + Fill(11), kUdpCommandPort, 19},
        DatagramCase{
            "TimeSaturday", [](CommContext& c, const UdpTarget& t) { return UdpSetTime(c, t, 0); },
            Hex("000008") + Fill(5) + Hex("09 05 14 07 03 09 05") + Fill(4), kUdpCommandPort, 19},
        DatagramCase{"TimePlusAMinute",
                     [](CommContext& c, const UdpTarget& t) { return UdpSetTime(c, t, 60); },
                     Hex("000008") + Fill(5) + Hex("09 06 14 07 03 09 05") + Fill(4),
                     kUdpCommandPort, 19},
        DatagramCase{"TimeAcrossMidnight",
                     [](CommContext& c, const UdpTarget& t) { return UdpSetTime(c, t, 36000); },
                     Hex("000008") + Fill(5) + Hex("09 05 00 08 03 09 06") + Fill(4),
                     kUdpCommandPort, 19},
        DatagramCase{
            "TimeBackIntoTheYearBefore",
            [](CommContext& c, const UdpTarget& t) { return UdpSetTime(c, t, -67 * 86400); },
            Hex("000008") + Fill(5) + Hex("09 05 14 30 12 08 01") + Fill(4), kUdpCommandPort, 19},
        DatagramCase{"Network",
                     [](CommContext& c, const UdpTarget& t) {
                         // Network requests go to kUdpNetworkPort with the guard first, then the
                         // port big-endian (11024 is 0x2B10), then the address as four bytes. The
                         // answer must be 10 bytes long.
                         return UdpSetNetwork(c, t, 11024, QStringLiteral("192.168.0.200"));
                     },
                     Guard() + Hex("2B10 C0A800C8"), kUdpNetworkPort, 10},
        DatagramCase{"NetworkShortAddress",
                     [](CommContext& c, const UdpTarget& t) {
                         // The three-part text 10.0.5 is accepted and goes out as 0A 00 00 00,
                         // while the forms in BadIpText send nothing.
                         return UdpSetNetwork(c, t, 11030, QStringLiteral("10.0.5"));
                     },
                     Guard() + Hex("2B16 0A000000"), kUdpNetworkPort, 10},
        DatagramCase{
            "ReadParams",
            [](CommContext& c, const UdpTarget& t) { return UdpReadParams(c, t, nullptr); },
            Marker() + Fill(14), kUdpParamPort, 18, 18},
        DatagramCase{"WriteParams",
                     [](CommContext& c, const UdpTarget& t) {
                         // The block goes out byte for byte on the port passed in, and an 18-byte
                         // answer counts as success.
                         return UdpWriteParams(c, t, kUdpParamPort, kBlock);
                     },
                     kBlock, kUdpParamPort, 18}),
    [](const testing::TestParamInfo<DatagramCase>& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    PeerReply reply;
    int result;
};

class Answers : public UdpProtocol, public testing::WithParamInterface<AnswerCase> {};

// Only the answer's length decides the result. Nineteen bytes of any fill, or after a delay of
// 100, give 0. Eighteen or twenty bytes give -4. No reply, or a reply from another address that
// the receive filter drops, gives -3.
TEST_P(Answers, OnlyTheLengthCounts) {
    UdpPeer& peer = Start(Always(GetParam().reply));
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(UdpSetBrightness(ctx, target, 8), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, Answers,
                         testing::Values(AnswerCase{"NineteenBytes", {19, 0x55, 0, false}, 0},
                                         AnswerCase{"NineteenZeros", {19, 0x00, 0, false}, 0},
                                         AnswerCase{"Late", {19, 0x55, 100, false}, 0},
                                         AnswerCase{"EighteenBytes", {18, 0x55, 0, false}, -4},
                                         AnswerCase{"TwentyBytes", {20, 0x55, 0, false}, -4},
                                         AnswerCase{"Nothing", {-1, 0x55, 0, false}, -3},
                                         AnswerCase{"FromAnotherAddress", {19, 0x55, 0, true}, -3}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.name);
                         });

// Another socket holds the request's local port, so every operation returns -1 before sending
// anything, as the empty Received() shows.
TEST_F(UdpProtocol, LocalPortTakenGivesMinusOne) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    UdpSocket holder(UdpOpen(target.localPort));
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_EQ(UdpSetBrightness(ctx, target, 8), -1);
    EXPECT_EQ(UdpReadParams(ctx, target, nullptr), -1);
    EXPECT_EQ(UdpSendList(ctx, target, 1, 0, 0, {1}, Hex("01")), -1);
    EXPECT_EQ(UdpSendClockRecord(ctx, target, kUdpCommandPort, Hex("01"), 1, 1, 1, 0), -1);
    EXPECT_TRUE(peer.Received().isEmpty());
}

// Given a block pointer, ReadParams copies the 18 answer bytes out unchanged and returns 18.
TEST_F(UdpProtocol, ReadParamsLeavesTheBlock) {
    PeerReply r;
    r.length = 18;
    r.fill = 0x12;
    UdpPeer& peer = Start(Always(r));
    ASSERT_TRUE(peer.ok());
    QByteArray block;
    EXPECT_EQ(UdpReadParams(ctx, target, &block), 18);
    EXPECT_EQ(block, QByteArray(18, 0x12));
}

// ReadParams wants exactly 18 bytes. The first call gets 19 and returns -4. The second gets no
// reply and returns -3.
TEST_F(UdpProtocol, ReadParamsRefusesOtherLengths) {
    UdpPeer& peer = Start([](int index, const PeerDatagram&) {
        PeerReply r;
        r.length = index == 0 ? 19 : -1;
        return r;
    });
    ASSERT_TRUE(peer.ok());
    QByteArray block;
    EXPECT_EQ(UdpReadParams(ctx, target, &block), -4);
    EXPECT_EQ(UdpReadParams(ctx, target, &block), -3);
}

// The default policy answers with 19 bytes, which the network request refuses with -4.
TEST_F(UdpProtocol, NetworkAnswerMustBeTenBytes) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(UdpSetNetwork(ctx, target, 11024, QStringLiteral("192.168.0.200")), -4);
}

class BadIpText : public UdpProtocol, public testing::WithParamInterface<const char*> {};

// Malformed address text fails with -1 before any datagram is sent. WaitForCount(1, 100) being
// false means nothing arrived within 100 ms. The cases include a full-width first digit.
TEST_P(BadIpText, GivesMinusOneAndSendsNothing) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(UdpSetNetwork(ctx, target, 11024, QString::fromUtf8(GetParam())), -1);
    EXPECT_FALSE(peer.WaitForCount(1, 100));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadIpText,
                         testing::Values("192.168.1.x", "192.168.1.", "1..2.3", ".1.2.3",
                                         "1.2.3.4.5", "1.2.3.-4", "１.2.3.4"),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param); });

// Four list blocks of 2, 3, 4 and 5 bytes: one page of two areas.
const QList<int> kLengths{2, 3, 4, 5};
// Four blocks of 2+3+4+5 = 14 bytes in all, cut up in order by kLengths.
const QByteArray kListBytes = Hex("1111 222222 33333333 4444444444");

TEST_F(UdpProtocol, ListGoesOutAsCommandAndNumberedBlocks) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    // One command datagram plus one datagram for each block, five in all, each answered with 19
    // bytes by the default policy.
    EXPECT_EQ(UdpSendList(ctx, target, 1, 1, 2, kLengths, kListBytes), 0);
    const QList<PeerDatagram> got = peer.Received();
    ASSERT_EQ(got.size(), 5);
    // The command carries the list arguments 1, 1, 2 as 01 01 02 and the block count as 0004.
    EXPECT_EQ(got[0].bytes.toHex(' '),
              Hex("000006 010102 000000000000000000 0004 0000").toHex(' '));
    // Each block datagram holds its 1-based index and its length, two bytes each big-endian,
    // followed by the block's bytes.
    EXPECT_EQ(got[1].bytes, Hex("0001 0002 1111"));
    EXPECT_EQ(got[2].bytes, Hex("0002 0003 222222"));
    EXPECT_EQ(got[3].bytes, Hex("0003 0004 33333333"));
    EXPECT_EQ(got[4].bytes, Hex("0004 0005 4444444444"));
    for (const PeerDatagram& d : got)
        EXPECT_EQ(d.port, kUdpCommandPort);
}

struct ListFailure {
    const char* name;
    UdpPeer::Policy policy;
    int result;
    int sent;
};

class ListFailures : public UdpProtocol, public testing::WithParamInterface<ListFailure> {};

// Nothing more may arrive within 100 ms after the failing datagram, and exactly `sent` datagrams
// reached the peer.
TEST_P(ListFailures, StopAtTheFirstFailure) {
    UdpPeer& peer = Start(GetParam().policy);
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(UdpSendList(ctx, target, 1, 1, 2, kLengths, kListBytes), GetParam().result);
    EXPECT_FALSE(peer.WaitForCount(GetParam().sent + 1, 100));
    EXPECT_EQ(peer.Received().size(), GetParam().sent);
}

// Command failures give -3 or -4, as for single requests. At block k, no answer gives -(100k+3)
// and a wrong length gives -(100k+4). For example, block 2 silent gives -203, and block 4 answered
// with 1 byte gives -404. An empty reply also counts as no answer: -403.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFailures,
    testing::Values(ListFailure{"CommandUnanswered", SilentAt(0), -3, 1},
                    ListFailure{"CommandWrongLength", LengthAt(0, 18), -4, 1},
                    ListFailure{"FirstBlockWrongLength", LengthAt(1, 4), -104, 2},
                    ListFailure{"SecondBlockUnanswered", SilentAt(2), -203, 3},
                    ListFailure{"LastBlockWrongLength", LengthAt(4, 1), -404, 5},
                    // An empty datagram is no answer.
                    ListFailure{"LastBlockEmptyAnswer", LengthAt(4, 0), -403, 5}),
    [](const testing::TestParamInfo<ListFailure>& info) { return std::string(info.param.name); });

TEST_F(UdpProtocol, ListBlocksTheFramingCannotCarryAreRefusedBeforeSending) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    // A 4094-byte block is refused as too long, while 4093 bytes pass below and make a 4097-byte
    // datagram: 4 bytes of index and length plus the block.
    EXPECT_EQ(UdpSendList(ctx, target, 1, 0, 1, {4093, 4094}, QByteArray(8187, 'x')),
              kUdpListBlockTooLong);
    // Lengths that sum to 9 or 15 against the 14 bytes given, or a negative length, are refused as
    // inconsistent. All these checks run before any datagram is sent.
    EXPECT_EQ(UdpSendList(ctx, target, 1, 1, 2, {2, 3, 4}, kListBytes), kUdpListBlocksInconsistent);
    EXPECT_EQ(UdpSendList(ctx, target, 1, 1, 2, {2, 3, 4, 6}, kListBytes),
              kUdpListBlocksInconsistent);
    EXPECT_EQ(UdpSendList(ctx, target, 1, 0, 0, {-1}, kListBytes), kUdpListBlocksInconsistent);
    EXPECT_FALSE(peer.WaitForCount(1, 100));

    EXPECT_EQ(UdpSendList(ctx, target, 1, 0, 0, {4093}, QByteArray(4093, 'y')), 0);
    const QList<PeerDatagram> got = peer.Received();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].bytes.size(), 4097);
}

// A digital clock record: 1 field at (8, 16), size byte, colour, font,
// length = text + 12, first picture 3, the text, then the reference time.
QByteArray DigitalRecord(const QByteArray& text, bool withTime) {
    // The prefix is 8 bytes, so the two length bytes sit at offsets 8 and 9. With a 4-byte text,
    // offset 9 holds 4 + 12 = 16.
    QByteArray r = Hex("01 0008 0010 0C 01 00");
    const int length = int(text.size()) + 12;
    r.append(char(length >> 8));
    r.append(char(length & 0xFF));
    r.append(Hex("0003"));
    r.append(text);
    if (withTime)
        r.append(Hex("00 30 12 01 01 09 0000"));
    return r;
}

// The adjustment adds the 8 time bytes to the length, raising offset 9 from 16 to 24, only when
// those bytes follow the text. A second pass over the raised record changes nothing. A record
// without time bytes and the analogue record starting with 41 come back unchanged.
TEST(ClockRecord, RaisesTheLengthOnlyWhenTheTimeBytesFollow) {
    const QByteArray timed = DigitalRecord("%b%H", true);
    QByteArray expected = timed;
    expected[9] = char(16 + 8);
    EXPECT_EQ(UdpAdjustClockRecord(timed), expected);
    EXPECT_EQ(UdpAdjustClockRecord(expected), expected);

    const QByteArray plain = DigitalRecord("%H:%M:%S", false);
    EXPECT_EQ(UdpAdjustClockRecord(plain), plain);
    const QByteArray analogue = Hex("41 0020 0010 000C 02 01 0009 02 02 0006 01 03 0003");
    EXPECT_EQ(UdpAdjustClockRecord(analogue), analogue);
}

TEST_F(UdpProtocol, ClockRecordsFollowOneCommand) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    const QByteArray first = DigitalRecord("%b%H", true);
    const QByteArray second = DigitalRecord("%H", false);
    // Record 1 of 2 sends the command datagram and then its record. Record 2 sends only its
    // record, which makes three datagrams in all.
    EXPECT_EQ(UdpSendClockRecord(ctx, target, kUdpCommandPort, first, 1, 2, 9, 3), 0);
    EXPECT_EQ(UdpSendClockRecord(ctx, target, kUdpCommandPort, second, 2, 2, 9, 3), 0);
    const QList<PeerDatagram> got = peer.Received();
    ASSERT_EQ(got.size(), 3);
    // The command carries the call's 9 and 3 and the record count 0002.
    EXPECT_EQ(got[0].bytes.toHex(' '),
              Hex("00000E01 0009 0003 00000000000000 0002 0000").toHex(' '));
    // The length field says 24 on the network where the serial line says 16.
    QByteArray raised = first;
    raised[9] = char(24);
    // Each record datagram starts with its index and byte count. The first record is 8 + 2 + 2 + 4
    // + 8 = 24 bytes (0x18). The second is 8 + 2 + 2 + 2 = 14 bytes (0x0E).
    EXPECT_EQ(got[1].bytes, Hex("0001 0018") + raised);
    EXPECT_EQ(got[2].bytes, Hex("0002 000E") + second);
}

struct ClockFailure {
    const char* name;
    UdpPeer::Policy policy;
    int result;
    int sent;
};

class ClockFailures : public UdpProtocol, public testing::WithParamInterface<ClockFailure> {};

// Record-stage codes put the kind of failure in the thousands and the datagram index in the units:
// -2001 means record 1 got no answer, -3001 means it got the wrong length.
TEST_P(ClockFailures, EndTheRecord) {
    UdpPeer& peer = Start(GetParam().policy);
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(
        UdpSendClockRecord(ctx, target, kUdpCommandPort, DigitalRecord("%H", false), 1, 1, 1, 0),
        GetParam().result);
    EXPECT_FALSE(peer.WaitForCount(GetParam().sent + 1, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockFailures,
    testing::Values(ClockFailure{"CommandUnanswered", SilentAt(0), -3, 1},
                    ClockFailure{"CommandWrongLength", LengthAt(0, 10), -4, 1},
                    ClockFailure{"RecordUnanswered", SilentAt(1), -2001, 2},
                    ClockFailure{"RecordWrongLength", LengthAt(1, 18), -3001, 2}),
    [](const testing::TestParamInfo<ClockFailure>& info) { return std::string(info.param.name); });

// Every channel stays within 0..255 (x*4 ≤ 252, y*8 ≤ 248, (x^y)*4 ≤ 252). The planes therefore
// differ from pixel to pixel.
QImage TestBitmap() {
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, (x ^ y) * 4));
    return image;
}

TEST_F(UdpProtocol, PictureGoesOutInNumberedChunks) {
    UdpPeer& peer = Start();
    ASSERT_TRUE(peer.ok());
    const QImage image = TestBitmap();
    // One command and then the plane bytes in 512-byte chunks, each answered with 19 bytes.
    EXPECT_EQ(UdpSendPicture(ctx, target, 4, 9, image, 64, 32, 2, 4), 0);
    const QList<PeerDatagram> got = peer.Received();
    // 2560 bytes of five grey planes: five chunks.
    ASSERT_EQ(got.size(), 6);
    // The command carries the width 0x40 = 64, the height 0x20 = 32 and the chunk count 0005.
    EXPECT_EQ(got[0].bytes.toHex(' '),
              Hex("00000E00 0009 0004 0040 0020 000000 0005 0000").toHex(' '));
    const QByteArray planes = BitmapToGreyPlanes(image, 64, 32, 2);
    // Each chunk holds its 1-based index in two bytes, then 0200 (512), then the next 512 bytes of
    // the planes.
    for (int i = 0; i < 5; ++i) {
        QByteArray expected;
        expected.append(char(0));
        expected.append(char(i + 1));
        expected.append(Hex("0200"));
        expected.append(planes.mid(512 * i, 512));
        EXPECT_EQ(got[i + 1].bytes, expected) << "chunk " << i + 1;
    }
}

// With 3 instead of 2, the command announces 0008 chunks. The peer ignores datagram 2, the second
// chunk, so the call returns -2002 and sends no third chunk.
TEST_F(UdpProtocol, PictureWhoseSecondChunkIsNotAnsweredStops) {
    UdpPeer& peer = Start(SilentAt(2));
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(UdpSendPicture(ctx, target, 1, 1, TestBitmap(), 64, 32, 2, 3), -2002);
    EXPECT_FALSE(peer.WaitForCount(4, 200));
    const QList<PeerDatagram> got = peer.Received();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].bytes.mid(15, 2), Hex("0008"));
    EXPECT_EQ(got[2].bytes.left(4), Hex("0002 0200"));
}

// A wrong command answer gives -4, and a wrong answer to chunk 1 gives -3001. An empty image of 0
// × 0 returns kUdpPictureNotConverted.
TEST_F(UdpProtocol, PictureFailureCodes) {
    {
        UdpPeer& peer = Start(LengthAt(0, 20));
        ASSERT_TRUE(peer.ok());
        EXPECT_EQ(UdpSendPicture(ctx, target, 1, 1, TestBitmap(), 64, 32, 1, 2), -4);
    }
    {
        UdpPeer& peer = Start(LengthAt(1, 20));
        ASSERT_TRUE(peer.ok());
        EXPECT_EQ(UdpSendPicture(ctx, target, 1, 1, TestBitmap(), 64, 32, 1, 2), -3001);
    }
    EXPECT_EQ(UdpSendPicture(ctx, target, 1, 1, QImage(), 0, 0, 1, 2), kUdpPictureNotConverted);
}

} // namespace
