#include "tform1.h"

#include "captions.h"
#include "checkscrpanel.h"
#include "clockfieldpanel.h"
#include "controlpanel.h"
#include "editorpanel.h"
#include "groupsizepanel.h"
#include "imgpagepanel.h"
#include "jobrunner.h"
#include "layoutchooser.h"
#include "pageareapanel.h"
#include "pagecanvas.h"
#include "playbackband.h"
#include "projecttrees.h"
#include "scrsendstatuspanel.h"
#include "sendparampanel.h"
#include "sendprogresspanel.h"
#include "skin.h"
#include "txtpagepanel.h"

#include "edit/clockfieldops.h"
#include "edit/treeedit.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"
#include "model/startup.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The icons live in this static library; its resource initialiser is kept
// only when something calls it.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace quorlin {
namespace {

QAction* NamedAction(QMenu* menu, const char* name) {
    QAction* a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    return a;
}

QMenu* NamedMenu(QMenuBar* bar, const char* name) {
    QMenu* m = bar->addMenu(QString());
    m->setObjectName(QLatin1String(name));
    return m;
}

// The captions of the window's own controls (menus, tool bar, status bar).
// A command's undo step is named by its control's caption.
constexpr CaptionRow kWindowCaptions[] = {
    {"file1", Lan::LanMenuStr, 0},
    {"new1", Lan::LanMenuStr, 1},
    {"open1", Lan::LanMenuStr, 2},
    {"save1", Lan::LanMenuStr, 3},
    {"saveas1", Lan::LanMenuStr, 4},
    {"exit1", Lan::LanMenuStr, 5},
    {"sendgroup1", Lan::LanMenuStr, 6},
    {"sendplain1", Lan::LanMenuStr, 7},
    {"sendscr1", Lan::LanMenuStr, 8},
    {"sendall1", Lan::LanMenuStr, 9},
    {"set1", Lan::LanMenuStr, 10},
    {"lan1", Lan::LanMenuStr, 11},
    {"send1", Lan::LanMenuStr, 14},
    {"scmdAddScr", Lan::LanSpeedButtonStr, 0},
    {"scmdAddGroup", Lan::LanSpeedButtonStr, 1},
    {"scmdTxtPage", Lan::LanSpeedButtonStr, 2},
    {"scmdImgPage", Lan::LanSpeedButtonStr, 3},
    {"scmdAddPage", Lan::LanSpeedButtonStr, 4},
    {"scmdClockField", Lan::LanSpeedButtonStr, 5},
    {"scmdDel", Lan::LanSpeedButtonStr, 6},
    {"scmdOpenScr", Lan::LanSpeedButtonStr, 7},
    {"scmdCloseScr", Lan::LanSpeedButtonStr, 8},
    {"scmdCheckTime", Lan::LanSpeedButtonStr, 9},
    {"scmdSendScr", Lan::LanSpeedButtonStr, 12},
    {"edit1", "window.edit"},
    {"sendchanges1", "window.sendChanges"},
    {"recent1", "window.recent"},
    {"play1", "play.menu"},
    {"ClockAnalogue", "window.clockAnalogue"},
    {"ClockDigital", "window.clockDigital"},
    {"ClockTwoLines", "window.clockTwoLines"},
    {"ClockThreeLines", "window.clockThreeLines"},
    {"JobCancel", "job.cancel"},
};

// A change made by the window's command `control`, named by its caption.
EditStep CommandStep(const Session& s, const char* control) {
    return EditStep::Of(s, CaptionOf(kWindowCaptions, control));
}

// A recent file's menu entry is elided in its middle to this width.
constexpr int kRecentEntryWidth = 420;

// Open's questions for one known file: the open dialog answers `path`, the
// save prompt before it is asked as usual.
class OpenKnownFile : public FileDialogs {
public:
    OpenKnownFile(FileDialogs& inner, QString path) : inner_(inner), path_(std::move(path)) {}
    QString SaveFileName(const QString& proposed) override { return inner_.SaveFileName(proposed); }
    QString OpenFileName(const QString&) override { return std::exchange(path_, QString()); }
    bool AskYesNo(const QString& caption, const QString& text) override {
        return inner_.AskYesNo(caption, text);
    }
    void ShowMessage(const QString& text) override { inner_.ShowMessage(text); }

private:
    FileDialogs& inner_;
    QString path_;
};

} // namespace

TForm1::TForm1(const AppPaths& paths, QWidget* parent, FileDialogs* dialogs)
    : QMainWindow(parent), ownDialogs_(this),
      folderDialogs_(dialogs ? dialogs : &ownDialogs_, paths.UserStateFile()),
      dialogs_(&folderDialogs_), ownContentDialogs_(this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorlin6.25"));
    resize(1024, 720);
    session_.paths = paths;
    FormCreate();
}

TForm1::~TForm1() {
    // The worker may still be posting to panels that are about to go.
    jobs_->CancelAndWait();
}

void TForm1::FormCreate() {
    InitIconResources();
    setStyleSheet(SkinStyleSheet());
    BuildMenus();
    BuildToolBar();
    BuildCentralArea();
    BuildStatusBar();
    connect(&editor_, &EditorController::editStarting, PlaybackBand_,
            &PlaybackBand::ProjectChanged);
    connect(&editor_, &EditorController::historyChanged, this, &TForm1::UpdateEditActions);
    connect(&editor_, &EditorController::projectChanged, this, &TForm1::ShowProjectChange);
    connect(&editor_, &EditorController::selectionChanged, this, &TForm1::ShowRestoredState);
    Startup(session_, *dialogs_);
    int zoom = UserSettings().Zoom();
    // Earlier versions kept the zoom in the settings file.
    if (zoom == 0)
        zoom = ReadProfileString(session_.paths.SettingsFile(), CodePage::Gbk,
                                 QStringLiteral("Window"), QStringLiteral("Zoom"), QString())
                   .toInt();
    bandHeight_ = std::max(0, UserSettings().PreviewHeight());
    if (zoom >= 1 && zoom <= PageCanvas::kMaxZoom)
        ZoomBox_->setCurrentIndex(zoom - 1);
    Panel1_->ShowLayoutChooser(session_.labels.Text(Lan::LanShowMessageStr0, 14));
    ApplyCaptions();
    FillEditorLists();
    BuildLanguageMenu();
    RebuildTrees();
    RefreshEditor();
    UpdateTitle();
}

void TForm1::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("TntMainMenu1"));
    QMenu* file1 = NamedMenu(bar, "file1");
    QAction* new1 = NamedAction(file1, "new1");
    new1->setShortcut(QKeySequence::New);
    connect(new1, &QAction::triggered, this, [this] { new1Click(); });
    QAction* open1 = NamedAction(file1, "open1");
    open1->setShortcut(QKeySequence::Open);
    connect(open1, &QAction::triggered, this, [this] { open1Click(); });
    QAction* save1 = NamedAction(file1, "save1");
    save1->setShortcut(QKeySequence::Save);
    connect(save1, &QAction::triggered, this, [this] { save1Click(); });
    QAction* saveas1 = NamedAction(file1, "saveas1");
    saveas1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveas1, &QAction::triggered, this, [this] { saveas1Click(); });
    file1->addSeparator();
    recent1_ = file1->addMenu(QString());
    recent1_->setObjectName(QStringLiteral("recent1"));
    recent1_->setToolTipsVisible(true);
    FillRecentMenu();
    file1->addSeparator();
    connect(NamedAction(file1, "exit1"), &QAction::triggered, this, [this] { exit1Click(); });
    edit1_ = NamedMenu(bar, "edit1");
    undo1_ = NamedAction(edit1_, "undo1");
    undo1_->setShortcuts(QKeySequence::Undo);
    connect(undo1_, &QAction::triggered, this, &TForm1::Undo);
    redo1_ = NamedAction(edit1_, "redo1");
    // Both redo keys of the common editors.
    redo1_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redo1_, &QAction::triggered, this, &TForm1::Redo);
    UpdateEditActions();
    QMenu* send1 = NamedMenu(bar, "send1");
    connect(NamedAction(send1, "sendplain1"), &QAction::triggered, this,
            [this] { sendplain1Click(); });
    connect(NamedAction(send1, "sendscr1"), &QAction::triggered, this,
            [this] { scmdSendScrClick(); });
    connect(NamedAction(send1, "sendchanges1"), &QAction::triggered, this,
            [this] { sendchanges1Click(); });
    connect(NamedAction(send1, "sendgroup1"), &QAction::triggered, this,
            [this] { sendgroup1Click(); });
    connect(NamedAction(send1, "sendall1"), &QAction::triggered, this, [this] { sendall1Click(); });
    send1->addSeparator();
    connect(NamedAction(send1, "play1"), &QAction::triggered, this,
            [this] { PlaybackBand_->cmdPlayClick(); });
    QAction* set1 = bar->addAction(QString());
    set1->setObjectName(QStringLiteral("set1"));
    connect(set1, &QAction::triggered, this, [this] { set1Click(); });
    lan1_ = NamedMenu(bar, "lan1");

    PopupMenu2_ = new QMenu(this);
    PopupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    const struct {
        const char* name;
        ClockMenuEntry entry;
    } clocks[] = {{"ClockAnalogue", ClockMenuEntry::Analogue},
                  {"ClockDigital", ClockMenuEntry::Digital},
                  {"ClockTwoLines", ClockMenuEntry::TwoLines},
                  {"ClockThreeLines", ClockMenuEntry::ThreeLines}};
    for (const auto& c : clocks) {
        const ClockMenuEntry entry = c.entry;
        QAction* a = NamedAction(PopupMenu2_, c.name);
        const char* name = c.name;
        connect(a, &QAction::triggered, this, [this, entry, name] {
            QStringList refused;
            editor_.Apply(CommandStep(session_, name), [&](Session& s) {
                refused = AddClockMenuFields(s, entry, QDateTime::currentDateTime());
                return true;
            });
            for (const QString& m : refused)
                ShowMessage(m);
            RebuildTrees();
            RefreshEditor();
        });
    }
}

void TForm1::BuildToolBar() {
    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFixedHeight(57 + 4);
    bar->setIconSize(QSize(28, 28));
    const struct {
        const char* name;
        const char* icon;
        void (TForm1::*handler)();
    } buttons[] = {
        {"scmdAddGroup", "addgroup", &TForm1::scmdAddGroupClick},
        {"scmdAddScr", "addscreen", &TForm1::scmdAddScrClick},
        {"scmdAddPage", "addpage", &TForm1::scmdAddPageClick},
        {"scmdTxtPage", "txtpage", &TForm1::scmdTxtPageClick},
        {"scmdImgPage", "imgpage", &TForm1::scmdImgPageClick},
        {"scmdClockField", "clockfield", &TForm1::scmdClockFieldClick},
        {"scmdDel", "delete", &TForm1::scmdDelClick},
        {"scmdOpenScr", "openscreen", &TForm1::scmdOpenScrClick},
        {"scmdCloseScr", "closescreen", &TForm1::scmdCloseScrClick},
        {"scmdCheckTime", "checktime", &TForm1::scmdCheckTimeClick},
        {"cmdUSBSave", "usb", &TForm1::cmdUSBSaveClick},
        {"scmdSendScr", "sendscreen", &TForm1::scmdSendScrClick},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QLatin1String(b.name));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(56, 56);
        button->setIconSize(QSize(28, 28));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.icon))));
        bar->addWidget(button);
        if (b.handler) {
            const auto handler = b.handler;
            connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        }
    }
    bar->findChild<QToolButton*>(QStringLiteral("cmdUSBSave"))->setText(QStringLiteral("USB"));
}

void TForm1::BuildCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(2, 2, 2, 2);

    auto* left = new QWidget(central);
    left->setObjectName(QStringLiteral("LeftPane"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setFixedWidth(185);
    auto* leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    scrTree_ = new QTreeWidget(left);
    scrTree_->setObjectName(QStringLiteral("scrTree"));
    scrTree_->setFixedHeight(120);
    PageGroupBox_ = new QGroupBox(left);
    PageGroupBox_->setObjectName(QStringLiteral("PageGroupBox"));
    auto* pageCol = new QVBoxLayout(PageGroupBox_);
    pageCol->setContentsMargins(2, 2, 2, 2);
    PageTree_ = new QTreeWidget(PageGroupBox_);
    PageTree_->setObjectName(QStringLiteral("PageTree"));
    pageCol->addWidget(PageTree_);
    leftCol->addWidget(scrTree_);
    leftCol->addWidget(PageGroupBox_, 1);
    for (QTreeWidget* tree : {scrTree_, PageTree_}) {
        tree->setHeaderHidden(true);
        tree->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
        // The selection stays visible when the tree loses focus.
        QPalette pal = tree->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        tree->setPalette(pal);
    }
    connect(scrTree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { scrTreeClick(item); });
    connect(PageTree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { PageTreeClick(item); });
    connect(scrTree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { scrTreeEdited(item); });
    connect(PageTree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { PageTreeEdited(item); });

    TntSplitter1_ = new QSplitter(Qt::Vertical, central);
    TntSplitter1_->setObjectName(QStringLiteral("TntSplitter1"));
    TntSplitter1_->setHandleWidth(4);
    TntSplitter1_->setChildrenCollapsible(false);
    panel7_ = new QWidget(TntSplitter1_);
    panel7_->setObjectName(QStringLiteral("panel7"));
    panel7_->setAttribute(Qt::WA_StyledBackground);
    auto* bandCol = new QVBoxLayout(panel7_);
    bandCol->setContentsMargins(0, 0, 0, 0);
    TntScrollBox1_ = new QScrollArea(panel7_);
    TntScrollBox1_->setObjectName(QStringLiteral("TntScrollBox1"));
    TntScrollBox1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TntScrollBox1_->setFrameShape(QFrame::NoFrame);
    ScrPanel_ = new PageCanvas(session_, editor_);
    TntScrollBox1_->setWidget(ScrPanel_);
    bandCol->addWidget(TntScrollBox1_);
    PlaybackBand_ = new PlaybackBand(session_, ScrPanel_, panel7_);
    bandCol->addWidget(PlaybackBand_);
    connect(PlaybackBand_, &PlaybackBand::problems, this, [this](const QString& text) {
        if (!text.isEmpty())
            SetStatusText(text);
        // Nothing to report: the note that the playback is being prepared is over.
        else if (statusPanels_[2]->text() == OwnLabel(session_.Language, "play.building"))
            statusPanels_[2]->clear();
    });
    TntPanel5_ = new QWidget(TntSplitter1_);
    TntPanel5_->setObjectName(QStringLiteral("TntPanel5"));
    TntPanel5_->setAttribute(Qt::WA_StyledBackground);
    TntPanel5_->installEventFilter(this);
    TntSplitter1_->addWidget(panel7_);
    TntSplitter1_->addWidget(TntPanel5_);
    TntSplitter1_->setStretchFactor(1, 1);
    // The operator's own height of the preview stays, also for the next run.
    connect(TntSplitter1_, &QSplitter::splitterMoved, this, [this] {
        bandHeight_ = panel7_->height();
        UserSettings().SetPreviewHeight(bandHeight_);
    });
    row->addWidget(left);
    row->addWidget(TntSplitter1_, 1);
    setCentralWidget(central);

    // The editor panels lie on one another in a stack; the one in front is
    // what the operator edits. A panel larger than the editor area scrolls.
    auto* editorCol = new QVBoxLayout(TntPanel5_);
    editorCol->setContentsMargins(0, 0, 0, 0);
    auto* editorScroll = new QScrollArea(TntPanel5_);
    editorScroll->setObjectName(QStringLiteral("EditorScroll"));
    editorScroll->setFrameShape(QFrame::NoFrame);
    editorScroll->setWidgetResizable(true);
    PanelStack_ = new QStackedWidget;
    PanelStack_->setObjectName(QStringLiteral("PanelStack"));
    editorScroll->setWidget(PanelStack_);
    editorCol->addWidget(editorScroll);
    ClearPanel_ = new QWidget;
    ClearPanel_->setObjectName(QStringLiteral("ClearPanel"));
    ClearPanel_->setAttribute(Qt::WA_StyledBackground);
    PanelStack_->addWidget(ClearPanel_);
    GroupSizePanel_ = new GroupSizePanel(session_, editor_);
    PageAreaPanel_ = new PageAreaPanel(session_, editor_);
    ScrSendStatusPanel_ = new ScrSendStatusPanel;
    TxtPagePanel_ = new TxtPagePanel(session_, editor_, &ownContentDialogs_);
    ImgPagePanel_ = new ImgPagePanel(session_, editor_, &ownContentDialogs_);
    ClockFieldPanel_ = new ClockFieldPanel(session_, editor_);
    RegisterEditor(EditorKind::Group, GroupSizePanel_);
    RegisterEditor(EditorKind::PageArea, PageAreaPanel_);
    AddToPanelStack(ScrSendStatusPanel_);
    RegisterEditor(EditorKind::TextItem, TxtPagePanel_);
    RegisterEditor(EditorKind::PictureItem, ImgPagePanel_);
    RegisterEditor(EditorKind::ClockField, ClockFieldPanel_);
    SendParamPanel_ = new SendParamPanel(session_, editor_);
    ControlPanel_ = new ControlPanel(session_, editor_);
    CheckScrPanel_ = new CheckScrPanel(session_);
    RegisterEditor(EditorKind::Screen, SendParamPanel_);
    for (QWidget* panel :
         {static_cast<QWidget*>(ControlPanel_), static_cast<QWidget*>(CheckScrPanel_)})
        AddToPanelStack(panel);
    // The page-layout chooser lies over the editor area, outside the stack.
    Panel1_ = new LayoutChooser(TntPanel5_);
    jobs_ = new JobRunner(this);
    connect(jobs_, &JobRunner::busyChanged, this, &TForm1::JobBusyChanged);
    connect(jobs_, &JobRunner::statusText, this, &TForm1::SetStatusText);
    connect(jobs_, &JobRunner::progressed, this, &TForm1::ShowJobProgress);
    connect(jobs_, &JobRunner::messageRequested, this, &TForm1::ShowMessage);

    connect(SendParamPanel_, &SendParamPanel::message, this, &TForm1::ShowMessage);
    connect(SendParamPanel_, &SendParamPanel::refreshRequested, this, [this] { RefreshEditor(); });
    connect(SendParamPanel_, &SendParamPanel::cardParamsStored, this, &TForm1::CardParamsStored);
    connect(SendParamPanel_, &SendParamPanel::getParamRequested, this, &TForm1::CmdGetParam);
    connect(SendParamPanel_, &SendParamPanel::setParamRequested, this, &TForm1::CmdSetParam);
    connect(SendParamPanel_, &SendParamPanel::networkSetRequested, this, &TForm1::CmdComIPSet);
    connect(SendParamPanel_, &SendParamPanel::discoveryRequested, this, &TForm1::Button6Click);
    connect(CheckScrPanel_, &CheckScrPanel::message, this, &TForm1::ShowMessage);
    connect(CheckScrPanel_, &CheckScrPanel::searchRequested, this, &TForm1::RunDiscovery);
    connect(CheckScrPanel_, &CheckScrPanel::resultChosen, this, &TForm1::TakeDiscoveryLine);
    connect(CheckScrPanel_, &CheckScrPanel::closeRequested, this,
            [this] { BringToFront(ClearPanel_); });
    connect(ControlPanel_, &ControlPanel::scheduleRequested, this,
            [this](int onH, int onM, int offH, int offM, int rule) {
                ControlRequest r{ControlKind::Schedule};
                r.onHour = onH;
                r.onMinute = onM;
                r.offHour = offH;
                r.offMinute = offM;
                r.rule = rule;
                RunControl(r);
            });
    connect(ControlPanel_, &ControlPanel::checkTimeRequested, this, [this](int seconds) {
        ControlRequest r{ControlKind::Time};
        r.adjustSeconds = seconds;
        RunControl(r);
    });
    connect(ControlPanel_, &ControlPanel::brightnessRequested, this, [this](int level) {
        ControlRequest r{ControlKind::Brightness};
        r.level = level;
        RunControl(r);
    });
    connect(ControlPanel_, &ControlPanel::thresholdRequested, this, [this](const QString& text) {
        // Talks to no controller: the settings file is written at once.
        CommContext ctx;
        InitCommContext(ctx);
        SetColorThreshold(session_, ctx, text, [this](const QString& t) { SetStatusText(t); });
    });

    connect(ImgPagePanel_, &ImgPagePanel::showFrame, this, [this](const QImage& frame) {
        ScrPanel_->ShowAreaFrame(session_.cursor.CurArea, frame);
    });
    connect(ImgPagePanel_, &ImgPagePanel::previewOutdated, this,
            [this] { ScrPanel_->RefreshPagePreview(); });
    ClockTimer_ = new QTimer(this);
    ClockTimer_->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer_->setInterval(1000);
    connect(ClockTimer_, &QTimer::timeout, this, &TForm1::ClockTick);

    connect(GroupSizePanel_, &GroupSizePanel::message, this, &TForm1::ShowMessage);
    connect(GroupSizePanel_, &GroupSizePanel::groupResized, this, [this] {
        RebuildTrees();
        RefreshEditor();
    });
    connect(ScrSendStatusPanel_, &ScrSendStatusPanel::closeRequested, this,
            [this] { BringToFront(ClearPanel_); });
    connect(Panel1_, &LayoutChooser::templateChosen, this, &TForm1::LayoutThumbClick);
    connect(Panel1_, &LayoutChooser::cancelled, this, &TForm1::cmdAddPageCancleClick);
    connect(ScrPanel_, &PageCanvas::areaSelected, this, [this] {
        RebuildPageTree(PageTree_, session_);
        RefreshEditor();
    });
    connect(ScrPanel_, &PageCanvas::layoutChanged, this, [this] {
        RebuildPageTree(PageTree_, session_);
        RefreshEditor();
    });
    connect(ScrPanel_, &PageCanvas::splitDragShown, PageAreaPanel_, &PageAreaPanel::ShowSplit);
    connect(ScrPanel_, &PageCanvas::splitDropped, this, [this] {
        RebuildTrees();
        RefreshEditor();
    });
}

void TForm1::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel, i == 2 ? 1 : 0);
    }
    statusPanels_[0] = bar->findChild<QLabel*>(QStringLiteral("StatusBar1Panel1"));
    statusPanels_[1] = bar->findChild<QLabel*>(QStringLiteral("StatusBar1Panel2"));
    statusPanels_[2] = bar->findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"));
    // 1:1 is tiny on today's screens; every LED pixel can be shown as a square.
    ZoomBox_ = new QComboBox(bar);
    ZoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    for (int z = 1; z <= PageCanvas::kMaxZoom; ++z)
        ZoomBox_->addItem(QStringLiteral("%1x").arg(z));
    bar->addPermanentWidget(ZoomBox_);
    // A running controller job: its progress and the way to stop it.
    JobProgress_ = new QProgressBar(bar);
    JobProgress_->setObjectName(QStringLiteral("JobProgress"));
    JobProgress_->setMinimumWidth(260);
    JobProgress_->setTextVisible(true);
    JobProgress_->hide();
    JobCancel_ = new QToolButton(bar);
    JobCancel_->setObjectName(QStringLiteral("JobCancel"));
    JobCancel_->hide();
    connect(JobCancel_, &QToolButton::clicked, this, [this] {
        JobCancel_->setEnabled(false);
        jobs_->Cancel();
    });
    bar->addPermanentWidget(JobProgress_);
    bar->addPermanentWidget(JobCancel_);
    SendProgress_ = new SendProgressPanel(this);
    connect(ZoomBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        ScrPanel_->setZoom(index + 1);
        LayoutPreview();
        // The next run starts at this zoom.
        UserSettings().SetZoom(index + 1);
    });
    bar->installEventFilter(this);
}

void TForm1::BuildLanguageMenu() {
    const StartupSettings& st = session_.settings;
    if (st.LanCount <= 0)
        return;
    lan1_->clear();
    for (int i = 0; i < st.LanCount; ++i) {
        QAction* a = lan1_->addAction(st.LanStr.value(i));
        a->setObjectName(QStringLiteral("LanStr%1").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            LanguageMenuClick(static_cast<int>(lan1_->actions().indexOf(a)));
            // A refused or cancelled switch leaves the tick where it was.
            TickLanguage();
        });
    }
    TickLanguage();
}

void TForm1::TickLanguage() {
    const QList<QAction*> actions = lan1_->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == session_.settings.LanID);
}

void TForm1::FillEditorLists() {
    // The lists of this window's panels hold numbers only; the item, clock and
    // screen panels fill theirs from the label tables when they are added.
}

void TForm1::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, session_.Language, kWindowCaptions);
    UpdateEditActions();
}

void TForm1::ApplyCaptions() {
    retranslate(session_.labels);
    GroupSizePanel_->retranslate(session_.labels);
    PageAreaPanel_->retranslate(session_.labels);
    ScrSendStatusPanel_->retranslate(session_.labels, session_.Language);
    Panel1_->retranslate(session_.labels, session_.Language);
    ScrPanel_->retranslate(session_.labels);
    TxtPagePanel_->retranslate(session_.labels);
    ImgPagePanel_->retranslate(session_.labels);
    ClockFieldPanel_->retranslate(session_.labels);
    PlaybackBand_->ApplyCaptions(session_.Language);
    SendParamPanel_->retranslate(session_.labels);
    ControlPanel_->retranslate(session_.labels);
    CheckScrPanel_->retranslate(session_.labels);
    SendProgress_->retranslate(session_.Language);
    ApplyToolTips();
}

void TForm1::ApplyToolTips() {
    for (const char* name : {"scmdAddGroup", "scmdAddScr", "scmdAddPage", "scmdTxtPage",
                             "scmdImgPage", "scmdClockField", "scmdDel", "scmdOpenScr",
                             "scmdCloseScr", "scmdCheckTime", "cmdUSBSave", "scmdSendScr"}) {
        if (auto* b = findChild<QToolButton*>(QLatin1String(name)))
            b->setToolTip(OwnLabel(session_.Language, (QByteArray("tip.") + name).constData()));
    }
    // Fields whose unit or place is not plain from their caption; the effect
    // boxes of the text and picture panels share their names.
    for (const char* name :
         {"txtpageshowtime", "TxtPicShowTime", "txtTxtShowTime", "CheckListBoxGif",
          "cmdchangeFramesTime", "cmdParamShow", "txtGroupwidth", "txtGroupheight"}) {
        for (QWidget* w : findChildren<QWidget*>(QLatin1String(name)))
            w->setToolTip(OwnLabel(session_.Language, (QByteArray("tip.") + name).constData()));
    }
}

void TForm1::LanguageMenuClick(int language) {
    if (language < 0)
        return;
    if (RefuseSecondJob())
        return;
    // Only a project that reached its file is read back; an unnamed one whose
    // save was cancelled stays as it is in memory.
    const bool saved = SaveProject(session_, *dialogs_);
    if (saved)
        LoadProject(session_, *dialogs_);
    const bool unsaved = !saved && session_.Modified;
    WriteProfileString(session_.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Save"),
                       QStringLiteral("LanID"), QString::number(language));
    // The settings name the last project that was opened, which need not be
    // this one: keep this one's name so that closing never writes over another.
    const QString projectFile = session_.ProjectFile;
    InitSettings(session_);
    session_.ProjectFile = projectFile;
    // The settings initialisation clears the unsaved mark; changes that did
    // not reach a file keep it, so that closing still asks for them.
    session_.Modified = unsaved;
    ApplyCaptions();
    FillEditorLists();
    // The project was read again: the steps before refer to the old one.
    editor_.ProjectReplaced();
}

void TForm1::BeginEdit(const QString&) {
    editor_.BeginEdit(CaptionKey());
}

void TForm1::EndEdit() {
    editor_.EndEdit();
}

void TForm1::Undo() {
    editor_.Undo();
}

void TForm1::Redo() {
    editor_.Redo();
}

void TForm1::ShowProjectChange() {
    UpdateTitle();
    ScrPanel_->RefreshPagePreview();
    UpdateClockTimer();
}

void TForm1::ShowRestoredState() {
    // The restored project may differ anywhere: sizes, pages, split lines.
    if (const TGroupParam* g = session_.CurrentGroup())
        ScrPanel_->SetLedSize(g->width, g->height);
    ScrPanel_->DrawPageLayout();
    RebuildTrees();
    RefreshEditor();
    UpdateTitle();
    UpdateEditActions();
}

void TForm1::UpdateTitle() {
    const QString product = QStringLiteral("Quorlin6.25");
    if (session_.ProjectFile.isEmpty())
        setWindowTitle(product + QStringLiteral("[*]"));
    else
        setWindowTitle(QFileInfo(session_.ProjectFile).fileName() + QStringLiteral("[*] - ") +
                       product);
    setWindowModified(session_.Modified);
}

void TForm1::UpdateEditActions() {
    if (!undo1_)
        return;
    // "Undo <what>" names the change it takes back.
    auto caption = [this](const char* key, const QString& what) {
        const QString verb = OwnLabel(session_.Language, key);
        return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what.trimmed();
    };
    undo1_->setText(caption("window.undo", editor_.UndoLabel()));
    redo1_->setText(caption("window.redo", editor_.RedoLabel()));
    undo1_->setEnabled(history().CanUndo());
    redo1_->setEnabled(history().CanRedo());
}

void TForm1::RebuildTrees() {
    const bool picked = RebuildScreenTree(scrTree_, session_);
    if (const TGroupParam* g = session_.CurrentGroup())
        PageGroupBox_->setTitle(g->GroupName + QStringLiteral(":"));
    else
        PageGroupBox_->setTitle(QString());
    RebuildPageTree(PageTree_, session_);
    if (picked)
        RefreshEditor();
}

void TForm1::RegisterEditor(EditorKind kind, EditorPanel* panel) {
    editors_[kind] = panel;
    AddToPanelStack(panel);
}

void TForm1::AddToPanelStack(QWidget* panel) {
    // Each panel sits at the top of its page, centred horizontally.
    auto* page = new QWidget;
    page->setObjectName(panel->objectName() + QStringLiteral("Page"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(panel, 0, Qt::AlignTop | Qt::AlignHCenter);
    PanelStack_->addWidget(page);
}

void TForm1::BringToFront(QWidget* panel) {
    if (panel == ClearPanel_) {
        ShowStackPage(ClearPanel_);
    } else if (QWidget* page = panel->parentWidget(); page && PanelStack_->indexOf(page) >= 0) {
        ShowStackPage(page);
    } else {
        CenterPanel(panel);
        panel->show();
        panel->raise();
    }
    front_ = panel;
}

void TForm1::ShowStackPage(QWidget* page) {
    // Only the panel in front sizes the stack: a wide panel behind it would
    // give every other panel a scroll bar.
    for (int i = 0; i < PanelStack_->count(); ++i) {
        QWidget* w = PanelStack_->widget(i);
        const auto policy = w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        w->setSizePolicy(policy, policy);
    }
    const bool other = PanelStack_->currentWidget() != page;
    PanelStack_->setCurrentWidget(page);
    PanelStack_->updateGeometry();
    if (!other)
        return;
    // Another panel starts at its top left, not where the last one was left.
    if (auto* scroll = TntPanel5_->findChild<QScrollArea*>(QStringLiteral("EditorScroll"))) {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
    }
}

void TForm1::CenterPanels() {
    // The stacked panels are placed by their pages; only the chooser lies
    // over the editor area.
    Panel1_->FitInto(TntPanel5_->size());
    CenterPanel(Panel1_);
}

void TForm1::setContentDialogs(ContentDialogs* dialogs) {
    ContentDialogs* d = dialogs ? dialogs : &ownContentDialogs_;
    TxtPagePanel_->setDialogs(d);
    ImgPagePanel_->setDialogs(d);
}

void TForm1::UpdateClockTimer() {
    const bool clocks = session_.cursor.SelKind >= SelItem && ScrPanel_->ShowsClockFields();
    if (clocks && !ClockTimer_->isActive())
        ClockTimer_->start();
    else if (!clocks)
        ClockTimer_->stop();
}

void TForm1::ClockTick() {
    ScrPanel_->RefreshClockFields();
}

void TForm1::ShowStatus() {
    Session& s = session_;
    const TGroupParam* g = s.CurrentGroup();
    if (const TScrParam* scr = s.CurrentScreen()) {
        statusPanels_[0]->setText(QStringLiteral("%1 : %2 : %3 × %4")
                                      .arg(g->GroupName, scr->ScrName)
                                      .arg(scr->CardParam.ScrWidth)
                                      .arg(scr->CardParam.ScrHeight));
    }
    const TPageParam* p = s.CurrentPage();
    statusPanels_[1]->setText(p ? p->pagename : QString());
}

void TForm1::RefreshEditor() {
    Session& s = session_;
    // the preview shows the editor's page again
    PlaybackBand_->Stop();
    BringToFront(ClearPanel_);
    const TGroupParam* g = s.CurrentGroup();
    if (!g) {
        ScrPanel_->hide();
        ClockTimer_->stop();
        return;
    }
    ScrPanel_->show();
    ShowStatus();
    const EditorKind kind = EditorKindOf(s);
    if (const auto e = editors_.find(kind); e != editors_.end()) {
        e->second->Fill();
        BringToFront(e->second);
    }
    // A group or a screen shows its size empty; the rest show their page.
    if (kind == EditorKind::Group || kind == EditorKind::Screen) {
        const TScrParam* scr = kind == EditorKind::Screen ? s.CurrentScreen() : nullptr;
        ScrPanel_->SetLedSize(scr ? scr->CardParam.ScrWidth : g->width,
                              scr ? scr->CardParam.ScrHeight : g->height);
        ScrPanel_->ClearCanvas();
        LayoutPreview();
    }
    ScrPanel_->RefreshPagePreview();
    UpdateClockTimer();
}

void TForm1::LayoutPreview() {
    const TGroupParam* g = session_.CurrentGroup();
    if (!g)
        return;
    const int zoom = ScrPanel_->zoom();
    int band = g->height * zoom + 10;
    if (panel7_->width() < ScrPanel_->width() + 24)
        band = ScrPanel_->height() + 24;
    // The playback controls share the band with the picture.
    if (!PlaybackBand_->isHidden())
        band += PlaybackBand_->sizeHint().height() + panel7_->layout()->spacing();
    band = std::min(band, height() / 2);
    if (bandHeight_ > 0)
        band = bandHeight_;
    const int total = TntSplitter1_->height();
    TntSplitter1_->setSizes({band, std::max(0, total - band - TntSplitter1_->handleWidth())});
    CenterPanels();
}

void TForm1::StatusBar1Click() {
    if (ScrSendStatusPanel_->statusCount() < 1)
        return;
    BringToFront(ClearPanel_);
    BringToFront(ScrSendStatusPanel_);
}

void TForm1::ShowMessage(const QString& text) {
    dialogs_->ShowMessage(text);
}

void TForm1::scrTreeClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Choosing another node gives up the page being added.
    Panel1_->hide();
    int path[4];
    NodePath(item, path);
    ClickScreenTree(session_, path[0], path[1]);
    if (const TGroupParam* g = session_.CurrentGroup())
        PageGroupBox_->setTitle(g->GroupName + QStringLiteral(":"));
    RebuildPageTree(PageTree_, session_);
    RefreshEditor();
    statusPanels_[2]->clear();
}

void TForm1::PageTreeClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Choosing another node gives up the page being added.
    Panel1_->hide();
    int path[4];
    NodePath(item, path);
    ClickPageTree(session_, path[0], path[1], path[2], path[3]);
    RefreshEditor();
    statusPanels_[2]->clear();
}

void TForm1::scrTreeEdited(QTreeWidgetItem* item) {
    const int level = NodeLevel(item);
    const QString name = item->text(0);
    bool renamed = false;
    editor_.Apply(EditStep::Of(session_, CaptionKey("window.rename")), [&](Session& s) {
        renamed = RenameNode(s, ProjectTree::Screens, level, name);
        return true;
    });
    if (renamed)
        // The edit is still finishing inside the tree; rebuild once it is done.
        QTimer::singleShot(0, this, [this] { RebuildTrees(); });
}

void TForm1::PageTreeEdited(QTreeWidgetItem* item) {
    const int level = NodeLevel(item);
    const QString name = item->text(0);
    editor_.Apply(EditStep::Of(session_, CaptionKey("window.rename")), [&](Session& s) {
        RenameNode(s, ProjectTree::Pages, level, name);
        return true;
    });
    // Area names are not stored: the rebuild shows the generated name again.
    QTimer::singleShot(0, this, [this] { RebuildPageTree(PageTree_, session_); });
}

void TForm1::scmdAddGroupClick() {
    bool added = false;
    editor_.Apply(CommandStep(session_, "scmdAddGroup"), [&added](Session& s) {
        added = AddGroup(s);
        return true;
    });
    if (!added)
        return;
    RebuildTrees();
    RefreshEditor();
    // The new group's size is the first thing to set; its screen stays selected.
    GroupSizePanel_->Fill();
    BringToFront(GroupSizePanel_);
}

void TForm1::scmdAddScrClick() {
    bool added = false;
    editor_.Apply(CommandStep(session_, "scmdAddScr"), [&added](Session& s) {
        added = AddScreen(s);
        return true;
    });
    if (!added)
        return;
    RebuildTrees();
    RefreshEditor();
}

void TForm1::scmdAddPageClick() {
    QString refusal;
    if (!CanAddPage(session_, &refusal)) {
        if (!refusal.isEmpty())
            ShowMessage(refusal);
        return;
    }
    BringToFront(Panel1_);
}

void TForm1::LayoutThumbClick(int t) {
    QString refusal;
    bool added = false;
    editor_.Apply(CommandStep(session_, "scmdAddPage"), [&](Session& s) {
        added = AddPageFromTemplate(s, t, &refusal);
        return true;
    });
    Panel1_->hide();
    if (!added) {
        if (!refusal.isEmpty())
            ShowMessage(refusal);
        return;
    }
    ScrPanel_->DrawPageLayout();
    RebuildPageTree(PageTree_, session_);
    RefreshEditor();
}

void TForm1::cmdAddPageCancleClick() {
    Panel1_->hide();
}

void TForm1::scmdTxtPageClick() {
    QString refusal;
    bool added = false;
    editor_.Apply(CommandStep(session_, "scmdTxtPage"), [&](Session& s) {
        added = AddItem(s, 1, &refusal);
        return true;
    });
    if (added) {
        RebuildTrees();
        RefreshEditor();
    } else if (!refusal.isEmpty()) {
        ShowMessage(refusal);
    }
}

void TForm1::scmdImgPageClick() {
    QString refusal;
    bool added = false;
    editor_.Apply(CommandStep(session_, "scmdImgPage"), [&](Session& s) {
        added = AddItem(s, 2, &refusal);
        return true;
    });
    if (added) {
        RebuildTrees();
        RefreshEditor();
    } else if (!refusal.isEmpty()) {
        ShowMessage(refusal);
    }
}

void TForm1::scmdClockFieldClick() {
    PopupMenu2_->popup(QCursor::pos());
}

void TForm1::scmdDelClick() {
    const DeleteQuestion q = DeleteConfirmation(session_);
    if (q.needed && !dialogs_->AskYesNo(q.caption, q.text))
        return;
    bool deleted = false;
    editor_.Apply(CommandStep(session_, "scmdDel"), [&deleted](Session& s) {
        deleted = DeleteSelection(s);
        return true;
    });
    if (!deleted)
        return;
    RebuildTrees();
    RefreshEditor();
}

void TForm1::new1Click() {
    // A running job would put its outcome into the other project.
    if (RefuseSecondJob())
        return;
    NewProject(session_, *dialogs_);
    editor_.ProjectReplaced();
}

void TForm1::open1Click() {
    // A running job would put its outcome into the other project.
    if (RefuseSecondJob())
        return;
    if (OpenProject(session_, *dialogs_)) {
        editor_.ProjectReplaced();
        RememberRecentFile();
    }
    UpdateTitle();
}

void TForm1::OpenRecentFile(const QString& path) {
    if (RefuseSecondJob())
        return;
    if (!QFileInfo(path).isFile()) {
        ShowMessage(OwnLabel(session_.Language, "window.recentMissing")
                        .arg(QDir::toNativeSeparators(path)));
        UserSettings().RemoveRecentFile(path);
        FillRecentMenu();
        return;
    }
    OpenKnownFile known(*dialogs_, path);
    if (OpenProject(session_, known)) {
        editor_.ProjectReplaced();
        RememberRecentFile();
    }
    UpdateTitle();
}

void TForm1::RememberRecentFile() {
    if (session_.ProjectFile.isEmpty() || !QFileInfo(session_.ProjectFile).isFile())
        return;
    UserSettings().AddRecentFile(session_.ProjectFile);
    FillRecentMenu();
}

void TForm1::FillRecentMenu() {
    // The entry being triggered may be among them: it goes once its signal is done.
    for (QAction* a : recent1_->actions()) {
        recent1_->removeAction(a);
        a->deleteLater();
    }
    const QStringList files = UserSettings().RecentFiles();
    const QFontMetrics metrics(recent1_->font());
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        const QString shown = QDir::toNativeSeparators(path);
        QString text = metrics.elidedText(shown, Qt::ElideMiddle, kRecentEntryWidth);
        // "&" would mark a shortcut key; the number before it is the key.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = recent1_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
        a->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        a->setToolTip(shown);
        a->setStatusTip(shown);
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    recent1_->setEnabled(!files.isEmpty());
}

void TForm1::save1Click() {
    if (SaveProject(session_, *dialogs_))
        RememberRecentFile();
    UpdateTitle();
}

void TForm1::saveas1Click() {
    if (SaveProjectAs(session_, *dialogs_))
        RememberRecentFile();
    UpdateTitle();
}

void TForm1::exit1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running job stops at its next frame and reports before the project
    // is saved; the window stays whole should the operator not close after all.
    if (jobs_->busy()) {
        jobs_->Cancel();
        QEventLoop loop;
        connect(jobs_, &JobRunner::busyChanged, &loop, &QEventLoop::quit);
        if (jobs_->busy())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (SaveOnClose(session_, *dialogs_)) {
        event->accept();
        // No LibreOffice outlives the window.
        ImgPagePanel_->EndOffice();
    } else
        event->ignore();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutPreview();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TntPanel5_ && event->type() == QEvent::Resize)
        CenterPanels();
    else if (watched == statusBar() && event->type() == QEvent::MouseButtonPress)
        StatusBar1Click();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quorlin
