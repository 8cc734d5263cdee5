// quorlin-cli's controller commands against quorlin-sim, over loopback UDP and
// the simulator's pseudo-terminal.
#include "support/simprocess.h"

#include "model/projectfile.h"
#include "model/projectops.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quorlin;

namespace {

// Link options for reaching a controller at ip over UDP, with the CLI bound to localPort so that
// cases running side by side never share a port. The 1000 ms wait keeps each unanswered step
// short.
QStringList Udp(const QString& ip, int localPort) {
    return {QStringLiteral("--udp"),        ip,
            QStringLiteral("--local-port"), QString::number(localPort),
            QStringLiteral("--wait-ms"),    QStringLiteral("1000")};
}

// Link options for the simulator's pseudo-terminal device, with the same 1000 ms wait as the UDP
// link, so one command can be sent over both links and checked the same way.
QStringList Serial(const SimProcess& sim) {
    return {QStringLiteral("--serial"), sim.device(), QStringLiteral("--wait-ms"),
            QStringLiteral("1000")};
}

} // namespace

// One command of the shared test. slot keeps its simulator address and UDP port apart from the
// other cases, and name becomes the test name's suffix. args is the command without link options;
// status must appear in the CLI's standard output and simLine in the simulator's output.
struct ControlCase {
    int slot;
    const char* name;
    QStringList args;
    const char* status;  // English status text
    const char* simLine; // what the simulator reports
};

// ctest runs the cases side by side: each case has a simulator address and
// local port of its own.
class ControlOverBothLinks : public testing::TestWithParam<ControlCase> {};

// The same simulator is driven over UDP and then over its serial device. Each run must exit 0,
// print the status text and make the simulator report the command, so a command that works on one
// link only fails the test.
TEST_P(ControlOverBothLinks, CommandReachesTheControllerAndReportsSuccess) {
    const ControlCase& c = GetParam();
    const int slot = c.slot;
    const QString address = QStringLiteral("127.0.1.%1").arg(10 + slot);
    SimProcess sim(address);
    ASSERT_TRUE(sim.started());
    for (const QStringList& link : {Udp(address, 21050 + slot), Serial(sim)}) {
        const CliRun r = RunCli(c.args + link);
        // The failure message carries both of the CLI's streams, so a refusal or a link error can
        // be read in the test log.
        EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.status))) << r.out.toStdString();
        EXPECT_TRUE(sim.WaitForLine(QLatin1String(c.simLine))) << sim.output().toStdString();
    }
}

// The last argument turns each case's name into the test suffix, so the runs appear as
// Cases/ControlOverBothLinks.CommandReachesTheControllerAndReportsSuccess/on and so on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlOverBothLinks,
    testing::Values(
        ControlCase{0,
                    "on",
                    {QStringLiteral("power"), QStringLiteral("on")},
                    "Open Display successfully",
                    "power on"},
        ControlCase{1,
                    "off",
                    {QStringLiteral("power"), QStringLiteral("off")},
                    "Close Display successfully",
                    "power off"},
        ControlCase{2,
                    "brightness",
                    {QStringLiteral("brightness"), QStringLiteral("8")},
                    "Set successfully",
                    "brightness 8"},
        ControlCase{3,
                    "time",
                    {QStringLiteral("time"), QStringLiteral("--adjust"), QStringLiteral("-30")},
                    "Check datetime successfully",
                    "time"},
        ControlCase{4,
                    "schedule",
                    {QStringLiteral("schedule"), QStringLiteral("--on"), QStringLiteral("07:30"),
                     QStringLiteral("--off"), QStringLiteral("22:00"), QStringLiteral("--rule"),
                     QStringLiteral("1")},
                    "Set successfully",
                    "schedule"}),
    [](const testing::TestParamInfo<ControlCase>& i) { return std::string(i.param.name); });

// Parameters written over the network from a project file must read back unchanged over the
// network and over the simulator's serial device. This shows the simulator kept what it received.
TEST(ControlCommands, ParametersReadBackAsWritten) {
    SimProcess sim(QStringLiteral("127.0.1.42"));
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    // A project whose screen reaches the simulator over the network.
    TProject p;
    TGroupParam g;
    g.GroupName = QStringLiteral("g");
    g.width = 128;
    g.height = 32;
    TScrParam s = NewScreen(QStringLiteral("s"), 128, 32);
    // Send mode 1, together with the IP and port below, is what points the project's screen at the
    // simulator over UDP.
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = QStringLiteral("127.0.1.42");
    s.SendParam.ScrPort = 21042;
    // Three distinct values, so a field read back from the wrong place in the block shows up as a
    // wrong number.
    s.CardParam.ScrCardMode = 1;
    s.CardParam.ScrColorSign = 2;
    s.CardParam.ScrScan = 3;
    g.screens.append(s);
    p.groups.append(g);
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    ASSERT_TRUE(WriteProjectFile(p, project, nullptr));

    // With --project the CLI takes the controller's address from the project's screen, so neither
    // --udp nor --serial is given.
    const QStringList link{QStringLiteral("--project"), project, QStringLiteral("--wait-ms"),
                           QStringLiteral("1000")};
    CliRun r = RunCli(QStringList{QStringLiteral("params"), QStringLiteral("write")} + link);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Set param successfully")));

    // The second pass reads over the serial device, so the parameters sent over UDP must be the
    // ones the simulator stored.
    for (const QStringList& readLink : {link, Serial(sim)}) {
        r = RunCli(QStringList{QStringLiteral("params"), QStringLiteral("read"),
                               QStringLiteral("--json")} +
                   readLink);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Anything printed after the JSON object is cut off at its last closing brace. With no
        // brace at all, lastIndexOf gives -1 and the text becomes empty; the parse then yields an
        // empty object, every field below reads 0, and the checks fail rather than crash.
        const QString json = r.out.left(r.out.lastIndexOf(QLatin1Char('}')) + 1);
        const QJsonObject card = QJsonDocument::fromJson(json.toUtf8())
                                     .object()[QStringLiteral("ScrCardParam")]
                                     .toObject();
        EXPECT_EQ(card[QStringLiteral("ScrCardMode")].toInt(), 1);
        EXPECT_EQ(card[QStringLiteral("ScrColorSign")].toInt(), 2);
        EXPECT_EQ(card[QStringLiteral("ScrScan")].toInt(), 3);
        // Width and height are the 128 by 32 given to NewScreen; they are not set in the card
        // parameters above.
        EXPECT_EQ(card[QStringLiteral("ScrWidth")].toInt(), 128);
        EXPECT_EQ(card[QStringLiteral("ScrHeight")].toInt(), 32);
    }
}

TEST(ControlCommands, NetworkChangeUpdatesTheProjectOnlyOnSuccess) {
    SimProcess sim(QStringLiteral("127.0.1.43"));
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    TProject p;
    TGroupParam g;
    TScrParam s = NewScreen(QStringLiteral("s"), 64, 32);
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = QStringLiteral("127.0.1.43");
    s.SendParam.ScrPort = 21043;
    g.screens.append(s);
    p.groups.append(g);
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    ASSERT_TRUE(WriteProjectFile(p, project, nullptr));

    // A text that is no address is refused before anything is sent and changes nothing.
    CliRun r = RunCli({QStringLiteral("network"), QStringLiteral("--new-ip"),
                       QStringLiteral("127.0.1.x"), QStringLiteral("--project"), project,
                       QStringLiteral("--wait-ms"), QStringLiteral("500")});
    // Code 2 is a refused option; a failed exchange exits 1 elsewhere in this file.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--new-ip"))) << r.err.toStdString();
    // The project is read back from disk, so this sees what the CLI left in the file.
    EXPECT_EQ(ReadProjectFile(project).project.groups[0].screens[0].SendParam.ScrIP,
              QStringLiteral("127.0.1.43"));

    r = RunCli({QStringLiteral("network"), QStringLiteral("--new-ip"), QStringLiteral("127.0.1.44"),
                QStringLiteral("--new-port"), QStringLiteral("21044"), QStringLiteral("--project"),
                project, QStringLiteral("--wait-ms"), QStringLiteral("1000")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The simulator's report shows the command went out before the project's new address is
    // checked.
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("network")));
    const TScrSendParam after = ReadProjectFile(project).project.groups[0].screens[0].SendParam;
    EXPECT_EQ(after.ScrIP, QStringLiteral("127.0.1.44"));
    EXPECT_EQ(after.ScrPort, 21044);
}

// simArgs makes the simulator stay silent or answer wrongly at a given message, and serial picks
// the link. code is the result code the CLI must name in its error.
struct FailureCase {
    int slot;
    const char* name;
    QStringList simArgs;
    bool serial;
    int code;
};

class SilentOrWrongController : public testing::TestWithParam<FailureCase> {};

// A brightness command to a silent or wrongly answering simulator must exit 1 and name the failed
// step and its result code. It must do so within the 1000 ms wait it was given rather than the
// longer default.
TEST_P(SilentOrWrongController, FailsWithTheResultCodeWithinTheWaitTime) {
    const FailureCase& c = GetParam();
    const QString address = QStringLiteral("127.0.1.%1").arg(30 + c.slot);
    SimProcess sim(address, c.simArgs);
    ASSERT_TRUE(sim.started());
    const QStringList link = c.serial ? Serial(sim) : Udp(address, 21060 + c.slot);
    const CliRun r = RunCli(QStringList{QStringLiteral("brightness"), QStringLiteral("5")} + link);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Set failed"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("result code %1").arg(c.code)))
        << r.err.toStdString();
    // One wait of 1000 ms per unanswered step, plus start-up; never the default 2000 ms waits.
    EXPECT_LT(r.elapsedMs, 6000);
}

// The same fault gives different codes by link and by message. Silence is -3 over UDP but -2 over
// serial. A wrong answer at message 1 over UDP, or at message 3 over serial, is -4, while a wrong
// answer at message 2 over serial is -2, like silence.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilentOrWrongController,
    testing::Values(
        FailureCase{0, "udp_silent", {QStringLiteral("--silent")}, false, -3},
        FailureCase{1, "udp_wrong", {QStringLiteral("--wrong-at"), QStringLiteral("1")}, false, -4},
        FailureCase{2, "serial_silent", {QStringLiteral("--silent")}, true, -2},
        FailureCase{
            3, "serial_wrong_frame", {QStringLiteral("--wrong-at"), QStringLiteral("3")}, true, -4},
        FailureCase{4,
                    "serial_wrong_header",
                    {QStringLiteral("--wrong-at"), QStringLiteral("2")},
                    true,
                    -2}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// The project holds an element the reader does not know, and a network change must leave its file
// byte for byte as it was. The controller still takes the new port and the CLI exits 0, but it
// reports the project as not updated and prints the port.
TEST(ControlCommands, ProjectTheReaderCouldNotTakeInWholeIsNotRewritten) {
    SimProcess sim(QStringLiteral("127.0.1.45"));
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    TProject p;
    TGroupParam g;
    TScrParam s = NewScreen(QStringLiteral("s"), 64, 32);
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = QStringLiteral("127.0.1.45");
    s.SendParam.ScrPort = 21045;
    g.screens.append(s);
    p.groups.append(g);
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    // An element this program does not know, which a rewrite would drop.
    const QByteArray written = SerializeProject(p);
    // The serialized project starts with a two-byte byte-order mark followed by UTF-16 units;
    // skipping the mark and halving the rest gives the text as a QString.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData() + 2),
                                      (written.size() - 2) / 2);
    // There is one group, so the unknown element is added once, inside it.
    text.replace(QStringLiteral("</Group>"), QStringLiteral("<Future>1</Future></Group>"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The mark and the units are written back as they were read, so the file differs from a
    // serialized project only by the added element.
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    // The bytes are taken from disk after the write, so the final comparison is against exactly
    // what the CLI found.
    QFile in(project);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();

    const CliRun r = RunCli({QStringLiteral("network"), QStringLiteral("--new-port"),
                             QStringLiteral("21046"), QStringLiteral("--project"), project,
                             QStringLiteral("--wait-ms"), QStringLiteral("1000")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("not updated"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("21046"))) << r.out.toStdString();
    // in was closed above and is reopened to read the file as the CLI left it.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

// A command whose last two arguments are the refused option and its value; the test adds the link
// options.
struct BadOptionCase {
    const char* name;
    QStringList args;
};

class BadNumberOption : public testing::TestWithParam<BadOptionCase> {};

// Out-of-range numbers and addresses are refused before anything is sent,
// never sent as some other value.
TEST_P(BadNumberOption, IsRefusedWithTheRange) {
    // Nothing answers at 127.0.1.250. The refusal comes before anything is sent, so no simulator
    // is needed, and code 2 marks a refused option.
    const CliRun r = RunCli(GetParam().args +
                            QStringList{QStringLiteral("--udp"), QStringLiteral("127.0.1.250")});
    EXPECT_EQ(r.code, 2);
    // The refusal names the option or the value it refused.
    const QStringList& a = GetParam().args;
    // a.last() is the refused value and a[a.size() - 2] is the option. For the "port" case, either
    // 2147483647 or "--new-port " must appear in the error.
    EXPECT_TRUE(r.err.contains(a.last()) || r.err.contains(a[a.size() - 2] + QLatin1Char(' ')))
        << r.err.toStdString();
}

// Each value must be refused: octets above 255, an address of three parts, a port of 2147483647, a
// baud rate of 12345, a local port of 70000, group 0 and an adjustment of two billion.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadNumberOption,
    testing::Values(BadOptionCase{"ip",
                                  {QStringLiteral("network"), QStringLiteral("--new-ip"),
                                   QStringLiteral("999.999.999.999")}},
                    BadOptionCase{"ipparts",
                                  {QStringLiteral("network"), QStringLiteral("--new-ip"),
                                   QStringLiteral("10.0.0")}},
                    BadOptionCase{"port",
                                  {QStringLiteral("network"), QStringLiteral("--new-port"),
                                   QStringLiteral("2147483647")}},
                    BadOptionCase{"baud",
                                  {QStringLiteral("network"), QStringLiteral("--new-baud"),
                                   QStringLiteral("12345")}},
                    BadOptionCase{"localport",
                                  {QStringLiteral("power"), QStringLiteral("on"),
                                   QStringLiteral("--local-port"), QStringLiteral("70000")}},
                    BadOptionCase{"group",
                                  {QStringLiteral("power"), QStringLiteral("on"),
                                   QStringLiteral("--group"), QStringLiteral("0")}},
                    BadOptionCase{"adjust",
                                  {QStringLiteral("time"), QStringLiteral("--adjust"),
                                   QStringLiteral("2000000000")}}),
    [](const testing::TestParamInfo<BadOptionCase>& i) { return std::string(i.param.name); });

// Without a link, and with both links at once, the command is refused with code 2. A serial path
// that cannot be opened is a failed exchange instead: exit 1 with result code -1.
TEST(ControlCommands, BadLinkOptionsAreRefused) {
    EXPECT_EQ(RunCli({QStringLiteral("power"), QStringLiteral("on")}).code, 2);
    EXPECT_EQ(
        RunCli({QStringLiteral("power"), QStringLiteral("on"), QStringLiteral("--udp"),
                QStringLiteral("1.2.3.4"), QStringLiteral("--serial"), QStringLiteral("/dev/null")})
            .code,
        2);
    // A serial device that does not exist: the port cannot be opened.
    const CliRun r =
        RunCli({QStringLiteral("power"), QStringLiteral("on"), QStringLiteral("--serial"),
                QStringLiteral("/dev/quorlin-no-such-port")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("result code -1"))) << r.err.toStdString();
}

// member points into TScrCardParam, so the one loop below can set any integer field by name.
struct CardRangeCase {
    const char* field;
    int TScrCardParam::*member;
    int value;
};

// A stored value outside its list would land in a neighbouring bit of the
// parameter block: it is refused with the field's name and nothing reaches
// the controller.
TEST(ControlCommands, OutOfRangeCardParametersAreRefusedByName) {
    // A simulator is running, so a refused write cannot be explained by an unreachable controller.
    SimProcess sim(QStringLiteral("127.0.1.47"));
    ASSERT_TRUE(sim.started());
    // Each case sets one field to a value the CLI must refuse, such as ScrScan 5 or ScrHeight
    // 4096; every other field keeps NewScreen's values.
    const CardRangeCase cases[] = {
        {"ScrOESign", &TScrCardParam::ScrOESign, 2},
        {"ScrRow_F", &TScrCardParam::ScrRow_F, 5},
        {"ScrScan", &TScrCardParam::ScrScan, 5},
        {"ScrColorSign", &TScrCardParam::ScrColorSign, 3},
        {"ScrCols", &TScrCardParam::ScrCols, 16},
        {"ScrRowOrder", &TScrCardParam::ScrRowOrder, 5},
        {"ScrHeight", &TScrCardParam::ScrHeight, 4096},
    };
    for (const CardRangeCase& c : cases) {
        // Each case gets a fresh folder and project, so one case's field never carries into the
        // next.
        QTemporaryDir dir;
        TProject p;
        TGroupParam g;
        g.width = 128;
        g.height = 32;
        TScrParam s = NewScreen(QStringLiteral("s"), 128, 32);
        s.SendParam.ScrSendMode = 1;
        s.SendParam.ScrIP = QStringLiteral("127.0.1.47");
        s.SendParam.ScrPort = 21047;
        // Sets the one field this case names, through the member pointer.
        s.CardParam.*(c.member) = c.value;
        g.screens.append(s);
        p.groups.append(g);
        const QString project = dir.filePath(QStringLiteral("p.qn3"));
        ASSERT_TRUE(WriteProjectFile(p, project, nullptr));
        const CliRun r =
            RunCli({QStringLiteral("params"), QStringLiteral("write"), QStringLiteral("--project"),
                    project, QStringLiteral("--wait-ms"), QStringLiteral("1000")});
        // Exit 1, not 2: the options are accepted, but the project's content is refused. The error
        // must then read, for example, "ScrScan 5".
        EXPECT_EQ(r.code, 1) << c.field << r.out.toStdString();
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("%1 %2").arg(QLatin1String(c.field)).arg(c.value)))
            << r.err.toStdString();
    }
    // The block of a valid screen does arrive, so silence above was no accident.
    EXPECT_FALSE(sim.output().contains(QStringLiteral("params write")));
    // The same project with no field changed, written to the same simulator.
    QTemporaryDir dir;
    TProject p;
    TGroupParam g;
    g.width = 128;
    g.height = 32;
    TScrParam s = NewScreen(QStringLiteral("s"), 128, 32);
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = QStringLiteral("127.0.1.47");
    s.SendParam.ScrPort = 21047;
    g.screens.append(s);
    p.groups.append(g);
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    ASSERT_TRUE(WriteProjectFile(p, project, nullptr));
    const CliRun r =
        RunCli({QStringLiteral("params"), QStringLiteral("write"), QStringLiteral("--project"),
                project, QStringLiteral("--wait-ms"), QStringLiteral("1000")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The simulator must now report the write, which it did not do for any of the refused cases
    // above.
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("params write"))) << sim.output().toStdString();
}

// A parameter read that gets no answer names the wait it really gave: the
// given one for a datagram or a wake-up, and the parameter reply's own
// (which no wait given changes) when the header went unanswered.
struct SilentReadCase {
    const char* name;
    const char* address;
    QStringList simExtra; // empty: no simulator at all
    bool serial;
    // Card address passed with --address on the serial link; it is not used over UDP.
    const char* cardAddress;
    // The text that must follow "no answer from" and the peer in the error message.
    const char* said;
};

class SilentParameterRead : public testing::TestWithParam<SilentReadCase> {};

// Over UDP no simulator is started, and the read goes to an address where nothing answers. Over
// serial a simulator runs with the case's extra arguments; NoCardAtTheSerialAddress asks for card
// address 9 where the other serial case asks for 1.
TEST_P(SilentParameterRead, NamesTheWaitItGave) {
    const SilentReadCase& c = GetParam();
    std::unique_ptr<SimProcess> sim;
    if (c.serial) {
        sim = std::make_unique<SimProcess>(QLatin1String(c.address), c.simExtra);
        ASSERT_TRUE(sim->started());
    }
    const QStringList link =
        c.serial ? QStringList{QStringLiteral("--serial"), sim->device(),
                               QStringLiteral("--address"), QLatin1String(c.cardAddress)}
                 : QStringList{QStringLiteral("--udp"), QLatin1String(c.address),
                               QStringLiteral("--local-port"), QStringLiteral("22802")};
    // The 250 ms wait is appended after the link options.
    const CliRun r = RunCli(QStringList{QStringLiteral("params"), QStringLiteral("read")} + link +
                            QStringList{QStringLiteral("--wait-ms"), QStringLiteral("250")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    // The error names the device path on the serial link and the address on UDP.
    const QString peer = c.serial ? sim->device() : QLatin1String(c.address);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Get param failed: "))) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("no answer from %1").arg(peer) + QLatin1String(c.said)))
        << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Links, SilentParameterRead,
    testing::Values(
        SilentReadCase{
            "NobodyAtTheNetworkAddress", "127.0.28.2", {}, false, "1", ":11025 within 250 ms"},
        SilentReadCase{"NoCardAtTheSerialAddress", "127.0.28.3", {}, true, "9", " within 250 ms"},
        // Message 2 is the parameter header after the wake-up.
        SilentReadCase{"ParameterReplyMissing",
                       "127.0.28.4",
                       {QStringLiteral("--silent-at"), QStringLiteral("2")},
                       true,
                       "1",
                       " within 1100 ms"}),
    [](const auto& info) { return std::string(info.param.name); });
