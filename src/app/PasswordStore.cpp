#include "app/PasswordStore.h"

#include <qt6keychain/keychain.h>
#include <QTimer>
#include <memory>
#include <utility>

namespace velloran::app {
namespace {

// The Secret Service answers in milliseconds; a store that is still starting gets some slack.
constexpr int kWaitMs = 10000;

// Starts the job; `finished` runs once, with true when the job ended in time and false when it
// did not (the job then deletes itself whenever it ends). Nothing runs once context is gone.
void Run(QKeychain::Job* job, QObject* context, std::function<void(bool)> finished) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a plain file in place of the store
    auto once = std::make_shared<std::function<void(bool)>>(std::move(finished));
    auto timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, once] {
        const auto f = std::exchange(*once, nullptr);
        if (!f) return;  // too late: the job deletes itself
        f(true);
        job->deleteLater();
    });
    QObject::connect(timer, &QTimer::timeout, context, [job, once] {
        job->setAutoDelete(true);
        if (const auto f = std::exchange(*once, nullptr)) f(false);
    });
    // Without a context the job would outlive the answer's receiver; it ends the same way.
    QObject::connect(context, &QObject::destroyed, job, [job] { job->setAutoDelete(true); });
    timer->start(kWaitMs);
    job->start();
}

}  // namespace

PasswordStore::PasswordStore(QString service)
    : m_service(std::move(service)), m_reachable(std::make_shared<bool>(true)) {}

QString PasswordStore::Key(const QString& server, const QString& database,
                           const QString& user) {
    const QString db = database.trimmed();
    const QString host = server.trimmed();
    return user.trimmed() + QLatin1Char('@') + (host.isEmpty() ? db : host + QLatin1Char(':') + db);
}

QString PasswordStore::AnyDatabaseKey(const QString& user) {
    return user.trimmed() + QStringLiteral("@*");
}

void PasswordStore::read(const QString& key, QObject* context,
                         std::function<void(std::optional<QString>)> done) {
    if (!*m_reachable) return done(std::nullopt);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    Run(job, context, [job, reachable = m_reachable, done = std::move(done)](bool inTime) {
        if (!inTime) {
            *reachable = false;
            return done(std::nullopt);
        }
        if (job->error() == QKeychain::NoError) return done(job->textData());
        if (job->error() != QKeychain::EntryNotFound) *reachable = false;
        done(std::nullopt);
    });
}

void PasswordStore::write(const QString& key, const QString& password, QObject* context,
                          std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!*m_reachable) return done(false);
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(password);
    Run(job, context, [job, reachable = m_reachable, done = std::move(done)](bool inTime) {
        if (!inTime || job->error() != QKeychain::NoError) *reachable = false;
        done(*reachable);
    });
}

void PasswordStore::remove(const QString& key, QObject* context, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!*m_reachable) return done(false);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    Run(job, context, [job, reachable = m_reachable, done = std::move(done)](bool inTime) {
        if (!inTime) *reachable = false;
        done(inTime && (job->error() == QKeychain::NoError ||
                        job->error() == QKeychain::EntryNotFound));
    });
}

}  // namespace velloran::app
