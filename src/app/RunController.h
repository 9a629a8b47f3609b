#pragma once

#include "session/Cancellation.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace velloran::app {

// How a job ended: cancelled, failed with a message, or neither. abandoned: the job did not
// end when asked (a call blocked in the client library); its worker runs on detached and
// whatever it used must be given up.
struct RunOutcome {
    bool cancelled = false;
    bool abandoned = false;
    QString failure;
};

// RunController is the window's one way to wait: it runs one job at a time on a worker
// thread, so that the window keeps handling events, and finishes it through a callback on the
// window's thread. cancel() stops the job at its next checkpoint; a job that does not get
// there within a moment (a blocked attachment or query, which nothing interrupts) is given up:
// done comes at once and the worker goes on detached, keeping alive what it captured. A job
// with a deadline is given up the same way when the deadline passes, with its failure text.
// Progress the job reports arrives as progressed() on the window's thread.
class RunController : public QObject {
    Q_OBJECT
public:
    // How long a cancelled job may take to reach its checkpoint before it is given up.
    static constexpr std::chrono::milliseconds kGrace{300};

    explicit RunController(QObject* parent = nullptr);
    // Gives up a running job without waiting for it.
    ~RunController() override;

    // Starts job on a new worker thread; done gets the outcome afterwards. One job at a time:
    // the caller starts the next one only after done.
    void start(std::function<void()> job, std::function<void(const RunOutcome&)> done);
    // As start, and when `deadline` passes without a report from the job it is given up with
    // `failure`.
    void start(std::function<void()> job, std::function<void(const RunOutcome&)> done,
               std::chrono::milliseconds deadline, const QString& failure);
    bool isRunning() const { return m_job != nullptr; }
    // Asks the running job to stop at its next checkpoint, and gives it up when it does not.
    void cancel();
    // Gives up the running job at once; done is not called.
    void abandon();

    // For the job, on its worker: throws session::RunCancelled after cancel() or once the job
    // was given up. Touches no controller, which may be gone by then.
    static void checkpoint();
    // For the job, on its worker: the objects done of total and the one now in work. Reports
    // that come faster than the window takes them are merged: it gets the latest.
    static void report(int done, int total, const QString& current);

    // Workers given up and still running, in the whole process: a program that ends with
    // some ends without waiting for them (see main).
    static int detachedWorkers();

signals:
    void progressed(int done, int total, const QString& current);

private:
    struct Job;
    void finish(const std::shared_ptr<Job>& job);
    void giveUp(const std::shared_ptr<Job>& job, RunOutcome outcome);

    std::shared_ptr<Job> m_job;
    QTimer* m_watchdog;
    std::function<void(const RunOutcome&)> m_done;
};

}  // namespace velloran::app
