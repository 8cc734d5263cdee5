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
// posts texts and progress, which reach the window through its event loop.
class JobControl {
public:
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& cancelFlag() const { return cancel_; }
    void status(const QString& text);
    void progress(const JobProgress& p);
    void message(const QString& text);
    // Runs `f` on the window's thread (results found as the job goes).
    void post(std::function<void()> f);

private:
    friend class JobRunner;
    std::atomic<bool> cancel_{false};
    class JobRunner* runner_ = nullptr;
};

// Runs one controller job at a time on a worker thread: sends, USB export,
// control commands and discovery. The work gets a JobControl and must touch
// only what it was given (a snapshot of the session); `done` runs afterwards
// on the window's thread. A second job is refused, never queued.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobControl&)>;
    using Done = std::function<void(bool cancelled)>;

    explicit JobRunner(QObject* parent = nullptr);
    ~JobRunner() override;

    bool busy() const { return thread_ != nullptr; }
    // False when a job is running already; nothing is started then.
    bool Start(Work work, Done done = {});
    // Asks the running job to stop at its next frame, datagram or probe.
    void Cancel();
    // Cancels and waits for the worker (the window is closing).
    void CancelAndWait();

    // Work that talks to no controller (a workbook drawn, a programme
    // rendered for playback) runs beside the controller job, without its
    // busy state: `work` on a thread of its own, then `done` on the thread of
    // `owner`, unless `owner` is gone by then.
    static void RunBeside(QObject* owner, std::function<void()> work, std::function<void()> done);

signals:
    void busyChanged(bool busy);
    void statusText(const QString& text);
    void progressed(const JobProgress& progress);
    void messageRequested(const QString& text);

private:
    void Finished();

    QThread* thread_ = nullptr;
    std::shared_ptr<JobControl> control_;
    Done done_;
};

} // namespace quorlin
