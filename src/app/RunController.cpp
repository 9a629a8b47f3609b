#include "app/RunController.h"

#include "common/Error.h"

#include <QThread>
#include <QTimer>

namespace velloran::app {

RunController::RunController(QObject* parent) : QObject(parent) {}

RunController::~RunController() {
    stopAndWait();
}

void RunController::start(std::function<void()> job,
                          std::function<void(const RunOutcome&)> done) {
    m_cancel.lower();
    m_outcome = RunOutcome();
    m_done = std::move(done);
    // The outcome is written by the worker and read here only after it has ended.
    m_thread = QThread::create([this, job = std::move(job)] {
        try {
            job();
        } catch (const session::RunCancelled&) {
            m_outcome.cancelled = true;
        } catch (const velloran::Error& e) {
            m_outcome.failure = e.message();
        } catch (const std::exception& e) {
            m_outcome.failure = QString::fromLocal8Bit(e.what());
        }
    });
    connect(m_thread, &QThread::finished, this, &RunController::finish, Qt::QueuedConnection);
    // Started from the event loop: a Cancel given before then stops the job at its first
    // checkpoint, whatever the speed of the machine.
    QThread* thread = m_thread;
    QTimer::singleShot(0, thread, [thread] { thread->start(); });
}

// An event per report made a burst of fast objects (hundreds of triggers in some ten
// milliseconds) hold the window for as long as it took to show each in turn.
void RunController::report(int done, int total, const QString& current) {
    {
        const std::lock_guard<std::mutex> lock(m_reportMutex);
        m_report = {done, total, current};
    }
    if (m_reportPosted.exchange(true)) return;  // the event on its way takes this one
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reportPosted = false;  // before the read: a later report posts again
            Report latest;
            {
                const std::lock_guard<std::mutex> lock(m_reportMutex);
                latest = m_report;
            }
            emit progressed(latest.done, latest.total, latest.current);
        },
        Qt::QueuedConnection);
}

void RunController::finish() {
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // done may start the next job, which resets the members.
    const auto done = std::move(m_done);
    const RunOutcome outcome = m_outcome;
    m_done = nullptr;
    if (done) done(outcome);
}

void RunController::stopAndWait() {
    if (!m_thread) return;
    cancel();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_done = nullptr;
}

}  // namespace velloran::app
