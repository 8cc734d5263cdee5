// The window's "Send changes": the first one finds no journal and sends
// everything, the next one leaves out every picture the controller holds.
#include "support/simprocess.h"
#include "support/testmain.h"

#include "lang/codepage.h"
#include "lang/inifile.h"
#include "model/projectfile.h"
#include "model/projectops.h"
#include "jobs/jobservice.h"
#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// Replaces the window's file dialogs so nothing modal stops the test. Both file pickers return an
// empty name, every yes/no question is answered yes, and shown messages are kept so a failed
// assertion can print them.
class QuietDialogs : public FileDialogs {
public:
    QString SaveFileName(const QString&) override { return {}; }
    QString OpenFileName(const QString&) override { return {}; }
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

// Writes one key of the settings file in the GBK code page. Each settings change in this test goes
// through here.
void Set(const QString& ini, const char* section, const char* key, const QString& value) {
    WriteProfileString(ini, CodePage::Gbk, QLatin1String(section), QLatin1String(key), value);
}

// One group of one 64 x 40 page holding a text of three sub-pages, sent to
// one screen on the network.
TProject ThreePictures(const QString& ip) {
    TProject project;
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
    TItemParam item;
    item.ItemName = QStringLiteral("text");
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 40;
    item.Vertical = 1;
    item.ShowMode = 1;
    // The test's final count of three saved pictures rests on this text together with the 64 x 40
    // item and area sizes. Editing any of them can change how many pictures the first round sends.
    item.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                               "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                               "A\\par B\\par C\\par D\\par E}");
    area.items.append(item);
    page.areas.append(area);
    g.pages.append(page);
    TScrParam s = NewScreen(QStringLiteral("s"), 64, 40);
    s.CardParam.ScrColorSign = 0;
    // Mode 1 is paired with ScrIP and ScrPort here. The IP is the one the simulator was started
    // on, so the send reaches the simulated controller.
    s.SendParam.ScrSendMode = 1;
    s.SendParam.ScrIP = ip;
    s.SendParam.ScrPort = 23477;
    g.screens.append(s);
    project.groups.append(g);
    return project;
}

} // namespace

TEST(SendChangesFromWindow, LeavesOutWhatTheControllerHolds) {
    // The same address starts the simulator and goes into the screen's send settings, which is how
    // the window's send finds it.
    const QString ip = QStringLiteral("127.0.47.7");
    SimProcess sim(ip);
    ASSERT_TRUE(sim.started());

    // Each run gets a fresh temporary directory, removed when dir goes out of scope. Both the
    // program and data folders point at it below.
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    // ASSERT inside the loop ends the test at the first settings file that cannot be copied from
    // the build directory.
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    const QString project = dir.filePath(QStringLiteral("p.qn3"));
    ASSERT_TRUE(WriteProjectFile(ThreePictures(ip), project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    // These keys are written before TForm1 is constructed, so the window starts with this project
    // as its default and with these settings.
    Set(ini, "Save", "Default", project);
    Set(ini, "Save", "LanID", QStringLiteral("1"));
    Set(ini, "Setting", "UdpWaitTime", QStringLiteral("2000"));

    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    QuietDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    window.show();
    // Actions are triggered only once the window is exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The action is found by object name, so renaming sendchanges1 in the window makes this
    // assertion fail.
    QAction* sendChanges = window.findChild<QAction*>(QStringLiteral("sendchanges1"));
    ASSERT_NE(sendChanges, nullptr);
    EXPECT_EQ(sendChanges->text(), QStringLiteral("Send changes"));
    EXPECT_TRUE(sendChanges->toolTip().contains(QStringLiteral("Prefer a full send")));
    const QLabel* status = window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"));
    ASSERT_NE(status, nullptr);

    // Both rounds use the same window. Round 0 expects a full send; round 1 expects the three
    // pictures from round 0 to be left out.
    for (int round = 0; round < 2; ++round) {
        sendChanges->trigger();
        // Polls every 50 ms, at most 1200 times (about 60 seconds), while a job is running. The
        // ASSERT after the loop fails the test if the job never finished.
        for (int i = 0; i < 1200 && window.jobs().busy(); ++i)
            QTest::qWait(50);
        ASSERT_FALSE(window.jobs().busy());
        // The first time the status says why everything went, the second
        // what was left out and what that relies on.
        const QString expected =
            round == 0 ? QStringLiteral("Data send successfully  g / s: sending everything, "
                                        "because there is no send journal for this controller yet")
                       : QStringLiteral("Data send successfully  0 pictures sent; 3 left out as "
                                        "held according to this PC's send journal (sent ");
        // startsWith is used because the second round's text goes on after "(sent ". On failure
        // the full status text and the collected dialog messages are printed.
        EXPECT_TRUE(status->text().startsWith(expected))
            << status->text().toStdString() << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        // Waits each round for the simulator to report the saved list, so its output is complete
        // before the counts below.
        EXPECT_TRUE(sim.WaitForLine(QStringLiteral("saved list.bin")))
            << sim.output().toStdString();
    }
    // Three pictures the first time, only the list the second.
    EXPECT_EQ(sim.output().count(QStringLiteral(" saved picture-")), 3)
        << sim.output().toStdString();
    // Over both rounds list.bin is saved twice, once per round. The three pictures counted above
    // all come from round 0.
    EXPECT_EQ(sim.output().count(QStringLiteral(" saved list.bin")), 2)
        << sim.output().toStdString();
}

// Sets up the test program with a QApplication, which the widgets in this test need.
const quorlin::test::Program kProgram(quorlin::test::Application<QApplication>);
