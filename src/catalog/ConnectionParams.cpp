/*
 * Splits a database string at its first colon, builds the connection values, and reads the dialect
 * and the default password.
 */
#include "catalog/ConnectionParams.h"

#include "common/Error.h"

#include <QSettings>

namespace velloran::catalog {

QString ConnectionParams::server() const {
    // Only the first colon counts: "host/3050:/data/a.fdb" gives server "host/3050" and path
    // "/data/a.fdb"; without a colon the whole string is the path and the server is empty.
    const int colon = database.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : database.left(colon);
}

QString ConnectionParams::path() const {
    const int colon = database.indexOf(QLatin1Char(':'));
    return colon < 0 ? database : database.mid(colon + 1);
}

ConnectionParams SetConnectionParams(const QString& database, const QString& userName,
                                     uint8_t dialect, const QString& charset,
                                     const QString& password) {
    ConnectionParams p;
    p.database = database;
    p.userName = userName;
    p.dialect = dialect;
    p.charset = charset;
    p.password = password;
    return p;
}

QString DatabaseString(const QString& server, const QString& path) {
    return QStringLiteral("%1:%2").arg(server, path);
}

QString DefaultPassword() {
    // No password is built into the program: one shipped with it would be every user's.
    const QSettings defaults(QSettings::IniFormat, QSettings::UserScope,
                             QStringLiteral(VELLORAN_COMPANY_NAME), QStringLiteral("defaults"));
    // Read from an INI file in the user's scope, named by the company and "defaults"; a missing
    // key gives an empty string.
    return defaults.value(QStringLiteral("DefaultPassword")).toString();
}

uint8_t DialectFromText(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // An empty field throws too, as an empty text is no integer.
    if (!ok) throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<uint8_t>(value);
}

}  // namespace velloran::catalog
