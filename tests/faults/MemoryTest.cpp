#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace velloran::testing;

namespace {

struct LimitedRun {
    bool signalled = false;
    int exitCode = -1;
    QString err;
};

// velloran-doc with its address space limited to megabytes.
LimitedRun RunLimited(int megabytes, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("prlimit"),
            QStringList{QStringLiteral("--as=%1").arg(qint64(megabytes) << 20), QStringLiteral("--"),
                        QStringLiteral(VELLORAN_DOC_PATH)} +
                args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {true, -1, QStringLiteral("still running after 60 s")};
    }
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

// Running out of memory anywhere, in the engine's attachment, its statements or the
// documents, ends the run with a message and its failure status: never a crash in the engine's detach
// while the failure unwinds. Limits from where the engine cannot start to where the run has
// room enough, each run several times.
TEST(Memory, RunningOutEndsWithAMessageNotASignal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a small address space";
#endif
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("employee.fdb"));
    ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("employee")), db));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList document = {"--database", db, "--charset", "NONE", "--all", "--output", out};
    const QStringList coverage = {"coverage", db, "--charset", "NONE"};
    int outOfMemory = 0, completed = 0;
    for (int megabytes = 84; megabytes <= 168; megabytes += 4) {
        for (const QStringList* args : {&document, &coverage}) {
            const int repeats = args == &document ? 5 : 2;
            for (int i = 0; i < repeats; ++i) {
                SCOPED_TRACE(QStringLiteral("%1 MB, %2").arg(megabytes).arg(args->join(' ')).toStdString());
                const LimitedRun r = RunLimited(megabytes, *args);
                ASSERT_FALSE(r.signalled) << r.err.toStdString();
                // coverage's exit 1 is a shortfall: it fails to read with 2.
                const int failed = args == &document ? 1 : 2;
                ASSERT_TRUE(r.exitCode == 0 || r.exitCode == failed)
                    << r.exitCode << r.err.toStdString();
                if (r.exitCode == 0) {
                    ++completed;
                    continue;
                }
                EXPECT_TRUE(r.err.startsWith(QStringLiteral("velloran-doc: ")) && r.err.endsWith('\n'))
                    << r.err.toStdString();
                if (r.err.contains(QStringLiteral("Not enough memory"))) ++outOfMemory;
            }
        }
    }
    // The limits reach both ends: runs that ran out and runs that had room.
    EXPECT_GT(outOfMemory, 0);
    EXPECT_GT(completed, 0);
}
