// quorlin-cli send against quorlin-sim, over loopback UDP and the simulator's
// pseudo-terminal.
#include "render/recording.h"
#include "support/simprocess.h"

#include "model/projectfile.h"
#include "model/projectops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <algorithm>

#include <functional>

using namespace quorlin;

namespace {

// Rich text in "Terminal" 12 pt: five lines make three sub-pages of a 64 x 40 area.
const char kFiveLines[] = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                          "A\\par B\\par C\\par D\\par E}";

// A GIF of `frames` 1 x 1 frames in red, green and blue.
QByteArray TinyGif(int frames) {
    // Builds the file from a fixed header and colour table, one fixed block sequence per frame
    // followed by its image data, and a final byte that ends the stream.
    QByteArray gif("GIF89a");
    gif.append(QByteArray::fromHex("01000100"
                                   "81"
                                   "0000"
                                   "ff000000ff000000ffffffff"));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray::fromHex("21f904040a000000"
                                       "2c"
                                       "0000000001000100"
                                       "00"));
        // LZW, 3-bit codes: clear (4), the colour index, end (5)
        const int bits = 4 | (i % 3) << 3 | 5 << 6;
        // The minimum code size 2 gives the 3-bit codes; then comes a data sub-block of two bytes
        // and the zero byte that closes the frame's data.
        gif.append(char(2));
        gif.append(char(0x02));
        gif.append(char(bits & 0xFF));
        gif.append(char(bits >> 8));
        gif.append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

// A text item that fills the whole 64 x 40 area with the five-line rich text, so its sub-page
// count depends only on the font and the lines.
TItemParam TextItem(int showMode = 1) {
    TItemParam item;
    item.ItemName = QStringLiteral("text");
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 40;
    item.Vertical = 1;
    item.ShowMode = showMode;
    item.text = QLatin1String(kFiveLines);
    return item;
}

// Each field is 48 x 16, so fields at Top 0 and Top 16 stack without overlapping inside the
// 40-pixel height.
TClockFieldPage Clock(int top, const char* format) {
    TClockFieldPage f;
    f.ClockName = QStringLiteral("clock");
    f.Top = top;
    f.width = 48;
    f.height = 16;
    f.color = 2;
    f.text = QLatin1String(format);
    return f;
}

// localPort goes into ScrPort, the screen's local port; tests give every screen its own port and
// address, since they may run at the same time.
TScrParam NetworkScreen(const QString& name, const QString& ip, int localPort) {
    TScrParam s = NewScreen(name, 64, 40);
    // Single colour, as the simulator's default: every picture is one chunk.
    s.CardParam.ScrColorSign = 0;
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = ip;
    s.SendParam.ScrPort = localPort;
    return s;
}

// One group "g" of one 64 x 40 page with one area holding `items`.
struct Project {
    QTemporaryDir dir;
    TProject project;

    // Every item is copied into the one area of the one page, and the group has no screen until a
    // test appends one through group().
    explicit Project(const QList<TItemParam>& items) {
        TGroupParam g;
        g.GroupName = QStringLiteral("g");
        g.width = 64;
        g.height = 40;
        TPageParam page;
        page.pagename = QStringLiteral("p");
        page.showtime = 10;
        TItemScrParam area;
        area.Width = 64;
        area.Height = 40;
        for (const TItemParam& item : items)
            area.items.append(item);
        page.areas.append(area);
        g.pages.append(page);
        project.groups.append(g);
    }
    // Returns a reference, so tests can change pages, areas and screens in place before calling
    // Write.
    TGroupParam& group() { return project.groups[0]; }
    // The animation of the example: 4 frames, the second one unused.
    TItemParam Animation() {
        const QString path = dir.filePath(QStringLiteral("anim.gif"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(TinyGif(4)) > 0);
        TItemParam item;
        item.ItemName = QStringLiteral("anim");
        item.ItemType = 2;
        item.Width = 64;
        item.Height = 40;
        item.ShowMode = 1;
        item.text = path;
        item.gammaval = QStringLiteral("1");
        // The 0 in second place is the unused frame, which is why the example sends three
        // animation pictures and not four.
        item.GifFrameStr = QStringLiteral("1,0,1,1");
        item.GifFrameTime = QStringLiteral("100,100,100,100");
        return item;
    }
    // Writes the project as it stands, so changes made after this call are not in the file.
    QString Write() {
        const QString path = dir.filePath(QStringLiteral("p.qn3"));
        QString error;
        EXPECT_TRUE(WriteProjectFile(project, path, &error)) << error.toStdString();
        return path;
    }
};

// The simulator saves what it decoded as files in its output folder, and these two helpers look
// there by name.
bool Has(const SimProcess& sim, const QString& name) {
    return QFileInfo::exists(QDir(sim.outDir()).filePath(name));
}

QByteArray Read(const SimProcess& sim, const QString& name) {
    QFile f(QDir(sim.outDir()).filePath(name));
    // A file that cannot be opened reads as an empty array, so size and content checks fail and do
    // not crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-second wait for each answer, the "within 1000 ms" the failure messages expect.
const QStringList kShortWait{QStringLiteral("--wait-ms"), QStringLiteral("1000")};

} // namespace

// The example programme: text sub-pages 1..3, animation frames 4..6, and with
// two clock fields on the text the clock set 7 with records 1 and 2.
struct ExampleCase {
    // total is the count shown in the "picture n/total" progress lines: 6 pictures, or 7 when the
    // clock set is numbered after them.
    const char* name;
    bool clocks;
    bool serial;
    int total;
};

class SendExample : public testing::TestWithParam<ExampleCase> {};

TEST_P(SendExample, PicturesClockSetAndListArrive) {
    const ExampleCase& c = GetParam();
    // Gives each case its own simulator address: 1 + 0 + 0 = 1 for plain UDP, 1 + 1 + 0 = 2 with
    // clocks, and 1 + 1 + 2 = 4 over serial.
    const QString address =
        QStringLiteral("127.0.2.%1").arg(1 + (c.clocks ? 1 : 0) + (c.serial ? 2 : 0));
    SimProcess sim(address);
    ASSERT_TRUE(sim.started());
    Project p({});
    TItemParam text = TextItem();
    if (c.clocks) {
        text.clocks.append(Clock(0, "%h:%m"));
        text.clocks.append(Clock(16, "%M-%d"));
    }
    p.group().pages[0].areas[0].items.append(text);
    p.group().pages[0].areas[0].items.append(p.Animation());
    // The stored local port is replaced by --local-port on the UDP runs, 22110 or 22111, so the
    // two UDP cases never share a port.
    p.group().screens.append(NetworkScreen(QStringLiteral("s"), address, 22101));
    // Over serial the link is the simulator's pseudo-terminal device instead of an address.
    const QStringList link =
        c.serial ? QStringList{QStringLiteral("--serial"), sim.device()}
                 : QStringList{QStringLiteral("--udp"), address, QStringLiteral("--local-port"),
                               QString::number(22110 + (c.clocks ? 1 : 0))};
    const CliRun r = RunCli(QStringList{QStringLiteral("send"), p.Write()} + link + kShortWait);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("g / s: 6 pictures, %1 clock sets").arg(c.clocks ? 1 : 0)))
        << r.out.toStdString();
    // Pictures 1 to 6 must show up in the progress lines and in the simulator's output folder.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(r.out.contains(QStringLiteral("picture %1/%2 s:").arg(n).arg(c.total)));
        EXPECT_TRUE(Has(sim, QStringLiteral("picture-%1.bin").arg(n))) << n;
    }
    // No picture 7 is saved: the clock set's number 7 arrives only as the clock-7-1 and clock-7-2
    // files.
    EXPECT_FALSE(Has(sim, QStringLiteral("picture-7.bin")));
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("Data send successfully")));
    EXPECT_EQ(Has(sim, QStringLiteral("clock-7-1.bin")), c.clocks);
    EXPECT_EQ(Has(sim, QStringLiteral("clock-7-2.bin")), c.clocks);
    EXPECT_EQ(r.out.contains(QStringLiteral("clock set 7/7 s:")), c.clocks);
    // Header 14 bytes, page block 10, and the area's entries: the text (one,
    // or the clock set and the sub-pages 2..3) and one run of the animation.
    const QByteArray list = Read(sim, QStringLiteral("list.bin"));
    // With clocks the area has three 6-byte entries, 14 + 10 + 18 = 42 bytes; without them two, 14
    // + 10 + 12 = 36.
    EXPECT_EQ(list.size(), 14 + 10 + 6 * (c.clocks ? 3 : 2));
    const char* entries =
        c.clocks ? "000700000001 000200000002 000440006403" : "000100000003 000440006403";
    // mid(24) skips the header and the page block; comparing spaced hex strings makes a failure
    // show which byte differs.
    EXPECT_EQ(list.mid(24).toHex(' '), QByteArray::fromHex(entries).toHex(' '));
    // The simulator found nothing amiss in what it decoded.
    EXPECT_FALSE(Read(sim, QStringLiteral("log.jsonl")).contains("warning"));
    EXPECT_FALSE(Read(sim, QStringLiteral("list.json")).contains("problems"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SendExample,
                         testing::Values(ExampleCase{"UdpSixPictures", false, false, 6},
                                         ExampleCase{"UdpWithClockSet", true, false, 7},
                                         ExampleCase{"SerialWithClockSet", true, true, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// All three screens are sent with --all-screens; the silent middle one must fail without stopping
// the third.
TEST(Send, SilentSecondScreenDoesNotStopTheThird) {
    SimProcess first(QStringLiteral("127.0.2.10"));
    SimProcess silent(QStringLiteral("127.0.2.11"), {QStringLiteral("--silent")});
    SimProcess third(QStringLiteral("127.0.2.12"));
    ASSERT_TRUE(first.started() && silent.started() && third.started());
    Project p({TextItem()});
    p.group().screens.append(
        NetworkScreen(QStringLiteral("one"), QStringLiteral("127.0.2.10"), 22120));
    p.group().screens.append(
        NetworkScreen(QStringLiteral("two"), QStringLiteral("127.0.2.11"), 22121));
    p.group().screens.append(
        NetworkScreen(QStringLiteral("three"), QStringLiteral("127.0.2.12"), 22122));
    const CliRun r =
        RunCli(QStringList{QStringLiteral("send"), p.Write(), QStringLiteral("--all-screens")} +
               kShortWait);
    // One failed screen is enough for exit code 1, even though the other two received everything.
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("g  two picture 1 failed"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("one 1Page")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("three 1Page")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("result code -3"))) << r.err.toStdString();
    // Both answering screens still get all three sub-pages of the text and the list.
    for (const SimProcess* sim : {&first, &third}) {
        EXPECT_TRUE(Has(*sim, QStringLiteral("picture-3.bin")));
        EXPECT_TRUE(Has(*sim, QStringLiteral("list.bin")));
    }
    EXPECT_FALSE(Has(silent, QStringLiteral("picture-1.bin")));
    // The silent screen costs one picture wait, the one given.
    EXPECT_LT(r.elapsedMs, 15000);
}

// Two screens on one local port, sent at once; into a pipe the command
// prints one summary line for them.
TEST(Send, ScreensOnOneLocalPortGetTheirProgrammesAtOnce) {
    // Both screens use local port 22350, so the command must send to both over the one port at
    // once.
    SimProcess one(QStringLiteral("127.0.11.1"));
    SimProcess two(QStringLiteral("127.0.11.2"));
    ASSERT_TRUE(one.started() && two.started());
    Project p({TextItem()});
    p.group().screens.append(
        NetworkScreen(QStringLiteral("one"), QStringLiteral("127.0.11.1"), 22350));
    p.group().screens.append(
        NetworkScreen(QStringLiteral("two"), QStringLiteral("127.0.11.2"), 22350));
    const CliRun r =
        RunCli(QStringList{QStringLiteral("send"), p.Write(), QStringLiteral("--all-screens")} +
               kShortWait);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // The exact summary line names two screens, both done, none failed and none cancelled.
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 screens: 2 done, 0 failed, 0 cancelled")))
        << r.out.toStdString();
    for (const SimProcess* sim : {&one, &two})
        EXPECT_TRUE(Has(*sim, QStringLiteral("list.bin")));
}

// Every way a screen's send can fail, each with its send-status line. The
// card's parameter block is read first (the send journal's check): message 1
// on the network, messages 1 and 2 (wake-up and read) on the serial line.
struct FailureCase {
    // slot gives each case its own address, 127.0.2.(20 + slot), and its own local port, 22130 +
    // slot; code is the result code the error line must name.
    const char* name;
    int slot;
    bool clock;   // a text of one sub-page with a clock field, else five lines
    bool noItems; // an area without items: only the list is sent
    QStringList simArgs;
    bool serial;
    const char* line;
    int code;
    const char* reason; // what the line and the error name after the line; %1 the address
};

class SendFailure : public testing::TestWithParam<FailureCase> {};

// The failing step depends on the case: what the simulator is told to withhold, and whether the
// area holds a text at all.
TEST_P(SendFailure, AddsItsLineAndFails) {
    const FailureCase& c = GetParam();
    const QString address = QStringLiteral("127.0.2.%1").arg(20 + c.slot);
    SimProcess sim(address, c.simArgs);
    ASSERT_TRUE(sim.started());
    Project p({});
    if (!c.noItems) {
        TItemParam text = TextItem();
        if (c.clock) {
            // One letter in a single sub-page, so the clock set is the second thing sent after the
            // one picture.
            text.text = QStringLiteral("{\\rtf1\\ansi\\f0 A}");
            text.clocks.append(Clock(0, "%h:%m"));
        }
        p.group().pages[0].areas[0].items.append(text);
    }
    p.group().screens.append(NetworkScreen(QStringLiteral("s"), address, 22130 + c.slot));
    QStringList args{QStringLiteral("send"), p.Write()};
    // Without --serial the command uses the screen's stored network link.
    if (c.serial)
        args << QStringLiteral("--serial") << sim.device();
    const CliRun r = RunCli(args + kShortWait);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    const QString reason = QString::fromUtf8(c.reason).arg(address);
    // Search line by line, because the send-status line must begin with the expected prefix and
    // contain the reason on that same line.
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        // Trimming drops the trailing space of prefixes such as "g  sSend failed ", which then
        // must be followed by ": ".
        return l.startsWith(QString::fromUtf8(c.line).trimmed() + QStringLiteral(": ")) &&
               l.contains(reason);
    })) << r.out.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Data send failed (result code %1): ").arg(c.code)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendFailure,
    testing::Values(FailureCase{"PictureCommandUnanswered",
                                0,
                                false,
                                false,
                                {QStringLiteral("--silent")},
                                false,
                                "g  s picture 1 failed",
                                -3,
                                "no answer from %1:11026 within 1000 ms"},
                    FailureCase{"SecondPictureChunkUnanswered",
                                1,
                                false,
                                false,
                                {QStringLiteral("--silent-at"), QStringLiteral("5")},
                                false,
                                "g  s picture 2 failed",
                                -2001,
                                "no answer from %1:11026 within 1000 ms (frame 1)"},
                    FailureCase{"ClockSet",
                                2,
                                true,
                                false,
                                {QStringLiteral("--silent-at"), QStringLiteral("4")},
                                false,
                                "g  s picture 2 failed",
                                -3,
                                "no answer from %1:11026 within 1000 ms"},
                    FailureCase{"List",
                                3,
                                false,
                                true,
                                {QStringLiteral("--silent")},
                                false,
                                "g  sSend failed ",
                                -3,
                                "no answer from %1:11026 within 1000 ms"},
                    FailureCase{"SerialWakeUp",
                                4,
                                false,
                                false,
                                {QStringLiteral("--silent")},
                                true,
                                "g  s picture 1 failed",
                                -1002,
                                "within 1000 ms"},
                    FailureCase{"SerialListFrame",
                                5,
                                false,
                                true,
                                {QStringLiteral("--wrong-at"), QStringLiteral("6")},
                                true,
                                "g  sSend failed ",
                                -102,
                                "wrong answer from /dev/"}),
    [](const auto& info) { return std::string(info.param.name); });

// The wait given is the wait of every answer: the pictures' too, which wait
// longer only when no wait is given.
TEST(Send, GivenWaitIsThePicturesWait) {
    const QString address = QStringLiteral("127.0.2.40");
    SimProcess sim(address, {QStringLiteral("--silent")});
    ASSERT_TRUE(sim.started());
    Project p({TextItem()});
    p.group().screens.append(NetworkScreen(QStringLiteral("s"), address, 22140));
    const CliRun r = RunCli(
        {QStringLiteral("send"), p.Write(), QStringLiteral("--wait-ms"), QStringLiteral("100")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("g  s picture 1 failed: no answer from "
                                              "%1:11026 within 100 ms")
                                   .arg(address)))
        << r.out.toStdString();
    // The error line on stderr must name the same wait.
    EXPECT_TRUE(r.err.contains(QStringLiteral("within 100 ms"))) << r.err.toStdString();
}

// The group check must refuse the project before anything is sent: the simulator never logs
// "started".
TEST(Send, RefusedGroupSendsNothing) {
    SimProcess sim(QStringLiteral("127.0.2.30"));
    ASSERT_TRUE(sim.started());
    Project p({TextItem()});
    // 60 % 8 = 4, so the width breaks the divisible-by-8 rule quoted in the expected message.
    p.group().pages[0].areas[0].Width = 60;
    p.group().screens.append(
        NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.30"), 22140));
    const CliRun r = RunCli(
        {QStringLiteral("send"), p.Write(), QStringLiteral("--wait-ms"), QStringLiteral("500")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("g p Area1The width is error,it should be divisible by 8.")))
        << r.err.toStdString();
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("started"), 500)) << sim.output().toStdString();
}

class ListOnly : public testing::TestWithParam<const char*> {};

// The new spelling and the old one.
TEST_P(ListOnly, SendsTheListAlone) {
    // Each spelling has its own address and port: CTest may run both at once.
    const bool oldSpelling = QByteArray(GetParam()) == "--plan-only";
    // Picks the address and port by spelling, so that both cases can run at the same time.
    const QString ip = oldSpelling ? QStringLiteral("127.0.2.33") : QStringLiteral("127.0.2.31");
    SimProcess sim(ip);
    ASSERT_TRUE(sim.started());
    Project p({TextItem()});
    // With a stored sub-page count, the list can be built without drawing the text.
    p.group().pages[0].areas[0].items[0].txtPageCount = 2;
    p.group().screens.append(NetworkScreen(QStringLiteral("s"), ip, oldSpelling ? 22143 : 22141));
    const CliRun r =
        RunCli(QStringList{QStringLiteral("send"), p.Write(), QString::fromLatin1(GetParam())} +
               kShortWait);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("0 pictures")));
    // The list's last entry must equal the text entry of the plain UDP example, and no picture may
    // arrive.
    EXPECT_EQ(Read(sim, QStringLiteral("list.bin")).right(6).toHex(), QByteArray("000100000003"));
    EXPECT_FALSE(Has(sim, QStringLiteral("picture-1.bin")));
}

INSTANTIATE_TEST_SUITE_P(Spellings, ListOnly, testing::Values("--list-only", "--plan-only"),
                         [](const auto& info) {
                             // The third character tells the spellings apart: 'l' in "--list-only"
                             // and 'p' in "--plan-only".
                             return std::string(info.param[2] == 'l' ? "ListOnly" : "PlanOnly");
                         });

// Everything but the port: the plan of every picture and the estimate, with
// nothing reaching the controller.
TEST(Send, DryRunPlansWithoutOpeningAPort) {
    // The simulator runs so that any traffic would be noticed; a dry run must leave it silent,
    // with no list.
    SimProcess sim(QStringLiteral("127.0.2.32"));
    ASSERT_TRUE(sim.started());
    Project p({TextItem()});
    p.group().pages[0].areas[0].items.append(p.Animation());
    p.group().screens.append(
        NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.32"), 22142));
    const CliRun r = RunCli(
        QStringList{QStringLiteral("send"), p.Write(), QStringLiteral("--dry-run")} + kShortWait);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("g / s: picture 1/")));
    // The plan names frame 4 of the animation, item 2, as a single chunk of 64 x 40.
    EXPECT_TRUE(r.out.contains(QStringLiteral("area 1, item 2, frame 4, 64 x 40, 1 chunks")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(" bytes, about ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Dry run: nothing was sent.")));
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("picture"), 300)) << sim.output().toStdString();
    EXPECT_FALSE(Has(sim, QStringLiteral("list.bin")));
}

// The estimate of a dry run is the screen's own link: a serial screen's baud
// rate, and on the network a time for every datagram and its answer, with the
// bound the given wait puts on it.
struct EstimateCase {
    const char* name;
    bool serial;
    const char* how;
};

class DryRunEstimate : public testing::TestWithParam<EstimateCase> {};

// Seconds are read with one decimal, and the rest of the line must start with the link's
// description.
TEST_P(DryRunEstimate, NamesTheScreensLinkAndATimeAboveZero) {
    const EstimateCase& c = GetParam();
    Project p({TextItem()});
    p.group().pages[0].areas[0].items.append(p.Animation());
    // Nothing listens there: a dry run opens no port.
    TScrParam screen = NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.28.1"), 22801);
    if (c.serial) {
        screen.SendParam.ScrSendMode = 0;
        screen.SendParam.ScrBps = 19200;
    }
    p.group().screens.append(screen);
    const CliRun r = RunCli(
        QStringList{QStringLiteral("send"), p.Write(), QStringLiteral("--dry-run")} + kShortWait);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("about (\\d+\\.\\d) s (.*)")).match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    // Even a small programme must give an estimate above 0.0 s.
    EXPECT_GT(m.captured(1).toDouble(), 0.0) << m.captured(0).toStdString();
    EXPECT_TRUE(m.captured(2).startsWith(QLatin1String(c.how))) << m.captured(0).toStdString();
    // Each answer may take the whole wait of 1000 ms.
    const QRegularExpressionMatch bound =
        QRegularExpression(QStringLiteral("\\((\\d+) datagrams.* up to (\\d+\\.\\d) s"))
            .match(m.captured(2));
    EXPECT_EQ(bound.hasMatch(), !c.serial) << m.captured(0).toStdString();
    if (bound.hasMatch()) {
        EXPECT_GE(bound.captured(2).toDouble(), bound.captured(1).toDouble())
            << m.captured(0).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, DryRunEstimate,
                         testing::Values(EstimateCase{"Serial", true, "at 19200 baud (line "},
                                         EstimateCase{"Network", false, "over the network ("}),
                         [](const auto& info) { return std::string(info.param.name); });

// Option errors give 2 even with a path that does not exist, so options are checked before the
// file is read; a missing file with valid options gives 1.
TEST(Send, BadOptionsAreRefused) {
    const QString none = QStringLiteral("/nonexistent/p.qn3");
    EXPECT_EQ(RunCli({QStringLiteral("send")}).code, 2);
    EXPECT_EQ(RunCli({QStringLiteral("send"), none, QStringLiteral("--screen"), QStringLiteral("2"),
                      QStringLiteral("--all-screens")})
                  .code,
              2);
    EXPECT_EQ(
        RunCli({QStringLiteral("send"), none, QStringLiteral("--udp"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--serial"), QStringLiteral("/dev/null")})
            .code,
        2);
    EXPECT_EQ(RunCli({QStringLiteral("send"), none}).code, 1);
    EXPECT_EQ(RunCli({QStringLiteral("send"), none, QStringLiteral("--list-only"),
                      QStringLiteral("--dry-run")})
                  .code,
              2);
}

// Picture numbers are 16 bits: seven text items storing 10 000 sub-pages each
// need 70 000 pictures. The list is refused with the count before anything
// reaches the controller, whatever the stored counts make the numbering cost.
TEST(Send, ProgrammeBeyondTheSixteenBitNumbersIsRefused) {
    SimProcess sim(QStringLiteral("127.0.2.34"));
    ASSERT_TRUE(sim.started());
    QList<TItemParam> items;
    // txtPageCount 9999 stands for 10 000 sub-pages, so seven items need 7 × 10 000 = 70 000
    // pictures, more than the 65 535 a 16-bit number can reach.
    for (int i = 0; i < 7; ++i) {
        TItemParam item = TextItem();
        item.txtPageCount = 9999;
        items.append(item);
    }
    Project p(items);
    p.group().screens.append(
        NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.34"), 22144));
    const CliRun r = RunCli(
        QStringList{QStringLiteral("send"), p.Write(), QStringLiteral("--list-only")} + kShortWait);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("needs 70000 pictures"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nothing was sent."))) << r.err.toStdString();
    // Nothing may reach the simulator: it logs no list and saves no list.bin.
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("list"), 300)) << sim.output().toStdString();
    EXPECT_FALSE(Has(sim, QStringLiteral("list.bin")));
}

// The same with 24 576 items: numbering them all would take gigabytes.
TEST(Send, HugeStoredCountsAreRefusedWithoutNumberingThem) {
    QTemporaryDir dir;
    TProject project;
    TGroupParam g;
    g.GroupName = QStringLiteral("g");
    g.width = 64;
    g.height = 40;
    g.screens.append(NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.35"), 22145));
    project.groups.append(g);
    // Built as text, not through the model: the serialized UTF-16 is edited directly so that it
    // holds the stored counts of 96 pages of 256 items.
    const QByteArray bytes = SerializeProject(project);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                      (bytes.size() - 2) / 2);
    QString item = QStringLiteral("<Item><ItemType>1</ItemType><Width>64</Width><Height>40</Height>"
                                  "<txtPageCount>9999</txtPageCount></Item>");
    // itemcount 256 and itemscrcount 1 match the markup repeated after them, so the counts agree
    // with the records.
    QString page = QStringLiteral("<Page><itemscrcount>1</itemscrcount><ItemScr><Width>64</Width>"
                                  "<Height>40</Height><itemcount>256</itemcount>") +
                   item.repeated(256) + QStringLiteral("</ItemScr></Page>");
    // The page count must agree with the 96 pages added, so it is replaced before the pages are
    // inserted.
    text.replace(QStringLiteral("<PageCount>0</PageCount>"),
                 QStringLiteral("<PageCount>96</PageCount>"));
    text.replace(QStringLiteral("</Group>"), page.repeated(96) + QStringLiteral("</Group>"));
    const QString path = dir.filePath(QStringLiteral("huge.qn3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    // 96 × 256 × 10 000 = 245 760 000 pictures; the longer 120 s limit covers loading so many
    // records, and refusal must come from the stored counts, without numbering them.
    const CliRun r = RunCli(
        QStringList{QStringLiteral("send"), path, QStringLiteral("--list-only")} + kShortWait,
        120000);
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("needs 245760000 pictures"))) << r.err.toStdString();
}

// export-usb writes the files into --dir and lists them with their sizes
// after a line per picture; nothing goes to a controller.
TEST(ExportUsb, WritesTheFilesIntoTheGivenFolder) {
    // The screen's network settings are never used: export-usb only writes files.
    Project p({TextItem()});
    p.group().screens.append(
        NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.40"), 22150));
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("drive"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const CliRun r =
        RunCli({QStringLiteral("export-usb"), p.Write(), QStringLiteral("--dir"), folder});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QDir drive(folder);
    // Each line is exact and in order: three pictures of 544 bytes, the check line, then both
    // files, the first 3 × 544 = 1632 bytes.
    const QStringList expected = {
        QStringLiteral("s picture 1/3: 544 bytes"),
        QStringLiteral("s picture 2/3: 544 bytes"),
        QStringLiteral("s picture 3/3: 544 bytes"),
        QStringLiteral("Check datetime successfully"),
        QStringLiteral("%1  1632 bytes").arg(drive.filePath(QStringLiteral("tuxiang.qnu"))),
        QStringLiteral("%1  94 bytes").arg(drive.filePath(QStringLiteral("liebiao.qnu")))};
    EXPECT_EQ(r.out.trimmed().split(QLatin1Char('\n')), expected) << r.out.toStdString();
    // The folder must hold exactly these two files; entryList sorts them by name.
    EXPECT_EQ(drive.entryList(QDir::Files),
              (QStringList{QStringLiteral("liebiao.qnu"), QStringLiteral("tuxiang.qnu")}));
    EXPECT_EQ(QFileInfo(drive.filePath(QStringLiteral("tuxiang.qnu"))).size(), 1632);
    EXPECT_EQ(QFileInfo(drive.filePath(QStringLiteral("liebiao.qnu"))).size(), 94);
}

// narrowArea makes the group check refuse the project; screen is the --screen value; error is a
// text stderr must contain.
struct ExportFailureCase {
    const char* name;
    bool narrowArea; // an area width the check refuses
    const char* screen;
    const char* folder; // under the test's folder, unless absolute
    const char* error;
};

class ExportUsbFailure : public testing::TestWithParam<ExportFailureCase> {};

// A failed export says why on stderr, fails and leaves the folder empty.
TEST_P(ExportUsbFailure, SaysWhyAndWritesNothing) {
    const ExportFailureCase& c = GetParam();
    Project p({TextItem()});
    if (c.narrowArea)
        p.group().pages[0].areas[0].Width = 60;
    p.group().screens.append(
        NetworkScreen(QStringLiteral("s"), QStringLiteral("127.0.2.40"), 22150));
    QTemporaryDir out;
    const CliRun r = RunCli({QStringLiteral("export-usb"), p.Write(), QStringLiteral("--screen"),
                             QLatin1String(c.screen), QStringLiteral("--dir"),
                             QDir::isAbsolutePath(QLatin1String(c.folder))
                                 ? QLatin1String(c.folder)
                                 : out.filePath(QLatin1String(c.folder))});
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.error))) << r.err.toStdString();
    // Only the test's own folder is checked for files, so a failed export must leave none there.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportUsbFailure,
    testing::Values(
        // A missing folder is made; one under a file cannot be.
        ExportFailureCase{"FolderCannotBeMade", false, "1", "/dev/null/drive",
                          "cannot create the folder /dev/null/drive: Not a directory"},
        ExportFailureCase{"NoSuchScreen", false, "2", ".",
                          "The project has no screen 2 in group 1."},
        ExportFailureCase{"RefusedGroup", true, "1", ".",
                          "g p Area1The width is error,it should be divisible by 8."}),
    [](const auto& info) { return std::string(info.param.name); });

// A 783-frame screen recording as screen-cast encoders write it (640 x 421,
// each frame only what changed, stay times changing from frame to frame)
// reaches the controller whole: every frame a picture, and a programme list
// that fits its frame with every picture in it.
TEST(Send, AScreenRecordingArrivesWithEveryFrame) {
    // The recording is made at run time, and its frame count is what the picture count is checked
    // against.
    const QString address = QStringLiteral("127.0.2.60");
    SimProcess sim(address);
    ASSERT_TRUE(sim.started());
    Project p({});
    const QString gif = p.dir.filePath(QStringLiteral("recording.gif"));
    const QString made = quorlin::test::MakeRecording(gif, 783);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    TItemParam item;
    item.ItemName = QStringLiteral("recording");
    item.ItemType = 2;
    item.Width = 64;
    item.Height = 40;
    item.ShowMode = 1;
    p.group().pages[0].areas[0].items.append(item);
    p.group().screens.append(NetworkScreen(QStringLiteral("s"), address, 22160));
    const QString project = p.Write();
    // The picture is chosen as the window chooses it: frames and times from the file.
    const CliRun edit = RunCli({QStringLiteral("edit"), project, QStringLiteral("--picture"), gif});
    ASSERT_EQ(edit.code, 0) << edit.out.toStdString() << edit.err.toStdString();

    // The simulator's report of every picture is read while the send runs:
    // a full pipe would stop it answering.
    CliRun r;
    std::atomic<bool> done{false};
    // The send runs on its own thread so this thread can keep reading the simulator's output; r is
    // read only after join.
    std::thread send([&] {
        r = RunCli(
            {QStringLiteral("send"), project, QStringLiteral("--wait-ms"), QStringLiteral("5000")},
            600000);
        done = true;
    });
    bool listed = false;
    // Waits a second at a time until the list is saved or the send ends.
    while (!listed && !done)
        listed = sim.WaitForLine(QStringLiteral("saved list.bin"), 1000);
    send.join();
    // One more wait catches a list saved just after the send thread set done.
    listed = listed || sim.WaitForLine(QStringLiteral("saved list.bin"), 1000);
    EXPECT_TRUE(listed);
    ASSERT_EQ(r.code, 0) << r.out.right(2000).toStdString() << r.err.toStdString()
                         << sim.output().right(3000).toStdString();
    // No frame may be dropped from the list, and the changing stay times must be reported as
    // evened out.
    EXPECT_FALSE(r.out.contains(QStringLiteral("at most the first"))) << "no frame was cut";
    EXPECT_TRUE(r.out.contains(QStringLiteral("were evened out")))
        << r.out.right(2000).toStdString();
    const QStringList pictures =
        QDir(sim.outDir()).entryList({QStringLiteral("picture-*.bin")}, QDir::Files);
    // Each of the 783 frames must arrive as its own picture file.
    EXPECT_EQ(pictures.size(), 783);
    EXPECT_TRUE(Has(sim, QStringLiteral("list.bin")));
}
