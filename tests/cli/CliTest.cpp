#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");
const QString kGoldenDir = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/employee");

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun VelloranDoc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VELLORAN_DOC_PATH), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GUIDs are new on every run.
QByteArray Normalised(QByteArray text) {
    static const QRegularExpression guid(
        "\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    return QString::fromUtf8(text).replace(guid, "{GUID}").toUtf8();
}

// Compares a written file with its golden copy; UPDATE_GOLDEN=1 rewrites the golden copy.
void ExpectGolden(const QString& written, const QString& golden) {
    const QByteArray actual = Normalised(ReadAll(written));
    if (qEnvironmentVariableIsSet("UPDATE_GOLDEN")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    const QByteArray expected = ReadAll(golden);
    if (actual == expected) return;
    QTemporaryDir dir;
    QFile a(dir.filePath("actual"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(actual);
    a.close();
    QProcess diff;
    diff.start("diff", {"-u", golden, a.fileName()});
    diff.waitForFinished();
    ADD_FAILURE() << "differs from " << golden.toStdString() << "\n"
                  << diff.readAllStandardOutput().left(8000).toStdString();
}

}  // namespace

TEST(Cli, DocumentsTheSampleDatabaseLikeTheGoldenFiles) {
    QTemporaryDir out;
    const CliRun r = VelloranDoc({"--database", kSample, "--charset", "NONE", "--descriptions",
                                  kGoldenDir + "/descriptions.ini", "--domains", "--indices",
                                  "--all", "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* ext : {"html", "ini", "sql", "pas"}) {
        SCOPED_TRACE(ext);
        const QString name = QStringLiteral("employee.%1").arg(ext);
        ExpectGolden(QDir(out.path()).filePath(name), kGoldenDir + "/" + name);
    }
    // CR LF between lines and none after the last.
    const QByteArray html = ReadAll(QDir(out.path()).filePath("employee.html"));
    EXPECT_TRUE(html.contains("\r\n"));
    EXPECT_FALSE(html.endsWith("\n"));
    EXPECT_EQ(html.count('\n'), html.count("\r\n"));
}

TEST(Cli, CheckedAndNamedObjectsSelectTheRun) {
    struct Case {
        const char* name;
        QStringList selection;
        QStringList present;
        QStringList absent;
    };
    const QString ini = kGoldenDir + "/descriptions.ini";
    const Case cases[] = {
        {"--checked takes _Checked from the descriptions file",
         {"--descriptions", ini, "--checked"},
         {"<a name=\"EMPLOYEE\">"},
         {"<a name=\"DEPARTMENT\">", "<a name=\"EMP_NO_GEN\">"}},
        {"--object matches without regard to case",
         {"--object", "department", "--object", "Emp_No_Gen"},
         {"<a name=\"DEPARTMENT\">", "<a name=\"EMP_NO_GEN\">"},
         {"<a name=\"EMPLOYEE\">"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        const CliRun r =
            VelloranDoc(QStringList{"--database", kSample, "--output", out.path()} << c.selection);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray html = ReadAll(QDir(out.path()).filePath("employee.html"));
        for (const QString& s : c.present)
            EXPECT_TRUE(html.contains(s.toUtf8())) << s.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(html.contains(s.toUtf8())) << s.toStdString();
    }
}

TEST(Cli, ExitStatuses) {
    QTemporaryDir out;
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* stderrHas;
    };
    const Case cases[] = {
        {"no database", {"--all", "--output", out.path()}, 2, "--database is required"},
        {"unknown option", {"--database", kSample, "--bogus"}, 2, "unknown option --bogus"},
        {"two modes", {"--database", kSample, "--all", "--info"}, 2, "choose one of"},
        {"bad dialect", {"--database", kSample, "--dialect", "2", "--info"}, 2, "--dialect"},
        {"no output folder", {"--database", kSample, "--all"}, 2, "--output is required"},
        {"nothing checked",
         {"--database", kSample, "--object", "NO_SUCH", "--output", out.path()},
         1,
         "Nothing to do. No object checked."},
        {"missing database", {"--database", "/nonexistent/x.fdb", "--info"}, 1, "I/O error"},
        {"an object name that matches nothing beside one that matches",
         {"--database", kSample, "--object", "EMPLOYEE", "--object", "NO_SUCH", "--output",
          out.path()},
         1,
         "velloran-doc: No object named NO_SUCH.\n"},
        {"an option given twice",
         {"--database", kSample, "--database", kSample, "--info"},
         2,
         "velloran-doc: --database given twice\n"},
        {"a mode given twice",
         {"--database", kSample, "--info", "--info"},
         2,
         "--info given twice"},
        {"--object without a name",
         {"--database", kSample, "--object", "--output", out.path()},
         2,
         "velloran-doc: --object needs a name\n"},
        {"a connect timeout that is no number",
         {"--database", kSample, "--connect-timeout", "soon", "--info"},
         2,
         "--connect-timeout must be 0 to 3600 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = VelloranDoc(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST(Cli, InfoPrintsTheDatabaseFacts) {
    const CliRun r = VelloranDoc({"--database", kSample, "--info"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "SQL Dialect: 3\nCharset: NONE\nODS: 12.0\nPage Size: 8192 B\n");
}

TEST(Cli, UnwritableOutputFailsAndKeepsTheOldFiles) {
    if (geteuid() == 0) {
        // Root writes into read-only folders; a path under a regular file fails for everyone.
    }
    QTemporaryDir out;
    QFile blocker(out.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CliRun r =
        VelloranDoc({"--database", kSample, "--all", "--output", out.filePath("file/sub")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("velloran-doc: Cannot create folder \"%1\". Not a directory.\n")
                         .arg(out.filePath("file/sub")));

    // An existing output file that cannot be replaced stays as it was.
    QDir(out.path()).mkdir("ro");
    const QString old = out.filePath("ro/employee.html");
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("previous");
    oldFile.close();
    chmod(out.filePath("ro").toLocal8Bit().constData(), 0555);
    const CliRun ro = VelloranDoc({"--database", kSample, "--all", "--output", out.filePath("ro")});
    if (geteuid() != 0) {
        EXPECT_EQ(ro.exitCode, 1);
        EXPECT_TRUE(ro.err.contains("Cannot write file")) << ro.err.toStdString();
    }
    EXPECT_TRUE(ReadAll(old) == "previous" || geteuid() == 0);
    chmod(out.filePath("ro").toLocal8Bit().constData(), 0755);
}
