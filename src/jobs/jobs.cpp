/*
 * Defines the job values the job service runs. Each job copies what it needs from the live session
 * into a snapshot when built, runs against that copy with the given hooks, and later merges
 * results into the live session. ScreenRefOf records a screen by its group and screen ids, and
 * FindScreen turns those back into current indexes, so results land in the right screen after
 * moves. Each Run lends the hooks' cancel flag to the snapshot's link and clears it again at the
 * end.
 */
#include "jobs.h"

#include "comm/comsenddata.h"
#include "lang/ownlabels.h"
#include "play/playbuild.h"
#include "render/rendercontext.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace quorlin {
namespace {

// The name comes from the ref, because the live session no longer holds the screen.
QString GoneText(const Session& live, const ScreenRef& ref) {
    return OwnLabel(live.Language, "job.screenGone").arg(ref.screenName);
}

// The frame counts a send recounted, into the live groups it sent, wherever
// they are now.
void TakeFramesOfSentGroups(Session& live, const Session& sent) {
    // Groups are matched by id, not index, so a moved group still gets its counts. A sent group
    // deleted meanwhile matches nothing and is skipped.
    for (const TGroupParam& g : sent.project.groups)
        for (TGroupParam& lg : live.project.groups)
            if (lg.id.value() == g.id.value())
                TakeRecountedFrames(lg, g);
}

} // namespace

// Either index finding nothing (a group out of range, or screens.at giving no screen) returns the
// default ref with zero ids and no name.
ScreenRef ScreenRefOf(const Session& s, int group, int screen) {
    ScreenRef ref;
    const TGroupParam* g =
        group >= 0 && group < s.project.groups.size() ? &s.project.groups[group] : nullptr;
    const TScrParam* scr = g ? g->screens.at(screen) : nullptr;
    if (!scr)
        return ref;
    ref.group = g->id.value();
    ref.screen = scr->id.value();
    ref.screenName = scr->ScrName;
    return ref;
}

// Only the first group with the ref's id is searched: if its screens lack the screen id, the
// result is false without looking further. group and screen are written only on success.
bool FindScreen(const Session& live, const ScreenRef& ref, int* group, int* screen) {
    for (int g = 0; g < live.project.groups.size(); ++g) {
        const TGroupParam& grp = live.project.groups[g];
        if (grp.id.value() != ref.group)
            continue;
        for (int i = 0; i < grp.ScrCount(); ++i)
            if (grp.screens[i].id.value() == ref.screen) {
                *group = g;
                *screen = i;
                return true;
            }
        return false;
    }
    return false;
}

// ---- Sends ---------------------------------------------------------------------

SendJob::SendJob(const Session& live, const CommSettings& settings, SendKind kind)
    : snap_(TakeSendSnapshot(live, settings, nullptr)), kind_(kind),
      rows_(ScreensOfSend(snap_->session, kind)),
      screenCancel_(std::make_unique<ScreenCancelFlags>(rows_.size())) {}

void SendJob::CancelScreen(int row) {
    // Rows outside the flag array, which was sized to rows_ at construction, are ignored.
    if (row >= 0 && row < static_cast<int>(screenCancel_->size()))
        (*screenCancel_)[row] = true;
}

void SendJob::Run(const JobHooks& hooks) {
    // The cancel flag belongs to the caller, so it is lent to the snapshot's link only for this
    // run and cleared at the end.
    snap_->comm.Cancel = hooks.cancel;
    result_ = RunSendJob(*snap_, kind_, hooks.status, hooks.progress, hooks.transfer, hooks.screens,
                         screenCancel_.get());
    // Refusals collected in the result reach the message hook after the whole send, not while it
    // runs.
    if (hooks.message)
        for (const QString& m : std::as_const(result_.messages))
            hooks.message(m);
    snap_->comm.Cancel = nullptr;
}

MergeOutcome SendJob::Merge(Session& live) const {
    // Only frame counts are carried back; the default outcome reports no change and no status.
    TakeFramesOfSentGroups(live, snap_->session);
    return {};
}

UsbExportJob::UsbExportJob(const Session& live, const CommSettings& settings,
                           UsbExportOptions options)
    : snap_(TakeSendSnapshot(live, settings, nullptr)), options_(std::move(options)) {}

void UsbExportJob::Run(const JobHooks& hooks) {
    snap_->comm.Cancel = hooks.cancel;
    ProgressCallback transfer;
    // The combined callback is made only when a hook wants it; otherwise SendEnv gets an empty
    // one. It captures hooks by reference, which holds because env lives only inside Run.
    if (hooks.transfer || hooks.progress)
        transfer = [&hooks](const SendProgress& p) {
            if (hooks.transfer)
                hooks.transfer(p);
            if (hooks.progress) {
                // The same report as counts for a progress bar: the screen, the picture number out
                // of total, and the bytes sent.
                JobProgress j;
                j.screen = p.screen;
                j.picture = p.number;
                j.total = p.total;
                j.bytesSent = p.sentBytes;
                hooks.progress(j);
            }
        };
    SendEnv env(snap_->session, snap_->comm, hooks.status, transfer,
                [this, &hooks](const QString& m) {
                    // Messages are kept for messages() and also forwarded as they arrive.
                    messages_.append(m);
                    if (hooks.message)
                        hooks.message(m);
                });
    // The export files are no controller, but the card they are written for
    // will hold them: its journals are voided.
    env.journal = snap_->journal;
    // changedOnly is forced off whatever the snapshot's journal settings say, so the export is
    // never limited to changes.
    env.journal.changedOnly = false;
    outcome_ = ExportToUsb(env, options_);
    // SendEnv collects the status lines during the export; they are copied out once it ends.
    sendStatus_ = env.sendStatus;
    snap_->comm.Cancel = nullptr;
}

MergeOutcome UsbExportJob::Merge(Session& live) const {
    TakeFramesOfSentGroups(live, snap_->session);
    return {};
}

// ---- Controller commands -----------------------------------------------------------

std::unique_ptr<ControlJob> ControlJob::Prepare(Session& live, const CommSettings& settings,
                                                const ControlRequest& request) {
    // ScreenForCommand gets the live session mutably and may set the cursor. The ref below is
    // therefore read from the cursor after it.
    const TScrParam* scr = ScreenForCommand(live);
    if (!scr)
        return nullptr;
    std::unique_ptr<ControlJob> job(new ControlJob);
    job->snap_ = TakeSendSnapshot(live, settings, nullptr);
    job->request_ = request;
    job->ref_ = ScreenRefOf(live, live.cursor.CurGroup, live.cursor.CurScreen);
    // The link settings as prepared. Merge compares against them to tell whether the command, the
    // operator or both changed them.
    job->before_ = scr->SendParam;
    return job;
}

void ControlJob::Run(const JobHooks& hooks) {
    Session& s = snap_->session;
    CommContext& c = snap_->comm;
    c.Cancel = hooks.cancel;
    const StatusCallback& st = hooks.status;
    const ControlRequest& r = request_;
    // A parameter write or new network settings change what the card is:
    // the journals of every identity it had, and of the ones it has now,
    // describe it no longer. They go even when the command failed, since the
    // card may have taken part of it.
    const bool changesCard = r.kind == ControlKind::Network || r.kind == ControlKind::WriteParams;
    // The old identities are gathered before the command runs, while they still describe the card.
    // The guard adds the new ones after it, so both sets are voided.
    QStringList identities;
    // Without a journal folder nothing is gathered, and the empty list makes the guard do nothing.
    if (changesCard && !snap_->journal.folder.isEmpty())
        if (const TScrParam* scr = ScreenForCommand(s))
            identities = ControllerIdentities(*scr, c);
    // The scope guard runs on every exit from Run, after a failed command too. A journal that
    // cannot be voided is reported through the status hook.
    const auto voidJournals = qScopeGuard([&] {
        if (identities.isEmpty())
            return;
        if (const TScrParam* scr = ScreenForCommand(s))
            identities += ControllerIdentities(*scr, c);
        QString path, reason;
        if (!VoidJournals(snap_->journal.folder, identities, &path, &reason) && st)
            st(OwnLabel(s.Language, "journal.writeFailed").arg(path, reason));
    });
    switch (r.kind) {
    case ControlKind::PowerOn:
    case ControlKind::PowerOff:
        outcome_ = SwitchScreen(s, c, r.kind == ControlKind::PowerOn, st);
        break;
    case ControlKind::Time:
        outcome_ = SetScreenTime(s, c, r.adjustSeconds, st);
        break;
    case ControlKind::Schedule:
        outcome_ =
            SetScreenSchedule(s, c, r.onHour, r.onMinute, r.offHour, r.offMinute, r.rule, st);
        break;
    case ControlKind::Brightness:
        outcome_ = SetScreenBrightness(s, c, r.level, st);
        break;
    case ControlKind::Network:
        outcome_ = SetScreenNetwork(s, c, r.change, st);
        break;
    case ControlKind::ReadParams:
        // Only ReadParams fills block_; SizeChange and Merge decode it afterwards.
        outcome_ = ReadScreenParams(s, c, &block_, st);
        break;
    case ControlKind::WriteParams:
        outcome_ = WriteScreenParams(s, c, BuildParamBlock(r.card), st);
        break;
    }
    c.Cancel = nullptr;
}

// A value comes only from a successful read whose screen still exists and whose block decodes. For
// example, a live 128x32 screen and a card answering 96x16 give {128x32, 96x16}; equal sizes give
// nothing.
std::optional<std::pair<QSize, QSize>> ControlJob::SizeChange(const Session& live) const {
    int g = -1, i = -1;
    if (request_.kind != ControlKind::ReadParams || !outcome_.ok() ||
        !FindScreen(live, ref_, &g, &i))
        return std::nullopt;
    const std::optional<TScrCardParam> decoded = DecodeParamBlock(block_);
    if (!decoded)
        return std::nullopt;
    const TScrCardParam& now = live.project.groups[g].screens[i].CardParam;
    const QSize screen(now.ScrWidth, now.ScrHeight), card(decoded->ScrWidth, decoded->ScrHeight);
    if (screen == card)
        return std::nullopt;
    return std::pair(screen, card);
}

MergeOutcome ControlJob::Merge(Session& live) const {
    MergeOutcome out;
    int g = -1, i = -1;
    // A deleted screen ends the merge with screenGone set and the name in the status text.
    if (!FindScreen(live, ref_, &g, &i)) {
        out.screenGone = true;
        out.status = GoneText(live, ref_);
        return out;
    }
    TScrParam& target = live.project.groups[g].screens[i];
    // What the command stored in its screen; an operator who changed that
    // screen's link meanwhile wins.
    const TScrParam* after = snap_->session.CurrentScreen();
    // The command's link settings are taken only if they differ from before_ and the live screen
    // still holds before_. For example, if the operator changed the port meanwhile, target no
    // longer equals before_ and the live value stays.
    if (after && after->SendParam != before_ && target.SendParam == before_) {
        target.SendParam = after->SendParam;
        out.changed = true;
    }
    // Link settings are merged even after a failed command; card parameters are stored only after
    // success.
    if (!outcome_.ok())
        return out;
    if (request_.kind == ControlKind::ReadParams) {
        std::optional<TScrCardParam> decoded = DecodeParamBlock(block_);
        if (!decoded)
            return out;
        // With KeepScreenSize, the live width and height overwrite the card's, so the rest of the
        // block is stored without resizing the screen.
        if (keepSize_) {
            decoded->ScrWidth = target.CardParam.ScrWidth;
            decoded->ScrHeight = target.CardParam.ScrHeight;
        }
        out.groupSize = StoreReadCardParams(live, g, i, *decoded);
        out.changed = out.cardParams = true;
    } else if (request_.kind == ControlKind::WriteParams) {
        // A write stores the request's parameters and display type, not a read-back from the card.
        out.groupSize = StoreWrittenCardParams(live, g, i, request_.card, request_.cardType);
        out.changed = out.cardParams = true;
    }
    return out;
}

// ---- Discovery ----------------------------------------------------------------------

DiscoveryJob::DiscoveryJob(const Session& live, const CommSettings& settings,
                           DiscoverySearch request)
    : snap_(TakeSendSnapshot(live, settings, nullptr)), request_(std::move(request)) {}

void DiscoveryJob::Run(const JobHooks& hooks, const FoundCallback& found) {
    CommContext& ctx = snap_->comm;
    ctx.Cancel = hooks.cancel;
    // count_ counts every answer, serial or network, whether or not a found callback is set.
    const FoundCallback counted = [this, &found](const QString& line) {
        ++count_;
        if (found)
            found(line);
    };
    // With no flag in the hooks the check always reports not cancelled.
    const CancelCheck cancelled = [&hooks] {
        return hooks.cancel && hooks.cancel->load(std::memory_order_relaxed);
    };
    if (request_.network) {
        NetworkScanRequest r;
        r.text = request_.text;
        r.range = request_.range;
        r.localPort = request_.localPort;
        r.interfaceName = request_.interfaceName;
        r.found = counted;
        r.cancelled = cancelled;
        r.language = snap_->session.Language;
        outcome_ = ScanIpAddresses(ctx, snap_->session.labels, r);
    } else {
        // Ports are tried one after another in the given order, with cancellation checked between
        // ports and inside each scan. Only the network branch sets outcome_.
        for (const SerialScanPort& port : std::as_const(request_.ports)) {
            if (cancelled())
                break;
            ScanComPort(ctx, port, request_.firstAddress, request_.lastAddress, counted, cancelled);
        }
    }
    ctx.Cancel = nullptr;
}

// ---- Tables and playback ---------------------------------------------------------------

TableJob::TableJob(QString path, OfficeOptions options)
    : path_(QFileInfo(path).absoluteFilePath()), options_(std::move(options)) {}

void TableJob::Run() {
    // The path was made absolute in the constructor, so the working directory at run time does not
    // matter.
    result_ = MakeTablePicture(path_, options_);
}

// The whole session is copied, so the build reads nothing live while it runs elsewhere. The colour
// threshold is taken from the live settings here.
PlaybackBuildJob::PlaybackBuildJob(const Session& live, int group, int screen)
    : copy_(std::make_unique<Session>(live)), group_(group), screen_(screen),
      threshold_(live.settings.ColorSetValue) {}

void PlaybackBuildJob::Run() {
    result_ = BuildPlayData(*copy_, RenderContextOf(*copy_), group_, screen_, threshold_);
}

} // namespace quorlin
