#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace velloran::testing;

namespace {

const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

struct DocRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// velloran-doc through a shell command line ($0 is velloran-doc, $1 the folder), with
// standard input given.
DocRun Shell(const QString& command, const QString& folder, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), command, QStringLiteral(VELLORAN_DOC_PATH), folder});
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return {-2, {}, QStringLiteral("still running after 20 s")};
    }
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// The sample's schema.json, written by velloran-doc into folder.
QByteArray SampleJson(const QString& folder) {
    QProcess p;
    QTemporaryDir own;
    const QString db = own.filePath(QStringLiteral("employee.fdb"));
    QFile::copy(kSample, db);
    p.start(QStringLiteral(VELLORAN_DOC_PATH), {"--database", db, "--charset", "NONE", "--all",
                                                "--format", "json", "--output", folder});
    p.waitForFinished(60000);
    return ReadBytes(QDir(folder).filePath(QStringLiteral("schema.json")));
}

}  // namespace

// SOURCE is read once, whatever it is: a pipe given as /dev/stdin or <(...) is read whole, a
// FIFO by name, a JSON array or a file over the size limit fails at once with what it is, and
// a byte order mark or many leading blanks still make a schema.json.
TEST(DocsInput, SourcesAreReadOnceOrRefusedWithWhatTheyAre) {
    QTemporaryDir dir;
    const QByteArray json = SampleJson(dir.path());
    ASSERT_TRUE(json.startsWith("{"));
    const DocRun reference =
        Shell(QStringLiteral("exec \"$0\" coverage \"$1/schema.json\""), dir.path());
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("bom.json")), "\xEF\xBB\xBF" + json));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("blanks.json")),
                           QByteArray(100, ' ') + QByteArray(100, '\n') + json));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("array.json")), "  [" + json + "]"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
              0);
    {
        QFile huge(dir.filePath(QStringLiteral("huge.json")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_EQ(huge.write("{"), 1);
        ASSERT_TRUE(huge.resize(qint64(300) << 20));  // sparse
    }
    struct Case {
        const char* name;
        QString command;
        QByteArray input;
        int exitCode;
        QString err;  // %1: the folder
    };
    const std::vector<Case> cases = {
        {"standard input", "exec \"$0\" coverage /dev/stdin", json, 0, ""},
        {"process substitution", "exec \"$0\" coverage <(cat \"$1/schema.json\")", {}, 0, ""},
        {"diff of a pipe and its file", "exec \"$0\" diff /dev/stdin \"$1/schema.json\"", json, 0,
         ""},
        {"byte order mark", "exec \"$0\" coverage \"$1/bom.json\"", {}, 0, ""},
        {"200 leading blanks", "exec \"$0\" coverage \"$1/blanks.json\"", {}, 0, ""},
        {"FIFO by name",
         "exec \"$0\" coverage \"$1/fifo\"",
         {},
         2,
         "velloran-doc: \"%1/fifo\": a FIFO, not a schema.json file or a database (a pipe can be "
         "given as /dev/stdin or <(...)).\n"},
        {"folder",
         "exec \"$0\" coverage \"$1\"",
         {},
         2,
         "velloran-doc: \"%1\": a folder, not a schema.json file or a database (a pipe can be "
         "given as /dev/stdin or <(...)).\n"},
        {"top-level array",
         "exec \"$0\" coverage \"$1/array.json\"",
         {},
         2,
         "velloran-doc: \"%1/array.json\": not a schema.json object but a JSON array.\n"},
        {"array from a pipe", "exec \"$0\" coverage /dev/stdin", "[]", 2,
         "velloran-doc: \"/dev/stdin\": not a schema.json object but a JSON array.\n"},
        {"no JSON from a pipe", "exec \"$0\" coverage /dev/stdin", "SQLite format 3", 2,
         "velloran-doc: \"/dev/stdin\": not a schema.json text (a database cannot be read from a "
         "pipe).\n"},
        {"over the size limit",
         "exec \"$0\" coverage \"$1/huge.json\"",
         {},
         2,
         "velloran-doc: \"%1/huge.json\": larger than 256 MB, the most a schema.json may have.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const DocRun r = Shell(c.command, dir.path(), c.input);
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.err, QString(c.err).replace(QLatin1String("%1"), dir.path()));
        if (c.exitCode == 0 && QString(c.command).contains(QLatin1String("coverage"))) {
            EXPECT_EQ(r.out, reference.out);
        }
    }
}

// --min takes a number from 0 to 100 and nothing else: "nan" once passed every gate.
TEST(DocsInput, MinimumIsAPercentage) {
    QTemporaryDir dir;
    ASSERT_TRUE(SampleJson(dir.path()).startsWith("{"));
    struct Case {
        const char* value;
        int exitCode;  // the sample has no descriptions: any minimum above 0 fails
    };
    const std::vector<Case> cases = {
        {"0", 0},  {"50.5", 1}, {"100", 1}, {"nan", 2}, {"NaN", 2},  {"inf", 2},
        {"-1", 2}, {"101", 2},  {"1e1", 2}, {"", 2},    {"0x10", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DocRun r =
            Shell(QStringLiteral("exec \"$0\" coverage \"$1/schema.json\" --min '%1'").arg(c.value),
                  dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.startsWith(
                QStringLiteral("velloran-doc: --min takes a percentage from 0 to 100\n")))
                << r.err.toStdString();
        }
    }
}

// diff shows the control characters of names and descriptions escaped: each change one line,
// a NUL cutting nothing.
TEST(DocsInput, DiffEscapesControlCharacters) {
    QTemporaryDir dir;
    const QByteArray json = SampleJson(dir.path());
    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray objects = root[QStringLiteral("objects")].toArray();
    int changed = -1;
    for (int i = 0; i < objects.size() && changed < 0; ++i) {
        QJsonObject o = objects[i].toObject();
        if (o[QStringLiteral("name")] != QStringLiteral("COUNTRY")) continue;
        o[QStringLiteral("description")] =
            QJsonObject{{QStringLiteral("text"), QStringLiteral("a\nb\r\tc") + QChar(0) +
                                                     QStringLiteral("d\\e") + QChar(0x7F)},
                        {QStringLiteral("source"), QStringLiteral("file")}};
        objects[i] = o;
        changed = i;
    }
    ASSERT_GE(changed, 0);
    root[QStringLiteral("objects")] = objects;
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("new.json")), QJsonDocument(root).toJson()));
    const DocRun r =
        Shell(QStringLiteral("exec \"$0\" diff \"$1/schema.json\" \"$1/new.json\""), dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "~ table COUNTRY description: \"\" -> \"a\\nb\\r\\tc\\x00d\\\\e\\x7f\"\n");
}
