/*
 * Runs the velloran-doc program as a child process against sample Firebird databases and checks
 * its exit status, its stdout and stderr text, and the files it writes. VelloranDoc starts the
 * program and collects the result. Normalised and ExpectGolden compare written files with golden
 * copies, and setting UPDATE_GOLDEN rewrites those copies instead. Tests that change a catalogue
 * first copy the fixture database into a temporary folder, then read the comments back over
 * FirebirdConnection or by running isql-fb. The progress test starts the program under forkpty so
 * that it writes to a terminal.
 */
#include "../catalog/TestDatabases.h"
#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Both paths are built at compile time from build macros. The sample database and its golden files
// are shared by several tests.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");
const QString kGoldenDir = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/employee");

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 120000 ms for the run to end. Both streams are decoded as UTF-8, so tests compare
// against ordinary string literals.
CliRun VelloranDoc(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VELLORAN_DOC_PATH), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Returns an empty array when the file cannot be opened, so a missing output shows up as a failed
// comparison rather than a crash.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GUIDs are new on every run.
QByteArray Normalised(QByteArray text) {
    // Static, so the pattern is compiled once. It matches only braced GUIDs in upper-case hex, and
    // each match becomes the literal {GUID}, so an output that differs only in GUIDs compares
    // equal.
    static const QRegularExpression guid(
        "\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    return QString::fromUtf8(text).replace(guid, "{GUID}").toUtf8();
}

// Compares a written file with its golden copy; UPDATE_GOLDEN=1 rewrites the golden copy.
void ExpectGolden(const QString& written, const QString& golden) {
    // Normalised before both writing and comparing, so golden copies hold {GUID} as well.
    const QByteArray actual = Normalised(ReadAll(written));
    // With UPDATE_GOLDEN set, the comparison is skipped and the test passes once the copy is
    // written.
    if (qEnvironmentVariableIsSet("UPDATE_GOLDEN")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    const QByteArray expected = ReadAll(golden);
    // On a match the function returns early, so diff runs only on a mismatch.
    if (actual == expected) return;
    // diff needs two paths, so the actual bytes go to a temporary file. Its output is cut to 8000
    // bytes to keep the failure message readable.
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

// Documents the sample with every section option and checks each of the four written files in two
// parts. The first part is the golden file without its closing text, and it must be a prefix of
// the output. The second part is what lies between that prefix and the same closing text.
TEST(Cli, DocumentsTheSampleDatabaseLikeTheGoldenFiles) {
    QTemporaryDir out;
    const CliRun r = VelloranDoc({"--database", kSample, "--charset", "NONE", "--descriptions",
                                  kGoldenDir + "/descriptions.ini", "--domains", "--indices",
                                  "--all", "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The sections of domains, tables, procedures and generators match the golden files
    // byte for byte; the sample's triggers and exceptions follow them, before the
    // closing line, and have golden files of their own.
    struct Case {
        const char* ext;
        QByteArray closing;
        // Only the files marked true may have a tail, and that tail is compared with its own
        // golden copy under new-kinds.
        bool newKinds;  // the sample's triggers and exceptions add to this file
    };
    const Case cases[] = {{"html", "</body></html>", true},
                          {"ini", "", true},
                          {"sql", "", false},  // the sample has no comments
                          {"pas", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString name = QStringLiteral("employee.%1").arg(c.ext);
        // Output files are named after the database file, for example employee.html.
        const QByteArray actual = Normalised(ReadAll(QDir(out.path()).filePath(name)));
        QByteArray fourKinds = ReadAll(kGoldenDir + "/" + name);
        // A precondition: the golden file must end with the closing text, or the chop below would
        // cut other bytes. When the closing text is empty, chop(0) leaves the data as it is.
        ASSERT_TRUE(fourKinds.endsWith(c.closing));
        fourKinds.chop(c.closing.size());
        ASSERT_TRUE(actual.startsWith(fourKinds)) << "the four kinds' part differs";
        // Example: a golden file "A</body></html>" chopped to "A", with an output of
        // "AT</body></html>", gives a tail of "T" once the same closing text is chopped.
        QByteArray tail = actual.mid(fourKinds.size());
        ASSERT_TRUE(tail.endsWith(c.closing));
        tail.chop(c.closing.size());
        // For sql and pas, nothing may follow the golden part.
        if (!c.newKinds) {
            EXPECT_TRUE(tail.isEmpty()) << tail.left(2000).toStdString();
            continue;
        }
        // The tail is written to a file because ExpectGolden reads from a path, and under
        // UPDATE_GOLDEN this also rewrites the new-kinds copy.
        QTemporaryDir dir;
        QFile tailFile(dir.filePath("tail"));
        ASSERT_TRUE(tailFile.open(QIODevice::WriteOnly));
        tailFile.write(tail);
        tailFile.close();
        ExpectGolden(tailFile.fileName(), kGoldenDir + "/new-kinds/" + name);
    }
    // CR LF between lines and none after the last.
    const QByteArray html = ReadAll(QDir(out.path()).filePath("employee.html"));
    EXPECT_TRUE(html.contains("\r\n"));
    EXPECT_FALSE(html.endsWith("\n"));
    // Equal counts mean that every line feed is preceded by a carriage return.
    EXPECT_EQ(html.count('\n'), html.count("\r\n"));
}

const QString kKinds = QStringLiteral(VELLORAN_TESTDATA_DIR "/kinds.fdb");
const QString kKindsGolden = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/kinds");

// Runs twice, without and with --sources. Only the HTML golden file differs between the two runs;
// the ini, sql and pas outputs must match the same golden files both times.
TEST(Cli, DocumentsEveryKindLikeTheGoldenFiles) {
    struct Case {
        const char* name;
        QStringList options;
        const char* htmlGolden;  // the other three files do not depend on the options
    };
    const Case cases[] = {
        {"without sources", {}, "kinds.html"},
        {"with sources", {"--sources"}, "sources/kinds.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        // Each case's options are appended after the fixed arguments.
        const CliRun r = VelloranDoc(QStringList{"--database", kKinds, "--descriptions",
                                                 kKindsGolden + "/descriptions.ini", "--all",
                                                 "--output", out.path()}
                                     << c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ExpectGolden(QDir(out.path()).filePath("kinds.html"), kKindsGolden + "/" + c.htmlGolden);
        for (const char* ext : {"ini", "sql", "pas"}) {
            SCOPED_TRACE(ext);
            const QString name = QStringLiteral("kinds.%1").arg(ext);
            ExpectGolden(QDir(out.path()).filePath(name), kKindsGolden + "/" + name);
        }
    }
}

// Compares everything from the Triggers heading to the end of stdout exactly. Routines inside a
// package are listed under it, indented further and qualified by the package name.
TEST(Cli, ListShowsTheNewGroupsAndPackagedRoutines) {
    const CliRun r = VelloranDoc({"--database", kKinds, "--list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Text before the Triggers heading, such as tables, is not checked here.
    const QString listed = r.out.mid(r.out.indexOf("Triggers ("));
    EXPECT_EQ(listed.toStdString(),
              "Triggers (6)\n  ANY_DDL\n  CUSTOMER_AI\n  CUSTOMER_BU_OFF\n  LOG_DDL\n"
              "  ON_CONNECT\n  ORDERS_BIUD\n"
              "Stored Functions (3)\n  NET\n  ORDER_COUNT\n  STR_LEN\n"
              "Packages (1)\n  BILLING\n    BILLING.ADD_ORDER\n    BILLING.OPEN_TOTAL\n"
              "Exceptions (3)\n  E_LIMIT\n  E_NO_CUSTOMER\n  Out & <about>\n");
}

// Every catalogue description of the kinds the comment script sets, one line each.
QStringList CatalogueComments(const QString& database) {
    // Each branch builds one "KIND NAME=description" line, and only for objects that have a
    // description. For routines outside a package, RDB$PACKAGE_NAME is null, so the concatenation
    // is null and coalesce gives an empty prefix: NET gives "FUNCTION NET=...", while ADD_ORDER in
    // BILLING gives "PROCEDURE BILLING.ADD_ORDER=...". Relations are limited to those whose system
    // flag is 0 or null.
    const char* sql = R"(
select 'TRIGGER ' || trim(RDB$TRIGGER_NAME) || '=' || RDB$DESCRIPTION from RDB$TRIGGERS
 where RDB$DESCRIPTION is not null
union all
select 'FUNCTION ' || trim(coalesce(trim(RDB$PACKAGE_NAME) || '.', '')) || trim(RDB$FUNCTION_NAME)
       || '=' || RDB$DESCRIPTION from RDB$FUNCTIONS where RDB$DESCRIPTION is not null
union all
select 'FUNCTION PARAMETER ' || trim(coalesce(trim(RDB$PACKAGE_NAME) || '.', ''))
       || trim(RDB$FUNCTION_NAME) || '.' || trim(RDB$ARGUMENT_NAME) || '=' || RDB$DESCRIPTION
  from RDB$FUNCTION_ARGUMENTS where RDB$DESCRIPTION is not null
union all
select 'PROCEDURE ' || trim(coalesce(trim(RDB$PACKAGE_NAME) || '.', '')) || trim(RDB$PROCEDURE_NAME)
       || '=' || RDB$DESCRIPTION from RDB$PROCEDURES where RDB$DESCRIPTION is not null
union all
select 'PROCEDURE PARAMETER ' || trim(coalesce(trim(RDB$PACKAGE_NAME) || '.', ''))
       || trim(RDB$PROCEDURE_NAME) || '.' || trim(RDB$PARAMETER_NAME) || '=' || RDB$DESCRIPTION
  from RDB$PROCEDURE_PARAMETERS where RDB$DESCRIPTION is not null
union all
select 'PACKAGE ' || trim(RDB$PACKAGE_NAME) || '=' || RDB$DESCRIPTION from RDB$PACKAGES
 where RDB$DESCRIPTION is not null
union all
select 'EXCEPTION ' || trim(RDB$EXCEPTION_NAME) || '=' || RDB$DESCRIPTION from RDB$EXCEPTIONS
 where RDB$DESCRIPTION is not null
union all
select 'RELATION ' || trim(RDB$RELATION_NAME) || '=' || RDB$DESCRIPTION from RDB$RELATIONS
 where RDB$DESCRIPTION is not null and coalesce(RDB$SYSTEM_FLAG, 0) = 0)";
    velloran::catalog::FirebirdConnection db;
    // Attaches with the UTF8 connection charset, so descriptions come back as decoded text that
    // can be compared with the test's strings.
    db.attach(velloran::catalog::SetConnectionParams(database, QStringLiteral("SYSDBA"), 3,
                                           QStringLiteral("UTF8"), QStringLiteral("masterkey")));
    const velloran::catalog::QueryResult result = db.query(QString::fromLatin1(sql));
    QStringList lines;
    for (const auto& row : result.rows) lines << row.front().toString();
    // Sorting makes the result independent of the order in which the union's branches return rows.
    lines.sort();
    return lines;
}

// Generates the comment script from the kinds descriptions file and runs it with isql-fb on a copy
// of the fixture. The catalogue must then hold exactly the expected descriptions, no more and no
// fewer.
TEST(Cli, CommentScriptSetsExactlyTheIntendedComments) {
    QTemporaryDir work;
    const QString copy = work.filePath("kinds.fdb");
    // Working on a copy keeps the shared fixture unchanged for the other tests.
    ASSERT_TRUE(QFile::copy(kKinds, copy));
    const CliRun r = VelloranDoc({"--database", copy, "--descriptions",
                                  kKindsGolden + "/descriptions.ini", "--all", "--output",
                                  work.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess isql;
    // Runs with the client charset set to UTF8 and must exit with status 0. On failure, both
    // streams are shown.
    isql.start("isql-fb", {"-q", "-b", "-ch", "UTF8", "-i", work.filePath("kinds.sql"), copy});
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString()
                                  << isql.readAllStandardOutput().toStdString();
    // The fixture's own comments stay; the descriptions file adds or overrides the rest.
    const QStringList expected = {
        // The script writes the line break as CR LF; isql-fb here stores a line feed.
        "EXCEPTION E_LIMIT=First line\nsecond line",
        "EXCEPTION E_NO_CUSTOMER=Raised by order entry",
        "EXCEPTION Out & <about>=It's \"quoted\" & odd",
        "FUNCTION BILLING.OPEN_TOTAL=What a customer still owes",
        "FUNCTION NET=Net amount",
        "FUNCTION ORDER_COUNT=Orders of one customer",
        "FUNCTION PARAMETER BILLING.OPEN_TOTAL.CUSTOMER_ID=The customer",
        "FUNCTION PARAMETER NET.GROSS=Gross amount",
        "FUNCTION PARAMETER NET.RATE=Percent",
        "FUNCTION STR_LEN=Length of a C string",
        "PACKAGE BILLING=Order entry",
        "PROCEDURE BILLING.ADD_ORDER=Adds an order",
        "PROCEDURE PARAMETER BILLING.ADD_ORDER.CUSTOMER_ID=Who orders",
        "PROCEDURE PARAMETER BILLING.ADD_ORDER.TOTAL=Order total",
        "RELATION ORDERS=Orders of CUSTOMER",
        "RELATION V_BIG_ORDERS=Orders over 1000",
        "TRIGGER CUSTOMER_AI=Logs new customers to AUDIT_LOG",
        "TRIGGER ON_CONNECT=Marks the session",
        "TRIGGER ORDERS_BIUD=Guards order totals",
    };
    // Both lists are joined with line feeds, so a failure prints the whole catalogue next to the
    // expected list.
    EXPECT_EQ(CatalogueComments(copy).join('\n').toStdString(), expected.join('\n').toStdString());
}

// The script opens with SET NAMES UTF8, which a plain "isql -i SCRIPT DB" takes too late (it
// is attached already): the _UTF8 literals are what keep every character there.
TEST(Cli, PlainIsqlStoresTheCommentsAsWritten) {
    QTemporaryDir work;
    const QString copy = work.filePath("kinds.fdb");
    ASSERT_TRUE(QFile::copy(kKinds, copy));
    const QString ini = work.filePath("d.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A descriptions file with CR LF line endings and multi-byte UTF-8 text. _Checked=1 selects
    // both relations for --checked.
    file.write("[ORDERS]\r\n_Description=f\xC3\xBCr \xE2\x82\xAC\r\n_Checked=1\r\n"
               "[V_BIG_ORDERS]\r\n_Description=\xE2\x80\x98quoted\xE2\x80\x99 \xC5\xBE\r\n"
               "_Checked=1\r\n");
    file.close();
    const CliRun r = VelloranDoc({"--database", copy, "--descriptions", ini, "--checked",
                                  "--output", work.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray script = ReadAll(work.filePath("kinds.sql"));
    // The generated script must open with this exact line.
    EXPECT_TRUE(script.startsWith("SET NAMES UTF8;\r\n")) << script.toStdString();
    QProcess isql;
    // Unlike the previous test, no client charset is given to isql-fb.
    isql.start("isql-fb", {"-q", "-b", "-i", work.filePath("kinds.sql"), copy});
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    const QStringList comments = CatalogueComments(copy);
    // The stored text must equal the UTF-8 bytes that were written to the descriptions file.
    EXPECT_TRUE(comments.contains(QString::fromUtf8("RELATION ORDERS=f\xC3\xBCr \xE2\x82\xAC")))
        << comments.join('\n').toStdString();
    EXPECT_TRUE(comments.contains(
        QString::fromUtf8("RELATION V_BIG_ORDERS=\xE2\x80\x98quoted\xE2\x80\x99 \xC5\xBE")))
        << comments.join('\n').toStdString();
}

// StoredDescription of a database file.
QByteArray StoredDescription(const QString& database, const QString& relation,
                             const QString& column = QString()) {
    // Attaches with charset NONE, and the result is a byte array. Tests compare it with raw byte
    // literals, and with "<null>" for a table that has no description.
    velloran::catalog::FirebirdConnection db;
    db.attach(velloran::catalog::SetConnectionParams(database, QStringLiteral("SYSDBA"), 3,
                                                     QStringLiteral("NONE"),
                                                     QStringLiteral("masterkey")));
    return velloran::testing::StoredDescription(db, relation, column);
}

// Runs apply-descriptions three times on one copy. A dry run lists the differences and changes
// nothing, a real run stores them, and a third run finds nothing left to do.
TEST(Cli, ApplyDescriptionsShowsThenStoresTheDifferences) {
    QTemporaryDir work;
    const QString copy = work.filePath("kinds.fdb");
    ASSERT_TRUE(QFile::copy(kKinds, copy));
    // Gives the owner read and write permission on the copy, whatever mode the fixture file has,
    // so the real run can store descriptions.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QString ini = work.filePath("kinds.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The trigger's text is the catalogue's already; the notes are no description.
    file.write("[CUSTOMER]\r\n_Description=f\xC3\xBCr \"Kunden\"\\nzweite Zeile\r\n"
               "_Note=not stored\r\n"
               "[ORDERS]\r\nTOTAL=Sum\tnet\r\n"
               "[ORDERS_BIUD]\r\n_Description=Guards order totals\r\n");
    file.close();
    const QStringList args = {"apply-descriptions", "--database", copy, "--charset", "NONE",
                              "--descriptions", ini};

    CliRun r = VelloranDoc(QStringList(args) << "--dry-run");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "TABLE CUSTOMER\n"
              "  catalogue: (none)\n"
              "  file:      \"f\xC3\xBCr \"Kunden\"\\nzweite Zeile\"\n"
              "COLUMN ORDERS.TOTAL\n"
              "  catalogue: (none)\n"
              "  file:      \"Sum\\tnet\"\n"
              "2 description(s) differ; nothing was changed (--dry-run).\n");
    // A dry run must leave the catalogue exactly as it was.
    EXPECT_EQ(StoredDescription(copy, "CUSTOMER"), "<null>") << "a dry run changes nothing";

    r = VelloranDoc(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Applied 2 description(s).\n");
    EXPECT_EQ(StoredDescription(copy, "CUSTOMER"), "f\xC3\xBCr \"Kunden\"\nzweite Zeile");
    EXPECT_EQ(StoredDescription(copy, "ORDERS", "TOTAL"), "Sum\tnet");

    // Running the same file again must report success with nothing to do.
    r = VelloranDoc(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Nothing to do: the catalogue holds every description of the file.\n");
}

// Usage errors end with status 2 and failures at run time with status 1. --all is rejected here
// even though the main command accepts it.
TEST(Cli, ApplyDescriptionsExitStatuses) {
    QTemporaryDir work;
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* stderrHas;
    };
    const Case cases[] = {
        {"no descriptions file named", {"--database", kKinds}, 2, "--descriptions is required"},
        {"no database", {"--descriptions", "x.ini"}, 2, "--database is required"},
        {"an unknown option", {"--database", kKinds, "--descriptions", "x.ini", "--all"}, 2,
         "unknown option --all"},
        {"a descriptions file that is not there",
         {"--database", kKinds, "--descriptions", work.filePath("none.ini")},
         1,
         "none.ini\" not found."},
        {"a database that is not there",
         {"--database", work.filePath("none.fdb"), "--descriptions", kKindsGolden + "/descriptions.ini"},
         1,
         "I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The subcommand name comes first, before each case's arguments.
        const CliRun r = VelloranDoc(QStringList{"apply-descriptions"} << c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }
    const CliRun help = VelloranDoc({"apply-descriptions", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--dry-run")) << help.out.toStdString();
}

// Runs the sample with a selection and checks which anchors appear in the HTML. An anchor named
// after an object shows that the object was documented.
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
        {"--object reaches triggers and exceptions",
         {"--object", "set_emp_no", "--object", "UNKNOWN_EMP_ID"},
         {"<a name=\"SET_EMP_NO\">", "<a name=\"UNKNOWN_EMP_ID\">"},
         {"<a name=\"EMPLOYEE\">", "<a name=\"SAVE_SALARY_CHANGE\">"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        // No --all is given, so only the selection decides which objects are documented.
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

// Status 2 is for invalid arguments and status 1 for failures after they are parsed. Each message
// only has to be contained in stderr, except that some cases include the full line with its
// program prefix.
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
    // No failing case may leave any file in the output folder.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// The whole of stdout must match this exact four-line text.
TEST(Cli, InfoPrintsTheDatabaseFacts) {
    const CliRun r = VelloranDoc({"--database", kSample, "--info"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "SQL Dialect: 3\nCharset: NONE\nODS: 12.0\nPage Size: 8192 B\n");
}

// First, an output path below a regular file cannot be created. Second, a read-only folder must
// keep the file that is already in it.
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
    // Mode 0555 lets the folder be read and entered but not written.
    chmod(out.filePath("ro").toLocal8Bit().constData(), 0555);
    const CliRun ro = VelloranDoc({"--database", kSample, "--all", "--output", out.filePath("ro")});
    // Root can write into the folder anyway, so the status and message checks apply only to other
    // users.
    if (geteuid() != 0) {
        EXPECT_EQ(ro.exitCode, 1);
        EXPECT_TRUE(ro.err.contains("Cannot write file")) << ro.err.toStdString();
    }
    EXPECT_TRUE(ReadAll(old) == "previous" || geteuid() == 0);
    // Restoring write permission lets QTemporaryDir remove the folder and its file.
    chmod(out.filePath("ro").toLocal8Bit().constData(), 0755);
}

// On a terminal the count of objects done is written over itself a few times a second,
// not once per object (a line each cost a large run an eighth of its time), and always
// ends with all of them.
TEST(Cli, ProgressOnATerminalIsThrottledAndEndsWithTheTotal) {
    QTemporaryDir out;
    const std::string program = VELLORAN_DOC_PATH;
    const std::string database = kSample.toStdString();
    const std::string folder = out.path().toStdString();
    int terminal = -1;
    // The child gets a pseudo-terminal as its controlling terminal, and the parent reads what it
    // writes through the terminal descriptor.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), "--database", database.c_str(), "--charset",
                "NONE", "--all", "--output", folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray written;
    char buffer[4096];
    // Reads until read returns 0 or an error, which ends the loop once the child has exited and
    // the terminal closes.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof(buffer))) > 0;) written.append(buffer, n);
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written.toStdString();

    // Each match gives the count done and the total. The total of the last match is the one kept.
    static const QRegularExpression count("Documenting (\\d+) of (\\d+)");
    QList<int> done;
    int total = 0;
    for (auto it = count.globalMatch(QString::fromUtf8(written)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        done << m.captured(1).toInt();
        total = m.captured(2).toInt();
    }
    ASSERT_FALSE(done.isEmpty()) << written.toStdString();
    // The last count written must equal the total.
    EXPECT_EQ(done.last(), total);
    // Fewer reports than objects shows that not every object got its own update.
    EXPECT_LT(done.size(), total);
    // The output read from the terminal must end with CR LF.
    EXPECT_TRUE(written.endsWith("\r\n")) << written.toStdString();
}
