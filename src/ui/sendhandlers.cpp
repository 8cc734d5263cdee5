// The window's controller commands: sends, USB export, switch and clock
// commands, the control panel's and the screen panel's commands, and
// discovery. Each runs on a worker thread on a snapshot of the session, so
// the window keeps repainting and edits made meanwhile cannot change what is
// sent; the outcome comes back to this thread and is applied here.
#include "tform1.h"

#include "checkscrpanel.h"
#include "controlpanel.h"
#include "jobrunner.h"
#include "projecttrees.h"
#include "scrsendstatuspanel.h"
#include "sendparampanel.h"
#include "sendprogresspanel.h"
#include "txtpagepanel.h"

#include "comm/discovery.h"
#include "comm/failuretext.h"
#include "comm/gencomm.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "edit/cardparams.h"
#include "edit/treeedit.h"
#include "jobs/jobs.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <memory>

namespace quorlin {

void TForm1::InitCommContext(CommContext& ctx) const {
    const StartupSettings& st = session_.settings;
    ctx.ComWaitTime = ctx.ConfiguredComWaitTime = st.ComWaitTime;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = st.UdpWaitTime;
    ctx.ColorSetValue = st.ColorSetValue;
    ctx.SettingsFile = session_.paths.SettingsFile();
    ctx.Counters = linkCounters_;
}

void TForm1::SetStatusText(const QString& text) {
    statusPanels_[2]->setText(text);
}

bool TForm1::RefuseSecondJob() {
    if (!jobs_->busy())
        return false;
    ShowMessage(OwnLabel(session_.Language, "job.busy"));
    return true;
}

void TForm1::JobBusyChanged(bool busy) {
    for (const char* name :
         {"scmdSendScr", "cmdUSBSave", "scmdOpenScr", "scmdCloseScr", "scmdCheckTime"})
        if (auto* b = findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(!busy);
    SendParamPanel_->setCommandsEnabled(!busy);
    ControlPanel_->setCommandsEnabled(!busy);
    CheckScrPanel_->setSearching(busy);
    JobProgress_->setVisible(busy);
    JobCancel_->setVisible(busy);
    JobCancel_->setEnabled(busy);
    if (busy) {
        JobProgress_->setRange(0, 0);
        JobProgress_->setFormat(QString());
    }
}

void TForm1::ShowJobProgress(const JobProgress& p) {
    if (p.total <= 0)
        return;
    JobProgress_->setRange(0, p.total);
    JobProgress_->setValue(p.picture);
    QString text =
        OwnLabel(session_.Language, "job.picture").arg(p.picture).arg(p.total).arg(p.bytesSent);
    // The bar shows a short form that fits it; the long one is its tooltip.
    QString shortText = OwnLabel(session_.Language, "job.pictureShort").arg(p.picture).arg(p.total);
    if (p.screenCount > 1) {
        text = QStringLiteral("%1 (%2/%3) ").arg(p.screen).arg(p.screenIndex).arg(p.screenCount) +
               text;
        shortText = QStringLiteral("(%1/%2) ").arg(p.screenIndex).arg(p.screenCount) + shortText;
    }
    if (p.msLeft >= 0) {
        const int seconds = int((p.msLeft + 999) / 1000);
        text += OwnLabel(session_.Language, "job.left").arg(seconds);
        shortText += OwnLabel(session_.Language, "job.leftShort").arg(seconds);
    }
    JobProgress_->setFormat(shortText);
    JobProgress_->setToolTip(text);
}

void TForm1::FinishSend(const QStringList& lines, bool cancelled, const QStringList& messages) {
    // The lines name their reason already.
    for (const QString& line : lines)
        ScrSendStatusPanel_->AddStatus(line);
    if (cancelled) {
        const QString word = OwnLabel(session_.Language, "comm.cancelled");
        if (lines.isEmpty())
            ScrSendStatusPanel_->AddStatus(word);
        SetStatusText(word);
    }
    for (const QString& m : messages)
        ShowMessage(m);
    const QString status = statusPanels_[2]->text();
    RefreshEditor();
    statusPanels_[2]->setText(status);
    // Failures open the list by themselves.
    if (ScrSendStatusPanel_->statusCount() > 0)
        StatusBar1Click();
}

JobHooks TForm1::HooksFor(JobControl& job) {
    JobHooks h;
    h.cancel = &job.cancelFlag();
    h.status = [&job](const QString& t) { job.status(t); };
    h.progress = [&job](const JobProgress& p) { job.progress(p); };
    return h;
}

void TForm1::MergeJob(const std::function<MergeOutcome(Session&)>& merge) {
    BeginEdit(QString());
    const MergeOutcome m = merge(session_);
    EndEdit();
    if (m.cardParams) {
        RebuildTrees();
        RefreshEditor();
        if (!m.groupSize.error.isEmpty())
            ShowMessage(m.groupSize.error);
        if (m.groupSize.resized) {
            RebuildTrees();
            RefreshEditor();
        }
    } else if (m.changed) {
        RefreshEditor();
    }
    if (!m.status.isEmpty())
        SetStatusText(m.status);
}

void TForm1::RunSend(SendKind kind, bool changedOnly) {
    if (RefuseSecondJob())
        return;
    ScrSendStatusPanel_->Clear();
    // A long text still waiting in the editor goes out with the rest.
    TxtPagePanel_->ApplyPendingText();
    CommContext ctx;
    InitCommContext(ctx);
    auto job = std::make_shared<SendJob>(session_, ctx, kind);
    // Plain sends refresh the journals too, so that a later "Send changes"
    // knows what the controller holds.
    job->SetJournal({DefaultJournalFolder(), changedOnly, {}});
    // Several screens at once: a row for each, each with its own Cancel.
    const bool rows = !job->rows().isEmpty();
    if (rows) {
        QStringList names;
        for (const ScreenSlot& at : job->rows())
            names.append(session_.project.groups[at.group].GroupName + QStringLiteral(" / ") +
                         session_.project.groups[at.group].screens[at.screen].ScrName);
        SendProgress_->Start(
            names, [job](int row) { job->CancelScreen(row); }, [this] { jobs_->Cancel(); });
        SendProgress_->show();
        SendProgress_->raise();
    }
    const bool started = jobs_->Start(
        [this, job, rows](JobControl& control) {
            JobHooks hooks = HooksFor(control);
            if (rows)
                hooks.screens = [this, &control](const ScreenSendProgress& p) {
                    control.post([this, p] { SendProgress_->Show(p); });
                };
            job->Run(hooks);
        },
        [this, job, rows](bool) {
            if (rows)
                SendProgress_->Finish();
            // Recounted frame counts are no edit of the operator's.
            job->Merge(session_);
            const SendJobResult& r = job->result();
            FinishSend(r.sendStatus, r.cancelled, r.messages);
        });
    if (!started && rows)
        SendProgress_->hide();
}

void TForm1::RunControl(const ControlRequest& request) {
    if (RefuseSecondJob())
        return;
    CommContext ctx;
    InitCommContext(ctx);
    // The screen is found here, so that an empty selection sends nothing.
    std::shared_ptr<ControlJob> job = ControlJob::Prepare(session_, ctx, request);
    if (!job)
        return;
    jobs_->Start([job](JobControl& control) { job->Run(HooksFor(control)); },
                 [this, job](bool) {
                     MergeJob([&job](Session& live) { return job->Merge(live); });
                     const bool ok = job->outcome().ok();
                     if (job->kind() == ControlKind::Network && ok)
                         SendParamPanel_->ShowNewLink();
                     // The card editor closes with the trees redrawn either way.
                     const bool params = job->kind() == ControlKind::ReadParams ||
                                         job->kind() == ControlKind::WriteParams;
                     if (params && !ok)
                         RebuildTrees();
                 });
}

void TForm1::scmdOpenScrClick() {
    RunControl({ControlKind::PowerOn});
}

void TForm1::scmdCloseScrClick() {
    RunControl({ControlKind::PowerOff});
}

void TForm1::scmdCheckTimeClick() {
    // The control panel's fine adjustment and its sign go with it.
    ControlPanel_->cmdCheckTimeClick();
}

void TForm1::scmdSendScrClick() {
    RunSend(SendKind::Screen);
}

void TForm1::sendgroup1Click() {
    RunSend(SendKind::Group);
}

void TForm1::sendall1Click() {
    RunSend(SendKind::AllGroups);
}

void TForm1::sendplain1Click() {
    RunSend(SendKind::Plan);
}

void TForm1::sendchanges1Click() {
    RunSend(SendKind::Screen, true);
}

void TForm1::cmdUSBSaveClick() {
    if (RefuseSecondJob())
        return;
    // The folder is chosen here, before the export goes to its thread.
    UsbExportOptions options;
    const QList<RemovableDrive> drives = FindRemovableDrives(options.roots);
    if (drives.size() == 1) {
        options.folder = drives.front().mountPoint;
    } else {
        const QString preset = drives.isEmpty() ? QString() : drives.back().mountPoint;
        options.folder = QFileDialog::getExistingDirectory(this, UsbFolderDialogTitle(), preset);
        if (options.folder.isEmpty())
            return;
    }
    ScrSendStatusPanel_->Clear();
    CommContext ctx;
    InitCommContext(ctx);
    auto job = std::make_shared<UsbExportJob>(session_, ctx, options);
    jobs_->Start([job](JobControl& control) { job->Run(HooksFor(control)); },
                 [this, job](bool) {
                     job->Merge(session_);
                     FinishSend(job->sendStatus(), job->outcome().code == kResultCancelled,
                                job->messages());
                 });
}

// ---- The Set menu's control panel --------------------------------------------

void TForm1::set1Click() {
    if (!ControlPanel_->Fill())
        return;
    BringToFront(ClearPanel_);
    BringToFront(ControlPanel_);
}

// ---- Screen panel commands ---------------------------------------------------

void TForm1::CardParamsStored() {
    RebuildTrees();
    RefreshEditor();
    const GroupSizeResult r = FollowFirstScreen(session_);
    if (!r.error.isEmpty())
        ShowMessage(r.error);
    if (r.resized) {
        RebuildTrees();
        RefreshEditor();
    }
}

void TForm1::CmdGetParam() {
    RunControl({ControlKind::ReadParams});
}

void TForm1::CmdSetParam(const QByteArray&) {
    // The block was built from the card editor's controls just now; the job
    // builds the same block from them and stores them once the card took it.
    ControlRequest r{ControlKind::WriteParams};
    r.card = SendParamPanel_->CardFromControls();
    // A value the controller does not take (a list left without a choice, a
    // file edited by hand) would land in another field's bits: nothing goes.
    const QStringList outside = CardParamsOutOfRange(r.card);
    if (!outside.isEmpty()) {
        ShowMessage(
            OwnLabel(session_.Language, "guard.cardRange").arg(outside.join(QStringLiteral(", "))));
        return;
    }
    r.cardType = session_.project.cards.selected;
    RunControl(r);
}

void TForm1::CmdComIPSet(const NetworkChange& change, bool) {
    ControlRequest r{ControlKind::Network};
    r.change = change;
    RunControl(r);
}

// ---- Discovery ---------------------------------------------------------------

void TForm1::Button6Click() {
    const bool network = SendParamPanel_->networkLink();
    QList<int> ports = SendParamPanel_->portNumbers();
    // The screen panel probes the ports only for a serial screen and otherwise
    // lists the stored one; a search may be after a controller on any port.
    if (network) {
        QList<int> present;
        for (const ComPortEntry& e : ListComPorts(session_.paths.SettingsFile()))
            present.append(e.number);
        for (int n : ports)
            if (!present.contains(n))
                present.append(n);
        ports = present;
    }
    CheckScrPanel_->Open(ports, network);
    BringToFront(CheckScrPanel_);
}

void TForm1::RunDiscovery(const DiscoveryRequest& request) {
    if (RefuseSecondJob())
        return;
    CommContext ctx;
    InitCommContext(ctx);
    DiscoverySearch search;
    search.network = request.network;
    search.text = request.text;
    search.range = request.range;
    search.firstAddress = request.firstAddress;
    search.lastAddress = request.lastAddress;
    // The devices are looked up once, here, for the whole search.
    const IniDocument settings = ReadPortSettings(ctx.SettingsFile);
    for (int port : request.ports)
        search.ports.append({port, ComPortDevice(port, settings)});
    const TScrParam* scr = session_.CurrentScreen();
    search.localPort = scr ? scr->SendParam.ScrPort : 11024;
    auto job = std::make_shared<DiscoveryJob>(session_, ctx, search);
    jobs_->Start(
        [this, job](JobControl& control) {
            job->Run(HooksFor(control), [this, &control](const QString& line) {
                control.post([this, line] { CheckScrPanel_->addResult(line); });
            });
        },
        [this, request, job](bool) {
            const NetworkScanOutcome& outcome = job->outcome();
            if (request.network && outcome.code < 0) {
                ShowMessage(session_.labels.Text(Lan::LanCheckscrstr, 13));
            } else if (outcome.bindFailed) {
                // Not "no display found": the search could not listen at all.
                CheckScrPanel_->showOutcome(outcome.message);
                return;
            } else if (!outcome.message.isEmpty()) {
                ShowMessage(outcome.message);
            }
            if (job->count() == 0)
                CheckScrPanel_->showOutcome(session_.labels.Text(Lan::LanCheckscrstr, 8));
        });
}

void TForm1::TakeDiscoveryLine(const QString& line, bool network) {
    TScrParam* scr = session_.CurrentScreen();
    if (!scr)
        return;
    TScrSendParam send = scr->SendParam;
    if (!TakeDiscoveryResult(send, line, network))
        return;
    BeginEdit(QString());
    scr->SendParam = send;
    EndEdit();
    RefreshEditor();
}

} // namespace quorlin
