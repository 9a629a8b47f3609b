#pragma once

// A Firebird 5 or 6 server started from a build of Firebird's source by
// scripts/start-firebird5-6-servers.sh: where it lives, its password, its own isql, and
// whether it answers. Test databases go into the server's data folder (the server runs as
// the caller) with the process id in their names, since clones share the servers.

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

namespace velloran::testing {

class ReleaseServer {
public:
    // version 5 or 6: port 305x and /var/cache/velloran-fbx unless the environment says else.
    explicit ReleaseServer(int version) : m_version(version) {
        const QString v = QString::number(version);
        const QString prefix = qEnvironmentVariable(("VELLORAN_FIREBIRD" + v).toLatin1());
        const QString root = qEnvironmentVariable(("VELLORAN_FB" + v + "_ROOT").toLatin1());
        // A prefix given directly runs where it is; a tarball is unpacked into the root.
        m_root = QFileInfo(prefix).isDir() ? prefix
                 : root.isEmpty()          ? QStringLiteral("/var/cache/velloran-fb") + v
                                           : root;
        m_port = version == 5 ? 3052 : 3053;
    }

    QString address() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    QString root() const { return m_root; }
    // A database path on the server for this process: name plus the process id.
    QString databasePath(const QString& name) const {
        return QStringLiteral("%1/data/velloran_%2_%3.fdb").arg(m_root).arg(getpid()).arg(name);
    }
    QString connectString(const QString& path) const { return address() + ":" + path; }

    QString password() const {
        QFile f(m_root + QStringLiteral("/SYSDBA.password"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const auto m = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?"))
                           .match(QString::fromUtf8(f.readAll()));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Empty when the server answers, else why not and how to get one.
    QString missing() const {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (socket.waitForConnected(3000) && !password().isEmpty()) return QString();
        return QStringLiteral(
                   "no Firebird %1 server on 127.0.0.1:%2 (%3): set VELLORAN_FIREBIRD%1 to a "
                   "Firebird %1 server tarball or installed prefix and run "
                   "scripts/start-firebird5-6-servers.sh")
            .arg(m_version)
            .arg(m_port)
            .arg(m_root);
    }

    // Runs the server's own isql with the script on its input, as SYSDBA in UTF8;
    // empty on success, else its output.
    QString isql(const QString& script, const QStringList& args = {}) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (!runIsql(p, QStringList{"-b"} << args, script))
            return QStringLiteral("isql did not finish");
        const QString output = QString::fromUtf8(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("isql failed (%1): %2").arg(p.exitCode()).arg(output);
        return QString();
    }

    // isql's output for a query script (e.g. `isql -x`), or an empty string on failure.
    QString isqlOutput(const QStringList& args, const QString& script = {}) const {
        QProcess p;
        runIsql(p, args, script);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    // The server's own isql as SYSDBA in UTF8, the script on its input; false when it does
    // not end within two minutes.
    bool runIsql(QProcess& p, const QStringList& args, const QString& script) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root + QStringLiteral("/run/lock"));
        p.setProcessEnvironment(env);
        p.start(m_root + QStringLiteral("/bin/isql"),
                QStringList{"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", password()}
                    << args);
        p.write(script.toUtf8());
        p.closeWriteChannel();
        return p.waitForFinished(120000);
    }

    int m_version;
    QString m_root;
    int m_port;
};

}  // namespace velloran::testing
