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
#include "txtpagepanel.h"

#include "comm/discovery.h"
#include "comm/failuretext.h"
#include "comm/gencomm.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "lang/ownlabels.h"
#include "edit/treeedit.h"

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
    if (p.screenCount > 1)
        text = QStringLiteral("%1 (%2/%3) ").arg(p.screen).arg(p.screenIndex).arg(p.screenCount) +
               text;
    if (p.msLeft >= 0)
        text += OwnLabel(session_.Language, "job.left").arg((p.msLeft + 999) / 1000);
    JobProgress_->setFormat(text);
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

void TForm1::RunSend(SendKind kind) {
    if (RefuseSecondJob())
        return;
    ScrSendStatusPanel_->Clear();
    // A long text still waiting in the editor goes out with the rest.
    TxtPagePanel_->ApplyPendingText();
    CommContext ctx;
    InitCommContext(ctx);
    std::shared_ptr<SendSnapshot> snap = TakeSendSnapshot(session_, ctx, nullptr);
    auto result = std::make_shared<SendJobResult>();
    jobs_->Start(
        [snap, result, kind](JobControl& job) {
            snap->comm.Cancel = &job.cancelFlag();
            *result = RunSendJob(
                *snap, kind, [&job](const QString& t) { job.status(t); },
                [&job](const JobProgress& p) { job.progress(p); });
        },
        [this, snap, result](bool) {
            TakeRecountedFrames(session_.project, snap->session.project);
            FinishSend(result->sendStatus, result->cancelled, result->messages);
        });
}

void TForm1::RunControl(ControlCommand command, ControlDone done) {
    if (RefuseSecondJob())
        return;
    // The screen is found here, so that an empty selection sends nothing.
    if (!ScreenForCommand(session_))
        return;
    CommContext ctx;
    InitCommContext(ctx);
    std::shared_ptr<SendSnapshot> snap = TakeSendSnapshot(session_, ctx, nullptr);
    auto outcome = std::make_shared<CommandOutcome>();
    const TSelectionCursor at = session_.cursor;
    const TScrSendParam before = snap->session.CurrentScreen()->SendParam;
    jobs_->Start(
        [snap, outcome, command](JobControl& job) {
            snap->comm.Cancel = &job.cancelFlag();
            *outcome =
                command(snap->session, snap->comm, [&job](const QString& t) { job.status(t); });
        },
        [this, snap, outcome, at, before, done](bool) {
            // What the command stored in its screen goes into the live one.
            // An operator who changed or removed that screen meanwhile wins.
            const TScrParam* after = snap->session.CurrentScreen();
            if (after && after->SendParam != before &&
                at.CurGroup < session_.project.groups.size()) {
                TGroupParam& live = session_.project.groups[at.CurGroup];
                TScrParam* scr = live.screens.at(at.CurScreen);
                if (scr && scr->ScrName == after->ScrName && scr->SendParam == before) {
                    BeginEdit(QString());
                    scr->SendParam = after->SendParam;
                    EndEdit();
                }
            }
            if (done)
                done(*outcome, snap->session);
        });
}

void TForm1::scmdOpenScrClick() {
    RunControl([](Session& s, CommContext& c, const StatusCallback& st) {
        return SwitchScreen(s, c, true, st);
    });
}

void TForm1::scmdCloseScrClick() {
    RunControl([](Session& s, CommContext& c, const StatusCallback& st) {
        return SwitchScreen(s, c, false, st);
    });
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
    std::shared_ptr<SendSnapshot> snap = TakeSendSnapshot(session_, ctx, nullptr);
    auto out = std::make_shared<UsbExportOutcome>();
    auto lines = std::make_shared<QStringList>();
    auto messages = std::make_shared<QStringList>();
    jobs_->Start(
        [snap, options, out, lines, messages](JobControl& job) {
            snap->comm.Cancel = &job.cancelFlag();
            SendEnv env(
                snap->session, snap->comm, [&job](const QString& t) { job.status(t); },
                [&job](const SendProgress& p) {
                    JobProgress j;
                    j.screen = p.screen;
                    j.picture = p.number;
                    j.total = p.total;
                    j.bytesSent = p.sentBytes;
                    job.progress(j);
                },
                [messages](const QString& m) { messages->append(m); });
            *out = ExportToUsb(env, options);
            *lines = env.sendStatus;
        },
        [this, snap, out, lines, messages](bool) {
            TakeRecountedFrames(session_.project, snap->session.project);
            FinishSend(*lines, out->code == kResultCancelled, *messages);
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
    auto block = std::make_shared<QByteArray>();
    RunControl(
        [block](Session& s, CommContext& c, const StatusCallback& st) {
            return ReadScreenParams(s, c, block.get(), st);
        },
        [this, block](const CommandOutcome& out, const Session&) {
            if (out.ok()) {
                SendParamPanel_->ShowCardParamBytes(*block);
                SendParamPanel_->StoreCardParams();
                SendParamPanel_->MatchCardType();
                CardParamsStored();
            } else {
                RebuildTrees();
            }
        });
}

void TForm1::CmdSetParam(const QByteArray& block) {
    RunControl([block](Session& s, CommContext& c,
                       const StatusCallback& st) { return WriteScreenParams(s, c, block, st); },
               [this](const CommandOutcome& out, const Session&) {
                   if (out.ok()) {
                       SendParamPanel_->StoreCardParams();
                       CardParamsStored();
                   } else {
                       RebuildTrees();
                   }
               });
}

void TForm1::CmdComIPSet(const NetworkChange& change, bool viaNetwork) {
    RunControl(
        [change, viaNetwork](Session& s, CommContext& c, const StatusCallback& st) {
            return SetScreenNetwork(s, c, change, viaNetwork, st);
        },
        [this](const CommandOutcome& out, const Session&) {
            if (out.ok())
                SendParamPanel_->ShowNewLink();
        });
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
    auto ctx = std::make_shared<CommContext>();
    InitCommContext(*ctx);
    const TScrParam* scr = session_.CurrentScreen();
    const int localPort = scr ? scr->SendParam.ScrPort : 11024;
    const LabelTables labels = session_.labels;
    const QString settingsFile = session_.paths.SettingsFile();
    const int language = session_.Language;
    auto outcome = std::make_shared<NetworkScanOutcome>();
    auto count = std::make_shared<int>(0);
    jobs_->Start(
        [this, ctx, request, localPort, labels, settingsFile, language, outcome,
         count](JobControl& job) {
            const FoundCallback found = [this, &job, count](const QString& line) {
                ++*count;
                job.post([this, line] { CheckScrPanel_->addResult(line); });
            };
            const CancelCheck cancelled = [&job] { return job.cancelled(); };
            if (request.network) {
                NetworkScanRequest r;
                r.text = request.text;
                r.range = request.range;
                r.localPort = localPort;
                r.found = found;
                r.cancelled = cancelled;
                r.language = language;
                *outcome = ScanIpAddresses(*ctx, labels, r);
                return;
            }
            for (int port : request.ports) {
                if (job.cancelled())
                    break;
                ScanComPort(*ctx, {port, ComPortDevice(port, settingsFile)}, request.firstAddress,
                            request.lastAddress, found, cancelled);
            }
        },
        [this, request, outcome, count](bool) {
            if (request.network && outcome->code < 0) {
                ShowMessage(session_.labels.Text(Lan::LanCheckscrstr, 13));
            } else if (outcome->bindFailed) {
                // Not "no display found": the search could not listen at all.
                CheckScrPanel_->showOutcome(outcome->message);
                return;
            } else if (!outcome->message.isEmpty()) {
                ShowMessage(outcome->message);
            }
            if (*count == 0)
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
