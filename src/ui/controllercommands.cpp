/*
 * Connects the window's controller panels to the JobService and shows what its jobs report. Tool
 * bar and menu handlers, along with panel signals, turn into Send, Control, Discover or USB export
 * requests. The service's signals flow back into the status bar, its progress bar and cancel
 * button, the send rows, the send status list and the search panel. Because jobs run off the
 * window's thread, results arrive through signals. FinishSend, ControlFinished and
 * DiscoveryFinished then decide which messages to show, and whether to redraw the trees or refresh
 * the window.
 */
#include "controllercommands.h"

#include "captions.h"
#include "checkscrpanel.h"
#include "controlpanel.h"
#include "editorstack.h"
#include "scrsendstatuspanel.h"
#include "sendparampanel.h"
#include "sendprogresspanel.h"
#include "txtpagepanel.h"

#include "comm/gencomm.h"
#include "comm/usbexport.h"
#include "jobs/jobservice.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/startup.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

namespace quorlin {
namespace {

// The fine adjustment of the control panel's clock command, signed as its
// direction box says: what the tool bar's clock command sends, read the same
// way (digits only, and nothing typed is no adjustment).
int ClockAdjustSeconds(const QWidget* control) {
    // Both controls are looked up by object name. A missing seconds box means no adjustment, and a
    // missing direction box leaves the value positive.
    const auto* seconds = control->findChild<const QLineEdit*>(QStringLiteral("txtCheckTime"));
    const auto* sign = control->findChild<const QComboBox*>(QStringLiteral("ComCheckTime"));
    if (!seconds)
        return 0;
    const int value = DigitsToInt(DigitsOnly(seconds->text()), 0);
    // For example, "30" with direction item 1 gives -30.
    return sign && sign->currentIndex() == 1 ? -value : value;
}

} // namespace

ControllerCommands::ControllerCommands(JobService& jobs, const ControllerViews& views,
                                       QObject* parent)
    : QObject(parent), jobs_(jobs), v_(views) {
    // A running controller job: its progress and the way to stop it.
    v_.progress = new QProgressBar(v_.statusBar);
    v_.progress->setObjectName(QStringLiteral("JobProgress"));
    v_.progress->setMinimumWidth(260);
    v_.progress->setTextVisible(true);
    v_.progress->hide();
    v_.cancel = new QToolButton(v_.statusBar);
    v_.cancel->setObjectName(QStringLiteral("JobCancel"));
    v_.cancel->hide();
    v_.statusBar->addPermanentWidget(v_.progress);
    v_.statusBar->addPermanentWidget(v_.cancel);
    v_.sendRows = new SendProgressPanel(v_.window);
    ConnectJobs();
    ConnectPanels();
    // The button turns itself off on the first click, so repeated clicks do not cancel again.
    // JobBusyChanged turns it back on when the next job starts.
    connect(v_.cancel, &QToolButton::clicked, this, [this] {
        v_.cancel->setEnabled(false);
        jobs_.Cancel();
    });
}

int ControllerCommands::Language() const {
    return jobs_.session().Language;
}

void ControllerCommands::ShowMessage(const QString& text) {
    v_.dialogs->ShowMessage(text);
}

void ControllerCommands::retranslate(int language) {
    static constexpr CaptionRow kRows[] = {{"JobCancel", "job.cancel"}};
    ApplyCaptionRows(v_.statusBar, jobs_.session().labels, language, kRows);
    v_.sendRows->retranslate(language);
}

// The status bar keeps what a job said across the refresh that follows it.
void ControllerCommands::Refresh() {
    // Handlers of refreshRequested may rewrite the status label, so its text is put back
    // afterwards.
    const QString status = v_.status->text();
    emit refreshRequested();
    v_.status->setText(status);
}

void ControllerCommands::ConnectPanels() {
    SendParamPanel* p = v_.sendParam;
    connect(p, &SendParamPanel::cardParamsStored, this, &ControllerCommands::CardParamsStored);
    connect(p, &SendParamPanel::getParamRequested, this,
            [this] { jobs_.Control({ControlKind::ReadParams}); });
    connect(p, &SendParamPanel::setParamRequested, this, &ControllerCommands::CmdSetParam);
    // The bool that comes with the change is not used.
    connect(p, &SendParamPanel::networkSetRequested, this,
            [this](const NetworkChange& change, bool) {
                ControlRequest r{ControlKind::Network};
                r.change = change;
                jobs_.Control(r);
            });
    connect(p, &SendParamPanel::discoveryRequested, this, &ControllerCommands::Button6Click);
    CheckScrPanel* search = v_.search;
    connect(search, &CheckScrPanel::searchRequested, this, &ControllerCommands::RunDiscovery);
    connect(search, &CheckScrPanel::resultChosen, this, &ControllerCommands::TakeDiscoveryLine);
    connect(search, &CheckScrPanel::closeRequested, this, [this] { v_.stack->Clear(); });
    ControlPanel* c = v_.control;
    connect(c, &ControlPanel::scheduleRequested, this,
            [this](int onH, int onM, int offH, int offM, int rule) {
                ControlRequest r{ControlKind::Schedule};
                r.onHour = onH;
                r.onMinute = onM;
                r.offHour = offH;
                r.offMinute = offM;
                r.rule = rule;
                jobs_.Control(r);
            });
    connect(c, &ControlPanel::checkTimeRequested, this, [this](int seconds) {
        ControlRequest r{ControlKind::Time};
        r.adjustSeconds = seconds;
        jobs_.Control(r);
    });
    connect(c, &ControlPanel::brightnessRequested, this, [this](int level) {
        ControlRequest r{ControlKind::Brightness};
        r.level = level;
        jobs_.Control(r);
    });
    // Talks to no controller: the settings file is written at once.
    connect(c, &ControlPanel::thresholdRequested, this,
            [this](const QString& text) { jobs_.SetColorThreshold(text); });
}

void ControllerCommands::ConnectJobs() {
    connect(&jobs_, &JobService::busyChanged, this, &ControllerCommands::JobBusyChanged);
    connect(&jobs_, &JobService::statusText, v_.status, &QLabel::setText);
    connect(&jobs_, &JobService::progressed, this, &ControllerCommands::ShowJobProgress);
    connect(&jobs_, &JobService::messageRequested, this, &ControllerCommands::ShowMessage);
    connect(&jobs_, &JobService::refused, this, &ControllerCommands::ShowMessage);
    // Both the status list and the send rows are cleared before any send, so rows from an earlier
    // send never linger.
    connect(&jobs_, &JobService::sendStarting, v_.sendStatus, &ScrSendStatusPanel::Clear);
    // A send to one screen shows no rows; the last send's rows go either way.
    connect(&jobs_, &JobService::sendStarting, v_.sendRows, &SendProgressPanel::Reset);
    connect(&jobs_, &JobService::screenRowsStarted, this,
            [this](const QStringList& names, const std::shared_ptr<SendJob>& job) {
                // Each row's cancel stops that one screen through its job, and the panel's overall
                // cancel stops the whole job.
                v_.sendRows->Start(
                    names, [job](int row) { job->CancelScreen(row); }, [this] { jobs_.Cancel(); });
                v_.sendRows->show();
                v_.sendRows->raise();
            });
    connect(&jobs_, &JobService::screenProgressed, v_.sendRows, &SendProgressPanel::Show);
    connect(&jobs_, &JobService::sendFinished, this, [this](const std::shared_ptr<SendJob>& job) {
        if (!job->rows().isEmpty())
            v_.sendRows->Finish();
        const SendJobResult& r = job->result();
        FinishSend(r.sendStatus, r.cancelled, r.messages);
    });
    connect(&jobs_, &JobService::usbExportFinished, this,
            [this](const std::shared_ptr<UsbExportJob>& job) {
                FinishSend(job->sendStatus(), job->outcome().code == kResultCancelled,
                           job->messages());
            });
    connect(&jobs_, &JobService::controlFinished, this, &ControllerCommands::ControlFinished);
    connect(&jobs_, &JobService::discoveryFound, v_.search, &CheckScrPanel::addResult);
    connect(&jobs_, &JobService::discoveryFinished, this, &ControllerCommands::DiscoveryFinished);
}

// Tool buttons are found by object name, and a name with no button is skipped. The search panel is
// told it is busy while any job runs.
void ControllerCommands::JobBusyChanged(bool busy) {
    for (const char* name :
         {"scmdSendScr", "cmdUSBSave", "scmdOpenScr", "scmdCloseScr", "scmdCheckTime"})
        if (auto* b = v_.window->findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(!busy);
    v_.sendParam->setCommandsEnabled(!busy);
    v_.control->setCommandsEnabled(!busy);
    v_.search->setSearching(busy);
    v_.progress->setVisible(busy);
    v_.cancel->setVisible(busy);
    v_.cancel->setEnabled(busy);
    if (busy) {
        // A 0 to 0 range makes the bar show activity without a value until ShowJobProgress gets a
        // total.
        v_.progress->setRange(0, 0);
        v_.progress->setFormat(QString());
    }
}

void ControllerCommands::ShowJobProgress(const JobProgress& p) {
    // Progress without a total keeps the activity display.
    if (p.total <= 0)
        return;
    v_.progress->setRange(0, p.total);
    v_.progress->setValue(p.picture);
    QString text = OwnLabel(Language(), "job.picture").arg(p.picture).arg(p.total).arg(p.bytesSent);
    // The bar shows a short form that fits it; the long one is its tooltip.
    QString shortText = OwnLabel(Language(), "job.pictureShort").arg(p.picture).arg(p.total);
    if (p.screenCount > 1) {
        // The screen's name and its place are added only when more than one screen is sent. For
        // example, screen "A", second of three, gives "A (2/3) " in front of the text.
        text = QStringLiteral("%1 (%2/%3) ").arg(p.screen).arg(p.screenIndex).arg(p.screenCount) +
               text;
        shortText = QStringLiteral("(%1/%2) ").arg(p.screenIndex).arg(p.screenCount) + shortText;
    }
    if (p.msLeft >= 0) {
        // Rounds up to whole seconds, so 1001 ms shows as 2 and 0 ms as 0.
        const int seconds = int((p.msLeft + 999) / 1000);
        text += OwnLabel(Language(), "job.left").arg(seconds);
        shortText += OwnLabel(Language(), "job.leftShort").arg(seconds);
    }
    v_.progress->setFormat(shortText);
    v_.progress->setToolTip(text);
}

void ControllerCommands::FinishSend(const QStringList& lines, bool cancelled,
                                    const QStringList& messages) {
    // The lines name their reason already.
    for (const QString& line : lines)
        v_.sendStatus->AddStatus(line);
    if (cancelled) {
        const QString word = OwnLabel(Language(), "comm.cancelled");
        // The cancelled word enters the list only when no other line explains the end.
        if (lines.isEmpty())
            v_.sendStatus->AddStatus(word);
        v_.status->setText(word);
    }
    // Messages come before the refresh, and the status list opens last.
    for (const QString& m : messages)
        ShowMessage(m);
    Refresh();
    // Failures open the list by themselves.
    if (v_.sendStatus->statusCount() > 0)
        emit statusListRequested();
}

void ControllerCommands::ShowMerge(const MergeOutcome& m) {
    // A change to card parameters redraws the trees and the window. If the merge also resized the
    // group, a second redraw follows after any error is shown. Any other change only refreshes.
    if (m.cardParams) {
        emit treesRequested();
        emit refreshRequested();
        if (!m.groupSize.error.isEmpty())
            ShowMessage(m.groupSize.error);
        if (m.groupSize.resized) {
            emit treesRequested();
            emit refreshRequested();
        }
    } else if (m.changed) {
        emit refreshRequested();
    }
    if (!m.status.isEmpty())
        v_.status->setText(m.status);
}

void ControllerCommands::ControlFinished(const std::shared_ptr<ControlJob>& job,
                                         const MergeOutcome& m) {
    ShowMerge(m);
    const bool ok = job->outcome().ok();
    if (job->kind() == ControlKind::Network && ok)
        v_.sendParam->ShowNewLink();
    // The card editor closes with the trees redrawn either way.
    const bool params =
        job->kind() == ControlKind::ReadParams || job->kind() == ControlKind::WriteParams;
    // Only a failed read or write of the card emits treesRequested here.
    if (params && !ok)
        emit treesRequested();
}

void ControllerCommands::RunSend(SendKind kind, bool changedOnly) {
    // A long text still waiting in the editor goes out with the rest.
    v_.text->ApplyPendingText();
    jobs_.Send(kind, changedOnly);
}

// These controls carry only their kind. All other request fields keep their defaults.
void ControllerCommands::scmdOpenScrClick() {
    jobs_.Control({ControlKind::PowerOn});
}

void ControllerCommands::scmdCloseScrClick() {
    jobs_.Control({ControlKind::PowerOff});
}

void ControllerCommands::scmdCheckTimeClick() {
    // The control panel's fine adjustment and its sign go with it.
    v_.control->cmdCheckTimeClick();
}

void ControllerCommands::scmdSendScrClick() {
    RunSend(SendKind::Screen);
}

void ControllerCommands::sendgroup1Click() {
    RunSend(SendKind::Group);
}

void ControllerCommands::sendall1Click() {
    RunSend(SendKind::AllGroups);
}

void ControllerCommands::sendplain1Click() {
    RunSend(SendKind::Plan);
}

// The same send to one screen, limited to what changed.
void ControllerCommands::sendchanges1Click() {
    RunSend(SendKind::Screen, true);
}

void ControllerCommands::cmdUSBSaveClick() {
    // Refused before the folder is asked for.
    if (jobs_.RefuseIfBusy())
        return;
    UsbExportOptions options;
    // The clock command on the drive is set as the tool bar's would be.
    options.clockAdjustSeconds = ClockAdjustSeconds(v_.control);
    // With exactly one drive found, it is used without asking. With none or several, the folder
    // dialog opens at the last drive found, or with no preset when there is none. A cancelled
    // dialog starts nothing.
    const QList<RemovableDrive> drives = FindRemovableDrives(options.roots);
    if (drives.size() == 1) {
        options.folder = drives.front().mountPoint;
    } else {
        const QString preset = drives.isEmpty() ? QString() : drives.back().mountPoint;
        options.folder = QFileDialog::getExistingDirectory(
            v_.window, OwnLabel(Language(), "window.usbFolder"), preset);
        if (options.folder.isEmpty())
            return;
    }
    jobs_.Start(jobs_.PrepareUsbExport(std::move(options)));
}

// ---- The Set menu's control panel --------------------------------------------

void ControllerCommands::set1Click() {
    // If the panel cannot be filled, the stack stays as it is.
    if (!v_.control->Fill())
        return;
    v_.stack->Clear();
    v_.stack->BringToFront(v_.control);
}

// ---- Screen panel commands ---------------------------------------------------

void ControllerCommands::CardParamsStored() {
    emit treesRequested();
    emit refreshRequested();
}

void ControllerCommands::CmdSetParam() {
    // The block was built from the card editor's controls just now; the job
    // builds the same block from them and stores them once the card took it.
    ControlRequest r{ControlKind::WriteParams};
    r.card = v_.sendParam->CardFromControls();
    // The card type is taken from the project's selected card at the moment of the request.
    r.cardType = jobs_.session().project.cards.selected;
    jobs_.Control(r);
}

// ---- Discovery ---------------------------------------------------------------

void ControllerCommands::Button6Click() {
    // In the network case the list starts with the ports found through the settings file. The
    // screen panel's ports follow if they are not already present, with their order kept. For
    // example, found {3, 1} and panel {1, 5} give {3, 1, 5}.
    const bool network = v_.sendParam->networkLink();
    QList<int> ports = v_.sendParam->portNumbers();
    // The screen panel probes the ports only for a serial screen and otherwise
    // lists the stored one; a search may be after a controller on any port.
    if (network) {
        QList<int> present;
        for (const ComPortEntry& e : ListComPorts(jobs_.session().paths.SettingsFile()))
            present.append(e.number);
        for (int n : ports)
            if (!present.contains(n))
                present.append(n);
        ports = present;
    }
    v_.search->Open(ports, network);
    v_.stack->BringToFront(v_.search);
}

// The panel's request is copied field by field into the job's DiscoveryAsk.
void ControllerCommands::RunDiscovery(const DiscoveryRequest& request) {
    DiscoveryAsk ask;
    ask.network = request.network;
    ask.portNumbers = request.ports;
    ask.text = request.text;
    ask.range = request.range;
    ask.firstAddress = request.firstAddress;
    ask.lastAddress = request.lastAddress;
    jobs_.Discover(ask);
}

void ControllerCommands::DiscoveryFinished(const std::shared_ptr<DiscoveryJob>& job) {
    const NetworkScanOutcome& outcome = job->outcome();
    // A failed network search shows entry 13 as a message and still falls through to the
    // empty-result check below.
    if (job->search().network && outcome.code < 0) {
        ShowMessage(jobs_.session().labels.Text(Lan::LanCheckscrstr, 13));
    } else if (outcome.bindFailed) {
        // Not "no display found": the search could not listen at all.
        v_.search->showOutcome(outcome.message);
        // Returning here keeps the entry 8 line from replacing the bind failure's message.
        return;
    } else if (!outcome.message.isEmpty()) {
        ShowMessage(outcome.message);
    }
    // With no results, the panel's closing line is entry 8 of the discovery table.
    if (job->count() == 0)
        v_.search->showOutcome(jobs_.session().labels.Text(Lan::LanCheckscrstr, 8));
}

void ControllerCommands::TakeDiscoveryLine(const QString& line, bool network) {
    // The window refreshes only when the service took the chosen line into the screen.
    if (jobs_.TakeDiscoveryResult(line, network))
        emit refreshRequested();
}

} // namespace quorlin
