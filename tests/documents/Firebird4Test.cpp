// A Firebird 4 database with every type Firebird 4 added, documented through the Firebird 4
// server on 127.0.0.1:3051 (scripts/start-firebird4-server.sh): exact type texts, no Variant,
// and a comment script that the Firebird 4 isql applies to set exactly the intended comments.

#include "DocumentSupport.h"
#include "IsqlTypes.h"
#include "catalog/ConnectionParams.h"

#include <unistd.h>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kServer = QStringLiteral("127.0.0.1/3051");

// The chroot the start script keeps the server in.
QString ServerRoot() {
    // An unset or empty VELLORAN_FB4_ROOT falls back to the default chroot, so every path built
    // from ServerRoot() points at the same tree the server runs in.
    const QString root = qEnvironmentVariable("VELLORAN_FB4_ROOT");
    return root.isEmpty() ? QStringLiteral("/var/cache/velloran-fb4") : root;
}

// Takes the value of the first ISC_PASSWORD= assignment in the chroot's SYSDBA password file, with
// or without double quotes around it; an unreadable file or no match gives an empty string, which
// isql and the connection then pass on as is.
QString ServerPassword() {
    QFile f(ServerRoot() + QStringLiteral("/etc/firebird/4.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto m = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?"))
                       .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString Fixture(const char* name) {
    return QString::fromUtf8(ReadAll(
        QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fixtures/%1.sql").arg(QLatin1String(name))));
}

// Runs the Firebird 4 isql of the chroot with the script on its input, as SYSDBA or the user
// given; its output on failure.
QString Isql4(const QString& script, const QStringList& args = {},
              const QString& user = QStringLiteral("SYSDBA"), QString password = QString()) {
    // An empty password stands for SYSDBA's, so only callers acting as another user, such as the
    // rights test, pass their own.
    if (password.isEmpty()) password = ServerPassword();
    QProcess isql;
    // With both channels merged, the failure message carries isql's error text together with
    // whatever it printed before the error.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // isql runs inside the chroot, so paths such as the database or a -i script are resolved in
    // the server's file system; -b makes a failing statement end isql with a nonzero exit code,
    // and the extra arguments (database, -i file) follow the credentials.
    isql.start(QStringLiteral("chroot"),
               QStringList{ServerRoot(), "/usr/bin/isql-fb", "-q", "-b", "-ch", "UTF8", "-user",
                           user, "-password", password}
                   << args);
    // The script goes in on standard input and the channel is closed at once, so isql sees the end
    // of its input and exits; with -i the written text is empty and only the close matters.
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    // A two-minute limit turns a hung isql into an error text instead of a blocked test run.
    if (!isql.waitForFinished(120000)) return QStringLiteral("isql did not finish");
    const QString output = QString::fromUtf8(isql.readAll());
    // A crash or any nonzero exit code counts as failure; success is the empty string, which every
    // caller tests with isEmpty().
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        return QStringLiteral("isql failed (%1): %2").arg(isql.exitCode()).arg(output);
    return QString();
}

// Only checks that something accepts a TCP connection on port 3051 within three seconds; empty
// means present, otherwise the text tells how to start the server.
QString ServerMissing() {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), 3051);
    if (socket.waitForConnected(3000)) return QString();
    return QStringLiteral(
        "no Firebird 4 server on 127.0.0.1:3051: run scripts/start-firebird4-server.sh");
}

// Attaches through the server as SYSDBA with the UTF8 character set and the password read from the
// chroot; the path is the one inside the chroot, e.g. "/data/velloran_1234_types.fdb".
catalog::ConnectionParams ServerParams(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(kServer, path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                        ServerPassword());
}

// The suite builds its databases and one documentation run once; each test only reads the files
// left in s_out, so a failed setup must stop every test before it reads.
class Firebird4 : public ::testing::Test {
protected:
    // Two databases built through the server: the fixture with its comments, and the same
    // without them. Their names carry the process id: test runs of several clones share the
    // server.
    static void SetUpTestSuite() {
        // The reason is stored instead of failing here, so each test's SetUp reports the same
        // message.
        s_setupError = ServerMissing();
        if (!s_setupError.isEmpty()) return;
        // The paths are as the server sees them; this process reaches the same files under
        // ServerRoot(), as the removal below does.
        const QString prefix = QStringLiteral("/data/velloran_%1_").arg(getpid());
        s_full = prefix + QStringLiteral("types.fdb");
        s_bare = prefix + QStringLiteral("bare.fdb");
        // Files left by an earlier run with the same process id are removed, so the fixture builds
        // a fresh database.
        for (const QString& db : {s_full, s_bare}) QFile::remove(ServerRoot() + db);
        // The fixture text is read once and each database gets its own copy with @DB@ replaced by
        // the server-qualified path; only the full one has the comment fixture appended, in the
        // same isql session.
        const QString types = Fixture("firebird4/types");
        s_setupError =
            Isql4(QString(types).replace(QStringLiteral("@DB@"), kServer + ":" + s_full) +
                  Fixture("firebird4/types_comments"));
        // The bare database is built only when the full one succeeded, so the first error is the
        // one reported.
        if (s_setupError.isEmpty())
            s_setupError =
                Isql4(QString(types).replace(QStringLiteral("@DB@"), kServer + ":" + s_bare));
        if (!s_setupError.isEmpty()) return;

        // Allocated only once both databases exist, so s_out stays null after an earlier failure
        // and lives across all tests until TearDownTestSuite.
        s_out = new QTemporaryDir;
        // One run over the full database, with domains and indices, writes every file the tests
        // below read through output().
        const DocRun r = VelloranDoc({"--server", kServer, "--database", s_full, "--domains",
                                      "--indices", "--all", "--output", s_out->path()},
                                     ServerPassword());
        // The run's error output becomes the setup error, so every test reports why the documents
        // are missing.
        if (r.exitCode != 0) s_setupError = QStringLiteral("velloran-doc failed: ") + r.err;
    }
    // Runs even when setup stopped part way: empty names (no server) are skipped, and deleting a
    // null s_out does nothing.
    static void TearDownTestSuite() {
        for (const QString& db : {s_full, s_bare})
            if (!db.isEmpty()) QFile::remove(ServerRoot() + db);
        delete s_out;
        s_out = nullptr;
    }
    // ASSERT ends the test here, before it reads outputs that a failed setup never wrote.
    void SetUp() override { ASSERT_TRUE(s_setupError.isEmpty()) << s_setupError.toStdString(); }
    // The file name is the full database's base name plus ext, e.g.
    // "/data/velloran_1234_types.fdb" and "html" give "velloran_1234_types.html" inside s_out.
    static QString output(const QString& ext) {
        return QDir(s_out->path()).filePath(QFileInfo(s_full).completeBaseName() + "." + ext);
    }

    // Empty when setup succeeded; otherwise the first failure met.
    static QString s_setupError;
    // Path inside the chroot of the database built with comments, the one velloran-doc documents.
    static QString s_full;
    // Path inside the chroot of the same schema without comments, the target of the comment
    // script.
    static QString s_bare;
    // Null until setup has built both databases.
    static QTemporaryDir* s_out;
};

QString Firebird4::s_setupError;
QString Firebird4::s_full;
QString Firebird4::s_bare;
QTemporaryDir* Firebird4::s_out = nullptr;

TEST_F(Firebird4, ColumnTypesAreNamedExactly) {
    const QStringList html = ReadLines(output("html"));
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    // Every column of the three tables, with the exact type text expected in the HTML.
    const std::vector<Case> cases = {
        {"FB4_TYPES", "ID_ALWAYS", "BIGINT GENERATED ALWAYS AS IDENTITY (START WITH 1)"},
        {"FB4_TYPES", "F_BOOL", "BOOLEAN"},
        {"FB4_TYPES", "F_DF16", "DECFLOAT(16)"},
        {"FB4_TYPES", "F_DF34", "DECFLOAT(34)"},
        {"FB4_TYPES", "F_DF", "DECFLOAT(34)"},
        {"FB4_TYPES", "F_I128", "INT128"},
        {"FB4_TYPES", "F_N38", "NUMERIC(38, 4)"},
        {"FB4_TYPES", "F_D30", "DECIMAL(30, 3)"},
        {"FB4_TYPES", "F_N20", "NUMERIC(20, 0)"},
        {"FB4_TYPES", "F_TTZ", "TIME WITH TIME ZONE"},
        {"FB4_TYPES", "F_TSTZ", "TIMESTAMP WITH TIME ZONE"},
        {"FB4_TYPES", "F_BIN", "BINARY(16)"},
        {"FB4_TYPES", "F_VARBIN", "VARBINARY(50)"},
        {"FB4_TYPES", "F_DOM_N38", "NUMERIC(38, 4)"},
        {"FB4_TYPES", "F_DOM_FLAG", "BOOLEAN"},
        {"FB4_TYPES", "F_DOM_TSTZ", "TIMESTAMP WITH TIME ZONE"},
        {"FB4_IDENTITY", "ID_DEFAULT", "INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1)"},
        {"FB4_IDENTITY", "I128_ALWAYS", "INT128 GENERATED ALWAYS AS IDENTITY (START WITH 10)"},
        {"FB4_IDENTITY", "NAME", "VARCHAR(20)"},
        {"FB4_VIEW", "ID_ALWAYS", "BIGINT"},
        {"FB4_VIEW", "F_I128", "INT128"},
        {"FB4_VIEW", "F_TSTZ", "TIMESTAMP WITH TIME ZONE"},
    };
    // Counts the cases per table, so the row count of each table's section can be checked after
    // the loop.
    std::map<QString, int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.table, c.column).toStdString());
        QString type = QStringLiteral("<no row>");
        // A column's type comes from a row of the table's section whose fifth cell is the column
        // name; if no row matches, "<no row>" stays and the expectation shows which column is
        // missing.
        for (const QStringList& cells : RowsAfterHeading(html, c.table)) {
            // Rows with five or fewer cells are skipped, since they have no type cell; a later
            // matching row would override an earlier one.
            if (cells.size() > 5 && cells[4] == QLatin1String(c.column)) type = cells[5];
        }
        EXPECT_EQ(type, QString::fromUtf8(c.type));
        // With the counts FB4_TYPES 16, FB4_IDENTITY 3 and FB4_VIEW 3, the check below needs
        // exactly that many rows per section.
        ++seen[c.table];
    }
    // Every column of the fixture is a case above: no row goes unchecked.
    for (const auto& [table, count] : seen) {
        SCOPED_TRACE(table.toStdString());
        // A row without a case would make the count exceed the number of cases and fail here.
        EXPECT_EQ(static_cast<int>(RowsAfterHeading(html, table).size()), count);
    }
}

TEST_F(Firebird4, DomainAndParameterTypesAreNamedExactly) {
    const QStringList html = ReadLines(output("html"));
    struct Case {
        const char* anchor;  // domain, or procedure
        const char* row;     // empty for a domain, else the parameter
        const char* type;
    };
    // Ten domains, then the four input parameters and four results of FB4_PROC.
    const std::vector<Case> cases = {
        {"D_FLAG", "", "BOOLEAN"},
        {"D_DF16", "", "DECFLOAT(16)"},
        {"D_DF34", "", "DECFLOAT(34)"},
        {"D_I128", "", "INT128"},
        {"D_N38", "", "NUMERIC(38, 4)"},
        {"D_D30", "", "DECIMAL(30, 3)"},
        {"D_TTZ", "", "TIME WITH TIME ZONE"},
        {"D_TSTZ", "", "TIMESTAMP WITH TIME ZONE"},
        {"D_BIN", "", "BINARY(16)"},
        {"D_VARBIN", "", "VARBINARY(50)"},
        {"FB4_PROC", "P_DF16", "DECFLOAT(16)"},
        {"FB4_PROC", "P_I128", "INT128"},
        {"FB4_PROC", "P_N38", "NUMERIC(38, 4)"},
        {"FB4_PROC", "P_TSTZ", "TIMESTAMP WITH TIME ZONE"},
        {"FB4_PROC", "R_DF34", "DECFLOAT(34)"},
        {"FB4_PROC", "R_D30", "DECIMAL(30, 3)"},
        {"FB4_PROC", "R_TTZ", "TIME WITH TIME ZONE"},
        {"FB4_PROC", "R_BOOL", "BOOLEAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.anchor, c.row).toStdString());
        // Rows are looked up once per case; a procedure's section is searched again for each of
        // its parameters.
        const std::vector<QStringList> rows = RowsAfterHeading(html, c.anchor);
        QString type = QStringLiteral("<no row>");
        for (const QStringList& cells : rows) {
            // An empty row name (first character zero) selects the domain branch, which takes any
            // four-cell row of the domain's section.
            if (!*c.row && cells.size() == 4) type = cells[1];  // NOT NULL, Type, Check, Default
            // For a procedure, only a four-cell row whose second cell names the parameter counts,
            // and its third cell holds the type.
            if (*c.row && cells.size() == 4 && cells[1] == QLatin1String(c.row)) type = cells[2];
        }
        EXPECT_EQ(type, QString::fromUtf8(c.type));
    }
    // Eight rows match the eight FB4_PROC cases above, so no parameter or result goes unchecked.
    EXPECT_EQ(RowsAfterHeading(html, "FB4_PROC").size(), 8u);
}

TEST_F(Firebird4, InterfaceCodeHasNoVariant) {
    // The Pascal interface code is checked as a whole text.
    const QString code = QString::fromUtf8(ReadAll(output("pas")));
    // No occurrence anywhere in the file: each of the new types must map to a concrete Pascal
    // type.
    EXPECT_FALSE(code.contains(QStringLiteral("Variant")));
    struct Case {
        const char* column;
        const char* pascal;
    };
    // INT128, DECFLOAT and wide NUMERIC or DECIMAL map to double, the zoned time types to
    // TDateTime, BINARY to string and a BIGINT identity to Int64.
    const std::vector<Case> cases = {
        {"ID_ALWAYS", "Int64"}, {"F_BOOL", "Boolean"},     {"F_DF16", "double"},
        {"F_DF34", "double"},   {"F_I128", "double"},      {"F_N38", "double"},
        {"F_D30", "double"},    {"F_TTZ", "TDateTime"},    {"F_TSTZ", "TDateTime"},
        {"F_BIN", "string"},    {"I128_ALWAYS", "double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The declaration must match exactly, four spaces of indentation included, e.g. "
        // function Get_F_BOOL: Boolean;".
        EXPECT_TRUE(
            code.contains(QStringLiteral("    function Get_%1: %2;").arg(c.column, c.pascal)));
    }
}

TEST_F(Firebird4, CommentsComeThroughExactly) {
    const QString html = QString::fromUtf8(ReadAll(output("html")));
    const QString sql = QString::fromUtf8(ReadAll(output("sql")));
    // Characters beyond the Basic Multilingual Plane and single quotes must reach the HTML
    // unchanged.
    for (const char* text :
         {"Beyond the plane: 😀 𠀋", "Zone 'Europe/Prague'", "A native BOOLEAN domain"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(html.contains(QString::fromUtf8(text)));
    }
    // The SQL script writes comments as single-quoted literals, one statement per object kind.
    EXPECT_TRUE(
        sql.contains(QStringLiteral("COMMENT ON VIEW FB4_VIEW IS 'A view of the new types';")));
    EXPECT_TRUE(
        sql.contains(QStringLiteral("COMMENT ON SEQUENCE FB4_SEQ IS 'Starts at 100, step 5';")));
}

// A folder of the server's for one test, owned by the server's user and removed afterwards.
struct ServerFolder {
    // The folder name takes the name and then the process id, e.g. "rt" in process 1234 gives
    // "/data/velloran_rt_1234".
    explicit ServerFolder(const QString& name)
        : path(QStringLiteral("/data/velloran_%1_%2").arg(name).arg(getpid())) {
        // mid(1) drops the leading slash, so the folder is created relative to the chroot's root.
        QDir(ServerRoot()).mkpath(path.mid(1));
        // The ownership change runs inside the chroot so the server's user can create databases in
        // the folder; its exit status is not checked.
        QProcess::execute(QStringLiteral("chroot"), {ServerRoot(), QStringLiteral("chown"),
                                                     QStringLiteral("firebird:firebird"), path});
    }
    // The folder and every database built in it go when the object leaves scope, also when an
    // ASSERT returns early.
    ~ServerFolder() { QDir(ServerRoot() + path).removeRecursively(); }
    QString path;
};

// The four texts of full, read through the server, written into out.
DocRun DocumentAll(const QString& full, const QTemporaryDir& out) {
    // Output files are named after the database's base name, so "namesakes.fdb" gives
    // "namesakes.sql" and "full.fdb" gives "full.ini".
    return VelloranDoc({"--server", kServer, "--database", full, "--all", "--output", out.path()},
                       ServerPassword());
}

// Expects the comments stored in copy to be those of original, both read through the
// server; returns the original's.
QMap<QString, QByteArray> ExpectCommentsOf(const QString& copy, const QString& original) {
    // Both databases are read through the server; keys such as "column|FB4_TYPES|F_I128" or
    // "relation|FB4_VIEW|" name kind, object and sub-object.
    catalog::FirebirdConnection from;
    catalog::FirebirdConnection to;
    from.attach(ServerParams(original));
    to.attach(ServerParams(copy));
    // The original's comments are the reference; returning them lets callers check single entries
    // after the whole comparison.
    const QMap<QString, QByteArray> intended = StoredComments(from);
    ExpectSameComments(StoredComments(to), intended);
    return intended;
}

// The generated script, applied with Firebird 4's isql to the same database built without
// comments, sets exactly the comments of the original.
TEST_F(Firebird4, CommentScriptSetsExactlyTheIntendedComments) {
    // An empty script would trivially apply, so it is refused before isql runs.
    const QString script = QString::fromUtf8(ReadAll(output("sql")));
    ASSERT_FALSE(script.isEmpty());
    // The script is fed on standard input and the bare database is named on isql's command line.
    const QString error = Isql4(script, {kServer + ":" + s_bare});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // The bare database, now commented by the script, must hold exactly the full database's
    // comments.
    const QMap<QString, QByteArray> intended = ExpectCommentsOf(s_bare, s_full);
    EXPECT_EQ(intended.value("column|FB4_TYPES|F_I128"),
              QStringLiteral("Beyond the plane: 😀 𠀋").toUtf8());
    EXPECT_EQ(intended.value("relation|FB4_VIEW|"), QByteArray("A view of the new types"));
}

// What the chroot's Firebird 4 isql -x writes for a database of the server.
QString IsqlExtract4(const QString& database) {
    // Channels stay separate and only standard output is read, so error text never mixes into the
    // extracted DDL.
    QProcess isql;
    isql.start(QStringLiteral("chroot"),
               {ServerRoot(), "/usr/bin/isql-fb", "-x", "-ch", "UTF8", "-user", "SYSDBA",
                "-password", ServerPassword(), kServer + ":" + database});
    // A timeout or a nonzero exit gives an empty string, which makes the count assertion below
    // fail with the keys found.
    if (!isql.waitForFinished(120000) || isql.exitCode() != 0) return QString();
    return QString::fromUtf8(isql.readAllStandardOutput());
}

TEST_F(Firebird4, EveryTypeReadsAsIsqlWritesIt) {
    QTemporaryDir json;
    // JSON output with --domains, so domains come with their types alongside columns and
    // parameters.
    const DocRun r = VelloranDoc({"--server", kServer, "--database", s_full, "--all", "--domains",
                                  "--format", "json", "--output", json.path()},
                                 ServerPassword());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QMap<QString, QString> documented =
        DocumentedTypes(ReadAll(QDir(json.path()).filePath("schema.json")));
    const QMap<QString, QString> isql = IsqlDeclaredTypes(IsqlExtract4(s_full));
    // Every domain, column, parameter and result of the fixture's tables and routines.
    ASSERT_EQ(isql.size(), 37) << QStringList(isql.keys()).join(", ").toStdString();
    for (auto it = isql.constBegin(); it != isql.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString() + ": isql writes " + it.value().toStdString());
        // A name isql writes but the JSON lacks stops the test at once.
        ASSERT_TRUE(documented.contains(it.key()));
        // Both sides go through TypeTokens before comparing, so the check is on token sequences,
        // not the raw strings.
        EXPECT_EQ(TypeTokens(documented.value(it.key())), TypeTokens(it.value()))
            << documented.value(it.key()).toStdString();
    }
}

TEST_F(Firebird4, DatabaseFacts) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QStringList stdoutHas;
        QStringList stderrHas;
    };
    // The embedded engine reads a copy of the Firebird 4 file (the server holds the original).
    QTemporaryDir dir;
    // The copy lives in a temporary folder of this process, outside the chroot.
    const QString copy = dir.filePath(QStringLiteral("fb4.fdb"));
    // Copied through the chroot path, since the test process cannot name the server's file
    // otherwise.
    ASSERT_TRUE(QFile::copy(ServerRoot() + s_full, copy));
    // Through the server the facts print with exit code 0; the built-in engine on the copy exits
    // with 1 and its error must name ODS 13.0, the Firebird versions that read it, the --server
    // option and the file.
    const std::vector<Case> cases = {
        {"through the server: ODS 13.0",
         {"--server", kServer, "--database", s_full, "--info"},
         0,
         {"SQL Dialect: 3\nCharset: UTF8\nODS: 13.0\n"},
         {}},
        {"the built-in engine names the structure and the way to read it",
         {"--database", copy, "--info"},
         1,
         {},
         {"on-disk structure (ODS) 13.0", "Firebird 4 or 5", "--server", copy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The password is passed in both cases; the embedded run fails on the file's structure, as
        // the expected text shows.
        const DocRun r = VelloranDoc(c.args, ServerPassword());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        for (const QString& s : c.stdoutHas) EXPECT_TRUE(r.out.contains(s)) << r.out.toStdString();
        for (const QString& s : c.stderrHas) EXPECT_TRUE(r.err.contains(s)) << r.err.toStdString();
    }
}

// Builds the fixture through the server in a folder of its own under the chroot: as full,
// and without its "comment on" lines as dir/bare.fdb. The failure, else empty.
QString BuildWithAndWithoutComments(const char* fixture, const QString& dir, const QString& full) {
    // Same preparation as ServerFolder: the folder under the chroot, owned by the server's user,
    // so the server can create files in it.
    QDir(ServerRoot()).mkpath(dir.mid(1));
    QProcess::execute(QStringLiteral("chroot"), {ServerRoot(), QStringLiteral("chown"),
                                                 QStringLiteral("firebird:firebird"), dir});
    const QString text = Fixture(fixture);
    QString bare = text;
    // Drops each line that starts with "comment on", in any letter case, together with its
    // newline; the rest of the fixture stays as is.
    bare.remove(QRegularExpression(
        QStringLiteral("^comment on [^\\n]*\\n"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption));
    // The full database is built first; the bare one only if that worked, so the first error is
    // returned.
    const QString error = Isql4(QString(text).replace("@DB@", kServer + ":" + full));
    if (!error.isEmpty()) return error;
    // The bare database always goes to dir + "/bare.fdb", whatever name full has.
    return Isql4(bare.replace("@DB@", kServer + ":" + dir + "/bare.fdb"));
}

// The fixture of every kind of object, built through the Firebird 4 server: the same
// documents as the golden files written from Firebird 3, and a comment script that Firebird 4
// takes for every kind, packaged routines and their parameters included.
class Firebird4Kinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_setupError = ServerMissing();
        if (!s_setupError.isEmpty()) return;
        // The base name "kinds" appears in the interface code; the process id keeps runs of
        // several clones on one server apart.
        s_dir = QStringLiteral("/data/velloran_%1").arg(getpid());
        // Both databases go into s_dir, the full one as kinds.fdb and the other as bare.fdb.
        s_setupError = BuildWithAndWithoutComments("kinds", s_dir, full());
    }
    static void TearDownTestSuite() {
        // Removes the folder with both databases; an empty s_dir (no server) leaves nothing to
        // remove.
        if (!s_dir.isEmpty()) QDir(ServerRoot() + s_dir).removeRecursively();
    }
    // Every test stops here with the setup reason if building failed.
    void SetUp() override { ASSERT_TRUE(s_setupError.isEmpty()) << s_setupError.toStdString(); }
    // The base name stays "kinds", e.g. "/data/velloran_1234/kinds.fdb", so the outputs are
    // kinds.html and so on, matching the golden files.
    static QString full() { return s_dir + QStringLiteral("/kinds.fdb"); }

    static QString s_setupError;
    static QString s_dir;
};

QString Firebird4Kinds::s_setupError;
QString Firebird4Kinds::s_dir;

TEST_F(Firebird4Kinds, DocumentsAreThoseOfFirebird3) {
    const QString golden = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/kinds/");
    // Braces around 36 uppercase hex digits and dashes; each match in any written file becomes
    // "{GUID}" before comparing.
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-F-]{36}\\}"));
    struct Case {
        const char* name;
        QStringList options;
        const char* htmlGolden;
    };
    // Only the HTML differs with --sources; the other three files have one golden each.
    const Case cases[] = {
        {"without sources", {}, "kinds.html"},
        {"with sources", {"--sources"}, "sources/kinds.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        // The golden folder's descriptions.ini is passed in, as the golden files were written with
        // it.
        const DocRun r =
            VelloranDoc(QStringList{"--server", kServer, "--database", full(), "--descriptions",
                                    golden + "descriptions.ini", "--all", "--output", out.path()}
                            << c.options,
                        ServerPassword());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::pair<QString, QString> files[] = {{"kinds.html", c.htmlGolden},
                                                     {"kinds.ini", "kinds.ini"},
                                                     {"kinds.sql", "kinds.sql"},
                                                     {"kinds.pas", "kinds.pas"}};
        for (const auto& [written, expected] : files) {
            SCOPED_TRACE(written.toStdString());
            const QString text = QString::fromUtf8(ReadAll(QDir(out.path()).filePath(written)));
            // Compared as std::string so a mismatch prints both full texts.
            EXPECT_EQ(QString(text).replace(guid, QStringLiteral("{GUID}")).toStdString(),
                      QString::fromUtf8(ReadAll(golden + expected)).toStdString());
        }
    }
}

TEST_F(Firebird4Kinds, CommentScriptSetsExactlyTheIntendedComments) {
    QTemporaryDir out;
    const DocRun r = DocumentAll(full(), out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The kinds script goes on standard input to the bare database in the suite's folder.
    const QString error = Isql4(QString::fromUtf8(ReadAll(QDir(out.path()).filePath("kinds.sql"))),
                                {kServer + ":" + s_dir + "/bare.fdb"});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // Compares all comments; the checks below pin down that the new kinds are among them.
    const QMap<QString, QByteArray> intended = ExpectCommentsOf(s_dir + "/bare.fdb", full());
    // The fixture's comments of the new kinds, packaged routines included, are among them.
    for (const char* key :
         {"trigger|ORDERS_BIUD|", "package|BILLING|", "procedure|BILLING.ADD_ORDER|",
          "parameter|BILLING.ADD_ORDER|TOTAL", "argument|NET|RATE", "exception|E_NO_CUSTOMER|"}) {
        SCOPED_TRACE(key);
        // "<null>" is what value() gives for a missing key, so the check fails whether the key is
        // absent or holds that marker.
        EXPECT_NE(intended.value(QString::fromLatin1(key), "<null>"), QByteArray("<null>"));
    }
}

// A procedure and a function of one name, built through the Firebird 4 server: the comment
// script that Firebird 4's isql -bail applies to a copy without comments sets every comment,
// the pair's parameters by PROCEDURE PARAMETER and FUNCTION PARAMETER.
TEST(Firebird4Namesakes, CommentScriptSetsEveryComment) {
    const QString missing = ServerMissing();
    // A missing server fails this test outright rather than skipping it.
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // The folder and its databases are removed at the end of the test.
    const ServerFolder folder(QStringLiteral("namesakes"));
    const QString& dir = folder.path;
    const QString full = dir + QStringLiteral("/namesakes.fdb");
    const QString built = BuildWithAndWithoutComments("namesakes", dir, full);
    ASSERT_TRUE(built.isEmpty()) << built.toStdString();

    QTemporaryDir out;
    const DocRun r = DocumentAll(full, out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString script = QString::fromUtf8(ReadAll(QDir(out.path()).filePath("namesakes.sql")));
    // Both statements must appear, so each of the two parameters named X is set by its own kind.
    EXPECT_TRUE(script.contains("COMMENT ON PROCEDURE PARAMETER CALC.X IS"));
    EXPECT_TRUE(script.contains("COMMENT ON FUNCTION PARAMETER CALC.X IS"));
    const QString error = Isql4(script, {kServer + ":" + dir + "/bare.fdb"});
    // The script runs against the bare copy built from the fixture without its comment lines.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const QMap<QString, QByteArray> intended = ExpectCommentsOf(dir + "/bare.fdb", full);
    // Both entries for CALC.X must be present in the original's comments, one per kind.
    for (const char* key : {"parameter|CALC|X", "argument|CALC|X"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(intended.value(QString::fromLatin1(key), "<null>"), QByteArray("<null>"));
    }
}

// Names that Firebird 4 reserved besides Firebird 3's words: the script quotes them
// (COMMENT ON COLUMN "WINDOW"."LOCAL"), and Firebird 4's isql sets every comment with it.
TEST(Firebird4ReservedWords, CommentScriptQuotesThemAndSetsEveryComment) {
    const QString missing = ServerMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const ServerFolder folder(QStringLiteral("reserved"));
    const QString& dir = folder.path;
    const QString full = dir + QStringLiteral("/reserved.fdb");
    const QString built = BuildWithAndWithoutComments("firebird4/reserved", dir, full);
    ASSERT_TRUE(built.isEmpty()) << built.toStdString();

    QTemporaryDir out;
    const DocRun r = DocumentAll(full, out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString script = QString::fromUtf8(ReadAll(QDir(out.path()).filePath("reserved.sql")));
    // Each name must appear in double quotes; unquoted, Firebird 4 would read these words as
    // reserved.
    for (const char* line : {"COMMENT ON COLUMN \"WINDOW\".\"LOCAL\" IS",
                             "COMMENT ON COLUMN \"WINDOW\".\"TIMEZONE_HOUR\" IS",
                             "COMMENT ON SEQUENCE \"UNBOUNDED\" IS",
                             "COMMENT ON PARAMETER \"RESETTING\".\"VARBINARY\" IS"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(script.contains(QString::fromUtf8(line))) << script.toStdString();
    }
    // isql must accept the whole quoted script without stopping on any statement.
    const QString error = Isql4(script, {kServer + ":" + dir + "/bare.fdb"});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const QMap<QString, QByteArray> intended = ExpectCommentsOf(dir + "/bare.fdb", full);
    // A quoted column of a quoted table still comes back with its comment text.
    EXPECT_EQ(intended.value("column|WINDOW|LOCAL"), QByteArray("Column LOCAL"));
}

// The comments of the round trip fixture, built through the Firebird 4 server: its isql
// applies the comment script to the schema without comments and every comment comes back
// as stored.
TEST(Firebird4RoundTrip, CommentScriptStoresEveryCommentExactly) {
    const QString missing = ServerMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const ServerFolder folder(QStringLiteral("rt"));
    const QString& dir = folder.path;
    const QString full = dir + QStringLiteral("/full.fdb");
    const QString bare = dir + QStringLiteral("/bare.fdb");
    const QString fixture = Fixture("round_trip");
    // The schema is the fixture text up to the "-- The comments." marker; without the marker
    // indexOf gives -1 and left() returns the whole text.
    const QString schema = fixture.left(fixture.indexOf(QStringLiteral("-- The comments.")));
    QString error = Isql4(QString(fixture).replace("@DB@", kServer + ":" + full));
    // The bare schema is built only if the full one was.
    if (error.isEmpty()) error = Isql4(QString(schema).replace("@DB@", kServer + ":" + bare));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QTemporaryDir out;
    const DocRun r = DocumentAll(full, out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The script goes as a file inside the chroot, as a user runs it: isql -i.
    const QString script = dir + QStringLiteral("/full.sql");
    // The script is copied into the server's folder under the chroot path; QFile::copy fails if
    // the target exists, which the fresh folder rules out.
    ASSERT_TRUE(QFile::copy(QDir(out.path()).filePath("full.sql"), ServerRoot() + script));
    // Empty input, as -i makes isql read the script from the file inside the chroot.
    error = Isql4(QString(), {"-i", script, kServer + ":" + bare});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const QMap<QString, QByteArray> intended = ExpectCommentsOf(bare, full);
    // The CR LF pair inside the stored comment must come back unchanged.
    EXPECT_EQ(intended.value("column|PATHS|BREAKS"), QByteArray("Line one\r\nLine two"));
}

// The descriptions file written from a database with comments, applied to the same schema
// without them, stores every comment as the original holds it, byte for byte: line breaks
// (CR LF, a lone CR), backslashes, quotes, markup characters and characters beyond the BMP.
TEST(Firebird4ApplyDescriptions, StoresEveryCommentExactly) {
    const QString missing = ServerMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // Each fixture gets its own folder, removed at the end of its iteration.
    for (const char* fixture : {"round_trip", "kinds"}) {
        SCOPED_TRACE(fixture);
        const ServerFolder dir(QStringLiteral("apply_") + QLatin1String(fixture));
        const QString full = dir.path + QStringLiteral("/full.fdb");
        const QString bare = dir.path + QStringLiteral("/bare.fdb");
        QString error;
        // The kinds fixture drops its comment lines one by one; round_trip is cut at its marker
        // instead.
        if (QLatin1String(fixture) == QLatin1String("kinds")) {
            error = BuildWithAndWithoutComments(fixture, dir.path, full);
        } else {
            const QString text = Fixture(fixture);
            const QString schema = text.left(text.indexOf(QStringLiteral("-- The comments.")));
            error = Isql4(QString(text).replace("@DB@", kServer + ":" + full));
            if (error.isEmpty()) error = Isql4(QString(schema).replace("@DB@", kServer + ":" + bare));
        }
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        QTemporaryDir out;
        DocRun r = DocumentAll(full, out);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Applies the full database's written descriptions file to the bare one through the
        // server.
        const QStringList apply = {"apply-descriptions", "--server", kServer, "--database", bare,
                                   "--descriptions", QDir(out.path()).filePath("full.ini")};
        r = VelloranDoc(apply, ServerPassword());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A first run must report applied changes.
        EXPECT_TRUE(r.out.startsWith("Applied ")) << r.out.toStdString();

        // The returned comments are not needed; the comparison is what counts.
        ExpectCommentsOf(bare, full);

        // A second run over the now commented database must find nothing to change.
        r = VelloranDoc(apply, ServerPassword());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("Nothing to do")) << r.out.toStdString();
    }
}

// A user who owns two of three tables: the comment on the one between fails after the first
// was made, and the transaction takes that back. A user without any rights is told so.
TEST(Firebird4ApplyDescriptions, AFailureChangesNothingAndMissingRightsAreNamed) {
    const QString missing = ServerMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const ServerFolder dir(QStringLiteral("apply_rights"));
    const QString db = dir.path + QStringLiteral("/rights.fdb");
    const QString at = kServer + ":" + db;
    // Users are the server's: their names carry the process id, as test runs share it.
    const QString owner = QStringLiteral("VELLORAN_W_%1").arg(getpid());
    const QString reader = QStringLiteral("VELLORAN_RO_%1").arg(getpid());
    // As SYSDBA: creates the database and both users, lets the owner create tables, and creates
    // B_MIDDLE, which the owner then does not own.
    QString error = Isql4(QStringLiteral("create database '%1';\n"
                                         "create user %2 password 'w';\n"
                                         "create user %3 password 'ro';\n"
                                         "grant create table to user %2;\n"
                                         "create table B_MIDDLE (ID integer);\n"
                                         "commit;\n")
                              .arg(at, owner, reader));
    // The users are dropped when the test leaves, even after a failed ASSERT; it is set up right
    // after the creating script, whose failure is asserted only below, and its own isql errors are
    // ignored.
    struct DropUsers {
        QString at, owner, reader;
        ~DropUsers() {
            Isql4(QStringLiteral("drop user %1;\ndrop user %2;\ncommit;\n").arg(owner, reader),
                  {at});
        }
    } dropUsers{at, owner, reader};
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Logged in as the owner, who thus owns A_FIRST and C_LAST but not B_MIDDLE between them.
    error = Isql4(QStringLiteral("create table A_FIRST (ID integer);\n"
                                 "create table C_LAST (ID integer);\ncommit;\n"),
                  {at}, owner, QStringLiteral("w"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QTemporaryDir work;
    const QString ini = work.filePath("rights.ini");
    // Sections with CRLF line ends, in the order A_FIRST, B_MIDDLE, C_LAST, so one comment
    // succeeds before the one that fails.
    ASSERT_TRUE(WriteBytes(ini, "[A_FIRST]\r\n_Description=first\r\n"
                                "[B_MIDDLE]\r\n_Description=middle\r\n"
                                "[C_LAST]\r\n_Description=last\r\n"));
    // "--user" comes last so each case appends its user name.
    const QStringList apply = {"apply-descriptions", "--server", kServer, "--database", db,
                               "--descriptions", ini, "--user"};
    struct Case {
        const char* name;
        QString user, password, message;
    };
    const QString refused = QStringLiteral("User %1 may not change the descriptions of this database");
    // The owner's failure names B_MIDDLE and says nothing was changed; the user without rights is
    // refused before any comment is made.
    const Case cases[] = {
        {"the owner of the first and the last table", owner, "w",
         refused.arg(owner) + " (it takes the owner of the objects or a user with ALTER rights); "
                              "nothing was changed.\nunsuccessful metadata update\n"
                              "COMMENT ON B_MIDDLE failed"},
        {"a user without rights", reader, "ro", refused.arg(reader)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's password is passed with the user name appended to the arguments.
        const DocRun r = VelloranDoc(QStringList(apply) << c.user, c.password);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        catalog::FirebirdConnection check;
        check.attach(ServerParams(db));
        const QMap<QString, QByteArray> comments = StoredComments(check);
        // After either case no table may carry a comment: A_FIRST's comment must have been taken
        // back.
        for (const char* table : {"A_FIRST", "B_MIDDLE", "C_LAST"})
            EXPECT_EQ(comments.value(QStringLiteral("relation|%1|").arg(table), "<null>"),
                      QByteArray("<null>"))
                << table;
    }
    // A dry run needs no rights: it exits 0 and lists each planned change with the catalogue's and
    // the file's text.
    const DocRun dry = VelloranDoc(QStringList(apply) << reader << "--dry-run", "ro");
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("TABLE A_FIRST\n  catalogue: (none)\n  file:      \"first\"\n"))
        << dry.out.toStdString();
}

}  // namespace
