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

// Over a server, long OCTETS texts are fetched short first (FirebirdConnection): a value
// longer than that, or one the engine would cut without an error (trailing NUL bytes), or
// one that fills the short length exactly must still come whole, in every row, also once
// the statement has been widened, and from the same statement run again.
TEST_F(RemoteServer, TextsLongerThanTheFirstFetchComeWhole) {
    struct Case {
        const char* name;
        int length;
        char fill;  // bytes after a leading 'a'
    };
    const std::vector<Case> cases = {
        {"empty", 0, 'x'},        {"short", 5, 'x'},         {"one under", 127, 'x'},
        {"exactly", 128, 'x'},    {"one over", 129, 'x'},    {"NUL tail", 300, '\0'},
        {"blank tail", 300, ' '}, {"second step", 512, 'y'}, {"third step", 3000, 'z'},
        {"described", 8000, 'w'}, {"short again", 3, 'v'},
    };
    QStringList selects;
    std::vector<QByteArray> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        QByteArray value;
        if (c.length > 0) value = "a" + QByteArray(c.length - 1, c.fill);
        expected.push_back(value);
        selects << QStringLiteral(
                       "select %1 as ID, cast(%2 as varchar(8000) character set OCTETS)"
                       " as VALUE_TEXT from RDB$DATABASE")
                       .arg(i)
                       .arg(c.length == 0 ? QStringLiteral("''")
                                          : QStringLiteral("rpad('a', %1, ascii_char(%2))")
                                                .arg(c.length)
                                                .arg(int(static_cast<unsigned char>(c.fill))));
    }
    FirebirdConnection db;
    db.attach(Params(ServerPassword()));
    // Each value alone, a statement of its own, then all of them in one.
    for (size_t i = 0; i < cases.size(); ++i) {
        const QueryResult result = db.query(selects[int(i)]);
        ASSERT_EQ(result.rows.size(), 1u) << cases[i].name;
        EXPECT_EQ(result.rows[0][1].toByteArray(), expected[i]) << "alone: " << cases[i].name;
    }
    const QString sql = selects.join(" union all ") + " order by 1";
    for (const char* run : {"together", "together again"}) {
        const QueryResult result = db.query(sql);
        ASSERT_EQ(result.rows.size(), cases.size()) << run;
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(result.rows[i][1].toByteArray(), expected[i]) << run << ": " << cases[i].name;
        }
    }
}
