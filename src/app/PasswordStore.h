#pragma once

#include <QString>
#include <optional>

namespace velloran::app {

// PasswordStore keeps connection passwords in the desktop's secret store (the Secret Service,
// through QtKeychain), one entry per server, database and user, under the given service name.
// Each call waits for the store, at most a few seconds; a store that does not answer counts as
// missing.
class PasswordStore {
public:
    explicit PasswordStore(QString service);

    // The entry name of a connection: user@server:database as Firebird writes it.
    static QString Key(const QString& server, const QString& database, const QString& user);
    // The entry of a password an older version kept for the user with no database named.
    static QString AnyDatabaseKey(const QString& user);

    // The password kept under the key; nullopt when none is kept or there is no store.
    std::optional<QString> read(const QString& key);
    // Keeps the password under the key; false when there is no store.
    bool write(const QString& key, const QString& password);
    // Removes the entry; true when it is gone (or was never there).
    bool remove(const QString& key);
    // False once a call found no store that answers.
    bool reachable() const { return m_reachable; }

private:
    QString m_service;
    bool m_reachable = true;
};

}  // namespace velloran::app
