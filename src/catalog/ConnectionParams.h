#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace velloran::catalog {

// Seconds an attachment waits for a server to answer before it fails.
constexpr int kDefaultConnectTimeout = 15;

// ConnectionParams are the connection values, as the window's fields give them
// (untrimmed), in the order SetConnectionParams takes them.
struct ConnectionParams {
    QString database;  // "server:path"; an empty server (leading ':') opens the file locally
    QString userName;
    uint8_t dialect = 3;
    QString charset;
    QString password;
    // The path in the bytes the user gave, where those are no valid text (a file name from
    // the command line); empty: the path's text in the file system's encoding.
    QByteArray pathBytes;
    int connectTimeout = kDefaultConnectTimeout;  // seconds; 0: the client's own wait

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
// Velloran defaults file; empty when the file does not set it.
QString DefaultPassword();

// Converts the dialect field's text to its number; throws Error when it is not an integer.
uint8_t DialectFromText(const QString& text);

}  // namespace velloran::catalog
