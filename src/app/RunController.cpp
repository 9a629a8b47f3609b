#include "app/RunController.h"

#include "common/Error.h"

#include <QPointer>
#include <QTimer>
#include <thread>

namespace velloran::app {

namespace {
std::atomic<int> g_detached{0};
}

// What the worker and the window share: the worker keeps it alive after the window gave the
// job up, and reaches the window only while `owner` is set.
struct RunController::Job {
    session::CancelFlag cancel;
    std::mutex mutex;  // guards owner and the report
    RunController* owner = nullptr;
    bool detached = false;
    RunOutcome outcome;  // written by the worker before it posts the end
    int done = 0, total = 0;
    QString current;
    std::atomic<bool> reportPosted{false};
};

namespace {
// The job the calling worker runs, for checkpoint() and report() from inside it.
thread_local std::shared_ptr<void> t_job;
}  // namespace

RunController::RunController(QObject* parent) : QObject(parent), m_watchdog(new QTimer(this)) {
    m_watchdog->setSingleShot(true);
}

RunController::~RunController() {
    abandon();
}

void RunController::start(std::function<void()> job,
                          std::function<void(const RunOutcome&)> done) {
    start(std::move(job), std::move(done), std::chrono::milliseconds(0), QString());
}

void RunController::start(std::function<void()> job, std::function<void(const RunOutcome&)> done,
                          std::chrono::milliseconds deadline, const QString& failure) {
    auto state = std::make_shared<Job>();
    state->owner = this;
    m_job = state;
    m_done = std::move(done);
    m_watchdog->disconnect();
    m_watchdog->stop();
    if (deadline.count() > 0) {
        connect(m_watchdog, &QTimer::timeout, this, [this, state, failure] {
            if (m_job != state) return;
            RunOutcome outcome;
            outcome.failure = failure;
            giveUp(state, outcome);
        });
        m_watchdog->start(deadline);
    }
    // Started from the event loop: a Cancel given before then stops the job at its first
    // checkpoint, whatever the speed of the machine.
    QTimer::singleShot(0, this, [this, state, job = std::move(job)]() mutable {
        if (m_job != state) return;
        std::thread([state, job = std::move(job)] {
            t_job = state;
            RunOutcome outcome;
            try {
                job();
            } catch (const session::RunCancelled&) {
                outcome.cancelled = true;
            } catch (const velloran::Error& e) {
                outcome.failure = e.message();
            } catch (const std::exception& e) {
                outcome.failure = QString::fromLocal8Bit(e.what());
            }
            t_job.reset();
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->outcome = outcome;
            if (state->owner)
                QMetaObject::invokeMethod(
                    state->owner, [owner = state->owner, state] { owner->finish(state); },
                    Qt::QueuedConnection);
            if (state->detached) --g_detached;
        }).detach();
    });
}

void RunController::finish(const std::shared_ptr<Job>& job) {
    if (m_job != job) return;
    m_job.reset();
    m_watchdog->stop();
    const auto done = std::move(m_done);  // done may start the next job
    m_done = nullptr;
    RunOutcome outcome;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->owner = nullptr;
        outcome = job->outcome;
    }
    if (done) done(outcome);
}

void RunController::giveUp(const std::shared_ptr<Job>& job, RunOutcome outcome) {
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        if (!job->owner) return;  // it ended meanwhile
        job->owner = nullptr;
        job->detached = true;
        ++g_detached;
    }
    job->cancel.raise();
    m_job.reset();
    m_watchdog->stop();
    outcome.abandoned = true;
    const auto done = std::move(m_done);
    m_done = nullptr;
    if (done) done(outcome);
}

void RunController::cancel() {
    const std::shared_ptr<Job> job = m_job;
    if (!job) return;
    job->cancel.raise();
    QTimer::singleShot(kGrace, this, [this, job] {
        if (m_job != job) return;
        RunOutcome outcome;
        outcome.cancelled = true;
        giveUp(job, outcome);
    });
}

void RunController::abandon() {
    const std::shared_ptr<Job> job = m_job;
    if (!job) return;
    m_done = nullptr;
    giveUp(job, RunOutcome());
}

void RunController::checkpoint() {
    if (t_job) static_cast<Job*>(t_job.get())->cancel.check();
}

int RunController::detachedWorkers() {
    return g_detached.load();
}

// An event per report made a burst of fast objects (hundreds of triggers in some ten
// milliseconds) hold the window for as long as it took to show each in turn.
void RunController::report(int done, int total, const QString& current) {
    if (!t_job) return;
    const std::shared_ptr<Job> job = std::static_pointer_cast<Job>(t_job);
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->done = done;
    job->total = total;
    job->current = current;
    if (!job->owner || job->reportPosted.exchange(true)) return;  // the event on its way takes it
    QMetaObject::invokeMethod(
        job->owner,
        [owner = job->owner, job] {
            job->reportPosted = false;  // before the read: a later report posts again
            int d = 0, t = 0;
            QString c;
            {
                const std::lock_guard<std::mutex> lock(job->mutex);
                if (owner->m_job != job) return;
                d = job->done;
                t = job->total;
                c = job->current;
            }
            if (owner->m_watchdog->isActive()) owner->m_watchdog->start();  // it is alive
            emit owner->progressed(d, t, c);
        },
        Qt::QueuedConnection);
}

}  // namespace velloran::app
