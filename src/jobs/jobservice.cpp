/*
 * Connects the editor's live session to the job runner. Each Prepare call applies pending edits,
 * builds link settings and copies the session into a job. Each Start refuses while a job runs,
 * then runs the job on the runner and merges or reports in the done callback on the owner's
 * thread. The runner's signals are forwarded as the service's own, and transfer, screen and
 * discovery updates are posted back as signals. Table conversions and playback builds go through
 * RunBeside, outside the busy state; conversions share one LibreOffice instance that an idle timer
 * shuts down.
 */
#include "jobservice.h"

#include "comm/controlcommands.h"
#include "comm/discovery.h"
#include "comm/gencomm.h"
#include "comm/sendjournal.h"
#include "edit/cardparams.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"
#include "play/playbuild.h"
#include "render/officeconvert.h"

#include <QTimer>

namespace quorlin {

// A non-negative waitMs replaces both the serial and the UDP wait. For example, 500 gives 500 for
// both and for the picture UDP wait, while -1 keeps the startup settings' waits and leaves
// PictureUdpWaitTime as CommSettings sets it.
CommSettings LinkSettingsFor(const Session& s, const LinkOverrides& o) {
    CommSettings ctx;
    const StartupSettings& st = s.settings;
    const int comWait = o.waitMs >= 0 ? o.waitMs : st.ComWaitTime;
    const int udpWait = o.waitMs >= 0 ? o.waitMs : st.UdpWaitTime;
    ctx.ComWaitTime = ctx.ConfiguredComWaitTime = comWait;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = udpWait;
    // A wait given is the wait of every answer, the pictures' included.
    if (o.waitMs >= 0)
        ctx.PictureUdpWaitTime = o.waitMs;
    ctx.ColorSetValue = st.ColorSetValue;
    ctx.SettingsFile = s.paths.SettingsFile();
    ctx.SerialDevice = o.serialDevice;
    ctx.Counters = o.counters;
    // The clock is replaced only when an override supplies one.
    if (o.now)
        ctx.Now = o.now;
    return ctx;
}

JobService::JobService(EditorController& editor, JobRunner::Mode mode, QObject* parent)
    : QObject(parent), editor_(editor), runner_(mode), journalFolder_(DefaultJournalFolder()),
      office_(std::make_shared<OfficeInstance>()), officeIdle_(new QTimer(this)) {
    connect(&runner_, &JobRunner::busyChanged, this, &JobService::busyChanged);
    connect(&runner_, &JobRunner::statusText, this, &JobService::statusText);
    connect(&runner_, &JobRunner::progressed, this, &JobService::progressed);
    connect(&runner_, &JobRunner::messageRequested, this, &JobService::messageRequested);
    // An idle LibreOffice holds memory the operator may want back.
    officeIdle_->setObjectName(QStringLiteral("OfficeIdle"));
    officeIdle_->setSingleShot(true);
    officeIdle_->setInterval(kOfficeIdleMs);
    // If the instance is not idle yet, the single-shot timer is restarted, so it retries every
    // kOfficeIdleMs until the shutdown succeeds or the timer is stopped.
    connect(officeIdle_, &QTimer::timeout, this, [this] {
        if (!office_->ShutdownIfIdle())
            officeIdle_->start();
    });
}

JobService::~JobService() {
    Shutdown();
}

void JobService::Shutdown() {
    // CancelAndWait runs on every call, since it does nothing without a thread. The rest runs
    // once, and shutDown_ also tells a table completion to drop its result.
    runner_.CancelAndWait();
    if (shutDown_)
        return;
    shutDown_ = true;
    officeIdle_->stop();
    CancelTable();
    // A conversion still running ends as cancelled; its thread keeps the
    // instance alive until it is done.
    office_->Close();
}

JobHooks JobService::HooksFor(JobControl& control) {
    JobHooks h;
    // When interrupt_ is set it is used instead of the JobControl's flag, so Cancel on the runner
    // no longer reaches the job.
    h.cancel = interrupt_ ? interrupt_ : &control.cancelFlag();
    // These hooks capture control by reference; HooksFor is only called inside the work, while
    // control is alive.
    h.status = [&control](const QString& t) { control.status(t); };
    h.progress = [&control](const JobProgress& p) { control.progress(p); };
    // Transfer reports are posted as calls, so transferred is emitted by the service on the
    // owner's thread.
    h.transfer = [this, &control](const SendProgress& p) {
        control.post([this, p] { emit transferred(p); });
    };
    return h;
}

bool JobService::Refuse(const QString& text) {
    emit refused(text);
    return false;
}

// Returns true when it refused, so callers can return at once; the busy text goes out through
// refused.
bool JobService::RefuseWhileBusy() {
    if (!runner_.busy())
        return false;
    Refuse(OwnLabel(session().Language, "job.busy"));
    return true;
}

// The merge runs inside editor_.Apply with an empty EditStep, and the callback always reports
// success. The outcome is passed out through the captured m.
MergeOutcome JobService::Merge(const std::function<MergeOutcome(Session&)>& merge) {
    MergeOutcome m;
    editor_.Apply(EditStep{}, [&](Session& live) {
        m = merge(live);
        return true;
    });
    return m;
}

// ---- Sends ---------------------------------------------------------------------

std::shared_ptr<SendJob> JobService::PrepareSend(SendKind kind, bool changedOnly,
                                                 std::function<void(const QString&)> journalNote) {
    // Pending edits are applied first, so the snapshot includes them.
    editor_.ApplyPendingEdits();
    const CommSettings ctx = LinkSettingsFor(session(), overrides_);
    auto job = std::make_shared<SendJob>(session(), ctx, kind);
    // Plain sends refresh the journals too, so that a later changed-only
    // send knows what the controller holds.
    job->SetJournal({journalFolder_, changedOnly, std::move(journalNote)});
    return job;
}

bool JobService::Start(const std::shared_ptr<SendJob>& job) {
    if (!job || RefuseWhileBusy())
        return false;
    emit sendStarting();
    // Several screens at once: a row for each, each with its own Cancel.
    if (!job->rows().isEmpty()) {
        // Row names are read from the job's own copy at the indexes in rows(), joined as "Lobby /
        // Left".
        QStringList names;
        const TProject& p = job->session().project;
        for (const ScreenSlot& at : job->rows())
            names.append(p.groups[at.group].GroupName + QStringLiteral(" / ") +
                         p.groups[at.group].screens[at.screen].ScrName);
        // The job goes with the names so the receiver can call CancelScreen on it by row.
        emit screenRowsStarted(names, job);
    }
    return runner_.Start(
        [this, job](JobControl& control) {
            JobHooks hooks = HooksFor(control);
            if (!job->rows().isEmpty())
                hooks.screens = [this, &control](const ScreenSendProgress& p) {
                    control.post([this, p] { emit screenProgressed(p); });
                };
            job->Run(hooks);
        },
        [this, job](bool) {
            // Recounted frame counts are no edit of the operator's.
            job->Merge(editor_.session());
            emit sendFinished(job);
        });
}

bool JobService::Send(SendKind kind, bool changedOnly) {
    // Checking here means no snapshot is taken while a job runs; Start checks again.
    if (RefuseWhileBusy())
        return false;
    return Start(PrepareSend(kind, changedOnly));
}

std::shared_ptr<UsbExportJob> JobService::PrepareUsbExport(UsbExportOptions options) {
    editor_.ApplyPendingEdits();
    const CommSettings ctx = LinkSettingsFor(session(), overrides_);
    auto job = std::make_shared<UsbExportJob>(session(), ctx, std::move(options));
    job->SetJournalFolder(journalFolder_);
    return job;
}

bool JobService::Start(const std::shared_ptr<UsbExportJob>& job) {
    if (!job || RefuseWhileBusy())
        return false;
    emit sendStarting();
    return runner_.Start([this, job](JobControl& control) { job->Run(HooksFor(control)); },
                         [this, job](bool) {
                             job->Merge(editor_.session());
                             emit usbExportFinished(job);
                         });
}

// ---- Controller commands -----------------------------------------------------------

std::shared_ptr<ControlJob> JobService::PrepareControl(const ControlRequest& request) {
    editor_.ApplyPendingEdits();
    if (request.kind == ControlKind::WriteParams) {
        // A value the controller does not take (a list left without a choice,
        // a file edited by hand) would land in another field's bits.
        const QStringList outside = CardParamsOutOfRange(request.card);
        // Every out-of-range field is named in one refusal, and no job is made.
        if (!outside.isEmpty()) {
            Refuse(OwnLabel(session().Language, "guard.cardRange")
                       .arg(outside.join(QStringLiteral(", "))));
            return nullptr;
        }
    }
    const CommSettings ctx = LinkSettingsFor(session(), overrides_);
    // The screen is found here, so that an empty selection sends nothing.
    std::shared_ptr<ControlJob> job = ControlJob::Prepare(editor_.session(), ctx, request);
    if (job)
        job->SetJournalFolder(journalFolder_);
    return job;
}

bool JobService::Start(const std::shared_ptr<ControlJob>& job) {
    if (!job || RefuseWhileBusy())
        return false;
    return runner_.Start([this, job](JobControl& control) { job->Run(HooksFor(control)); },
                         [this, job](bool) {
                             // The operator decides before the screen's size
                             // and its layout change to the card's.
                             if (sizeQuestion_)
                                 if (const auto sizes = job->SizeChange(session());
                                     sizes && !sizeQuestion_(sizes->first, sizes->second))
                                     job->KeepScreenSize();
                             // This merge goes through the service's Merge, so it is applied
                             // inside an editor step.
                             const MergeOutcome m =
                                 Merge([&job](Session& live) { return job->Merge(live); });
                             emit controlFinished(job, m);
                         });
}

bool JobService::Control(const ControlRequest& request) {
    if (RefuseWhileBusy())
        return false;
    return Start(PrepareControl(request));
}

// ---- Discovery ----------------------------------------------------------------------

std::shared_ptr<DiscoveryJob> JobService::PrepareDiscovery(const DiscoveryAsk& ask) {
    editor_.ApplyPendingEdits();
    const CommSettings ctx = LinkSettingsFor(session(), overrides_);
    DiscoverySearch search;
    search.network = ask.network;
    search.text = ask.text;
    search.range = ask.range;
    search.firstAddress = ask.firstAddress;
    search.lastAddress = ask.lastAddress;
    search.interfaceName = ask.interfaceName;
    // A negative localPort means the current screen's port, or 11024 when there is no current
    // screen.
    if (ask.localPort >= 0) {
        search.localPort = ask.localPort;
    } else {
        const TScrParam* scr = session().CurrentScreen();
        search.localPort = scr ? scr->SendParam.ScrPort : 11024;
    }
    if (!ask.network) {
        // The devices are looked up once, here, for the whole search; a
        // number the settings file maps to no device is left out.
        const IniDocument settings = ReadPortSettings(ctx.SettingsFile);
        // With allPorts, every listed port comes first. The numbered ports and the named devices
        // follow, in that order.
        if (ask.allPorts)
            for (const ComPortEntry& e : ListComPorts(ctx.SettingsFile))
                search.ports.append({e.number, e.device});
        for (int n : ask.portNumbers) {
            const QString device = ComPortDevice(n, settings);
            if (!device.isEmpty())
                search.ports.append({n, device});
        }
        for (const QString& device : ask.devices)
            search.ports.append({0, device});
        // With no port to try, the search is refused before any job exists.
        if (search.ports.isEmpty()) {
            Refuse(session().labels.Text(Lan::LanCheckscrstr, 11).trimmed());
            return nullptr;
        }
    }
    return std::make_shared<DiscoveryJob>(session(), ctx, std::move(search));
}

bool JobService::Start(const std::shared_ptr<DiscoveryJob>& job) {
    if (!job || RefuseWhileBusy())
        return false;
    return runner_.Start(
        [this, job](JobControl& control) {
            job->Run(HooksFor(control), [this, &control](const QString& line) {
                // Each answer is posted to the owner's thread as discoveryFound while the scan
                // goes on.
                control.post([this, line] { emit discoveryFound(line); });
            });
        },
        [this, job](bool) { emit discoveryFinished(job); });
}

bool JobService::Discover(const DiscoveryAsk& ask) {
    if (RefuseWhileBusy())
        return false;
    return Start(PrepareDiscovery(ask));
}

// ---- Changes that talk to no controller -------------------------------------------------

bool JobService::TakeDiscoveryResult(const QString& line, bool network) {
    const Session& s = session();
    const TScrParam* scr = s.CurrentScreen();
    if (!scr)
        return false;
    // The line is applied to a copy of the current screen's link settings. A line it does not take
    // changes nothing and returns false.
    TScrSendParam send = scr->SendParam;
    if (!quorlin::TakeDiscoveryResult(send, line, network))
        return false;
    const ScreenRef ref = ScreenRefOf(s, s.cursor.CurGroup, s.cursor.CurScreen);
    // The screen is found again by id inside the edit step; if it is gone, the step changes
    // nothing.
    Merge([&](Session& live) {
        MergeOutcome m;
        int gi = -1, si = -1;
        if (FindScreen(live, ref, &gi, &si)) {
            live.project.groups[gi].screens[si].SendParam = send;
            m.changed = true;
        }
        return m;
    });
    return true;
}

CommandOutcome JobService::SetColorThreshold(const QString& text) {
    // Runs at once on the caller's thread, outside the runner, with status going straight to
    // statusText.
    CommContext ctx;
    ctx.settings() = LinkSettingsFor(session(), overrides_);
    return quorlin::SetColorThreshold(editor_.session(), ctx, text,
                                      [this](const QString& t) { emit statusText(t); });
}

// ---- Work beside the controller job --------------------------------------------------

void JobService::ConvertTable(const QString& path, std::function<void(const TableJob&)> done) {
    // Each conversion gets its own flag, and tableCancel_ points to the latest, so CancelTable
    // stops only that one. The completion clears tableCancel_ only while it still holds this
    // conversion's flag.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    tableCancel_ = cancel;
    // The idle timer stays stopped while a conversion runs and is started again when it ends.
    officeIdle_->stop();
    OfficeOptions options;
    options.cancel = cancel.get();
    options.instance = office_.get();
    auto job = std::make_shared<TableJob>(path, options);
    // The thread keeps LibreOffice's owner alive until the conversion ends.
    std::shared_ptr<OfficeInstance> office = office_;
    runner_.RunBeside(
        this, [job, cancel, office] { job->Run(); },
        [this, job, cancel, done = std::move(done)] {
            if (tableCancel_ == cancel)
                tableCancel_.reset();
            // Shut down meanwhile: nobody is there for the outcome.
            if (shutDown_)
                return;
            officeIdle_->start();
            if (done)
                done(*job);
        });
}

TablePicture JobService::DrawTable(const QString& path) {
    // Runs in the caller without the shared instance; interrupt_ is its cancel flag and may be
    // null.
    OfficeOptions options;
    options.cancel = interrupt_;
    TableJob job(path, options);
    job.Run();
    return job.result();
}

void JobService::CancelTable() {
    if (tableCancel_)
        *tableCancel_ = true;
}

void JobService::BuildPlayback(int group, int screen, QObject* owner,
                               std::function<void(PlayData&)> done) {
    editor_.ApplyPendingEdits();
    // The copy is taken after pending edits. done gets the result by reference on the thread of
    // owner (or of this service) and is skipped when that object is gone before the build ends.
    auto job = std::make_shared<PlaybackBuildJob>(session(), group, screen);
    runner_.RunBeside(
        owner ? owner : this, [job] { job->Run(); },
        [job, done = std::move(done)] {
            if (done)
                done(job->result());
        });
}

} // namespace quorlin
