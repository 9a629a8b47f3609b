#include "app/PasswordStore.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <utility>

namespace velloran::app {
namespace {

// The Secret Service answers in milliseconds; a store that is still starting gets some slack.
constexpr int kWaitMs = 10000;

// Runs the job and waits for it; false when it did not finish in time (it then deletes itself
// whenever it does).
bool Run(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a plain file in place of the store
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    job->start();
    // No clicks or keys while waiting: the window's commands are not re-entered.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) job->setAutoDelete(true);
    return finished;
}

}  // namespace

PasswordStore::PasswordStore(QString service) : m_service(std::move(service)) {}

QString PasswordStore::Key(const QString& server, const QString& database,
                           const QString& user) {
    const QString db = database.trimmed();
    const QString host = server.trimmed();
    return user.trimmed() + QLatin1Char('@') + (host.isEmpty() ? db : host + QLatin1Char(':') + db);
}

QString PasswordStore::AnyDatabaseKey(const QString& user) {
    return user.trimmed() + QStringLiteral("@*");
}

std::optional<QString> PasswordStore::read(const QString& key) {
    if (!m_reachable) return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!Run(job)) {
        m_reachable = false;
        return std::nullopt;
    }
    std::unique_ptr<QKeychain::ReadPasswordJob> owned(job);
    if (job->error() == QKeychain::NoError) return job->textData();
    if (job->error() != QKeychain::EntryNotFound) m_reachable = false;
    return std::nullopt;
}

bool PasswordStore::write(const QString& key, const QString& password) {
    if (!m_reachable) return false;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(password);
    if (!Run(job)) {
        m_reachable = false;
        return false;
    }
    std::unique_ptr<QKeychain::WritePasswordJob> owned(job);
    if (job->error() != QKeychain::NoError) m_reachable = false;
    return m_reachable;
}

bool PasswordStore::remove(const QString& key) {
    if (!m_reachable) return false;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!Run(job)) {
        m_reachable = false;
        return false;
    }
    std::unique_ptr<QKeychain::DeletePasswordJob> owned(job);
    return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

}  // namespace velloran::app
