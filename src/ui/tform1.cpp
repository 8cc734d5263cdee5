/*
 * The main window builds the tool bar, a central area (screen and page trees, the preview canvas
 * with its playback band, stacked editor panels) and a status bar, wires their signals, and then
 * runs Startup on the session. Tree clicks go through editor_.Select and renames through
 * editor_.Apply; after either, RebuildTrees and RefreshEditor redraw the trees, the status labels,
 * the front editor and the preview from the session. JobService does the background work and is
 * shut down both when a close is accepted and in the destructor. The call order in FormCreate
 * matters, since later steps take pointers to widgets that earlier steps create.
 */
#include "tform1.h"

#include "captions.h"
#include "checkscrpanel.h"
#include "clockfieldpanel.h"
#include "controllercommands.h"
#include "controlpanel.h"
#include "editorpanel.h"
#include "editorstack.h"
#include "filecommands.h"
#include "groupsizepanel.h"
#include "imgpagepanel.h"
#include "languagemenu.h"
#include "layoutchooser.h"
#include "pageareapanel.h"
#include "pagecanvas.h"
#include "playbackband.h"
#include "projecttrees.h"
#include "scrsendstatuspanel.h"
#include "sendparampanel.h"
#include "sendprogresspanel.h"
#include "skin.h"
#include "structurecommands.h"
#include "txtpagepanel.h"
#include "ui_tform1.h"
#include "windowcaptions.h"

#include "edit/treeedit.h"
#include "jobs/jobservice.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"
#include "model/startup.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// The icons live in this static library; its resource initialiser is kept
// only when something calls it.
static void InitIconResources() {
    // Registers the "icons" resource, so the ":/icons/....svg" paths in BuildToolBar resolve.
    Q_INIT_RESOURCE(icons);
}

namespace quorlin {

// A null `dialogs` falls back to the window's own; either way every question and message goes
// through folderDialogs_, which is given the user-state file.
TForm1::TForm1(const AppPaths& paths, QWidget* parent, FileDialogs* dialogs)
    : QMainWindow(parent), ownDialogs_(this),
      folderDialogs_(dialogs ? dialogs : &ownDialogs_, paths.UserStateFile()),
      dialogs_(&folderDialogs_), ownContentDialogs_(this), ui_(std::make_unique<Ui::TForm1>()) {
    // The designer widgets must exist before FormCreate, since every Build step reaches them
    // through ui_.
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("Quorlin6.25"));
    // The paths go into the session before Startup and the settings reads in FormCreate use them.
    session_.paths = paths;
    FormCreate();
}

TForm1::~TForm1() {
    // The pending-edits hook is emptied first, so the editor calls nothing on the panels while the
    // window is torn down.
    editor_.setPendingEdits({});
    // The panels are hidden after this window's members are gone.
    if (SendParamPanel_)
        SendParamPanel_->ForgetUnstoredSize();
    // The worker may still be posting to panels that are about to go.
    jobs_->Shutdown();
}

// Only the counters are replaced; the other overrides are read back and kept.
void TForm1::setLinkCounters(LinkCounters* counters) {
    LinkOverrides o = jobs_->overrides();
    o.counters = counters;
    jobs_->setOverrides(std::move(o));
}

void TForm1::FormCreate() {
    // The job service comes first because the playback band, the picture panel, the file commands,
    // the language menu and the controller commands all take *jobs_.
    jobs_ = new JobService(editor_, JobRunner::Mode::Threaded, this);
    // Reading a card never changes the screen's size (and its layout)
    // without a yes.
    jobs_->setSizeQuestion([this](QSize screen, QSize card) {
        return dialogs_->AskYesNo(session_.labels.Text(Lan::LanShowMessageStr0, 4),
                                  OwnLabel(session_.Language, "params.sizeDiffers")
                                      .arg(card.width())
                                      .arg(card.height())
                                      .arg(screen.width())
                                      .arg(screen.height()));
    });
    // The icon resource and the style sheet must be in place before BuildToolBar creates the
    // buttons.
    InitIconResources();
    setStyleSheet(SkinStyleSheet());
    // The tool bar's handlers dereference structure_ and commands_ only when clicked, so building
    // the tool bar before the objects that BuildCentralArea and FormCreate create is fine.
    BuildToolBar();
    BuildCentralArea();
    BuildStatusBar();
    // The dialogs keep a pointer to the session's language, so they follow a later language
    // switch.
    ownDialogs_.setLanguage(&session_.Language);
    files_ = new FileCommands(editor_, *jobs_, *dialogs_, ui_->recent1, this);
    connect(files_, &FileCommands::fileChanged, this, &TForm1::UpdateTitle);
    // The controller commands receive pointers to panels made in BuildCentralArea and
    // BuildStatusBar, so they are created after both.
    ControllerViews views;
    views.window = this;
    views.stack = stack_;
    views.dialogs = dialogs_;
    views.sendParam = SendParamPanel_;
    views.control = ControlPanel_;
    views.search = CheckScrPanel_;
    views.sendStatus = ScrSendStatusPanel_;
    views.text = TxtPagePanel_;
    views.statusBar = ui_->StatusBar1;
    // The third status label is the stretching one that carries messages.
    views.status = statusPanels_[2];
    commands_ = new ControllerCommands(*jobs_, views, this);
    connect(commands_, &ControllerCommands::refreshRequested, this, &TForm1::RefreshEditor);
    connect(commands_, &ControllerCommands::treesRequested, this, &TForm1::RebuildTrees);
    connect(commands_, &ControllerCommands::statusListRequested, this, &TForm1::StatusBar1Click);
    languages_ = new LanguageMenu(ui_->lan1, editor_, *jobs_, *dialogs_, this);
    connect(languages_, &LanguageMenu::switched, this, &TForm1::ApplyCaptions);
    // The menus connect to files_, commands_ and PlaybackBand_, which all exist by this point.
    BuildMenus();
    connect(&editor_, &EditorController::editStarting, PlaybackBand_,
            &PlaybackBand::ProjectChanged);
    connect(&editor_, &EditorController::historyChanged, this, &TForm1::UpdateEditActions);
    connect(&editor_, &EditorController::projectChanged, this, &TForm1::ShowProjectChange);
    connect(&editor_, &EditorController::selectionChanged, this, &TForm1::ShowRestoredState);
    // Startup runs only once every panel and connection exists, so the changes it makes are shown.
    Startup(session_, *dialogs_);
    // A zoom of 0 from the user settings means none is stored there.
    int zoom = UserSettings().Zoom();
    // Earlier versions kept the zoom in the settings file.
    if (zoom == 0)
        zoom = ReadProfileString(session_.paths.SettingsFile(), CodePage::Gbk,
                                 QStringLiteral("Window"), QStringLiteral("Zoom"), QString())
                   .toInt();
    // A negative stored height counts as 0, and 0 means the operator has set no height of their
    // own, which LayoutPreview then computes.
    bandHeight_ = std::max(0, UserSettings().PreviewHeight());
    // Item i of the box is zoom i + 1, e.g. zoom 3 is index 2; a change of index fires the box's
    // handler, which sets the canvas zoom and stores it again.
    if (zoom >= 1 && zoom <= PageCanvas::kMaxZoom)
        ZoomBox_->setCurrentIndex(zoom - 1);
    Panel1_->ShowLayoutChooser(session_.labels.Text(Lan::LanShowMessageStr0, 14));
    // Captions first, then the language menu, then the trees and editor, then the title, which
    // reads the session as Startup left it.
    ApplyCaptions();
    languages_->Build();
    ShowStructureChange();
    UpdateTitle();
}

void TForm1::BuildMenus() {
    Ui::TForm1& u = *ui_;
    // Each file action calls its FileCommands handler directly.
    const std::pair<QAction*, void (FileCommands::*)()> file[] = {
        {u.new1, &FileCommands::new1Click},
        {u.open1, &FileCommands::open1Click},
        {u.save1, &FileCommands::save1Click},
        {u.saveas1, &FileCommands::saveas1Click}};
    for (const auto& [action, handler] : file)
        connect(action, &QAction::triggered, files_, handler);
    connect(u.exit1, &QAction::triggered, this, &TForm1::exit1Click);
    // The recent-files menu is filled from the file commands' own list.
    files_->FillRecentMenu();
    u.undo1->setShortcuts(QKeySequence::Undo);
    connect(u.undo1, &QAction::triggered, this, &TForm1::Undo);
    // Both redo keys of the common editors.
    u.redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(u.redo1, &QAction::triggered, this, &TForm1::Redo);
    // Sets the initial undo and redo captions and enabled states before any edit.
    UpdateEditActions();
    const std::pair<QAction*, void (ControllerCommands::*)()> send[] = {
        {u.sendplain1, &ControllerCommands::sendplain1Click},
        {u.sendscr1, &ControllerCommands::scmdSendScrClick},
        {u.sendchanges1, &ControllerCommands::sendchanges1Click},
        {u.sendgroup1, &ControllerCommands::sendgroup1Click},
        {u.sendall1, &ControllerCommands::sendall1Click},
        {u.set1, &ControllerCommands::set1Click}};
    for (const auto& [action, handler] : send)
        connect(action, &QAction::triggered, commands_, handler);
    // The play menu item does what the playback band's play button does.
    connect(u.play1, &QAction::triggered, PlaybackBand_, &PlaybackBand::cmdPlayClick);
}

void TForm1::BuildToolBar() {
    QToolBar* bar = ui_->ToolBar1;
    // The bar is held at a fixed height so the fixed-size buttons below fit inside it.
    bar->setFixedHeight(57 + 4);
    const struct {
        const char* name;
        const char* icon;
        std::function<void()> handler;
    } buttons[] = {
        {"scmdAddGroup", "addgroup", [this] { structure_->scmdAddGroupClick(); }},
        {"scmdAddScr", "addscreen", [this] { structure_->scmdAddScrClick(); }},
        {"scmdAddPage", "addpage", [this] { structure_->scmdAddPageClick(); }},
        {"scmdTxtPage", "txtpage", [this] { structure_->scmdTxtPageClick(); }},
        {"scmdImgPage", "imgpage", [this] { structure_->scmdImgPageClick(); }},
        {"scmdClockField", "clockfield", [this] { structure_->scmdClockFieldClick(); }},
        {"scmdDel", "delete", [this] { structure_->scmdDelClick(); }},
        {"scmdOpenScr", "openscreen", [this] { commands_->scmdOpenScrClick(); }},
        {"scmdCloseScr", "closescreen", [this] { commands_->scmdCloseScrClick(); }},
        {"scmdCheckTime", "checktime", [this] { commands_->scmdCheckTimeClick(); }},
        {"cmdUSBSave", "usb", [this] { commands_->cmdUSBSaveClick(); }},
        {"scmdSendScr", "sendscreen", [this] { commands_->scmdSendScrClick(); }},
    };
    // Each button gets the table's object name, an icon from ":/icons/<icon>.svg" at 28 by 28 in a
    // 56 by 56 button, and its handler.
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QLatin1String(b.name));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(56, 56);
        button->setIconSize(QSize(28, 28));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.icon))));
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.handler);
    }
    // findChild finds the button by the object name set above; this button's text is a fixed
    // "USB".
    bar->findChild<QToolButton*>(QStringLiteral("cmdUSBSave"))->setText(QStringLiteral("USB"));
}

void TForm1::BuildCentralArea() {
    Ui::TForm1& u = *ui_;
    // Without WA_StyledBackground a plain QWidget does not paint the background-color the style
    // sheet gives these object names.
    for (QWidget* w : {u.LeftPane, u.panel7, u.TntPanel5, u.ClearPanel})
        w->setAttribute(Qt::WA_StyledBackground);
    // The inactive highlight colours are copied from the active ones.
    for (QTreeWidget* tree : {u.scrTree, u.PageTree}) {
        // The selection stays visible when the tree loses focus.
        QPalette pal = tree->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        tree->setPalette(pal);
    }
    // The selection follows the keyboard as it follows the mouse: a new
    // current node (arrow keys, Home, End, a typed name) is chosen like a
    // clicked one, and so is Enter or Space on the current node.
    for (auto signal : {&QTreeWidget::itemClicked, &QTreeWidget::itemActivated})
        connect(u.scrTree, signal, this, &TForm1::scrTreeClick);
    for (auto signal : {&QTreeWidget::itemClicked, &QTreeWidget::itemActivated})
        connect(u.PageTree, signal, this, &TForm1::PageTreeClick);
    connect(u.scrTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { scrTreeClick(item); });
    connect(u.PageTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { PageTreeClick(item); });
    // The filter turns Space into a new choice of the current node (see eventFilter).
    u.scrTree->installEventFilter(this);
    u.PageTree->installEventFilter(this);
    // Editing a node's text reaches the rename handlers through itemChanged.
    connect(u.scrTree, &QTreeWidget::itemChanged, this, &TForm1::scrTreeEdited);
    connect(u.PageTree, &QTreeWidget::itemChanged, this, &TForm1::PageTreeEdited);

    // The canvas is created without a parent; setWidget makes the scroll area its owner.
    ScrPanel_ = new PageCanvas(session_, editor_);
    u.TntScrollBox1->setWidget(ScrPanel_);
    PlaybackBand_ = new PlaybackBand(session_, *jobs_, ScrPanel_, u.panel7);
    u.bandCol->addWidget(PlaybackBand_);
    // Any text from the band goes to the status label; an empty one clears the label only while it
    // still shows the "play.building" note, so other messages stay.
    connect(PlaybackBand_, &PlaybackBand::problems, this, [this](const QString& text) {
        if (!text.isEmpty())
            SetStatusText(text);
        // Nothing to report: the note that the playback is being prepared is over.
        else if (statusPanels_[2]->text() == OwnLabel(session_.Language, "play.building"))
            statusPanels_[2]->clear();
    });
    // A resize of the editor area places the layout chooser again (see eventFilter).
    u.TntPanel5->installEventFilter(this);
    // Pane 1 takes the extra height when the splitter grows, so the preview keeps its size.
    u.TntSplitter1->setStretchFactor(1, 1);
    // The operator's own height of the preview stays, also for the next run.
    connect(u.TntSplitter1, &QSplitter::splitterMoved, this, [this] {
        bandHeight_ = ui_->panel7->height();
        UserSettings().SetPreviewHeight(bandHeight_);
    });

    stack_ = new EditorStack(u.PanelStack, u.ClearPanel, this);
    GroupSizePanel_ = new GroupSizePanel(session_, editor_);
    PageAreaPanel_ = new PageAreaPanel(session_, editor_);
    ScrSendStatusPanel_ = new ScrSendStatusPanel;
    TxtPagePanel_ = new TxtPagePanel(session_, editor_, &ownContentDialogs_);
    // QPointer makes the hook do nothing once the text panel is gone.
    editor_.setPendingEdits([panel = QPointer<TxtPagePanel>(TxtPagePanel_)] {
        if (panel)
            panel->ApplyPendingText();
    });
    ImgPagePanel_ = new ImgPagePanel(session_, editor_, *jobs_, &ownContentDialogs_);
    ClockFieldPanel_ = new ClockFieldPanel(session_, editor_);
    SendParamPanel_ = new SendParamPanel(session_, editor_);
    ControlPanel_ = new ControlPanel(session_, editor_);
    CheckScrPanel_ = new CheckScrPanel(session_);
    // RefreshEditor looks up the editor for the selection's kind in this table through EditorOf.
    const std::pair<EditorKind, EditorPanel*> editors[] = {
        {EditorKind::Group, GroupSizePanel_},       {EditorKind::PageArea, PageAreaPanel_},
        {EditorKind::TextItem, TxtPagePanel_},      {EditorKind::PictureItem, ImgPagePanel_},
        {EditorKind::ClockField, ClockFieldPanel_}, {EditorKind::Screen, SendParamPanel_}};
    for (const auto& [kind, panel] : editors)
        stack_->Register(kind, panel);
    // These panels are only added to the stack and come forward when asked, e.g. StatusBar1Click
    // for the send status.
    for (QWidget* panel :
         {static_cast<QWidget*>(ScrSendStatusPanel_), static_cast<QWidget*>(ControlPanel_),
          static_cast<QWidget*>(CheckScrPanel_)})
        stack_->Add(panel);
    // The page-layout chooser lies over the editor area, outside the stack.
    Panel1_ = new LayoutChooser(u.TntPanel5);

    connect(SendParamPanel_, &SendParamPanel::message, this, &TForm1::ShowMessage);
    connect(CheckScrPanel_, &CheckScrPanel::message, this, &TForm1::ShowMessage);
    connect(GroupSizePanel_, &GroupSizePanel::message, this, &TForm1::ShowMessage);
    connect(SendParamPanel_, &SendParamPanel::refreshRequested, this, [this] { RefreshEditor(); });
    connect(ImgPagePanel_, &ImgPagePanel::showFrame, this, [this](const QImage& frame) {
        ScrPanel_->ShowAreaFrame(session_.cursor.CurArea, frame);
    });
    connect(ImgPagePanel_, &ImgPagePanel::previewOutdated, ScrPanel_,
            &PageCanvas::RefreshPagePreview);
    // The timer ticks once a second, but only while UpdateClockTimer keeps it running.
    ClockTimer_ = new QTimer(this);
    ClockTimer_->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer_->setInterval(1000);
    connect(ClockTimer_, &QTimer::timeout, this, &TForm1::ClockTick);

    connect(GroupSizePanel_, &GroupSizePanel::groupResized, this, &TForm1::ShowStructureChange);
    // Closing the send status panel clears the stack.
    connect(ScrSendStatusPanel_, &ScrSendStatusPanel::closeRequested, stack_, &EditorStack::Clear);
    // Created after the chooser and the group size panel, whose pointers it keeps.
    structure_ = new StructureCommands(editor_, *dialogs_, *stack_, Panel1_, GroupSizePanel_, this);
    connect(structure_, &StructureCommands::structureChanged, this, &TForm1::ShowStructureChange);
    // A new page leaves the groups and screens as they were, so only the page layout, the page
    // tree and the editor are redrawn.
    connect(structure_, &StructureCommands::pageAdded, this, [this] {
        ScrPanel_->DrawPageLayout();
        RebuildPageTree(ui_->PageTree, session_);
        RefreshEditor();
    });
    // A chosen area or a changed layout redraws the page tree and the editor, not the screen tree.
    for (auto signal : {&PageCanvas::areaSelected, &PageCanvas::layoutChanged})
        connect(ScrPanel_, signal, this, [this] {
            RebuildPageTree(ui_->PageTree, session_);
            RefreshEditor();
        });
    connect(ScrPanel_, &PageCanvas::splitDragShown, PageAreaPanel_, &PageAreaPanel::ShowSplit);
    connect(ScrPanel_, &PageCanvas::splitDropped, this, &TForm1::ShowStructureChange);
    connect(ScrPanel_, &PageCanvas::message, this, &TForm1::ShowMessage);
}

void TForm1::BuildStatusBar() {
    QStatusBar* bar = ui_->StatusBar1;
    bar->setSizeGripEnabled(true);
    // Minimum widths of the three labels; only the third (stretch 1) takes the spare width.
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        statusPanels_[i]->setMinimumWidth(widths[i]);
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
    // 1:1 is tiny on today's screens; every LED pixel can be shown as a square.
    ZoomBox_ = new QComboBox(bar);
    ZoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    // The items are "1x" to "<kMaxZoom>x", so index i stands for zoom i + 1.
    for (int z = 1; z <= PageCanvas::kMaxZoom; ++z)
        ZoomBox_->addItem(QStringLiteral("%1x").arg(z));
    bar->addPermanentWidget(ZoomBox_);
    // A new zoom resizes the canvas, lays out the preview band again and is stored for the next
    // run.
    connect(ZoomBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        ScrPanel_->setZoom(index + 1);
        LayoutPreview();
        // The next run starts at this zoom.
        UserSettings().SetZoom(index + 1);
    });
    // Any mouse press on the status bar opens the list of send statuses (see eventFilter).
    bar->installEventFilter(this);
}

void TForm1::retranslate(const LabelTables& labels) {
    ApplyWindowCaptions(this, labels, session_.Language);
    UpdateEditActions();
}

void TForm1::ApplyCaptions() {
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
    commands_->retranslate(session_.Language);
    // A message in the former language is gone; the names are shown again.
    statusPanels_[2]->clear();
    ShowStatus();
    // Last: the tool tips go on the panels' controls once they have their captions.
    retranslate(session_.labels);
}

void TForm1::LanguageMenuClick(int language) {
    languages_->LanguageMenuClick(language);
}

void TForm1::Undo() {
    editor_.Undo();
}

void TForm1::Redo() {
    editor_.Redo();
}

// Follows every change of the project: title, split line box, page preview and clock timer.
void TForm1::ShowProjectChange() {
    UpdateTitle();
    // An undone or redone drag moves the line back: its box follows.
    PageAreaPanel_->ShowCurrentSplit();
    ScrPanel_->RefreshPagePreview();
    UpdateClockTimer();
}

void TForm1::ShowRestoredState() {
    // The restored project may differ anywhere: sizes, pages, split lines.
    if (const TGroupParam* g = session_.CurrentGroup())
        ScrPanel_->SetLedSize(g->width, g->height);
    ScrPanel_->DrawPageLayout();
    ShowStructureChange();
    UpdateTitle();
    UpdateEditActions();
}

// The "[*]" placeholder shows Qt's modified mark only while setWindowModified is true; e.g.
// "a.prj[*] - " followed by the product name, or the product name alone for an unsaved project.
void TForm1::UpdateTitle() {
    const QString product = QStringLiteral("Quorlin6.25");
    if (session_.ProjectFile.isEmpty())
        setWindowTitle(product + QStringLiteral("[*]"));
    else
        setWindowTitle(QFileInfo(session_.ProjectFile).fileName() + QStringLiteral("[*] - ") +
                       product);
    setWindowModified(session_.Modified);
}

// Example: the verb "Undo" and the label " Add group " give "Undo Add group"; with no label, only
// the verb.
void TForm1::UpdateEditActions() {
    // "Undo <what>" names the change it takes back.
    auto caption = [this](const char* key, const QString& what) {
        const QString verb = OwnLabel(session_.Language, key);
        return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what.trimmed();
    };
    ui_->undo1->setText(caption("window.undo", editor_.UndoLabel()));
    ui_->redo1->setText(caption("window.redo", editor_.RedoLabel()));
    ui_->undo1->setEnabled(history().CanUndo());
    ui_->redo1->setEnabled(history().CanRedo());
}

// The editor is refreshed here only when RebuildScreenTree returns true; the page box title is
// "<group name>:" or empty when there is no group.
void TForm1::RebuildTrees() {
    const bool picked = RebuildScreenTree(ui_->scrTree, session_);
    if (const TGroupParam* g = session_.CurrentGroup())
        ui_->PageGroupBox->setTitle(g->GroupName + QStringLiteral(":"));
    else
        ui_->PageGroupBox->setTitle(QString());
    RebuildPageTree(ui_->PageTree, session_);
    if (picked)
        RefreshEditor();
}

void TForm1::CenterPanels() {
    // The stacked panels are placed by their pages; only the chooser lies
    // over the editor area.
    Panel1_->FitInto(ui_->TntPanel5->size());
    CenterPanel(Panel1_);
}

// A change of groups, screens, pages or split lines: the trees and the
// editor follow.
void TForm1::ShowStructureChange() {
    RebuildTrees();
    RefreshEditor();
}

// The stack decides which panel counts as the front one.
QWidget* TForm1::frontPanel() const {
    return stack_->front();
}

void TForm1::SetStatusText(const QString& text) {
    statusPanels_[2]->setText(text);
}

SendProgressPanel& TForm1::sendProgress() {
    return commands_->sendRows();
}

void TForm1::scmdSendScrClick() {
    commands_->scmdSendScrClick();
}

// A null `dialogs` gives both content panels the window's own dialogs again.
void TForm1::setContentDialogs(ContentDialogs* dialogs) {
    ContentDialogs* d = dialogs ? dialogs : &ownContentDialogs_;
    TxtPagePanel_->setDialogs(d);
    ImgPagePanel_->setDialogs(d);
}

// The timer runs only when the selection kind is SelItem or ordered after it and the canvas shows
// clock fields; an active timer is left running, so its one-second rhythm is not restarted.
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

// The first label reads group, screen and size, e.g. "G1 : S1 : 128 × 64"; the second reads the
// current page's name or nothing.
void TForm1::ShowStatus() {
    Session& s = session_;
    const TGroupParam* g = s.CurrentGroup();
    if (const TScrParam* scr = s.CurrentScreen()) {
        statusPanels_[0]->setText(QStringLiteral("%1 : %2 : %3 × %4")
                                      .arg(g->GroupName, scr->ScrName)
                                      .arg(scr->CardParam.ScrWidth)
                                      .arg(scr->CardParam.ScrHeight));
    } else {
        // No screen chosen: never the name of one chosen before (or of
        // another project).
        statusPanels_[0]->clear();
    }
    const TPageParam* p = s.CurrentPage();
    statusPanels_[1]->setText(p ? p->pagename : QString());
}

// Playback stops and the stack empties first, so a stale editor never stays at the front when the
// selection has changed.
void TForm1::RefreshEditor() {
    Session& s = session_;
    // the preview shows the editor's page again
    PlaybackBand_->Stop();
    stack_->Clear();
    ShowStatus();
    const TGroupParam* g = s.CurrentGroup();
    // With no group there is nothing to preview: the canvas hides and the clock timer stops.
    if (!g) {
        ScrPanel_->hide();
        ClockTimer_->stop();
        return;
    }
    ScrPanel_->show();
    const EditorKind kind = EditorKindOf(s);
    // The editor for the selection's kind is filled from the session before it comes to the front;
    // a kind with no registered editor leaves the stack empty.
    if (EditorPanel* e = stack_->EditorOf(kind)) {
        e->Fill();
        stack_->BringToFront(e);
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
    // Example: a group 64 high at zoom 2 gives 64 × 2 + 10 = 138.
    int band = g->height * zoom + 10;
    // When panel7 is narrower than the canvas plus 24, the band is the canvas height plus 24
    // instead.
    if (ui_->panel7->width() < ScrPanel_->width() + 24)
        band = ScrPanel_->height() + 24;
    // The playback controls share the band with the picture.
    if (!PlaybackBand_->isHidden())
        band += PlaybackBand_->sizeHint().height() + ui_->panel7->layout()->spacing();
    // The computed band never exceeds half the window height, but the operator's own height
    // (bandHeight_ > 0) replaces it, cap included.
    band = std::min(band, height() / 2);
    if (bandHeight_ > 0)
        band = bandHeight_;
    // The second pane gets the rest, never less than 0: total 600, band 138 and handle 5 leave
    // 457.
    const int total = ui_->TntSplitter1->height();
    ui_->TntSplitter1->setSizes(
        {band, std::max(0, total - band - ui_->TntSplitter1->handleWidth())});
    CenterPanels();
}

void TForm1::StatusBar1Click() {
    // With no send status to show, a click on the status bar does nothing.
    if (ScrSendStatusPanel_->statusCount() < 1)
        return;
    stack_->Clear();
    stack_->BringToFront(ScrSendStatusPanel_);
}

void TForm1::ShowMessage(const QString& text) {
    dialogs_->ShowMessage(text);
}

void TForm1::scrTreeClick(QTreeWidgetItem* item) {
    // A null item (e.g. the current item cleared during a rebuild) is ignored.
    if (!item)
        return;
    // Choosing another node gives up the page being added.
    Panel1_->hide();
    // NodePath fills the node's path; the screen tree uses only the first two entries.
    int path[4];
    NodePath(item, path);
    editor_.Select([&path](Session& s) {
        const TSelectionCursor before = s.cursor;
        ClickScreenTree(s, path[0], path[1]);
        // The node chosen again (a click on the node the keyboard or the
        // press already chose): what was chosen before stays the previous
        // choice, which the preview's quick redraw goes by.
        const TSelectionCursor& c = s.cursor;
        // Same kind, group and screen as before counts as the same node, so PrevSel stays as it
        // was.
        if (c.SelKind == before.SelKind && c.CurGroup == before.CurGroup &&
            c.CurScreen == before.CurScreen)
            s.cursor.PrevSel = before.PrevSel;
    });
    // The page box title changes only when there is a group; with none it keeps its last text.
    if (const TGroupParam* g = session_.CurrentGroup())
        ui_->PageGroupBox->setTitle(g->GroupName + QStringLiteral(":"));
    RebuildPageTree(ui_->PageTree, session_);
    RefreshEditor();
    // A message is cleared by the new choice.
    statusPanels_[2]->clear();
}

void TForm1::PageTreeClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Choosing another node gives up the page being added.
    Panel1_->hide();
    int path[4];
    NodePath(item, path);
    editor_.Select([&path](Session& s) {
        const TSelectionCursor before = s.cursor;
        ClickPageTree(s, path[0], path[1], path[2], path[3]);
        // The node chosen again keeps the previous choice (see scrTreeClick).
        TSelectionCursor again = s.cursor;
        again.PrevSel = before.PrevSel;
        if (again == before)
            s.cursor.PrevSel = before.PrevSel;
    });
    RefreshEditor();
    statusPanels_[2]->clear();
}

void TForm1::scrTreeEdited(QTreeWidgetItem* item) {
    const int level = NodeLevel(item);
    const QString name = item->text(0);
    bool renamed = false;
    // The step is recorded whatever RenameNode returns; only a true result triggers the rebuild.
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
    QTimer::singleShot(0, this, [this] { RebuildPageTree(ui_->PageTree, session_); });
}

void TForm1::exit1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running job stops at its next frame and reports before the project
    // is saved; the window stays whole should the operator not close after all.
    if (jobs_->busy()) {
        // After Cancel, a local loop waits for busyChanged; busy is checked again after the
        // connect, so a job that finished meanwhile does not leave the loop waiting.
        jobs_->Cancel();
        QEventLoop loop;
        connect(jobs_, &JobService::busyChanged, &loop, &QEventLoop::quit);
        if (jobs_->busy())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // What was typed last goes into the project the close saves.
    editor_.ApplyPendingEdits();
    // A false from SaveOnClose ignores the event and the window stays open; only an accepted close
    // shuts the jobs down.
    if (SaveOnClose(session_, *dialogs_)) {
        event->accept();
        // No LibreOffice outlives the window.
        jobs_->Shutdown();
    } else
        event->ignore();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    // The base class updates the sizes first, which LayoutPreview then reads.
    QMainWindow::resizeEvent(event);
    LayoutPreview();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->TntPanel5 && event->type() == QEvent::Resize)
        CenterPanels();
    else if (watched == ui_->StatusBar1 && event->type() == QEvent::MouseButtonPress)
        StatusBar1Click();
    else if ((watched == ui_->scrTree || watched == ui_->PageTree) &&
             event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space chooses the current node again, as Enter does.
        auto* tree = static_cast<QTreeWidget*>(watched);
        if (tree == ui_->scrTree)
            scrTreeClick(tree->currentItem());
        else
            PageTreeClick(tree->currentItem());
        // Returning true consumes the Space key so the tree does not handle it as well; every
        // other event goes to the base class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quorlin
