#include "TestDatabases.h"
#include "catalog/FirebirdConnection.h"
#include "session/DocumentationSession.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace velloran::catalog;

namespace {

// The SYSDBA password of the local server: the environment, else the package's file.
QString ServerPassword() {
    const QByteArray env = qgetenv("VELLORAN_FB_PASSWORD");
    if (!env.isEmpty()) return QString::fromUtf8(env);
    QFile f("/etc/firebird/3.0/SYSDBA.password");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    const auto m = QRegularExpression("ISC_PASSWORD=\"?([^\"\\n]*)\"?").match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool ServerListening() {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", 3050);
    return socket.waitForConnected(2000);
}

class RemoteServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerListening()) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << "no Firebird server on 127.0.0.1:3050";
            GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050";
        }
        // The server runs as its own user: give it a copy it may open.
        ASSERT_TRUE(m_dir.isValid());
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther);
        m_path = m_dir.filePath("remote.fdb");
        ASSERT_TRUE(QFile::copy(velloran::testing::TestDatabase("catalog"), m_path));
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther);
    }
    ConnectionParams Params(const QString& password) const {
        return SetConnectionParams(DatabaseString("127.0.0.1", m_path), "SYSDBA", 3, "UTF8",
                                   password);
    }
    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace

TEST_F(RemoteServer, RightPasswordConnectsAndReadsTheCatalogue) {
    velloran::session::DocumentationSession doc;
    doc.open(Params(ServerPassword()), QString());
    EXPECT_TRUE(doc.descriptionsAvailable());
    const QString count = "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0";
    const qint64 before = doc.connection().query(count).rows[0][0].toLongLong();
    EXPECT_EQ(doc.domainCount(), 6);
    doc.close();

    FirebirdConnection db;
    db.attach(Params(ServerPassword()));
    EXPECT_EQ(db.query(count).rows[0][0].toLongLong(), before);
}

TEST_F(RemoteServer, WrongPasswordFailsWithTheServersMessage) {
    FirebirdConnection db;
    try {
        db.attach(Params(ServerPassword() + "-wrong"));
        FAIL() << "attached with a wrong password";
    } catch (const FirebirdError& e) {
        EXPECT_TRUE(e.message().contains("user name and password are not defined"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
}
