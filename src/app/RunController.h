#pragma once

#include "session/Cancellation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class QThread;

namespace velloran::app {

// How a job ended: cancelled, failed with a message, or neither.
struct RunOutcome {
    bool cancelled = false;
    QString failure;
};

// RunController runs one job at a time on a worker thread, so that the window
// keeps handling events, and finishes it through a callback on the window's
// thread once the worker has ended. The job stops at its next checkpoint after
// cancel(); progress it reports arrives as progressed() on the window's thread.
class RunController : public QObject {
    Q_OBJECT
public:
    explicit RunController(QObject* parent = nullptr);
    // Cancels a running job and waits for its thread.
    ~RunController() override;

    // Starts job on a new worker thread; done gets the outcome afterwards. One job
    // at a time: the caller starts the next one only after done.
    void start(std::function<void()> job, std::function<void(const RunOutcome&)> done);
    bool isRunning() const { return m_thread != nullptr; }
    // Asks the running job to stop at its next checkpoint.
    void cancel() { m_cancel.raise(); }

    // For the job (any thread): throws session::RunCancelled after cancel().
    void checkpoint() const { m_cancel.check(); }
    // For the job (any thread): the objects done of total and the one now in work. Reports
    // that come faster than the window takes them are merged: it gets the latest.
    void report(int done, int total, const QString& current);
    // Cancels the running job and blocks until its thread has ended; done is not called.
    void stopAndWait();

signals:
    void progressed(int done, int total, const QString& current);

private:
    void finish();

    struct Report {
        int done = 0;
        int total = 0;
        QString current;
    };

    session::CancelFlag m_cancel;
    std::mutex m_reportMutex;
    Report m_report;              // the latest, not yet taken by the window
    std::atomic<bool> m_reportPosted{false};
    QThread* m_thread = nullptr;
    RunOutcome m_outcome;
    std::function<void(const RunOutcome&)> m_done;
};

}  // namespace velloran::app
