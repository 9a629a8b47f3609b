/*
 * Runs a private Firebird server process for tests. The constructor builds a temporary root folder
 * holding its own copy of the security database, config files and a free local port, and stores in
 * m_unavailable why that failed. start() refuses while that reason is set, launches the binary
 * with FIREBIRD and FIREBIRD_LOCK pointing into the root, and polls the port until it accepts.
 * pause() and stop() signal the same QProcess, and the destructor calls stop().
 */
#include "PrivateServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

#include <signal.h>

namespace velloran::testing {

namespace {

const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString kPackageRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kSecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString kPasswordFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
const QString kPackageConfig = QStringLiteral("/etc/firebird/3.0");

// Listening on port 0 lets the system pick a free loopback port. The probe closes when it goes out
// of scope, leaving the port for the server. 0 means no port could be had.
quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

bool Listening(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(500);
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

}  // namespace

QString PackagePassword() {
    QFile file(kPasswordFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Takes the value after ISC_PASSWORD=, quoted or not, up to a quote or the line's end:
    // ISC_PASSWORD="abc" gives abc. A file without that line gives an empty string.
    const auto match = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?"))
                           .match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

PrivateServer::PrivateServer() {
    // prepare() gives its own reason only for the binary, the password file and the security
    // database copy. Any other failure gets this general one.
    if (!prepare() && m_unavailable.isEmpty())
        m_unavailable = QStringLiteral("the private server's folder cannot be set up");
}

PrivateServer::~PrivateServer() {
    stop();
}

bool PrivateServer::prepare() {
    if (!QFileInfo(kServerBinary).isExecutable()) {
        m_unavailable = kServerBinary + QStringLiteral(" is missing (package firebird3.0-server)");
        return false;
    }
    m_password = PackagePassword();
    if (m_password.isEmpty()) {
        m_unavailable = kPasswordFile + QStringLiteral(" is not readable");
        return false;
    }
    if (!m_root.isValid()) return false;
    const QDir root(m_root.path());
    // The server runs as the test's user; the folder lets it (and nobody else) in.
    if (!root.mkpath(QStringLiteral("lock")) || !root.mkpath(QStringLiteral("data"))) return false;
    if (!QFile::copy(kSecurityDatabase, root.filePath(QStringLiteral("security3.fdb")))) {
        m_unavailable = kSecurityDatabase + QStringLiteral(" cannot be copied");
        return false;
    }
    // These files are copied or linked into the root, which serves as the server's FIREBIRD
    // folder. Setup goes on whether or not they succeed.
    for (const char* name : {"plugins.conf", "fbintl.conf"})
        QFile::copy(kPackageConfig + QLatin1Char('/') + QLatin1String(name),
                    root.filePath(QLatin1String(name)));
    QFile::link(kPackageRoot + QStringLiteral("/firebird.msg"),
                root.filePath(QStringLiteral("firebird.msg")));
    // The port is fixed here, before start(), so firebird.conf can name it and server() gives the
    // same value across restarts.
    m_port = FreePort();
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    // Both config files name the root's copy of the security database, not the package's.
    return m_port != 0 &&
           WriteText(root.filePath(QStringLiteral("firebird.conf")),
                     QStringLiteral("RemoteServicePort = %1\n"
                                    "RemoteBindAddress = 127.0.0.1\n"
                                    "SecurityDatabase = %2\n"
                                    "UdfAccess = None\n")
                         .arg(m_port)
                         .arg(security)) &&
           WriteText(root.filePath(QStringLiteral("databases.conf")),
                     QStringLiteral("security.db = %1\n").arg(security));
}

bool PrivateServer::start(QString* why) {
    if (!m_unavailable.isEmpty()) {
        *why = m_unavailable;
        return false;
    }
    if (running()) return true;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"),
               QDir(m_root.path()).filePath(QStringLiteral("lock")));
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(m_root.path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(kServerBinary, {});
    if (!m_process->waitForStarted(10000)) {
        *why = QStringLiteral("the server did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // Polls up to 100 times, each a connect of at most 500 ms plus a 100 ms sleep. It stops early
    // once the process has exited and then reports its merged output.
    for (int i = 0; i < 100; ++i) {
        if (Listening(m_port)) return true;
        if (m_process->state() != QProcess::Running) break;
        QThread::msleep(100);
    }
    *why = QStringLiteral("the server does not listen on port %1: %2")
               .arg(m_port)
               .arg(QString::fromLocal8Bit(m_process->readAll()));
    stop();
    return false;
}

bool PrivateServer::pause(bool paused) {
    if (!m_process || m_process->state() != QProcess::Running) return false;
    // Signals the process directly by its id. SIGSTOP cannot be caught, so the server halts until
    // SIGCONT.
    return ::kill(static_cast<pid_t>(m_process->processId()), paused ? SIGSTOP : SIGCONT) == 0;
}

void PrivateServer::stop() {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        pause(false);  // a halted server would take no SIGTERM
        m_process->terminate();
        // A server still waiting on its attachments after a few seconds is killed.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    // The port is free again only once nothing listens there.
    for (int i = 0; i < 50 && Listening(m_port); ++i) QThread::msleep(100);
}

bool PrivateServer::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

QString PrivateServer::server() const {
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QString PrivateServer::logPath() const {
    return QDir(m_root.path()).filePath(QStringLiteral("firebird.log"));
}

QString PrivateServer::dataDir() const {
    return QDir(m_root.path()).filePath(QStringLiteral("data"));
}

}  // namespace velloran::testing
