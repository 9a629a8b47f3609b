#include "FaultSupport.h"
#include "ScratchFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velloran::testing;

namespace {

const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

// A copy of the sample in a folder of its own under the same name: the embedded engine
// holds a file for one process at a time, and the outputs are named after the file.
QString SampleIn(const QString& folder) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("employee.fdb"));
    QFile::copy(kSample, path);
    return path;
}

std::unique_ptr<QProcess> StartDoc(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(VELLORAN_DOC_PATH), args);
    return p;
}

// Every file below folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() != QLatin1String(".filler"))
            files[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
    }
    return files;
}

// The run whose description of COUNTRY a file holds ("run 7": 7), -1 for none.
int RunIn(const QByteArray& text) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("marker of run (\\d+)\\."))
                                          .match(QString::fromUtf8(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// Runs into one folder at once follow one another: the four files always come from one run,
// and a run that waits too long says the folder is busy.
TEST(OutputFolder, ConcurrentRunsLeaveTheFilesOfOneRun) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    constexpr int kRuns = 20;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        const QString own = dir.filePath(QStringLiteral("run%1").arg(i));
        const QString database = SampleIn(own);
        const QString descriptions = QDir(own).filePath(QStringLiteral("d.ini"));
        ASSERT_TRUE(WriteBytes(
            descriptions,
            QStringLiteral("[COUNTRY]\r\n_Description=marker of run %1.\r\n").arg(i).toUtf8()));
        // Each rename slowed down, so that runs meet while they put their files in place.
        auto p = std::make_unique<QProcess>();
        p->start(
            QStringLiteral("strace"),
            {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:delay_exit=100000",
             QStringLiteral(VELLORAN_DOC_PATH), "--database", database, "--charset", "NONE",
             "--all", "--descriptions", descriptions, "--output", out});
        runs.push_back(std::move(p));
    }
    int succeeded = 0;
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        if (p->exitCode() == 0) {
            ++succeeded;
            continue;
        }
        EXPECT_TRUE(err.contains(QStringLiteral("is being written by another run")))
            << err.toStdString();
    }
    EXPECT_GE(succeeded, 1);
    const int html = RunIn(ReadBytes(QDir(out).filePath(QStringLiteral("employee.html"))));
    EXPECT_GE(html, 0);
    // The interface code holds no descriptions.
    for (const char* name : {"employee.ini", "employee.sql"})
        EXPECT_EQ(RunIn(ReadBytes(QDir(out).filePath(QLatin1String(name)))), html) << name;
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QStringList({"employee.html", "employee.ini", "employee.pas", "employee.sql"}));
}

// A run waits for the run writing its folder, and gives up with a message after a bound.
TEST(OutputFolder, RunWaitsForTheFolderThenGivesUp) {
    struct Case {
        const char* name;
        int holdMs;  // how long another run holds the folder
        int exitCode;
        QString message;
    };
    const std::vector<Case> cases = {
        {"released after a second", 1000, 0, ""},
        {"held past the wait", 15000, 1,
         "velloran-doc: Folder \"%1\" is being written by another run, still after 10 s. Try "
         "again when it has ended.\n"},
    };
    QTemporaryDir dir;
    const QString database = SampleIn(dir.filePath(QStringLiteral("db")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        const int fd =
            ::open(QFile::encodeName(out.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        QElapsedTimer timer;
        timer.start();
        auto p = StartDoc(
            {"--database", database, "--charset", "NONE", "--all", "--output", out.path()});
        while (timer.elapsed() < c.holdMs && p->state() != QProcess::NotRunning)
            p->waitForFinished(50);
        ::close(fd);
        if (p->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p->waitForFinished(60000));
        }
        EXPECT_EQ(p->exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardError()), c.message.arg(out.path()));
        EXPECT_GE(timer.elapsed(), std::min(c.holdMs, 10000));
        EXPECT_EQ(QFile::exists(QDir(out.path()).filePath(QStringLiteral("employee.html"))),
                  c.exitCode == 0);
    }
}

// A Markdown folder that cannot be written whole keeps the previous pages, every one, and
// gets none of the new ones: no index that links pages missing from the disk.
TEST(OutputFolder, MarkdownIsReplacedAsASet) {
    for (const WriteTrouble& trouble : WriteTroubles()) {
        SCOPED_TRACE(trouble.name);
        ScratchFileSystem fs(128);
        if (!fs.unavailable().isEmpty()) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << fs.unavailable().toStdString();
            GTEST_SKIP() << fs.unavailable().toStdString();
        }
        QTemporaryDir dir;
        const QString database = SampleIn(dir.path());
        ASSERT_TRUE(QDir(fs.path()).mkpath(QStringLiteral("tables")));
        ASSERT_TRUE(WriteBytes(fs.filePath(QStringLiteral("README.md")), "previous index"));
        ASSERT_TRUE(
            WriteBytes(fs.filePath(QStringLiteral("tables/country.md")), "previous country"));
        const std::map<QString, QByteArray> before = FilesBelow(fs.path());
        ASSERT_TRUE(trouble.cause(fs));
        auto p = StartDoc({"--database", database, "--charset", "NONE", "--all", "--format",
                           "markdown", "--output", fs.path()});
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(p->exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(std::any_of(trouble.reasons.begin(), trouble.reasons.end(),
                                [&](const QString& r) { return err.contains(r); }))
            << err.toStdString();
        EXPECT_EQ(FilesBelow(fs.path()), before);
        EXPECT_EQ(QDir(fs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"README.md", "tables"}));
        EXPECT_EQ(fs.files(), QStringList{"README.md"});
    }
}

// A Markdown folder is synced once as a whole: a sync per file made a large one slow on disk.
TEST(OutputFolder, MarkdownIsSyncedOnce) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("syncs.log"));
    QProcess p;
    // LeakSanitizer cannot run under ptrace: a sanitizer build would fail at its exit.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(
        QStringLiteral("strace"),
        {"-f", "-o", log, "-e", "trace=fsync,fdatasync,syncfs", QStringLiteral(VELLORAN_DOC_PATH),
         "--database", SampleIn(dir.filePath(QStringLiteral("db"))), "--charset", "NONE", "--all",
         "--format", "markdown", "--output", dir.filePath(QStringLiteral("out"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_GT(FilesBelow(dir.filePath(QStringLiteral("out"))).size(), 40u);
    const QString calls = QString::fromUtf8(ReadBytes(log));
    EXPECT_EQ(calls.count(QRegularExpression(QStringLiteral("\\b(fsync|fdatasync)\\("))), 0)
        << calls.toStdString();
    EXPECT_EQ(calls.count(QRegularExpression(QStringLiteral("\\bsyncfs\\("))), 1)
        << calls.toStdString();
}

// A folder that cannot be made is reported with the system's reason.
TEST(OutputFolder, FolderThatCannotBeMadeGivesTheReason) {
    QTemporaryDir dir;
    const QString database = SampleIn(dir.filePath(QStringLiteral("db")));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(WriteBytes(QDir(out).filePath(QStringLiteral("tables")), "a file, not a folder"));
    struct Case {
        const char* name;
        QStringList args;
        QString message;
    };
    const std::vector<Case> cases = {
        {"the output folder",
         {"--output", QDir(out).filePath(QStringLiteral("tables/x"))},
         "velloran-doc: Cannot create folder \"%1/tables/x\". Not a directory.\n"},
        {"a Markdown folder",
         {"--format", "markdown", "--output", out},
         "velloran-doc: Cannot create folder \"%1/tables\". Not a directory.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p =
            StartDoc(QStringList{"--database", database, "--charset", "NONE", "--all"} + c.args);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardError()), c.message.arg(out));
    }
}
