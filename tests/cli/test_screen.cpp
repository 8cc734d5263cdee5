/*
 * Tests the CLI's screen command against a project file in a temporary folder: each case runs the
 * command as a child process, then checks its exit code, a printed line, and either the stored
 * first screen or the file's SHA-256 hash from before the run. ScreenProject writes the same
 * one-group, one-screen project in its constructor, so every case starts from identical bytes, and
 * its Hash and Screen read the file back afterwards. Insert edits the stored UTF-16 text directly,
 * which plants records the model itself would never write. The last test feeds param-password a
 * megabyte-long line and checks that the settings file's hash has not changed.
 */
#include "support/childprocess.h"
#include "support/simprocess.h"

#include "model/projectfile.h"
#include "model/projectops.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace quorlin;

// A project of one 256 x 64 group following its first screen, which is on
// the network at 127.0.0.2.
struct ScreenProject {
    // The folder is deleted when the object dies, so path is only usable while the ScreenProject
    // lives; path must be declared after dir, because members are initialised in declaration order
    // and path reads dir.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("p.qn3"));

    // A failed write is only recorded as a test failure, so the test still runs against whatever
    // file exists at path.
    ScreenProject() {
        TProject project;
        TGroupParam g;
        g.GroupName = QStringLiteral("g");
        g.width = 256;
        g.height = 64;
        TScrParam scr = NewScreen(QStringLiteral("s"), 256, 64);
        // Mode 1 is the link the ShowOnly case prints as "network"; the Serial case expects
        // --serial to store 0 here.
        scr.SendParam.ScrSendMode = 1;
        scr.SendParam.ScrIP = QStringLiteral("127.0.0.2");
        scr.SendParam.ScrPort = 21024;
        g.screens.append(scr);
        project.groups.append(g);
        QString error;
        EXPECT_TRUE(WriteProjectFile(project, path, &error)) << error.toStdString();
    }
    // Returns an empty array when the file cannot be opened, so a missing file never matches a
    // real hash, though two missing-file hashes would compare equal.
    QByteArray Hash() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }
    // Rereads the file on every call; on a read failure, or when the group has no groups or
    // screens, it records a failure and returns a default TScrParam, which the check functions
    // should then reject.
    TScrParam Screen() const {
        const ProjectReadResult r = ReadProjectFile(path);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (!r.ok || r.project.groups.isEmpty() || r.project.groups[0].ScrCount() == 0)
            return {};
        return r.project.groups[0].screens[0];
    }
};

// name becomes the generated test name, args follow "screen <path>", code is the expected exit
// code, and check, when not null, runs on the screen stored after the command.
struct SetCase {
    const char* name;
    QStringList args;
    int code;
    // Which stream is searched follows code: stdout when it is 0, stderr otherwise.
    const char* shown; // a line the command prints (stdout on success, stderr on refusal)
    bool (*check)(const TScrParam&);
};

class ScreenSettings : public testing::TestWithParam<SetCase> {};

// Each case gets its own fresh project, so cases never see each other's changes.
TEST_P(ScreenSettings, StoresValidValuesAndRefusesTheRest) {
    const SetCase& c = GetParam();
    ScreenProject p;
    // Taken before the run so that a refusal can be shown to leave the file byte for byte as it
    // was.
    const QByteArray before = p.Hash();
    const CliRun r = RunCli(QStringList{QStringLiteral("screen"), p.path} + c.args);
    EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
    const QString shown = QString::fromUtf8(c.shown);
    EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(shown))
        << r.out.toStdString() << r.err.toStdString();
    // Only refusals must leave the hash unchanged; successful cases, even ShowOnly with no
    // options, are not required to.
    if (c.code != 0) {
        EXPECT_EQ(p.Hash(), before);
    }
    if (c.check) {
        EXPECT_TRUE(c.check(p.Screen()));
    }
}

// Latin-1 conversion is enough because every literal passed here is plain ASCII.
const QString S(const char* t) {
    return QString::fromLatin1(t);
}

// Refused options end with exit code 2, while NoSuchScreen, whose options are valid but whose
// target is missing, ends with 1; the last lambda turns each case's name into its test name, so
// names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Options, ScreenSettings,
    testing::Values(
        SetCase{"ShowOnly", {}, 0, "link: network, 127.0.0.2, local port 21024", nullptr},
        SetCase{"Udp",
                {S("--udp"), S("127.0.0.9"), S("--local-port"), S("21030")},
                0,
                "link: network, 127.0.0.9, local port 21030",
                [](const TScrParam& s) {
                    // The local port is stored in ScrPort, the same field the ShowOnly line prints
                    // as "local port".
                    return s.SendParam.ScrIP == S("127.0.0.9") && s.SendParam.ScrPort == 21030;
                }},
        SetCase{"Serial",
                {S("--serial"), S("3"), S("--baud"), S("9600"), S("--address"), S("12")},
                0,
                "link: serial, port 3, 9600 baud, address 12",
                [](const TScrParam& s) {
                    // Switching to serial also resets ScrSendMode to 0, besides storing the port
                    // number, baud and address.
                    return s.SendParam.ScrSendMode == 0 && s.SendParam.ScrComPort == 3 &&
                           s.SendParam.ScrBps == 9600 && s.SendParam.ScrAddress == 12;
                }},
        SetCase{"CardTypeByIndexCopiesItsWiring",
                {S("--card-type"), S("3"), S("--colour"), S("2"), S("--card-mode"), S("1"),
                 S("--usb"), S("1")},
                0,
                "unit board: 16 x 8",
                [](const TScrParam& s) {
                    // Choosing card type 3 by index also copies that type's data sign, scan and
                    // row values into the card; colour, card mode and the USB flag come from their
                    // own options.
                    const TScrCardParam& c = s.CardParam;
                    return s.ScrType == 3 && c.ScrDataSign == 1 && c.ScrScan == 2 &&
                           c.ScrRowS == 3 && c.ScrColorSign == 2 && c.ScrCardMode == 1 &&
                           s.SendParam.SaveToUSB == 1;
                }},
        SetCase{"SizeMovesTheFollowingGroup",
                {S("--size"), S("128x32")},
                0,
                "The group follows its first screen: 128 x 32.",
                [](const TScrParam& s) {
                    // The size goes into the card's width and height, and the command reports that
                    // the group follows its first screen.
                    return s.CardParam.ScrWidth == 128 && s.CardParam.ScrHeight == 32;
                }},
        SetCase{"BadIp", {S("--udp"), S("127.0.0.300")}, 2, "--udp needs an IPv4 address", nullptr},
        SetCase{"BadPort",
                {S("--udp"), S("127.0.0.9"), S("--local-port"), S("70000")},
                2,
                "--local-port must be 1..65535",
                nullptr},
        SetCase{"BadBaud",
                {S("--serial"), S("1"), S("--baud"), S("12345")},
                2,
                "--baud must be 9600",
                nullptr},
        SetCase{"BadSize", {S("--size"), S("256")}, 2, "--size must be WxH", nullptr},
        SetCase{"BadColour",
                {S("--colour"), S("3"), S("--udp"), S("127.0.0.9")},
                2,
                "--colour must be 0..2",
                nullptr},
        SetCase{"UnknownCardType", {S("--card-type"), S("nope")}, 2, "no type \"nope\"", nullptr},
        SetCase{"BothLinks",
                {S("--udp"), S("127.0.0.9"), S("--serial"), S("1")},
                2,
                "Give either --udp or --serial.",
                nullptr},
        SetCase{"NoSuchScreen", {S("--screen"), S("2")}, 1, "no screen 2 in group 1", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Puts `extra` into the stored document right before the first `before`.
void Insert(const QString& path, const QString& before, const QString& extra) {
    // Takes a path rather than a project, so it works on the bytes exactly as written, including
    // the two-byte mark at the start.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Skips that two-byte mark and reads the rest as 16-bit code units; (size - 2) / 2 drops a
    // trailing odd byte.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                      (bytes.size() - 2) / 2);
    const qsizetype at = text.indexOf(before);
    // A failed ASSERT in a void helper returns from Insert alone, so the calling test carries on
    // with an unedited file.
    ASSERT_GE(at, 0);
    text.insert(at, extra);
    // Opening WriteOnly truncates the file, so the mark is written again before the edited text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

// A screen beyond the stored count would be dropped by a rewrite: the change
// is refused with a message naming it, and the file stays as it was.
TEST(ScreenCommand, ProjectWithRecordsBeyondTheCountIsNotRewritten) {
    // The screen inserted before "</Group>" sits beyond the screen count stored in the group, so
    // the model does not load it.
    ScreenProject p;
    Insert(p.path, S("</Group>"), S("<Screen><ScrName>beyond</ScrName></Screen>"));
    // The hash is taken after the insertion, so it is the edited file that must survive unchanged.
    const QByteArray before = p.Hash();
    const CliRun r = RunCli({S("screen"), p.path, S("--usb"), S("1")});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(S("Nothing was written."))) << r.err.toStdString();
    // Besides the fixed "Nothing was written." sentence, the refusal must name what would be lost.
    EXPECT_TRUE(r.err.contains(S("screens"))) << r.err.toStdString();
    EXPECT_EQ(p.Hash(), before);
}

// An element this program does not know is kept by a change.
TEST(ScreenCommand, UnknownElementsSurviveAChange) {
    // The unknown element is placed inside ScrSendParam, so it must come back as that block's
    // unknownXml, text and attribute unchanged.
    ScreenProject p;
    Insert(p.path, S("</ScrSendParam>"), S("<Relay port=\"7\">on</Relay>"));
    const CliRun r = RunCli({S("screen"), p.path, S("--usb"), S("1")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each Screen call rereads the file, so both checks see what the command stored.
    EXPECT_EQ(p.Screen().SendParam.SaveToUSB, 1);
    EXPECT_EQ(p.Screen().SendParam.unknownXml, S("<Relay port=\"7\">on</Relay>"));
}

// The password's hash runs thousands of rounds over it: a line of a megabyte
// is refused at once, before the settings file is touched.
TEST(ParamPassword, OverlongPasswordIsRefused) {
    // The settings file in the build's binary folder, named by the QUORLIN_BIN_DIR macro, is the
    // one the command would touch.
    const QString settings = QStringLiteral(QUORLIN_BIN_DIR "/Quorlin.ini");
    auto hash = [&] {
        QFile f(settings);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    // A missing file hashes to an empty array, so "not created" counts as unchanged too.
    const QByteArray before = hash();
    QProcess p;
    // The suite's sanitizer options, so that a report is never read as the
    // refusal's exit code.
    p.setProcessEnvironment(quorlin::test::ChildEnvironment());
    p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-cli"), {S("param-password")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // 1 << 20 is 1 048 576 'x' bytes followed by a newline, far beyond the 64-character limit in
    // the expected message.
    p.write(QByteArray(1 << 20, 'x') + '\n');
    // Closing the write channel gives the child end of input, so it cannot wait for more.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    // A crash or sanitizer report is ruled out before exit code 1 is taken as the refusal.
    ASSERT_TRUE(quorlin::test::ExpectNoCrash(p, QStringLiteral("param-password"), err));
    ASSERT_TRUE(quorlin::test::ExpectNoSanitizerReport(p, QStringLiteral("param-password"), err));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains("longer than 64"));
    EXPECT_EQ(hash(), before);
}
