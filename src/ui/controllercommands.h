#pragma once

#include "jobs/jobs.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;

namespace quorlin {

class CheckScrPanel;
class ControlPanel;
class EditorStack;
class FileDialogs;
class JobService;
class ScrSendStatusPanel;
class SendParamPanel;
class SendProgressPanel;
class TxtPagePanel;
struct DiscoveryRequest;

// The widgets the controller commands work with; the window owns them all.
struct ControllerViews {
    QWidget* window = nullptr; // its tool-bar buttons are found by name
    EditorStack* stack = nullptr;
    FileDialogs* dialogs = nullptr;
    SendParamPanel* sendParam = nullptr;
    ControlPanel* control = nullptr;
    CheckScrPanel* search = nullptr;
    ScrSendStatusPanel* sendStatus = nullptr;
    TxtPagePanel* text = nullptr;
    // The status bar and its panel for the jobs' texts; the job's progress
    // bar and Cancel are added to it.
    QStatusBar* statusBar = nullptr;
    QLabel* status = nullptr;
    // Made here.
    SendProgressPanel* sendRows = nullptr;
    QProgressBar* progress = nullptr;
    QToolButton* cancel = nullptr;
};

// The window's side of the controller jobs: the tool bar's, the Send
// menu's and the screen, control and search panels' commands become calls
// of the job service, and what it reports goes into the status bar, the
// progress bar, the send rows and the panels. The service runs each job on
// a snapshot of the session, off the window's thread, and merges its
// result into the screen it was started for.
class ControllerCommands : public QObject {
    Q_OBJECT
public:
    ControllerCommands(JobService& jobs, const ControllerViews& views, QObject* parent = nullptr);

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
    // The Set menu: the screen-control panel.
    void set1Click();
    void retranslate(int language);
    // A group or all-groups send: one row per screen.
    SendProgressPanel& sendRows() { return *v_.sendRows; }

signals:
    // What a job or a panel stored changed what the editor shows.
    void refreshRequested();
    void treesRequested();
    // The send-status list has lines to show.
    void statusListRequested();

private:
    void ConnectJobs();
    void ConnectPanels();
    void JobBusyChanged(bool busy);
    void ShowJobProgress(const JobProgress& p);
    void RunSend(SendKind kind, bool changedOnly = false);
    void FinishSend(const QStringList& lines, bool cancelled, const QStringList& messages);
    void ShowMerge(const MergeOutcome& m);
    void ControlFinished(const std::shared_ptr<ControlJob>& job, const MergeOutcome& m);
    void CardParamsStored();
    void CmdSetParam();
    void Button6Click();
    void RunDiscovery(const DiscoveryRequest& request);
    void DiscoveryFinished(const std::shared_ptr<DiscoveryJob>& job);
    void TakeDiscoveryLine(const QString& line, bool network);
    void Refresh();
    void ShowMessage(const QString& text);
    int Language() const;

    JobService& jobs_;
    ControllerViews v_;
};

} // namespace quorlin
