/*
 * Sends groups to all their screens at once. Each group's frames are recounted once, every screen
 * gets its own link and a slot in one shared PictureCache, and screens are sorted into lanes by
 * Link::Lane; screens with an empty lane are held back as one final lane. Up to kMaxSendLanes
 * threads take whole lanes and send each lane's screens in order through sendRow, each thread on
 * its own Session copy. One mutex serialises every callback, and after the joins the rows are
 * merged in screen order.
 */
#include "parallelsend.h"

#include "commcontext.h"
#include "link.h"
#include "picturecache.h"
#include "transmission.h"
#include "udpportshare.h"

#include "render/pictodata.h"

#include <QMap>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlin {

namespace {

// Per-screen state. While the lanes run, only the thread sending the screen writes it; the merge
// reads it after the joins. started tells a screen stopped mid-send from one a cancel kept from
// starting.
struct Row {
    ScreenSlot at;
    QString screenName;
    int cacheSlot = -1;
    int result = 0;
    bool started = false;
    QStringList lines;
    QStringList messages;
    CommFailure failure;
    JournalOutcome journal;
    // Opened before the lanes start: its lane is what it cannot share.
    std::unique_ptr<Link> link;
};

// A null Cancel pointer means the send cannot be cancelled as a whole.
bool AllCancelled(const CommContext& ctx) {
    return ctx.Cancel && ctx.Cancel->load(std::memory_order_relaxed);
}

} // namespace

// Group indexes outside the project are skipped. Example: groups {1, 7} in a project of three
// groups, where group 1 has two screens, give the rows (1,0) and (1,1).
QList<ScreenSlot> ScreensOfGroups(const Session& s, const QList<int>& groups) {
    QList<ScreenSlot> rows;
    for (int g : groups)
        if (g >= 0 && g < s.project.groups.size())
            for (int i = 0; i < s.project.groups[g].ScrCount(); ++i)
                rows.append({g, i});
    return rows;
}

int SendScreensAtOnce(SendEnv& env, const QList<int>& groups) {
    Session& s = env.session;
    CommContext& ctx = env.comm;

    // The frames are counted once, here, before any lane reads the groups.
    const RenderContext rc = RenderContextFor(s, ctx);
    QMap<int, QStringList> cuts;
    for (int g : groups)
        if (g >= 0 && g < s.project.groups.size())
            RecountFrames(rc, s.project.groups[g], &cuts[g]);

    const QList<ScreenSlot> targets = ScreensOfGroups(s, groups);
    // Sized once and never resized, so the Row references the lane threads hold stay valid.
    std::vector<Row> rows(targets.size());
    PictureCache cache;
    // values() returns the lanes sorted by their key.
    QMap<QString, QList<int>> laneRows; // in screen order within a lane
    QList<int> broadcastRows;
    for (int r = 0; r < targets.size(); ++r) {
        const TScrParam& scr = s.project.groups[targets[r].group].screens[targets[r].screen];
        Row& row = rows[r];
        row.at = targets[r];
        row.screenName = scr.ScrName;
        row.cacheSlot =
            cache.AddScreen(targets[r].group, ScreenPlanes(scr), ScreenLayoutSelector(scr));
        // Every link is opened here, on the calling thread, because its Lane decides which thread
        // sends the screen.
        row.link = OpenLink(scr, ctx);
        // Broadcast destinations are answered by any controller, so they go
        // last, alone.
        const QString lane = row.link->Lane();
        (lane.isEmpty() ? broadcastRows : laneRows[lane]).append(r);
    }
    QList<QList<int>> lanes = laneRows.values();

    // Serialises every call back to the caller from the lane threads: screen progress, status,
    // progress and journal notes.
    std::mutex reportMutex;
    // The row is read outside the lock; only the thread sending it writes it.
    auto report = [&](const Row& row, int r, ScreenSendState state, int picture, int total,
                      qint64 bytes) {
        if (!env.screenProgress)
            return;
        ScreenSendProgress p;
        p.row = r;
        p.group = row.at.group;
        p.screen = row.at.screen;
        p.screenName = row.screenName;
        p.picture = picture;
        p.total = total;
        p.bytes = bytes;
        p.state = state;
        p.result = row.result;
        p.journal = row.journal;
        p.failure = row.failure;
        const std::lock_guard<std::mutex> lock(reportMutex);
        env.screenProgress(p);
    };
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        report(rows[r], r, ScreenSendState::Waiting, 0, 0, 0);

    const auto ports = std::make_shared<UdpPortShare>();
    auto sendRow = [&](Session& laneSession, int r) {
        Row& row = rows[r];
        if (AllCancelled(ctx)) {
            // As a send of one screen after another, nothing more starts.
            row.result = kResultCancelled;
            // Releases what the cache holds for this screen, so no picture waits for a taker that
            // never comes.
            cache.Finish(row.cacheSlot);
            report(row, r, ScreenSendState::Cancelled, 0, 0, 0);
            return;
        }
        // A screen stopped above keeps started false, and the merge counts only started screens as
        // cancelled one by one.
        row.started = true;
        report(row, r, ScreenSendState::Sending, 0, 0, 0);
        // A fresh context per screen keeps LastFailure per screen, while the cancel flag and the
        // port share stay common.
        CommContext c;
        CopyLinkSettings(c, ctx);
        c.PortSettings = ctx.PortSettings;
        c.Cancel = ctx.Cancel;
        // The per-screen cancel flag is taken by row index, and only when the caller's list
        // reaches this row.
        if (env.screenCancel && r < static_cast<int>(env.screenCancel->size()))
            c.ScreenCancel = &(*env.screenCancel)[r];
        c.UdpPorts = ports;
        const SharedPictures pictures{&cache, row.cacheSlot};
        int picture = 0, total = 0;
        qint64 bytes = 0;
        SendEnv e(
            laneSession, c,
            [&](const QString& text) {
                const std::lock_guard<std::mutex> lock(reportMutex);
                if (env.status)
                    env.status(text);
            },
            [&](const SendProgress& p) {
                picture = p.number;
                total = p.total;
                bytes = p.sentBytes;
                {
                    const std::lock_guard<std::mutex> lock(reportMutex);
                    if (env.progress)
                        env.progress(p);
                }
                report(row, r, ScreenSendState::Sending, picture, total, bytes);
            },
            [&row](const QString& m) { row.messages.append(m); });
        e.framesCounted = true;
        e.pictures = &pictures;
        // Each screen's journal is its controller's own: screens of one
        // controller share a lane, so no two threads write one journal.
        e.journal = env.journal;
        if (env.journal.note)
            e.journal.note = [&](const QString& text) {
                const std::lock_guard<std::mutex> lock(reportMutex);
                env.journal.note(text);
            };
        // The lines of items cut to their frame budget come first, as the
        // screen's own count gives them.
        e.sendStatus = cuts.value(row.at.group);
        row.result = SendScreen(e, *row.link, row.at.group, row.at.screen);
        // Runs whatever the result, so a failed screen releases its pictures too.
        cache.Finish(row.cacheSlot);
        row.lines = e.sendStatus;
        row.failure = c.LastFailure;
        row.journal = e.journalOutcome;
        const ScreenSendState state = row.result == 0                  ? ScreenSendState::Done
                                      : row.result == kResultCancelled ? ScreenSendState::Cancelled
                                                                       : ScreenSendState::Failed;
        report(row, r, state, picture, total, bytes);
    };

    // Each lane reads its own copy of the session: the copies share the
    // records and none of them is changed while the lanes run.
    auto runLanes = [&](const QList<QList<int>>& work) {
        // Capped by both the lane count and kMaxSendLanes; with no lanes no thread starts.
        // Example: with 20 lanes, 16 threads start and the last four lanes go to whichever threads
        // finish first.
        const int threads = std::min<int>(static_cast<int>(work.size()), kMaxSendLanes);
        // One copy per thread, not per lane: a thread reuses its copy for every lane it takes.
        std::vector<Session> copies(threads, s);
        std::atomic<int> next{0};
        auto worker = [&](Session& laneSession) {
            // next++ is an atomic fetch-add, so each lane index goes to exactly one thread.
            for (int l = next++; l < work.size(); l = next++)
                for (int r : work[l])
                    sendRow(laneSession, r);
        };
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(worker, std::ref(copies[t]));
        for (std::thread& t : pool)
            t.join();
    };
    runLanes(lanes);
    // Broadcast screens start only after every addressed lane has joined, and go as one lane on
    // one thread.
    if (!broadcastRows.isEmpty())
        runLanes({broadcastRows});

    // first keeps the earliest negative result in screen order that is not a cancel.
    int first = 0;
    bool screenCancelled = false;
    for (const Row& row : rows) {
        env.journalOutcome.Add(row.journal);
        for (const QString& line : row.lines)
            env.sendStatus.append(line);
        for (const QString& m : row.messages)
            if (env.message)
                env.message(m);
        // A cancel that kept a screen from starting is no failure; one that stopped a started
        // screen is.
        if (row.result == kResultCancelled) {
            screenCancelled = screenCancelled || row.started;
            continue;
        }
        // The failure details come from the same row, so ctx.LastFailure matches the returned
        // result.
        if (row.result < 0 && first == 0) {
            first = row.result;
            ctx.LastFailure = row.failure;
        }
    }
    if (env.refreshPanels && !rows.empty())
        env.refreshPanels();
    // A whole-send cancel takes precedence over any screen's failure.
    if (AllCancelled(ctx)) {
        ctx.LastFailure = {FailureKind::Cancelled};
        return kResultCancelled;
    }
    // When per-screen cancels are the only failures, the result is -1 with a Cancelled failure.
    if (first == 0 && screenCancelled) {
        ctx.LastFailure = {FailureKind::Cancelled};
        return -1;
    }
    return first;
}

} // namespace quorlin
