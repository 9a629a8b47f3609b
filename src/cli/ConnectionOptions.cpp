/*
 * Walks the raw argument list one index at a time. next decodes each argument as local 8-bit text
 * and rejects a second use of any "--" option not named repeatable. value consumes the following
 * argument as the current option's value. takeConnectionOption maps a prefixed option name onto a
 * ConnectionOptions field, and FillUnset copies fields from another set that were not given.
 * ConnectionParamsOf turns the options into catalog connection parameters, taking the password
 * from ISC_PASSWORD when set.
 */
#include "cli/ConnectionOptions.h"

namespace velloran::cli {

namespace {

// A whole number of seconds from 0 to 3600.
int ParseSeconds(const QString& option, const QString& text) {
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Inclusive range: "0" and "3600" pass, while "abc" (ok false), "-5" and "3601" throw.
    if (!ok || seconds < 0 || seconds > 3600)
        throw UsageError{option + QStringLiteral(" must be 0 to 3600 seconds")};
    return seconds;
}

}  // namespace

bool CommandLine::next(const QStringList& repeatable) {
    // m_index is the current argument; stepping past the last one ends the walk.
    if (m_index + 1 >= static_cast<int>(m_raw.size())) return false;
    ++m_index;
    m_arg = QString::fromLocal8Bit(bytes());
    // Only "--" arguments are tracked, so "-h" or plain values may repeat.
    if (m_arg.startsWith(QLatin1String("--")) && !repeatable.contains(m_arg)) {
        if (m_seen.contains(m_arg)) throw UsageError{m_arg + QStringLiteral(" given twice")};
        m_seen << m_arg;
    }
    return true;
}

bool CommandLine::nextOrHelp() {
    if (!next()) return false;
    if (m_arg == QLatin1String("--help") || m_arg == QLatin1String("-h"))
        throw UsageError{QString(), true};
    return true;
}

QString CommandLine::value(const QString& missing) {
    // An argument starting with "--" is never taken as a value, so "--user --dry-run" reports the
    // missing value; a value starting with a single "-" is accepted.
    if (m_index + 1 >= static_cast<int>(m_raw.size()) || m_raw[size_t(m_index + 1)].startsWith("--"))
        throw UsageError{m_arg + missing};
    ++m_index;
    return QString::fromLocal8Bit(bytes());
}

const QStringList& ConnectionOptionNames() {
    static const QStringList names = {"server",      "user",         "dialect",         "charset",
                                      "descriptions", "connect-timeout", "database"};
    return names;
}

bool CommandLine::takeConnectionOption(const QString& prefix, ConnectionOptions& o,
                                       bool withDatabase, QStringList* given) {
    if (!m_arg.startsWith(prefix)) return false;
    const QString name = m_arg.mid(prefix.size());
    // Names outside the list return false without consuming anything, leaving the caller to judge
    // the argument.
    if (!ConnectionOptionNames().contains(name)) return false;
    // Without withDatabase, --database returns false, so the caller can treat it as its own
    // option.
    if (name == QLatin1String("database") && !withDatabase) return false;
    const QString text = value();
    if (name == QLatin1String("server"))
        o.server = text;
    else if (name == QLatin1String("user"))
        o.user = text;
    else if (name == QLatin1String("dialect"))
        o.dialect = text;
    else if (name == QLatin1String("charset"))
        o.charset = text;
    else if (name == QLatin1String("descriptions"))
        o.descriptions = text;
    else if (name == QLatin1String("connect-timeout"))
        o.connectTimeout = ParseSeconds(m_arg, text);
    else {
        o.database = text;
        // value has advanced the index, so bytes() here is the path argument itself, kept
        // undecoded.
        o.databaseBytes = bytes();
    }
    // given records the bare name (for example "user"), as FillUnset expects.
    if (given) *given << name;
    return true;
}

// database is never copied: only the six other options fall back to from.
void FillUnset(ConnectionOptions& to, const ConnectionOptions& from, const QStringList& given) {
    if (!given.contains(QLatin1String("server"))) to.server = from.server;
    if (!given.contains(QLatin1String("user"))) to.user = from.user;
    if (!given.contains(QLatin1String("dialect"))) to.dialect = from.dialect;
    if (!given.contains(QLatin1String("charset"))) to.charset = from.charset;
    if (!given.contains(QLatin1String("descriptions"))) to.descriptions = from.descriptions;
    if (!given.contains(QLatin1String("connect-timeout"))) to.connectTimeout = from.connectTimeout;
}

void CheckDialect(const ConnectionOptions& o, const QString& prefix) {
    if (o.dialect != QLatin1String("1") && o.dialect != QLatin1String("3"))
        throw UsageError{prefix + QStringLiteral("dialect must be 1 or 3")};
}

catalog::ConnectionParams ConnectionParamsOf(const ConnectionOptions& o) {
    const QByteArray envPassword = qgetenv("ISC_PASSWORD");
    // An unset or empty ISC_PASSWORD falls back to DefaultPassword.
    const QString password =
        envPassword.isEmpty() ? catalog::DefaultPassword() : QString::fromLocal8Bit(envPassword);
    catalog::ConnectionParams params =
        catalog::SetConnectionParams(catalog::DatabaseString(o.server, o.database), o.user,
                                     catalog::DialectFromText(o.dialect), o.charset, password);
    // The raw bytes of --database ride along beside the decoded path.
    params.pathBytes = o.databaseBytes;
    params.connectTimeout = o.connectTimeout;
    return params;
}

}  // namespace velloran::cli
