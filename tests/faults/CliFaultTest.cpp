#include "FaultSupport.h"
#include "PrivateServer.h"
#include "ScratchFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

using namespace velloran::testing;

namespace {

const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun VelloranDoc(const QStringList& args, const QString& password = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!password.isEmpty()) env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELLORAN_DOC_PATH), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

// Output files that cannot be written fail the run with the system's reason and leave the
// files of an earlier run byte for byte, with no temporary file left behind.
TEST(CliFaults, FailedWritesKeepThePreviousFiles) {
    for (const WriteTrouble& trouble : WriteTroubles()) {
        SCOPED_TRACE(trouble.name);
        ScratchFileSystem fs(64);
        if (!fs.unavailable().isEmpty()) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << fs.unavailable().toStdString();
            GTEST_SKIP() << fs.unavailable().toStdString();
        }
        const QStringList names = {"employee.html", "employee.ini", "employee.pas", "employee.sql"};
        for (const QString& name : names)
            ASSERT_TRUE(
                WriteBytes(fs.filePath(name), "previous " + name.toUtf8() + "\r\n\xC3\xA9"));
        ASSERT_TRUE(trouble.cause(fs));

        const CliRun r = VelloranDoc(
            {"--database", kSample, "--charset", "NONE", "--all", "--output", fs.path()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot write file"))) << r.err.toStdString();
        EXPECT_TRUE(std::any_of(trouble.reasons.begin(), trouble.reasons.end(),
                                [&](const QString& reason) { return r.err.contains(reason); }))
            << r.err.toStdString();
        for (const QString& name : names)
            EXPECT_EQ(ReadBytes(fs.filePath(name)), "previous " + name.toUtf8() + "\r\n\xC3\xA9");
        EXPECT_EQ(fs.files(), names);
    }
}

// The password travels only in the environment: it is in no message, no output, no log of
// the server, and there is no option to put it on a command line.
TEST(CliFaults, NoPasswordInMessagesOrLogs) {
    PrivateServer server;
    QString why;
    if (!server.start(&why)) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    const QString path = QDir(server.dataDir()).filePath(QStringLiteral("employee.fdb"));
    ASSERT_TRUE(QFile::copy(kSample, path));
    const QString wrong = server.password() + QStringLiteral("-Wr0ng");
    QTemporaryDir out;

    struct Case {
        const char* name;
        QStringList args;
        QString password;
        int exitCode;
        QString stderrHas;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         {"--server", server.server(), "--database", path, "--info"},
         wrong,
         1,
         "password"},
        {"right password",
         {"--server", server.server(), "--database", path, "--charset", "NONE", "--all", "--output",
          out.path()},
         server.password(),
         0,
         ""},
        {"missing database",
         {"--server", server.server(), "--database", path + ".missing", "--info"},
         server.password(),
         1,
         "I/O error"},
        {"no password option",
         {"--database", path, "--password", wrong, "--info"},
         QString(),
         2,
         "unknown option --password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = VelloranDoc(c.args, c.password);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
        for (const QString& secret : {server.password(), wrong}) {
            EXPECT_FALSE(r.out.contains(secret));
            EXPECT_FALSE(r.err.contains(secret)) << r.err.toStdString();
        }
    }
    for (const QString& name : QDir(out.path()).entryList(QDir::Files))
        EXPECT_FALSE(ReadBytes(out.filePath(name)).contains(server.password().toUtf8()))
            << name.toStdString();
    const QByteArray log = ReadBytes(server.logPath());
    EXPECT_FALSE(log.contains(server.password().toUtf8()));
    EXPECT_FALSE(log.contains(wrong.toUtf8()));
}
