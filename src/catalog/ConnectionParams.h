#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace velloran::catalog {

// ConnectionParams are the connection values, as the window's fields give them
// (untrimmed), in the order SetConnectionParams takes them.
struct ConnectionParams {
    QString database;  // "server:path"; an empty server (leading ':') opens the file locally
    QString userName;
    uint8_t dialect = 3;
    QString charset;
    QString password;

    // Server part (before the first ':') and path part (after it) of the database string.
    QString server() const;
    QString path() const;
};

// SetConnectionParams builds the parameter set from the five values.
ConnectionParams SetConnectionParams(const QString& database, const QString& userName,
                                     uint8_t dialect, const QString& charset,
                                     const QString& password);

// The database string "%s:%s" of server and path, neither trimmed.
QString DatabaseString(const QString& server, const QString& path);

// The program's default password setting: "DefaultPassword" in the user's
// Velloran defaults file, shipped as "quartzfog" when the file does not set it.
QString DefaultPassword();

// Converts the dialect field's text to its number; throws Error when it is not an integer.
uint8_t DialectFromText(const QString& text);

}  // namespace velloran::catalog
