/*
 * Runs one controller job at a time on a thread of its own and hands its status, progress,
 * messages and posted functions back to the runner's thread through queued calls. Start refuses
 * while a thread exists and gives the work a JobControl shared with the runner, whose cancel flag
 * Cancel sets. When the thread finishes, Finished deletes it, clears the busy state and calls the
 * completion with whether the job was cancelled. CancelAndWait, which the destructor also runs,
 * waits for the work and drops the completion. RunBeside starts separate work that is not tracked,
 * whose completion runs on the owner's thread only while the owner lives.
 */
#include "jobrunner.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace quorlin {

void JobControl::status(const QString& text) {
    JobRunner* r = runner_;
    // With the runner as context and a queued call, the lambda runs on the runner's thread, so the
    // signal is emitted there; the text is copied into it.
    QMetaObject::invokeMethod(
        r, [r, text] { emit r->statusText(text); }, Qt::QueuedConnection);
}

void JobControl::progress(const JobProgress& p) {
    JobRunner* r = runner_;
    QMetaObject::invokeMethod(
        r, [r, p] { emit r->progressed(p); }, Qt::QueuedConnection);
}

void JobControl::message(const QString& text) {
    JobRunner* r = runner_;
    QMetaObject::invokeMethod(
        r, [r, text] { emit r->messageRequested(text); }, Qt::QueuedConnection);
}

void JobControl::post(std::function<void()> f) {
    // f runs later on the runner's thread, after anything posted before it.
    QMetaObject::invokeMethod(runner_, std::move(f), Qt::QueuedConnection);
}

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner() {
    CancelAndWait();
}

bool JobRunner::Start(Work work, Done done) {
    // A thread that is running or whose end is not yet handled makes Start return false; the new
    // work is not run and its completion is not kept.
    if (thread_)
        return false;
    // Each job gets a new control, so a cancel of the previous job does not carry over.
    control_ = std::make_shared<JobControl>();
    control_->runner_ = this;
    done_ = std::move(done);
    std::shared_ptr<JobControl> control = control_;
    // The thread holds its own share of the control, so the control lives as long as the work,
    // whatever the runner resets.
    thread_ = QThread::create([work = std::move(work), control] { work(*control); });
    thread_->setObjectName(QStringLiteral("ControllerJob"));
    // Queued: the texts the worker posted before it ended arrive first.
    connect(thread_, &QThread::finished, this, &JobRunner::Finished, Qt::QueuedConnection);
    // busyChanged(true) comes before the thread starts, so it always comes before the matching
    // false.
    emit busyChanged(true);
    thread_->start();
    return true;
}

void JobRunner::RunBeside(QObject* owner, std::function<void()> work, std::function<void()> done) {
    QThread* worker = QThread::create(std::move(work));
    worker->setObjectName(QStringLiteral("BesideJob"));
    QPointer<QObject> alive(owner);
    QObject::connect(worker, &QThread::finished, owner, [worker, alive, done = std::move(done)] {
        worker->deleteLater();
        // alive is null once the owner is destroyed, and done is then skipped.
        if (alive && done)
            done();
    });
    worker->start();
}

void JobRunner::Cancel() {
    // Cancel only sets the flag; the work ends when it checks it.
    if (control_)
        control_->cancel_ = true;
}

void JobRunner::CancelAndWait() {
    if (!thread_)
        return;
    Cancel();
    // Blocks the calling thread until the work returns.
    thread_->wait();
    // The window is going away: the completion is not delivered.
    delete thread_;
    thread_ = nullptr;
    control_.reset();
    done_ = {};
}

void JobRunner::Finished() {
    // After CancelAndWait thread_ is null, so a queued finished signal from that thread does
    // nothing.
    if (!thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const bool cancelled = control_ && control_->cancelled();
    control_.reset();
    // The completion is taken out and the runner cleared before it is called, so done can Start
    // the next job.
    Done done = std::move(done_);
    done_ = {};
    emit busyChanged(false);
    if (done)
        done(cancelled);
}

} // namespace quorlin
