#pragma once

#include "catalog/ConnectionParams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::cli {

// A mistake on the command line; help: --help was asked for (usage on standard
// output, status 0).
struct UsageError {
    QString message;
    bool help = false;
};

// ConnectionOptions say how to reach one database and which descriptions file to
// read with it: the options that documenting, diff and coverage share.
struct ConnectionOptions {
    QString database;
    QByteArray databaseBytes;  // as given, for the engine
    QString server;
    QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    QString charset = QStringLiteral("UTF8");
    QString dialect = QStringLiteral("3");
    QString descriptions;
    int connectTimeout = catalog::kDefaultConnectTimeout;
};

// CommandLine walks the program's arguments as bytes, so that a file name reaches
// the engine unchanged.
class CommandLine {
public:
    explicit CommandLine(std::vector<QByteArray> raw) : m_raw(std::move(raw)) {}
    // The arguments after a subcommand: raw is the whole command line, raw[1] the
    // subcommand's name.
    static CommandLine OfSubcommand(const std::vector<QByteArray>& raw) {
        return CommandLine(std::vector<QByteArray>(raw.begin() + 1, raw.end()));
    }

    // Moves to the next argument; false at the end. An option ("--x") given twice
    // is a usage error, except those in repeatable.
    bool next(const QStringList& repeatable = {});
    // next() for a subcommand, where --help or -h asks for its help (a UsageError).
    bool nextOrHelp();
    // The current argument, decoded, and as given.
    const QString& arg() const { return m_arg; }
    const QByteArray& bytes() const { return m_raw[size_t(m_index)]; }
    // Takes the current option's value; an option in its place means it is missing.
    QString value(const QString& missing = QStringLiteral(" needs a value"));

    // If the current argument is a connection option spelt prefix + name ("--server",
    // "--new-server"), takes its value into o, notes the name in given and returns
    // true. --database is one only when withDatabase.
    bool takeConnectionOption(const QString& prefix, ConnectionOptions& o, bool withDatabase,
                              QStringList* given = nullptr);

private:
    std::vector<QByteArray> m_raw;
    int m_index = 0;
    QString m_arg;
    QStringList m_seen;
};

// The names takeConnectionOption knows, without the prefix, --database last.
const QStringList& ConnectionOptionNames();
// Copies into to the options of from that given does not name.
void FillUnset(ConnectionOptions& to, const ConnectionOptions& from, const QStringList& given);
// Rejects a dialect other than 1 or 3, naming prefix + "dialect".
void CheckDialect(const ConnectionOptions& o, const QString& prefix);
// The connection parameters of o, with the password from ISC_PASSWORD or the default.
catalog::ConnectionParams ConnectionParamsOf(const ConnectionOptions& o);

}  // namespace velloran::cli
