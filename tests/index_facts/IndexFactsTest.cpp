// An index's order, state and expression and a table's checks as each output shows them,
// read back by the output's consumers: an HTML parser for the document, cmark-gfm for the
// Markdown, a JSON Schema validator and velloran-doc's own diff for schema.json.

#include "../support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

// Lets gtest print a QString as quoted UTF-8 text in failure messages; gtest looks up a PrintTo
// overload for the value's type.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using velloran::testing::Tool;
using velloran::testing::ToolRun;
using velloran::testing::VelloranDoc;

// Every test expects this database's PRICES table to hold the indices and checks listed in its
// cases. The diff test changes only a copy, so the file stays as the other tests read it.
const QString kFixture = QStringLiteral(VELLORAN_TESTDATA_DIR "/index_facts.fdb");
const QString kJsonSchema = QStringLiteral(VELLORAN_SOURCE_DIR "/docs/schema.schema.json");

// The text of every table cell of an HTML file as Python's HTML parser reads it (character
// references resolved), blanks collapsed.
QStringList CellTexts(const QString& htmlFile) {
    // Sets cell to '' at each td start and appends all text data while inside, including text of
    // nested tags. At each td end it prints the text with runs of whitespace collapsed to single
    // blanks; text outside td cells is never printed.
    const char* cells =
        "import sys\n"
        "from html.parser import HTMLParser\n"
        "class Cells(HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(convert_charrefs=True)\n"
        "        self.cell = None\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'td': self.cell = ''\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag == 'td' and self.cell is not None:\n"
        "            print(' '.join(self.cell.split()))\n"
        "            self.cell = None\n"
        "    def handle_data(self, data):\n"
        "        if self.cell is not None: self.cell += data\n"
        "Cells().feed(open(sys.argv[1], encoding='utf-8').read())\n";
    // With -c the script receives the HTML path as sys.argv[1].
    const ToolRun r = Tool(QStringLiteral("python3"), {QStringLiteral("-c"), cells, htmlFile});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The final newline leaves an empty last entry; the tests look up cells by content, so it
    // never matches an expected cell.
    return r.out.split(QLatin1Char('\n'));
}

// The fixture's outputs, each turned into what its consumer reads: the document's cells, and
// the cells of the Markdown page of PRICES as cmark-gfm renders it.
class IndexFacts : public ::testing::Test {
protected:
    // Runs the tool three times into one temporary directory: HTML with --indices, Markdown, and
    // JSON. It then renders the Markdown page of PRICES to HTML, so CellTexts reads both formats
    // the same way.
    static void SetUpTestSuite() {
        s_out = new QTemporaryDir;
        const QString html = s_out->filePath(QStringLiteral("html"));
        const QString markdown = s_out->filePath(QStringLiteral("markdown"));
        // --indices is passed only to this HTML run, yet the Markdown cases still expect index
        // cells. The test therefore relies on the Markdown page listing indices without that
        // switch.
        ASSERT_EQ(
            VelloranDoc({"--database", kFixture, "--all", "--indices", "--output", html}).exitCode,
            0);
        ASSERT_EQ(VelloranDoc({"--database", kFixture, "--all", "--format", "markdown", "--output",
                               markdown})
                      .exitCode,
                  0);
        // The JSON run's output is the directory itself, so schema.json lands at its root, where
        // path("schema.json") looks.
        ASSERT_EQ(VelloranDoc({"--database", kFixture, "--all", "--format", "json", "--output",
                               s_out->path()})
                      .exitCode,
                  0);
        // Without the table extension, cmark-gfm leaves pipe tables as paragraph text, and
        // CellTexts would find no td cells.
        const ToolRun page = Tool(QStringLiteral("cmark-gfm"),
                                  {"--extension", "table", "--to", "html",
                                   QDir(markdown).filePath(QStringLiteral("tables/prices.md"))});
        ASSERT_EQ(page.exitCode, 0) << "cmark-gfm: " << page.err.toStdString();
        // Stored under the name the Markdown cases pass to path().
        QFile rendered(s_out->filePath(QStringLiteral("prices.html")));
        ASSERT_TRUE(rendered.open(QIODevice::WriteOnly));
        rendered.write(page.out.toUtf8());
    }
    // Deleting the QTemporaryDir removes the directory and every output in it.
    static void TearDownTestSuite() {
        delete s_out;
        s_out = nullptr;
    }
    // Only usable between SetUpTestSuite and TearDownTestSuite, while s_out is set.
    static QString path(const char* name) { return s_out->filePath(QLatin1String(name)); }
    static QTemporaryDir* s_out;
};

QTemporaryDir* IndexFacts::s_out = nullptr;

// Each case finds the first occurrence of its first cell and compares the run of cells that
// follow. Cells before or after that run do not matter, only the order within it.
TEST_F(IndexFacts, TheDocumentAndTheMarkdownShowOrderStateExpressionAndChecks) {
    struct Case {
        const char* name;
        const char* file;   // an HTML file of the outputs
        QStringList cells;  // cells it has, in order of the file
    };
    // The Markdown writes lower-case kind words and "HIGH_PRICE, NAME" with a blank, unlike the
    // document's "Secondary" and "HIGH_PRICE,NAME". '<&>' appears literally because the parser
    // resolves character references, so escaped and raw forms both pass.
    const QStringList markdownIndex = {
        "unique",    "PRICES_NAME_UPPER", "COMPUTED BY (upper(NAME) || '<&>')",
        "secondary", "PRICES_HIGH_DESC",  "HIGH_PRICE, NAME (descending)",
        "secondary", "PRICES_LOW_OFF",    "LOW_PRICE (inactive)"};
    // Shared by both check cases; the document case additionally expects its three heading cells
    // in front of them.
    const QStringList checks = {"CHK_LOW_PRICE", "check (LOW_PRICE >= 0)", "CHK_PRICE_ORDER",
                                "check (LOW_PRICE <= HIGH_PRICE and NAME <> '<none>')"};
    const std::vector<Case> cases = {
        {"document: the indices",
         "html/index_facts.html",
         {"Unique", "PRICES_NAME_UPPER", "COMPUTED BY (upper(NAME) || '<&>')", "Secondary",
          "PRICES_HIGH_DESC", "HIGH_PRICE,NAME (descending)", "Secondary", "PRICES_LOW_OFF",
          "LOW_PRICE (inactive)"}},
        {"document: the checks", "html/index_facts.html",
         QStringList{"Checks (2)", "Name", "Source"} + checks},
        {"Markdown: the indices", "prices.html", markdownIndex},
        {"Markdown: the checks", "prices.html", checks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList cells = CellTexts(path(c.file));
        const qsizetype at = cells.indexOf(c.cells.front());
        // On a miss, prints every cell read and ends the whole test, skipping the remaining cases.
        ASSERT_GE(at, 0) << cells.join(QLatin1Char('\n')).toStdString();
        // mid stops at the list's end, so a truncated tail yields a shorter list and a mismatch
        // rather than an out-of-range read.
        EXPECT_EQ(cells.mid(at, c.cells.size()), c.cells);
    }
}

// Indices are compared in file order. Once name and kind are removed, each index must equal its
// facts exactly, so any extra or missing key fails. The cases expect "descending" and "active"
// only where they are true and false, and an empty columns array for the expression index.
TEST_F(IndexFacts, SchemaJsonHoldsTheFactsAndMeetsItsSchema) {
    QFile file(path("schema.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // If the text is not JSON or lacks "objects", the array is empty, prices stays empty, and the
    // size assertion below fails.
    const QJsonArray objects = QJsonDocument::fromJson(file.readAll())["objects"].toArray();
    QJsonObject prices;
    for (const QJsonValue& o : objects) {
        if (o["name"].toString() == QLatin1String("PRICES")) prices = o.toObject();
    }
    struct Case {
        const char* index;
        QJsonObject facts;  // its keys beyond name and kind
    };
    const std::vector<Case> cases = {
        {"RDB$PRIMARY1", {{"columns", QJsonArray{"ID"}}}},
        {"PRICES_NAME_UPPER",
         {{"columns", QJsonArray{}}, {"expression", "(upper(NAME) || '<&>')"}}},
        {"PRICES_HIGH_DESC", {{"columns", QJsonArray{"HIGH_PRICE", "NAME"}}, {"descending", true}}},
        {"PRICES_LOW_OFF", {{"columns", QJsonArray{"LOW_PRICE"}}, {"active", false}}},
    };
    const QJsonArray indices = prices["indices"].toArray();
    // Asserted first so that indices[i] stays in range in the loop.
    ASSERT_EQ(indices.size(), static_cast<qsizetype>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].index);
        QJsonObject index = indices[static_cast<qsizetype>(i)].toObject();
        // take removes the name, so what remains can be compared whole against facts.
        EXPECT_EQ(index.take("name").toString(), QLatin1String(cases[i].index));
        index.remove("kind");
        EXPECT_EQ(index, cases[i].facts);
    }
    EXPECT_EQ(
        prices["checks"].toArray(),
        (QJsonArray{
            QJsonObject{{"name", "CHK_LOW_PRICE"}, {"source", "check (LOW_PRICE >= 0)"}},
            QJsonObject{{"name", "CHK_PRICE_ORDER"},
                        {"source", "check (LOW_PRICE <= HIGH_PRICE and NAME <> '<none>')"}}}));
    // validate raises on the first violation, so python exits non-zero and its traceback in stderr
    // names the failing part. The jsonschema package must be installed.
    const char* validate =
        "import json, sys, jsonschema\n"
        "jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))"
        ".validate(json.load(open(sys.argv[2])))\n";
    // argv[1] is the schema, argv[2] the instance checked against it.
    const ToolRun r = Tool("python3", {"-c", validate, kJsonSchema, path("schema.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Read back, schema.json equals its database; against a copy whose indices and checks
// changed, the diff lists each change.
TEST_F(IndexFacts, DiffListsChangedIndicesAndChecks) {
    const QString json = path("schema.json");
    const QString copy = path("changed.fdb");
    // The database is changed only in a copy inside the temporary directory, so the fixture the
    // other tests read is left unchanged.
    ASSERT_TRUE(QFile::copy(kFixture, copy));
    // Each statement yields one expected diff line. PRICES_HIGH_DESC and PRICES_NAME_UPPER are
    // dropped and recreated under the same names, and they appear as "~" changes rather than a
    // removal plus an addition.
    const ToolRun isql =
        Tool("isql-fb", {"-q", "-b", copy},
             "alter index PRICES_LOW_OFF active;\n"
             "drop index PRICES_HIGH_DESC;\n"
             "create index PRICES_HIGH_DESC on PRICES (HIGH_PRICE, NAME);\n"
             "drop index PRICES_NAME_UPPER;\n"
             "create unique index PRICES_NAME_UPPER on PRICES computed by (lower(NAME));\n"
             "alter table PRICES drop constraint CHK_LOW_PRICE;\n"
             "alter table PRICES drop constraint CHK_PRICE_ORDER;\n"
             "alter table PRICES add constraint CHK_PRICE_ORDER check (LOW_PRICE < HIGH_PRICE);\n"
             "alter table PLAIN add constraint CHK_ID check (ID > 0);\n"
             "commit;\n");
    // isql's stdout and stderr are both shown, since statement errors may be reported on either.
    ASSERT_EQ(isql.exitCode, 0) << isql.out.toStdString() << isql.err.toStdString();
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QString out;
    };
    // The same database gives exit code 0 and no output. The changed copy gives exit code 1, with
    // "+" for added, "-" for removed and "~" for changed objects shown as old -> new. The whole
    // text is compared, so the order of the lines counts too.
    const std::vector<Case> cases = {
        {"schema.json against its database", {"diff", json, kFixture}, 0, ""},
        {"schema.json against the changed copy",
         {"diff", json, copy},
         1,
         "+ check PLAIN.CHK_ID \"check (ID > 0)\"\n"
         "~ index PRICES.PRICES_NAME_UPPER expression: \"(upper(NAME) || '<&>')\" -> "
         "\"(lower(NAME))\"\n"
         "~ index PRICES.PRICES_HIGH_DESC order: descending -> ascending\n"
         "~ index PRICES.PRICES_LOW_OFF active: no -> yes\n"
         "- check PRICES.CHK_LOW_PRICE\n"
         "~ check PRICES.CHK_PRICE_ORDER source: \"check (LOW_PRICE <= HIGH_PRICE and NAME <> "
         "'<none>')\" -> \"check (LOW_PRICE < HIGH_PRICE)\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = VelloranDoc(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
    }
}

}  // namespace
