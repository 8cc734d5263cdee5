/*
 * Tests for the send pipeline. PictureNumbers gives every shown frame and clock set a picture
 * number. ItemEntries and BuildProgrammeList turn a group into byte-exact list blocks from those
 * numbers. The send commands check the group, then write frames to a pseudo-terminal or datagrams
 * to a local UDP peer, which the tests read back. EstimateSend counts the bytes such a send would
 * take. The helpers build 64 x 32 groups, so the expected bytes stay short and each value in them
 * can be traced to one setting.
 */
#include "comm/comsenddata.h"
#include "comm/programmelist.h"
#include "comm/transmission.h"
#include "comm/udpsenddata.h"
#include "support/ptypeer.h"
#include "support/udppeer.h"

#include "lang/labeltables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace quorlin {
namespace {

using test::PeerDatagram;
using test::PtyFrame;
using test::PtyPeer;
using test::UdpPeer;

// Lets expected bytes be written as spaced hex; fromHex skips the spaces, so fields can be grouped
// for reading.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // An unreadable file gives a marker instead of an empty array, so a missing export fails the
    // size check instead of passing as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TItemParam Item(int frames, int showMode = 1, int type = 1) {
    TItemParam item;
    item.ItemType = type;
    item.Width = 64;
    item.Height = 32;
    // The count is stored as frames less one, so Item(3) is an item of three frames.
    item.txtPageCount = frames - 1;
    item.ShowMode = showMode;
    return item;
}

// The item type 2 and the .Gif path make an animation; the flags choose which frames are sent and
// the times give each frame's stay.
TItemParam Animation(int frames, const char* flags, const char* times, int showMode = 1) {
    TItemParam item = Item(frames, showMode, 2);
    item.text = QStringLiteral("/pictures/Anim.Gif");
    item.GifFrameStr = QLatin1String(flags);
    item.GifFrameTime = QLatin1String(times);
    return item;
}

TClockFieldPage DigitalClock(int left, const char* format) {
    TClockFieldPage f;
    f.ClockClass = 0;
    f.left = left;
    f.width = 40;
    f.height = 16;
    f.color = 2;
    f.text = QLatin1String(format);
    return f;
}

using Area = QList<TItemParam>;
using Page = QList<Area>;

// A group of 64 x 32 pages; every area is 64 x 32 unless the test changes it.
TGroupParam Group(const QList<Page>& pages) {
    TGroupParam g;
    g.GroupName = QStringLiteral("g");
    g.width = 64;
    g.height = 32;
    for (int p = 0; p < pages.size(); ++p) {
        TPageParam page;
        page.pagename = QStringLiteral("Page%1").arg(p + 1);
        // The page's stay of 10 is what appears as 000A in the list headers below.
        page.showtime = 10;
        for (const Area& items : pages[p]) {
            TItemScrParam area;
            area.Width = 64;
            area.Height = 32;
            for (const TItemParam& item : items)
                area.items.append(item);
            page.areas.append(area);
        }
        g.pages.append(page);
    }
    return g;
}

// The example group: a text of 3 sub-pages and a 4-frame animation using
// frames 1, 3 and 4, optionally with two clock fields on the text.
TGroupParam ExampleGroup(bool withClocks) {
    TItemParam text = Item(3);
    if (withClocks) {
        text.clocks.append(DigitalClock(0, "%h:%m"));
        text.clocks.append(DigitalClock(8, "%c%y-%M-%d"));
    }
    // Pictures are numbered text first: the text takes 1 to 3, and animation frames 1, 3 and 4
    // take 4 to 6, which PictureNumbers checks.
    return Group({{{text, Animation(4, "1,0,1,1", "100,100,100,100")}}});
}

TEST(PictureNumbers, TextThenUsedAnimationFrames) {
    const PictureNumbers n(ExampleGroup(false));
    EXPECT_EQ(n.Total(), 6);
    QList<std::pair<int, int>> sent; // item, frame
    for (const PictureNumbers::Picture& p : n.Pictures())
        sent.append({p.item, p.frame});
    // Only used frames get a picture, so animation frame 1 is missing from the list.
    EXPECT_EQ(sent, (QList<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {1, 3}}));
    EXPECT_EQ(n.Number(0, 0, 0, 2), 3);
    EXPECT_EQ(n.Number(0, 0, 1, 0), 4);
    // The unused frame shares the number of the next used one.
    EXPECT_EQ(n.Number(0, 0, 1, 1), 5);
    EXPECT_EQ(n.Number(0, 0, 1, 3), 6);
    // With no clock fields, the clock-set frame, a frame past the end (1, 4) and a page that does
    // not exist (1) all come out as 6, the last number.
    EXPECT_EQ(n.Number(0, 0, 0, PictureNumbers::kClockSetFrame), 6);
    EXPECT_EQ(n.Number(0, 0, 1, 4), 6);
    EXPECT_EQ(n.Number(0, 1, 0, 0), 6);
    EXPECT_TRUE(n.ClockSets().isEmpty());
}

TEST(PictureNumbers, ClockSetsComeLast) {
    const TGroupParam g = ExampleGroup(true);
    const PictureNumbers n(g);
    // The clock set takes the next number after the six pictures, so Total is 7 while Pictures
    // still lists only 6.
    EXPECT_EQ(n.Total(), 7);
    EXPECT_EQ(n.Pictures().size(), 6);
    ASSERT_EQ(n.ClockSets().size(), 1);
    EXPECT_EQ(n.ClockSets()[0].number, 7);
    // The free function PictureNumber must agree with the class's numbering.
    EXPECT_EQ(PictureNumber(g, 0, PictureNumbers::kClockSetFrame, 0, 0), 7);
    EXPECT_EQ(PictureNumber(g, 0, 0, 1, 0), 4);
}

struct UsedCase {
    const char* name;
    const char* flags;
    int frames;
    QList<int> used;
};

class UsedFramesOf : public testing::TestWithParam<UsedCase> {};

TEST_P(UsedFramesOf, EntriesWhoseDigitsAreNotZero) {
    const UsedCase& c = GetParam();
    EXPECT_EQ(UsedFrames(Animation(c.frames, c.flags, "")), c.used);
}

INSTANTIATE_TEST_SUITE_P(Flags, UsedFramesOf,
                         testing::Values(UsedCase{"NoFlagsUseEverything", "", 3, {0, 1, 2}},
                                         UsedCase{"Example", "1,0,1,1", 4, {0, 2, 3}},
                                         UsedCase{"BeyondTheStringIsUsed", "0,1", 4, {1, 2, 3}},
                                         UsedCase{"AnyOtherDigitsCount", "2, 1 ,x,0 ,", 5, {0, 1}},
                                         UsedCase{"SurplusEntriesIgnored", "1,1,1,1", 2, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EntryCase {
    const char* name;
    std::function<TGroupParam()> group;
    int area;
    int item;
    const char* entries;
};

class ItemEntriesOf : public testing::TestWithParam<EntryCase> {};

TEST_P(ItemEntriesOf, AreByteExact) {
    const EntryCase& c = GetParam();
    const TGroupParam g = c.group();
    const PictureNumbers n(g);
    // Both sides go through toHex(' ') so a mismatch prints as readable bytes.
    EXPECT_EQ(ItemEntries(g.pages[0].areas[c.area].items[c.item], n, 0, c.area, c.item).toHex(' '),
              Hex(c.entries).toHex(' '));
}

TItemParam Shown(TItemParam item, int mode, int speed, int time) {
    item.ShowMode = mode;
    item.ShowSpeed = speed;
    item.ShowTime = time;
    return item;
}

TItemParam WithClocks(TItemParam item) {
    item.clocks.append(DigitalClock(0, "%h:%m"));
    return item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemEntriesOf,
    testing::Values(
        EntryCase{"TextOfThreeSubPages", [] { return Group({{{Shown(Item(3), 2, 5, 3)}}}); }, 0, 0,
                  "0001 01 05 03 03"},
        EntryCase{"RunsCutAt254",
                  [] {
                      // Item(9) takes pictures 1 to 9, so the 300 frames start at 10 (000A). A run
                      // holds at most 254 (FE), so a second run starts at 10 + 254 = 264 (0108)
                      // with the remaining 46 (2E).
                      return Group({{{Item(9), Shown(Item(300), 1, 0, 0)}}});
                  },
                  0, 1, "000A 00 00 00 FE  0108 00 00 00 2E"},
        EntryCase{"NotShown", [] { return Group({{{Item(3, 0)}}}); }, 0, 0, ""},
        EntryCase{"AnimationRunsOfEqualTimes",
                  [] {
                      // The text takes 1 to 6, so the animation starts at 7. Frames with equal
                      // times share a run: three of 5, then two of 8 starting at picture 10.
                      return Group({{{Item(6), Animation(5, "", "5,5,5,8,8")}}});
                  },
                  0, 1, "0007 40 0005 03  000A 40 0008 02"},
        EntryCase{"AnimationWithBorderAndUnusedFrames",
                  [] { return Group({{{Animation(4, "1,0,1,1", "300,9,300,7", 130)}}}); }, 0, 0,
                  "0001 C0 012C 02  0003 C0 0007 01"},
        EntryCase{"AnimationShortTimesTakeTenMs",
                  [] { return Group({{{Animation(3, "", "100")}}}); }, 0, 0,
                  "0001 40 0064 01  0002 40 000A 02"},
        EntryCase{"AnimationRunCutAt254", [] { return Group({{{Animation(300, "", "")}}}); }, 0, 0,
                  "0001 40 000A FE  00FF 40 000A 2E"},
        EntryCase{"ClockItemShowsItsFirstFrameThroughTheSet",
                  [] {
                      // The clocked text takes pictures 1 and 2 and the second area's six frames
                      // take 3 to 8, so the clock set is 9. Its entry stands for the first frame,
                      // then the second frame follows at picture 2.
                      return Group({{{WithClocks(Shown(Item(2), 130, 5, 3))}, {Item(6)}}});
                  },
                  0, 0, "0009 80 05 03 01  0002 81 05 03 01"},
        EntryCase{"ClockItemOfOneFrame",
                  [] { return Group({{{WithClocks(Shown(Item(1), 3, 4, 5))}}}); }, 0, 0,
                  "0002 00 04 05 01"},
        EntryCase{"ClockItemBeyond254Frames", [] { return Group({{{WithClocks(Item(300))}}}); }, 0,
                  0, "012D 00 00 00 01  0002 00 00 00 FE  0100 00 00 00 2D"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgrammeList, OnePageOfTwoAreas) {
    TGroupParam g = Group({{{Item(1)}, {Item(1, 0)}}});
    // A stay of 120 seconds shows up as 0078 at the end of the header block.
    g.pages[0].showtime = 120;
    // The second area sits at x 64 with size 32 x 16, matching 0040 0000 0020 0010 in the area
    // block.
    g.pages[0].areas[1].Left = 64;
    g.pages[0].areas[1].Width = 32;
    g.pages[0].areas[1].Height = 16;
    const ProgrammeList list = BuildProgrammeList(g, PictureNumbers(g));
    EXPECT_EQ(list.c0, 1);
    EXPECT_EQ(list.c1, 1);
    EXPECT_EQ(list.c2, 2);
    ASSERT_EQ(list.blocks.size(), 4);
    EXPECT_EQ(list.blocks[0].toHex(' '), Hex("FFFFFFFFFFFFFFFFFFFF 01 01 0078").toHex(' '));
    EXPECT_EQ(list.blocks[1].toHex(' '),
              Hex("02  01 0000 0000 0040 0020  02 0040 0000 0020 0010").toHex(' '));
    EXPECT_EQ(list.blocks[2].toHex(' '), Hex("0001 00 00 00 01").toHex(' '));
    // The second area's item is not shown (ShowMode 0), so its entries block is empty but still
    // counted, with length 0.
    EXPECT_TRUE(list.blocks[3].isEmpty());
    EXPECT_EQ(list.BlockLengths(), (QList<int>{14, 19, 6, 0}));
}

TEST(ProgrammeList, AreaNumbersRunOverThePages) {
    const TGroupParam g = Group({{{Item(1)}}, {{Item(1)}}});
    const ProgrammeList list = BuildProgrammeList(g, PictureNumbers(g));
    ASSERT_EQ(list.blocks.size(), 5);
    EXPECT_EQ(list.blocks[0].toHex(' '), Hex("FFFFFFFFFFFFFFFFFFFF 02 01 000A 02 000A").toHex(' '));
    // The area numbering keeps going on the second page, so the byte checked is 2, not 1.
    EXPECT_EQ(list.blocks[2].at(1), 2);
}

// A screen recording changes its stay time from frame to frame: 783 runs
// would need 4698 bytes. The runs closest in time are joined until the area
// fits one frame on either link; every frame is still listed, in order, and
// the animation keeps its length.
TEST(ProgrammeList, ALongRecordingFitsItsAreaWithItsLength) {
    QStringList times;
    qint64 length = 0;
    for (int i = 0; i < 783; ++i) {
        // Stays vary from 3 to 99 and rarely repeat, so equal-time runs barely merge and the list
        // would need 783 runs × 6 = 4698 bytes.
        const int t = 3 + (i * 7919) % 97;
        times.append(QString::number(t));
        length += t;
    }
    QString used;
    for (int i = 0; i < 783; ++i)
        used += (i ? QStringLiteral(",1") : QStringLiteral("1"));
    TItemParam anim = Animation(783, "", "");
    anim.GifFrameStr = used;
    anim.GifFrameTime = times.join(QLatin1Char(','));
    const TGroupParam g = Group({{{Item(2), anim}}});
    const ProgrammeList list = BuildProgrammeList(g, PictureNumbers(g));
    const QByteArray& block = list.blocks.last();
    // The checked block must fit one serial frame, and evenedFrames shows that runs were joined to
    // make it fit.
    ASSERT_LE(block.size(), kSerialMaxListBlock);
    EXPECT_GT(list.evenedFrames, 0);
    // The text's entry, then runs that cover pictures 3 .. 785 in order.
    ASSERT_EQ(block.left(6).toHex(), QByteArray("000100000002"));
    // The text takes pictures 1 and 2, so the animation's runs start at 3. The last one must end
    // at 3 + 783 = 786.
    int next = 3;
    qint64 shown = 0;
    for (qsizetype at = 6; at < block.size(); at += 6) {
        const auto u = [&](int i) { return static_cast<quint8>(block.at(at + i)); };
        EXPECT_EQ(u(0) * 256 + u(1), next);
        EXPECT_EQ(u(2), 0x40);
        next += u(5);
        // A run's total is its stay times its count, so summing these gives the shown length to
        // set against the true one.
        shown += qint64(u(3) * 256 + u(4)) * u(5);
    }
    EXPECT_EQ(next, 786);
    // Each joined run rounds its mean by less than a unit per frame.
    EXPECT_LE(std::llabs(shown - length), 783 / 2);
}

Session EnglishSession(TGroupParam g) {
    Session s;
    // The built-in English texts are loaded so the refusal messages can be matched word for word.
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    s.project.groups = {g};
    s.cursor.CurGroup = 0;
    return s;
}

TScrParam SerialScreen(const QString& name = QStringLiteral("s")) {
    TScrParam scr;
    scr.ScrName = name;
    scr.CardParam.ScrWidth = 64;
    scr.CardParam.ScrHeight = 32;
    // 38400 baud is the rate the estimate test divides by to get the line time.
    scr.SendParam.ScrBps = 38400;
    scr.SendParam.ScrAddress = 1;
    return scr;
}

// Refusals send nothing; the messages name what is wrong.
struct CheckCase {
    const char* name;
    std::function<void(Session&)> change;
    std::function<CommandOutcome(SendEnv&)> command;
    const char* message;
};

class RefusedSend : public testing::TestWithParam<CheckCase> {};

TEST_P(RefusedSend, ShowsTheMessageAndSendsNothing) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    TGroupParam g = Group({{{Item(1)}}, {{Item(1)}, {Item(1)}}});
    g.screens.append(SerialScreen());
    g.screens.append(SerialScreen(QStringLiteral("second")));
    Session s = EnglishSession(g);
    // Three copies of the group let a case break only the third one and check that SendAllGroups
    // names that group.
    s.project.groups = {g, g, g};
    GetParam().change(s);
    CommContext ctx;
    ctx.SerialDevice = peer.SlavePath();
    SendEnv env{s, ctx};
    QStringList messages;
    env.message = [&](const QString& m) { messages.append(m); };
    const CommandOutcome out = GetParam().command(env);
    EXPECT_TRUE(out.ran);
    // A refused command still counts as run, but with code -1. The pty must receive no byte, so
    // the checks come before anything is written.
    EXPECT_EQ(out.code, -1);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_TRUE(peer.Bytes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedSend,
    testing::Values(
        CheckCase{"AreaWidth", [](Session& s) { s.project.groups[0].pages[1].areas[1].Width = 60; },
                  SendCurrentScreen,
                  "g Page2 Area2The width is error,it should be divisible by 8."},
        CheckCase{"ThirdGroupOfAll",
                  [](Session& s) {
                      s.project.groups[2].GroupName = QStringLiteral("third");
                      s.project.groups[2].pages[0].areas[0].Width = 20;
                  },
                  SendAllGroups,
                  "third Page1 Area1The width is error,it should be divisible by 8."},
        CheckCase{"ScreenSizeInAGroup",
                  [](Session& s) { s.project.groups[0].screens[1].CardParam.ScrHeight = 16; },
                  SendCurrentGroup,
                  "second size is not same as Group, please check your settings!"},
        CheckCase{"ScreenSize",
                  [](Session& s) { s.project.groups[0].screens[0].CardParam.ScrWidth = 128; },
                  SendPlan, "The Display size is not same as Group, please check your settings!"},
        CheckCase{"NoColourType",
                  [](Session& s) { s.project.groups[0].screens[1].CardParam.ScrColorSign = -1; },
                  SendCurrentGroup,
                  "second: no colour type is chosen; choose it in the card parameters before "
                  "sending. Nothing was sent."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendScreen, GroupWithoutPagesSendsNothingAndSucceeds) {
    PtyPeer peer;
    TGroupParam g;
    g.GroupName = QStringLiteral("g");
    g.screens.append(SerialScreen());
    // With no pages and a zeroed screen size, the send has nothing to check or write and reports
    // success.
    g.screens[0].CardParam.ScrWidth = 0;
    g.screens[0].CardParam.ScrHeight = 0;
    Session s = EnglishSession(g);
    CommContext ctx;
    ctx.SerialDevice = peer.SlavePath();
    SendEnv env{s, ctx};
    const CommandOutcome out = SendCurrentScreen(env);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.status, QStringLiteral("Data send successfully  "));
    EXPECT_TRUE(peer.Bytes().isEmpty());
}

// A list block of 682 entries (4092 bytes) fits a datagram but not a serial
// frame; 683 entries fit neither.
struct BlockCase {
    const char* name;
    bool network;
    int entries;
    bool sent;
};

class ListBlockSize : public testing::TestWithParam<BlockCase> {};

TEST_P(ListBlockSize, OversizedBlockIsRefusedBeforeAnythingIsSent) {
    const BlockCase& c = GetParam();
    PtyPeer pty;
    UdpPeer udp;
    ASSERT_TRUE(pty.ok() && udp.ok());
    // Each 254 frames make one 6-byte run, so 682 entries give 4092 bytes and 683 give 4098.
    TGroupParam g = Group({{{Item(254 * c.entries)}}});
    TScrParam scr = SerialScreen();
    scr.SendParam.ScrSendMode = c.network ? 1 : 0;
    scr.SendParam.ScrIP = udp.address();
    scr.SendParam.ScrPort = 22000 + udp.slot();
    g.screens.append(scr);
    Session s = EnglishSession(g);
    CommContext ctx;
    ctx.SerialDevice = pty.SlavePath();
    // A 1 s wait keeps the answerless test peers from stalling the run for long.
    ctx.ComWaitTime = ctx.UdpWaitTime = 1000;
    SendEnv env{s, ctx};
    QStringList messages;
    env.message = [&](const QString& m) { messages.append(m); };
    const int r = SendList(env, 0, 0);
    if (c.sent) {
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(udp.WaitForCount(4));
        // The list block is the fourth datagram; its 4 bytes before the entries make it 4 + 6 ×
        // entries long.
        EXPECT_EQ(udp.Received().back().bytes.size(), 4 + 6 * c.entries);
        return;
    }
    EXPECT_EQ(r, kListBlockTooLong);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("g Page1 Area1:")))
        << messages[0].toStdString();
    // The message names the area and the block's byte count, 6 × entries.
    EXPECT_TRUE(messages[0].contains(QString::number(6 * c.entries)));
    EXPECT_TRUE(pty.Bytes().isEmpty());
    // Nothing may arrive within 200 ms, so the check on size comes before the first datagram.
    EXPECT_FALSE(udp.WaitForCount(1, 200));
}

INSTANTIATE_TEST_SUITE_P(Links, ListBlockSize,
                         testing::Values(BlockCase{"SerialRefuses4092", false, 682, false},
                                         BlockCase{"NetworkTakes4092", true, 682, true},
                                         BlockCase{"NetworkRefuses4098", true, 683, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbList, OneShownTextGivesThe94ByteListFile) {
    QTemporaryDir dir;
    TGroupParam g = Group({{{Item(1)}}});
    g.screens.append(SerialScreen());
    g.screens[0].SendParam.ScrSendMode = 1; // the export files take the serial protocol anyway
    Session s = EnglishSession(g);
    CommContext ctx;
    ctx.usb.SetUsbFolder(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(ctx.usb.SetUsbMode(true));
    SendEnv env{s, ctx};
    EXPECT_EQ(SendList(env, 0, 0), 0);
    // The time frame is written to the same export folder while USB mode is on, so it adds to the
    // file's size.
    EXPECT_EQ(ComSetTime(ctx, SerialTarget{QString(), 38400, 1, &ctx.usb}, 0), 0);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    const QByteArray file = ReadAll(ctx.usb.ListFilePath());
    EXPECT_EQ(file.size(), 94);
    const QByteArray list = WakeUpFrame(1) + CommandHeader(1, 6, 3) + ListDescriptor(1, 1, 1) +
                            DataFrame(1, Hex("FFFFFFFFFFFFFFFFFFFF 01 01 000A")) +
                            DataFrame(2, Hex("01 01 0000 0000 0040 0020")) +
                            DataFrame(3, Hex("0001 00 00 00 01"));
    // The list part alone is 66 of the file's 94 bytes; only those 66 are compared.
    EXPECT_EQ(list.size(), 66);
    EXPECT_EQ(file.left(66).toHex(' '), list.toHex(' '));
}

// The example's two clock fields go out as records 1 and 2 of clock set 7,
// both naming picture 1 as their background.
class ClockSetOverLink : public testing::TestWithParam<bool> {};

TEST_P(ClockSetOverLink, TwoRecordsNumberedOneAndTwo) {
    const bool network = GetParam();
    PtyPeer pty;
    UdpPeer udp;
    ASSERT_TRUE(pty.ok() && udp.ok());
    TGroupParam g = ExampleGroup(true);
    TScrParam scr = SerialScreen();
    scr.SendParam.ScrSendMode = network ? 1 : 0;
    scr.SendParam.ScrIP = udp.address();
    scr.SendParam.ScrPort = 22000 + udp.slot();
    g.screens.append(scr);
    Session s = EnglishSession(g);
    CommContext ctx;
    ctx.SerialDevice = pty.SlavePath();
    ctx.ComWaitTime = ctx.UdpWaitTime = 1000;
    SendEnv env{s, ctx};
    const PictureNumbers n(s.project.groups[0]);
    // The clock set is sent over a link opened for the first screen, the same way for the serial
    // and the network case.
    ASSERT_EQ(SendClockSet(env, *OpenLink(s.project.groups[0].screens[0], ctx), n, 0, 0, 0, 0, 0),
              0);
    const QByteArray first =
        EncodeClockRecord(g.pages[0].areas[0].items[0].clocks[0], 2, 1, QByteArray("%h %m"));
    if (network) {
        ASSERT_TRUE(udp.WaitForCount(3));
        const QList<PeerDatagram> d = udp.Received();
        // The first datagram is the descriptor: command 0E (14, as on the serial line) for set 7.
        // The count 0002 is at offset 15.
        EXPECT_EQ(d[0].bytes.left(9).toHex(' '), Hex("0000 0E 01 0007 0007 00").toHex(' '));
        EXPECT_EQ(d[0].bytes.mid(15, 2).toHex(), QByteArray("0002"));
        EXPECT_EQ(d[1].bytes.left(2).toHex(), QByteArray("0001"));
        // Each record datagram carries a 2-byte record number, then the record from offset 4 on.
        EXPECT_EQ(d[1].bytes.mid(4), first);
        EXPECT_EQ(d[2].bytes.left(2).toHex(), QByteArray("0002"));
        // The second record's background picture, at offset 10 of the record, is 0001.
        EXPECT_EQ(d[2].bytes.mid(4 + 10, 2).toHex(), QByteArray("0001"));
        return;
    }
    QList<int> numbers;
    for (const PtyFrame& f : pty.Received()) {
        if (f.kind == PtyFrame::Header) {
            EXPECT_EQ(f.command, 14);
            EXPECT_EQ(f.count, 2);
        }
        if (f.kind == PtyFrame::Data)
            numbers.append(f.number);
    }
    // The serial frames are numbered from 0 for the descriptor, then 1 and 2 for the two records.
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2}));
    EXPECT_EQ(pty.Received().at(2).bytes, ClockDescriptor(7, 7, 2));
    EXPECT_EQ(pty.Received().at(3).bytes, DataFrame(1, first));
}

INSTANTIATE_TEST_SUITE_P(Links, ClockSetOverLink, testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Network" : "Serial");
                         });

TEST(Estimate, CountsEveryByteOfASerialSend) {
    TGroupParam g = ExampleGroup(true);
    g.screens.append(SerialScreen());
    const Session s = EnglishSession(g);
    const SendEstimate e = EstimateSend(s, CommContext{}, 0, 0, false);
    EXPECT_EQ(e.pictures, 6);
    EXPECT_EQ(e.clockSets, 1);
    EXPECT_EQ(e.clockRecords, 2);
    EXPECT_EQ(e.listBlocks, 3);
    // 64 x 32 single colour: 256 bytes, one chunk per picture.
    const qint64 picture = 4 + 7 + 16 + 517;
    const qint64 clocks = 4 + 7 + 16 + (12 + 5 + 5) + (12 + 10 + 5);
    // Every data frame adds 5 bytes around its block, as the three list blocks (14, 10 and 18
    // bytes) show.
    const qint64 list = 4 + 7 + 10 + (14 + 5) + (10 + 5) + (6 * 3 + 5);
    EXPECT_EQ(e.bytes, 6 * picture + clocks + list);
    // The line time counts 10 bits per byte at 38400 baud.
    EXPECT_EQ(e.lineMs, e.bytes * 10 * 1000 / 38400);
    EXPECT_GT(e.answerMs, 0);
}

} // namespace
} // namespace quorlin
