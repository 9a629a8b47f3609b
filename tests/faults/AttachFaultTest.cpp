#include "FaultSupport.h"
#include "PrivateServer.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

catalog::ConnectionParams Local(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(QString(), path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("NONE"),
                                        QStringLiteral("unused"));
}

QString AttachError(const catalog::ConnectionParams& params) {
    catalog::FirebirdConnection db;
    try {
        db.attach(params);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

}  // namespace

// A server that takes the connection but never answers fails the attachment after the
// connect timeout (15 seconds unless set), not after minutes.
TEST(AttachFaults, SilentServerTimesOut) {
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    struct Case {
        const char* name;
        int timeout;
        qint64 limitMs;
    };
    const std::vector<Case> cases = {
        {"two seconds", 2, 10000},
        {"the default", catalog::kDefaultConnectTimeout, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalog::ConnectionParams params = catalog::SetConnectionParams(
            catalog::DatabaseString(silent.server(), QStringLiteral("/nowhere/x.fdb")),
            QStringLiteral("SYSDBA"), 3, QStringLiteral("NONE"), QStringLiteral("x"));
        if (c.timeout != catalog::kDefaultConnectTimeout) params.connectTimeout = c.timeout;
        QElapsedTimer timer;
        timer.start();
        const QString error = AttachError(params);
        EXPECT_NE(error, QStringLiteral("no error"));
        EXPECT_LT(timer.elapsed(), c.limitMs) << error.toStdString();
        EXPECT_GE(timer.elapsed(), c.timeout * 1000 - 500) << error.toStdString();
        EXPECT_EQ(
            error,
            QStringLiteral("No answer from %1 within %2 s.").arg(silent.server()).arg(c.timeout));
    }
}

// A server that stops answering after the attachment (here: its process halted) fails the
// next call after the connect timeout, with a message naming the server; it hung the run
// for good.
TEST(AttachFaults, ServerThatStallsAfterTheAttachmentTimesOut) {
    PrivateServer server;
    QString why;
    if (!server.start(&why)) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    const QString path = QDir(server.dataDir()).filePath(QStringLiteral("employee.fdb"));
    ASSERT_TRUE(QFile::copy(kSample, path));
    catalog::ConnectionParams params = catalog::SetConnectionParams(
        catalog::DatabaseString(server.server(), path), QStringLiteral("SYSDBA"), 3,
        QStringLiteral("NONE"), server.password());
    params.connectTimeout = 2;
    catalog::FirebirdConnection db;
    ASSERT_NO_THROW(db.attach(params));
    const QString sql = QStringLiteral("select count(*) from RDB$RELATIONS");
    ASSERT_NO_THROW(db.query(sql));
    ASSERT_TRUE(server.pause(true));
    QElapsedTimer timer;
    timer.start();
    QString error = QStringLiteral("no error");
    try {
        db.query(QStringLiteral("select count(*) from RDB$FIELDS"));
    } catch (const Error& e) {
        error = e.message();
    }
    server.pause(false);
    EXPECT_EQ(error, QStringLiteral("No answer from %1 within 2 s.").arg(server.server()));
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 10000);
}

// A file name reaches the engine in the user's bytes: a name in UTF-8 opens, and a name that
// is not valid text is not turned into another name (the engine, which takes names in the
// system's character set, refuses it; the message says why).
TEST(AttachFaults, FileNameInTheUsersBytes) {
    // The engine reads names in the C library's character set, as a program that set its locale
    // from a UTF-8 environment has it (the programs do, through Qt).
    struct Utf8Locale {
        std::string saved = ::setlocale(LC_CTYPE, nullptr);
        Utf8Locale() { ::setlocale(LC_CTYPE, "C.UTF-8"); }
        ~Utf8Locale() { ::setlocale(LC_CTYPE, saved.c_str()); }
    } utf8;
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    struct Case {
        const char* name;
        QByteArray file;
        QString error;  // empty: attaches
    };
    const std::vector<Case> cases = {
        {"UTF-8", "/caf\xC3\xA9.fdb", ""},
        {"Latin-1", "/caf\xE9.fdb",
         "Invalid connection string\nCannot transliterate character between character sets\n"
         "Invalid or incomplete multibyte or wide character\nThe file name is not valid in the "
         "system's character set, and the Firebird engine opens no such name: rename the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray name = folder + c.file;
        std::filesystem::copy_file(QFile::encodeName(kSample).toStdString(), name.toStdString());
        catalog::ConnectionParams params = Local(QString::fromLocal8Bit(name));
        params.pathBytes = name;
        EXPECT_EQ(AttachError(params), c.error.isEmpty() ? QStringLiteral("no error") : c.error);
    }
}

// A database file that another program's embedded engine holds: the engine's message and one
// line on reading it through a server.
TEST(AttachFaults, FileHeldByAnotherProgramNamesTheServer) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.fdb"));
    ASSERT_TRUE(QFile::copy(kSample, path));
    QProcess holder;
    holder.start(QStringLiteral("isql-fb"),
                 {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'attached' from rdb$database;\n");
    for (int i = 0; i < 100 && !holder.readAllStandardOutput().contains("attached"); ++i)
        holder.waitForReadyRead(200);

    const QString error = AttachError(Local(path));
    EXPECT_TRUE(error.contains(QStringLiteral("Database already opened with engine instance")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(
        QStringLiteral("\nA database in use by another program can be read through a server: "
                       "name it with --server or in the Server field.")))
        << error.toStdString();

    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}
