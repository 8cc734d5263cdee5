#pragma once

#include "comm/discovery.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "edit/cardparams.h"
#include "play/playdata.h"
#include "render/tabletopicture.h"

#include "model/session.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace quorlin {

// Controller jobs as values. A job is prepared on the owner's thread from
// the live session (it copies what it needs), runs anywhere without touching
// the live session, and is merged back on the owner's thread. JobService
// (jobservice.h) prepares, runs and merges them for every front end.
//
// A job remembers the group and screen it was started for by their identity,
// so that its result lands in that screen whatever the operator selected,
// moved or deleted meanwhile.

struct ScreenRef {
    std::uint64_t group = 0;
    std::uint64_t screen = 0;
    QString screenName; // for the message when the screen is gone
};
ScreenRef ScreenRefOf(const Session& s, int group, int screen);
// The live indexes of the screen; false when it is no longer there.
bool FindScreen(const Session& live, const ScreenRef& ref, int* group, int* screen);

// How a job reports while it runs; every member may be empty.
struct JobHooks {
    const std::atomic<bool>* cancel = nullptr;
    StatusCallback status;
    ProgressCallback transfer;    // after every picture and clock set
    JobProgressCallback progress; // the same, as counts for a progress bar
    MessageCallback message;      // refusals, for a message box
    // A group or all-groups send: each screen's state, by its row (SendJob::rows).
    ScreenProgressCallback screens;
};

// What merging a result did to the live session.
struct MergeOutcome {
    bool screenGone = false; // the job's screen was deleted meanwhile
    bool changed = false;    // the live project was changed (one undo step)
    bool cardParams = false; // card parameters were stored: trees and group size follow
    GroupSizeFollow groupSize;
    QString status; // when not empty, the status bar shows this
};

// ---- Sends ---------------------------------------------------------------------

class SendJob {
public:
    SendJob(const Session& live, const CommSettings& settings, SendKind kind);
    // The controllers' send journals and whether only changes go out; without
    // this call no journal is read or written.
    void SetJournal(JournalSettings settings) { snap_->journal = std::move(settings); }
    void Run(const JobHooks& hooks);
    // The recounted frame counts go into the groups that were sent.
    MergeOutcome Merge(Session& live) const;

    const SendJobResult& result() const { return result_; }
    // The job's own copy (the command line prints estimates from it).
    Session& session() { return snap_->session; }
    CommContext& comm() { return snap_->comm; }

    // The screens a group or all-groups send goes to, one row each, in the
    // order its progress names them; empty for the other kinds.
    const QList<ScreenSlot>& rows() const { return rows_; }
    // Stops the send to that row's screen at its next frame or datagram; the
    // others go on. Any thread.
    void CancelScreen(int row);

private:
    std::unique_ptr<SendSnapshot> snap_;
    SendKind kind_;
    SendJobResult result_;
    QList<ScreenSlot> rows_;
    std::unique_ptr<ScreenCancelFlags> screenCancel_;
};

class UsbExportJob {
public:
    // The folder is chosen before the job runs (options.folder).
    UsbExportJob(const Session& live, const CommSettings& settings, UsbExportOptions options);
    // Where the send journals live: the exported screen's are voided.
    void SetJournalFolder(const QString& folder) { snap_->journal.folder = folder; }
    void Run(const JobHooks& hooks);
    MergeOutcome Merge(Session& live) const;

    const UsbExportOutcome& outcome() const { return outcome_; }
    const QStringList& sendStatus() const { return sendStatus_; }
    const QStringList& messages() const { return messages_; }

private:
    std::unique_ptr<SendSnapshot> snap_;
    UsbExportOptions options_;
    UsbExportOutcome outcome_;
    QStringList sendStatus_, messages_;
};

// ---- Controller commands -----------------------------------------------------------

enum class ControlKind {
    PowerOn,
    PowerOff,
    Time,
    Schedule,
    Brightness,
    Network,
    ReadParams,
    WriteParams
};

struct ControlRequest {
    ControlRequest() = default;
    // A request is named by its kind ({ControlKind::Time}); the rest is filled
    // in as the kind needs.
    ControlRequest(ControlKind k) : kind(k) {} // NOLINT(google-explicit-constructor)

    ControlKind kind = ControlKind::PowerOn;
    int adjustSeconds = 0;                                              // Time
    int onHour = 0, onMinute = 0, offHour = 0, offMinute = 0, rule = 0; // Schedule
    int level = 0;                                                      // Brightness
    NetworkChange change;                                               // Network
    // WriteParams: the card parameters the block is built from and the
    // display type; the screen stores both once the controller took them.
    TScrCardParam card;
    int cardType = 0;
};

class ControlJob {
public:
    // The job for the current screen (the group's first when none is current,
    // which moves the live cursor as the commands always did); nullptr when
    // there is no screen.
    static std::unique_ptr<ControlJob> Prepare(Session& live, const CommSettings& settings,
                                               const ControlRequest& request);
    // Where the send journals live: a parameter write or new network
    // settings void the screen's.
    void SetJournalFolder(const QString& folder) { snap_->journal.folder = folder; }
    // A parameter block read whose screen size differs from the live
    // screen's: {the screen's width and height, the card's}; nothing
    // otherwise.
    std::optional<std::pair<QSize, QSize>> SizeChange(const Session& live) const;
    // The read block is stored without its screen size.
    void KeepScreenSize() { keepSize_ = true; }
    void Run(const JobHooks& hooks);
    // What the command stored in its screen (schedule, brightness, network
    // settings) goes into the live screen unless the operator changed that
    // screen's link meanwhile; a parameter block read is decoded and stored,
    // a written one stored, in that screen.
    MergeOutcome Merge(Session& live) const;

    const CommandOutcome& outcome() const { return outcome_; }
    ControlKind kind() const { return request_.kind; }
    // ReadParams: the 18-byte block the controller answered.
    const QByteArray& block() const { return block_; }
    const ScreenRef& screen() const { return ref_; }
    // The job's own copy of the session (its screen as the command left it).
    const Session& session() const { return snap_->session; }
    const CommContext& comm() const { return snap_->comm; }

private:
    ControlJob() = default;
    std::unique_ptr<SendSnapshot> snap_;
    ControlRequest request_;
    ScreenRef ref_;
    TScrSendParam before_;
    CommandOutcome outcome_;
    QByteArray block_;
    bool keepSize_ = false;
};

// ---- Discovery ----------------------------------------------------------------------

struct DiscoverySearch {
    bool network = false;
    // Serial: the ports to try in order (number and device), and the address range.
    QList<SerialScanPort> ports;
    int firstAddress = 1;
    int lastAddress = 10;
    // Network: one address, or the first three parts of a /24 range.
    QString text;
    bool range = false;
    int localPort = 11024;
    QString interfaceName;
};

class DiscoveryJob {
public:
    DiscoveryJob(const Session& live, const CommSettings& settings, DiscoverySearch request);
    // `found` gets every answering controller as it is found.
    void Run(const JobHooks& hooks, const FoundCallback& found);

    const NetworkScanOutcome& outcome() const { return outcome_; }
    int count() const { return count_; }
    const DiscoverySearch& search() const { return request_; }

private:
    std::unique_ptr<SendSnapshot> snap_;
    DiscoverySearch request_;
    NetworkScanOutcome outcome_;
    int count_ = 0;
};

// ---- Off the controller: a workbook drawn, a programme built for playback ----------

class TableJob {
public:
    // `options` say how LibreOffice is reached: the window hands its kept
    // instance and its Cancel flag, the command line the defaults.
    explicit TableJob(QString path, OfficeOptions options = {});
    void Run();
    const QString& path() const { return path_; }
    const TablePicture& result() const { return result_; }

private:
    QString path_;
    OfficeOptions options_;
    TablePicture result_;
};

class PlaybackBuildJob {
public:
    PlaybackBuildJob(const Session& live, int group, int screen);
    void Run();
    PlayData& result() { return result_; }

private:
    std::unique_ptr<Session> copy_;
    int group_, screen_, threshold_;
    PlayData result_;
};

} // namespace quorlin
