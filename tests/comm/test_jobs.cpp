/*
 * Tests send jobs and their failure texts against a UDP peer that records each datagram and
 * answers as a per-index callback says. NetworkSession builds a one-screen project pointing at
 * that peer. TakeSendSnapshot copies the project with the comm settings and an optional cancel
 * flag, and RunSendJob sends that copy, reporting status lines and progress through callbacks.
 * Pictures are counted from what the peer received, and failures come back as a CommFailure that
 * DescribeFailure turns into text per language.
 */
#include "comm/failuretext.h"
#include "comm/transmission.h"
#include "support/testmain.h"
#include "support/udppeer.h"

#include "lang/labeltables.h"
#include "render/fontmap.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {
namespace {

using test::PeerDatagram;
using test::PeerReply;
using test::UdpPeer;

// A group of `pages` pages, each one 64 x 32 text area, and one screen on
// the network at `peer`.
Session NetworkSession(const UdpPeer& peer, int pages) {
    TGroupParam g;
    g.GroupName = QStringLiteral("G1");
    g.width = 64;
    g.height = 32;
    // Each page holds one area with one item filling the whole 64 x 32 screen. The tests count one
    // picture per page.
    for (int p = 0; p < pages; ++p) {
        TPageParam page;
        page.pagename = QStringLiteral("Page%1").arg(p + 1);
        page.showtime = 10;
        TItemScrParam area;
        area.Width = 64;
        area.Height = 32;
        TItemParam item;
        item.ItemType = 1;
        item.Width = 64;
        item.Height = 32;
        item.ShowMode = 1;
        area.items.append(item);
        page.areas.append(area);
        g.pages.append(page);
    }
    TScrParam scr;
    scr.ScrName = QStringLiteral("S1");
    scr.CardParam.ScrWidth = 64;
    scr.CardParam.ScrHeight = 32;
    // Mode 1 with the peer's address. ScrPort is 23000 plus the peer's slot, and the bind test
    // below shows the send binds this port locally.
    scr.SendParam.ScrSendMode = 1;
    scr.SendParam.ScrIP = peer.address();
    scr.SendParam.ScrPort = 23000 + peer.slot();
    g.screens.append(scr);
    Session s;
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    s.project.groups = {g};
    s.cursor.CurGroup = 0;
    s.cursor.CurScreen = 0;
    return s;
}

bool IsPictureCommand(const PeerDatagram& d) {
    // Matches one command shape by its 19-byte length and its bytes 2 and 3. Only datagrams of
    // this shape count as pictures.
    return d.bytes.size() == 19 && d.bytes[2] == 0x0E && d.bytes[3] == 0;
}

int PictureCommands(const UdpPeer& peer) {
    int n = 0;
    for (const PeerDatagram& d : peer.Received())
        n += IsPictureCommand(d) ? 1 : 0;
    return n;
}

TEST(SendJob, CancelStopsBeforeTheNextPicture) {
    UdpPeer peer;
    ASSERT_TRUE(peer.ok());
    Session live = NetworkSession(peer, 6);
    CommContext ctx;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 1000;
    std::atomic<bool> cancel{false};
    // The snapshot keeps the address of cancel, so setting it inside the progress callback reaches
    // the running job.
    auto snap = TakeSendSnapshot(live, ctx, &cancel);
    QStringList statuses;
    const SendJobResult r = RunSendJob(
        *snap, SendKind::Screen, [&](const QString& t) { statuses.append(t); },
        [&](const JobProgress& p) {
            // Raised while picture 3 is reported, so three picture commands reach the peer and
            // picture 4 is the one named as failed.
            if (p.picture == 3)
                cancel = true;
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.outcome.code, kResultCancelled);
    EXPECT_EQ(r.outcome.status, QStringLiteral("cancelled"));
    ASSERT_EQ(r.sendStatus.size(), 1);
    EXPECT_EQ(r.sendStatus[0], QStringLiteral("G1  S1 picture 4 failed: cancelled"));
    EXPECT_EQ(PictureCommands(peer), 3);
    EXPECT_EQ(r.failure.kind, FailureKind::Cancelled);
}

TEST(SendJob, ProgressCountsPicturesBytesAndTimeLeft) {
    UdpPeer peer;
    ASSERT_TRUE(peer.ok());
    Session live = NetworkSession(peer, 3);
    CommContext ctx;
    std::atomic<bool> cancel{false};
    auto snap = TakeSendSnapshot(live, ctx, &cancel);
    QList<JobProgress> seen;
    const SendJobResult r =
        RunSendJob(*snap, SendKind::Screen, {}, [&](const JobProgress& p) { seen.append(p); });
    ASSERT_TRUE(r.outcome.ok()) << r.outcome.status.toStdString();
    // One report per picture, counting pictures 1 to 3 of 3. Bytes sent rise each time, and the
    // byte total equals EstimateSend's estimate for the snapshot.
    ASSERT_EQ(seen.size(), 3);
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].picture, i + 1);
        EXPECT_EQ(seen[i].total, 3);
        EXPECT_EQ(seen[i].screenIndex, 1);
        EXPECT_EQ(seen[i].screenCount, 1);
        EXPECT_GE(seen[i].msLeft, 0);
        if (i > 0) {
            EXPECT_GT(seen[i].bytesSent, seen[i - 1].bytesSent);
        }
    }
    // The list follows the pictures, so the estimate is a little larger.
    EXPECT_LT(seen.back().bytesSent, seen.back().bytesTotal);
    EXPECT_EQ(seen.back().bytesTotal, EstimateSend(snap->session, snap->comm, 0, 0, false).bytes);
}

TEST(SendJob, EditsAfterTheSnapshotDoNotReachTheSend) {
    UdpPeer peer;
    ASSERT_TRUE(peer.ok());
    Session live = NetworkSession(peer, 2);
    // Set before the snapshot, so the copy and the live item start with the same count of 5.
    live.project.groups[0].pages[0].areas[0].items[0].txtPageCount = 5;
    CommContext ctx;
    auto snap = TakeSendSnapshot(live, ctx, nullptr);
    // The operator deletes a page while the send runs.
    live.project.groups[0].pages.remove(1);
    live.project.groups[0].pages[0].areas[0].items[0].text = QStringLiteral("edited");
    const SendJobResult r = RunSendJob(*snap, SendKind::Screen, {}, {});
    ASSERT_TRUE(r.outcome.ok());
    // Two picture commands go out, matching the snapshot's two pages, not the one page left live.
    EXPECT_EQ(PictureCommands(peer), 2);
    TakeRecountedFrames(live.project, snap->session.project);
    // The edited item keeps its own count; an unchanged one takes the new.
    EXPECT_EQ(live.project.groups[0].pages[0].areas[0].items[0].txtPageCount, 5);
    // A fresh one-page session whose first item has no edited text takes the snapshot's recounted
    // value, which must be 0.
    Session again = NetworkSession(peer, 1);
    again.project.groups[0].pages[0].areas[0].items[0].txtPageCount = 5;
    TakeRecountedFrames(again.project, snap->session.project);
    EXPECT_EQ(again.project.groups[0].pages[0].areas[0].items[0].txtPageCount, 0);
}

// ---------------------------------------------------------------------------
// Failure reasons in words.

struct ReasonCase {
    const char* name;
    // How the controller answers datagram `index`.
    PeerReply (*reply)(int index);
    const char* reason; // %1 the controller's address
};

class SendReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(SendReason, NamesWhatWasExpectedAndWhatCame) {
    const ReasonCase& c = GetParam();
    // Each datagram is answered by the case's reply for its index. Going by the expected texts,
    // PeerReply{-1} gives no answer and PeerReply{n} gives an n-byte answer.
    UdpPeer peer([&c](int index, const PeerDatagram&) { return c.reply(index); });
    ASSERT_TRUE(peer.ok());
    Session live = NetworkSession(peer, 1);
    CommContext ctx;
    // This 100 ms wait appears in the no-answer texts.
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = 100;
    auto snap = TakeSendSnapshot(live, ctx, nullptr);
    const SendJobResult r = RunSendJob(*snap, SendKind::Plan, {}, {});
    EXPECT_FALSE(r.outcome.ok());
    const QString reason = QString::fromLatin1(c.reason).arg(peer.address());
    EXPECT_EQ(DescribeFailure(r.failure, 1), reason);
    EXPECT_EQ(r.outcome.status, QStringLiteral("Data send failed: ") + reason);
}

// Silence after index 0 is reported as frame 1, and a 4-byte answer at index 2 as frame 2. The
// controller's port appears as 11026.
INSTANTIATE_TEST_SUITE_P(
    Answers, SendReason,
    testing::Values(
        ReasonCase{"Silent", [](int) { return PeerReply{-1}; },
                   "no answer from %1:11026 within 100 ms"},
        ReasonCase{"OneByte", [](int) { return PeerReply{1}; }, "answer 1 byte, 19 expected"},
        ReasonCase{"SilentOnFirstBlock", [](int i) { return i == 0 ? PeerReply{} : PeerReply{-1}; },
                   "no answer from %1:11026 within 100 ms (frame 1)"},
        ReasonCase{"ShortOnSecondBlock", [](int i) { return i == 2 ? PeerReply{4} : PeerReply{}; },
                   "answer 4 bytes, 19 expected (frame 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendReason, LocalPortHeldByAnotherProgram) {
    UdpPeer peer;
    ASSERT_TRUE(peer.ok());
    Session live = NetworkSession(peer, 1);
    // The screen's ScrPort is bound on any address beforehand, so the send's own bind fails. The
    // failure names that port, and the status line reports picture 1 failed.
    const int port = live.project.groups[0].screens[0].SendParam.ScrPort;
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    CommContext ctx;
    auto snap = TakeSendSnapshot(live, ctx, nullptr);
    const SendJobResult r = RunSendJob(*snap, SendKind::Screen, {}, {});
    ::close(holder);
    EXPECT_EQ(
        DescribeFailure(r.failure, 1),
        QStringLiteral("local port %1 cannot be bound (another program may hold it)").arg(port));
    ASSERT_EQ(r.sendStatus.size(), 1);
    EXPECT_TRUE(r.sendStatus[0].startsWith(QStringLiteral("G1  S1 picture 1 failed: ")));
}

TEST(FailureText, EveryKindReadsInEveryLanguage) {
    // One failure of each listed kind, with the extra fields some kinds take, such as an address
    // and a wait in milliseconds for NoAnswer.
    const CommFailure all[] = {
        {FailureKind::Cancelled},
        {FailureKind::NoAnswer, QStringLiteral("127.0.0.2:11026"), 3000},
        {FailureKind::AnswerLength, {}, 0, 3, 19, 7},
        {FailureKind::WrongAnswer, QStringLiteral("/dev/pts/3")},
        {FailureKind::PortVanished, QStringLiteral("/dev/ttyUSB0")},
        {FailureKind::PortOpen, QStringLiteral("/dev/ttyUSB0")},
        {FailureKind::Bind, QStringLiteral("11024")},
        {FailureKind::SendFailed, QStringLiteral("127.0.0.2:11026")},
        {FailureKind::UsbWrite},
    };
    // Every text in languages 0 to 2 must be non-empty and contain no %, so every placeholder has
    // been filled.
    for (const CommFailure& f : all)
        for (int lang : {0, 1, 2}) {
            const QString t = DescribeFailure(f, lang);
            EXPECT_FALSE(t.isEmpty());
            EXPECT_FALSE(t.contains(QLatin1Char('%'))) << t.toStdString();
        }
    EXPECT_EQ(DescribeFailure({FailureKind::PortVanished, QStringLiteral("/dev/ttyUSB0")}, 1),
              QStringLiteral("port /dev/ttyUSB0 vanished"));
    // A default CommFailure describes as empty text.
    EXPECT_TRUE(DescribeFailure({}, 1).isEmpty());
}

} // namespace
} // namespace quorlin

// Runs under a GUI application with kLedFonts passed to the test program.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
