#pragma once

#include "contentdialogs.h"
#include "widgetdialogs.h"

#include "comm/commcontext.h"
#include "comm/controlcommands.h"
#include "comm/transmission.h"
#include "edit/editorcontroller.h"
#include "jobs/jobs.h"
#include "model/session.h"
#include "model/userstate.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorlin {

class CheckScrPanel;
class ControlPanel;
class GroupSizePanel;
class JobControl;
class JobRunner;
struct DiscoveryRequest;
class SendParamPanel;
class ClockFieldPanel;
class EditorPanel;
class ImgPagePanel;
class LayoutChooser;
class PageAreaPanel;
class PageCanvas;
class ScrSendStatusPanel;
class SendProgressPanel;
class PlaybackBand;
class TxtPagePanel;

// The main window. It composes the menus, tool bar, trees, preview and editor
// panels around an EditorController (session, undo history, selection), runs
// the start-up when it is created and routes the commands to the model. The
// editor panels are kept by the kind of selection they edit.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `paths` says where settings, language files and the default project
    // live; `dialogs` answers the file operations' questions (real dialogs
    // when null).
    explicit TForm1(const AppPaths& paths, QWidget* parent = nullptr,
                    FileDialogs* dialogs = nullptr);
    ~TForm1() override;

    Session& session() { return session_; }
    EditorController& editor() { return editor_; }

    // Replaces the dialogs (tests answer them without a user).
    void setDialogs(FileDialogs* dialogs) {
        folderDialogs_.setInner(dialogs ? dialogs : &ownDialogs_);
    }
    // Replaces the font, colour and picture choosers of the content panels.
    void setContentDialogs(ContentDialogs* dialogs);

    // The editor panel in front.
    QWidget* frontPanel() const { return front_; }

    const EditHistory& history() const { return editor_.history(); }

    void RefreshEditor();
    // Once a second while the preview shows clock fields: redraws only them.
    void ClockTick();
    void LayoutPreview();
    // The window's own captions (menus, tool bar); ApplyCaptions runs this
    // and every panel's retranslate.
    void retranslate(const LabelTables& labels);
    void ApplyCaptions();
    void StatusBar1Click();
    void LanguageMenuClick(int language);

    // Tool bar and menu commands.
    void scmdAddGroupClick();
    void scmdAddScrClick();
    void scmdAddPageClick();
    void scmdTxtPageClick();
    void scmdImgPageClick();
    void scmdClockFieldClick();
    void scmdDelClick();
    // Controller commands and sending (sendhandlers.cpp).
    void scmdOpenScrClick();
    void scmdCloseScrClick();
    void scmdCheckTimeClick();
    void scmdSendScrClick();
    void sendgroup1Click();
    void sendall1Click();
    void sendplain1Click();
    // The current screen, leaving out what its controller holds already.
    void sendchanges1Click();
    void cmdUSBSaveClick();
    void new1Click();
    void open1Click();
    void save1Click();
    void saveas1Click();
    void exit1Click();
    // File > Recent files: opens `path` as Open does; a file that is gone is
    // reported and leaves the list.
    void OpenRecentFile(const QString& path);
    // The Set menu: the screen-control panel.
    void set1Click();

    // The controller job running off this window's thread; at most one.
    JobRunner& jobs() { return *jobs_; }
    SendProgressPanel& sendProgress() { return *SendProgress_; }
    // Counts the link choices and settings reads of the jobs this window
    // starts from now on (tests).
    void setLinkCounters(LinkCounters* counters) { linkCounters_ = counters; }

public slots:
    void Undo();
    void Redo();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildToolBar();
    void BuildCentralArea();
    void BuildStatusBar();
    void BuildLanguageMenu();
    void TickLanguage();
    void ShowStackPage(QWidget* page);
    void FillEditorLists();
    void RebuildTrees();
    void BringToFront(QWidget* panel);
    void AddToPanelStack(QWidget* panel);
    void RegisterEditor(EditorKind kind, EditorPanel* panel);
    void ShowProjectChange();
    void UpdateClockTimer();
    // A controller job's outcome is merged over two calls (sendhandlers.cpp);
    // its step has no label. Every other change is one editor_.Apply.
    void BeginEdit(const QString& label);
    void EndEdit();
    void CenterPanels();
    void ShowStatus();
    void UpdateTitle();
    void UpdateEditActions();
    void ShowRestoredState();
    void ShowMessage(const QString& text);
    void InitCommContext(CommContext& ctx) const;
    void SetStatusText(const QString& text);
    // Refuses with a message when a controller job runs; true then.
    bool RefuseSecondJob();
    void JobBusyChanged(bool busy);
    void ShowJobProgress(const JobProgress& p);
    void RunSend(SendKind kind, bool changedOnly = false);
    void FinishSend(const QStringList& lines, bool cancelled, const QStringList& messages);
    // The hooks through which a job on the runner reports to this window.
    static JobHooks HooksFor(JobControl& job);
    // Merges a finished job's result as one edit and refreshes what it touched.
    void MergeJob(const std::function<MergeOutcome(Session&)>& merge);
    void RunControl(const ControlRequest& request);
    void RunDiscovery(const DiscoveryRequest& request);
    void TakeDiscoveryLine(const QString& line, bool network);
    void CardParamsStored();
    void CmdGetParam();
    void CmdSetParam(const QByteArray& block);
    void CmdComIPSet(const NetworkChange& change, bool viaNetwork);
    void Button6Click();
    void ApplyToolTips();
    void FillRecentMenu();
    void RememberRecentFile();
    UserState UserSettings() const { return UserState(session_.paths.UserStateFile()); }

    void scrTreeClick(QTreeWidgetItem* item);
    void PageTreeClick(QTreeWidgetItem* item);
    void scrTreeEdited(QTreeWidgetItem* item);
    void PageTreeEdited(QTreeWidgetItem* item);
    void LayoutThumbClick(int t);
    void cmdAddPageCancleClick();

    EditorController editor_;
    Session& session_ = editor_.session();
    WidgetDialogs ownDialogs_;
    FolderRememberingDialogs folderDialogs_;
    FileDialogs* dialogs_;

    QMenu* lan1_ = nullptr;
    QMenu* recent1_ = nullptr;
    // The preview band's height as the operator dragged it; 0: follow the group.
    int bandHeight_ = 0;
    QMenu* edit1_ = nullptr;
    QAction* undo1_ = nullptr;
    QAction* redo1_ = nullptr;
    QMenu* PopupMenu2_ = nullptr;
    QTreeWidget* scrTree_ = nullptr;
    QTreeWidget* PageTree_ = nullptr;
    QGroupBox* PageGroupBox_ = nullptr;
    QSplitter* TntSplitter1_ = nullptr;
    QWidget* panel7_ = nullptr;
    QScrollArea* TntScrollBox1_ = nullptr;
    PageCanvas* ScrPanel_ = nullptr;
    QWidget* TntPanel5_ = nullptr;
    QStackedWidget* PanelStack_ = nullptr;
    QWidget* ClearPanel_ = nullptr;
    WidgetContentDialogs ownContentDialogs_;
    TxtPagePanel* TxtPagePanel_ = nullptr;
    ImgPagePanel* ImgPagePanel_ = nullptr;
    ClockFieldPanel* ClockFieldPanel_ = nullptr;
    QTimer* ClockTimer_ = nullptr;
    GroupSizePanel* GroupSizePanel_ = nullptr;
    PageAreaPanel* PageAreaPanel_ = nullptr;
    ScrSendStatusPanel* ScrSendStatusPanel_ = nullptr;
    PlaybackBand* PlaybackBand_ = nullptr;
    SendParamPanel* SendParamPanel_ = nullptr;
    ControlPanel* ControlPanel_ = nullptr;
    CheckScrPanel* CheckScrPanel_ = nullptr;
    JobRunner* jobs_ = nullptr;
    LinkCounters* linkCounters_ = nullptr;
    QProgressBar* JobProgress_ = nullptr;
    QToolButton* JobCancel_ = nullptr;
    // A group or all-groups send: one row per screen.
    SendProgressPanel* SendProgress_ = nullptr;
    LayoutChooser* Panel1_ = nullptr;
    QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
    QComboBox* ZoomBox_ = nullptr;
    QWidget* front_ = nullptr;
    // The panel that edits each kind of selection.
    std::map<EditorKind, EditorPanel*> editors_;
};

} // namespace quorlin
