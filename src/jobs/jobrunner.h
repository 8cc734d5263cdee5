#pragma once

#include "comm/transmission.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace quorlin {

// The worker's side of a job: it asks whether the operator cancelled, and
// posts texts and progress, which reach the owner through its event loop
// (or at once when the runner runs its jobs inline).
class JobControl {
public:
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& cancelFlag() const { return cancel_; }
    void status(const QString& text);
    void progress(const JobProgress& p);
    void message(const QString& text);
    // Runs `f` on the owner's thread (results found as the job goes).
    void post(std::function<void()> f);

private:
    friend class JobRunner;
    std::atomic<bool> cancel_{false};
    class JobRunner* runner_ = nullptr;
};

// Runs one controller job at a time: sends, USB export, control commands
// and discovery. The work gets a JobControl and must touch only what it was
// given (a snapshot of the session); `done` runs afterwards on the owner's
// thread. A second job is refused, never queued.
//
// Threaded (the window, the resident service): the work runs on a worker
// thread and the owner's event loop stays free. Inline (the command line):
// the work runs in Start itself, and what it posts arrives at once.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobControl&)>;
    using Done = std::function<void(bool cancelled)>;
    enum class Mode { Threaded, Inline };

    explicit JobRunner(Mode mode = Mode::Threaded, QObject* parent = nullptr);
    ~JobRunner() override;

    Mode mode() const { return mode_; }
    bool busy() const { return thread_ != nullptr || inlineBusy_; }
    // False when a job is running already; nothing is started then.
    bool Start(Work work, Done done = {});
    // Asks the running job to stop at its next frame, datagram or probe.
    void Cancel();
    // A flag that Cancel sets for the running job (an inline job is
    // cancelled from a signal handler through it); null when none runs.
    const std::atomic<bool>* cancelFlag() const;
    // Cancels and waits for the worker (the owner is going away).
    void CancelAndWait();

    // Work that talks to no controller (a workbook drawn, a programme
    // rendered for playback) runs beside the controller job, without its
    // busy state: `work` on a thread of its own, then `done` on the thread of
    // `owner`, unless `owner` is gone by then. Inline: both at once.
    void RunBeside(QObject* owner, std::function<void()> work, std::function<void()> done);

signals:
    void busyChanged(bool busy);
    void statusText(const QString& text);
    void progressed(const JobProgress& progress);
    void messageRequested(const QString& text);

private:
    void Finished();

    Mode mode_;
    QThread* thread_ = nullptr;
    bool inlineBusy_ = false;
    std::shared_ptr<JobControl> control_;
    Done done_;
};

} // namespace quorlin
