/*
 * Drives the real main window through its own widgets and checks both what the operator would see
 * and what the session and files end up holding. The MainWindow fixture copies the language INI
 * files into a temporary folder and forces Simplified Chinese. Open builds a TForm1 whose
 * questions and file dialogs are answered by ScriptedDialogs. Find, Click, ClickNode,
 * AddGroupOfSize and AddPage press buttons, menu actions and tree nodes the way a mouse or
 * keyboard would. Tests outside the fixture load the welcome example instead, and FirstProject
 * repeats one walk in every language, recording the English captions first so that later walks can
 * be compared with them. The network tests start a simulated controller process and compare what
 * it received with the window's own preview and playback.
 */
#include "comm/programmelist.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "jobs/jobservice.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "model/projectfile.h"
#include "model/userstate.h"
#include "play/gifwriter.h"
#include "play/playbuild.h"
#include "play/player.h"
#include "render/rendercontext.h"
#include "render/textrender.h"
#include "support/childprocess.h"
#include "support/testmain.h"
#include "ui/pagecanvas.h"
#include "ui/playbackband.h"
#include "ui/tform1.h"

#include "support/simprocess.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

using namespace quorlin;

namespace {

// Answers the window's questions the way a test says, and records them.
class ScriptedDialogs : public FileDialogs {
public:
    // Records the folder or name the window proposed and returns saveName. An empty saveName
    // stands for a cancelled dialog, which is how the close and save tests keep an untitled
    // project from being given a name.
    QString SaveFileName(const QString& proposed) override {
        proposals.append(proposed);
        return saveName;
    }
    // Like SaveFileName: the proposal is kept in proposals so a test can check where the dialog
    // would have opened, and openName is returned as the chosen file.
    QString OpenFileName(const QString& proposed) override {
        proposals.append(proposed);
        return openName;
    }
    // Caption and text are joined with '|' so that a single string comparison checks both, as
    // DeleteAsksFirstAndNoKeepsTheGroup does. Every question gets the same reply, answer, until a
    // test changes it.
    bool AskYesNo(const QString& caption, const QString& text) override {
        questions.append(caption + QLatin1Char('|') + text);
        return answer;
    }
    // Messages are only collected. Tests assert on their count, for example exactly one after a
    // damaged project file or after picking a vanished recent file.
    void ShowMessage(const QString& text) override { messages.append(text); }

    QString saveName;
    QString openName;
    // With the default of yes, deletes and "save first?" questions go ahead unless a test sets
    // this to false before the action.
    bool answer = true;
    QStringList questions;
    QStringList messages;
    // Each SaveFileName or OpenFileName call appends one entry here, so the list size equals the
    // number of dialogs the window opened since the last clear.
    QStringList proposals; // what the file dialogs were started with
};

// Reads a single value back from an INI file in the GBK code page, the same code page the tests
// use with WriteProfileString. The file is loaded fresh on every call, so the value reflects
// whatever the window last wrote, for example LanID after a language switch or Default after Save
// As.
QString Ini(const QString& file, const char* section, const char* key) {
    IniDocument ini(CodePage::Gbk);
    ini.Load(file);
    return ini.Value(QLatin1String(section), QLatin1String(key));
}

class MainWindow : public ::testing::Test {
protected:
    // Each test starts from the INI files in the build's binary folder, copied into its own
    // temporary folder so that nothing it writes outlives it. A failed ASSERT inside the loop ends
    // SetUp and the test is skipped with the failing file name. LanID is then set to 0, so every
    // fixture test starts in Simplified Chinese, which is why the expected captions below are
    // Chinese unless a test switches language first.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
        for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
            ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), Path(f))) << f;
        WriteProfileString(Path("Quorlin.ini"), CodePage::Gbk, QStringLiteral("Save"),
                           QStringLiteral("LanID"), QStringLiteral("0"));
    }

    // Joins a bare file name onto the temporary folder, for example Path("1.qn3") is the project
    // the window opens by default in these tests.
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // Program and data folder are both the temporary folder, so the window reads its INI files
    // from there and writes window.ini and project files there. Open may be called again after
    // window_.reset() to act as the next run of the program on the same folder, which the reopen,
    // zoom, recent file and preview height tests rely on.
    void Open() {
        paths_.programFolder = paths_.dataFolder = dir_.path();
        window_ = std::make_unique<TForm1>(paths_, nullptr, &dialogs_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Searches the whole window tree by object name. A missing name records a test failure that
    // carries the name, so a renamed widget shows up plainly in the output.
    template <typename T = QWidget> T* Find(const char* name) {
        T* w = window_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void Click(const char* button) { Find<QAbstractButton>(button)->click(); }

    // The item is scrolled into view first so that its visual rectangle lies inside the viewport,
    // then clicked at its centre as a real mouse would click. Selecting by a real click rather
    // than setCurrentItem makes the window react as it does to the operator.
    void ClickNode(QTreeWidget* tree, QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }

    QTreeWidget* ScrTree() { return Find<QTreeWidget>("scrTree"); }
    QTreeWidget* PageTree() { return Find<QTreeWidget>("PageTree"); }
    Session& S() { return window_->session(); }

    // A group of W x H (the size typed into the group panel), selected.
    void AddGroupOfSize(int W, int H) {
        // A newly added group is always the last top level node, so clicking that node selects it
        // whatever groups exist already. The checkbox click toggles the group size setting;
        // PagesFromTemplatesShowTheirAreasAndRedWidths shows that this sequence leaves exactly one
        // message behind.
        Click("scmdAddGroup");
        ClickNode(ScrTree(), ScrTree()->topLevelItem(ScrTree()->topLevelItemCount() - 1));
        Find<QCheckBox>("checkboxGroupSize")->click();
        Find<QLineEdit>("txtGroupwidth")->setText(QString::number(W));
        Find<QLineEdit>("txtGroupheight")->setText(QString::number(H));
        Click("cmdGroupOK");
    }

    // t is the number of a layout template; the chooser's thumbnails are named LayoutThumb0 to
    // LayoutThumb15. The chooser, Panel1, must be showing after the add command and must close
    // once a thumbnail is chosen.
    void AddPage(int t) {
        Click("scmdAddPage");
        ASSERT_TRUE(Find("Panel1")->isVisible());
        Find<QToolButton>(QStringLiteral("LayoutThumb%1").arg(t).toLatin1().constData())->click();
        EXPECT_FALSE(Find("Panel1")->isVisible());
    }

    // In the page tree, pages are top level nodes, their areas are children and the items of an
    // area are grandchildren.
    QTreeWidgetItem* AreaNode(int page, int area) {
        return PageTree()->topLevelItem(page)->child(area);
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after the window
    // that writes into it.
    QTemporaryDir dir_;
    AppPaths paths_;
    ScriptedDialogs dialogs_;
    // Declared last so that it is destroyed first, before dialogs_, whose address it was given,
    // and before the folder it works in.
    std::unique_ptr<TForm1> window_;
};

TEST_F(MainWindow, AddGroupShowsGroupAndScreenAndFillsTheLibrary) {
    Open();
    Click("scmdAddGroup");
    ASSERT_EQ(ScrTree()->topLevelItemCount(), 1);
    EXPECT_EQ(ScrTree()->topLevelItem(0)->text(0), QStringLiteral("屏组1"));
    ASSERT_EQ(ScrTree()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(ScrTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("显示屏1"));
    // The card library already holds five entries after the first group is added, and
    // CloseAndReopenGivesTheSameProject compares exactly this many entries after a reload.
    EXPECT_EQ(S().project.cards.count, 5);
    EXPECT_EQ(window_->frontPanel(), Find("GroupSizePanel"));
    // A new group starts at 512 pixels wide with the size checkbox ticked and its OK button greyed
    // until something is changed.
    EXPECT_EQ(Find<QLineEdit>("txtGroupwidth")->text(), QStringLiteral("512"));
    EXPECT_TRUE(Find<QCheckBox>("checkboxGroupSize")->isChecked());
    EXPECT_FALSE(Find("cmdGroupOK")->isEnabled());

    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));
    // The first status field reads group name, screen name and the screen's width × height; the
    // default screen is 512 × 128.
    EXPECT_EQ(Find<QLabel>("StatusBar1Panel1")->text(),
              QStringLiteral("屏组1 : 显示屏1 : 512 × 128"));
}

TEST_F(MainWindow, PagesFromTemplatesShowTheirAreasAndRedWidths) {
    Open();
    AddGroupOfSize(100, 64);
    // The size checkbox click inside AddGroupOfSize produces exactly one message; if that count
    // changes, the group no longer behaves as the streamed text says.
    ASSERT_EQ(dialogs_.messages.size(), 1) << "the group no longer follows its first screen";
    EXPECT_EQ(S().project.groups[0].width, 100);
    // At a width of 100 the screen's node is drawn red. Of the widths this test checks, 32 is a
    // multiple of 8 while 36 and 100 are not.
    EXPECT_EQ(ScrTree()->topLevelItem(0)->child(0)->foreground(0).color(), QColor(Qt::red));

    AddPage(1);
    AddPage(5);
    AddPage(15);
    // Templates 1, 5 and 15 give pages with 2, 3 and 5 areas in that order.
    ASSERT_EQ(PageTree()->topLevelItemCount(), 3);
    EXPECT_EQ(PageTree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(PageTree()->topLevelItem(1)->childCount(), 3);
    EXPECT_EQ(PageTree()->topLevelItem(2)->childCount(), 5);
    // Template 5 on 100 pixels: 32, 32 and 36 wide, the last one red.
    EXPECT_NE(AreaNode(1, 1)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(AreaNode(1, 2)->foreground(0).color(), QColor(Qt::red));
    // Template 15: a running border item in every strip, none in the centre.
    for (int a : {0, 1, 3, 4})
        EXPECT_EQ(AreaNode(2, a)->childCount(), 1) << a;
    EXPECT_EQ(AreaNode(2, 2)->childCount(), 0);
    // Each border text is counted as it is added.
    {
        const TGroupParam& g = S().project.groups[0];
        const TPageParam& p = g.pages[2];
        for (int a : {0, 1, 3, 4}) {
            const TItemParam& item = p.areas[a].items[0];
            QImage scratch;
            // RenderTextItem, called with -2 and a scratch image, returns the number of text pages
            // the item needs. txtPageCount stores that number minus one when the item is added, so
            // both sides must agree for each of the four border strips.
            EXPECT_EQ(item.txtPageCount + 1,
                      RenderTextItem(RenderContextOf(S()), g, p, p.areas[a], item, -2, &scratch))
                << a;
            // The left strip's four 16-dot asterisks fill its 64 rows.
            if (a == 0) {
                EXPECT_EQ(item.txtPageCount, 0);
            }
        }
    }
    // The second status field names the page that is now selected, the third page just added.
    EXPECT_EQ(Find<QLabel>("StatusBar1Panel2")->text(), QStringLiteral("显示页3"));
    EXPECT_EQ(window_->frontPanel(), Find("PageAreaPanel"));
    // Template 15 has five areas, AreaImage0 to AreaImage4, so a sixth preview image stays hidden.
    EXPECT_TRUE(Find("AreaImage0")->isVisible());
    EXPECT_FALSE(Find("AreaImage5")->isVisible());

    Click("scmdAddPage");
    // Cancelling the chooser closes it and adds nothing, so the page count stays at three.
    Click("cmdAddPageCancle");
    EXPECT_FALSE(Find("Panel1")->isVisible());
    EXPECT_EQ(S().project.groups[0].PageCount(), 3);
}

TEST_F(MainWindow, TreesFollowTheKeyboardAsTheyFollowTheMouse) {
    Open();
    AddGroupOfSize(128, 64);
    AddPage(1);
    AddPage(15);
    ClickNode(PageTree(), PageTree()->topLevelItem(0));
    // The walk below starts on page 0. Template 1 gives page 0 two areas and template 15 gives
    // page 1 a border item in its first area, so Down passes through area 0, area 1, page 1, its
    // area 0 and that item, and the item opens the text page panel.
    ASSERT_EQ(S().cursor.SelKind, SelPage);
    // Each arrow key moves the selection, and the editor shows what it points at.
    struct Step {
        Qt::Key key;
        SelKindValue kind;
        int page, area;
        const char* panel;
    };
    const Step steps[] = {
        {Qt::Key_Down, SelArea, 0, 0, "PageAreaPanel"},
        {Qt::Key_Down, SelArea, 0, 1, "PageAreaPanel"},
        {Qt::Key_Down, SelPage, 1, 0, "PageAreaPanel"},
        {Qt::Key_Down, SelArea, 1, 0, "PageAreaPanel"},
        {Qt::Key_Down, SelItem, 1, 0, "TxtPagePanel"},
        {Qt::Key_Up, SelArea, 1, 0, "PageAreaPanel"},
        {Qt::Key_Home, SelPage, 0, 0, "PageAreaPanel"},
    };
    // Keys go to the tree itself, so the window has to react to the tree's current item changing
    // and not only to mouse clicks.
    PageTree()->setFocus();
    for (const Step& st : steps) {
        QTest::keyClick(PageTree(), st.key);
        const TSelectionCursor& c = S().cursor;
        EXPECT_EQ(c.SelKind, st.kind) << st.key;
        EXPECT_EQ(c.CurPage, st.page) << st.key;
        EXPECT_EQ(c.CurArea, st.area) << st.key;
        EXPECT_EQ(window_->frontPanel(), Find(st.panel)) << st.key;
    }
    // Enter and Space choose the current node again: the page being added is
    // given up as with a click.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        Click("scmdAddPage");
        ASSERT_TRUE(Find("Panel1")->isVisible());
        QTest::keyClick(PageTree(), key);
        EXPECT_FALSE(Find("Panel1")->isVisible()) << key;
        EXPECT_EQ(window_->frontPanel(), Find("PageAreaPanel")) << key;
    }

    // On the screen tree, a group node brings up the group size panel and a screen node brings up
    // the send parameter panel; Up and Down move between the two.
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));
    EXPECT_EQ(S().cursor.SelKind, SelScreen);
    QTest::keyClick(ScrTree(), Qt::Key_Up);
    EXPECT_EQ(S().cursor.SelKind, SelGroup);
    EXPECT_EQ(window_->frontPanel(), Find("GroupSizePanel"));
    QTest::keyClick(ScrTree(), Qt::Key_Down);
    EXPECT_EQ(S().cursor.SelKind, SelScreen);
    EXPECT_EQ(window_->frontPanel(), Find("SendParamPanel"));
}

TEST_F(MainWindow, LayoutChooserGivesWayToThePanelBroughtToTheFront) {
    Open();
    AddGroupOfSize(128, 64);
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));
    struct Case {
        const char* name;
        std::function<void()> bringPanel;
        const char* front;
    };
    // Both ways of bringing a panel forward without the tree must close the layout chooser: the
    // card editor is refreshed through the window's own method, and the control panel through the
    // set1 menu action.
    const Case cases[] = {
        {"card editor", [this] { window_->RefreshEditor(); }, "SendParamPanel"},
        {"control panel", [this] { Find<QAction>("set1")->trigger(); }, "ControlPanel"},
    };
    for (const Case& c : cases) {
        Click("scmdAddPage");
        ASSERT_TRUE(Find("Panel1")->isVisible()) << c.name;
        c.bringPanel();
        EXPECT_EQ(window_->frontPanel(), Find(c.front)) << c.name;
        EXPECT_FALSE(Find("Panel1")->isVisible()) << c.name;
    }
}

TEST_F(MainWindow, SplitMenuAndDeleteOfAreas) {
    Open();
    AddGroupOfSize(128, 64);
    AddPage(0);
    ClickNode(PageTree(), AreaNode(0, 0));
    EXPECT_EQ(S().cursor.SelKind, SelArea);

    // A right click on an area's preview image opens the popup menu. The menu is then hidden and
    // the split action triggered directly, so the test does not depend on clicking inside a popup.
    QTest::mouseClick(Find("AreaImage0"), Qt::RightButton, {}, QPoint(10, 10));
    auto* menu = Find<QMenu>("PopupMenu1");
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    Find<QAction>("SplitLeftRight")->trigger();
    ASSERT_EQ(PageTree()->topLevelItem(0)->childCount(), 2);
    // Splitting the single area of a 128 pixel page side by side puts the new right half at Left
    // 64.
    EXPECT_EQ(S().project.groups[0].pages[0].areas[1].Left, 64);

    // A left click on an area's preview selects that area, so the following split works on area 1.
    QTest::mouseClick(Find("AreaImage1"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(S().cursor.CurArea, 1);
    Find<QAction>("SplitTopBottom")->trigger();
    ASSERT_EQ(PageTree()->topLevelItem(0)->childCount(), 3);

    ClickNode(PageTree(), AreaNode(0, 2));
    Click("scmdDel");
    EXPECT_TRUE(dialogs_.questions.isEmpty()) << "areas go without a question";
    EXPECT_EQ(PageTree()->topLevelItem(0)->childCount(), 2);
    ClickNode(PageTree(), AreaNode(0, 1));
    Click("scmdDel");
    ClickNode(PageTree(), AreaNode(0, 0));
    Click("scmdDel");
    // Deleting while only one area is left keeps it, so a page never ends up with no areas.
    EXPECT_EQ(PageTree()->topLevelItem(0)->childCount(), 1) << "the last area stays";
}

TEST_F(MainWindow, DraggedSplitLineSnapsToAMultipleOf8) {
    Open();
    AddGroupOfSize(128, 64);
    AddPage(4);
    ClickNode(PageTree(), AreaNode(0, 0));
    QWidget* handle = Find("SplitHandle0");
    ASSERT_TRUE(handle->isVisible());
    // The grip is the middle of the handle horizontally and 10 pixels down, well inside it.
    const QPoint grip(handle->width() / 2, 10);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Template 4 on 128 pixels has its line at 64. The release point lies 37 - 64 = -27 pixels
    // away, which would leave the line at 37 at 1x zoom.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(37 - 64, 0));
    const TPageParam& p = S().project.groups[0].pages[0];
    // 37 becomes 32: the line lands on a multiple of 8, and the left area's width and the right
    // area's Left follow it.
    EXPECT_EQ(p.splits[0].left, 32);
    EXPECT_EQ(p.areas[0].Width, 32);
    EXPECT_EQ(p.areas[1].Left, 32);
    EXPECT_EQ(Find<QLineEdit>("SplX")->text(), QStringLiteral("32"));
    EXPECT_EQ(S().cursor.SelKind, SelArea);
    // Undo and redo move the line, and the box shows where it is.
    for (const auto& [step, left] : {std::pair{&TForm1::Undo, 64}, std::pair{&TForm1::Redo, 32}}) {
        (window_.get()->*step)();
        EXPECT_EQ(S().project.groups[0].pages[0].splits[0].left, left);
        EXPECT_EQ(Find<QLineEdit>("SplX")->text(), QString::number(left));
    }

    // At 4x the same drag moves the line a quarter as far.
    Find<QComboBox>("ZoomBox")->setCurrentIndex(3);
    ClickNode(PageTree(), AreaNode(0, 0));
    handle = Find("SplitHandle0");
    EXPECT_EQ(Find("ScrPanel")->width(), 128 * 4);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // 4 × 17 = 68 screen pixels are 17 page pixels, so the line goes from 32 to 49 and lands on
    // 48.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(4 * 17, 0));
    EXPECT_EQ(S().project.groups[0].pages[0].splits[0].left, 48);

    // The whole handle as drawn takes the mouse, not only its middle.
    for (int zoom : {1, 4}) {
        Find<QComboBox>("ZoomBox")->setCurrentIndex(zoom - 1);
        ClickNode(PageTree(), AreaNode(0, 0));
        handle = Find("SplitHandle0");
        QWidget* canvas = Find("ScrPanel");
        const QRect drawn = handle->geometry();
        ASSERT_GE(drawn.width(), 5) << zoom;
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            for (int y : {drawn.top(), drawn.center().y(), drawn.bottom()})
                EXPECT_EQ(canvas->childAt(x, y), handle) << zoom << " " << x << "," << y;
        // A press on either edge through the window starts a drag.
        auto* pageCanvas = static_cast<PageCanvas*>(canvas);
        for (int x : {drawn.left(), drawn.right()}) {
            const QPoint at = canvas->mapTo(window_.get(), QPoint(x, drawn.center().y()));
            // The press goes to the window handle rather than to the widget, so Qt has to find the
            // target by position exactly as it does with a real mouse.
            QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, at);
            EXPECT_TRUE(pageCanvas->dragging()) << zoom << " " << x;
            QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, at);
            EXPECT_FALSE(pageCanvas->dragging());
        }
        // A press and release at the same point are not a drag, so the line stays where the 4x
        // drag left it.
        EXPECT_EQ(S().project.groups[0].pages[0].splits[0].left, 48) << "pressed, not moved";
    }
}

TEST_F(MainWindow, RenameInPlaceStoresTheName) {
    Open();
    Click("scmdAddGroup");
    QTreeWidgetItem* group = ScrTree()->topLevelItem(0);
    ClickNode(ScrTree(), group);
    // Editing the node's text stands for an in-place rename; the short wait lets the window handle
    // the change before the group name and the page box title are checked.
    group->setText(0, QStringLiteral("Lobby"));
    QTest::qWait(20);
    EXPECT_EQ(S().project.groups[0].GroupName, QStringLiteral("Lobby"));
    EXPECT_EQ(Find<QGroupBox>("PageGroupBox")->title(), QStringLiteral("Lobby:"));
}

TEST_F(MainWindow, DeleteAsksFirstAndNoKeepsTheGroup) {
    Open();
    Click("scmdAddGroup");
    Click("scmdAddGroup");
    ClickNode(ScrTree(), ScrTree()->topLevelItem(1));
    dialogs_.answer = false;
    Click("scmdDel");
    ASSERT_EQ(dialogs_.questions.size(), 1);
    // The question arrives as caption and text joined by '|'. With answer false the group stays,
    // and once answer is true the same command removes it from both the tree and the project.
    EXPECT_EQ(dialogs_.questions[0], QStringLiteral("删除|确定删除   屏组2?"));
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 2);
    dialogs_.answer = true;
    Click("scmdDel");
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 1);
    EXPECT_EQ(S().project.groups.size(), 1);
}

TEST_F(MainWindow, LanguageSwitchRecaptionsAndIsRemembered) {
    Open();
    Click("scmdAddGroup");
    auto* addGroup = Find<QToolButton>("scmdAddGroup");
    EXPECT_EQ(addGroup->text(), QStringLiteral("添加屏组"));
    EXPECT_EQ(Find<QMenu>("file1")->title(), QStringLiteral("文件"));
    EXPECT_TRUE(Find<QAction>("LanStr1")->isChecked());
    // LanStr2 is the English entry. Its captions must replace the Chinese ones on buttons, menus
    // and labels, and the choice is stored as LanID 1.
    Find<QAction>("LanStr2")->trigger();
    EXPECT_TRUE(Find<QAction>("LanStr2")->isChecked());
    EXPECT_FALSE(Find<QAction>("LanStr1")->isChecked());
    EXPECT_EQ(addGroup->text(), QStringLiteral("AddGroup"));
    EXPECT_EQ(Find<QMenu>("file1")->title(), QStringLiteral("File"));
    EXPECT_EQ(Find<QAction>("new1")->text(), QStringLiteral("New"));
    EXPECT_EQ(Find<QLabel>("Label84")->text(), S().labels.Text(Lan::LanLabelStr, 3));
    EXPECT_EQ(Ini(Path("Quorlin.ini"), "Save", "LanID"), QStringLiteral("1"));
    // A language switch saves the project and reads it back, so the group is still there and the
    // project file is 1.qn3 in the temporary folder.
    EXPECT_EQ(S().project.groups.size(), 1) << "the project was saved and read back";
    EXPECT_EQ(S().ProjectFile, Path("1.qn3"));

    Find<QAction>("LanStr1")->trigger();
    EXPECT_EQ(addGroup->text(), QStringLiteral("添加屏组"));
    EXPECT_EQ(Ini(Path("Quorlin.ini"), "Save", "LanID"), QStringLiteral("0"));

    // A switch that does not come from the menu moves the tick too.
    window_->LanguageMenuClick(1);
    EXPECT_TRUE(Find<QAction>("LanStr2")->isChecked());
    window_->LanguageMenuClick(0);
    EXPECT_TRUE(Find<QAction>("LanStr1")->isChecked());
    // One tick, drawn at the current language only.
    auto* menu = Find<QMenu>("lan1");
    const QList<QAction*> entries = menu->actions();
    ASSERT_GE(entries.size(), 2);
    for (QAction* a : entries) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->actionGroup() && a->actionGroup()->isExclusive());
        EXPECT_EQ(a->isChecked(), a == entries[0]) << a->objectName().toStdString();
    }
    // adjustSize lays the menu out so that actionGeometry and grab show the rows as the menu would
    // draw them.
    menu->adjustSize();
    const QImage shot = menu->grab().toImage();
    // The tick column, left of the text: dark pixels only where the tick is.
    const auto tickPixels = [&](QAction* a) {
        const QRect r = menu->actionGeometry(a);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.left() + 14; ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(tickPixels(entries[0]), 0) << "the tick is drawn";
    for (int i = 1; i < entries.size(); ++i)
        EXPECT_EQ(tickPixels(entries[i]), 0) << i;
}

TEST_F(MainWindow, StatusBarFollowsANewProjectAndTheLanguage) {
    Open();
    Click("scmdAddGroup");
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));
    auto* names = Find<QLabel>("StatusBar1Panel1");
    auto* message = Find<QLabel>("StatusBar1Panel3");
    EXPECT_EQ(names->text(), QStringLiteral("屏组1 : 显示屏1 : 512 × 128"));
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
    // Selecting the group rather than a screen empties the first status field.
    EXPECT_EQ(names->text(), QString()) << "no screen chosen";
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));

    // A message of the English window does not outlive the switch back.
    Find<QAction>("LanStr2")->trigger();
    ASSERT_EQ(S().Language, 1);
    // The message is set directly, as if the English window had reported a failed send; switching
    // back to Chinese must clear it rather than leave English text behind.
    message->setText(QStringLiteral("Data send failed"));
    Find<QAction>("LanStr1")->trigger();
    ASSERT_EQ(S().Language, 0);
    EXPECT_EQ(message->text(), QString());

    ClickNode(ScrTree(), ScrTree()->topLevelItem(0)->child(0));
    ASSERT_EQ(names->text(), QStringLiteral("屏组1 : 显示屏1 : 512 × 128"));
    // New asks whether to save the old project; a no leaves nothing behind, so neither status
    // field may still name a group, screen or page of it.
    dialogs_.answer = false; // the old project is not saved
    Find<QAction>("new1")->trigger();
    ASSERT_TRUE(S().project.groups.isEmpty());
    EXPECT_EQ(names->text(), QString()) << "no screen of the old project";
    EXPECT_EQ(Find<QLabel>("StatusBar1Panel2")->text(), QString());
}

TEST_F(MainWindow, UsbFolderDialogSpeaksTheWindowsLanguage) {
    // With exactly one removable drive the window writes to it without asking, so no folder dialog
    // would appear to check.
    if (FindRemovableDrives().size() == 1)
        GTEST_SKIP() << "a single removable drive is written without asking for a folder";
    Open();
    Click("scmdAddGroup");
    const std::pair<const char*, QString> languages[] = {
        {"LanStr2", QStringLiteral("Choose a folder")},
        {"LanStr1", QStringLiteral("请指定文件夹")},
    };
    for (const auto& [entry, title] : languages) {
        Find<QAction>(entry)->trigger();
        QString shown;
        QTimer watch;
        // The folder dialog runs modally inside the click and blocks it, so a timer polls every 20
        // ms for the active modal QFileDialog, records its title and rejects it, which lets the
        // click return.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = d->windowTitle();
                d->reject();
            }
        });
        watch.start(20);
        Click("cmdUSBSave");
        EXPECT_EQ(shown, title) << entry;
    }
}

TEST_F(MainWindow, CloseAndReopenGivesTheSameProject) {
    Open();
    AddGroupOfSize(256, 64);
    AddPage(3);
    AddPage(15);
    ClickNode(PageTree(), AreaNode(0, 1));
    Click("scmdTxtPage");
    Click("scmdImgPage");
    // The expected project is copied before closing. CurrentItem is then cleared in the copy
    // because the file does not keep it, and the reloaded project comes back with 0 there.
    TProject before = S().project;
    // Which item an area last showed is not kept in the file.
    for (TGroupParam& g : before.groups)
        for (TPageParam& p : g.pages)
            for (TItemScrParam& a : p.areas)
                a.CurrentItem = 0;
    // Closing saves to 1.qn3, so the second Open reads the same project back from the file.
    ASSERT_TRUE(window_->close());
    window_.reset();
    ASSERT_TRUE(QFile::exists(Path("1.qn3")));
    Open();
    EXPECT_EQ(S().project.groups, before.groups);
    // The library keeps the entries in use; the slots behind them are not saved.
    ASSERT_EQ(S().project.cards.count, before.cards.count);
    for (int i = 0; i < before.cards.count; ++i)
        EXPECT_EQ(S().project.cards.entries[i], before.cards.entries[i]) << i;
    EXPECT_EQ(PageTree()->topLevelItemCount(), 2);
}

TEST_F(MainWindow, ADamagedProjectIsReportedAndTheWindowStaysUsable) {
    QFile bad(Path("1.qn3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An XML document cut off in the middle of its first element cannot be parsed, so loading
    // reports exactly one message and leaves the window with no project file.
    bad.write("<Setting><Group");
    bad.close();
    Open();
    EXPECT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(S().ProjectFile.isEmpty());
    Click("scmdAddGroup");
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 1);
    // No name given: the window stays with the new group, the damaged file as it was.
    dialogs_.saveName.clear();
    // With no project file the close asks for a name; the empty name counts as a cancel, so the
    // close is refused and the new group stays.
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(S().project.groups.size(), 1);
    QFile again(Path("1.qn3"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("<Setting><Group")) << "the damaged file is left alone";
}

// An untitled project with work in it is never dropped for want of a name:
// a cancelled Save As, on File > Save, on closing or on a language switch,
// keeps the window, the work and its unsaved mark.
TEST_F(MainWindow, CancellingTheNameOfAnUntitledProjectKeepsTheWindowAndTheWork) {
    Open();
    Find<QAction>("new1")->trigger();
    ASSERT_TRUE(S().ProjectFile.isEmpty());
    AddGroupOfSize(128, 64);
    AddPage(0);
    ASSERT_TRUE(S().Modified);
    dialogs_.saveName.clear();
    // Saving an untitled project opens Save As; the cancelled name leaves the unsaved mark in the
    // title.
    Find<QAction>("save1")->trigger();
    EXPECT_TRUE(window_->isWindowModified());

    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->isWindowModified());
    ASSERT_EQ(S().project.groups.size(), 1);
    EXPECT_EQ(S().project.groups[0].PageCount(), 1);

    // The switch to English, which otherwise saves and reloads the project, must keep the unsaved
    // page and the modified mark when no name is given.
    Find<QAction>("LanStr2")->trigger();
    EXPECT_EQ(Find<QMenu>("file1")->title(), QStringLiteral("File"));
    EXPECT_TRUE(S().Modified);
    EXPECT_TRUE(window_->isWindowModified());
    EXPECT_EQ(S().project.groups[0].PageCount(), 1);
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());

    // Given a name at last, closing writes the project there.
    dialogs_.saveName = Path("kept");
    // Once a name is given the close succeeds, writes kept.qn3 with the same page, and never
    // touches 1.qn3.
    EXPECT_TRUE(window_->close());
    const ProjectReadResult r = ReadProjectFile(Path("kept.qn3"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.project.groups.size(), 1);
    EXPECT_EQ(r.project.groups[0].PageCount(), 1);
    EXPECT_FALSE(QFile::exists(Path("1.qn3")));
}

// With nothing to lose the same cancelled name closes the window.
TEST_F(MainWindow, AnEmptyUntitledProjectClosesWithoutAName) {
    Open();
    Find<QAction>("new1")->trigger();
    dialogs_.saveName.clear();
    // A new project with nothing in it can close even without a name, and no file is written.
    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(QFile::exists(Path("1.qn3")));
}

TEST_F(MainWindow, FileMenuSaveAsAndOpen) {
    Open();
    Click("scmdAddGroup");
    dialogs_.saveName = Path("copy");
    Find<QAction>("saveas1")->trigger();
    EXPECT_TRUE(QFile::exists(Path("copy.qn3")));
    // Save As also records the file as the Default project in Quorlin.ini, so the next run opens
    // it.
    EXPECT_EQ(Ini(Path("Quorlin.ini"), "Save", "Default"), Path("copy.qn3"));
    Find<QAction>("new1")->trigger();
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(S().ProjectFile.isEmpty());
    dialogs_.openName = Path("copy.qn3");
    Find<QAction>("open1")->trigger();
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 1);
}

// Every change through the window can be taken back and done again: each
// step's project before and after is compared with what undo and redo restore.
TEST_F(MainWindow, UndoAndRedoWalkBackAndForthThroughEveryKindOfChange) {
    Open();
    dialogs_.saveName = Path("undo");
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {{"add group", [&] { Click("scmdAddGroup"); }},
                 {"group size", [&] { AddGroupOfSize(128, 64); }},
                 {"page from the chooser", [&] { AddPage(4); }},
                 {"split menu",
                  [&] {
                      ClickNode(PageTree(), AreaNode(0, 0));
                      Find<QAction>("SplitTopBottom")->trigger();
                  }},
                 {"split drag",
                  [&] {
                      ClickNode(PageTree(), AreaNode(0, 2));
                      QWidget* handle = Find("SplitHandle0");
                      const QPoint grip(handle->width() / 2, 10);
                      QTest::mousePress(handle, Qt::LeftButton, {}, grip);
                      QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-24, 0));
                  }},
                 {"page show time",
                  [&] {
                      ClickNode(PageTree(), PageTree()->topLevelItem(0));
                      QTest::keyClicks(Find<QLineEdit>("txtpageshowtime"), QStringLiteral("7"));
                  }},
                 {"text item",
                  [&] {
                      ClickNode(PageTree(), AreaNode(0, 1));
                      Click("scmdTxtPage");
                  }},
                 {"clock field", [&] { Find<QAction>("ClockDigital")->trigger(); }},
                 {"rename",
                  [&] {
                      ScrTree()->topLevelItem(1)->setText(0, QStringLiteral("Lobby"));
                      QTest::qWait(20);
                  }},
                 {"delete", [&] {
                      ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
                      Click("scmdDel");
                  }}};
    // A step of the test may be several changes (the group size is a tick and
    // an OK): it is undone with as many undos as it left.
    std::vector<TProject> before, after;
    std::vector<int> changes;
    for (const auto& step : steps) {
        before.push_back(S().project);
        const int undoSteps = window_->history().UndoCount();
        step.act();
        after.push_back(S().project);
        changes.push_back(window_->history().UndoCount() - undoSteps);
        // Each step has to change the project; a step that changes nothing would make its undo and
        // redo checks prove nothing.
        ASSERT_NE(before.back(), after.back()) << step.name << " changed nothing";
    }
    EXPECT_TRUE(S().Modified);
    EXPECT_TRUE(window_->isWindowModified());
    auto* undo = Find<QAction>("undo1");
    auto* redo = Find<QAction>("redo1");
    // The undo action's text carries the name of the last change, which here is the delete step.
    EXPECT_EQ(undo->text(), QStringLiteral("撤销 删除"));
    // Undo goes backwards through the steps, undoing each step's changes[i] entries and then
    // comparing with its before snapshot; once done the undo action is greyed and the trees are
    // empty again.
    for (int i = static_cast<int>(std::size(steps)) - 1; i >= 0; --i) {
        for (int k = 0; k < changes[i]; ++k) {
            ASSERT_TRUE(undo->isEnabled()) << steps[i].name;
            undo->trigger();
        }
        ASSERT_EQ(S().project, before[i]) << "undo of " << steps[i].name;
    }
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 0) << "the trees show the restored project";
    for (size_t i = 0; i < std::size(steps); ++i) {
        for (int k = 0; k < changes[i]; ++k)
            QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(S().project, after[i]) << "redo of " << steps[i].name;
    }
    EXPECT_FALSE(redo->isEnabled());
    // Ctrl+Z undoes the delete and Ctrl+Shift+Z redoes it, so both redo shortcuts end at the same
    // project with the renamed group still in the tree.
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(S().project, before.back());
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(S().project, after.back());
    EXPECT_EQ(ScrTree()->topLevelItem(0)->text(0), QStringLiteral("Lobby"));
}

TEST_F(MainWindow, NewAndOpenForgetTheHistoryAndTheTitleNamesTheFile) {
    Open();
    Click("scmdAddGroup");
    dialogs_.saveName = Path("titled");
    Find<QAction>("saveas1")->trigger();
    // "[*]" is Qt's placeholder for the modified mark: it shows only while the window is marked
    // modified, which the following lines toggle with a change and a save.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("titled.qn3[*] - Quorlin6.25"));
    EXPECT_FALSE(window_->isWindowModified());
    Click("scmdAddScr");
    EXPECT_TRUE(window_->isWindowModified());
    Find<QAction>("save1")->trigger();
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_TRUE(Find<QAction>("undo1")->isEnabled());
    Find<QAction>("new1")->trigger();
    EXPECT_FALSE(Find<QAction>("undo1")->isEnabled());
    Click("scmdAddGroup");
    // Open after an unsaved change asks whether to save; with no, titled.qn3 is read as it was
    // saved, with the second screen added before Save, and the history is empty again.
    dialogs_.answer = false;
    dialogs_.openName = Path("titled.qn3");
    Find<QAction>("open1")->trigger();
    EXPECT_FALSE(Find<QAction>("undo1")->isEnabled());
    EXPECT_EQ(S().project.groups[0].ScrCount(), 2);
}

// A dragged split line marks the project modified, so New asks first.
TEST_F(MainWindow, SplitDragAsksBeforeNewDropsIt) {
    Open();
    AddGroupOfSize(128, 64);
    AddPage(4);
    dialogs_.saveName = Path("drag");
    Find<QAction>("save1")->trigger();
    ASSERT_FALSE(S().Modified);
    ClickNode(PageTree(), AreaNode(0, 0));
    QWidget* handle = Find("SplitHandle0");
    const QPoint grip(handle->width() / 2, 10);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // A drag of 32 pixels to the left moves the line of template 4, which marks the project
    // modified, so New asks exactly one question.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-32, 0));
    EXPECT_TRUE(S().Modified);
    dialogs_.answer = false;
    Find<QAction>("new1")->trigger();
    EXPECT_EQ(dialogs_.questions.size(), 1);
}

TEST_F(MainWindow, EnglishInterfaceHasNoChineseLeft) {
    Open();
    Find<QAction>("LanStr2")->trigger();
    const struct {
        const char* control;
        const char* text;
    } rows[] = {{"SplitLeftRight", "Split side by side"},
                {"SplitTopBottom", "Split top and bottom"},
                {"ClockAnalogue", "Analogue clock"},
                {"ClockDigital", "Digital clock"},
                {"ClockTwoLines", "Two-line clock"},
                {"ClockThreeLines", "Three-line clock"},
                {"Button7", "Clear"},
                {"Button8", "Close"},
                {"cmdAddPageCancle", "Cancel"},
                {"edit1", "Edit"},
                {"undo1", "Undo"},
                {"redo1", "Redo"}};
    // The control may be an action, a menu or a button; the caption is read from whichever of
    // these it is. Any other kind leaves the text empty, which fails the comparison.
    for (const auto& r : rows) {
        QObject* o = window_->findChild<QObject*>(QLatin1String(r.control));
        ASSERT_NE(o, nullptr) << r.control;
        QString text;
        if (auto* a = qobject_cast<QAction*>(o))
            text = a->text();
        else if (auto* m = qobject_cast<QMenu*>(o))
            text = m->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            text = b->text();
        EXPECT_EQ(text, QLatin1String(r.text)) << r.control;
    }
}

// The chooser at 2x zoom in the default window: smaller than the editor area,
// scrolled, and its last thumbnail still adds a page.
TEST_F(MainWindow, LayoutChooserScrollsWhenTheEditorAreaIsSmall) {
    Open();
    AddGroupOfSize(512, 128);
    // Index 1 is 2x zoom; on a 512 × 128 group the chooser would not fit without scrolling.
    Find<QComboBox>("ZoomBox")->setCurrentIndex(1);
    Click("scmdAddPage");
    QWidget* chooser = Find("Panel1");
    QWidget* area = Find("TntPanel5");
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_LE(chooser->height(), area->height());
    EXPECT_LE(chooser->width(), area->width());
    auto* scroll = Find<QScrollArea>("LayoutScroll");
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    auto* last = Find<QToolButton>("LayoutThumb15");
    // The last thumbnail is scrolled into view and clicked with the mouse, which must still add
    // the page.
    scroll->ensureWidgetVisible(last);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(S().project.groups[0].PageCount(), 1);
}

TEST_F(MainWindow, LayoutChooserKeepsCancelInViewAndGivesWayToTheTree) {
    Open();
    AddGroupOfSize(512, 128);
    Find<QComboBox>("ZoomBox")->setCurrentIndex(1);
    Click("scmdAddPage");
    QWidget* chooser = Find("Panel1");
    ASSERT_TRUE(chooser->isVisible());
    auto* cancel = Find<QPushButton>("cmdAddPageCancle");
    EXPECT_TRUE(cancel->isVisible());
    // The cancel button lies wholly inside the chooser and outside its scroll area, so scrolling
    // the thumbnails never hides it.
    EXPECT_TRUE(chooser->rect().contains(cancel->geometry()));
    EXPECT_FALSE(Find("LayoutScroll")->isAncestorOf(cancel)) << "scrolled with the thumbnails";
    // Clicking a screen tree node closes the chooser without adding a page.
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(S().project.groups[0].PageCount(), 0);
}

TEST_F(MainWindow, FieldsWithUnitsExplainThemselves) {
    Open();
    for (const char* name : {"txtpageshowtime", "TxtPicShowTime", "txtTxtShowTime",
                             "cmdchangeFramesTime", "cmdParamShow", "txtGroupwidth"}) {
        // A name may be used by several widgets; every one of them needs a tooltip, and none may
        // show a raw key starting with "tip.".
        const QList<QWidget*> fields = window_->findChildren<QWidget*>(QLatin1String(name));
        ASSERT_FALSE(fields.isEmpty()) << name;
        for (QWidget* w : fields) {
            EXPECT_FALSE(w->toolTip().isEmpty()) << name;
            EXPECT_FALSE(w->toolTip().startsWith(QLatin1String("tip."))) << name;
        }
    }
    Find<QAction>("LanStr2")->trigger();
    EXPECT_TRUE(Find("txtpageshowtime")->toolTip().contains(QLatin1String("seconds")));
}

TEST_F(MainWindow, ZoomIsRememberedForTheNextRun) {
    Open();
    Find<QComboBox>("ZoomBox")->setCurrentIndex(2);
    window_->close();
    window_.reset();
    Open();
    // Index 2 is 3x. The zoom written on closing is read back on the next Open.
    EXPECT_EQ(Find<QComboBox>("ZoomBox")->currentIndex(), 2);
}

// Paths in tooltips and messages are compared with native separators, so the tests hold on any
// platform.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A file that cannot be opened reads as empty, so the checks against it simply fail to find the
// name.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(MainWindow, RecentFilesListTheLastProjectsFirstAndForgetVanishedOnes) {
    Open();
    auto* recent = Find<QMenu>("recent1");
    EXPECT_FALSE(recent->isEnabled()) << "nothing opened or saved yet";
    Click("scmdAddGroup");
    for (const char* name : {"first", "second"}) {
        dialogs_.saveName = Path(name);
        Find<QAction>("saveas1")->trigger();
    }
    ASSERT_TRUE(recent->isEnabled());
    ASSERT_EQ(recent->actions().size(), 2);
    // The latest file comes first, and its tooltip and status tip carry the whole path with native
    // separators.
    EXPECT_EQ(recent->actions()[0]->toolTip(), Native(Path("second.qn3")));
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(QLatin1String("second.qn3")));
    EXPECT_EQ(recent->actions()[1]->statusTip(), Native(Path("first.qn3")));
    // The operator's own file, not the settings shipped with the program.
    EXPECT_TRUE(FileBytes(Path("window.ini")).contains("first.qn3"));
    EXPECT_FALSE(FileBytes(Path("Quorlin.ini")).contains("first.qn3"));

    // Opening one asks about unsaved changes first, as Open does.
    Click("scmdAddGroup");
    dialogs_.answer = false;
    // Entry 1 is first.qn3. With an unsaved change and answer no, the window opens it without
    // saving, and it moves to the top of the list.
    recent->actions()[1]->trigger();
    EXPECT_EQ(dialogs_.questions.size(), 1);
    EXPECT_EQ(S().ProjectFile, Path("first.qn3"));
    EXPECT_EQ(ScrTree()->topLevelItemCount(), 1);
    EXPECT_EQ(recent->actions()[0]->toolTip(), Native(Path("first.qn3")));

    // A file that is gone: a message naming it, the project as it was, and
    // the entry leaves the list.
    ASSERT_TRUE(QFile::remove(Path("second.qn3")));
    // second.qn3 is now entry 1 and has been deleted: one message names it, first.qn3 stays open,
    // and the entry is dropped from the list.
    recent->actions()[1]->trigger();
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].contains(Native(Path("second.qn3"))));
    EXPECT_EQ(S().ProjectFile, Path("first.qn3"));
    ASSERT_EQ(recent->actions().size(), 1);

    // The list is kept for the next run, at most 8 long; a long path shows
    // shortened in its middle, whole in its tooltip.
    window_->close();
    window_.reset();
    // With no window open, UserState writes window.ini directly: ten entries and then the long
    // path, eleven in all. The cap keeps the newest kMaxRecentFiles, deep first and then more9.
    UserState state(Path("window.ini"));
    for (int i = 0; i < 10; ++i)
        state.AddRecentFile(Path("more") + QString::number(i) + QStringLiteral(".qn3"));
    const QString deep = Path("a") + QString(200, QLatin1Char('x')) + QStringLiteral("/deep.qn3");
    state.AddRecentFile(deep);
    Open();
    const QList<QAction*> entries = Find<QMenu>("recent1")->actions();
    ASSERT_EQ(entries.size(), UserState::kMaxRecentFiles);
    EXPECT_EQ(entries[0]->toolTip(), Native(deep));
    // U+2026 is the horizontal ellipsis that marks where the long path was shortened; the file
    // name at its end stays readable.
    EXPECT_TRUE(entries[0]->text().contains(QChar(0x2026))) << entries[0]->text().toStdString();
    EXPECT_TRUE(entries[0]->text().endsWith(QLatin1String("deep.qn3")));
    EXPECT_EQ(entries[1]->toolTip(), Native(Path("more9.qn3")));
}

TEST_F(MainWindow, FileDialogsStartWhereAProjectWasLastOpenedOrSaved) {
    Open();
    ASSERT_TRUE(QDir().mkpath(Path("projects")));
    Click("scmdAddGroup");
    dialogs_.saveName = Path("projects/board");
    Find<QAction>("saveas1")->trigger();
    Find<QAction>("new1")->trigger();
    dialogs_.saveName.clear();
    dialogs_.proposals.clear();
    Find<QAction>("saveas1")->trigger();
    // After a save into the projects folder and a New, Save As proposes that folder.
    ASSERT_EQ(dialogs_.proposals.size(), 1);
    EXPECT_EQ(QDir::cleanPath(dialogs_.proposals[0]), Path("projects"));

    // After a restart on a project elsewhere, too.
    window_->close();
    window_.reset();
    // On the next run the open project is 1.qn3 in the folder root, yet Open proposes the
    // remembered projects folder joined with the current file's name.
    WriteProfileString(Path("Quorlin.ini"), CodePage::Gbk, QStringLiteral("Save"),
                       QStringLiteral("Default"), Path("1.qn3"));
    Open();
    ASSERT_EQ(S().ProjectFile, Path("1.qn3"));
    dialogs_.proposals.clear();
    Find<QAction>("open1")->trigger();
    ASSERT_EQ(dialogs_.proposals.size(), 1);
    EXPECT_EQ(dialogs_.proposals[0], Path("projects/1.qn3"));
}

// Drags the splitter's handle by `dy` pixels as the mouse does.
void DragSplitter(QSplitter* splitter, int dy) {
    // In QSplitter handle(0) is never shown, so handle 1 is the one between the first and second
    // widgets.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(0, dy);
    // Events are built by hand with a global position from mapToGlobal, which the splitter handle
    // uses for its moves; the button is held during the move, as in a real drag.
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(handle->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST_F(MainWindow, PreviewHeightSetByTheOperatorStaysForTheNextRun) {
    Open();
    AddGroupOfSize(128, 32);
    QWidget* band = Find("panel7");
    const int computed = band->height();
    DragSplitter(Find<QSplitter>("TntSplitter1"), 90);
    const int dragged = band->height();
    // The band has to grow by more than half of the 90 pixel drag for the drag to count as having
    // taken effect.
    ASSERT_GT(dragged, computed + 45);
    // Another selection lays the preview out again: the height stays.
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
    // Selecting another node lays the preview out again; the height set by the operator must win
    // over the computed one, and it must come back in the same way on the next run.
    EXPECT_EQ(band->height(), dragged);

    window_->close();
    window_.reset();
    Open();
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
    EXPECT_EQ(Find("panel7")->height(), dragged);
}

// The progress text of a send fits its bar at the window's first size, in
// every language; the long form with the bytes is the bar's tooltip.
class SendProgressText : public MainWindow, public ::testing::WithParamInterface<int> {};

// The language is written before Open, so the window starts in it. The values are near the largest
// the text would show: screen 12 of 12, picture 999 of 999, eight-digit bytes and 3599000 ms,
// which is 59 minutes 59 seconds.
TEST_P(SendProgressText, FitsItsBarAtTheDefaultWindowSize) {
    WriteProfileString(Path("Quorlin.ini"), CodePage::Gbk, QStringLiteral("Save"),
                       QStringLiteral("LanID"), QString::number(GetParam()));
    Open();
    // The signals are emitted directly, as if a send were running, so no controller is needed;
    // processEvents then lets the bar appear and lay out.
    emit window_->jobs().busyChanged(true);
    JobProgress p;
    p.screen = QStringLiteral("显示屏12");
    p.screenIndex = 12;
    p.screenCount = 12;
    p.picture = 999;
    p.total = 999;
    p.bytesSent = 98765432;
    p.msLeft = 3599000;
    emit window_->jobs().progressed(p);
    auto* bar = Find<QProgressBar>("JobProgress");
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // The text's width in the bar's font may not exceed the bar's contents rectangle; the full
    // figures, bytes and screen name included, have to appear in the tooltip.
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->text()), bar->contentsRect().width())
        << bar->text().toStdString();
    EXPECT_TRUE(bar->text().contains(QLatin1String("999/999")));
    EXPECT_TRUE(bar->toolTip().contains(QLatin1String("98765432")));
    EXPECT_TRUE(bar->toolTip().contains(p.screen));
    emit window_->jobs().busyChanged(false);
}

// LanID 0, 1 and 2 are Simplified Chinese, English and Traditional Chinese, the same mapping the
// first project walk uses.
INSTANTIATE_TEST_SUITE_P(Languages, SendProgressText, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 0   ? "Simplified"
                                                : info.param == 1 ? "English"
                                                                  : "Traditional");
                         });

TEST_F(MainWindow, FileKeysShowInTheMenuAndUndoStartsGreyed) {
    Open();
    const struct {
        const char* action;
        QKeySequence keys;
    } cases[] = {{"new1", QKeySequence::New},
                 {"open1", QKeySequence::Open},
                 {"save1", QKeySequence::Save},
                 {"undo1", QKeySequence::Undo}};
    // The actions must carry the platform's standard key sequences so that the menus show them;
    // undo and redo start greyed and undo becomes active after the first change.
    for (const auto& c : cases)
        EXPECT_EQ(Find<QAction>(c.action)->shortcut(), QKeySequence(c.keys)) << c.action;
    EXPECT_FALSE(Find<QAction>("undo1")->isEnabled());
    EXPECT_FALSE(Find<QAction>("redo1")->isEnabled());
    Click("scmdAddGroup");
    EXPECT_TRUE(Find<QAction>("undo1")->isEnabled());
}

// Opens the welcome example in a window of `width` pixels at LanID 1.
std::unique_ptr<TForm1> OpenWelcome(QTemporaryDir& dir, ScriptedDialogs& dialogs, int width) {
    // Uses EXPECT rather than ASSERT because ASSERT can only return from functions returning void;
    // a failed copy still shows up in the test.
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        EXPECT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    for (const char* f : {"welcome.qn3", "welcome.bmp"})
        EXPECT_TRUE(
            QFile::copy(examples.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    // Making the example the Default project means the window opens it on start, with no Open
    // command needed.
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("Default"),
                       dir.filePath(QStringLiteral("welcome.qn3")));
    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    auto window = std::make_unique<TForm1>(paths, nullptr, &dialogs);
    window->resize(width, 720);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// The same click as the fixture's ClickNode, for tests that run without the fixture.
void ClickTreeNode(QTreeWidget* tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Text item, picture item, text item again, then 1x -> 2x: every area takes
// the new size (the quick redraw of one area used to keep the old ones).
TEST(Preview, ZoomAfterSwitchingItemsResizesEveryArea) {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    auto window = OpenWelcome(dir, dialogs, 1024);
    Session& s = window->session();
    ASSERT_EQ(s.project.groups.size(), 1);
    const TPageParam& page = s.project.groups[0].pages[0];
    // The tree nodes of the first text item and the first picture item.
    QList<std::pair<int, int>> text, picture;
    // ItemType 1 marks a text item; any other type goes into the picture list.
    for (int a = 0; a < page.itemscrcount(); ++a)
        for (int i = 0; i < page.areas[a].itemcount(); ++i)
            (page.areas[a].items[i].ItemType == 1 ? text : picture).append({a, i});
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(picture.isEmpty());
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    auto node = [&](std::pair<int, int> at) {
        return tree->topLevelItem(0)->child(at.first)->child(at.second);
    };
    // Text, then picture, then text again: each selection redraws the previews before the zoom
    // changes.
    for (auto at : {text[0], picture[0], text[0]})
        ClickTreeNode(tree, node(at));
    window->findChild<QComboBox*>(QStringLiteral("ZoomBox"))->setCurrentIndex(1);
    for (int a = 0; a < page.itemscrcount(); ++a) {
        const TItemScrParam& area = page.areas[a];
        auto* picture = window->findChild<QWidget*>(QStringLiteral("AreaImage%1").arg(a));
        // At 2x, an area's preview sits at twice its Left and Top with twice its width and height
        // minus one; for example an area at 0, 0, 64 wide becomes a rectangle 126 pixels wide.
        EXPECT_EQ(picture->geometry(),
                  QRect(area.Left * 2, area.Top * 2, (area.Width - 1) * 2, (area.Height - 1) * 2))
            << "area " << a;
    }
    // An empty save name lets close go through without writing anything when a name is asked for.
    dialogs.saveName.clear();
    window->close();
}

// At 2x the example's picture and the playback controls both fit the band.
TEST(Preview, TheBandHoldsThePictureAndThePlaybackControls) {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    auto window = OpenWelcome(dir, dialogs, 1024);
    window->findChild<QComboBox*>(QStringLiteral("ZoomBox"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* box = window->findChild<QScrollArea*>(QStringLiteral("TntScrollBox1"));
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("ScrPanel"));
    ASSERT_GT(panel->height(), 100);
    // The viewport has to be at least as tall as the preview panel, so the picture and the
    // playback controls fit without a vertical scroll bar.
    EXPECT_GE(box->viewport()->height(), panel->height());
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    dialogs.saveName.clear();
    window->close();
}

// Every panel fits the default window's width, and a panel brought to front
// starts at its top, wherever the one before was scrolled to.
TEST(EditorArea, PanelsFitTheWidthAndStartAtTheTop) {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    auto window = OpenWelcome(dir, dialogs, 1024);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("EditorScroll"));
    auto* pages = window->findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    auto* screens = window->findChild<QTreeWidget*>(QStringLiteral("scrTree"));
    // One node of each kind: group, screen, page, area and item, each bringing its own panel
    // forward.
    QList<std::pair<QTreeWidget*, QTreeWidgetItem*>> nodes = {
        {screens, screens->topLevelItem(0)},
        {screens, screens->topLevelItem(0)->child(0)},
        {pages, pages->topLevelItem(0)},
        {pages, pages->topLevelItem(0)->child(0)},
        {pages, pages->topLevelItem(0)->child(0)->child(0)}};
    QWidget* before = nullptr;
    for (const auto& [tree, node] : nodes) {
        ClickTreeNode(tree, node);
        QCoreApplication::processEvents();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << node->text(0).toStdString();
        // Only a change of front panel must reset the scroll position; the same panel may keep it.
        // After each check the bar is pushed to its maximum so that the next panel would inherit a
        // scrolled position if nothing reset it.
        if (window->frontPanel() != before) {
            EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << node->text(0).toStdString();
        }
        before = window->frontPanel();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    dialogs.saveName.clear();
    window->close();
}

// The preview wider than its band: the scroll bar at the left shows the left
// edge, at the right the right edge.
TEST(Preview, HorizontalScrollBarRunsWithThePicture) {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // 800 pixels at 4x zoom make the picture wider than its band, so the horizontal bar has a
    // range.
    auto window = OpenWelcome(dir, dialogs, 800);
    window->findChild<QComboBox*>(QStringLiteral("ZoomBox"))->setCurrentIndex(3);
    QCoreApplication::processEvents();
    auto* box = window->findChild<QScrollArea*>(QStringLiteral("TntScrollBox1"));
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("ScrPanel"));
    QScrollBar* bar = box->horizontalScrollBar();
    ASSERT_GT(panel->width(), box->viewport()->width());
    ASSERT_GT(bar->maximum(), 0);
    // Straight after the zoom change the picture sits where the bar says.
    EXPECT_EQ(panel->x(), -bar->value());
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->x(), -bar->value());
    bar->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->x(), 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->x() + panel->width(), box->viewport()->width());
    dialogs.saveName.clear();
    window->close();
}

// Opens the shipped example, shows its page with content and keeps a picture
// of the window in the build folder. Under xvfb-run the picture is taken from
// the X server; elsewhere the window draws itself.
TEST(Screenshot, WelcomeExample) {
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    const QString project = examples.filePath(QStringLiteral("welcome.qn3"));
    const QString copy = dir.filePath(QStringLiteral("welcome.qn3"));
    ASSERT_TRUE(QFile::copy(project, copy));
    WriteProfileString(dir.filePath(QStringLiteral("Quorlin.ini")), CodePage::Gbk,
                       QStringLiteral("Save"), QStringLiteral("Default"), copy);
    WriteProfileString(dir.filePath(QStringLiteral("Quorlin.ini")), CodePage::Gbk,
                       QStringLiteral("Save"), QStringLiteral("LanID"), QStringLiteral("1"));
    // The example names its picture relative to its own folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(examples.path());
    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    ScriptedDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    window.resize(1100, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(dialogs.messages.isEmpty())
        << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(window.session().project.groups.size(), 1);
    window.findChild<QComboBox*>(QStringLiteral("ZoomBox"))->setCurrentIndex(2);
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QTest::qWait(200);

    QPixmap shot;
    // On the xcb platform the picture is taken from the screen; on other platforms the window
    // draws itself into a pixmap.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        shot = window.screen()->grabWindow(window.winId());
    else
        shot = window.grab();
    // The current folder goes back once the picture is taken, so the following tests see the
    // folder they started in.
    QDir::setCurrent(previous);
    ASSERT_FALSE(shot.isNull());
    const QString out = QStringLiteral(QUORLIN_ARTEFACT_DIR "/mainwindow-%1.png")
                            .arg(QGuiApplication::platformName());
    ASSERT_TRUE(shot.save(out)) << out.toStdString();
    // The preview shows the text: some red pixel in the first area.
    const QImage preview =
        window.findChild<QWidget*>(QStringLiteral("AreaImage0"))->grab().toImage();
    bool red = false;
    // The search stops at the first pixel of pure red (255, 0, 0), the colour of the example's
    // text.
    for (int y = 0; y < preview.height() && !red; ++y)
        for (int x = 0; x < preview.width() && !red; ++x)
            red = preview.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    dialogs.saveName.clear();
    window.close();
}

// ---- The README's first project, walked in every language ------------------

// A caption as the operator reads it: mnemonics resolved.
QString Shown(QString text) {
    // Escaped "&&" is first turned into a placeholder so that removing single '&' marks does not
    // eat it. For example "Save &As && Close" becomes "Save As & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A caption with line breaks needs only the width of its widest line.
int TextWidth(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Where a widget sits in the window, the same in every language.
QString PathOf(const QObject* o, const QObject* top) {
    QStringList parts;
    for (; o && o != top; o = o->parent()) {
        // Unnamed objects get their class name and their position among their parent's children,
        // so the path never depends on the language-dependent text.
        QString part = o->objectName();
        if (part.isEmpty()) {
            const QObject* parent = o->parent();
            const int index = parent ? int(parent->children().indexOf(const_cast<QObject*>(o))) : 0;
            part = QLatin1String(o->metaObject()->className()) + QLatin1Char('#') +
                   QString::number(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// The range U+3400 to U+9FFF covers CJK Extension A and the CJK Unified Ideographs, which is what
// both Chinese languages use.
bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Latin words that every language writes the same way.
bool IsLanguageNeutral(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QStringList neutral = {
        QStringLiteral("IP"),     QStringLiteral("USB"),  QStringLiteral("COM"),
        QStringLiteral("RS"),     QStringLiteral("TCP"),  QStringLiteral("UDP"),
        QStringLiteral("ms"),     QStringLiteral("px"),   QStringLiteral("GIF"),
        QStringLiteral("BMP"),    QStringLiteral("JPEG"), QStringLiteral("PNG"),
        QStringLiteral("RTF"),    QStringLiteral("LED"),  QStringLiteral("OE"),
        QStringLiteral("Quorlin")};
    // Each run of two or more Latin letters must be in the list. Text without any such run, such
    // as "512 × 128", is neutral; a caption with "OK" is not.
    for (const QRegularExpressionMatch& m : word.globalMatch(text))
        if (!neutral.contains(m.captured()))
            return false;
    return true;
}

// One caption as VisibleCaptions finds it: the object path used as a key across languages, the
// shown text, the widget it belongs to, and needed and available for the clipping check.
struct Caption {
    QString path;
    QString text;
    QWidget* widget = nullptr;
    int needed = 0;    // pixels the text needs, 0 when not checked
    int available = 0; // pixels it has
};

// Every caption the operator can see in `window`, with the room it has.
QList<Caption> VisibleCaptions(QWidget* window) {
    QList<Caption> out;
    // Places that show names from the project, not captions.
    static const QStringList data = {QStringLiteral("PageGroupBox"), QStringLiteral("gbgroupname"),
                                     QStringLiteral("StatusBar1Panel2")};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden, zero-width and foreign-window widgets are skipped; menu items are gathered
        // through the menu bar instead.
        if (!w->isVisible() || w->width() <= 0 || w->window() != window)
            continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || data.contains(label->objectName()) ||
                label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            const QString text = Shown(label->text());
            // A negative indent means Qt chooses it, so it counts as none; the room is the
            // contents width less the margin on both sides and the indent.
            const int indent = label->indent() > 0 ? label->indent() : 0;
            const int room = label->contentsRect().width() - 2 * label->margin() - indent;
            out.append(
                {PathOf(w, window), text, w, label->wordWrap() ? 0 : TextWidth(fm, text), room});
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = box->text();
            // The style's contents rectangle excludes the check indicator, so the room is what the
            // text actually has beside the box.
            const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
            out.append({PathOf(w, window), Shown(box->text()), w, TextWidth(fm, Shown(box->text())),
                        r.width()});
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            const QRect r =
                radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
            out.append({PathOf(w, window), Shown(radio->text()), w,
                        TextWidth(fm, Shown(radio->text())), r.width()});
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty())
                continue;
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.text = push->text();
            const QRect r =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
            // A shown icon takes its width plus a 4 pixel gap from the text's room.
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            out.append({PathOf(w, window), Shown(push->text()), w,
                        TextWidth(fm, Shown(push->text())) + icon, r.width()});
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            const bool beside = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
            const int icon = beside && !tool->icon().isNull() ? tool->iconSize().width() + 4 : 0;
            // the button's one-pixel frame on each side
            out.append({PathOf(w, window), Shown(tool->text()), w,
                        TextWidth(fm, Shown(tool->text())) + icon, tool->width() - 2});
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty() || data.contains(group->objectName()))
                continue;
            // the title starts 8 pixels in and has 3 pixels of padding each side
            out.append({PathOf(w, window), Shown(group->title()), w,
                        8 + 6 + TextWidth(fm, Shown(group->title())), group->width()});
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // Each tab needs its text width plus the style's horizontal tab padding, compared with
            // that tab's own rectangle.
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int i = 0; i < tabs->count(); ++i)
                out.append(
                    {PathOf(w, window) + QStringLiteral("/tab%1").arg(i), Shown(tabs->tabText(i)),
                     w, TextWidth(fm, Shown(tabs->tabText(i))) + space, tabs->tabRect(i).width()});
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible() || a->text().isEmpty())
                    continue;
                const QRect r = bar->actionGeometry(a);
                // a title pushed off the bar is as good as clipped
                const bool onBar = !r.isEmpty() && r.right() < bar->width();
                out.append({PathOf(a, window), Shown(a->text()), w, TextWidth(fm, Shown(a->text())),
                            onBar ? r.width() : 0});
                // The language menu names each language in that language.
                if (QMenu* menu = a->menu(); menu && menu->objectName() != QLatin1String("lan1"))
                    for (QAction* item : menu->actions())
                        if (!item->isSeparator() && !item->text().isEmpty())
                            out.append({PathOf(item, window), Shown(item->text()), menu, 0, 0});
            }
        }
    }
    return out;
}

// Widgets of one layout that cover each other.
QStringList Overlaps(QWidget* window) {
    QStringList found;
    for (QLayout* layout : window->findChildren<QLayout*>()) {
        QList<QWidget*> shown;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            // Only widgets placed directly in a layout, visible and not empty, are compared; each
            // pair of them is tested once.
            if (w && w->isVisible() && !w->geometry().isEmpty())
                shown.append(w);
        }
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    found.append(PathOf(shown[i], window) + QStringLiteral(" / ") +
                                 PathOf(shown[j], window));
    }
    return found;
}

// lanId is the LanID written to Quorlin.ini; name goes into the trace and into the picture file
// names.
struct WalkLanguage {
    int lanId;
    const char* name;
};

class FirstProject : public ::testing::Test {
protected:
    // Captions of the English walk by step and place, to find English left
    // in the Chinese ones.
    static QMap<QString, QString>& English() {
        // Function-local static, so it keeps the English captions across the three Walk calls of
        // one test; English must therefore be walked first.
        static QMap<QString, QString> captions;
        return captions;
    }

    // Saves a picture of the window and checks every caption it shows.
    void Look(QWidget& window, const WalkLanguage& lang, int step, const char* what) {
        QCoreApplication::processEvents();
        QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                           ? window.screen()->grabWindow(window.winId())
                           : window.grab();
        // The file is named after platform, language, step number and step name, so that each walk
        // on each platform keeps its own pictures.
        const QString file = QStringLiteral(QUORLIN_ARTEFACT_DIR "/first-project-%1-%2-%3-%4.png")
                                 .arg(QGuiApplication::platformName(), QLatin1String(lang.name))
                                 .arg(step)
                                 .arg(QLatin1String(what));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        SCOPED_TRACE(file.toStdString());
        const QList<Caption> captions = VisibleCaptions(&window);
        EXPECT_GT(captions.size(), 20);
        for (const Caption& c : captions) {
            const std::string where = c.path.toStdString() + " \"" + c.text.toStdString() + "\"";
            // Captions whose needed is 0 were not measured and skip the clipping check.
            if (c.needed > 0) {
                EXPECT_LE(c.needed, c.available) << "clipped: " << where;
            }
            // The key joins step and path, so a caption is compared only with the English caption
            // at the same place of the same step.
            const QString key = QString::number(step) + QLatin1Char(':') + c.path;
            if (lang.lanId == 1) {
                English().insert(key, c.text);
                EXPECT_FALSE(HasChinese(c.text)) << "untranslated: " << where;
            } else {
                // A caption that equals its English counterpart and contains Latin words outside
                // the neutral list was left untranslated.
                const auto english = English().constFind(key);
                EXPECT_FALSE(english != English().cend() && *english == c.text &&
                             !IsLanguageNeutral(c.text))
                    << "untranslated: " << where;
            }
        }
        for (const QString& overlap : Overlaps(&window))
            ADD_FAILURE() << "overlapping: " << overlap.toStdString();
        // The editor panel fits the window's width: nothing of it lies
        // beyond the right edge, where a caption would be cut.
        auto* editor = window.findChild<QScrollArea*>(QStringLiteral("EditorScroll"));
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->horizontalScrollBar()->isVisible())
            << "the editor panel is " << editor->widget()->width() << " wide in a viewport of "
            << editor->viewport()->width();
        // Only when the bar is already showing, this names each caption cut at the right edge, to
        // say where the panel overflows.
        if (editor->horizontalScrollBar()->isVisible())
            for (const Caption& c : captions)
                if (c.widget != nullptr && editor->isAncestorOf(c.widget)) {
                    const QRect r(c.widget->mapTo(editor->viewport(), QPoint(0, 0)),
                                  c.widget->size());
                    if (r.right() >= editor->viewport()->width())
                        ADD_FAILURE() << "cut at the right: " << c.path.toStdString();
                }
    }

    void Walk(const WalkLanguage& lang) {
        SCOPED_TRACE(lang.name);
        // The walk runs on the offscreen platform and under Xvfb, perhaps at
        // the same time: each on an address and port of its own.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        const QString address = x11 ? QStringLiteral("127.0.4.21") : QStringLiteral("127.0.4.20");
        // SimProcess stands in for the controller, with serial ports disabled and two colours, and
        // the send of step 5 is made to it.
        SimProcess sim(address, {QStringLiteral("--no-serial"), QStringLiteral("--colors"),
                                 QStringLiteral("2")});
        ASSERT_TRUE(sim.started());
        QTemporaryDir dir;
        const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
        const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
        for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
            ASSERT_TRUE(
                QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
        ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                                dir.filePath(QStringLiteral("welcome.bmp"))));
        // The example as shipped, its screen on this test's own address.
        ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The screen's network address and port are replaced so the two walks never send to the
        // same simulator.
        r.project.groups[0].screens[0].SendParam.ScrIP = address;
        r.project.groups[0].screens[0].SendParam.ScrPort = x11 ? 22321 : 22320;
        const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
        ASSERT_TRUE(WriteProjectFile(r.project, project, nullptr));
        const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
        WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("LanID"),
                           QString::number(lang.lanId));
        WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Setting"),
                           QStringLiteral("UdpWaitTime"), QStringLiteral("1000"));

        AppPaths paths;
        paths.programFolder = paths.dataFolder = dir.path();
        ScriptedDialogs dialogs;
        TForm1 window(paths, nullptr, &dialogs);
        window.resize(1024, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Look(window, lang, 1, "started");

        // File > Open, the example.
        dialogs.openName = project;
        window.findChild<QAction*>(QStringLiteral("open1"))->trigger();
        ASSERT_EQ(window.session().project.groups.size(), 1);
        Look(window, lang, 2, "opened");

        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
        ClickTreeNode(tree, tree->topLevelItem(0)->child(0)->child(0));
        Look(window, lang, 3, "text-item");

        window.findChild<QComboBox*>(QStringLiteral("ZoomBox"))->setCurrentIndex(1);
        Look(window, lang, 4, "zoomed");

        window.findChild<QAbstractButton*>(QStringLiteral("scmdSendScr"))->click();
        // Waits up to 600 × 50 ms, 30 seconds, for the send job to finish; a still-busy job fails
        // the walk.
        for (int i = 0; i < 600 && window.jobs().busy(); ++i)
            QTest::qWait(50);
        ASSERT_FALSE(window.jobs().busy());
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        Look(window, lang, 5, "sent");
        dialogs.saveName.clear();
        window.close();
    }
};

// Each step of the README's first project in English, Simplified and
// Traditional Chinese: no caption is clipped, covered or left in English, and
// a picture of every step stays in the build folder for a human to look at.
TEST_F(FirstProject, EveryStepInEveryLanguageShowsWholeTranslatedCaptions) {
    // English first: its captions are the ones the others must not show.
    for (const WalkLanguage lang :
         {WalkLanguage{1, "en"}, WalkLanguage{0, "zh-hans"}, WalkLanguage{2, "zh-hant"}})
        Walk(lang);
}

// The welcome example with its screen reached over UDP at `ip` from local
// port `localPort`, opened at LanID 0 with that screen selected.
std::unique_ptr<TForm1> WelcomeOnNetwork(QTemporaryDir& dir, ScriptedDialogs& dialogs,
                                         const QString& ip, int localPort) {
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        EXPECT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    EXPECT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                            dir.filePath(QStringLiteral("welcome.bmp"))));
    ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    TScrSendParam& send = r.project.groups[0].screens[0].SendParam;
    // Send mode 1 together with address and port points the screen at the simulator over the
    // network.
    send.ScrSendMode = 1;
    send.ScrIP = ip;
    send.ScrPort = localPort;
    const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
    EXPECT_TRUE(WriteProjectFile(r.project, project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("Default"),
                       project);
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("LanID"),
                       QStringLiteral("0"));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Setting"), QStringLiteral("UdpWaitTime"),
                       QStringLiteral("1000"));
    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    auto window = std::make_unique<TForm1>(paths, nullptr, &dialogs);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("scrTree"));
    // The screen node is selected so the control panel and the search act on that screen.
    ClickTreeNode(tree, tree->topLevelItem(0)->child(0));
    return window;
}

// The tool-bar clock command is the control panel's: the controller gets the
// PC's time moved by the fine adjustment, in the direction the panel shows.
TEST(ToolBarClock, CarriesTheControlPanelsFineAdjustment) {
    SimProcess sim(QStringLiteral("127.0.4.12"), {QStringLiteral("--no-serial")});
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    auto window = WelcomeOnNetwork(dir, dialogs, QStringLiteral("127.0.4.12"), 22312);
    window->findChild<QAction*>(QStringLiteral("set1"))->trigger();
    auto* seconds = window->findChild<QLineEdit*>(QStringLiteral("txtCheckTime"));
    auto* sign = window->findChild<QComboBox*>(QStringLiteral("ComCheckTime"));
    ASSERT_TRUE(seconds && sign);
    EXPECT_EQ(seconds->text(), QStringLiteral("1"));
    const struct {
        const char* typed;
        int sign;
        int adjust;
    } cases[] = {{"7200", 1, -7200}, {"3a600", 0, 3600}};
    static const QRegularExpression received(
        QStringLiteral(R"(time (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d))"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        seconds->setText(QLatin1String(c.typed));
        sign->setCurrentIndex(c.sign);
        const QDateTime before = QDateTime::currentDateTime();
        window->findChild<QAbstractButton*>(QStringLiteral("scmdCheckTime"))->click();
        // Waits at most 600 × 20 ms, 12 seconds, for the clock job.
        for (int i = 0; i < 600 && window->jobs().busy(); ++i)
            QTest::qWait(20);
        ASSERT_FALSE(window->jobs().busy());
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(sim.WaitForLine(QStringLiteral("time "))) << sim.output().toStdString();
        QString last;
        // The simulator's output keeps every time it was sent; only the last match belongs to this
        // case.
        for (const QRegularExpressionMatch& m : received.globalMatch(sim.output()))
            last = m.captured(1);
        const QDateTime at = QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(at.isValid()) << sim.output().toStdString();
        // Whole seconds of a time taken between `before` and `after`.
        EXPECT_GE(at, before.addSecs(c.adjust - 1)) << last.toStdString();
        EXPECT_LE(at, after.addSecs(c.adjust)) << last.toStdString();
    }
    // The field keeps the cleaned value of the last case, with the letter removed.
    EXPECT_EQ(seconds->text(), QStringLiteral("3600"));
    dialogs.saveName.clear();
    window->close();
}

// A network screen's search offers every serial port the machine has, not
// only the port number the screen has stored.
TEST(Discovery, ANetworkScreenOffersEverySerialPort) {
    // A pseudo-terminal gives the test a real device path to offer as a serial port without any
    // hardware.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    auto window = WelcomeOnNetwork(dir, dialogs, QStringLiteral("127.0.4.13"), 22313);
    const int stored = window->session().project.groups[0].screens[0].SendParam.ScrComPort;
    // The mapped port number always differs from the stored one, so both must show up as separate
    // entries.
    const int mapped = stored == 7 ? 8 : 7;
    // The ComPorts section maps a numbered port to a device path; it is written after the window
    // has started, so the search must read it when it runs.
    WriteProfileString(dir.filePath(QStringLiteral("Quorlin.ini")), CodePage::Gbk,
                       QStringLiteral("ComPorts"), QStringLiteral("Com%1").arg(mapped), device);
    window->findChild<QAbstractButton*>(QStringLiteral("Button6"))->click();
    EXPECT_EQ(window->frontPanel(), window->findChild<QWidget*>(QStringLiteral("CheckScrPanel")));
    auto* ports = window->findChild<QComboBox*>(QStringLiteral("ComCheckScrCommPort"));
    ASSERT_NE(ports, nullptr);
    QStringList items;
    for (int i = 0; i < ports->count(); ++i)
        items.append(ports->itemText(i));
    EXPECT_TRUE(items.contains(QString::number(mapped))) << items.join(u' ').toStdString();
    EXPECT_TRUE(items.contains(QString::number(stored))) << items.join(u' ').toStdString();
    // The port numbers are followed, at the end, by the fixed Chinese caption of the extra entry.
    EXPECT_EQ(items.last(), QStringLiteral("所有串口"));
    ::close(master);
    dialogs.saveName.clear();
    window->close();
}

} // namespace

// Built at namespace scope so that it exists before any test runs; it is given QApplication, which
// widget tests need.
const quorlin::test::Program kProgram(quorlin::test::Application<QApplication>);

// The moment the three-way comparison shows, on a whole second.
const QDateTime kShown(QDate(2026, 3, 4), QTime(9, 5, 41));

// The tool-bar send reaches a controller: the welcome example sent to the
// virtual controller from the window.
TEST(SendFromWindow, WelcomeExampleReachesTheSimulator) {
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    ASSERT_TRUE(QFile::copy(examples.filePath(QStringLiteral("welcome.bmp")),
                            dir.filePath(QStringLiteral("welcome.bmp"))));
    // The example's screen, moved to an address and port of this test's own.
    ProjectReadResult r = ReadProjectFile(examples.filePath(QStringLiteral("welcome.qn3")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Its picture with bands of white, blue, cyan, magenta and grey, which the
    // red and green screen cannot show as they are.
    QImage mapped(examples.filePath(QStringLiteral("welcome.bmp")));
    ASSERT_FALSE(mapped.isNull());
    mapped = mapped.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&mapped);
        const QColor bands[] = {
            Qt::white, Qt::blue, Qt::cyan, Qt::magenta, QColor(160, 160, 160), QColor(90, 90, 90)};
        // Six stripes of 8 pixels fill the rightmost 48 columns, at x = width − 48 + 8i.
        for (int i = 0; i < 6; ++i)
            painter.fillRect(QRect(mapped.width() - 48 + 8 * i, 0, 8, mapped.height()), bands[i]);
        painter.setPen(Qt::white);
        // A white line two rows above the bottom runs up to column width − 49, just left of the
        // stripes.
        painter.drawLine(0, mapped.height() - 2, mapped.width() - 49, mapped.height() - 2);
    }
    ASSERT_TRUE(mapped.save(dir.filePath(QStringLiteral("mapped.bmp")), "BMP"));
    // Area 1 of the first page holds the picture item, type 2; pointing it at mapped.bmp makes the
    // send carry colours that the two-colour screen has to map.
    TItemScrParam& pictureArea = r.project.groups[0].pages[0].areas[1];
    ASSERT_EQ(pictureArea.items[0].ItemType, 2);
    pictureArea.items[0].text = QStringLiteral("mapped.bmp");
    TScrSendParam& send = r.project.groups[0].screens[0].SendParam;
    send.ScrSendMode = 1;
    send.ScrIP = QStringLiteral("127.0.4.10");
    send.ScrPort = 22310;
    const QString project = dir.filePath(QStringLiteral("welcome.qn3"));
    ASSERT_TRUE(WriteProjectFile(r.project, project, nullptr));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("Default"),
                       project);
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("LanID"),
                       QStringLiteral("1"));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Setting"), QStringLiteral("UdpWaitTime"),
                       QStringLiteral("1000"));

    // The simulator is started directly to record the sign: one second from the fixed moment
    // kShown, written to sign.gif, with serial disabled and two colours.
    QProcess sim;
    sim.setProcessEnvironment(quorlin::test::ChildEnvironment());
    sim.start(bin.filePath(QStringLiteral("quorlin-sim")),
              {QStringLiteral("--out"), dir.filePath(QStringLiteral("sim")),
               QStringLiteral("--udp-address"), QStringLiteral("127.0.4.10"),
               QStringLiteral("--no-serial"), QStringLiteral("--colors"), QStringLiteral("2"),
               // what the sign shows at a fixed moment, drawing its clock
               // values with the English window's clock font
               QStringLiteral("--record"), dir.filePath(QStringLiteral("sign.gif")),
               QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--at"),
               kShown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               QStringLiteral("--clock-font"), QStringLiteral("Times New Roman")});
    // The first output line is taken as the sign that the simulator is listening.
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(sim.waitForReadyRead(10000));

    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    ScriptedDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    // The canvas clock returns kShown, so editor, playback and simulator draw the clock for the
    // same moment.
    window.findChild<PageCanvas*>()->setClock([] { return kShown; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAbstractButton*>(QStringLiteral("scmdSendScr"))->click();
    // The send runs off the window's thread; the window keeps turning meanwhile.
    for (int i = 0; i < 600 && window.jobs().busy(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(window.jobs().busy());
    const QLabel* status = window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Data send successfully  "))
        << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sim/picture-1.png"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sim/list.bin"))));

    // One page three ways: the editor preview, the picture the playback plays
    // and the picture the simulator received show the same pixels (the
    // preview's area number aside); so do the sign the playback shows and the
    // sign the simulator records, clock values drawn over their pictures
    // included, and the editor shows the clock as both do.
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    ASSERT_NE(tree->topLevelItem(0), nullptr);
    ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
    ClickTreeNode(tree, tree->topLevelItem(0)->child(0)->child(0));
    const Session& s = window.session();
    // BuildPlayData renders the page as playback would; frame 0 of a Player at kShown is the sign
    // at the moment the simulator recorded.
    const PlayData played = BuildPlayData(s, RenderContextOf(s), 0, 0, s.settings.ColorSetValue);
    const QImage playedSign = Player(played, kShown).Frame(0).convertToFormat(QImage::Format_RGB32);
    // sign.gif is read only after the simulator has exited.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    quorlin::test::ExpectNoSanitizerReport(sim, QStringLiteral("quorlin-sim"),
                                           sim.readAllStandardError());
    const QImage recordedSign =
        QImage(dir.filePath(QStringLiteral("sign.gif"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(recordedSign.size(), playedSign.size());
    EXPECT_EQ(recordedSign, playedSign);
    TGroupParam counted = s.project.groups[0];
    RecountFrames(RenderContextOf(s), counted);
    const PictureNumbers numbers(counted);
    const TPageParam& page = s.project.groups[0].pages[0];
    int compared = 0, clocks = 0, mappedPixels = 0;
    for (int a = 0; a < page.itemscrcount(); ++a) {
        const TItemScrParam& area = page.areas[a];
        if (area.itemcount() == 0)
            continue;
        // The area under the cursor shows the selected item; every other area shows its
        // CurrentItem, clamped into its item range.
        const int item = a == s.cursor.CurArea && s.cursor.CurItem >= 0
                             ? s.cursor.CurItem
                             : std::clamp(area.CurrentItem, 0, area.itemcount() - 1);
        const TItemParam& it = area.items[item];
        // Only text and picture items, types 1 and 2, have pictures to compare.
        if (it.ItemType > 2)
            continue;
        // The picture number in the sent list is the one the simulator used in its picture file
        // name and playback used as its key.
        const int n = numbers.Number(0, a, item, std::max(0, it.currimg));
        const QImage editor = window.findChild<AreaPicture*>(QStringLiteral("AreaImage%1").arg(a))
                                  ->picture()
                                  .convertToFormat(QImage::Format_RGB32);
        const QImage playback = played.pictures.value(n).convertToFormat(QImage::Format_RGB32);
        const QImage received = QImage(dir.filePath(QStringLiteral("sim/picture-%1.png").arg(n)))
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(editor.isNull() || playback.isNull() || received.isNull()) << "area " << a;
        ASSERT_EQ(playback.size(), received.size());
        // The clock fields in the picture show the moment of rendering, which
        // the sign covers with its own values.
        QImage playbackBase = playback, receivedBase = received;
        // Both pictures have every clock field blacked out before they are compared, since each
        // holds the time it was rendered; type 1 clocks use width0 and height0 for their
        // rectangle.
        for (int c = 0; c < it.ClockCount(); ++c) {
            const TClockFieldPage& f = it.clocks[c];
            const QRect field = f.ClockClass == 1 ? QRect(f.left, f.Top, f.width0, f.height0)
                                                  : QRect(f.left, f.Top, f.width, f.height);
            QPainter(&playbackBase).fillRect(field, Qt::black);
            QPainter(&receivedBase).fillRect(field, Qt::black);
        }
        EXPECT_EQ(playbackBase, receivedBase) << "area " << a;
        // The sign at the first moment shows each area's first picture.
        const bool onSign = item == 0 && it.currimg <= 0;
        const QImage sign = playedSign.copy(area.Left, area.Top, area.Width, area.Height);
        // The picture as sent before the screen's colour mapping, to prove that the mapping
        // changed some pixels.
        const QImage unmapped = RenderSendPicture(RenderContextOf(s), s.project.groups[0], 0, a,
                                                  item, std::max(0, it.currimg))
                                    .convertToFormat(QImage::Format_RGB32);
        int differ = 0;
        for (int y = 0; y < editor.height(); ++y)
            for (int x = 0; x < editor.width(); ++x) {
                // A box 25 pixels wide and 21 high around the centre holds the editor's area
                // number and is left out.
                const bool number = std::abs(x - editor.width() / 2) <= 12 &&
                                    std::abs(y - editor.height() / 2) <= 10;
                if (number)
                    continue;
                // Areas with clocks are compared with playback only through the sign, where both
                // draw the same clock values.
                if (it.ClockCount() == 0 && editor.pixel(x, y) != playback.pixel(x, y))
                    ++differ;
                if (onSign && editor.pixel(x, y) != sign.pixel(x, y))
                    ++differ;
                if (it.ClockCount() == 0 && unmapped.pixel(x, y) != editor.pixel(x, y))
                    ++mappedPixels;
            }
        EXPECT_EQ(differ, 0) << "area " << a;
        ++compared;
        // Counts areas whose first picture on the sign carries a clock, so the check above really
        // covered clock values.
        clocks += onSign && it.ClockCount() > 0;
    }
    EXPECT_GT(compared, 0);
    // The page has a clock on the sign and colours the screen maps.
    EXPECT_GT(clocks, 0);
    EXPECT_GT(mappedPixels, 0);
}

// Play on the preview band: the welcome example plays over the preview, pauses,
// steps, and stops when the operator moves on; a second play reuses the pictures.
TEST(PlayFromWindow, WelcomeExamplePlaysPausesStepsAndStops) {
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
    const QDir examples(QStringLiteral(QUORLIN_EXAMPLES_DIR));
    for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
        ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    for (const char* f : {"welcome.qn3", "welcome.bmp"})
        ASSERT_TRUE(
            QFile::copy(examples.filePath(QLatin1String(f)), dir.filePath(QLatin1String(f))));
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("Default"),
                       dir.filePath(QStringLiteral("welcome.qn3")));
    WriteProfileString(ini, CodePage::Gbk, QStringLiteral("Save"), QStringLiteral("LanID"),
                       QStringLiteral("1"));
    AppPaths paths;
    paths.programFolder = paths.dataFolder = dir.path();
    ScriptedDialogs dialogs;
    TForm1 window(paths, nullptr, &dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    QTreeWidgetItem* page = tree->topLevelItem(0);
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(page).center());

    auto* play = window.findChild<QToolButton*>(QStringLiteral("cmdPlay"));
    auto* band = window.findChild<PlaybackBand*>(QStringLiteral("PlaybackBand"));
    auto* view = window.findChild<QWidget*>(QStringLiteral("PlaybackView"));
    ASSERT_TRUE(play && band && view);
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    play->click();
    // Rendering before play may take time; up to 30 seconds are allowed before the band reports
    // playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return band->playing(); }, 30000));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(play->text(), QStringLiteral("Stop"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"))->text(), QString())
        << "the preparing note is gone";
    // the text of the first area in red
    const QImage shown = view->grab().toImage();
    bool red = false;
    for (int y = 0; y < shown.height() && !red; ++y)
        for (int x = 0; x < shown.width() && !red; ++x)
            red = shown.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    window.findChild<QToolButton*>(QStringLiteral("cmdPause"))->click();
    EXPECT_TRUE(band->paused());
    const qint64 at = band->position();
    QTest::qWait(100);
    EXPECT_EQ(band->position(), at);
    window.findChild<QToolButton*>(QStringLiteral("cmdStep"))->click();
    // Step while paused advances by one GIF sample, kGifSampleMs, and restart returns to 0.
    EXPECT_EQ(band->position(), at + kGifSampleMs);
    window.findChild<QToolButton*>(QStringLiteral("cmdRestart"))->click();
    EXPECT_EQ(band->position(), 0);

    // moving on in the tree stops playback; playing again needs no new rendering
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(page).center());
    EXPECT_FALSE(band->playing());
    EXPECT_FALSE(view->isVisible());
    play->click();
    EXPECT_TRUE(band->playing());
    play->click();
    EXPECT_FALSE(band->playing());
    // a changed project is rendered again before it plays
    window.session().project.groups[0].pages[0].showtime = 5;
    play->click();
    EXPECT_FALSE(band->playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return band->playing(); }, 30000));
    play->click();
    dialogs.saveName.clear();
    window.close();
}
