// The link of a screen: chosen once from the screen and the settings, with
// the wait times its own.
#include "comm/comsenddata.h"
#include "comm/failuretext.h"
#include "comm/link.h"
#include "comm/protocolconstants.h"
#include "comm/udpsenddata.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "support/udppeer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace quorlin {
namespace {

using test::PeerReply;
using test::UdpPeer;

// Builds a screen whose send mode alone picks the link: this test opens mode 0 as a serial link
// and mode 1 as a network link, and each link reads only its own fields from the rest.
TScrParam Screen(int mode) {
    TScrParam s;
    s.SendParam.ScrSendMode = mode;
    s.SendParam.ScrIP = QStringLiteral("127.0.0.5");
    s.SendParam.ScrPort = 21500;
    s.SendParam.ScrComPort = 2;
    s.SendParam.ScrBps = 19200;
    s.SendParam.ScrAddress = 7;
    return s;
}

TEST(OpenLink, ChoosesByTheScreenAndReadsTheSettingsOnce) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    // The screen's COM port 2 is looked up under the key Com2, so the serial link describes itself
    // by the device written here, /dev/ttyTEST2.
    ASSERT_TRUE(WriteProfileString(ini, CodePage::Gbk, QStringLiteral("ComPorts"),
                                   QStringLiteral("Com2"), QStringLiteral("/dev/ttyTEST2")));
    LinkCounters counters;
    CommContext ctx;
    ctx.SettingsFile = ini;
    ctx.Counters = &counters;
    // Each link kind gets a different wait, so each expectation below shows which one a link took:
    // 700 for serial, 400 for network commands and 900 for network pictures.
    ctx.ComWaitTime = 700;
    ctx.UdpWaitTime = 400;
    ctx.PictureUdpWaitTime = 900;

    const std::unique_ptr<Link> serial = OpenLink(Screen(0), ctx);
    // A second open with the same context: the counters below show three links opened but the
    // settings file read only once.
    const std::unique_ptr<Link> again = OpenLink(Screen(0), ctx);
    const std::unique_ptr<Link> udp = OpenLink(Screen(1), ctx);
    EXPECT_EQ(serial->Describe(), QStringLiteral("/dev/ttyTEST2 at 19200 baud, address 7"));
    EXPECT_EQ(serial->WaitMs(), 700);
    EXPECT_EQ(udp->Describe(), QStringLiteral("127.0.0.5 from local port 21500"));
    EXPECT_EQ(udp->WaitMs(), 400);
    ASSERT_NE(dynamic_cast<UdpLink*>(udp.get()), nullptr);
    EXPECT_EQ(static_cast<UdpLink*>(udp.get())->PictureWaitMs(), 900);
    EXPECT_EQ(counters.linksOpened.load(), 3);
    EXPECT_EQ(counters.settingsReads.load(), 1);

    // While an export runs, every screen writes the serial protocol's bytes
    // into the export files, whatever its own link.
    ctx.usb.SetUsbFolder(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(ctx.usb.SetUsbMode(true));
    // With a fixed clock, the time record written to the export file can be rebuilt exactly in the
    // expected bytes.
    const QDateTime at(QDate(2009, 3, 7), QTime(14, 5, 9));
    ctx.Now = [at] { return at; };
    // Mode 1 gives a network link elsewhere, but with the export on it gives the file link.
    const std::unique_ptr<Link> usb = OpenLink(Screen(1), ctx);
    EXPECT_EQ(usb->Describe(), QStringLiteral("USB files in %1/").arg(dir.path()));
    EXPECT_EQ(usb->SetTime(ctx, 0), 0);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    QFile list(dir.filePath(QStringLiteral("liebiao.qnu")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The export file holds what a serial link with address 7 would send: the wake-up frame, the
    // time command's header and the data frame carrying the fixed time.
    EXPECT_EQ(list.readAll(),
              WakeUpFrame(7) + CommandHeader(7, CmdTime, 1) + DataFrame(1, TimeData(at)));
}

TEST(UdpLink, CommandReachesTheController) {
    UdpPeer peer;
    ASSERT_TRUE(peer.ok());
    CommContext ctx;
    UdpTarget t;
    t.ip = peer.address();
    // The local port is 23500 plus the peer's slot, apart from the 23600 base of the wait tests
    // below.
    t.localPort = 23500 + peer.slot();
    UdpLink link(t, 1000, 1000);
    EXPECT_EQ(link.Power(ctx, true), 0);
    ASSERT_EQ(peer.Received().size(), 1);
    // The controller got exactly one datagram, the power command as the network protocol builds
    // it.
    EXPECT_EQ(peer.Received()[0].bytes, UdpPowerDatagram(1));
}

// One wait case: the two waits the link is made with, which operation runs, and the wait the
// failure should report.
struct WaitCase {
    const char* name;
    int commandWait;
    int pictureWait;
    bool picture;
    int expected;
};

class LinkWait : public testing::TestWithParam<WaitCase> {};

// A silent controller: the failure names the wait that ran out, the link's
// own, and the context's working wait is as it was.
TEST_P(LinkWait, IsTheLinksOwn) {
    const WaitCase& c = GetParam();
    UdpPeer peer([](int, const test::PeerDatagram&) { return PeerReply{-1}; });
    ASSERT_TRUE(peer.ok());
    CommContext ctx;
    ctx.UdpWaitTime = 2000;
    UdpTarget t;
    t.ip = peer.address();
    t.localPort = 23600 + peer.slot();
    UdpLink link(t, c.commandWait, c.pictureWait);
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Any 64 x 32 image will do, because no answer ever comes for it.
    const int r = c.picture ? link.SendPicture(ctx, picture, 1, 2, 1, 1) : link.Power(ctx, true);
    EXPECT_LT(r, 0);
    EXPECT_EQ(ctx.LastFailure.kind, FailureKind::NoAnswer);
    EXPECT_EQ(ctx.LastFailure.waitMs, c.expected);
    EXPECT_EQ(ctx.UdpWaitTime, 2000);
}

// Command and Picture each report the wait of the operation that ran (150), never the other one
// (900). ShortRaised makes a link with 20 ms waits and expects 100 ms to be reported.
INSTANTIATE_TEST_SUITE_P(Waits, LinkWait,
                         testing::Values(WaitCase{"Command", 150, 900, false, 150},
                                         WaitCase{"Picture", 900, 150, true, 150},
                                         WaitCase{"ShortRaised", 20, 20, false, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorlin
