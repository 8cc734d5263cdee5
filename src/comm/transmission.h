#pragma once

#include "commcontext.h"
#include "controlcommands.h"
#include "link.h"
#include "picturecache.h"
#include "programmelist.h"
#include "screensend.h"
#include "sendestimate.h"
#include "sendjournal.h"

#include "model/session.h"
#include "render/rendercontext.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorlin {

// Sending a programme: every used frame of every item as a numbered picture,
// the clock sets, then the programme list, to one screen after another.
// Each screen's transfers go through the one link OpenLink chose for it;
// while an export runs that is the export files, which take the serial
// protocol's stream.

// A programme-list block does not fit one data frame (4091 bytes on the
// serial line and in the export files, 4093 on the network); nothing was sent.
inline constexpr int kListBlockTooLong = -9001;

struct SendProgress {
    QString screen;
    int number = 0; // picture or clock set number
    int total = 0;  // the group's picture total
    bool clockSet = false;
    qint64 bytes = 0;     // what this transfer put on the wire
    qint64 sentBytes = 0; // the screen's bytes so far, this transfer included
    int result = 0;       // the transfer's result
    int group = -1;       // indexes of the screen being sent
    int screenIndex = -1;
    const Link* link = nullptr; // the screen's link, during the callback
    bool unchanged = false;     // left out: the controller holds these bytes
};
using ProgressCallback = std::function<void(const SendProgress&)>;
using MessageCallback = std::function<void(const QString&)>;

// What a send works with besides the indexes: the session, the link
// settings, the front end's callbacks and the send-status list.
struct SendEnv {
    SendEnv(Session& s, CommContext& c, StatusCallback st = {}, ProgressCallback pr = {},
            MessageCallback m = {}, std::function<void()> apply = {},
            std::function<void()> refresh = {}, QStringList lines = {})
        : session(s), comm(c), status(std::move(st)), progress(std::move(pr)),
          message(std::move(m)), applyPendingEdits(std::move(apply)),
          refreshPanels(std::move(refresh)), sendStatus(std::move(lines)) {}

    Session& session;
    CommContext& comm;
    // The status bar; the window processes pending messages in it.
    StatusCallback status;
    // After every picture and clock set transfer.
    ProgressCallback progress;
    // Refusals, shown in a message box.
    MessageCallback message;
    // Applies the text editor's pending text before a send from the window.
    std::function<void()> applyPendingEdits;
    // Refreshes the editor panels after a list transfer.
    std::function<void()> refreshPanels;
    // The send-status list: one line per failed screen.
    QStringList sendStatus;
    // The controllers' send journals, and the one of the screen being sent.
    JournalSettings journal;
    ScreenJournal* screenJournal = nullptr;
    // What the changed-only sends of the screens sent and left out.
    JournalOutcome journalOutcome;

    // A send to several screens at once (SendGroup, SendAllGroups): each
    // screen's state as it changes, from the lanes' threads one call at a
    // time, and one Cancel per screen by row (may be null).
    ScreenProgressCallback screenProgress;
    const ScreenCancelFlags* screenCancel = nullptr;
    // Set for each screen of such a send: the frames were counted once for
    // all screens, and the pictures come from the shared cache.
    bool framesCounted = false;
    const SharedPictures* pictures = nullptr;
};

// The render context of a send: the session's, the send's clock, and its cancel flag.
RenderContext RenderContextFor(const Session& s, const CommContext& ctx);

// Stores every item's frame count - 1 in txtPageCount, as its renderer counts it.
// Frames beyond what one item may cost are left out; `cuts` receives a
// sentence for each item cut.
void RecountFrames(const RenderContext& rc, TGroupParam& g, QStringList* cuts = nullptr);

// 0 when the group may be sent to `screen` (-1: every screen of it), or -1
// after a message: an area width that is not a multiple of 8, or a screen
// whose card size differs from the group size.
int CheckGroupForSend(SendEnv& env, int group, int screen);

// The number of `frame` (PictureNumbers::kClockSetFrame: the item's clock
// set) by the group's counting order; T when nothing matches.
int PictureNumber(const TGroupParam& g, int page, int frame, int item, int area);

// The picture SendPicture converts: the frame rendered, with the clock
// fields drawn into frame 0 of an area's first item. Indexes must be valid.
QImage RenderSendPicture(const RenderContext& rc, const TGroupParam& g, int page, int area,
                         int item, int frame);
// The records of an item's clock set in sending order: digital fields, then
// analogue ones, each in slot order.
QList<QByteArray> ItemClockRecords(const Session& s, const TItemParam& item, int firstPicture);
// The colour planes (ScrColorSign + 1) and the LED data layout of a screen.
int ScreenPlanes(const TScrParam& screen);
int ScreenLayoutSelector(const TScrParam& screen);

// One frame of one item: rendered, with the clock fields drawn into frame 0
// of an area's first item, converted for the screen's controller and
// transferred. 0 (also for item types that send nothing) or the transfer's
// negative result; -1 for an index that names nothing; kResultUnchanged when
// a changed-only send's journal shows the controller holds these bytes.
int SendPicture(SendEnv& env, Link& link, const PictureNumbers& numbers, int group, int screen,
                int frame, int item, int area, int page);
// The clock records of one item, digital fields first, with frame numbers 1,
// 2, ...; 0 for an item without clock fields; kResultUnchanged as above.
int SendClockSet(SendEnv& env, Link& link, const PictureNumbers& numbers, int group, int screen,
                 int item, int area, int page);
// The programme list with the stored frame counts; -1 for a screen index
// below 0, kListBlockTooLong after a message.
int SendList(SendEnv& env, Link& link, int group, int screen);
// The same on a link opened for this one transfer.
int SendList(SendEnv& env, int group, int screen);
// Recounts the frames, opens the screen's link once, then sends pictures,
// clock sets and list. A failure ends the screen's send and adds its line to
// the send-status list.
int SendScreen(SendEnv& env, int group, int screen);
// The same on a link opened already.
int SendScreen(SendEnv& env, Link& link, int group, int screen);
// Every screen of the group, all at once (SendScreensAtOnce; the export
// files take one screen after another); a failing screen does not stop the
// others. The first negative result, or 0.
int SendGroup(SendEnv& env, int group);

// The send commands of the window, on the selection cursor. `ran` is false
// when there is no current group; a refused check gives code -1 and no
// status (its message went to env.message).
CommandOutcome SendCurrentScreen(SendEnv& env);
CommandOutcome SendCurrentGroup(SendEnv& env);
CommandOutcome SendAllGroups(SendEnv& env);
// Only the programme list of the current screen, with the stored frame counts.
CommandOutcome SendPlan(SendEnv& env);

SendEstimate EstimateSend(const Session& s, const Link& link, int group, int screen, bool listOnly);
// The same on the screen's link, chosen for this estimate.
SendEstimate EstimateSend(const Session& s, const CommContext& ctx, int group, int screen,
                          bool listOnly);

// ---------------------------------------------------------------------------
// Sends as jobs for a worker thread.
//
// The window takes a snapshot on its own thread (after applying pending
// edits) and hands it to the worker, which renders and sends from the copies
// alone: edits made meanwhile cannot change what is sent or race with it.
// Rendering into QImage with QPainter is safe off the GUI thread. The
// window's Cancel sets the flag the snapshot's comm.Cancel points to; the
// send stops before the next frame or datagram with kResultCancelled.

struct SendSnapshot {
    Session session;  // the project, cursor, labels and settings, copied
    CommContext comm; // the link settings, copied; Cancel set by the job owner
    JournalSettings journal;
};
// Built in place (a CommContext is not copied whole), so it comes by pointer.
std::unique_ptr<SendSnapshot> TakeSendSnapshot(const Session& live, const CommSettings& settings,
                                               const std::atomic<bool>* cancel);

enum class SendKind { Screen, Group, AllGroups, Plan };

struct JobProgress {
    QString screen;
    int screenIndex = 0;   // 1-based count of screens started so far in this job
    int screenCount = 0;   // screens the job sends
    int picture = 0;       // picture or clock set number n of
    int total = 0;         // the picture total T
    qint64 bytesSent = 0;  // this screen's bytes so far
    qint64 bytesTotal = 0; // this screen's estimated bytes
    // The send's time left at the rate measured so far (MeasuredMsLeft): this
    // screen's, or all screens' when several are sent at once; -1 while unknown.
    qint64 msLeft = -1;
};
using JobProgressCallback = std::function<void(const JobProgress&)>;

struct SendJobResult {
    CommandOutcome outcome;
    bool cancelled = false;
    QStringList sendStatus; // the send-status lines, one per failed screen
    QStringList messages;   // refusals for a message box
    CommFailure failure;    // the first failure's reason
    JournalOutcome journal; // what changed-only sends sent and left out
};

// Runs the send on the snapshot (the snapshot's project receives the
// recounted frame counts). `status` gets the status-bar texts.
// `transfer` gets every picture and clock set as the send reports it.
// A group or all-groups send reports each screen to `screens` and takes one
// Cancel per screen from `screenCancel` (rows as ScreensOfSend lists them).
SendJobResult RunSendJob(SendSnapshot& snap, SendKind kind, const StatusCallback& status,
                         const JobProgressCallback& progress, const ProgressCallback& transfer = {},
                         const ScreenProgressCallback& screens = {},
                         const ScreenCancelFlags* screenCancel = nullptr);
// The rows of a group or all-groups send: the screens it goes to, in order;
// empty for the other kinds.
QList<ScreenSlot> ScreensOfSend(const Session& s, SendKind kind);

// Copies the recounted frame counts of a sent project into the live one,
// item by item where the live project still has that item.
void TakeRecountedFrames(TProject& live, const TProject& sent);
// The same for one group.
void TakeRecountedFrames(TGroupParam& live, const TGroupParam& sent);

} // namespace quorlin
