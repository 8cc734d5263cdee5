// The window's Send walked to the wire: one link per screen and one read of
// the settings file per job, however many pictures go out.
#include "support/simprocess.h"
#include "support/testmain.h"

#include "comm/commcontext.h"
#include "jobs/jobservice.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "model/projectfile.h"
#include "ui/sendprogresspanel.h"
#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quorlin;

namespace {

// The same quiet dialogs as in test_sendchanges.cpp: empty file names, yes to every question, and
// messages collected for failure output.
class QuietDialogs : public FileDialogs {
public:
    QString SaveFileName(const QString&) override { return {}; }
    QString OpenFileName(const QString&) override { return {}; }
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

// Writes one settings key in the GBK code page.
void Set(const QString& ini, const char* section, const char* key, const QString& value) {
    WriteProfileString(ini, CodePage::Gbk, QLatin1String(section), QLatin1String(key), value);
}

} // namespace

// The welcome example's group with two screens: the first on the network, the
// second on serial port 3, which the settings file maps to the simulator's
// pseudo-terminal. "Send group" sends both.
TEST(SendJobFromWindow, OneLinkPerScreenAndOneSettingsReadPerJob) {
    // The network screen is pointed at this simulator, and the serial screen at its
    // pseudo-terminal device.
    const QString ip = QStringLiteral("127.0.4.31");
    SimProcess sim(ip, {QStringLiteral("--colors"), QStringLiteral("2")});
    ASSERT_TRUE(sim.started());

    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                            dir.filePath(QStringLiteral("welcome.bmp"))));
    ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // g is a reference into r.project, so every edit below lands in the project that
    // WriteProjectFile writes.
    TGroupParam& g = r.project.groups[0];
    // A copy of screen 0 taken before screen 0 becomes the network screen, so the serial screen
    // keeps the example's other settings.
    TScrParam serial = g.screens[0];
    serial.ScrName = QStringLiteral("serial");
    serial.SendParam.ScrSendMode = 0;
    serial.SendParam.ScrComPort = 3;
    serial.SendParam.ScrBps = 115200;
    serial.SendParam.ScrAddress = 1;
    // Edits screen 0's send settings in place. This happens after the copy above, so the serial
    // screen is unaffected.
    TScrSendParam& udp = g.screens[0].SendParam;
    udp.ScrSendMode = 1;
    udp.ScrIP = ip;
    udp.ScrPort = 22331;
    ASSERT_TRUE(g.screens.append(serial));
    const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
    ASSERT_TRUE(WriteProjectFile(r.project, project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    Set(ini, "Save", "Default", project);
    Set(ini, "Save", "LanID", QStringLiteral("1"));
    Set(ini, "Setting", "UdpWaitTime", QStringLiteral("2000"));
    Set(ini, "Setting", "ComWaitTime", QStringLiteral("2000"));
    // Maps port 3 (ScrComPort above) to the simulator's device. Both wait times are set before the
    // window reads the settings.
    Set(ini, "ComPorts", "Com3", sim.device());

    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    QuietDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    // Counters are attached before the send is triggered, so every link the job opens and every
    // settings read is counted.
    LinkCounters counters;
    window.setLinkCounters(&counters);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* sendGroup = window.findChild<QAction*>(QStringLiteral("sendgroup1"));
    ASSERT_NE(sendGroup, nullptr);
    sendGroup->trigger();
    for (int i = 0; i < 1200 && window.jobs().busy(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(window.jobs().busy());
    const QLabel* status = window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"));
    ASSERT_NE(status, nullptr);
    // Exact match: a plain group send leaves only the success text and two spaces, with nothing
    // appended.
    EXPECT_EQ(status->text(), QStringLiteral("Data send successfully  "))
        << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // Several pictures and a list went to each screen.
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("serial list"))) << sim.output().toStdString();
    // Two links, one per screen, and a single settings read for the whole job, however many
    // pictures it sent.
    EXPECT_EQ(counters.linksOpened.load(), 2);
    EXPECT_EQ(counters.settingsReads.load(), 1);
}

// "Send group" to three screens at once: a row for each; the second one's
// Cancel stops that screen alone, and its send-status line says so.
TEST(SendJobFromWindow, CancelOfOneScreenLeavesTheOthersGoing) {
    // Held by unique_ptr so that growing the vector never moves a running simulator.
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (int i = 0; i < 3; ++i) {
        // Slow answers keep every screen busy until the Cancel lands.
        sims.push_back(std::make_unique<SimProcess>(
            QStringLiteral("127.0.10.%1").arg(i + 1),
            QStringList{QStringLiteral("--colors"), QStringLiteral("2"),
                        QStringLiteral("--delay-ms"), QStringLiteral("60")}));
        ASSERT_TRUE(sims.back()->started());
    }
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                            dir.filePath(QStringLiteral("welcome.bmp"))));
    ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    TGroupParam& g = r.project.groups[0];
    // Keeps a copy of the example's first screen as a template, then empties the list so that only
    // the three screens built here remain.
    TScrParam screen = g.screens[0];
    while (g.ScrCount() > 0)
        g.screens.remove(0);
    // Screens sign1 to sign3 share port 22340 and differ only in name and address.
    for (int i = 0; i < 3; ++i) {
        screen.ScrName = QStringLiteral("sign%1").arg(i + 1);
        screen.SendParam.ScrSendMode = 1;
        screen.SendParam.ScrIP = QStringLiteral("127.0.10.%1").arg(i + 1);
        screen.SendParam.ScrPort = 22340;
        ASSERT_TRUE(g.screens.append(screen));
    }
    const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
    ASSERT_TRUE(WriteProjectFile(r.project, project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    Set(ini, "Save", "Default", project);
    Set(ini, "Save", "LanID", QStringLiteral("1"));

    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    QuietDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Triggered without waiting for the job. The rows are checked at once, so all three must exist
    // as soon as the send starts.
    window.findChild<QAction*>(QStringLiteral("sendgroup1"))->trigger();
    SendProgressPanel& rows = window.sendProgress();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_TRUE(rows.isVisible());
    // Waits up to about 4 seconds for row 1, screen sign2, to name a picture. This proves its send
    // is under way before Cancel is clicked.
    for (int i = 0; i < 400 && rows.pictureText(1).isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(rows.pictureText(1).isEmpty());
    EXPECT_EQ(rows.stateText(1), QStringLiteral("sending"));
    // Its first picture was answered: the time left is what that took.
    EXPECT_TRUE(rows.leftText(1).startsWith(QStringLiteral("about ")))
        << rows.leftText(1).toStdString();
    // The button's name ends in the row index, so this Cancel belongs to sign2.
    auto* cancel = rows.findChild<QToolButton*>(QStringLiteral("SendProgressCancel1"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // Polls for up to about 60 seconds until the other two screens finish.
    for (int i = 0; i < 1200 && window.jobs().busy(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(window.jobs().busy());
    EXPECT_EQ(rows.stateText(0), QStringLiteral("done"));
    EXPECT_EQ(rows.stateText(1), QStringLiteral("cancelled"));
    EXPECT_EQ(rows.stateText(2), QStringLiteral("done"));
    EXPECT_TRUE(rows.pictureText(0).startsWith(QStringLiteral("picture ")))
        << rows.pictureText(0).toStdString();
    const auto* list = window.findChild<QListWidget*>(QStringLiteral("listscrsendstatus"));
    ASSERT_NE(list, nullptr);
    // Only the cancelled screen adds a line to the send-status list; the finished ones add none.
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("sign2")));
    EXPECT_TRUE(list->item(0)->text().endsWith(QStringLiteral("failed: cancelled")))
        << list->item(0)->text().toStdString();
    // list.bin is saved by the first and third simulators. Its absence at the second shows that
    // its send stopped before the list arrived.
    for (int i : {0, 2})
        EXPECT_TRUE(QFile::exists(QDir(sims[i]->outDir()).filePath(QStringLiteral("list.bin"))));
    EXPECT_FALSE(QFile::exists(QDir(sims[1]->outDir()).filePath(QStringLiteral("list.bin"))));
}

// Two group sends and a send to one screen in between. The first group
// send loses an answer in the middle of a picture for the second screen: its
// row names the whole reason, frame included, on a line that wraps. The send
// to one screen closes the panel with its rows gone, and the next group send
// starts with fresh rows that keep nothing of the failure.
TEST(SendJobFromWindow, RowsStartAfreshAndAFailedRowSaysWhy) {
    // Message 1 is the card's parameter read, 3 the first picture's first
    // data datagram.
    SimProcess good(QStringLiteral("127.0.28.20"),
                    {QStringLiteral("--colors"), QStringLiteral("2")});
    SimProcess lossy(QStringLiteral("127.0.28.21"),
                     {QStringLiteral("--colors"), QStringLiteral("2"),
                      QStringLiteral("--silent-at"), QStringLiteral("3")});
    // A simulator that fails to start ends the test here, before any project is built.
    ASSERT_TRUE(good.started());
    ASSERT_TRUE(lossy.started());
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                            dir.filePath(QStringLiteral("welcome.bmp"))));
    ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    TGroupParam& g = r.project.groups[0];
    TScrParam screen = g.screens[0];
    while (g.ScrCount() > 0)
        g.screens.remove(0);
    // Each screen is named by its own address, which is why the failed row's reason can be checked
    // as one exact string.
    for (const char* ip : {"127.0.28.20", "127.0.28.21"}) {
        screen.ScrName = QLatin1String(ip);
        screen.SendParam.ScrSendMode = 1;
        screen.SendParam.ScrIP = QLatin1String(ip);
        screen.SendParam.ScrPort = 22820;
        ASSERT_TRUE(g.screens.append(screen));
    }
    const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
    ASSERT_TRUE(WriteProjectFile(r.project, project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    Set(ini, "Save", "Default", project);
    Set(ini, "Save", "LanID", QStringLiteral("1"));

    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    QuietDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    // The wait is set on the job service before any send. The 2000 ms in the expected reason below
    // matches this value.
    LinkOverrides overrides;
    overrides.waitMs = 2000;
    window.jobs().setOverrides(overrides);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SendProgressPanel& rows = window.sendProgress();
    // Tries an action of that name first and falls back to a tool button. The ASSERT inside the
    // lambda returns only from the lambda, not from the test, and it waits up to 60 seconds for
    // the job to end.
    auto send = [&](const char* name) {
        if (auto* action = window.findChild<QAction*>(QLatin1String(name)))
            action->trigger();
        else
            window.findChild<QToolButton*>(QLatin1String(name))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.jobs().busy(); }, 60000));
    };

    send("sendgroup1");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.stateText(0), QStringLiteral("done"));
    // A row that finished carries no reason.
    EXPECT_TRUE(rows.reasonText(0).isEmpty());
    EXPECT_EQ(rows.stateText(1), QStringLiteral("failed"));
    const QString reason =
        QStringLiteral("no answer from 127.0.28.21:11026 within 2000 ms (frame 1)");
    // The reason gives the address, the wait and the frame in which the answer was lost.
    EXPECT_EQ(rows.reasonText(1), reason);
    const auto* line = rows.findChild<QLabel*>(QStringLiteral("SendProgressReason1"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->wordWrap());
    // The state label's tooltip carries the same reason as the wrapped line under the row.
    EXPECT_EQ(rows.findChild<QLabel*>(QStringLiteral("SendProgressState1"))->toolTip(), reason);
    // A finished row shows no time left.
    EXPECT_TRUE(rows.leftText(0).isEmpty());

    // A send to one screen closes the panel and removes every row left from the failed group send.
    send("scmdSendScr");
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_FALSE(rows.isVisible());

    // The test expects the lossy simulator to answer this time. Both fresh rows end as done, with
    // no reason from the earlier failure.
    send("sendgroup1");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_TRUE(rows.isVisible());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows.stateText(i), QStringLiteral("done")) << i;
        EXPECT_TRUE(rows.reasonText(i).isEmpty()) << rows.reasonText(i).toStdString();
    }
    EXPECT_FALSE(rows.findChild<QLabel*>(QStringLiteral("SendProgressReason1"))->isVisible());

    // The panel closes like any window, and the next send opens it again.
    auto* close = rows.findChild<QToolButton*>(QStringLiteral("SendProgressClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->click();
    EXPECT_FALSE(rows.isVisible());
}

// Sets up this file's test program with a QApplication for its widgets.
const quorlin::test::Program kProgram(quorlin::test::Application<QApplication>);
