#pragma once

#include "contentdialogs.h"
#include "widgetdialogs.h"

#include "edit/editorcontroller.h"
#include "model/session.h"
#include "model/userstate.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class TForm1;
}

namespace quorlin {

class CheckScrPanel;
class ClockFieldPanel;
class ControllerCommands;
class ControlPanel;
class EditorStack;
class FileCommands;
class GroupSizePanel;
class ImgPagePanel;
class JobService;
struct LinkCounters;
class LanguageMenu;
class LayoutChooser;
class PageAreaPanel;
class PageCanvas;
class PlaybackBand;
class ScrSendStatusPanel;
class SendParamPanel;
class SendProgressPanel;
class StructureCommands;
class TxtPagePanel;

// The main window. Its layout is a Designer form (tform1.ui); it composes
// the tool bar, the trees, the preview and the editor panels around an
// EditorController (session, undo history, selection) and a JobService (the
// controller jobs, the kept LibreOffice, the playback build), runs the
// start-up when it is created and keeps trees, preview, editor and status
// bar showing the selection. The File menu is FileCommands', the language
// menu LanguageMenu's, the controller commands ControllerCommands', the
// structure commands StructureCommands'; the editor area is an EditorStack.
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
    const EditHistory& history() const { return editor_.history(); }
    // The jobs of this window's session: controller jobs off this window's
    // thread (at most one), table conversions and playback builds.
    JobService& jobs() { return *jobs_; }
    FileCommands& files() { return *files_; }
    SendProgressPanel& sendProgress();
    // Counts the link choices and settings reads of the jobs this window
    // starts from now on (tests).
    void setLinkCounters(LinkCounters* counters);

    // Replaces the dialogs (tests answer them without a user).
    void setDialogs(FileDialogs* dialogs) {
        folderDialogs_.setInner(dialogs ? dialogs : &ownDialogs_);
    }
    // Replaces the font, colour and picture choosers of the content panels.
    void setContentDialogs(ContentDialogs* dialogs);
    // The editor panel in front.
    QWidget* frontPanel() const;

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

    // The tool bar's send command, for callers that hold the window.
    void scmdSendScrClick();
    void exit1Click();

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
    void RebuildTrees();
    void ShowStructureChange();
    void ShowProjectChange();
    void UpdateClockTimer();
    void CenterPanels();
    void ShowStatus();
    void SetStatusText(const QString& text);
    void UpdateTitle();
    void UpdateEditActions();
    void ShowRestoredState();
    void ShowMessage(const QString& text);
    UserState UserSettings() const { return UserState(session_.paths.UserStateFile()); }

    void scrTreeClick(QTreeWidgetItem* item);
    void PageTreeClick(QTreeWidgetItem* item);
    void scrTreeEdited(QTreeWidgetItem* item);
    void PageTreeEdited(QTreeWidgetItem* item);

    EditorController editor_;
    Session& session_ = editor_.session();
    WidgetDialogs ownDialogs_;
    FolderRememberingDialogs folderDialogs_;
    FileDialogs* dialogs_;
    WidgetContentDialogs ownContentDialogs_;
    std::unique_ptr<Ui::TForm1> ui_;

    // The preview band's height as the operator dragged it; 0: follow the group.
    int bandHeight_ = 0;

    JobService* jobs_ = nullptr;
    FileCommands* files_ = nullptr;
    LanguageMenu* languages_ = nullptr;
    ControllerCommands* commands_ = nullptr;
    EditorStack* stack_ = nullptr;
    StructureCommands* structure_ = nullptr;
    PageCanvas* ScrPanel_ = nullptr;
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
    LayoutChooser* Panel1_ = nullptr;
    QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
    QComboBox* ZoomBox_ = nullptr;
};

} // namespace quorlin
