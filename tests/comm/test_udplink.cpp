/*
 * Tests the UDP socket layer over loopback: binding and closing a socket, the result codes of
 * UdpSend, turning address text into a number, and how long UdpReceiveWait waits and which senders
 * it takes. The UdpWait fixture binds one free port for each test. Each wait test sends datagrams
 * to that port from chosen 127.0.0.x addresses through SendFromLoopback and times the call with
 * steady_clock. The checked intervals are wall-clock times with wide upper limits.
 */
#include "comm/commcontext.h"
#include "comm/udpsocketunit.h"
#include "support/udppeer.h"
#include "testnames.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>

using namespace quorlin;
using quorlin::test::SendFromLoopback;

namespace {

using Clock = std::chrono::steady_clock;

// Truncates to whole milliseconds, so a wait of 99.9 ms reads as 99. That is why the lower bounds
// below sit one under the wait time.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits until the socket holds a datagram, so a test starts with it queued.
bool Queued(int sock) {
    // Polls only for readability and gives up after two seconds. False means the datagram never
    // arrived, so the test stops instead of timing a receive that could not succeed.
    pollfd p{sock, POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

} // namespace

// Here -3 means the port is already bound. Leaving the inner scope destroys the UdpSocket, which
// must close the handle, or the second open of 21101 below would also give -3.
TEST(UdpOpen, BindsAndGivesThePortBackOnClose) {
    {
        UdpSocket s(UdpOpen(21101));
        ASSERT_TRUE(s.IsOpen());
        EXPECT_EQ(UdpOpen(21101), -3);
    }
    UdpSocket again(UdpOpen(21101));
    EXPECT_TRUE(again.IsOpen());
    // release() takes the handle out of the wrapper, so UdpClose closes it exactly once and
    // reports 0 for success.
    EXPECT_EQ(UdpClose(again.release()), 0);
}

TEST(UdpOpen, PortOutsideTheRangeFailsToBind) {
    // Ports outside 0..65535 give the same -3 as a port that is taken.
    EXPECT_EQ(UdpOpen(70000), -3);
    EXPECT_EQ(UdpOpen(-1), -3);
}

TEST(UdpSend, ResultCodes) {
    UdpSocket s(UdpOpen(21102));
    ASSERT_TRUE(s.IsOpen());
    // Succeeds even though nothing listens on 21199, because a UDP send does not learn whether
    // anyone received it.
    EXPECT_EQ(UdpSend(s.handle(), QStringLiteral("127.0.0.11"), 21199, QByteArray(19, 'x')), 0);
    EXPECT_EQ(UdpSend(-2, QStringLiteral("127.0.0.11"), 21199, QByteArray(19, 'x')), -1);
    // A bad handle, port 65536 and unreadable address text all give -1. Only an oversize payload
    // gives -2.
    EXPECT_EQ(UdpSend(s.handle(), QStringLiteral("127.0.0.11"), 65536, QByteArray(19, 'x')), -1);
    // A mistyped address never becomes the limited broadcast.
    for (const char* bad : {"999.999.999.999", "127.0.0.x", ""})
        EXPECT_EQ(UdpSend(s.handle(), QString::fromLatin1(bad), 21199, QByteArray(19, 'x')), -1)
            << bad;
    // Larger than any datagram can be.
    EXPECT_EQ(UdpSend(s.handle(), QStringLiteral("127.0.0.11"), 21199, QByteArray(70000, 'x')), -2);
}

// One row: address text, the number UdpAddressFromText must return, and whether the text counts as
// a broadcast destination.
struct AddressCase {
    const char* text;
    std::uint32_t address;
    bool broadcast;
};

class AddressText : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressText, ConvertsAsTheSocketsInterface) {
    const QString text = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(UdpAddressFromText(text), GetParam().address);
    EXPECT_EQ(IsBroadcastDestination(text), GetParam().broadcast);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressText,
                         testing::Values(AddressCase{"127.0.0.21", 0x7F000015u, false},
                                         AddressCase{"192.168.0.50", 0xC0A80032u, false},
                                         AddressCase{"192.168.0.255", 0xC0A800FFu, true},
                                         AddressCase{"255.255.255.255", 0xFFFFFFFFu, true},
                                         AddressCase{"192.168.1.x", 0xFFFFFFFFu, true},
                                         AddressCase{"not an address", 0xFFFFFFFFu, true},
                                         AddressCase{"", 0xFFFFFFFFu, true}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

class UdpWait : public testing::Test {
protected:
    // The first free port of a range, held for the whole test, so that test
    // processes running side by side do not meet.
    void SetUp() override {
        // Tries 21110 up to 21189 and stops at the first port that opens.
        for (port = 21110; port < 21190 && !sock.IsOpen(); ++port)
            sock = UdpSocket(UdpOpen(port));
        // The loop's ++port runs once more after the open that succeeds. Starting from a free
        // 21110, port ends at 21111 and steps back to 21110. If every port fails, the assertion
        // below ends the test.
        --port;
        ASSERT_TRUE(sock.IsOpen());
    }
    int port = 0;
    // UdpReceiveWait reads ctx.UdpWaitTime and may write a corrected value back.
    CommContext ctx;
    UdpSocket sock;
    QByteArray buffer;
};

// A wait time of 0 is raised to 100 ms and stored in ctx, so later waits also last 100 ms.
TEST_F(UdpWait, WaitTimeZeroWaitsAtLeastOneHundredAndKeepsIt) {
    ctx.UdpWaitTime = 0;
    const auto start = Clock::now();
    // -1 means nothing acceptable arrived before the wait ran out.
    EXPECT_EQ(UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.12"), &buffer, 4096), -1);
    EXPECT_GE(MsSince(start), 99);
    EXPECT_LT(MsSince(start), 1100);
    EXPECT_EQ(ctx.UdpWaitTime, 100);
}

TEST_F(UdpWait, NobodyAnsweringEndsAfterTheWaitTime) {
    ctx.UdpWaitTime = 300;
    const auto start = Clock::now();
    EXPECT_EQ(UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.12"), &buffer, 4096), -1);
    EXPECT_GE(MsSince(start), 299);
    EXPECT_LT(MsSince(start), 1300);
    EXPECT_EQ(ctx.UdpWaitTime, 300);
}

TEST_F(UdpWait, WaitingDatagramComesBackAtOnceAndTheFirstOfTwoWins) {
    ctx.UdpWaitTime = 5000;
    ASSERT_TRUE(SendFromLoopback("127.0.0.13", port, QByteArray(19, 'a')));
    ASSERT_TRUE(SendFromLoopback("127.0.0.13", port, QByteArray(7, 'b')));
    // Waiting until the datagram is queued means the timer measures only the receive, not the
    // delivery.
    ASSERT_TRUE(Queued(sock.handle()));
    const auto start = Clock::now();
    std::uint32_t sender = 0;
    EXPECT_EQ(
        UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.13"), &buffer, 4096, &sender),
        19);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(buffer, QByteArray(19, 'a'));
    EXPECT_EQ(sender, 0x7F00000Du);
}

TEST_F(UdpWait, StoresNoMoreThanTheCapacity) {
    ASSERT_TRUE(SendFromLoopback("127.0.0.14", port, QByteArray(30, 'c')));
    // Returns the full datagram length, 30, but stores only the capacity, 8 bytes. A caller sees
    // truncation by comparing the result with the capacity.
    EXPECT_EQ(UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.14"), &buffer, 8), 30);
    EXPECT_EQ(buffer, QByteArray(8, 'c'));
}

// A datagram from the wrong address is read and thrown away. The first call ends with -1 after 300
// ms. In the second call the foreign datagram is queued ahead of the expected one, yet the call
// still returns the 5 bytes from 127.0.0.15.
TEST_F(UdpWait, AnswersFromAnotherAddressAreDropped) {
    ctx.UdpWaitTime = 300;
    ASSERT_TRUE(SendFromLoopback("127.0.0.99", port, QByteArray(19, 'f')));
    ASSERT_TRUE(Queued(sock.handle()));
    EXPECT_EQ(UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.15"), &buffer, 4096), -1);

    ASSERT_TRUE(SendFromLoopback("127.0.0.99", port, QByteArray(19, 'f')));
    ASSERT_TRUE(SendFromLoopback("127.0.0.15", port, QByteArray(5, 'g')));
    EXPECT_EQ(UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.15"), &buffer, 4096), 5);
    EXPECT_EQ(buffer, QByteArray(5, 'g'));
}

TEST_F(UdpWait, ABroadcastDestinationTakesAnySender) {
    ASSERT_TRUE(SendFromLoopback("127.0.0.99", port, QByteArray(19, 'h')));
    std::uint32_t sender = 0;
    EXPECT_EQ(
        UdpReceiveWait(ctx, sock.handle(), QStringLiteral("127.0.0.255"), &buffer, 4096, &sender),
        19);
    EXPECT_EQ(sender, 0x7F000063u);
}

TEST_F(UdpWait, NothingWaitingReceivesNothing) {
    // UdpReceive does not wait: with an empty queue it returns zero or a negative code instead of
    // blocking.
    EXPECT_LE(UdpReceive(sock.handle(), &buffer, 4096), 0);
}
