// Command lines refused for what they are, folders and networks as the
// operator names them, and controller commands whose answers and settings
// are kept: quorlin-cli against quorlin-sim on 127.0.29.x and 127.0.30.x.
#include "support/childprocess.h"
#include "support/simprocess.h"

#include "model/projectfile.h"
#include "model/projectops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorlin;

namespace {

// A project of one group with one screen on the network at `ip`, and a page
// with a text, so that there is something to send, export and preview.
QString NetworkProject(const QTemporaryDir& dir, const QString& ip, int localPort) {
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    for (const QStringList& step :
         {QStringList{QStringLiteral("new")},
          {QStringLiteral("add"), QStringLiteral("group")},
          {QStringLiteral("add"), QStringLiteral("page")},
          {QStringLiteral("add"), QStringLiteral("item"), QStringLiteral("--type"),
           QStringLiteral("text"), QStringLiteral("--text"), QStringLiteral("HI")}}) {
        QStringList args = step;
        args.insert(step.size() == 1 ? 1 : 2, project);
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }
    ProjectReadResult read = ReadProjectFile(project);
    TScrSendParam& link = read.project.groups[0].screens[0].SendParam;
    link.ScrSendMode = 1;
    link.ScrIP = ip;
    link.ScrPort = localPort;
    EXPECT_TRUE(WriteProjectFile(read.project, project, nullptr));
    return project;
}

TScrSendParam StoredLink(const QString& project) {
    return ReadProjectFile(project).project.groups[0].screens[0].SendParam;
}

} // namespace

// A mistyped option is named as such, an address that is none is refused
// before anything goes out, and a preview is written only as what its name
// says: exit code 2 with the reason, and nothing written.
struct MalformedCase {
    const char* name;
    QStringList args; // %P: the project
    const char* reason;
};

class MalformedCommandLine : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCommandLine, IsRefusedWithTheReason) {
    QTemporaryDir dir;
    const QString project = NetworkProject(dir, QStringLiteral("127.0.29.250"), 29250);
    QStringList args = GetParam().args;
    args.replaceInStrings(QStringLiteral("%P"), project);
    args.replaceInStrings(QStringLiteral("%D"), dir.path());
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.code, 2) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(GetParam().reason))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.png"))));
    EXPECT_EQ(StoredLink(project).ScrIP, QStringLiteral("127.0.29.250"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedCommandLine,
    testing::Values(
        MalformedCase{"SendMistypedOption",
                      {QStringLiteral("send"), QStringLiteral("%P"), QStringLiteral("--sreen"),
                       QStringLiteral("1")},
                      "unknown option --sreen"},
        MalformedCase{"SendAddress",
                      {QStringLiteral("send"), QStringLiteral("%P"), QStringLiteral("--udp"),
                       QStringLiteral("192.168.1.300")},
                      "--udp 192.168.1.300: not an IP address"},
        MalformedCase{"PowerAddress",
                      {QStringLiteral("power"), QStringLiteral("on"), QStringLiteral("--udp"),
                       QStringLiteral("192.168.1.300")},
                      "--udp 192.168.1.300: not an IP address"},
        MalformedCase{"PowerMistypedOption",
                      {QStringLiteral("power"), QStringLiteral("on"), QStringLiteral("--project"),
                       QStringLiteral("%P"), QStringLiteral("--sreen"), QStringLiteral("1")},
                      "unknown option --sreen"},
        MalformedCase{"NetworkNewAddress",
                      {QStringLiteral("network"), QStringLiteral("--new-ip"),
                       QStringLiteral("10.0.0.300"), QStringLiteral("--project"),
                       QStringLiteral("%P")},
                      "--new-ip 10.0.0.300: not an IP address"},
        MalformedCase{
            "DiscoverAddress",
            {QStringLiteral("discover"), QStringLiteral("--udp"), QStringLiteral("127.0.29.256")},
            "--udp 127.0.29.256: not an IP address"},
        MalformedCase{"ScreenAddress",
                      {QStringLiteral("screen"), QStringLiteral("%P"), QStringLiteral("--udp"),
                       QStringLiteral("192.168.1.300")},
                      "192.168.1.300"},
        MalformedCase{"ExportMistypedOption",
                      {QStringLiteral("export-usb"), QStringLiteral("%P"), QStringLiteral("--dri"),
                       QStringLiteral("%D")},
                      "unknown option --dri"},
        MalformedCase{"PreviewNotGif",
                      {QStringLiteral("preview"), QStringLiteral("%P"), QStringLiteral("--seconds"),
                       QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("%D/x.png")},
                      "preview writes an animated GIF"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CommandLine, OverviewListsEverySendOption) {
    const CliRun r = RunCli({QStringLiteral("--help")});
    ASSERT_EQ(r.code, 0);
    // The send entry runs up to the next command's.
    const QString send = r.out.section(QStringLiteral("\n  send PROJECT"), 1)
                             .section(QStringLiteral("\n  export-usb"), 0, 0);
    for (const char* option : {"--changed-only", "--wait-ms", "--at", "--dry-run", "--list-only"})
        EXPECT_TRUE(send.contains(QLatin1String(option))) << option << "\n" << send.toStdString();
}

// A folder named for the export is made, however deep; one that cannot be
// made is named with the reason, and nothing is exported.
TEST(CommandLine, ExportMakesItsFolderOrSaysWhyNot) {
    QTemporaryDir dir;
    const QString project = NetworkProject(dir, QStringLiteral("127.0.29.250"), 29250);
    const QString deep = dir.filePath(QStringLiteral("stick/signs/lobby"));
    CliRun r = RunCli({QStringLiteral("export-usb"), project, QStringLiteral("--dir"), deep});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(deep + QStringLiteral("/liebiao.qnu")).size() > 0);

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString under = dir.filePath(QStringLiteral("file/lobby"));
    r = RunCli({QStringLiteral("export-usb"), project, QStringLiteral("--dir"), under});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot create the folder %1: ").arg(under)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("send failed"), Qt::CaseInsensitive))
        << r.err.toStdString();
}

// The network part of a range may be given with or without its last dot.
TEST(CommandLine, DiscoverTakesARangeWithoutItsLastDot) {
    // A network of its own: the search probes every address of it.
    SimProcess sim(QStringLiteral("127.0.30.7"));
    ASSERT_TRUE(sim.started());
    for (const char* range : {"127.0.30", "127.0.30."}) {
        const CliRun r =
            RunCli({QStringLiteral("discover"), QStringLiteral("--udp-range"), QLatin1String(range),
                    QStringLiteral("--local-port"), QStringLiteral("29230")});
        EXPECT_EQ(r.code, 0) << range << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.split(QLatin1Char('\n')).contains(QStringLiteral("127.0.30.7")))
            << range << ": " << r.out.toStdString();
    }
}

// The controller answers a new address from that address: the command
// succeeds, the project follows the card, and the next command finds it there.
TEST(CommandLine, NetworkChangeIsAnsweredFromTheNewAddress) {
    SimProcess sim(QStringLiteral("127.0.29.2"));
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    const QString project = NetworkProject(dir, QStringLiteral("127.0.29.2"), 29202);
    const QStringList link{QStringLiteral("--project"), project, QStringLiteral("--wait-ms"),
                           QStringLiteral("1000")};
    CliRun r = RunCli(QStringList{QStringLiteral("network"), QStringLiteral("--new-ip"),
                                  QStringLiteral("127.0.29.3")} +
                      link);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("moved from 127.0.29.2 to 127.0.29.3")))
        << sim.output().toStdString();
    EXPECT_EQ(StoredLink(project).ScrIP, QStringLiteral("127.0.29.3"));
    r = RunCli(QStringList{QStringLiteral("power"), QStringLiteral("on")} + link);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("power on")));
}

// A schedule or a brightness the controller did not take is still the
// screen's setting, as the window keeps it: the command fails and the
// project holds it.
struct StoredSettingCase {
    int slot;
    const char* name;
    QStringList command;
    std::function<bool(const TScrSendParam&)> stored;
};

class SettingWithoutAnswer : public testing::TestWithParam<StoredSettingCase> {};

TEST_P(SettingWithoutAnswer, IsStoredInTheProject) {
    const StoredSettingCase& c = GetParam();
    const QString address = QStringLiteral("127.0.29.%1").arg(4 + c.slot);
    SimProcess sim(address, {QStringLiteral("--silent")});
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    const QString project = NetworkProject(dir, address, 29204 + c.slot);
    ASSERT_FALSE(c.stored(StoredLink(project)));
    const CliRun r =
        RunCli(c.command + QStringList{QStringLiteral("--project"), project,
                                       QStringLiteral("--wait-ms"), QStringLiteral("300")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("result code -3"))) << r.err.toStdString();
    EXPECT_TRUE(c.stored(StoredLink(project)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingWithoutAnswer,
    testing::Values(StoredSettingCase{0,
                                      "Brightness",
                                      {QStringLiteral("brightness"), QStringLiteral("9")},
                                      [](const TScrSendParam& p) { return p.scrSetLight == 9; }},
                    StoredSettingCase{
                        1,
                        "Schedule",
                        {QStringLiteral("schedule"), QStringLiteral("--on"),
                         QStringLiteral("07:30"), QStringLiteral("--off"), QStringLiteral("22:15"),
                         QStringLiteral("--rule"), QStringLiteral("1")},
                        [](const TScrSendParam& p) {
                            return p.ScrAutoOpenHour == 7 && p.ScrAutoOpenMinute == 30 &&
                                   p.scrAutoCloseHour == 22 && p.scrAutoCloseMinute == 15 &&
                                   p.scrAutoScrRule == 1;
                        }}),
    [](const auto& i) { return std::string(i.param.name); });

// The window's program explains itself without a display: no toolkit is
// started for --help or --version.
TEST(CommandLine, WindowProgramAnswersHelpWithoutADisplay) {
    QProcessEnvironment env = quorlin::test::ChildEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    for (const char* option : {"--help", "-h", "--version"}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin"), {QLatin1String(option)});
        ASSERT_TRUE(p.waitForFinished(30000)) << option;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(p.exitCode(), 0) << option << ": " << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(
            out.startsWith(QByteArray(option) == "--version" ? "quorlin " : "usage: quorlin"))
            << option << ": " << out.toStdString();
    }
}
