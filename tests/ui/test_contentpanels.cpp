// The text, picture and clock-field panels driven through their named
// controls: what the operator changes reaches the item, the preview and the
// project file.
#include "jobs/jobservice.h"
#include "lang/codepage.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"
#include "model/projectfile.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/officeconvert.h"
#include "render/renderitem.h"
#include "support/processgroup.h"
#include "support/testmain.h"
#include "ui/contentdialogs.h"
#include "ui/imgpagepanel.h"
#include "ui/pagecanvas.h"
#include "ui/tform1.h"
#include "ui/txtpagepanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quorlin;

namespace {

// Resolves a fixture name against the test data folder fixed at build time.
QString DataFile(const char* name) {
    return QDir(QStringLiteral(QUORLIN_TEST_DATA)).filePath(QLatin1String(name));
}

// Latin-1 maps each byte to one character, so the bytes of an RTF file reach the item as they are.
// An unreadable file gives an empty string.
QString ReadLatin1(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// File dialogs answered from fields the test sets. Save and open return saveName and openName,
// every yes/no question is answered yes, and messages are collected instead of being shown.
class ScriptedDialogs : public FileDialogs {
public:
    QString SaveFileName(const QString&) override { return saveName; }
    QString OpenFileName(const QString&) override { return openName; }
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void ShowMessage(const QString& text) override { messages.append(text); }
    QString saveName;
    QString openName;
    QStringList messages;
};

// Content dialogs that return the font, colour and picture the test set; an unset optional returns
// no choice. Each picture request records its start folder and filter, and each desktop open
// records its path and reports success.
class ScriptedContentDialogs : public ContentDialogs {
public:
    std::optional<QFont> ChooseFont(const QFont&) override { return font; }
    std::optional<QColor> ChooseColor(const QColor&) override { return colour; }
    std::optional<QString> ChoosePictureFile(const QString& start, const QString& filter) override {
        starts.append(start);
        filters.append(filter);
        return picture;
    }
    void ShowMessage(const QString& text) override { messages.append(text); }
    bool OpenInDesktop(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList messages;
    QStringList opened;
    QStringList starts;
    QStringList filters;
    std::optional<QFont> font;
    std::optional<QColor> colour;
    std::optional<QString> picture;
};

// Pixels that are not black.
int LitPixels(const QImage& image) {
    // Masking off the alpha byte makes a transparent black pixel count as black too.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

// Compares the whole ARGB value, so the alpha has to match. qRgb gives an alpha of 255.
int PixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Left-most column with a pixel of `colour`; -1 when there is none.
int FirstColumnOf(const QImage& image, QRgb colour) {
    // Scans column by column, so the first hit is in the left-most column.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == colour)
                return x;
    return -1;
}

// The bounding box of the pixels in which two pictures of one size differ.
QRect DiffBox(const QImage& a, const QImage& b) {
    // Unites 1 x 1 rectangles. A null QRect united with another gives the other, so the box stays
    // empty only when the pictures are equal. b must be at least as large as a.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

class ContentPanels : public ::testing::Test {
protected:
    // Copies the language and settings files into a private folder and writes LanID 0 into the
    // settings. It then points the program and data folders there, so each case starts from the
    // same settings and writes only into its own folder.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QDir bin(QStringLiteral(QUORLIN_BIN_DIR));
        for (const char* f : {"1.ini", "2.ini", "3.ini", "Quorlin.ini"})
            ASSERT_TRUE(QFile::copy(bin.filePath(QLatin1String(f)), Path(f))) << f;
        WriteProfileString(Path("Quorlin.ini"), CodePage::Gbk, QStringLiteral("Save"),
                           QStringLiteral("LanID"), QStringLiteral("0"));
        paths_.programFolder = paths_.dataFolder = dir_.path();
        // The window gets the scripted file dialogs at construction; the content dialogs are set
        // right after.
        window_ = std::make_unique<TForm1>(paths_, nullptr, &dialogs_);
        window_->setContentDialogs(&content_);
        window_->show();
        // Waiting until the window is exposed makes later clicks, grabs and focus changes act on a
        // shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // Finds a child by object name anywhere under the window. A missing one fails the current case
    // and comes back as null.
    template <typename T = QWidget> T* Find(const char* name) {
        T* w = window_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // QAbstractButton::click emits clicked as a mouse click would.
    void Click(const char* button) { Find<QAbstractButton>(button)->click(); }
    // A choice in a list as the operator makes it.
    void Pick(const char* combo, int index) {
        // setCurrentIndex alone emits only currentIndexChanged. activated is the signal a user's
        // choice emits, so it is emitted by hand.
        auto* c = Find<QComboBox>(combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Scrolls the node into view, then clicks the centre of its row, so the selection goes through
    // the same mouse path as the operator's.
    void ClickNode(QTreeWidget* tree, QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }
    QTreeWidget* ScrTree() { return Find<QTreeWidget>("scrTree"); }
    QTreeWidget* PageTree() { return Find<QTreeWidget>("PageTree"); }
    Session& S() { return window_->session(); }
    TItemParam& Item() { return *S().CurrentItem(); }
    QImage Preview(int area = 0) {
        // The preview of area n is the AreaPicture named AreaImage followed by n.
        return window_->findChild<AreaPicture*>(QStringLiteral("AreaImage%1").arg(area))->picture();
    }

    // A group of W x H with one page of one area, the area selected.
    void GroupWithOneArea(int W, int H) {
        // Adds a group and selects the newest top-level node. It then ticks the size box, enters W
        // and H and confirms. Finally it adds a page, picks the first layout thumbnail and selects
        // the page's first area.
        Click("scmdAddGroup");
        ClickNode(ScrTree(), ScrTree()->topLevelItem(ScrTree()->topLevelItemCount() - 1));
        Find<QCheckBox>("checkboxGroupSize")->click();
        Find<QLineEdit>("txtGroupwidth")->setText(QString::number(W));
        Find<QLineEdit>("txtGroupheight")->setText(QString::number(H));
        Click("cmdGroupOK");
        Click("scmdAddPage");
        Find<QToolButton>("LayoutThumb0")->click();
        ClickNode(PageTree(), PageTree()->topLevelItem(0)->child(0));
    }
    // The items of area 0 of page 0: clicks item `i`.
    void ClickItem(int i) {
        // Item i is a child of the first area of the first page in the page tree.
        ClickNode(PageTree(), PageTree()->topLevelItem(0)->child(0)->child(i));
    }

    void TypeText(const QString& text) {
        auto* editor = Find<QTextEdit>("txtPageContent");
        // The editor gets the focus, so that later giving the focus to another box is a real focus
        // loss for it.
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    void SelectAllText() {
        auto* editor = Find<QTextEdit>("txtPageContent");
        // Selects the whole document, so a colour picked next applies to all of the text.
        QTextCursor c = editor->textCursor();
        c.select(QTextCursor::Document);
        editor->setTextCursor(c);
    }

    QTemporaryDir dir_;
    AppPaths paths_;
    ScriptedDialogs dialogs_;
    ScriptedContentDialogs content_;
    std::unique_ptr<TForm1> window_;
};

TEST_F(ContentPanels, TypedMessageWithColourAndAlignmentSurvivesSaveAndReopen) {
    GroupWithOneArea(128, 32);
    Click("scmdTxtPage");
    ASSERT_EQ(window_->frontPanel(), Find("TxtPagePanel"));
    // Lit pixels before any text is typed, the baseline for the typed preview.
    const int numberOnly = LitPixels(Preview());

    TypeText(QStringLiteral("OPEN 24h"));
    const QImage typed = Preview();
    // The typed text must light at least 21 pixels more than the baseline.
    EXPECT_GT(LitPixels(typed), numberOnly + 20) << "every keystroke shows in the preview";
    EXPECT_TRUE(Item().text.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_GT(PixelsOf(typed, qRgb(255, 255, 0)), 0) << "new text is yellow";

    SelectAllText();
    // Index 1 of the colour list is the red that the next checks count.
    Pick("ComFontColor", 1);
    const QImage red = Preview();
    EXPECT_EQ(PixelsOf(red, qRgb(255, 255, 0)), 0);
    EXPECT_GT(PixelsOf(red, qRgb(255, 0, 0)), 20);

    // A new paragraph is a left one, as in the texts of projects written on Windows.
    EXPECT_EQ(Find<QComboBox>("ComTxtHe")->currentIndex(), 1);
    Click("cmdTxtAlignCenter");
    // After the two clicks, Horizontal 0 stands for centred and 1 for left.
    EXPECT_EQ(Item().Horizontal, 0);
    const int centred = FirstColumnOf(Preview(), qRgb(255, 0, 0));
    Click("cmdTxtAlignLeft");
    EXPECT_EQ(Item().Horizontal, 1);
    const QImage left = Preview();
    EXPECT_LT(FirstColumnOf(left, qRgb(255, 0, 0)), centred);
    // Left-aligned red text starts in column 0 or 1.
    EXPECT_LE(FirstColumnOf(left, qRgb(255, 0, 0)), 1);

    dialogs_.saveName = Path("typed.qn3");
    Find<QAction>("saveas1")->trigger();
    // Taken after the save, so it is the text the file holds.
    const QString stored = Item().text;
    dialogs_.openName = Path("typed.qn3");
    // Starting a new project before opening makes the reopened item come from the file alone.
    Find<QAction>("new1")->trigger();
    Find<QAction>("open1")->trigger();
    ClickNode(ScrTree(), ScrTree()->topLevelItem(0));
    ClickItem(0);
    ASSERT_EQ(window_->frontPanel(), Find("TxtPagePanel"));
    EXPECT_EQ(Item().text, stored);
    EXPECT_EQ(Find<QTextEdit>("txtPageContent")->toPlainText(), QStringLiteral("OPEN 24h"));
    // The reopened preview must match the saved one pixel for pixel.
    EXPECT_EQ(Preview(), left);
}

TEST_F(ContentPanels, TextEditorShowsTheItemsBackColour) {
    GroupWithOneArea(128, 32);
    Click("scmdTxtPage");
    ASSERT_EQ(window_->frontPanel(), Find("TxtPagePanel"));
    TypeText(QStringLiteral("A"));
    auto* editor = Find<QTextEdit>("txtPageContent");
    // A corner of the editor no text reaches shows the back colour, not the skin's white.
    const auto corner = [editor] {
        const QImage shot = editor->viewport()->grab().toImage();
        // Takes a pixel 3 px inside the bottom-right corner and masks the alpha, so only the
        // colour is compared.
        return shot.pixel(shot.width() - 3, shot.height() - 3) & 0xFFFFFF;
    };
    EXPECT_EQ(corner(), TextColor(Item().backColor) & 0xFFFFFF);
    // Ending on 0 checks a return to the first colour after the others.
    for (int back : {1, 2, 0}) {
        Pick("ComBackColor", back);
        EXPECT_EQ(Item().backColor, back);
        EXPECT_EQ(corner(), TextColor(back) & 0xFFFFFF) << back;
    }
}

TEST_F(ContentPanels, TextEdgeCases) {
    GroupWithOneArea(64, 32);
    Click("scmdTxtPage");
    // Set on the item directly rather than through the panel; ClickItem then reloads the panel
    // from the item.
    Item().OneLine = 0;
    Item().PicContinue = 1;
    ClickItem(0);
    // With OneLine 0 the continue box is disabled but still shows the stored PicContinue value.
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxContinue")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxContinue")->isChecked());
    Find<QCheckBox>("CheckBoxOneLine")->click();
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxContinue")->isEnabled());
    EXPECT_EQ(Item().OneLine, 1);

    // One line per sub-page: picking the second shows it in the preview.
    TypeText(QStringLiteral("AB"));
    // Return starts a second line, which in one-line mode is a second sub-page.
    QTest::keyClick(Find<QTextEdit>("txtPageContent"), Qt::Key_Return);
    TypeText(QStringLiteral("CD"));
    auto* pages = Find<QListWidget>("ListTxtPageBox");
    ASSERT_EQ(pages->count(), 2);
    const QImage first = Preview();
    // Clicks the second sub-page in the list.
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                      pages->visualItemRect(pages->item(1)).center());
    EXPECT_EQ(Item().currimg, 1);
    EXPECT_NE(Preview(), first);

    // Effect 3 with the running border.
    Item().ShowMode = 131;
    ClickItem(0);
    // 131 shows as effect 3 with the border box ticked, that is 128 + 3.
    EXPECT_EQ(Find<QComboBox>("ComTxtShowMode")->currentIndex(), 3);
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxtxtshowmode")->isChecked());
    EXPECT_EQ(Find<QComboBox>("ComTxtShowMode")->count(), 22);

    // Signed offsets as typed.
    auto* x = Find<QLineEdit>("txtScrX");
    // The box is cleared first, so the typed text is the whole value. The trailing "px" is dropped
    // and the sign is kept, giving -8.
    x->setText(QString());
    QTest::keyClicks(x, QStringLiteral("-8px"));
    EXPECT_EQ(Item().scrx, -8);

    // Only a colour or a two-colour screen without the grey-plane models:
    // four colours and no free colour.
    EXPECT_EQ(Find<QComboBox>("ComFontColor")->count(), 4);
    EXPECT_FALSE(Find("CmdTxtSetColor")->isVisible());
    // ScrColorSign 2 together with ScrCardMode 1 on the first screen makes the list show eight
    // colours and the free-colour button. ClickItem rebuilds the panel from these values.
    S().project.groups[0].screens[0].CardParam.ScrColorSign = 2;
    S().project.groups[0].screens[0].CardParam.ScrCardMode = 1;
    ClickItem(0);
    EXPECT_EQ(Find<QComboBox>("ComFontColor")->count(), 8);
    EXPECT_TRUE(Find("CmdTxtSetColor")->isVisible());
}

TEST_F(ContentPanels, LongTextWaitsForTheEditorToLoseTheFocus) {
    GroupWithOneArea(64, 32);
    Click("scmdTxtPage");
    // At up to 199 characters, each keystroke reaches the item at once.
    TypeText(QString(199, QLatin1Char('a')));
    const QString at199 = Item().text;
    EXPECT_TRUE(at199.contains(QString(199, QLatin1Char('a'))));
    TypeText(QStringLiteral("b"));
    EXPECT_EQ(Item().text, at199) << "the 200th character waits";
    // Moving the focus to another box makes the editor lose it, and the waiting text is written to
    // the item.
    Find<QLineEdit>("txtScrY")->setFocus();
    EXPECT_TRUE(Item().text.contains(QLatin1String("ab")));
}

// A text still waiting in the editor goes into what is saved, with the
// editor keeping the focus; and into what a job takes.
TEST_F(ContentPanels, WaitingTextIsSavedAndTakenByJobs) {
    GroupWithOneArea(64, 32);
    Click("scmdTxtPage");
    // The 200th character arrives with the burst, so it is still waiting in the editor.
    TypeText(QString(199, QLatin1Char('a')) + QStringLiteral("b"));
    ASSERT_FALSE(Item().text.contains(QLatin1String("ab")));
    dialogs_.saveName = Path("waiting.qn3");
    Find<QAction>("saveas1")->trigger();
    // Reads back what is on disk rather than what the session holds.
    const ProjectReadResult saved = ReadProjectFile(Path("waiting.qn3"));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_TRUE(
        saved.project.groups[0].pages[0].areas[0].items[0].text.contains(QLatin1String("ab")));

    TypeText(QStringLiteral("c"));
    ASSERT_FALSE(Item().text.contains(QLatin1String("abc")));
    // Preparing a USB export job with empty arguments takes the waiting text into the item as
    // well.
    const auto job = window_->jobs().PrepareUsbExport({});
    ASSERT_TRUE(job);
    EXPECT_TRUE(Item().text.contains(QLatin1String("abc")));
}

TEST_F(ContentPanels, TypingABurstIsOneUndoStep) {
    GroupWithOneArea(64, 32);
    Click("scmdTxtPage");
    auto* editor = Find<QTextEdit>("txtPageContent");
    TypeText(QStringLiteral("abc"));
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    auto* undo = Find<QAction>("undo1");
    // One undo removes all three typed characters.
    undo->trigger();
    EXPECT_EQ(editor->toPlainText(), QString());
    Find<QAction>("redo1")->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    // A change of another kind in between starts a step of its own.
    SelectAllText();
    Pick("ComFontColor", 1);
    // The undo takes back only the colour change; the text typed before it stays.
    undo->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    EXPECT_TRUE(S().CurrentItem()->text.contains(QLatin1String("abc")));
}

TEST_F(ContentPanels, ClockItemShowsAnEmptyEditor) {
    GroupWithOneArea(64, 32);
    Click("scmdTxtPage");
    // Set on the item directly; ClickItem then shows the clear panel, and the front panel and the
    // stack must agree.
    Item().ItemType = 4;
    ClickItem(0);
    EXPECT_EQ(window_->frontPanel(), Find("ClearPanel"));
    EXPECT_EQ(Find<QStackedWidget>("PanelStack")->currentWidget(), Find("ClearPanel"));
}

TEST_F(ContentPanels, GifFramesAndTimes) {
    GroupWithOneArea(64, 32);
    Click("scmdImgPage");
    ASSERT_EQ(window_->frontPanel(), Find("ImgPagePanel"));
    EXPECT_FALSE(Find("CheckListBoxGif")->isVisible());
    content_.picture = DataFile("pictures/delays055.gif");
    // A new animation keeps the file's frame times (a delay of 0 counts as 10
    // ms), whatever the box held; the box shows the selected frame's.
    Find<QLineEdit>("TxtPicShowTime")->setText(QStringLiteral("6"));
    Click("CmdSelPic");
    // Every frame of a newly chosen animation is ticked.
    EXPECT_EQ(Item().GifFrameStr, QStringLiteral("1,1,1"));
    EXPECT_EQ(Item().GifFrameTime, QStringLiteral("10,50,50"));
    EXPECT_EQ(Find<QLineEdit>("TxtPicShowTime")->text(), QStringLiteral("10"));
    // 2 for a three-frame file, one less than the frames listed below.
    EXPECT_EQ(Item().txtPageCount, 2);
    auto* frames = Find<QListWidget>("CheckListBoxGif");
    ASSERT_TRUE(frames->isVisible());
    ASSERT_EQ(frames->count(), 3);
    // A unit of milliseconds for an animation; PictureEdgeCases shows S for a still picture.
    EXPECT_EQ(Find<QLabel>("Label107")->text(), QStringLiteral("MS"));

    frames->item(1)->setCheckState(Qt::Unchecked);
    // Unticking frame 1 clears only the middle flag.
    EXPECT_EQ(Item().GifFrameStr, QStringLiteral("1,0,1"));

    // The frame list picks the frame the preview shows and the box edits.
    frames->setCurrentRow(2);
    // Selecting a row makes it the shown frame.
    EXPECT_EQ(Item().currimg, 2);
    EXPECT_EQ(Find<QLineEdit>("TxtPicShowTime")->text(), QStringLiteral("50"));
    auto* time = Find<QLineEdit>("TxtPicShowTime");
    time->setText(QString());
    // The typed 70 replaces the time of the selected frame only.
    QTest::keyClicks(time, QStringLiteral("70"));
    EXPECT_EQ(Item().GifFrameTime, QStringLiteral("10,50,70"));

    time->setText(QStringLiteral("200"));
    // The button applies the box to every ticked frame: frames 0 and 2 get 200, and the unticked
    // frame 1 keeps 50.
    Click("cmdchangeFramesTime");
    EXPECT_EQ(Item().GifFrameTime, QStringLiteral("200,50,200"));

    // The animation plays the ticked frames and ends on the selected one.
    Click("cmdPicShow");
    // The choose button stays disabled while the animation plays; the wait allows it up to 5 s to
    // end.
    EXPECT_FALSE(Find("CmdSelPic")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find("CmdSelPic")->isEnabled(); }, 5000));
    EXPECT_EQ(frames->currentRow(), 2);
}

TEST_F(ContentPanels, PictureDialogOffersAllSupportedFilesAndRemembersTheFolder) {
    GroupWithOneArea(128, 64);
    Click("scmdImgPage");
    content_.picture = DataFile("pictures/gradient100x40.jpg");
    Click("CmdSelPic");
    // A second picture item, whose dialog the reset leaves without a choice. It serves only to
    // record its start folder.
    Click("scmdImgPage");
    content_.picture.reset();
    Click("CmdSelPic");
    ASSERT_EQ(content_.starts.size(), 2);
    EXPECT_EQ(content_.starts[1], QFileInfo(DataFile("pictures/gradient100x40.jpg")).path())
        << "a new item starts where the last picture came from";
    // The part before the first ";;" is the entry that lists every supported pattern.
    const QString all = content_.filters[0].section(QStringLiteral(";;"), 0, 0);
    for (const char* pattern :
         {"*.bmp", "*.jpeg", "*.png", "*.gif", "*.xls", "*.xlsx", "*.ods", "*.fods"})
        EXPECT_TRUE(all.contains(QLatin1String(pattern))) << pattern;
}

TEST_F(ContentPanels, PictureDialogStartsInTheLastFolderAfterARestart) {
    GroupWithOneArea(128, 64);
    Click("scmdImgPage");
    content_.picture = DataFile("pictures/gradient100x40.jpg");
    Click("CmdSelPic");
    // Only the shared paths carry over from the first window into the second.
    window_->close();
    window_.reset();
    window_ = std::make_unique<TForm1>(paths_, nullptr, &dialogs_);
    window_->setContentDialogs(&content_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    GroupWithOneArea(128, 64);
    Click("scmdImgPage");
    content_.picture.reset();
    Click("CmdSelPic");
    ASSERT_EQ(content_.starts.size(), 2);
    EXPECT_EQ(content_.starts[1], QFileInfo(DataFile("pictures/gradient100x40.jpg")).path());
}

TEST_F(ContentPanels, GammaTrackBarChangesThePreview) {
    GroupWithOneArea(128, 64);
    Click("scmdImgPage");
    content_.picture = DataFile("pictures/gradient100x40.jpg");
    Click("CmdSelPic");
    // A new picture starts at gamma 1 with the track at 50.
    EXPECT_EQ(Item().gammaval, QStringLiteral("1"));
    EXPECT_EQ(Find<QSlider>("TrackBar1")->value(), 50);
    const QImage plain = Preview();
    // The track maps to gamma as 50 to 1, 60 to 2 and 70 to 3, as this case and the stored 2.0
    // below show.
    Find<QSlider>("TrackBar1")->setValue(70);
    EXPECT_EQ(Item().gammaval, QStringLiteral("3"));
    EXPECT_EQ(Find<QLineEdit>("txtGammaVal")->text(), QStringLiteral("3"));
    EXPECT_NE(Preview(), plain);
    // Gamma 3 may only keep or lower the number of lit pixels.
    EXPECT_LT(LitPixels(Preview()), LitPixels(plain) + 1);

    // A stored gamma of 2.0 puts the track at 60.
    Item().gammaval = QStringLiteral("2.0");
    ClickItem(0);
    EXPECT_EQ(Find<QSlider>("TrackBar1")->value(), 60);
    // The stored text is shown as it is, "2.0", not reformatted.
    EXPECT_EQ(Find<QLineEdit>("txtGammaVal")->text(), QStringLiteral("2.0"));
}

TEST_F(ContentPanels, PictureEdgeCases) {
    GroupWithOneArea(64, 32);
    Click("scmdImgPage");
    // An empty gamma shows the settings' default, a frame beyond the frames
    // the last one; the item keeps what it holds until it is changed.
    Item().gammaval.clear();
    Item().txtPageCount = 3;
    Item().currimg = 7;
    ClickItem(0);
    // With txtPageCount 3 the list ends at index 3, so the stored frame 7 shows as 3.
    EXPECT_EQ(Find<QComboBox>("ComGifpages")->currentIndex(), 3);
    EXPECT_EQ(Find<QLineEdit>("txtGammaVal")->text(), QStringLiteral("1"));
    EXPECT_EQ(Item().currimg, 7);
    EXPECT_TRUE(Item().gammaval.isEmpty());
    EXPECT_EQ(Find<QLabel>("Label107")->text(), QStringLiteral("S"));
}

// Showing a selection in its panel reads the project only: walking over every
// node leaves the project file's bytes as they were, unmodified, with no undo
// step, also for a clock field without a start time and a picture item whose
// stored frame and gamma the panel corrects on show.
TEST_F(ContentPanels, ShowingEveryPanelLeavesTheProjectAsItIs) {
    GroupWithOneArea(256, 64);
    Click("scmdTxtPage");
    // Action 1 of PopupMenu2 adds a digital clock field and action 0 an analogue one, as
    // DigitalAndAnalogueClockFields shows.
    Find<QMenu>("PopupMenu2")->actions().at(1)->trigger();
    Find<QMenu>("PopupMenu2")->actions().at(0)->trigger();
    ClickItem(0);
    Click("scmdImgPage");
    // Set directly on the project: clocks lose their start time, and picture items get an empty
    // gamma and a frame of 5.
    for (TItemParam& item : S().project.groups[0].pages[0].areas[0].items) {
        for (TClockFieldPage& c : item.clocks)
            c.PointDateTime = 0;
        if (item.ItemType == 2) {
            item.gammaval.clear();
            item.currimg = 5;
        }
    }
    // The flag is cleared and the bytes are snapshotted after the direct edits, so only what
    // showing the panels does is measured.
    S().Modified = false;
    const QByteArray stored = SerializeProject(S().project);
    const int undoSteps = window_->history().UndoCount();

    // Group nodes and their direct children.
    std::vector<QTreeWidgetItem*> nodes;
    for (int i = 0; i < ScrTree()->topLevelItemCount(); ++i) {
        nodes.push_back(ScrTree()->topLevelItem(i));
        for (int j = 0; j < ScrTree()->topLevelItem(i)->childCount(); ++j)
            nodes.push_back(ScrTree()->topLevelItem(i)->child(j));
    }
    QSet<QString> fronts;
    auto visit = [&](QTreeWidget* tree, QTreeWidgetItem* node) {
        ClickNode(tree, node);
        fronts.insert(window_->frontPanel()->objectName());
        EXPECT_EQ(SerializeProject(S().project), stored) << node->text(0).toStdString();
        EXPECT_FALSE(S().Modified) << node->text(0).toStdString();
        EXPECT_EQ(window_->history().UndoCount(), undoSteps) << node->text(0).toStdString();
    };
    for (QTreeWidgetItem* node : nodes)
        visit(ScrTree(), node);
    // Selects the last group again before the page tree is walked.
    ClickNode(ScrTree(), ScrTree()->topLevelItem(ScrTree()->topLevelItemCount() - 1));
    std::vector<QTreeWidgetItem*> pageNodes{PageTree()->topLevelItem(0)};
    // An index loop, because push_back may reallocate the vector during iteration. The vector
    // grows as it is walked, so every level of the page tree is covered.
    for (int i = 0; i < int(pageNodes.size()); ++i)
        for (int j = 0; j < pageNodes[i]->childCount(); ++j)
            pageNodes.push_back(pageNodes[i]->child(j));
    for (QTreeWidgetItem* node : pageNodes)
        visit(PageTree(), node);
    // Each of these panels must have been in front at least once.
    for (const char* panel :
         {"GroupSizePanel", "PageAreaPanel", "TxtPagePanel", "ImgPagePanel", "ClockFieldPanel"})
        EXPECT_TRUE(fronts.contains(QLatin1String(panel))) << panel;
}

TEST_F(ContentPanels, DigitalAndAnalogueClockFields) {
    GroupWithOneArea(256, 64);
    Click("scmdTxtPage");
    auto* clockMenu = Find<QMenu>("PopupMenu2");
    clockMenu->actions().at(1)->trigger(); // digital
    ASSERT_EQ(window_->frontPanel(), Find("ClockFieldPanel"));
    // The selection is the new clock field.
    ASSERT_EQ(S().cursor.SelKind, SelClock);
    EXPECT_EQ(Find<QStackedWidget>("ClockStack")->currentWidget(), Find("clockfieldGroupbox"));
    const QImage before = Preview();

    // Size indices 0, 1 and 2 give heights 16, 24 and 32, as this case and
    // UndoAndRedoAcrossThePanels show.
    Pick("ComClockFieldSize", 2);
    // Every change may move the project's data (the undo copy shares it).
    auto f = [this] { return S().CurrentClock(); };
    EXPECT_EQ(f()->size, 2);
    EXPECT_EQ(f()->height, 32);
    EXPECT_EQ(Find<QComboBox>("ComClockFieldH")->currentText(), QStringLiteral("32"));
    EXPECT_NE(Preview(), before);

    Pick("ComClockFieldType", 2); // countdown
    EXPECT_EQ(f()->ClockType, 2);
    // Choosing the countdown type replaces the format text and enables the start date.
    EXPECT_EQ(f()->text, QStringLiteral("%-d天 "));
    EXPECT_TRUE(Find("PointDate")->isEnabled());
    Pick("ComClockFieldStyle", 1);
    EXPECT_EQ(f()->text, QStringLiteral("%-d天%-h:%-m:%-s"));
    Pick("ComClockFieldColor", 0);
    EXPECT_EQ(f()->color, 0);

    clockMenu->actions().at(0)->trigger(); // analogue
    ASSERT_EQ(f()->ClockClass, 1);
    EXPECT_EQ(Find<QStackedWidget>("ClockStack")->currentWidget(), Find("ClockGroupbox"));
    EXPECT_EQ(Find<QComboBox>("txtClockW")->currentText(), QString::number(f()->width0));
    auto* size = Find<QComboBox>("txtClockW")->lineEdit();
    // Typing 60 as the size gives a face of 56 x 60 and an hour hand of 16, and the hour-hand box
    // follows.
    size->clear();
    QTest::keyClicks(size, QStringLiteral("60"));
    EXPECT_EQ(f()->width0, 56);
    EXPECT_EQ(f()->height0, 60);
    EXPECT_EQ(f()->Length1, 16);
    EXPECT_EQ(Find<QLineEdit>("txtHourL")->text(), QStringLiteral("16"));
    auto* x = Find<QComboBox>("txtClockX")->lineEdit();
    x->clear();
    // The typed x of 13 is stored as left 16, with X0 at 44, which is 16 plus half of 56.
    QTest::keyClicks(x, QStringLiteral("13"));
    EXPECT_EQ(f()->left, 16);
    EXPECT_EQ(f()->X0, 44);
    Pick("comHourColor", 1);
    EXPECT_EQ(f()->color1, 1);
    // A second save keeps the corner where it is.
    Pick("ComClockPenWidth", 2);
    EXPECT_EQ(f()->left, 16);
    EXPECT_EQ(f()->PenWidth, 2);
}

TEST_F(ContentPanels, ClockFieldsRunInThePreview) {
    GroupWithOneArea(128, 32);
    Click("scmdTxtPage");
    Find<QMenu>("PopupMenu2")->actions().at(1)->trigger();
    auto* canvas = Find<PageCanvas>("ScrPanel");
    QDateTime now(QDate(2026, 12, 16), QTime(9, 5, 7));
    // The canvas reads the time through this function, so the case steps it by hand.
    canvas->setClock([&now] { return now; });
    // A seconds format, so one second changes the picture.
    S().project.groups[0].pages[0].areas[0].items[0].clocks[0].text = QStringLiteral("%h:%m:%s");
    ClickItem(0);
    EXPECT_TRUE(Find<QTimer>("ClockTimer")->isActive());
    const QImage first = Preview();
    now = now.addSecs(1);
    // Calls the tick directly instead of waiting for the timer.
    window_->ClockTick();
    const QImage second = Preview();
    const QRect changed = DiffBox(first, second);
    ASSERT_FALSE(changed.isEmpty());
    const TClockFieldPage& f = S().project.groups[0].pages[0].areas[0].items[0].clocks[0];
    // Everything that changed lies inside the clock field's rectangle.
    EXPECT_TRUE(QRect(f.left, f.Top, f.width, f.height).contains(changed));

    ClickNode(PageTree(), PageTree()->topLevelItem(0));
    // Selecting the page node stops the clock timer.
    EXPECT_FALSE(Find<QTimer>("ClockTimer")->isActive());
}

// Every panel change is one undo step; undo and redo walk back and forth
// through text, picture and clock edits and the panels show each state.
TEST_F(ContentPanels, UndoAndRedoAcrossThePanels) {
    GroupWithOneArea(128, 32);
    Click("scmdTxtPage");
    Find<QMenu>("PopupMenu2")->actions().at(1)->trigger();
    ClickItem(0);
    Click("scmdImgPage");
    // Returns a copy each time, so every check reads the items as they stand after the latest
    // change.
    auto items = [this] { return S().project.groups[0].pages[0].areas[0].items; };
    ASSERT_EQ(items().size(), 2);

    ClickItem(0);
    TypeText(QStringLiteral("A"));
    const QString typed = items()[0].text;
    SelectAllText();
    Pick("ComFontColor", 1);
    const QString red = items()[0].text;
    ASSERT_NE(red, typed);
    // The clock field node under item 0 of the first area.
    ClickNode(PageTree(), PageTree()->topLevelItem(0)->child(0)->child(0)->child(0));
    Pick("ComClockFieldSize", 1);
    ASSERT_EQ(items()[0].clocks[0].height, 24);
    ClickItem(1);
    content_.picture = DataFile("pictures/delays055.gif");
    Click("CmdSelPic");
    ASSERT_EQ(items()[1].GifFrameStr, QStringLiteral("1,1,1"));

    auto* undo = Find<QAction>("undo1");
    auto* redo = Find<QAction>("redo1");
    undo->trigger();
    // The first undo takes back the picture choice: no file, and an empty file name box.
    EXPECT_TRUE(items()[1].text.isEmpty());
    EXPECT_EQ(window_->frontPanel(), Find("ImgPagePanel"));
    EXPECT_TRUE(Find<QLineEdit>("TxtPicFileName")->text().isEmpty());
    undo->trigger();
    // The clock size returns to index 0, height 16.
    EXPECT_EQ(items()[0].clocks[0].height, 16);
    EXPECT_EQ(Find<QComboBox>("ComClockFieldSize")->currentIndex(), 0);
    undo->trigger();
    // The colour change is taken back, leaving the typed text.
    EXPECT_EQ(items()[0].text, typed);
    ASSERT_EQ(window_->frontPanel(), Find("TxtPagePanel"));
    EXPECT_EQ(Find<QTextEdit>("txtPageContent")->toPlainText(), QStringLiteral("A"));
    undo->trigger();
    // The typing is taken back; the text is empty or holds no A.
    EXPECT_TRUE(items()[0].text.isEmpty() || !items()[0].text.contains(QLatin1Char('A')));

    // Redo replays the four steps in their original order.
    redo->trigger();
    EXPECT_EQ(items()[0].text, typed);
    redo->trigger();
    EXPECT_EQ(items()[0].text, red);
    redo->trigger();
    EXPECT_EQ(items()[0].clocks[0].height, 24);
    redo->trigger();
    EXPECT_EQ(items()[1].GifFrameStr, QStringLiteral("1,1,1"));
    EXPECT_EQ(Find<QListWidget>("CheckListBoxGif")->count(), 3);
}

// Every caption of the three panels comes in the interface language: none is
// left empty, and the English interface shows no Chinese caption.
class PanelCaptions : public ContentPanels, public ::testing::WithParamInterface<int> {};

TEST_P(PanelCaptions, AreInTheInterfaceLanguage) {
    // GetParam() is the language index; the instantiation below names 0, 1 and 2.
    window_->LanguageMenuClick(GetParam());
    ASSERT_EQ(S().Language, GetParam());
    for (const char* panel : {"TxtPagePanel", "ImgPagePanel", "ClockFieldPanel"}) {
        QWidget* root = Find(panel);
        QStringList texts;
        // Joined as name=caption, so a failure shows which control it was.
        for (const QLabel* l : root->findChildren<QLabel*>())
            texts << l->objectName() + QLatin1Char('=') + l->text();
        for (const QAbstractButton* b : root->findChildren<QAbstractButton*>())
            texts << b->objectName() + QLatin1Char('=') + b->text();
        for (const QString& t : texts) {
            // Everything after the first '=', so a caption that itself holds '=' stays whole.
            const QString caption = t.section(QLatin1Char('='), 1);
            EXPECT_FALSE(caption.trimmed().isEmpty()) << t.toStdString();
            if (GetParam() == 1) {
                const bool chinese = std::any_of(caption.begin(), caption.end(),
                                                 [](QChar c) { return c.unicode() >= 0x2E80; });
                EXPECT_FALSE(chinese) << t.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelCaptions, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 0   ? "Simplified"
                                                : info.param == 1 ? "English"
                                                                  : "Traditional");
                         });

// Text of projects written on Windows: read into the editor and written back it
// renders the same, and one replaced character changes only its own cell.

// A red cell A1 of 30 x 15 pt (40 x 20 px), read without LibreOffice.
const char kRedCell[] = R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">
 <office:automatic-styles>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="30pt"/></style:style>
  <style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="15pt"/></style:style>
  <style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ff0000"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table><table:table-column table:style-name="co1"/>
  <table:table-row table:style-name="ro1"><table:table-cell table:style-name="ce1"/></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>)";

// Writes the single-cell workbook to disk and chooses it as the picture.
TEST_F(ContentPanels, ChosenWorkbookBecomesTheTablePicture) {
    GroupWithOneArea(64, 32);
    Click("scmdImgPage");
    const QString workbook = Path("board.fods");
    QFile f(workbook);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kRedCell);
    f.close();
    content_.picture = workbook;
    Click("CmdSelPic");
    auto* panel = Find<ImgPagePanel>("ImgPagePanel");
    // The conversion runs in the background, so the case waits until the panel reports it done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->converting(); }, 20000));
    EXPECT_TRUE(content_.messages.isEmpty()) << content_.messages.join(u'\n').toStdString();
    EXPECT_EQ(Item().text, workbook);
    ASSERT_FALSE(Item().savestr.isEmpty());
    // The 40 x 20 cell shows with the fill over its boundaries, 41 x 21 (the
    // preview may draw its frame over a line of it).
    const int red = PixelsOf(Preview(), qRgb(255, 0, 0));
    // The red count must lie between 40 * 19 = 760 and 41 * 21 = 861 pixels.
    EXPECT_GE(red, 40 * 19);
    EXPECT_LE(red, 41 * 21);

    // A workbook that cannot be read: a message, and the item as it was.
    const TItemParam before = Item();
    content_.picture = Path("gone.xlsx");
    Click("CmdSelPic");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->converting(); }, 20000));
    ASSERT_EQ(content_.messages.size(), 1);
    EXPECT_TRUE(content_.messages[0].contains(QStringLiteral("gone.xlsx")));
    EXPECT_TRUE(Item() == before);
    // The file name box keeps the workbook chosen before.
    EXPECT_EQ(Find<QLineEdit>("TxtPicFileName")->text(), workbook);
}

TEST_F(ContentPanels, EditTableOpensTheWorkbookOrANewOne) {
    GroupWithOneArea(64, 32);
    Click("scmdImgPage");
    // With no workbook on the item, Button5 opens a new table1.ods, which must exist as a file,
    // and the item text stays empty.
    Click("Button5");
    ASSERT_EQ(content_.opened.size(), 1);
    EXPECT_TRUE(content_.opened[0].endsWith(QStringLiteral("table1.ods")));
    EXPECT_TRUE(QFileInfo(content_.opened[0]).isFile());
    EXPECT_TRUE(Item().text.isEmpty());
}

// A workbook LibreOffice itself wrote (".xlsx") from the test prices table.
QString OfficeWorkbook(const QString& folder) {
    // Copies the fods fixture, then converts it with soffice in headless mode. A throwaway
    // profile, set through -env:UserInstallation, keeps the run apart from any other LibreOffice
    // instance. The conversion may take up to two minutes.
    const QString fods = QDir(folder).filePath(QStringLiteral("prices.fods"));
    EXPECT_TRUE(QFile::copy(DataFile("tables/prices.fods"), fods));
    QTemporaryDir profile;
    QProcess p;
    p.start(QStringLiteral("soffice"), {QStringLiteral("--headless"),
                                        QStringLiteral("-env:UserInstallation=") +
                                            QUrl::fromLocalFile(profile.path()).toString(),
                                        QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                        QStringLiteral("--outdir"), folder, fods});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString out = QDir(folder).filePath(QStringLiteral("prices.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(out)) << p.readAll().toStdString();
    return out;
}

TEST_F(ContentPanels, CancelOfATableConversionEndsLibreOfficeAndKeepsTheItem) {
    // The workbook is made before the window exists.
    const QString workbook = OfficeWorkbook(dir_.path());
    GroupWithOneArea(64, 32);
    Click("scmdImgPage");
    const TItemParam before = Item();
    content_.picture = workbook;
    Click("CmdSelPic");
    auto* panel = Find<ImgPagePanel>("ImgPagePanel");
    // The progress dialog that appears while the conversion runs.
    auto* busy = window_->findChild<QProgressDialog*>(QStringLiteral("TableBusy"));
    ASSERT_NE(busy, nullptr);
    auto* cancel = busy->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), OwnLabel(0, "job.cancel"));
    // Cancelled while LibreOffice starts.
    pid_t group = 0;
    // The assignment inside the lambda keeps the last group id read, which is the first one above
    // 0.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (group = window_->jobs().office().processGroup()) > 0; }, 30000));
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->converting(); }, 30000));
    // Every process of that group must be gone.
    EXPECT_TRUE(test::GroupEnds(group)) << "no LibreOffice process is left";
    ASSERT_EQ(content_.messages.size(), 1);
    // Only the first six characters of the label are compared.
    EXPECT_TRUE(content_.messages[0].contains(OwnLabel(0, "table.cancelled").left(6)))
        << content_.messages[0].toStdString();
    EXPECT_TRUE(Item() == before);
    // The file name box stays as empty as it was before the choice.
    EXPECT_TRUE(Find<QLineEdit>("TxtPicFileName")->text().isEmpty());
}

TEST_F(ContentPanels, OneLibreOfficeServesTheWindowAndEndsWithIt) {
    const QString workbook = OfficeWorkbook(dir_.path());
    GroupWithOneArea(64, 32);
    auto* panel = Find<ImgPagePanel>("ImgPagePanel");
    // A fatal assertion inside this lambda returns from the lambda only; the case goes on after
    // the call.
    auto convert = [&] {
        Click("scmdImgPage");
        content_.picture = workbook;
        Click("CmdSelPic");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->converting(); }, 90000));
        EXPECT_TRUE(content_.messages.isEmpty()) << content_.messages.join(u'\n').toStdString();
        EXPECT_FALSE(Item().savestr.isEmpty());
        EXPECT_GT(LitPixels(Preview()), 0);
    };
    convert();
    // LibreOffice is still running after the first conversion.
    const pid_t group = window_->jobs().office().processGroup();
    ASSERT_GT(group, 0) << "LibreOffice stays for the next workbook";
    convert();
    // The second conversion reused the running instance.
    EXPECT_EQ(window_->jobs().office().starts(), 1);
    EXPECT_EQ(window_->jobs().office().processGroup(), group);

    // Idle for long enough, it ends; the next workbook starts it again.
    auto* idle = window_->jobs().findChild<QTimer*>(QStringLiteral("OfficeIdle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->isActive());
    // The idle timer now fires after 1 ms instead of the full idle time.
    idle->start(1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window_->jobs().office().processGroup() == 0; }, 10000));
    EXPECT_TRUE(test::GroupEnds(group));
    // Restores the normal idle interval for the next conversion.
    idle->setInterval(JobService::kOfficeIdleMs);
    convert();
    EXPECT_EQ(window_->jobs().office().starts(), 2);
    const pid_t second = window_->jobs().office().processGroup();
    ASSERT_GT(second, 0);

    window_->close();
    // Closing the window must end the second instance too.
    EXPECT_TRUE(test::GroupEnds(second)) << "closing the window ends LibreOffice";
}

// One parameterised case: its readable name, the RTF fixture, and which character to replace with
// what.
struct RtfCase {
    const char* name;
    const char* file;
    int position; // of the character replaced, in the editor's plain text
    char16_t replacement;
};

class WindowsRichText : public ::testing::TestWithParam<RtfCase> {};

// Works without a window: builds one group of 256 x 64 with one page, one area and one text item
// read from the fixture.
TEST_P(WindowsRichText, EditsChangeOnlyTheEditedCharacter) {
    // The panel changes the project through the editor that holds it.
    EditorController controller;
    Session& s = controller.session();
    // The panel's captions come from the built-in labels of language 0.
    FillBuiltinTexts(s.labels, 0);
    SetFixedValueTables(s.labels, false);
    TGroupParam g;
    g.width = 256;
    g.height = 64;
    g.screens.append(TScrParam{});
    TPageParam p;
    TItemScrParam a;
    a.Width = 256;
    a.Height = 64;
    TItemParam item;
    item.ItemType = 1;
    item.Width = 256;
    item.Height = 64;
    item.ShowSpeed = 6;
    item.ShowTime = 6;
    item.ShowMode = 1;
    item.text = ReadLatin1(DataFile(GetParam().file));
    ASSERT_FALSE(item.text.isEmpty());
    a.items.append(item);
    p.areas.append(a);
    g.pages.append(p);
    s.project.groups.append(g);
    // Selects the item of the first area of the first page of the first group.
    s.cursor = {SelItem, 0, 0, 0, 0, 0, -1, -1};
    // The render context is taken once, and every render reuses it.
    const RenderContext ctx = RenderContextOf(s);
    auto render = [&] {
        const TGroupParam& G = s.project.groups[0];
        const TPageParam& P = G.pages[0];
        // Renders frame 0 of the item as the controller's project now holds it.
        return RenderItemFrame(ctx, G, P, P.areas[0], P.areas[0].items[0], 0);
    };
    const QImage original = render();
    // The fixture must draw something visible, more than 50 lit pixels.
    ASSERT_GT(LitPixels(original), 50);

    TxtPagePanel panel(s, controller, nullptr);
    panel.retranslate(s.labels);
    // Fill loads the item's text into the editor.
    panel.Fill();
    // cmdTxtShow writes the editor back to the item; the item must then render as before.
    panel.findChild<QAbstractButton*>(QStringLiteral("cmdTxtShow"))->click();
    EXPECT_EQ(render(), original) << "read and written back, the text renders the same";

    auto* editor = panel.findChild<QTextEdit*>(QStringLiteral("txtPageContent"));
    QTextCursor c(editor->document());
    c.setPosition(GetParam().position);
    c.setPosition(GetParam().position + 1, QTextCursor::KeepAnchor);
    // insertText replaces the one-character selection made on the two lines above.
    c.insertText(QString(QChar(GetParam().replacement)));
    const QImage edited = render();
    const QRect changed = DiffBox(original, edited);
    ASSERT_FALSE(changed.isEmpty());
    // One glyph cell: at most a 24-point character.
    EXPECT_LE(changed.width(), 32) << changed.x() << "," << changed.width();
    EXPECT_LE(changed.height(), 34);
}

// Each case names a position in the fixture and the character put there.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WindowsRichText,
    ::testing::Values(RtfCase{"GbkSongDigit", "rtf/gbk-mixed.rtf", 4, u'7'},
                      RtfCase{"GbkHeiBold", "rtf/gbk-mixed.rtf", 8, u'角'},
                      RtfCase{"GbkRightAlignedUnderlined", "rtf/gbk-mixed.rtf", 16, u'6'},
                      RtfCase{"Big5MingLiU", "rtf/big5-mingliu.rtf", 2, u'明'},
                      RtfCase{"Big5Arial", "rtf/big5-mingliu.rtf", 6, u'1'},
                      RtfCase{"WindowsWelcome", "rtf/windows-welcome.rtf", 1, u'乐'}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Registers a QApplication and the LED font preparation with the shared test main.
const quorlin::test::Program kProgram(quorlin::test::Application<QApplication>,
                                      quorlin::test::kLedFonts);
