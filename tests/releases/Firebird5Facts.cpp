// The catalogue facts of Firebird 4 and 5 on a database built through the Firebird 5 server
// (tests/fixtures/firebird5): each shown in HTML, Markdown and JSON, types as the server's
// own isql -x writes them, a comment script that the server's isql applies to set exactly the
// intended comments, and a diff that reports each fact of a changed copy.

#include "../documents/IsqlTypes.h"
#include "ServerCheck.h"
#include "catalog/ConnectionParams.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

// Every helper and test in this file talks to the release-5 server through this one object.
const ReleaseServer kServer(5);

// Reads a fixture script by its name under tests/fixtures, without the .sql extension.
QString Fixture(const char* name) {
    return QString::fromUtf8(ReadAll(
        QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fixtures/%1.sql").arg(QLatin1String(name))));
}

// Connects as SYSDBA with UTF8 to a database path on the same server, for reading stored comments
// directly.
catalog::ConnectionParams Params(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(kServer.address(), path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                        kServer.password());
}

// The suite builds its databases and documents once, in SetUpTestSuite. Any failure is kept in
// s_setupError, so every test then fails in SetUp instead of running against half-built data.
class Firebird5Facts : public ::testing::Test {
protected:
    // Three databases through the server: the fixture with its comments, without them, and
    // with them and each fact altered; then the documents of the first in every format.
    static void SetUpTestSuite() {
        // An empty string from missing() means the server is present; otherwise setup stops here.
        s_setupError = kServer.missing();
        if (!s_setupError.isEmpty()) return;
        const QString facts = Fixture("firebird5/facts");
        // The full database gets the comments, and the comment-script test will copy them into the
        // bare one. The changed database gets the same comments plus the altered facts, so the
        // diff test sees only the alterations.
        const std::pair<QString, QString> builds[] = {
            {full(), Fixture("firebird5/facts_comments")},
            {bare(), QString()},
            {changed(), Fixture("firebird5/facts_comments") + Fixture("firebird5/facts_changed")},
        };
        for (const auto& [db, more] : builds) {
            // A database file left over from an earlier run is removed first, so the fixture
            // script starts from a fresh file.
            QFile::remove(db);
            s_setupError =
                kServer.isql(QString(facts).replace("@DB@", kServer.connectString(db)) + more);
            if (!s_setupError.isEmpty()) return;
        }
        // The output folder is made only after all three databases exist. It stays alive until
        // TearDownTestSuite deletes it.
        s_out = new QTemporaryDir;
        const QStringList base{"--server", kServer.address(), "--database", full(), "--all"};
        // The first run writes HTML, with domains, indices and sources, into the folder's root.
        // The others write Markdown under md and JSON under json, which the tests read back from
        // those paths.
        const QStringList runs[] = {
            {"--domains", "--indices", "--sources", "--output", s_out->path()},
            {"--format", "markdown", "--output", s_out->filePath("md")},
            {"--format", "json", "--output", s_out->filePath("json")},
        };
        for (const QStringList& run : runs) {
            const DocRun r = VelloranDoc(base + run, kServer.password());
            // A failing run stores its error output, so SetUp then stops every test with it.
            if (r.exitCode != 0) s_setupError = QStringLiteral("velloran-doc failed: ") + r.err;
        }
    }
    static void TearDownTestSuite() {
        // The databases are removed before the folder. Deleting the QTemporaryDir removes its
        // contents too.
        for (const QString& db : {full(), bare(), changed()}) QFile::remove(db);
        delete s_out;
        s_out = nullptr;
    }
    void SetUp() override {
        VELLORAN_REQUIRE_SERVER(kServer);
        // A setup error fails each test here with the recorded message.
        ASSERT_TRUE(s_setupError.isEmpty()) << s_setupError.toStdString();
    }
    static QString full() { return kServer.databasePath(QStringLiteral("facts")); }
    static QString bare() { return kServer.databasePath(QStringLiteral("facts_bare")); }
    static QString changed() { return kServer.databasePath(QStringLiteral("facts_changed")); }
    static QString output(const QString& name) { return s_out->filePath(name); }
    // The HTML file is named after the full database's base name. Removing CR lets the search
    // patterns here match with LF alone.
    static QString html() {
        // Lines end in CR LF.
        return QString::fromUtf8(ReadAll(output(QFileInfo(full()).completeBaseName() + ".html")))
            .remove(QLatin1Char('\r'));
    }
    static QJsonObject json() {
        return QJsonDocument::fromJson(ReadAll(output("json/schema.json"))).object();
    }
    // Finds the first JSON object with that kind and name. When none exists it returns an empty
    // object, so later key lookups give undefined values and the comparisons fail instead of
    // crashing.
    static QJsonObject jsonObject(const QString& kind, const QString& name) {
        for (const QJsonValue& o : json()["objects"].toArray()) {
            if (o["kind"] == kind && o["name"] == name) return o.toObject();
        }
        return {};
    }

    static QString s_setupError;
    static QTemporaryDir* s_out;
};

QString Firebird5Facts::s_setupError;
QTemporaryDir* Firebird5Facts::s_out = nullptr;

// A property row of the HTML: its caption cell's end, then its value cell.
QString HtmlProperty(const QString& caption, const QString& topBorder, const QString& value) {
    return QStringLiteral(
               ">%1</td>\n<td class=\"cell\" style=\"border-width: %2 1px 1px 1px;\">%3</td>")
        .arg(caption, topBorder, value);
}

// A Markdown file's lines (they end in LF alone).
QStringList MarkdownLines(const QString& path) {
    // A file ending in LF yields a last, empty entry; callers only test whether a line is present.
    return QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n'));
}

// The cell texts of every data row of an HTML section, one list per row.
std::vector<QStringList> SectionRows(const QString& section) {
    static const QRegularExpression kRow(QStringLiteral("<tr class=\"cell\">\n(.*?)</tr>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression kCell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    std::vector<QStringList> rows;
    for (auto row = kRow.globalMatch(section); row.hasNext();) {
        QStringList cells;
        for (auto cell = kCell.globalMatch(row.next().captured(1)); cell.hasNext();)
            cells << cell.next().captured(1);
        rows.push_back(cells);
    }
    return rows;
}

// The HTML property row that shows a JSON key's value.
QString PropertyOf(const QString& key, const QString& value) {
    const QString caption = key == QLatin1String("sqlSecurity") ? QStringLiteral("SQL Security")
                            : key == QLatin1String("start")     ? QStringLiteral("Start With")
                                                                : QStringLiteral("Increment");
    return HtmlProperty(caption, QStringLiteral("0"), value);
}

// The HTML section of an anchor, up to the next one.
QString HtmlSection(const QString& html, const QString& anchor) {
    const qsizetype from = html.indexOf(QStringLiteral("<a name=\"%1\">").arg(anchor));
    if (from < 0) return QString();
    const qsizetype to = html.indexOf(QStringLiteral("<a name=\""), from + 1);
    return html.mid(from, to < 0 ? -1 : to - from);
}

TEST_F(Firebird5Facts, EachFactInEveryFormat) {
    const QString document = html();
    struct Case {
        const char* fact;
        const char* anchor;    // the HTML section
        const char* html;      // in it; empty for the property row of property and value below
        const char* markdown;  // file under md/
        const char* line;      // a line of it
        const char* kind;      // the JSON object
        const char* name;
        const char* key;  // and its value there
        const char* value;
    };
    // A case with an empty html field is checked through PropertyOf(key, value); the others look
    // for a bare value cell.
    const std::vector<Case> cases = {
        {"table security", "WINDOW", "", "tables/window.md", "SQL Security: INVOKER", "table",
         "WINDOW", "sqlSecurity", "INVOKER"},
        {"table security definer", "ORDERS", ">DEFINER</td>", "tables/orders.md",
         "SQL Security: DEFINER", "table", "ORDERS", "sqlSecurity", "DEFINER"},
        {"procedure security", "RESETTING", ">DEFINER</td>", "procedures/resetting.md",
         "SQL Security: DEFINER", "procedure", "RESETTING", "sqlSecurity", "DEFINER"},
        {"function security", "PUBLICATION", ">INVOKER</td>", "functions/publication.md",
         "SQL Security: INVOKER", "function", "PUBLICATION", "sqlSecurity", "INVOKER"},
        {"trigger security", "WITHOUT", ">DEFINER</td>", "triggers/without.md",
         "SQL Security: DEFINER", "trigger", "WITHOUT", "sqlSecurity", "DEFINER"},
        {"package security", "LATERAL", ">INVOKER</td>", "packages/lateral.md",
         "SQL Security: INVOKER", "package", "LATERAL", "sqlSecurity", "INVOKER"},
        {"sequence value", "UNBOUNDED", ">95</td>", "generators/unbounded.md", "| 95 | 100 | 5 |",
         "generator", "UNBOUNDED", "value", "95"},
        {"sequence start", "UNBOUNDED", "", "generators/unbounded.md",
         "| Value | Start With | Increment |", "generator", "UNBOUNDED", "start", "100"},
        {"sequence increment", "UNBOUNDED", "", "generators/unbounded.md", "| 95 | 100 | 5 |",
         "generator", "UNBOUNDED", "increment", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fact);
        const QString section = HtmlSection(document, QString::fromUtf8(c.anchor));
        // An empty C string becomes a null QString, and that selects the property-row check below.
        const QString html = *c.html ? QString::fromUtf8(c.html) : QString();
        EXPECT_TRUE(section.contains(html.isEmpty() ? PropertyOf(c.key, c.value) : html))
            << section.toStdString();
        const QStringList md = MarkdownLines(output(QStringLiteral("md/") + c.markdown));
        EXPECT_TRUE(md.contains(QString::fromUtf8(c.line))) << md.join('\n').toStdString();
        // The JSON holds these facts as strings, including numbers such as the value 95, so they
        // compare through toString.
        EXPECT_EQ(jsonObject(c.kind, c.name)[c.key].toString().toStdString(), c.value);
    }
    // Objects without SQL SECURITY show none; the database's default is a fact of its own.
    EXPECT_FALSE(HtmlSection(document, "PLAIN").contains("SQL Security"));
    EXPECT_FALSE(jsonObject("table", "PLAIN").contains("sqlSecurity"));
    // The database's default is looked for as a row with a 1px top border, unlike the object rows
    // checked above with 0.
    EXPECT_TRUE(document.contains(HtmlProperty("Default SQL Security", "1px", "DEFINER")));
    EXPECT_TRUE(
        MarkdownLines(output("md/README.md")).contains("| Default SQL Security | DEFINER |"));
    EXPECT_EQ(json()["database"].toObject()["sqlSecurity"].toString(), "DEFINER");
}

// Every index kind in the three formats; a partial unique index is described as such and
// marks no column unique, a plain unique one does.
TEST_F(Firebird5Facts, IndicesAndUniqueMarks) {
    // Only WINDOW's section is split into rows, so same-named indices of other tables cannot
    // match.
    const std::vector<QStringList> htmlRows = SectionRows(HtmlSection(html(), "WINDOW"));
    struct Case {
        const char* index;
        const char* htmlKind;
        const char* htmlFields;
        const char* markdownRow;
        const char* jsonKey;  // besides the kind
        QJsonValue jsonValue;
    };
    const std::vector<Case> cases = {
        {"WINDOW_CODE_OPEN", "Partial Unique", "CODE where STATUS &lt; 9",
         "| partial unique | WINDOW_CODE_OPEN | CODE where STATUS \\< 9 |", "condition",
         "where STATUS < 9"},
        {"WINDOW_OPEN", "Secondary", "STATUS where STATUS &lt; 9",
         "| secondary | WINDOW_OPEN | STATUS where STATUS \\< 9 |", "condition",
         "where STATUS < 9"},
        {"WINDOW_LOWER", "Secondary", "COMPUTED BY (lower(&quot;LATERAL&quot;))",
         "| secondary | WINDOW_LOWER | COMPUTED BY (lower(\"LATERAL\")) |", "expression",
         "(lower(\"LATERAL\"))"},
        {"WINDOW_STATUS_DESC", "Secondary", "STATUS (descending)",
         "| secondary | WINDOW_STATUS_DESC | STATUS (descending) |", "descending", true},
        {"WINDOW_IDLE", "Secondary", "CODE (inactive)",
         "| secondary | WINDOW_IDLE | CODE (inactive) |", "active", false},
        {"WINDOW_EMAIL", "Unique", "EMAIL", "| unique | WINDOW_EMAIL | EMAIL |", "columns",
         QJsonArray{"EMAIL"}},
    };
    const QStringList md = MarkdownLines(output("md/tables/window.md"));
    QJsonArray indices = jsonObject("table", "WINDOW")["indices"].toArray();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QStringList row;
        for (const QStringList& cells : htmlRows)
            if (cells.size() == 3 && cells[1] == QLatin1String(c.index)) row = cells;
        EXPECT_EQ(row, (QStringList{c.htmlKind, c.index, c.htmlFields}));
        EXPECT_TRUE(md.contains(QString::fromUtf8(c.markdownRow))) << md.join('\n').toStdString();
        QJsonObject index;
        for (const QJsonValue& i : indices)
            if (i["name"] == c.index) index = i.toObject();
        // A missing index leaves an empty object, whose lookup is undefined and matches no
        // expected value.
        EXPECT_EQ(index[c.jsonKey], c.jsonValue);
    }
    // UNQ: EMAIL's unique index covers every row, CODE's only those it names.
    for (const QJsonValue& column : jsonObject("table", "WINDOW")["columns"].toArray()) {
        SCOPED_TRACE(column["name"].toString().toStdString());
        // Only EMAIL is marked unique. CODE's unique index is partial, so it leaves CODE unmarked.
        EXPECT_EQ(column["unique"].toBool(), column["name"] == "EMAIL");
    }
}

// Types as the server's isql -x writes them, the identity's start and step exactly.
TEST_F(Firebird5Facts, TypesReadAsIsqlWritesThem) {
    // isql -x extracts the database's DDL. Its declared types are the standard the documented
    // types are held to.
    const QString extract = kServer.isqlOutput({"-x", kServer.connectString(full())});
    ASSERT_FALSE(extract.isEmpty());
    QMap<QString, QString> isql;
    const QMap<QString, QString> quoted = IsqlDeclaredTypes(extract);
    // isql quotes names that are reserved words; the quotes are removed so the keys match the
    // documented ones.
    for (auto it = quoted.constBegin(); it != quoted.constEnd(); ++it)
        isql.insert(QString(it.key()).remove('"'), it.value());
    const QMap<QString, QString> documented = DocumentedTypes(ReadAll(output("json/schema.json")));
    // The count ties the comparison to the fixture's 15 declarations. If the count changes, the
    // keys found are listed.
    ASSERT_EQ(isql.size(), 15) << QStringList(isql.keys()).join(", ").toStdString();
    for (auto it = isql.constBegin(); it != isql.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString() + ": isql writes " + it.value().toStdString());
        // Types are compared token by token through TypeTokens, not as raw strings.
        EXPECT_EQ(TypeTokens(documented.value(it.key())), TypeTokens(it.value()));
    }
    // Captures the ID column's type from BIGINT GENERATED to the closing parenthesis before NOT
    // NULL, so its start and step are compared exactly.
    const QRegularExpressionMatch identity =
        QRegularExpression(QStringLiteral("\\(ID (BIGINT GENERATED [^\\n]*\\)) NOT NULL"))
            .match(extract);
    ASSERT_TRUE(identity.hasMatch()) << extract.toStdString();
    EXPECT_EQ(identity.captured(1),
              "BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT 5)");
    // The JSON, the HTML cell and the Markdown page must all carry the same full identity clause
    // that isql wrote.
    EXPECT_EQ(documented.value("TABLE ORDERS.ID"), identity.captured(1));
    EXPECT_TRUE(html().contains(">" + identity.captured(1) + "</td>"));
    EXPECT_TRUE(ReadAll(output("md/tables/orders.md")).contains(identity.captured(1).toUtf8()));
}

// Names that are reserved words on Firebird 5 are quoted; the server's isql applies the
// script to the database without comments and every comment comes back as stored.
TEST_F(Firebird5Facts, CommentScriptSetsExactlyTheIntendedComments) {
    // The comment script is written beside the HTML file, under the same base name with .sql.
    const QString script =
        QString::fromUtf8(ReadAll(output(QFileInfo(full()).completeBaseName() + ".sql")));
    // These names are reserved words on this server and must be quoted. ORDERS is not, and stays
    // bare.
    for (const char* line :
         {"COMMENT ON TABLE \"WINDOW\" IS", "COMMENT ON COLUMN \"WINDOW\".\"LOCAL\" IS",
          "COMMENT ON COLUMN ORDERS.\"INT128\" IS", "COMMENT ON SEQUENCE \"UNBOUNDED\" IS",
          "COMMENT ON PROCEDURE \"LATERAL\".\"LOCAL\" IS"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(script.contains(QString::fromUtf8(line))) << script.toStdString();
    }
    // The connect string is passed to isql on its own, because the script does not name a
    // database.
    const QString error = kServer.isql(script, {kServer.connectString(bare())});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    catalog::FirebirdConnection original;
    catalog::FirebirdConnection scripted;
    original.attach(Params(full()));
    scripted.attach(Params(bare()));
    // Comments read from the full database are the target the scripted copy must reach.
    const QMap<QString, QByteArray> intended = StoredComments(original);
    for (const char* key :
         {"column|WINDOW|LOCAL", "parameter|RESETTING|TIMEZONE_HOUR", "argument|PUBLICATION|BINARY",
          "parameter|LATERAL.LOCAL|WINDOW", "generator|UNBOUNDED|", "trigger|WITHOUT|"}) {
        SCOPED_TRACE(key);
        // A key that is absent gives the "<null>" default and fails. This makes sure the fixture
        // really set these comments before they are compared.
        EXPECT_NE(intended.value(QString::fromLatin1(key), "<null>"), QByteArray("<null>"));
    }
    ExpectSameComments(StoredComments(scripted), intended);
}

// The copy with each fact altered: the diff reports every one, and nothing else.
TEST_F(Firebird5Facts, DiffReportsEachChangedFact) {
    // Comparing the suite's own JSON with the live full database must find no difference, which
    // the command reports with exit code 0.
    const DocRun same =
        VelloranDoc({"diff", output("json/schema.json"), full(), "--server", kServer.address()},
                    kServer.password());
    EXPECT_EQ(same.exitCode, 0) << same.out.toStdString() << same.err.toStdString();
    const DocRun r =
        VelloranDoc({"diff", full(), changed(), "--server", kServer.address()}, kServer.password());
    // Exit code 1 means differences were found. The lines must come in exactly this order with
    // nothing else, one for each fact the changed fixture alters.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "~ database default sql security: DEFINER -> INVOKER\n"
              "~ column ORDERS.ID type: BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 100 "
              "INCREMENT 5) -> BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT "
              "10)\n"
              "~ index WINDOW.WINDOW_IDLE active: no -> yes\n"
              "~ index WINDOW.WINDOW_LOWER expression: \"(lower(\\\"LATERAL\\\"))\" -> "
              "\"(upper(\\\"LATERAL\\\"))\"\n"
              "~ index WINDOW.WINDOW_OPEN condition: \"where STATUS < 9\" -> \"where STATUS < 5\"\n"
              "~ index WINDOW.WINDOW_STATUS_DESC order: descending -> ascending\n"
              "~ table WINDOW sql security: INVOKER -> DEFINER\n"
              "~ procedure RESETTING sql security: DEFINER -> INVOKER\n"
              "~ generator UNBOUNDED increment: 5 -> 7\n"
              "~ trigger WITHOUT sql security: DEFINER -> not given\n"
              "~ function PUBLICATION sql security: INVOKER -> DEFINER\n"
              "~ package LATERAL sql security: INVOKER -> DEFINER\n");
}

}  // namespace
