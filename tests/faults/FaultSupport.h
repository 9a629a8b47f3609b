/*
 * Shared helpers for the fault tests. SilentPort listens on a loopback port that the system picks,
 * so clients connect but nothing ever reads or replies. The other helpers build fixture database
 * paths, read and write whole files as bytes, and count the lines that start with a prefix.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>

namespace velloran::testing {

// A port that takes connections (the system completes them) and never answers.
class SilentPort {
public:
    SilentPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The zeroed port asks the system for a free one, and getsockname reads back the number it
        // chose. If any step fails, m_port stays 0.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_fd, 16) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    quint16 port() const { return m_port; }
    // The server text that reaches the port ("host/port").
    QString server() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Path of a database built from tests/fixtures.
inline QString FixtureDatabase(const QString& name) {
    return QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(name);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Returns true only when every byte was written, so a partial write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Lines of a list that start with the prefix.
inline int CountPrefixed(const QStringList& lines, const QString& prefix) {
    int count = 0;
    for (const QString& line : lines) count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

}  // namespace velloran::testing

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
