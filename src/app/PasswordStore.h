#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace velloran::app {

// PasswordStore keeps connection passwords in the desktop's secret store (the Secret Service,
// through QtKeychain), one entry per server, database and user, under the given service name.
// Every call returns at once; its answer comes later on the caller's thread, while the event
// loop runs (QtKeychain's own jobs, no thread of their own and no loop that waits). A store that
// has not answered within a few seconds counts as missing.
class PasswordStore {
public:
    explicit PasswordStore(QString service);

    // The entry name of a connection: user@server:database as Firebird writes it.
    static QString Key(const QString& server, const QString& database, const QString& user);
    // The entry of a password an older version kept for the user with no database named.
    static QString AnyDatabaseKey(const QString& user);

    // Reads the password kept under the key; `done` gets nullopt when none is kept or there
    // is no store. `context` going away first drops the answer.
    void read(const QString& key, QObject* context,
              std::function<void(std::optional<QString>)> done);
    // Keeps the password under the key; `done` (if any) gets false when there is no store.
    void write(const QString& key, const QString& password, QObject* context,
               std::function<void(bool)> done = {});
    // Removes the entry; `done` gets true when it is gone (or was never there).
    void remove(const QString& key, QObject* context, std::function<void(bool)> done = {});
    // False once a call found no store that answers.
    bool reachable() const { return *m_reachable; }

private:
    QString m_service;
    std::shared_ptr<bool> m_reachable;
};

}  // namespace velloran::app
