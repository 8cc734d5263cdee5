/*
 * Runs controller jobs on a worker QThread or inline in the caller, and carries their status,
 * progress and posted calls back to the runner's thread. Start makes a fresh JobControl that the
 * runner and the work share. JobControl's calls go through Deliver. In threaded mode the worker's
 * finished signal reaches Finished queued, and Finished waits for the thread, deletes it and calls
 * done. CancelAndWait drops done instead. RunBeside starts separate threads that never count as
 * busy.
 */
#include "jobrunner.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace quorlin {

namespace {

// Delivers `f` on the runner's thread: queued from a worker, at once inline.
template <typename F> void Deliver(JobRunner* r, F&& f) {
    // Inline, the caller is already on the runner's thread, so f runs now. Otherwise a queued
    // invokeMethod runs it in r's event loop, in the order posted.
    if (r->mode() == JobRunner::Mode::Inline)
        f();
    else
        QMetaObject::invokeMethod(r, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

void JobControl::status(const QString& text) {
    // The runner is copied out and the text captured by value, so the queued call does not touch
    // this JobControl, which is freed once the worker's QThread is deleted.
    JobRunner* r = runner_;
    Deliver(r, [r, text] { emit r->statusText(text); });
}

void JobControl::progress(const JobProgress& p) {
    JobRunner* r = runner_;
    Deliver(r, [r, p] { emit r->progressed(p); });
}

void JobControl::message(const QString& text) {
    JobRunner* r = runner_;
    Deliver(r, [r, text] { emit r->messageRequested(text); });
}

void JobControl::post(std::function<void()> f) {
    Deliver(runner_, std::move(f));
}

JobRunner::JobRunner(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {}

JobRunner::~JobRunner() {
    CancelAndWait();
}

bool JobRunner::Start(Work work, Done done) {
    if (busy())
        return false;
    control_ = std::make_shared<JobControl>();
    control_->runner_ = this;
    // This local copy keeps the JobControl alive after control_ is reset: for the inline done call
    // and, captured by the thread's lambda, for the worker.
    std::shared_ptr<JobControl> control = control_;
    if (mode_ == Mode::Inline) {
        inlineBusy_ = true;
        emit busyChanged(true);
        work(*control);
        inlineBusy_ = false;
        control_.reset();
        emit busyChanged(false);
        if (done)
            done(control->cancelled());
        return true;
    }
    done_ = std::move(done);
    thread_ = QThread::create([work = std::move(work), control] { work(*control); });
    thread_->setObjectName(QStringLiteral("ControllerJob"));
    // Queued: the texts the worker posted before it ended arrive first.
    connect(thread_, &QThread::finished, this, &JobRunner::Finished, Qt::QueuedConnection);
    emit busyChanged(true);
    thread_->start();
    return true;
}

void JobRunner::RunBeside(QObject* owner, std::function<void()> work, std::function<void()> done) {
    if (mode_ == Mode::Inline) {
        work();
        if (done)
            done();
        return;
    }
    QThread* worker = QThread::create(std::move(work));
    worker->setObjectName(QStringLiteral("BesideJob"));
    QPointer<QObject> alive(owner);
    QObject::connect(worker, &QThread::finished, owner, [worker, alive, done = std::move(done)] {
        worker->deleteLater();
        if (alive && done)
            done();
    });
    worker->start();
}

void JobRunner::Cancel() {
    if (control_)
        control_->cancel_ = true;
}

const std::atomic<bool>* JobRunner::cancelFlag() const {
    return control_ ? &control_->cancel_ : nullptr;
}

void JobRunner::CancelAndWait() {
    if (!thread_)
        return;
    Cancel();
    thread_->wait();
    // The owner is going away: the completion is not delivered.
    delete thread_;
    thread_ = nullptr;
    control_.reset();
    done_ = {};
}

void JobRunner::Finished() {
    // CancelAndWait may already have deleted the thread while this queued call was pending; then
    // nothing is left to do.
    if (!thread_)
        return;
    // finished is emitted just before the thread ends, so wait makes sure the work has returned
    // before the QThread is deleted.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const bool cancelled = control_ && control_->cancelled();
    control_.reset();
    // thread_ is cleared and done_ moved out before done runs. As a result busy() is false, and
    // done may start the next job without overwriting the callback being run.
    Done done = std::move(done_);
    done_ = {};
    emit busyChanged(false);
    if (done)
        done(cancelled);
}

} // namespace quorlin
