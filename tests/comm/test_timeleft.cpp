// The time left of a send from what it measured, and the estimate that
// stands in before the first answer.
#include "comm/link.h"
#include "comm/sendestimate.h"

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

struct LeftCase {
    const char* name;
    SendPace pace;
    qint64 msLeft;
};

class TimeLeft : public testing::TestWithParam<LeftCase> {};

TEST_P(TimeLeft, FollowsTheMeasuredRate) {
    EXPECT_EQ(MeasuredMsLeft(GetParam().pace), GetParam().msLeft);
}

// SendPace: bytes done, bytes in all, elapsed ms, transfers answered, estimate ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLeft,
    testing::Values(
        LeftCase{"NothingAnsweredTakesTheEstimate", {0, 16000, 300, 0, 16000}, 16000},
        LeftCase{"NothingAnsweredNoEstimateIsUnknown", {0, 16000, 300, 0, -1}, -1},
        // A 16 s send whose estimate said 1 s: the first quarter took 4 s.
        LeftCase{"MeasuredRateOverridesAShortEstimate", {4000, 16000, 4000, 1, 1000}, 12000},
        LeftCase{"HalfwayTakesAsLongAgain", {8000, 16000, 8000, 5, 1000}, 8000},
        LeftCase{"SlowAnswersMeanMoreLeft", {1000, 4000, 3000, 1, 500}, 9000},
        LeftCase{"AllDoneLeavesNothing", {16000, 16000, 16000, 9, 1000}, 0},
        LeftCase{"MoreThanEstimatedLeavesNothing", {17000, 16000, 16000, 9, 1000}, 0},
        // A failed first transfer measured nothing.
        LeftCase{"AnswerWithoutBytesTakesTheEstimate", {0, 16000, 2000, 1, 5000}, 5000}),
    [](const testing::TestParamInfo<LeftCase>& i) { return std::string(i.param.name); });

// The network link prices every datagram and its answer, within the waits
// it was given; the serial line its baud rate.
TEST(LinkEstimate, NetworkDatagramsTakeTimeAndTheSerialLineItsBaud) {
    SendEstimate e;
    e.bytes = 3 * (19 + 2 * 4096) + 19 + 200;
    e.answers = 3 * 3 + 2;
    e.pictureAnswers = 3 * 3;

    UdpTarget udp;
    udp.ip = QStringLiteral("127.0.28.1");
    SendEstimate net = e;
    UdpLink(udp, 2000, 3000).EstimateTime(net, 4);
    EXPECT_TRUE(net.network);
    EXPECT_GE(net.Milliseconds(), 100) << net.Milliseconds();
    EXPECT_EQ(net.worstMs, net.lineMs + 9 * 3000 + 2 * 2000);
    // An answer never takes longer than its wait.
    SendEstimate quick = e;
    UdpLink(udp, 100, 100).EstimateTime(quick, 4);
    EXPECT_LE(quick.Milliseconds(), quick.worstMs);

    SerialTarget serial;
    serial.baud = 9600;
    SendEstimate line = e;
    SerialLink(serial, 2000).EstimateTime(line, 4);
    EXPECT_FALSE(line.network);
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.lineMs, e.bytes * 10 * 1000 / 9600);
}

} // namespace
