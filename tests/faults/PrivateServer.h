#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace velloran::testing {

// PrivateServer is a Firebird server of the test's own on 127.0.0.1: its own port,
// configuration, lock folder and copy of the security database (so the package's SYSDBA
// password holds), started and stopped by the test without disturbing the shared server
// that other tests use.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why the server cannot run on this machine (no server package, no readable security
    // database); empty when it can.
    QString unavailable() const { return m_unavailable; }

    // Starts the server and waits until it accepts connections; false with why set on failure.
    bool start(QString* why);
    // Stops it as an administrator would (SIGTERM; SIGKILL when it lingers) and waits for the
    // port to be free.
    void stop();
    bool running() const;
    // Halts the server's process without ending it (SIGSTOP), as a server that hangs would:
    // its connections stay open and nothing answers. false lets it go on (SIGCONT).
    bool pause(bool paused);

    QString server() const;  // "127.0.0.1/<port>", the server part of a database string
    QString password() const { return m_password; }
    // The server's own log file (firebird.log in its root folder).
    QString logPath() const;
    // A folder the server may open databases in.
    QString dataDir() const;

private:
    bool prepare();

    QTemporaryDir m_root;
    QString m_unavailable;
    QString m_password;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// The SYSDBA password of the package's security database, read from its password file.
QString PackagePassword();

}  // namespace velloran::testing
