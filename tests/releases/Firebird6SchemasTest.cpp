// Firebird 6 SQL schemas, through the Firebird 6 server: a database with same-named objects
// of every kind in PUBLIC, SALES and HR documented object by object without mixing, a
// comment script the server's own isql applies exactly, a diff of a copy changed in one
// schema, and a database of PUBLIC alone documented as on Firebird 5.

#include "../metadata/RowText.h"
#include "ServerCheck.h"
#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

// Firebird 6 is the server under test. The Firebird 5 one is needed only for the PUBLIC-only
// comparison at the end.
const ReleaseServer kServer(6);
const ReleaseServer kServer5(5);

QString Fixture(const QString& name) {
    return QString::fromUtf8(
        ReadAll(QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fixtures/%1.sql").arg(name)));
}

// The fixture's database script for a path on the server.
QString Created(const ReleaseServer& server, const QString& fixture, const QString& path) {
    // Both placeholders are replaced, so the fixture can create the database and connect with the
    // server's own password.
    return Fixture(fixture)
        .replace(QStringLiteral("@DB@"), server.connectString(path))
        .replace(QStringLiteral("@PASSWORD@"), server.password());
}

DocRun Document(const ReleaseServer& server, const QString& path, const QString& out,
                const QStringList& more = {}) {
    // Extra options go before --all and --output, which every call shares.
    return VelloranDoc(QStringList{"--server", server.address(), "--database", path}
                           << more << "--all"
                           << "--output" << out,
                       server.password());
}

// StoredComments with each name qualified by its schema, member tables joined on schema too.
QMap<QString, QByteArray> StoredSchemaComments(catalog::FirebirdConnection& db) {
    // Every query returns, in order, the schema, the object or routine name, the member name (''
    // when there is none) and the description as bytes.
    struct Read {
        const char* kind;
        const char* sql;  // schema, name, member, description bytes
    };
// The cast to OCTETS makes descriptions compare as raw bytes, without conversion between character
// sets.
#define VELLORAN_BYTES(column) "cast(" column " as varchar(8000) character set OCTETS)"
    // Package members are named "PACKAGE.ROUTINE". Outside a package, the concatenation with NULL
    // is NULL and coalesce turns it into ''. Example: P_TWO in PKG gives "PKG.P_TWO". Columns join
    // their table on both name and schema, so same-named tables in different schemas stay apart.
    const Read reads[] = {
        {"domain", "select RDB$SCHEMA_NAME, RDB$FIELD_NAME, '', " VELLORAN_BYTES(
                       "RDB$DESCRIPTION") " from RDB$FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"
                                          " and RDB$FIELD_NAME not starting 'RDB$'"},
        {"relation",
         "select RDB$SCHEMA_NAME, RDB$RELATION_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"column",
         "select f.RDB$SCHEMA_NAME, f.RDB$RELATION_NAME, f.RDB$FIELD_NAME, " VELLORAN_BYTES(
             "f.RDB$DESCRIPTION") " from RDB$RELATION_FIELDS f join RDB$RELATIONS r"
                                  " on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME"
                                  " and r.RDB$SCHEMA_NAME = f.RDB$SCHEMA_NAME"
                                  " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"},
        {"procedure",
         "select RDB$SCHEMA_NAME, coalesce(trim(RDB$PACKAGE_NAME) || '.', '') ||"
         " RDB$PROCEDURE_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"parameter",
         "select RDB$SCHEMA_NAME, coalesce(trim(RDB$PACKAGE_NAME) || '.', '') ||"
         " RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$PROCEDURE_PARAMETERS where coalesce(RDB$SYSTEM_FLAG, 0) "
                                "= 0"},
        {"generator",
         "select RDB$SCHEMA_NAME, RDB$GENERATOR_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"trigger",
         "select RDB$SCHEMA_NAME, RDB$TRIGGER_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"function",
         "select RDB$SCHEMA_NAME, coalesce(trim(RDB$PACKAGE_NAME) || '.', '') ||"
         " RDB$FUNCTION_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"argument",
         "select RDB$SCHEMA_NAME, coalesce(trim(RDB$PACKAGE_NAME) || '.', '') ||"
         " RDB$FUNCTION_NAME, coalesce(RDB$ARGUMENT_NAME, ''), " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$FUNCTION_ARGUMENTS"
                                " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"package",
         "select RDB$SCHEMA_NAME, RDB$PACKAGE_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$PACKAGES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"index",
         "select RDB$SCHEMA_NAME, RDB$INDEX_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"exception",
         "select RDB$SCHEMA_NAME, RDB$EXCEPTION_NAME, '', " VELLORAN_BYTES(
             "RDB$DESCRIPTION") " from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
    };
#undef VELLORAN_BYTES
    QMap<QString, QByteArray> all;
    for (const Read& read : reads) {
        for (const auto& row : db.query(QString::fromLatin1(read.sql)).rows) {
            // Keys look like "relation|SALES.CUSTOMER|" or "column|SALES.CUSTOMER|ID", with names
            // trimmed of the catalogue's padding. A NULL description is stored as "<null>", unlike
            // an empty one. A repeated key keeps only the last value.
            all.insert(QStringLiteral("%1|%2.%3|%4")
                           .arg(QLatin1String(read.kind), row[0].toString().trimmed(),
                                row[1].toString().trimmed(), row[2].toString().trimmed()),
                       row[3].isValid() ? row[3].toByteArray() : QByteArray("<null>"));
        }
    }
    return all;
}

// Runs a consumer of an output in folder; its exit code (-1 when it did not end) and output.
std::pair<int, QString> Consume(const QString& program, const QStringList& args,
                                const QString& folder = QString()) {
    QProcess p;
    // stdout and stderr are merged, so a failure's messages come back in the single output string.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    // A run that does not finish within 120 seconds, or that crashes, gives -1 instead of an exit
    // code.
    const bool ended = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    return {ended ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// An absent description prints as "(none)", so it differs from an empty one in the compared lines.
QString Text(const std::optional<QString>& text) {
    return text.value_or(QStringLiteral("(none)"));
}

// Uses SYSDBA and UTF8 on the Firebird 6 server, as the suite's comment and read-ahead tests
// require.
catalog::ConnectionParams Params(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(kServer.address(), path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                        kServer.password());
}

// SetUpTestSuite builds the three databases and one document folder for all tests. Any error stays
// in s_error and stops each test in SetUp.
class Firebird6Schemas : public ::testing::Test {
protected:
    // The fixture with its comments, the same without them, and a copy changed in SALES only.
    static void SetUpTestSuite() {
        s_error = kServer.missing();
        if (!s_error.isEmpty()) return;
        // The paths are set only when the server is present; TearDownTestSuite tests them for
        // emptiness because of that.
        s_full = kServer.databasePath(QStringLiteral("schemas"));
        s_bare = kServer.databasePath(QStringLiteral("schemas_bare"));
        s_changed = kServer.databasePath(QStringLiteral("schemas_changed"));
        for (const QString& db : {s_full, s_bare, s_changed}) QFile::remove(db);
        const QString comments = Fixture(QStringLiteral("firebird6/schemas_comments"));
        // Each build runs only if the previous one succeeded, so s_error keeps the first failure.
        s_error = kServer.isql(Created(kServer, "firebird6/schemas", s_full) + comments);
        if (s_error.isEmpty())
            s_error = kServer.isql(Created(kServer, "firebird6/schemas", s_bare));
        // The changed copy differs only in SALES.CUSTOMER: a new CITY column, a wider REGION and a
        // comment on ID, which are the four lines the diff test expects.
        if (s_error.isEmpty())
            s_error =
                kServer.isql(Created(kServer, "firebird6/schemas", s_changed) + comments +
                             "alter table SALES.CUSTOMER add CITY varchar(30);\n"
                             "alter table SALES.CUSTOMER alter column REGION type varchar(40);\n"
                             "comment on column SALES.CUSTOMER.ID is 'sales key';\n"
                             "commit;\n");
        if (!s_error.isEmpty()) return;
        s_out = new QTemporaryDir;
        // The document in s_out is written in the default format with domains and indices.
        // output() finds its files by the full database's base name and an extension such as html,
        // ini, pas or sql.
        const DocRun r = Document(kServer, s_full, s_out->path(), {"--domains", "--indices"});
        if (r.exitCode != 0) s_error = QStringLiteral("velloran-doc failed: ") + r.err;
    }
    static void TearDownTestSuite() {
        for (const QString& db : {s_full, s_bare, s_changed})
            if (!db.isEmpty()) QFile::remove(db);
        delete s_out;
        s_out = nullptr;
    }
    void SetUp() override {
        VELLORAN_REQUIRE_SERVER(kServer);
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    }
    static QString output(const QString& ext) {
        return QDir(s_out->path()).filePath(QFileInfo(s_full).completeBaseName() + "." + ext);
    }

    static QString s_error, s_full, s_bare, s_changed;
    static QTemporaryDir* s_out;
};

QString Firebird6Schemas::s_error;
QString Firebird6Schemas::s_full;
QString Firebird6Schemas::s_bare;
QString Firebird6Schemas::s_changed;
QTemporaryDir* Firebird6Schemas::s_out = nullptr;

TEST_F(Firebird6Schemas, ListShowsEveryObjectQualifiedOnce) {
    const DocRun r = VelloranDoc({"--server", kServer.address(), "--database", s_full, "--list"},
                                 kServer.password());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList objects;
    // Objects are listed on lines indented by two spaces. Headings are not indented and are
    // skipped.
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("  "))) objects << line.trimmed();
    }
    // Each of nine names must appear once in each of the three schemas, and never unqualified.
    for (const char* name : {"CUSTOMER", "D_AMOUNT", "GET_IT", "SEQ", "TR_CUSTOMER", "F_CALC",
                             "PKG", "E_FAIL", "V_CUSTOMER"}) {
        for (const char* schema : {"PUBLIC", "SALES", "HR"}) {
            const QString qualified = QStringLiteral("%1.%2").arg(schema, name);
            EXPECT_EQ(objects.count(qualified), 1) << qualified.toStdString();
        }
        EXPECT_FALSE(objects.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(objects.contains(QStringLiteral("SALES.PKG.P_TWO")));
}

TEST_F(Firebird6Schemas, EachSchemasObjectHasItsOwnMembersInEveryFormat) {
    const QStringList html = ReadLines(output("html"));
    struct Case {
        const char* section;
        QStringList columns;  // name and type of each row, in order
    };
    const std::vector<Case> cases = {
        {"PUBLIC.CUSTOMER", {"ID INTEGER", "BALANCE INTEGER"}},
        {"SALES.CUSTOMER",
         {"ID BIGINT", "BALANCE NUMERIC(12, 2)", "REGION VARCHAR(10)", "TOTAL NUMERIC(12, 2)"}},
        {"HR.CUSTOMER", {"CODE VARCHAR(8)", "NOTE VARCHAR(20)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        QStringList seen;
        // In these rows, cell 4 holds the column name and cell 5 its type. Rows with fewer cells
        // are skipped.
        for (const QStringList& cells : RowsAfterHeading(html, QString::fromLatin1(c.section))) {
            if (cells.size() > 5) seen << cells[4] + " " + cells[5];
        }
        EXPECT_EQ(seen, c.columns);
    }
    const QString ini = QString::fromUtf8(ReadAll(output("ini")));
    // Each qualified section appears exactly once. Index entries sit in the database's section,
    // prefixed with '@' and qualified, with CR LF line ends.
    for (const char* section :
         {"[PUBLIC.CUSTOMER]", "[SALES.CUSTOMER]", "[HR.CUSTOMER]", "[SALES.PKG.P_TWO]", "[HR.SEQ]",
          // Indices of schemas are named apart in the database's section.
          "\r\n@PUBLIC.IX_CUSTOMER=public by balance\r\n",
          "\r\n@SALES.IX_CUSTOMER=sales by balance\r\n"})
        EXPECT_EQ(ini.count(QLatin1String(section)), 1) << section;
    // An unqualified [CUSTOMER] section would mean two schemas' tables had merged.
    EXPECT_FALSE(ini.contains(QLatin1String("\n[CUSTOMER]")));
    const QString code = QString::fromUtf8(ReadAll(output("pas")));
    // Interface names join the schema and table with '_' after the leading I, so the three
    // CUSTOMER tables stay distinct in Pascal.
    for (const char* name : {"IPUBLIC_CUSTOMER = interface", "ISALES_CUSTOMER = interface",
                             "IHR_CUSTOMER = interface"})
        EXPECT_TRUE(code.contains(QLatin1String(name))) << name;

    QTemporaryDir json;
    // JSON goes to a separate folder of its own, since the suite's document uses another format.
    ASSERT_EQ(Document(kServer, s_full, json.path(), {"--format", "json"}).exitCode, 0);
    const QString schema = QString::fromUtf8(ReadAll(json.filePath("schema.json")));
    for (const char* name : {"\"PUBLIC.CUSTOMER\"", "\"SALES.CUSTOMER\"", "\"HR.CUSTOMER\""})
        EXPECT_TRUE(schema.contains(QLatin1String(name))) << name;
    // A bare quoted "CUSTOMER" anywhere in the JSON would mean some name lost its schema.
    EXPECT_FALSE(schema.contains(QLatin1String("\"CUSTOMER\"")));
}

// Facts read for the whole database at once (SQL SECURITY, a sequence's start) go to the
// object of their own schema.
TEST_F(Firebird6Schemas, FactsReadOnceForAllKeepTheirSchema) {
    QTemporaryDir json;
    ASSERT_EQ(Document(kServer, s_full, json.path(), {"--format", "json"}).exitCode, 0);
    QMap<QString, QJsonObject> objects;
    for (const QJsonValue& v :
         QJsonDocument::fromJson(ReadAll(json.filePath("schema.json")))["objects"].toArray())
        objects.insert(v["kind"].toString() + ' ' + v["name"].toString(), v.toObject());
    EXPECT_EQ(objects["table SALES.CUSTOMER"]["sqlSecurity"].toString(), "DEFINER");
    EXPECT_EQ(objects["table HR.CUSTOMER"]["sqlSecurity"].toString(), "INVOKER");
    // PUBLIC.CUSTOMER has no SQL SECURITY, so its JSON object has no such key.
    EXPECT_FALSE(objects["table PUBLIC.CUSTOMER"].contains("sqlSecurity"));
    // Each schema's SEQ has its own start value, 10, 200 and 3000, so a mix-up between schemas
    // shows as a wrong number.
    EXPECT_EQ(objects["generator PUBLIC.SEQ"]["start"].toString(), "10");
    EXPECT_EQ(objects["generator SALES.SEQ"]["start"].toString(), "200");
    EXPECT_EQ(objects["generator HR.SEQ"]["start"].toString(), "3000");
}

TEST_F(Firebird6Schemas, CommentScriptAppliedByTheServersIsqlSetsExactlyTheIntendedComments) {
    const QString script = QString::fromUtf8(ReadAll(output("sql")));
    EXPECT_TRUE(
        script.contains(QLatin1String("COMMENT ON TABLE SALES.CUSTOMER IS 'sales customers';")));
    // The script names no database, so a connect statement to the bare copy comes first and a
    // commit comes last. isql returns an empty string when it succeeds.
    const QString applied =
        kServer.isql(QStringLiteral("connect '%1' user 'SYSDBA' password '%2';\n")
                         .arg(kServer.connectString(s_bare), kServer.password()) +
                     script + QStringLiteral("\ncommit;\n"));
    ASSERT_EQ(applied, QString());
    catalog::FirebirdConnection original;
    catalog::FirebirdConnection scripted;
    original.attach(Params(s_full));
    scripted.attach(Params(s_bare));
    const QMap<QString, QByteArray> intended = StoredSchemaComments(original);
    // These samples prove the fixture set comments in more than one schema before the full
    // comparison.
    EXPECT_EQ(intended.value("relation|SALES.CUSTOMER|"), QByteArray("sales customers"));
    EXPECT_EQ(intended.value("relation|PUBLIC.CUSTOMER|"), QByteArray("public customers"));
    EXPECT_EQ(intended.value("index|SALES.IX_CUSTOMER|"), QByteArray("sales by balance"));
    ExpectSameComments(StoredSchemaComments(scripted), intended);
}

TEST_F(Firebird6Schemas, DiffOfACopyChangedInOneSchemaReportsEachChange) {
    QTemporaryDir before, after;
    ASSERT_EQ(Document(kServer, s_full, before.path(), {"--format", "json"}).exitCode, 0);
    ASSERT_EQ(Document(kServer, s_changed, after.path(), {"--format", "json"}).exitCode, 0);
    // Two JSON files are compared without a server. Exit code 1 means differences.
    const DocRun r =
        VelloranDoc({"diff", before.filePath("schema.json"), after.filePath("schema.json")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The view over SALES.CUSTOMER.REGION takes the new type too.
    EXPECT_EQ(r.out,
              "~ column SALES.CUSTOMER.ID description: \"\" -> \"sales key\"\n"
              "~ column SALES.CUSTOMER.REGION type: VARCHAR(10) -> VARCHAR(40)\n"
              "+ column SALES.CUSTOMER.CITY VARCHAR(30)\n"
              "~ column SALES.V_CUSTOMER.REGION type: VARCHAR(10) -> VARCHAR(40)\n");
}

// A column's domain links to the section of the domain's own schema, also where that is
// not the table's; every jump of the document lands on a section.
TEST_F(Firebird6Schemas, DomainLinksGoToTheDomainsOwnSchema) {
    const QStringList html = ReadLines(output("html"));
    struct Case {
        const char* table;
        const char* column;
        const char* domainCell;
    };
    const Case cases[] = {
        {"SALES.CUSTOMER", "TOTAL", "<a href=\"#SALES.D_AMOUNT\">SALES.D_AMOUNT</a>"},
        {"SALES.ORDERS", "AMOUNT", "<a href=\"#PUBLIC.D_AMOUNT\">PUBLIC.D_AMOUNT</a>"},
        {"HR.CUSTOMER", "NOTE", "<a href=\"#HR.D_AMOUNT\">HR.D_AMOUNT</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The placeholder text makes a missing column show up in the failure output.
        QString cell = "no such column";
        for (const QStringList& cells : RowsAfterHeading(html, QString::fromLatin1(c.table))) {
            // Cell 6 holds the domain link. The last row with that column name wins.
            if (cells.size() > 6 && cells[4] == QLatin1String(c.column)) cell = cells[6];
        }
        EXPECT_EQ(cell, QString::fromLatin1(c.domainCell));
    }
    const QString text = html.join(QLatin1Char('\n'));
    QSet<QString> anchors;
    // Every anchor name in the document is collected first, so each href target can be checked
    // against the whole set.
    for (const auto& m :
         QRegularExpression(QStringLiteral("<a name=\"([^\"]+)\">")).globalMatch(text))
        anchors.insert(m.captured(1));
    int jumps = 0;
    for (const auto& m :
         QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(text)) {
        ++jumps;
        EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
    }
    // At least four links must have been checked, so the loop cannot pass with none.
    EXPECT_GE(jumps, 4);
}

// The Markdown folder as cmark-gfm renders it: a page of its own for each schema's object,
// every link landing on a page there, domains linked in their own schema, and the server's
// own domains (SALES.RDB$3) left out as they are without schemas.
TEST_F(Firebird6Schemas, MarkdownHasAPagePerSchemasObjectAndEveryLinkLands) {
    QTemporaryDir out;
    ASSERT_EQ(Document(kServer, s_full, out.path(), {"--format", "markdown"}).exitCode, 0);
    const QDir folder(out.path());
    QMap<QString, QString> rendered;  // page, relative to the folder -> cmark-gfm's HTML
    // Pages are searched in every subfolder, since tables and domains are written to folders of
    // their own.
    QDirIterator pages(out.path(), {"*.md"}, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        // The table extension renders pipe tables as <table>, and --unsafe keeps raw HTML in the
        // page, so cells can be matched as HTML.
        const auto [code, html] =
            Consume(QStringLiteral("cmark-gfm"),
                    {"--extension", "table", "--unsafe", "--to", "html", page});
        ASSERT_EQ(code, 0) << "cmark-gfm (package cmark-gfm): " << html.toStdString();
        rendered.insert(folder.relativeFilePath(page), html);
    }
    // README, the fixture's nine names in three schemas, SALES.ORDERS.
    EXPECT_EQ(rendered.size(), 1 + 3 * 9 + 1);
    // Page names are the lowercased qualified name with its dot written as "-2e".
    const QStringList customers = {"tables/public-2ecustomer.md", "tables/sales-2ecustomer.md",
                                   "tables/hr-2ecustomer.md"};
    for (const QString& page : customers) {
        SCOPED_TRACE(page.toStdString());
        ASSERT_TRUE(rendered.contains(page));
        EXPECT_TRUE(rendered["README.md"].contains(QStringLiteral("href=\"%1\"").arg(page)));
    }
    EXPECT_TRUE(rendered[customers[1]].contains("<h1>Table SALES.CUSTOMER</h1>"));
    EXPECT_TRUE(rendered[customers[2]].contains("<td>CODE</td>\n<td>VARCHAR(8)</td>"));
    // Links go up one folder into domains. The link text keeps the upper-case qualified name.
    const QString domainCell =
        QStringLiteral("<td><a href=\"../domains/%1-2ed_amount.md\">%2.D_AMOUNT</a></td>");
    EXPECT_TRUE(rendered[customers[1]].contains(domainCell.arg("sales", "SALES")));
    EXPECT_TRUE(rendered["tables/sales-2eorders.md"].contains(domainCell.arg("public", "PUBLIC")));
    EXPECT_TRUE(rendered["tables/sales-2eorders.md"].contains(
        "<td><a href=\"../tables/sales-2ecustomer.md\">SALES.CUSTOMER</a></td>"));
    // '#' and ':' are excluded, so only relative links to files are checked; anchors within a page
    // and links with a scheme are skipped.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (auto page = rendered.constBegin(); page != rendered.constEnd(); ++page) {
        SCOPED_TRACE(page.key().toStdString());
        EXPECT_FALSE(page.value().contains(".RDB$"));  // index names are RDB$PRIMARY1
        // Each link is resolved from the folder of the page that holds it.
        const QDir at = QFileInfo(folder.filePath(page.key())).dir();
        for (const auto& m : link.globalMatch(page.value()))
            EXPECT_TRUE(QFile::exists(at.filePath(m.captured(1)))) << m.captured(1).toStdString();
    }
}

// Coverage counts each schema's object apart and names what lacks a description SCHEMA.NAME.
TEST_F(Firebird6Schemas, CoverageCountsEachSchemasObjectsApart) {
    // --json writes the coverage as JSON on stdout. Each kind gives described and total counts and
    // a list of what is missing.
    const DocRun r = VelloranDoc({"coverage", s_full, "--server", kServer.address(), "--json"},
                                 kServer.password());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QMap<QString, QJsonObject> kinds;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8())["kinds"].toArray())
        kinds.insert(v["kind"].toString(), v.toObject());
    struct Case {
        const char* kind;
        int described, total;
        QStringList missing;  // the first ones
    };
    const Case cases[] = {
        {"Domains", 3, 3, {}},
        {"Tables", 6, 7, {"SALES.ORDERS"}},
        {"Columns",
         3,
         16,
         {"HR.CUSTOMER.CODE", "HR.V_CUSTOMER.CODE", "HR.V_CUSTOMER.NOTE", "PUBLIC.CUSTOMER.ID"}},
        {"Indices", 2, 2, {}},
        {"Packaged Routines", 3, 3, {}},
        {"Exceptions", 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject kind = kinds.value(QString::fromLatin1(c.kind));
        EXPECT_EQ(kind["described"].toInt(), c.described);
        EXPECT_EQ(kind["total"].toInt(), c.total);
        QStringList missing;
        for (const QJsonValue& name : kind["missing"].toArray()) missing << name.toString();
        // Only the first entries of missing are compared, so a longer list still passes if it
        // starts as expected.
        EXPECT_EQ(missing.mid(0, c.missing.size()), c.missing);
    }
}

// Free Pascal compiles the interface code of the same-named tables of three schemas.
TEST_F(Firebird6Schemas, FreePascalCompilesTheInterfaceCodeOfEverySchema) {
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "no fpc: scripts/setup-packages.sh installs fp-compiler";
    const QByteArray code = ReadAll(output("pas"));
    // Seven interfaces must be in the generated code before it is compiled.
    EXPECT_EQ(code.count(" = interface"), 7);
    QTemporaryDir out;  // fpc writes its .o and .ppu files beside the unit
    // The generated code is wrapped into an interface-only unit with CR LF line ends.
    ASSERT_TRUE(WriteBytes(out.filePath("vpas.pas"),
                           "unit vpas;\r\n{$mode delphi}\r\ninterface\r\nuses SysUtils;\r\n" +
                               code + "\r\n\r\nimplementation\r\nend.\r\n"));
    // fpc runs in the temporary folder, so its output files land there and are removed with it.
    const auto [exit, log] = Consume(fpc, {"-Mdelphi", "-vew", "-l-", "vpas.pas"}, out.path());
    EXPECT_EQ(exit, 0) << log.toStdString();
}

// What the reader tells of a table, in its current schema, as lines.
QStringList DescribeTable(catalog::CatalogReader& reader, const QString& table) {
    // The key line is always written, even for a table without a key or one that does not exist.
    QStringList lines{"key " + reader.primaryKeyColumns(table).join(',')};
    for (const catalog::IndexRow& index : reader.indices(table)) {
        lines << QStringLiteral("index %1 %2 %3 [%4]: ")
                         .arg(index.name)
                         .arg(index.indexType)
                         .arg(index.active)
                         .arg(Text(index.description)) +
                     reader.indexColumns(index.name, index.tableName).join(',');
    }
    for (const catalog::CheckRow& check : reader.tableChecks(table))
        lines << QStringLiteral("check %1 [%2]").arg(check.name, check.source);
    for (const catalog::ForeignKeyRow& key : reader.foreignKeys(table)) {
        QString line = QStringLiteral("foreign key %1 -> %2:").arg(key.name, key.refTableName);
        for (const catalog::ForeignKeyColumnRow& c : reader.foreignKeyColumns(key.name, table))
            line += " " + c.column + "->" + c.refColumn;
        lines << line;
    }
    const std::vector<catalog::ColumnRow> columns = reader.tableColumns(table);
    for (const catalog::ColumnRow& column : columns) {
        // Each column line carries the full DescribeType text, so differences in any type fact
        // show up.
        lines << QStringLiteral("column %1 %2 %3 %4 domain %5 [%6]")
                     .arg(column.name)
                     .arg(column.attributes)
                     .arg(column.dataType)
                     .arg(catalog::DescribeType(column.type),
                          reader.columnDomain(table, column.name),
                          Text(reader.columnDescription(table, column.name)));
    }
    // Only a table with columns gets a table or view line. A name that does not exist gives no
    // such line and is compared that way.
    if (!columns.empty()) {
        lines << (reader.isView(table)
                      ? QStringLiteral("view [") + Text(reader.viewSource(table)) + "]"
                      : QStringLiteral("table"));
    }
    for (const catalog::TriggerRow& trigger : reader.tableTriggers(table)) {
        lines << QStringLiteral("trigger %1 on %2 type %3 at %4")
                     .arg(trigger.name, trigger.relationName)
                     .arg(trigger.type)
                     .arg(trigger.position);
    }
    return lines;
}

// A schema's tables read ahead in one batch answer as the per-table statements of that
// schema do, without asking the server again; the batch of one schema answers nothing of
// another's same-named tables.
TEST_F(Firebird6Schemas, TablesReadAheadInTheirSchemaMatchThePerTableStatements) {
    catalog::FirebirdConnection db;
    db.attach(Params(s_full));
    const catalog::ConnectionParams params = db.params();
    QMap<QString, QStringList> tablesOf;  // by schema
    // The list is sorted by schema and name, so every reader gets the tables in the same order.
    for (const auto& row :
         db.query(QStringLiteral("select RDB$SCHEMA_NAME, RDB$RELATION_NAME from RDB$RELATIONS"
                                 " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2"))
             .rows)
        tablesOf[row[0].toString().trimmed()] << row[1].toString().trimmed();
    // QMap keys come sorted, so the schemas are visited as HR, PUBLIC, SALES.
    ASSERT_EQ(tablesOf.keys(), (QStringList{"HR", "PUBLIC", "SALES"}));
    QMap<QString, QStringList> expected;  // "SCHEMA.TABLE" -> lines
    // This reader has no read-ahead; its per-table answers are the expected lines.
    auto single = catalog::MakeFirebirdCatalogReader(db);
    for (const QString& schema : tablesOf.keys()) {
        // A missing table is added to every schema, so the batch must also answer for a name it
        // never read as the per-table statements do.
        tablesOf[schema] << QStringLiteral("NO_SUCH_TABLE");
        single->useSchema(schema);
        for (const QString& table : tablesOf[schema])
            expected.insert(schema + "." + table, DescribeTable(*single, table));
    }
    // Same-named tables must really differ between schemas, or the comparison below would prove
    // nothing.
    EXPECT_NE(expected["SALES.CUSTOMER"], expected["HR.CUSTOMER"]);
    EXPECT_TRUE(expected["SALES.CUSTOMER"].join('\n').contains("SALES.D_AMOUNT"));

    auto batch = catalog::MakeFirebirdCatalogReader(db);
    batch->setTableNeeds({true, true});
    for (const QString& schema : tablesOf.keys()) {
        SCOPED_TRACE(schema.toStdString());
        // The connection is closed at the end of each earlier pass, so it is reopened before the
        // next schema's batch is read.
        if (!db.isOpen()) db.attach(params);
        batch->useSchema(schema);
        batch->readAhead(tablesOf[schema]);
        db.detach();  // every answer now comes from the batch
        for (const QString& table : tablesOf[schema]) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(DescribeTable(*batch, table), expected[schema + "." + table]);
        }
    }
    // The connection is reopened because PUBLIC's batch was not the last one read, so its answers
    // are read again.
    db.attach(params);
    batch->useSchema(QStringLiteral("PUBLIC"));  // the batch read last is SALES'
    // The SALES batch must not answer for PUBLIC's same-named CUSTOMER; the lines must match
    // PUBLIC's own.
    EXPECT_EQ(DescribeTable(*batch, "CUSTOMER"), expected["PUBLIC.CUSTOMER"]);
}

// One fixture of PUBLIC alone through both servers: the same four texts.
TEST(Firebird6PublicOnly, IsDocumentedAsOnFirebird5) {
    VELLORAN_REQUIRE_SERVER(kServer);
    VELLORAN_REQUIRE_SERVER(kServer5);
    // The script uses no schema, so both servers get the same objects in their default namespace.
    const QString script = QStringLiteral(
        "create domain D_AMOUNT as numeric(12, 2);\n"
        "create table CUSTOMER (ID integer not null primary key, BALANCE D_AMOUNT);\n"
        "create sequence SEQ;\ncreate exception E_FAIL 'failure';\n"
        "comment on table CUSTOMER is 'customers';\n"
        "comment on column CUSTOMER.BALANCE is 'balance';\ncommit;\n");
    QMap<QString, QByteArray> texts[2];
    // Index 0 is Firebird 5 and index 1 is Firebird 6, the order the last comparison relies on.
    const ReleaseServer* servers[] = {&kServer5, &kServer};
    for (int i = 0; i < 2; ++i) {
        const ReleaseServer& server = *servers[i];
        const QString db = server.databasePath(QStringLiteral("public_only"));
        QFile::remove(db);
        // The create statement is prepended, so isql makes the database before running the script.
        // An empty return means success.
        ASSERT_EQ(server.isql(QStringLiteral("create database '%1' user 'SYSDBA' password '%2';\n")
                                  .arg(server.connectString(db), server.password()) +
                              script),
                  QString());
        QTemporaryDir out;
        const DocRun r = Document(server, db, out.path(), {"--domains", "--indices"});
        // The database is removed before the exit-code check, so a failed run leaves no file
        // behind.
        QFile::remove(db);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const char* ext : {"sql", "ini", "pas", "html"}) {
            QByteArray text = ReadAll(out.filePath(QFileInfo(db).completeBaseName() + "." + ext));
            // The server's root and address differ between the two servers, so both are replaced
            // with fixed words before comparing.
            text.replace(server.root().toUtf8(), "ROOT")
                .replace(server.address().toUtf8(), "SERVER");
            // Interface GUIDs are new on every run.
            text = QString::fromUtf8(text)
                       .replace(QRegularExpression(QStringLiteral("\\['\\{[0-9A-F-]+\\}'\\]")),
                                QStringLiteral("[GUID]"))
                       .toUtf8();
            texts[i].insert(QString::fromLatin1(ext), text);
        }
    }
    // A check on one text makes sure the comparison is not between two empty outputs.
    EXPECT_TRUE(texts[1].value("sql").contains("COMMENT ON TABLE CUSTOMER IS 'customers';"));
    for (const QString& ext : texts[0].keys()) {
        SCOPED_TRACE(ext.toStdString());
        EXPECT_EQ(QString::fromUtf8(texts[1].value(ext)), QString::fromUtf8(texts[0].value(ext)));
    }
}

}  // namespace
