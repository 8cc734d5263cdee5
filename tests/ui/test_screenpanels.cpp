// The screen panel, the control panel and the discovery panel driven through
// their named controls against quorlin-sim on loopback; controller jobs run
// off the window's thread while the test's event loop keeps turning.
#include "support/simprocess.h"
#include "support/testmain.h"

#include "edit/paramlock.h"
#include "jobs/jobservice.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "model/projectfile.h"
#include "ui/sendparampanel.h"
#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorlin;

namespace {

// Answers every dialog the window raises without showing one, so no modal box can halt a test. It
// records what would have been shown for the assertions to read.
class ScriptedDialogs : public FileDialogs {
public:
    // Both file choosers return an empty name for every request.
    QString SaveFileName(const QString&) override { return {}; }
    QString OpenFileName(const QString&) override { return {}; }
    // Only the question text is recorded, not its caption. The reply is whatever `answer` holds at
    // that moment, so a test sets `answer` before the click that asks.
    bool AskYesNo(const QString&, const QString& text) override {
        questions.append(text);
        return answer;
    }
    void ShowMessage(const QString& text) override { messages.append(text); }
    // Messages pile up for the window's whole life. Tests either clear the list first or count
    // from its size at a known point.
    QStringList messages;
    QStringList questions;
    // Starts as yes. The size test flips it to exercise both replies.
    bool answer = true;
};

// A window on the shipped example whose only screen is reached over UDP at
// `ip` from local port `localPort`, with the screen selected.
class ScreenWindow {
public:
    // Every file the window reads is laid out in the temporary folder before the window is built,
    // because that folder is handed to it as both program and data folder. The project file is
    // rewritten with the link settings, the settings file names it as the default project, and
    // only then does TForm1 start.
    ScreenWindow(const QString& ip, int localPort, int language = 0) {
        const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
        const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
        // Copies into a fresh temporary folder, so no existing file blocks QFile::copy. A failed
        // copy is not checked here.
        for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
            QFile::copy(bin.filePath(QLatin1String(f)), Path(f));
        QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")), Path("welcome.bmp"));
        ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
        EXPECT_TRUE(r.ok);
        // Group 0, screen 0 is the one screen; SelectScreen clicks the same item.
        TScrSendParam& send = r.project.groups[0].screens[0].SendParam;
        // Mode 1 is the network link. The panel test shows mode 0 disabling the address field and
        // mode 1 enabling it.
        send.ScrSendMode = 1;
        send.ScrIP = ip;
        // ScrPort holds the local port; the panel's txtLocalPort edits this same field.
        send.ScrPort = localPort;
        WriteProjectFile(r.project, Path("welcome.qn3"), nullptr);
        Set("Save", "Default", Path("welcome.qn3"));
        Set("Save", "LanID", QString::number(language));
        // This wait is what the failed-read status reports as 1000 milliseconds.
        Set("Setting", "UdpWaitTime", QStringLiteral("1000"));
        AppPaths paths;
        paths.programFolder = paths.dataFolder = dir_.path();
        // The window keeps a pointer to `dialogs`, which is declared before `window` and so
        // outlives it.
        window = std::make_unique<TForm1>(paths, nullptr, &dialogs);
        window->show();
        // Waiting for exposure lets the coordinate clicks below land on laid-out widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        panel = Find<SendParamPanel>("SendParamPanel");
        // Selecting the screen loads its parameters into the panel; without it the panel shows no
        // screen.
        SelectScreen();
    }
    // The window can already be gone when a test resets it early, hence the check.
    ~ScreenWindow() {
        if (window)
            window->close();
    }

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // Writes with the same code page the window reads the settings file with, so values
    // round-trip.
    void Set(const char* section, const char* key, const QString& value) {
        WriteProfileString(Path("Quorlin.ini"), CodePage::Gbk, QLatin1String(section),
                           QLatin1String(key), value);
    }
    // An absent key reads back as an empty string.
    QString Setting(const char* section, const char* key) {
        return ReadProfileString(Path("Quorlin.ini"), CodePage::Gbk, QLatin1String(section),
                                 QLatin1String(key), QString());
    }

    // Looks up by object name anywhere under the window. A missing name records a failure naming
    // it and returns null.
    template <typename T = QWidget> T* Find(const char* name) {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // click() does nothing on a disabled button. Tests that need a disabled handler call the
    // panel's slot directly instead.
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    // A real mouse click on the item's centre runs the same selection handlers as the operator's
    // click. A test that edits Screen() directly calls this again so the panel reloads the changed
    // values.
    void SelectScreen() {
        auto* tree = Find<QTreeWidget>("scrTree");
        QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }
    // Types into an edit as the operator does: the old text is replaced.
    void Type(const char* name, const QString& text) {
        // Because the keys go through the edit's validator, rejected characters never arrive:
        // typing "224x07" into the port field leaves "22407".
        auto* e = Find<QLineEdit>(name);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // setCurrentIndex does not emit activated, which Qt raises only for user choices. Emitting it
    // by hand runs the panel's handler for an operator's pick.
    void Pick(const char* combo, int index) {
        auto* c = Find<QComboBox>(combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Polls every 20 ms, and each qWait turns the event loop so job results reach the window. With
    // the default 30000 ms that is at most 1500 polls. It returns false if the job is still
    // running when time is up.
    bool WaitIdle(int ms = 30000) {
        for (int waited = 0; window->jobs().busy() && waited < ms; waited += 20)
            QTest::qWait(20);
        return !window->jobs().busy();
    }
    QString Status() { return Find<QLabel>("StatusBar1Panel3")->text(); }
    // A reference into the live session project. Writing through it bypasses the panel, so the
    // panel shows the change only after SelectScreen.
    TScrParam& Screen() { return window->session().project.groups[0].screens[0]; }
    void Unlock() {
        // "473" is the password the Lock cases accept when no password is configured. Clicking
        // cmdParamShow then opens the editor pages.
        panel->askPassword = [](const QString&, const QString&) { return QStringLiteral("473"); };
        Click("cmdParamShow");
    }

    // Declaration order fixes destruction order: the window goes first, then the dialogs it points
    // to, then the folder its files live in.
    QTemporaryDir dir_;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> window;
    SendParamPanel* panel = nullptr;
};

// ---- The lock -------------------------------------------------------------

struct LockCase {
    const char* name;
    const char* typed;
    bool unlocked;
    // Whether the wrong-password message is expected after the attempt.
    bool message;
};

class Lock : public ::testing::TestWithParam<LockCase> {};

TEST_P(Lock, OpensOnlyForTheExactPassword) {
    const LockCase& c = GetParam();
    ScreenWindow w(QStringLiteral("127.0.20.1"), 22401);
    QStringList asked;
    // Records the caption and prompt the panel passes, then answers with the case's text.
    w.panel->askPassword = [&](const QString& caption, const QString& prompt) {
        asked << caption << prompt;
        return QString::fromUtf8(c.typed);
    };
    // The editor pages start hidden; only the lock opens them.
    EXPECT_FALSE(w.Find("PageControl1")->isVisible());
    w.Click("cmdParamShow");
    // Compared exactly, trailing spaces included.
    EXPECT_EQ(asked,
              QStringList({QStringLiteral("提示  "), QStringLiteral("请输入密码：        ")}));
    EXPECT_EQ(w.Find("PageControl1")->isVisible(), c.unlocked);
    EXPECT_EQ(w.Find("GroupBox2")->isVisible(), c.unlocked);
    // An empty answer leaves the editor locked yet shows no error message, unlike a wrong one.
    EXPECT_EQ(w.dialogs.messages,
              c.message ? QStringList{QStringLiteral("密码输入错误！   ")} : QStringList{});
    // The read button works without the lock.
    EXPECT_TRUE(w.Find("cmdGetParam1")->isVisible());
}

// "473 " fails, so the typed text is compared untrimmed. The name generator makes test names such
// as Typed/Lock.OpensOnlyForTheExactPassword/Right.
INSTANTIATE_TEST_SUITE_P(Typed, Lock,
                         ::testing::Values(LockCase{"Right", "473", true, false},
                                           LockCase{"Wrong", "474", false, true},
                                           LockCase{"TrailingBlank", "473 ", false, true},
                                           LockCase{"Empty", "", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once a password is written to the settings, the default "473" no longer opens the editor and the
// new one does.
TEST(LockSetting, APasswordSetInTheSettingsReplacesTheDefault) {
    ScreenWindow w(QStringLiteral("127.0.20.2"), 22402);
    ASSERT_TRUE(WriteParamPassword(w.Path("Quorlin.ini"), QStringLiteral("s3cret")));
    QFile ini(w.Path("Quorlin.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file is read as raw bytes, and the plain password must not appear in them.
    EXPECT_FALSE(ini.readAll().contains("s3cret")) << "never the password itself";
    w.panel->askPassword = [](const QString&, const QString&) { return QStringLiteral("473"); };
    w.Click("cmdParamShow");
    EXPECT_FALSE(w.Find("PageControl1")->isVisible());
    w.panel->askPassword = [](const QString&, const QString&) { return QStringLiteral("s3cret"); };
    w.Click("cmdParamShow");
    EXPECT_TRUE(w.Find("PageControl1")->isVisible());
}

// ---- Card editor without a controller --------------------------------------

TEST(CardEditor, LibrarySaveAsSaveDeleteAndTheSpare) {
    ScreenWindow w(QStringLiteral("127.0.20.3"), 22403);
    w.Unlock();
    // Button11 toggles the card editor open; its caption turns into the arrows shown.
    w.Click("Button11");
    EXPECT_TRUE(w.Find("GroupBox7")->isVisible());
    EXPECT_EQ(w.Find<QPushButton>("Button11")->text(), QStringLiteral("<<<"));
    auto* types = w.Find<QComboBox>("comDisType");
    // Five entries: the built-in types at indices 0 to 3, then the spare at the end.
    ASSERT_EQ(types->count(), 5);

    // P16: its wiring, and the library buttons off for a built-in type.
    w.Pick("comDisType", 3);
    EXPECT_EQ(w.Find<QComboBox>("comDataSign")->currentText(), QStringLiteral("正极性"));
    EXPECT_EQ(w.Find<QComboBox>("comScanMode")->currentText(), QStringLiteral("1/4扫描"));
    EXPECT_EQ(w.Find<QLineEdit>("txtScrCardwidth")->text(), QStringLiteral("16"));
    EXPECT_FALSE(w.Find("cmdSaveCardType")->isEnabled());
    EXPECT_FALSE(w.Find("cmdDelCardType")->isEnabled());

    // The hook receives the name the panel proposes and replies with the name the operator would
    // type.
    QString proposed;
    w.panel->askName = [&](const QString&, const QString&, const QString& p) {
        proposed = p;
        return QStringLiteral("Lobby P16");
    };
    w.Click("cmdsavecardtypeas");
    EXPECT_EQ(proposed, QStringLiteral("自定义1"));
    const TCardLibrary& lib = w.window->session().project.cards;
    // The new type is inserted at index 4, ahead of the spare, which moves to index 5; the count
    // goes from 5 to 6.
    ASSERT_EQ(lib.count, 6);
    EXPECT_EQ(lib.entries[4].ScrCardName, QStringLiteral("Lobby P16"));
    // The new entry copies the settings shown for type 3, data sign included.
    EXPECT_EQ(lib.entries[4].ScrDataSign, 1);
    EXPECT_EQ(lib.entries[5].ScrCardName, QStringLiteral("自定义"));
    EXPECT_EQ(types->count(), 6);
    EXPECT_EQ(types->currentIndex(), 4);

    // The new type saved again under a typed name; then deleted.
    w.Pick("comDisType", 4);
    EXPECT_TRUE(w.Find("cmdSaveCardType")->isEnabled());
    types->setEditText(QStringLiteral("Lobby"));
    // Saving renames the entry in place from the combo's edit text, so the count stays 6.
    w.Click("cmdSaveCardType");
    EXPECT_EQ(lib.entries[4].ScrCardName, QStringLiteral("Lobby"));
    EXPECT_EQ(lib.count, 6);
    w.Click("cmdDelCardType");
    EXPECT_EQ(lib.count, 5);
    EXPECT_EQ(types->count(), 5);

    // Built-ins and the spare cannot be deleted.
    w.Pick("comDisType", 4);
    w.Click("cmdDelCardType");
    EXPECT_EQ(lib.count, 5);
}

// A library change that is refused (a built-in type cannot be saved over or
// deleted) is no undo step and keeps what redo had.
TEST(CardEditor, ARefusedLibraryChangeLeavesTheHistoryAsItWas) {
    ScreenWindow w(QStringLiteral("127.0.20.30"), 22430);
    w.Unlock();
    w.Click("Button11");
    // Picking a built-in records an undo step. Undoing it leaves something to redo.
    w.Pick("comDisType", 3);
    w.Find<QAction>("undo1")->trigger();
    const EditHistory& h = w.window->history();
    ASSERT_TRUE(h.CanRedo());
    // Built-ins are indices 0 to 3, for which the save and delete buttons are disabled.
    ASSERT_LE(w.window->session().project.cards.selected, 3) << "a built-in type is chosen";
    const int undo = h.UndoCount();
    // A full copy, compared with == after the refused changes.
    const TProject before = w.window->session().project;
    // The slots are called directly because clicking a disabled button would do nothing.
    w.panel->cmdSaveCardTypeClick();
    w.panel->cmdDelCardTypeClick();
    EXPECT_EQ(h.UndoCount(), undo);
    EXPECT_TRUE(h.CanRedo());
    EXPECT_TRUE(w.window->session().project == before);
    // Redo still restores the pick of type 3, whose scan mode is the one shown after that pick in
    // the previous test.
    w.Find<QAction>("redo1")->trigger();
    EXPECT_EQ(w.Find<QComboBox>("comScanMode")->currentText(), QStringLiteral("1/4扫描"));
}

TEST(CardEditor, BoardsAndDotsFollowTheFocusedEdit) {
    ScreenWindow w(QStringLiteral("127.0.20.4"), 22404);
    w.Unlock();
    w.Click("Button11");
    // Which edit has focus decides the direction of conversion, and setFocus only takes effect in
    // an active window.
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    auto* dots = w.Find<QLineEdit>("TxtScrWidth");
    auto* boards = w.Find<QLineEdit>("txtScrW1");
    w.Find<QLineEdit>("txtScrCardwidth")->setText(QStringLiteral("32"));
    dots->setFocus();
    // With the dots edit focused, boards follow: 100 dots / 32 per board = 3.125 boards.
    w.Type("TxtScrWidth", QStringLiteral("100"));
    EXPECT_EQ(boards->text(), QStringLiteral("3.125"));
    EXPECT_EQ(w.Find<QLineEdit>("txtShowWidth")->text(), QStringLiteral("100"));

    w.Find<QLineEdit>("txtScrCardwidth")->setText(QStringLiteral("64"));
    boards->setFocus();
    ASSERT_TRUE(boards->hasFocus());
    // With the boards edit focused, dots follow: 2.5 boards × 64 = 160 dots.
    w.Type("txtScrW1", QStringLiteral("2.5"));
    EXPECT_EQ(dots->text(), QStringLiteral("160"));
    // Not a number: the dots stay.
    w.Type("txtScrW1", QStringLiteral("2.5.1"));
    EXPECT_EQ(dots->text(), QStringLiteral("160"));

    // The wiring-mode box takes digits only.
    auto* cols = w.Find<QComboBox>("comCols");
    cols->lineEdit()->clear();
    // The "a" is rejected by the box's validator. Typing does not add an item, so the count stays
    // at 16.
    QTest::keyClicks(cols->lineEdit(), QStringLiteral("1a2"));
    EXPECT_EQ(cols->currentText(), QStringLiteral("12"));
    EXPECT_EQ(cols->count(), 16);
}

TEST(ScreenPanel, ToolTipsSayWhatTheButtonsDoInTheCurrentLanguage) {
    ScreenWindow w(QStringLiteral("127.0.20.5"), 22405);
    auto* open = w.Find<QToolButton>("scmdOpenScr");
    EXPECT_EQ(open->toolTip(), QStringLiteral("打开显示屏"));
    // LanStr2 switches the interface to English; tooltips and captions are retranslated at once.
    w.Find<QAction>("LanStr2")->trigger();
    EXPECT_EQ(open->toolTip(), QStringLiteral("Switch the screen on"));
    // The panels' captions follow too.
    EXPECT_EQ(w.Find<QPushButton>("cmdGetParam1")->text(), QStringLiteral("Get Param"));
    EXPECT_EQ(w.Find<QPushButton>("cmdSaveParam")->text(), QStringLiteral("Save without set"));
    EXPECT_EQ(w.Find<QTabWidget>("PageControl1")->tabText(0), QStringLiteral("Param"));
    EXPECT_EQ(w.Find<QLabel>("Label37")->text(), QStringLiteral("MainBoard:"));
    EXPECT_FALSE(w.Find<QToolButton>("scmdSendScr")->toolTip().isEmpty());
    EXPECT_FALSE(w.Find("PageControl1")->isVisible()) << "a language switch locks the editor";
}

// ---- Against the virtual controller ----------------------------------------

TEST(ScreenPanel, UdpLinkTypedInThePanelIsUsedBySend) {
    // The virtual controller listens on its own loopback address with its serial side off.
    SimProcess sim(QStringLiteral("127.0.20.6"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    // The project names another address and port; the operator types the real ones.
    ScreenWindow w(QStringLiteral("127.0.20.99"), 22406);
    // A pick is stored in the screen at once, and the serial mode disables the address field.
    w.Pick("ComScrSendMode", 0);
    EXPECT_EQ(w.Screen().SendParam.ScrSendMode, 0);
    EXPECT_FALSE(w.Find("TxtScrIP")->isEnabled());
    w.Pick("ComScrSendMode", 1);
    EXPECT_TRUE(w.Find("TxtScrIP")->isEnabled());
    w.Type("TxtScrIP", QStringLiteral("127.0.20.6"));
    w.Type("txtLocalPort", QStringLiteral("224x07"));
    EXPECT_EQ(w.Find<QLineEdit>("txtLocalPort")->text(), QStringLiteral("22407"));
    // Typed link values go straight into the screen's send parameters, so the send uses them
    // instead of the project's.
    EXPECT_EQ(w.Screen().SendParam.ScrIP, QStringLiteral("127.0.20.6"));
    EXPECT_EQ(w.Screen().SendParam.ScrPort, 22407);

    w.Click("scmdSendScr");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Status(), QStringLiteral("数据发送成功  "))
        << w.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The programme list written to the simulator's output folder shows the send got through to
    // its end.
    EXPECT_TRUE(QFile::exists(sim.outDir() + QStringLiteral("/list.bin")));
}

// The sign window of the virtual controller takes the programme's size at the
// scale it was started with.
TEST(ScreenPanel, SentProgrammeSizesTheSimulatorsSignWindow) {
    // The simulator's sign window is shown at three times the programme's size.
    SimProcess sim(QStringLiteral("127.0.20.29"),
                   {QStringLiteral("--no-serial"), QStringLiteral("--show"),
                    QStringLiteral("--show-scale"), QStringLiteral("3")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.29"), 22429);
    w.Click("scmdSendScr");
    ASSERT_TRUE(w.WaitIdle());
    ASSERT_EQ(w.Status(), QStringLiteral("数据发送成功  "))
        << w.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The sizes are logged on a line ending in " window". The regex captures the sign size first,
    // then the window size.
    ASSERT_TRUE(sim.WaitForLine(QStringLiteral(" window"))) << sim.output().toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("show: (\\d+)x(\\d+) sign in a (\\d+)x(\\d+) window"))
            .match(sim.output());
    ASSERT_TRUE(m.hasMatch()) << sim.output().toStdString();
    const QSize sign(m.captured(1).toInt(), m.captured(2).toInt());
    EXPECT_EQ(sign, QSize(w.window->session().project.groups[0].width,
                          w.window->session().project.groups[0].height));
    // For example, a 128x32 programme would give a 384x96 window.
    EXPECT_EQ(QSize(m.captured(3).toInt(), m.captured(4).toInt()), sign * 3);
}

TEST(ScreenPanel, ASendThatFailsOpensTheListWithTheReason) {
    // Nobody answers at this address.
    ScreenWindow w(QStringLiteral("127.0.20.16"), 22416);
    w.Click("scmdSendScr");
    ASSERT_TRUE(w.WaitIdle());
    // A failed send brings the send-status panel to the front.
    EXPECT_EQ(w.window->frontPanel(), w.Find("ScrSendStatusPanel"));
    auto* list = w.Find<QListWidget>("listscrsendstatus");
    ASSERT_EQ(list->count(), 1);
    // The list line names the controller's address and the port the send went to.
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("127.0.20.16:11026")))
        << list->item(0)->text().toStdString();
    EXPECT_TRUE(w.Status().startsWith(QStringLiteral("数据发送失败")));
}

TEST(ScreenPanel, SetParamWritesTheBlockAndGetParamMatchesTheLibrary) {
    SimProcess sim(QStringLiteral("127.0.20.8"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.8"), 22408);
    w.Unlock();
    // Index 2 sets the OE polarity that the read-back below checks for.
    w.Pick("comDisType", 2); // P10B (OE high)
    w.Click("cmdSetParam");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Status(), QStringLiteral("属性设置成功  "));
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("params write")));
    EXPECT_EQ(w.Screen().ScrType, 2);

    // The screen forgets its wiring; reading it back finds P10B again.
    w.Pick("comDisType", 0);
    // cmdSaveParam stores the pick locally without writing it to the controller, so the screen
    // shows type 0 until the read.
    w.Click("cmdSaveParam");
    EXPECT_EQ(w.Screen().ScrType, 0);
    w.Click("cmdGetParam1");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Status(), QStringLiteral("获取属性成功  "));
    // The card's block matches library entry 2, so the read picks type 2 and its OE polarity
    // again.
    EXPECT_EQ(w.Screen().ScrType, 2);
    EXPECT_EQ(w.Screen().CardParam.ScrOESign, 1);
    EXPECT_EQ(w.Find<QComboBox>("comDisType")->currentIndex(), 2);
    EXPECT_EQ(w.Find<QComboBox>("ComOESign")->currentText(), QStringLiteral("高有效"));
}

// A card set up for another size changes the screen's size, and with it the
// group's layout, only after a yes.
TEST(ScreenPanel, GetParamAsksBeforeTakingTheCardsSize) {
    SimProcess sim(QStringLiteral("127.0.20.28"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.28"), 22428);
    // A local size different from the card's makes the read ask before taking the card's size.
    w.Screen().CardParam.ScrWidth = 256;
    w.Screen().CardParam.ScrHeight = 64;
    w.SelectScreen();
    // The "no" pass runs first, so the "yes" pass still finds a differing size to ask about.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        w.dialogs.answer = yes;
        w.dialogs.questions.clear();
        w.Click("cmdGetParam1");
        ASSERT_TRUE(w.WaitIdle());
        // Exactly one question per read, naming the card's size and the screen's current one.
        ASSERT_EQ(w.dialogs.questions.size(), 1);
        EXPECT_TRUE(w.dialogs.questions[0].contains(QStringLiteral("64 x 32")))
            << w.dialogs.questions[0].toStdString();
        EXPECT_TRUE(w.dialogs.questions[0].contains(QStringLiteral("256 x 64")));
        EXPECT_EQ(QSize(w.Screen().CardParam.ScrWidth, w.Screen().CardParam.ScrHeight),
                  yes ? QSize(64, 32) : QSize(256, 64));
    }
}

// A size typed in the card editor and neither stored nor written is named
// when the editor is left; the screen keeps its size.
TEST(ScreenPanel, LeavingTheCardEditorNamesAnUnstoredSize) {
    ScreenWindow w(QStringLiteral("127.0.20.29"), 22429);
    w.Unlock();
    const QSize before(w.Screen().CardParam.ScrWidth, w.Screen().CardParam.ScrHeight);
    auto* width = w.Find<QLineEdit>("TxtScrWidth");
    ASSERT_TRUE(width->isVisible());
    // For example, a screen 128 dots wide gets 192 typed.
    const QString typed = QString::number(before.width() + 64);
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, typed);
    w.dialogs.messages.clear();
    // Switching to the control panel leaves the card editor and triggers the one message.
    w.Find<QAction>("set1")->trigger();
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].contains(typed)) << w.dialogs.messages[0].toStdString();
    EXPECT_EQ(QSize(w.Screen().CardParam.ScrWidth, w.Screen().CardParam.ScrHeight), before);
    // Once said, leaving again says nothing more.
    w.SelectScreen();
    w.Find<QAction>("set1")->trigger();
    EXPECT_EQ(w.dialogs.messages.size(), 1);
    // A window that goes with a typed size goes quietly and whole.
    w.SelectScreen();
    width = w.Find<QLineEdit>("TxtScrWidth");
    ASSERT_TRUE(width->isVisible());
    width->setFocus();
    // No selectAll here, so the "8" is appended to the shown width.
    QTest::keyClicks(width, QStringLiteral("8"));
    // Destroying the window while a typed size is pending raises no message.
    w.window.reset();
    EXPECT_EQ(w.dialogs.messages.size(), 1);
}

// A wiring index the controller does not take (-1, "no choice", read from a
// file) is refused with the field's name before anything is sent.
TEST(ScreenPanel, SetParamRefusesAFieldOutOfRange) {
    SimProcess sim(QStringLiteral("127.0.20.18"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.18"), 22418);
    // Written straight into the model, since the panel's combos cannot show -1. SelectScreen then
    // loads it.
    w.Screen().CardParam.ScrScan = -1;
    w.SelectScreen();
    w.Unlock();
    const TScrParam before = w.Screen();
    const QString status = w.Status();
    w.Click("cmdSetParam");
    // The check runs before any job starts, so nothing is busy and nothing is sent.
    EXPECT_FALSE(w.window->jobs().busy());
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    // The message names the field and its value.
    EXPECT_TRUE(w.dialogs.messages[0].contains(QStringLiteral("ScrScan -1")))
        << w.dialogs.messages[0].toStdString();
    EXPECT_EQ(w.Status(), status);
    EXPECT_EQ(w.Screen(), before);
}

TEST(ScreenPanel, AFailedReadChangesOnlyTheStatus) {
    // Nobody answers at this address.
    ScreenWindow w(QStringLiteral("127.0.20.9"), 22409);
    // A full copy, used to show the failed read changed no field.
    const TScrParam before = w.Screen();
    w.Click("cmdGetParam1");
    ASSERT_TRUE(w.WaitIdle());
    // The status text, then why in words.
    EXPECT_EQ(w.Status(), QStringLiteral("获取属性失败：127.0.20.9:11025 在 1000 毫秒内无应答"));
    EXPECT_EQ(w.Screen(), before);
}

TEST(ControlPanel, TheCommandsReachTheSimulator) {
    SimProcess sim(QStringLiteral("127.0.20.10"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.10"), 22410);
    w.Screen().SendParam.ScrAutoOpenHour = 7;
    w.Screen().SendParam.scrSetLight = 9;
    w.Find<QAction>("set1")->trigger();
    // set1 brings the control panel to the front and loads the schedule and brightness from the
    // screen.
    EXPECT_EQ(w.window->frontPanel(), w.Find("ControlPanel"));
    EXPECT_EQ(w.Find<QComboBox>("comOpenScrHour")->currentIndex(), 7);
    EXPECT_EQ(w.Find<QComboBox>("comSetLight")->currentText(), QStringLiteral("9"));

    // Index 22 is hour 22; the screen stores it only after the controller accepts.
    w.Find<QComboBox>("comCloseScrHour")->setCurrentIndex(22);
    w.Click("cmdAutoScrOpen");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Status(), QStringLiteral("设置成功  "));
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("schedule")));
    EXPECT_EQ(w.Screen().SendParam.scrAutoCloseHour, 22);

    w.Type("txtCheckTime", QStringLiteral("3a0"));
    w.Find<QComboBox>("ComCheckTime")->setCurrentIndex(1);
    w.Click("cmdCheckTime");
    // The letter never lands in the edit, so "30" is what goes out.
    EXPECT_EQ(w.Find<QLineEdit>("txtCheckTime")->text(), QStringLiteral("30"));
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Status(), QStringLiteral("校时成功  "));
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("time")));

    // Index 15 sends brightness 16, which the screen then stores.
    w.Find<QComboBox>("comSetLight")->setCurrentIndex(15);
    w.Click("cmdSetLight");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_TRUE(sim.WaitForLine(QStringLiteral("brightness 16")));
    EXPECT_EQ(w.Screen().SendParam.scrSetLight, 16);

    w.Type("txtcolorsetvalue", QStringLiteral("255"));
    // No controller is involved: 255 is refused at once with a status, and 40 is accepted and
    // saved in the settings file.
    w.Click("Button12");
    EXPECT_EQ(w.Status(), QStringLiteral("设置失败"));
    w.Type("txtcolorsetvalue", QStringLiteral("40"));
    w.Click("Button12");
    EXPECT_EQ(w.Status(), QStringLiteral("设置成功  "));
    EXPECT_EQ(w.Setting("Setting", "ColorSetValue"), QStringLiteral("40"));
}

TEST(Discovery, FindsTheSimulatorAndAClickTakesItsAddress) {
    SimProcess sim(QStringLiteral("127.0.20.12"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.99"), 22412);
    // Button6 opens the search panel with its mode taken from the screen's link; this screen is on
    // the network.
    w.Click("Button6");
    EXPECT_EQ(w.window->frontPanel(), w.Find("CheckScrPanel"));
    EXPECT_EQ(w.Find<QComboBox>("ComCheckScrMode")->currentIndex(), 1);
    EXPECT_TRUE(w.Find<QRadioButton>("RadioIP1")->isChecked());
    w.Type("TxtCheckScrIP1", QStringLiteral("127.0.20.12"));
    w.Click("cmdCheckScr");
    ASSERT_TRUE(w.WaitIdle());
    auto* list = w.Find<QListWidget>("listcheckscr");
    ASSERT_EQ(list->count(), 1) << w.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("127.0.20.12"));
    // Clicking a result copies its address into the screen and returns to the link panel, showing
    // the new address.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(w.Screen().SendParam.ScrIP, QStringLiteral("127.0.20.12"));
    EXPECT_EQ(w.window->frontPanel(), w.Find("SendParamPanel"));
    EXPECT_EQ(w.Find<QLineEdit>("TxtScrIP")->text(), QStringLiteral("127.0.20.12"));
}

TEST(Discovery, SerialSearchOnAPortAndTheClickTakesPortBaudAndAddress) {
    // Serial only, at bus address 3, so only the serial search can find it.
    SimProcess sim(QStringLiteral("127.0.20.15"),
                   {QStringLiteral("--no-udp"), QStringLiteral("--address"), QStringLiteral("3")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.99"), 22415);
    // Port 7 of this window is the simulator's pseudo-terminal.
    w.Set("ComPorts", "Com7", sim.device());
    w.Pick("ComScrSendMode", 0);
    auto* ports = w.Find<QComboBox>("ComCommPort");
    ASSERT_GE(ports->findText(QStringLiteral("7")), 0);
    w.Click("Button6");
    EXPECT_EQ(w.Find<QComboBox>("ComCheckScrMode")->currentIndex(), 0);
    auto* scanPorts = w.Find<QComboBox>("ComCheckScrCommPort");
    scanPorts->setCurrentIndex(scanPorts->findText(QStringLiteral("7")));
    // Addresses 2 to 4 are searched, a range that includes the simulator's 3.
    w.Type("txtAddress1", QStringLiteral("2"));
    w.Type("txtaddress2", QStringLiteral("4"));
    w.Click("cmdCheckScr");
    ASSERT_TRUE(w.WaitIdle());
    auto* list = w.Find<QListWidget>("listcheckscr");
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Comm:7  BPS:38400  Address:3"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    // The click sets the port, baud rate and address from the result while the screen stays on the
    // serial link.
    const TScrSendParam& p = w.Screen().SendParam;
    EXPECT_EQ(p.ScrSendMode, 0);
    EXPECT_EQ(p.ScrComPort, 7);
    EXPECT_EQ(p.ScrBps, 38400);
    EXPECT_EQ(p.ScrAddress, 3);
    EXPECT_EQ(w.Find<QLineEdit>("TxtAddress")->text(), QStringLiteral("3"));
}

TEST(Discovery, NobodyAnsweringSaysSo) {
    ScreenWindow w(QStringLiteral("127.0.20.99"), 22413);
    w.Click("Button6");
    w.Type("TxtCheckScrIP1", QStringLiteral("127.0.20.13"));
    w.Click("cmdCheckScr");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_EQ(w.Find<QListWidget>("listcheckscr")->count(), 0);
    EXPECT_EQ(w.Find<QLabel>("LabelCheckScrResult")->text(), QStringLiteral("没有查找到显示屏"));
    // Another program holds the local port: the search says so.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(22413);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    w.Click("cmdCheckScr");
    ASSERT_TRUE(w.WaitIdle());
    // The failure text names the port that could not be taken.
    EXPECT_TRUE(w.Find<QLabel>("LabelCheckScrResult")->text().contains(QStringLiteral("22413")))
        << w.Find<QLabel>("LabelCheckScrResult")->text().toStdString();
    ::close(holder);

    // Text that is not an address is refused with a message.
    w.Type("TxtCheckScrIP1", QStringLiteral("no address"));
    w.Click("cmdCheckScr");
    ASSERT_TRUE(w.WaitIdle());
    EXPECT_TRUE(w.dialogs.messages.contains(QStringLiteral("要检查的 IP 地址错误")));
}

TEST(Jobs, ALongSendKeepsTheWindowTurningAndCancelStopsIt) {
    // The simulator delays each reply by 300 ms, stretching the send over several replies.
    SimProcess sim(
        QStringLiteral("127.0.20.14"),
        {QStringLiteral("--no-serial"), QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(sim.started());
    ScreenWindow w(QStringLiteral("127.0.20.14"), 22414);
    int ticks = 0;
    QTimer timer;
    // Ticks every 10 ms on the test's thread. If the send blocked the event loop, they would stay
    // near zero during the 400 ms wait.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    w.Click("scmdSendScr");
    ASSERT_TRUE(w.window->jobs().busy());
    QTest::qWait(400);
    EXPECT_GT(ticks, 5) << "the event loop turns during the send";
    // A second send is refused, never queued.
    EXPECT_FALSE(w.Find("scmdSendScr")->isEnabled());
    EXPECT_FALSE(w.Find("scmdOpenScr")->isEnabled());
    // The button is disabled, so the slot is called directly to reach the refusal message.
    w.window->scmdSendScrClick();
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_EQ(w.dialogs.messages[0],
              QStringLiteral("另一项控制器操作正在进行，请等它结束或取消后再试。"));
    // Edits meanwhile do not reach what is sent.
    w.Screen().SendParam.ScrIP = QStringLiteral("127.0.20.200");

    EXPECT_TRUE(w.Find("JobCancel")->isVisible());
    w.Click("JobCancel");
    // A cancelled job ends; the progress bar hides and the send button returns.
    ASSERT_TRUE(w.WaitIdle(10000));
    EXPECT_TRUE(w.Find("scmdSendScr")->isEnabled());
    EXPECT_FALSE(w.Find("JobProgress")->isVisible());
    // The list is written last, so its absence shows the send stopped early.
    EXPECT_FALSE(QFile::exists(sim.outDir() + QStringLiteral("/list.bin")))
        << "the send stopped before the programme list";
    auto* list = w.Find<QListWidget>("listscrsendstatus");
    ASSERT_GE(list->count(), 1);
    // The newest status line reports the cancellation.
    EXPECT_TRUE(list->item(list->count() - 1)->text().contains(QStringLiteral("已取消")));
    EXPECT_EQ(w.window->frontPanel(), w.Find("ScrSendStatusPanel"));
}

} // namespace

// Widget tests need a QApplication, which is the application type named here for the test
// program's object.
const quorlin::test::Program kProgram(quorlin::test::Application<QApplication>);
