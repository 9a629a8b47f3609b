/*
 * Fault tests for the velloran-doc command line: each check runs the built binary through bash,
 * feeds it standard input and compares exit code, standard output and standard error with exact
 * expected text. A schema.json is first written by velloran-doc from a copy of the sample
 * database. It is then altered (byte order mark, blanks, arrays, wrong types, control characters)
 * and read back through the coverage and diff commands. Every checked run goes through Shell, and
 * SampleJson must run first because the cases read the folder's schema.json. The wrong-shape test
 * also validates each bad file with python3 jsonschema against docs/schema.schema.json.
 */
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

#include <functional>

#include <sys/stat.h>

using namespace velloran::testing;

namespace {

// Built from VELLORAN_TESTDATA_DIR at compile time; SampleJson copies it first, so velloran-doc
// opens only a copy.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

// Shell fills every field; it sets exitCode to -2 for a run it had to kill, which fails any
// exit-code check.
struct DocRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// velloran-doc through a shell command line ($0 is velloran-doc, $1 the folder), with
// standard input given.
DocRun Shell(const QString& command, const QString& folder, const QByteArray& input = {}) {
    // bash -c takes the words after the command as $0 and $1, so the binary path and the folder
    // reach the command only through the quoted "$0" and "$1".
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), command, QStringLiteral(VELLORAN_DOC_PATH), folder});
    // Input is written and the channel closed before waiting, so a tool reading /dev/stdin sees
    // end of file; empty input gives an immediate end of file.
    p.write(input);
    p.closeWriteChannel();
    // After 20 s the process is killed and reaped before returning, so no child outlives the case.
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
    // The database copy lives in its own temporary folder, removed when own goes out of scope
    // after the run.
    QTemporaryDir own;
    const QString db = own.filePath(QStringLiteral("employee.fdb"));
    QFile::copy(kSample, db);
    // The JSON lands in folder as schema.json, where the later cases find it as "$1/schema.json".
    p.start(QStringLiteral(VELLORAN_DOC_PATH), {"--database", db, "--charset", "NONE", "--all",
                                                "--format", "json", "--output", folder});
    // The wait's result is not checked; callers instead check that the returned bytes start with
    // '{'.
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
    // Reading the plain file gives the standard output that each successful coverage case must
    // match byte for byte.
    const DocRun reference =
        Shell(QStringLiteral("exec \"$0\" coverage \"$1/schema.json\""), dir.path());
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("bom.json")), "\xEF\xBB\xBF" + json));
    // 100 spaces plus 100 line breaks make the 200 leading blanks named by the case below.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("blanks.json")),
                           QByteArray(100, ' ') + QByteArray(100, '\n') + json));
    // The leading spaces make the tool skip blanks before it finds the '['.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("array.json")), "  [" + json + "]"));
    // Nothing ever writes to this FIFO, so a tool that opened it for reading would block; the case
    // expects a refusal before that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
              0);
    {
        QFile huge(dir.filePath(QStringLiteral("huge.json")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_EQ(huge.write("{"), 1);
        // 300 << 20 bytes is 300 MiB, above the 256 MB limit in the expected message. Only the '{'
        // is written, so the file stays sparse, and it is closed at the end of the block before
        // any run.
        ASSERT_TRUE(huge.resize(qint64(300) << 20));  // sparse
    }
    struct Case {
        const char* name;
        QString command;
        QByteArray input;
        int exitCode;
        QString err;  // %1: the folder
    };
    // Exit 0 means the source was read and counted. Exit 2 means a refusal whose standard error
    // must equal err exactly. The diff case compares a file with itself through a pipe, so it
    // finds no change.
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
        // 15 s is under Shell's 20 s kill, so a case that blocks (such as an opened FIFO) fails
        // here as well as on its exit code.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.err, QString(c.err).replace(QLatin1String("%1"), dir.path()));
        // Only coverage output is compared with the reference; diff prints nothing like it.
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
    // The sample has no descriptions, so 0 passes while 50.5 and 100 are valid but unmet (exit 1).
    // Anything that is not a plain decimal from 0 to 100, including an empty value, is a usage
    // error (exit 2).
    const std::vector<Case> cases = {
        {"0", 0},  {"50.5", 1}, {"100", 1}, {"nan", 2}, {"NaN", 2},  {"inf", 2},
        {"-1", 2}, {"101", 2},  {"1e1", 2}, {"", 2},    {"0x10", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Single quotes keep an empty value as an argument of its own and stop the shell from
        // expanding it.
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
    // Stays -1 until COUNTRY is found; the loop condition stops at the first match.
    int changed = -1;
    for (int i = 0; i < objects.size() && changed < 0; ++i) {
        QJsonObject o = objects[i].toObject();
        if (o[QStringLiteral("name")] != QStringLiteral("COUNTRY")) continue;
        // The text holds a line feed, a carriage return, a tab, a NUL, a backslash and DEL, each
        // needing its own escape.
        o[QStringLiteral("description")] =
            QJsonObject{{QStringLiteral("text"), QStringLiteral("a\nb\r\tc") + QChar(0) +
                                                     QStringLiteral("d\\e") + QChar(0x7F)},
                        {QStringLiteral("source"), QStringLiteral("file")}};
        // toObject returns a copy, so the changed object must be written back into the array, and
        // the array into root below.
        objects[i] = o;
        changed = i;
    }
    ASSERT_GE(changed, 0);
    root[QStringLiteral("objects")] = objects;
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("new.json")), QJsonDocument(root).toJson()));
    const DocRun r =
        Shell(QStringLiteral("exec \"$0\" diff \"$1/schema.json\" \"$1/new.json\""), dir.path());
    // Exit 1 signals that differences were found.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // All of it stays on one line: \n, \r and \t are escaped, NUL and DEL become \x00 and \x7f,
    // and the backslash is doubled. The text after the NUL is still shown, and the old description
    // is the empty string.
    EXPECT_EQ(r.out.toStdString(),
              "~ table COUNTRY description: \"\" -> \"a\\nb\\r\\tc\\x00d\\\\e\\x7f\"\n");
}

// A schema.json is read as docs/schema.schema.json publishes it: a value of another type is
// refused with the first place it is at, never read as empty (which coverage once counted
// as nothing missing, so --min passed). The JSON Schema validator refuses each of them too.
TEST(DocsInput, SchemaJsonOfTheWrongShapeIsRefusedWhereItIsWrong) {
    QTemporaryDir dir;
    const QJsonObject sample = QJsonDocument::fromJson(SampleJson(dir.path())).object();
    ASSERT_FALSE(sample.isEmpty());
    const QJsonArray objects = sample[QStringLiteral("objects")].toArray();
    // The first table and the first procedure in the sample, used as targets for the changes.
    int table = -1, procedure = -1;
    for (int i = 0; i < objects.size(); ++i) {
        const QString kind = objects[i].toObject()[QStringLiteral("kind")].toString();
        if (kind == QLatin1String("table") && table < 0) table = i;
        if (kind == QLatin1String("procedure") && procedure < 0) procedure = i;
    }
    ASSERT_GE(table, 0);
    ASSERT_GE(procedure, 0);
    // The sample with objects[at] changed by change.
    auto with = [&](int at, const std::function<void(QJsonObject&)>& change) {
        // Each call starts from the unchanged sample, so every case carries exactly one fault.
        QJsonObject root = sample;
        QJsonArray list = objects;
        QJsonObject o = list[at].toObject();
        change(o);
        list[at] = o;
        root[QStringLiteral("objects")] = list;
        return QJsonDocument(root).toJson();
    };
    auto rootWith = [&](const char* key, const QJsonValue& value) {
        QJsonObject root = sample;
        root[QLatin1String(key)] = value;
        return QJsonDocument(root).toJson();
    };
    // JSON Pointer prefixes that open the expected messages.
    const QString t = QStringLiteral("/objects/%1").arg(table);
    const QString p = QStringLiteral("/objects/%1").arg(procedure);
    struct Case {
        const char* name;
        QByteArray json;
        QString message;  // after "velloran-doc: <file>: Not a schema.json file: "
    };
    // The string "[]" must not be taken for an array. Each message names the first wrong place as
    // a JSON Pointer, where '/' in a key becomes ~1, '~' becomes ~0 and a line break is shown as
    // \n.
    const std::vector<Case> cases = {
        {"objects as a string", rootWith("objects", QStringLiteral("[]")),
         "/objects is a string, not an array"},
        {"database as an array", rootWith("database", QJsonArray()),
         "/database is an array, not an object"},
        {"columns as an object",
         with(table, [](QJsonObject& o) { o[QStringLiteral("columns")] = QJsonObject(); }),
         t + "/columns is an object, not an array"},
        {"a description that is a string",
         with(table, [](QJsonObject& o) { o[QStringLiteral("description")] = QStringLiteral("x"); }),
         t + "/description is a string, not an object"},
        {"a column's description text a number",
         with(table,
              [](QJsonObject& o) {
                  QJsonArray columns = o[QStringLiteral("columns")].toArray();
                  QJsonObject c = columns[0].toObject();
                  c[QStringLiteral("description")] = QJsonObject{
                      {QStringLiteral("text"), 7}, {QStringLiteral("source"), QStringLiteral("file")}};
                  columns[0] = c;
                  o[QStringLiteral("columns")] = columns;
              }),
         t + "/columns/0/description/text is a number, not a string"},
        {"a procedure inside a procedure",
         with(procedure,
              [&](QJsonObject& o) {
                  // Nests the procedure inside itself under a routines key.
                  o[QStringLiteral("routines")] = QJsonArray{objects[procedure]};
              }),
         p + "/routines is not a key of a procedure"},
        {"an object that is a number",
         [&] {
             QJsonObject root = sample;
             QJsonArray list = objects;
             // Inserting the number at index 1 moves the following objects up by one; table and
             // procedure are not used by this case.
             list.insert(1, 3);
             root[QStringLiteral("objects")] = list;
             return QJsonDocument(root).toJson();
         }(),
         "/objects/1 is a number, not an object"},
        {"an unknown kind", with(table, [](QJsonObject& o) { o[QStringLiteral("kind")] = "tabel"; }),
         t + "/kind is \"tabel\", not one of \"domain\", \"table\", \"procedure\", "
             "\"generator\", \"trigger\", \"function\", \"package\", \"exception\""},
        {"a table without its columns",
         with(table, [](QJsonObject& o) { o.remove(QStringLiteral("columns")); }),
         t + " lacks \"columns\""},
        {"a boolean as a string",
         with(table,
              [](QJsonObject& o) {
                  QJsonArray columns = o[QStringLiteral("columns")].toArray();
                  QJsonObject c = columns[0].toObject();
                  c[QStringLiteral("notNull")] = QStringLiteral("true");
                  columns[0] = c;
                  o[QStringLiteral("columns")] = columns;
              }),
         t + "/columns/0/notNull is a string, not a boolean"},
        {"an empty name", with(table, [](QJsonObject& o) { o[QStringLiteral("name")] = ""; }),
         t + "/name is an empty string"},
        {"a key with a slash and a line break",
         with(table, [](QJsonObject& o) { o[QStringLiteral("a/b~\nc")] = 1; }),
         t + "/a~1b~0\\nc is not a key of a table"},
    };
    // One file is rewritten for every case.
    const QString file = dir.filePath(QStringLiteral("bad.json"));
    // The script takes the schema as argv[1] and the document as argv[2] and validates with Draft
    // 2020-12.
    const char* validate =
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(file, c.json));
        // Shell's folder argument is the file here, so "$1" is the bad file. Both commands must
        // refuse it with the same message and print nothing on standard output.
        for (const char* command : {"coverage \"$1\" --min 0", "diff \"$1\" \"$1\""}) {
            const DocRun r = Shell(QStringLiteral("exec \"$0\" ") + command, file);
            EXPECT_EQ(r.exitCode, 2) << command;
            EXPECT_EQ(r.out, QByteArray()) << command;
            EXPECT_EQ(r.err, QStringLiteral("velloran-doc: %1: Not a schema.json file: %2.\n")
                                 .arg(file, c.message))
                << command;
        }
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), validate,
                      QStringLiteral(VELLORAN_SOURCE_DIR "/docs/schema.schema.json"), file});
        ASSERT_TRUE(python.waitForFinished(30000));
        const QByteArray err = python.readAllStandardError();
        // A missing jsonschema module shows up in the traceback and stops the test with a hint.
        ASSERT_FALSE(err.contains("No module named")) << "package python3-jsonschema is missing";
        EXPECT_TRUE(err.contains("ValidationError")) << err.toStdString();
    }
    // The sample as written passes both, and coverage of an empty document is no pass.
    ASSERT_TRUE(WriteBytes(file, QJsonDocument(sample).toJson()));
    // The unaltered sample passes --min 0.
    EXPECT_EQ(Shell(QStringLiteral("exec \"$0\" coverage \"$1\" --min 0"), file).exitCode, 0);
    // An empty objects array still fails with exit 1, even with --min 0.
    ASSERT_TRUE(WriteBytes(file, rootWith("objects", QJsonArray())));
    const DocRun empty = Shell(QStringLiteral("exec \"$0\" coverage \"$1\" --min 0"), file);
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.out.contains("Failed: nothing to count")) << empty.out.toStdString();
}
