#include "FaultSupport.h"
#include "PrivateServer.h"
#include "ScratchFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A copy of the sample of the test's own: the embedded engine holds a file for one process
// at a time, and these runs are long (strace, a large read) beside tests run in parallel.
QString OwnSample(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("employee.fdb"));
    if (!QFileInfo::exists(path)) QFile::copy(kSample, path);
    return path;
}

const QStringList kOutputNames = {"employee.html", "employee.ini", "employee.pas", "employee.sql"};

void WritePrevious(const QDir& dir) {
    for (const QString& name : kOutputNames)
        ASSERT_TRUE(WriteBytes(dir.filePath(name), "previous " + name.toUtf8()));
}

void ExpectPrevious(const QDir& dir) {
    for (const QString& name : kOutputNames)
        EXPECT_EQ(ReadBytes(dir.filePath(name)), "previous " + name.toUtf8()) << name.toStdString();
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden | QDir::System), kOutputNames);
}

}  // namespace

// A descriptions or CSS file that is not a readable regular file fails the run at once with
// the reason; nothing waits on a FIFO or reads an endless device, and no output is written.
TEST(CliFaults, InputFilesThatCannotBeReadFailAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        const char* name;
        const char* option;
        QString path;
        QString message;
    };
    const std::vector<Case> cases = {
        {"descriptions in a folder", "--descriptions", folder,
         "Descriptions file \"%1\" cannot be read: Is a directory."},
        {"descriptions in a FIFO", "--descriptions", fifo,
         "Descriptions file \"%1\" cannot be read: it is not a regular file."},
        {"descriptions from an endless device", "--descriptions", "/dev/zero",
         "Descriptions file \"%1\" cannot be read: it is not a regular file."},
        {"CSS in a folder", "--css", folder, "CSS file \"%1\" cannot be read: Is a directory."},
        {"CSS in a FIFO", "--css", fifo,
         "CSS file \"%1\" cannot be read: it is not a regular file."},
        {"CSS from an endless device", "--css", "/dev/zero",
         "CSS file \"%1\" cannot be read: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        WritePrevious(QDir(out.path()));
        QElapsedTimer timer;
        timer.start();
        const CliRun r = VelloranDoc({"--database", OwnSample(dir), "--charset", "NONE", "--all",
                                      c.option, c.path, "--output", out.path()});
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed(), QStringLiteral("velloran-doc: ") + c.message.arg(c.path));
        ExpectPrevious(QDir(out.path()));
    }
}

// SIGINT and SIGTERM end a run that waits on a server (the client library takes both
// signals for itself): exit 130 or 143, the previous files as they were.
TEST(CliFaults, TerminationSignalsEndAWaitingRun) {
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    struct Case {
        const char* name;
        int signal;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, 130},
        {"SIGTERM", SIGTERM, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        WritePrevious(QDir(out.path()));
        QProcess p;
        p.start(QStringLiteral(VELLORAN_DOC_PATH),
                {"--server", silent.server(), "--database", "/nowhere/x.fdb", "--all", "--output",
                 out.path()});
        ASSERT_TRUE(p.waitForStarted());
        EXPECT_FALSE(p.waitForFinished(1500)) << "did not wait for the server";
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        QElapsedTimer timer;
        timer.start();
        const bool ended = p.waitForFinished(10000);
        if (!ended) p.kill();
        EXPECT_TRUE(ended) << "still running 10 s after the signal";
        p.waitForFinished();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        ExpectPrevious(QDir(out.path()));
    }
}

// A server that takes the connection and never answers fails the run after --connect-timeout;
// diff and coverage take the option as documenting does, and --new-connect-timeout for NEW.
TEST(CliFaults, SilentServerFailsAfterTheConnectTimeout) {
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {"document",
         {"--server", silent.server(), "--database", "/nowhere/x.fdb", "--connect-timeout", "2",
          "--info"},
         1},
        {"coverage",
         {"coverage", "/nowhere/x.fdb", "--server", silent.server(), "--connect-timeout", "2"},
         2},
        {"diff, NEW on the silent server",
         {"diff", OwnSample(dir), "/nowhere/x.fdb", "--charset", "NONE", "--new-server",
          silent.server(), "--new-connect-timeout", "2"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const CliRun r = VelloranDoc(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_GE(timer.elapsed(), 1500);
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

// diff and coverage hand a database path to the engine byte for byte, as documenting does:
// a Latin-1 name gets the engine's own answer, not a "not found" for a mangled name.
TEST(CliFaults, SubcommandDatabasePathReachesTheEngineUnchanged) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.fdb"));
    ASSERT_TRUE(QFile::copy(kSample, copy));
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9.fdb";
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), latin1.constData()), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // The name's bytes go through printf, as QProcess can pass only valid UTF-8.
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" coverage \"$(printf '%s/caf\\351.fdb' \"$1\")\""),
             QStringLiteral(VELLORAN_DOC_PATH), dir.path()});
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("The file name is not valid in the system's character set"))
        << err.toStdString();
}

// When memory runs out (here: a limit on the address space and a large descriptions file),
// the run ends with a message and exit 1, not an abort with a core dump.
TEST(CliFaults, MemoryRunningOutEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#endif
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        // Text without a line break, under the size limit (zero bytes would be refused as
        // binary data before they are parsed).
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 250; ++i) ASSERT_EQ(file.write(block), block.size());
    }
    QProcess p;
    p.setChildProcessModifier([] {
        const rlimit limit{512 << 20, 512 << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    p.start(QStringLiteral(VELLORAN_DOC_PATH),
            {"--database", OwnSample(dir), "--charset", "NONE", "--all", "--descriptions", big,
             "--output", dir.filePath(QStringLiteral("out"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("velloran-doc: Not enough memory.\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out/employee.html"))));
}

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
TEST(CliFaults, MemoryRunningOutNeverEndsInASignal) {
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

// A database file name that is not valid text reaches the engine as given: the message is
// the engine's about the name, not a missing file of another name.
TEST(CliFaults, DatabaseNameInTheUsersBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(kSample, dir.filePath(QStringLiteral("employee.fdb"))));
    struct Case {
        const char* name;
        const char* file;  // printf format of the name
        int exitCode;
        QString stderrHas;
    };
    const std::vector<Case> cases = {
        {"UTF-8", "caf\\303\\251.fdb", 0, ""},
        {"Latin-1", "caf\\351.fdb", 1,
         "The file name is not valid in the system's character set, and the Firebird engine "
         "opens no such name: rename the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // The shell passes the name's bytes; a QString argument could not carry them.
        p.start(QStringLiteral("/bin/sh"),
                {"-c",
                 QStringLiteral("name=\"$(printf '%1')\"; cp employee.fdb \"$name\" && "
                                "exec \"$0\" --database \"$PWD/$name\" --info")
                     .arg(QLatin1String(c.file)),
                 QStringLiteral(VELLORAN_DOC_PATH)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(c.stderrHas)) << err.toStdString();
        EXPECT_FALSE(err.contains(QChar(0xFFFD))) << err.toStdString();
    }
}

struct RenameFailure {
    const char* name;
    const char* inject;  // strace's fault injection
    QString outcome;     // the end of the message
    QStringList replaced;
};

// The four files are replaced as a set: when a rename fails, the files already replaced get
// their previous text back; when that fails too, the message names what was replaced.
TEST(CliFaults, OutputFilesAreReplacedAsASet) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    const std::vector<RenameFailure> cases = {
        {"the third rename fails",
         "rename:error=EIO:when=3",
         "Input/output error. The previous files were kept.",
         {}},
        {"the third and every later rename fail",
         "rename:error=EIO:when=3+",
         "Input/output error. Replaced: employee.html, employee.ini. Kept as before: employee.sql, "
         "employee.pas.",
         {"employee.html", "employee.ini"}},
    };
    QTemporaryDir own;
    for (const RenameFailure& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        WritePrevious(QDir(out.path()));
        QProcess p;
        // LeakSanitizer cannot work under ptrace and would end a sanitizer build's run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("strace"),
                {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e",
                 QStringLiteral("inject=%1").arg(QLatin1String(c.inject)),
                 QStringLiteral(VELLORAN_DOC_PATH), "--database", OwnSample(own), "--charset",
                 "NONE", "--all", "--output", out.path()});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(
            QStringLiteral("velloran-doc: Cannot write file \"%1\". %2")
                .arg(QDir(out.path()).filePath(QStringLiteral("employee.sql")), c.outcome)))
            << err.toStdString();
        for (const QString& name : kOutputNames) {
            if (c.replaced.contains(name))
                EXPECT_NE(ReadBytes(QDir(out.path()).filePath(name)), "previous " + name.toUtf8())
                    << name.toStdString();
            else
                EXPECT_EQ(ReadBytes(QDir(out.path()).filePath(name)), "previous " + name.toUtf8())
                    << name.toStdString();
        }
        // A replaced file's previous text stays beside it under a hidden name the message gives.
        const QStringList saved =
            QDir(out.path()).entryList({".*.previous"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(saved.size(), c.replaced.size());
        for (const QString& name : saved) {
            EXPECT_TRUE(err.contains(name)) << name.toStdString();
            const QString original = name.section(QLatin1Char('.'), 1, 2);
            EXPECT_EQ(ReadBytes(QDir(out.path()).filePath(name)), "previous " + original.toUtf8());
        }
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::System), kOutputNames);
    }
}

// An output that is a symbolic link is replaced itself, never written through: the file it
// points to, outside the folder, stays as it was whether the set is replaced or rolled back,
// and a rollback puts the link back.
TEST(CliFaults, LinksAreReplacedNeverTheirTargets) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    struct Case {
        const char* name;
        const char* inject;  // strace's fault injection; empty: none
        int exitCode;
        QString messageEnd;  // of the first line of the message
        bool linkStays;
    };
    const std::vector<Case> cases = {
        {"the set is replaced", "", 0, "", false},
        {"the third rename fails", "rename:error=EIO:when=3", 1,
         "Input/output error. The previous files were kept.", true},
    };
    QTemporaryDir own;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside, out;
        const QString target = QDir(outside.path()).filePath(QStringLiteral("elsewhere.html"));
        ASSERT_TRUE(WriteBytes(target, "not ours"));
        WritePrevious(QDir(out.path()));
        const QString html = QDir(out.path()).filePath(QStringLiteral("employee.html"));
        ASSERT_TRUE(QFile::remove(html));
        ASSERT_TRUE(QFile::link(target, html));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        p.setProcessEnvironment(env);
        QStringList args = {"--database", OwnSample(own), "--charset", "NONE",
                            "--all",      "--output",     out.path()};
        if (*c.inject) {
            args = QStringList{"-f",
                               "-o",
                               "/dev/null",
                               "-e",
                               "trace=rename",
                               "-e",
                               QStringLiteral("inject=%1").arg(QLatin1String(c.inject)),
                               QStringLiteral(VELLORAN_DOC_PATH)} +
                   args;
            p.start(QStringLiteral("strace"), args);
        } else {
            p.start(QStringLiteral(VELLORAN_DOC_PATH), args);
        }
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
        if (c.messageEnd.isEmpty())
            EXPECT_EQ(err, QString());
        else
            EXPECT_TRUE(err.section(QLatin1Char('\n'), 0, 0).endsWith(c.messageEnd))
                << err.toStdString();
        EXPECT_EQ(ReadBytes(target), "not ours");
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"elsewhere.html"});
        EXPECT_EQ(QFileInfo(html).isSymLink(), c.linkStays);
        if (c.linkStays) {
            EXPECT_EQ(QFileInfo(html).symLinkTarget(), target);
            for (const QString& name : kOutputNames.mid(1))
                EXPECT_EQ(ReadBytes(QDir(out.path()).filePath(name)), "previous " + name.toUtf8());
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      kOutputNames);
        } else {
            EXPECT_TRUE(ReadBytes(html).startsWith("<")) << ReadBytes(html).left(80).toStdString();
        }
    }
}

// A replaced file keeps its permissions and its group owner.
TEST(CliFaults, ReplacedFilesKeepTheirGroupAndPermissions) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
    QTemporaryDir own, out;
    WritePrevious(QDir(out.path()));
    const QString ini = QDir(out.path()).filePath(QStringLiteral("employee.ini"));
    const gid_t group = 4242;
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    const CliRun r = VelloranDoc(
        {"--database", OwnSample(own), "--charset", "NONE", "--all", "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &info), 0);
    EXPECT_NE(ReadBytes(ini), "previous employee.ini");
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A description longer than 2,047 characters in the descriptions file reaches every output
// whole: it was cut as read, and the comment script then wrote the cut text to the catalogue.
TEST(CliFaults, LongDescriptionsReachTheOutputsWhole) {
    QTemporaryDir own, out;
    QString text;
    for (int i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("part %1 of a long text; ").arg(i);
    text += QStringLiteral("the end");
    const QString ini = own.filePath(QStringLiteral("long.ini"));
    ASSERT_TRUE(WriteBytes(ini, "[COUNTRY]\r\n_Description=" + text.toUtf8() + "\r\n"));
    const CliRun r = VelloranDoc({"--database", OwnSample(own), "--charset", "NONE", "--all",
                                  "--descriptions", ini, "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* name : {"employee.html", "employee.ini", "employee.sql"})
        EXPECT_TRUE(
            ReadBytes(QDir(out.path()).filePath(QLatin1String(name))).contains(text.toUtf8()))
            << name;
}

// A local database path whose symbolic links lead round in a loop is refused with a message;
// the client library, given it, recursed until the process crashed.
TEST(CliFaults, LinkLoopsInTheDatabasePathAreRefused) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(QFile::link(d.filePath("self.fdb"), d.filePath("self.fdb")));
    ASSERT_TRUE(QFile::link(d.filePath("b.fdb"), d.filePath("a.fdb")));
    ASSERT_TRUE(QFile::link(d.filePath("a.fdb"), d.filePath("b.fdb")));
    ASSERT_TRUE(QFile::link(d.filePath("folder"), d.filePath("folder")));
    struct Case {
        const char* name;
        QStringList args;
        QString path;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"a link to itself", {"--info"}, d.filePath("self.fdb"), 1},
        {"two links to each other", {"--info"}, d.filePath("a.fdb"), 1},
        {"a loop in a folder of the path", {"--info"}, d.filePath("folder/x.fdb"), 1},
        {"coverage", {"coverage"}, d.filePath("self.fdb"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = c.args.first() == QLatin1String("coverage")
                                     ? QStringList{"coverage", c.path}
                                     : QStringList{"--database", c.path} + c.args;
        const CliRun r = VelloranDoc(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("velloran-doc: Database \"%1\" cannot be opened: Too many "
                                        "levels of symbolic links (its symbolic links lead round "
                                        "in a loop).\n")
                             .arg(c.path));
    }
}

// When no second name can be made for the previous files (a file system without hard links)
// and a rename fails, the files already replaced stay replaced and the message says so; the
// rollback deleted them, leaving no file at all, and said the previous files were kept.
TEST(CliFaults, SetWithoutSecondNamesSaysWhatWasReplaced) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    QTemporaryDir own, out;
    WritePrevious(QDir(out.path()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(
        QStringLiteral("strace"),
        {"-f", "-o", "/dev/null", "-e", "trace=rename,linkat", "-e", "inject=linkat:error=EPERM",
         "-e", "inject=rename:error=EIO:when=3", QStringLiteral(VELLORAN_DOC_PATH), "--database",
         OwnSample(own), "--charset", "NONE", "--all", "--output", out.path()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err, QStringLiteral("velloran-doc: Cannot write file \"%1\". Input/output error. "
                                  "Replaced: employee.html, employee.ini. Kept as before: "
                                  "employee.sql, employee.pas.\n")
                       .arg(QDir(out.path()).filePath(QStringLiteral("employee.sql"))));
    for (const QString& name : kOutputNames) {
        const QByteArray text = ReadBytes(QDir(out.path()).filePath(name));
        if (name == QLatin1String("employee.html") || name == QLatin1String("employee.ini"))
            EXPECT_TRUE(!text.isEmpty() && text != "previous " + name.toUtf8())
                << name.toStdString();
        else
            EXPECT_EQ(text, "previous " + name.toUtf8()) << name.toStdString();
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), kOutputNames);
}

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
