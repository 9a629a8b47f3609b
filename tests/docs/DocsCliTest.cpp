/*
 * Runs the velloran-doc command line against sample databases and checks what it writes. Markdown
 * and JSON folders are compared with golden copies, and the README is rendered by cmark-gfm. Page
 * file names, every Mermaid diagram, schema.json against its JSON Schema, and the diff and
 * coverage subcommands with their exit codes are checked too. The program runs through VelloranDoc
 * and outside tools (cmark-gfm, mmdc, python3, isql-fb, diff) through Tool, both giving a ToolRun
 * with exit code and output. The Document* helpers write one database's pages into a folder that
 * later checks read, and tests that change a database first copy it into a temporary folder.
 */
#include "generate/Coverage.h"
#include "generate/Formats.h"
#include "generate/MarkdownDoc.h"

#include "../support/ToolRun.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

using velloran::testing::Tool;
using velloran::testing::ToolRun;
using velloran::testing::VelloranDoc;

// The data and source folders come from the VELLORAN_TESTDATA_DIR and VELLORAN_SOURCE_DIR macros,
// pasted into the string literals.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");
// Holds tables and a domain whose names need escaping both in Markdown and in file names, as the
// README and file-name tests show.
const QString kOddNames = QStringLiteral(VELLORAN_TESTDATA_DIR "/docs_names.fdb");
// Triggers, stored functions, a package and exceptions, with a descriptions file.
const QString kKinds = QStringLiteral(VELLORAN_TESTDATA_DIR "/kinds.fdb");
const QString kKindsGolden = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/kinds");
const QString kGoldenDir = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/golden/employee");
// The golden descriptions file also goes to the sample's diff and coverage runs, so their figures
// depend on it as well.
const QString kGoldenIni = kGoldenDir + "/descriptions.ini";
// Marks a case whose output is checked apart.
const char kNoOutputCheck[] = "(usage)";
const QString kJsonSchema = QStringLiteral(VELLORAN_SOURCE_DIR "/docs/schema.schema.json");

// A missing or unreadable file reads as empty bytes, so a comparison involving it fails instead of
// stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, so a golden copy can gain pages in new subfolders.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Files below dir, as sorted relative paths.
QStringList FilesBelow(const QString& dir) {
    QStringList files;
    // Walks subfolders so pages under tables/, domains/ and the rest are listed. Paths are
    // relative so a written folder and its golden copy give comparable lists.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
    // QDirIterator gives no fixed order, so the list is sorted before any comparison.
    files.sort();
    return files;
}

// Writes the sample database (all objects, golden descriptions) in a format into dir.
void DocumentSample(const QString& format, const QString& dir) {
    const ToolRun r = VelloranDoc({"--database", kSample, "--charset", "NONE", "--descriptions",
                                   kGoldenIni, "--all", "--format", format, "--output", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

void DocumentKinds(const QString& format, const QString& dir) {
    const ToolRun r =
        VelloranDoc({"--database", kKinds, "--descriptions", kKindsGolden + "/descriptions.ini",
                     "--all", "--format", format, "--output", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// No descriptions file is passed here, so any description on these pages comes from the catalogue.
void DocumentOddNames(const QString& format, const QString& dir) {
    const ToolRun r =
        VelloranDoc({"--database", kOddNames, "--all", "--format", format, "--output", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Compares a written folder with its golden copy; UPDATE_GOLDEN=1 rewrites the copy.
void ExpectGoldenFolder(const QString& written, const QString& golden) {
    const QStringList files = FilesBelow(written);
    // With UPDATE_GOLDEN set, the golden folder is wiped and refilled from the written one, so
    // pages no longer written also leave it. No comparison is made in that run.
    if (qEnvironmentVariableIsSet("UPDATE_GOLDEN")) {
        QDir(golden).removeRecursively();
        for (const QString& file : files)
            WriteAll(QDir(golden).filePath(file), ReadAll(QDir(written).filePath(file)));
        return;
    }
    // The file lists must match first, so a missing or extra page fails before any contents are
    // compared.
    ASSERT_EQ(files, FilesBelow(golden));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString expected = QDir(golden).filePath(file);
        const QString actual = QDir(written).filePath(file);
        // diff -u runs only for files that differ, and its output is cut to 8000 characters to
        // keep the failure message readable.
        if (ReadAll(expected) == ReadAll(actual)) continue;
        const ToolRun diff = Tool("diff", {"-u", expected, actual});
        ADD_FAILURE() << "differs from " << expected.toStdString() << "\n"
                      << diff.out.left(8000).toStdString();
    }
}

QString Cmark(const QString& path) {
    // --unsafe keeps the "<br>" line breaks that GitHub's renderer keeps too.
    const ToolRun r = Tool("cmark-gfm", {"--extension", "table", "--unsafe", "--to", "html", path});
    // A failing run is reported, but its output is still returned so the caller's own checks fail
    // with it.
    EXPECT_EQ(r.exitCode, 0) << "cmark-gfm (package cmark-gfm) failed: " << r.err.toStdString();
    return r.out;
}

}  // namespace

// Both formats go to sibling folders of one temporary folder, each compared with its own golden
// copy.
TEST(DocsCli, SampleDatabaseMarkdownAndJsonMatchTheGoldenFiles) {
    QTemporaryDir out;
    DocumentSample("markdown", out.filePath("markdown"));
    DocumentSample("json", out.filePath("json"));
    ExpectGoldenFolder(out.filePath("markdown"), kGoldenDir + "/markdown");
    ExpectGoldenFolder(out.filePath("json"), kGoldenDir + "/json");
    // A run writes only the format asked for.
    EXPECT_FALSE(QFile::exists(out.filePath("markdown/employee.html")));
    EXPECT_EQ(FilesBelow(out.filePath("json")), QStringList{"schema.json"});
}

TEST(DocsCli, EveryKindMarkdownAndJsonMatchTheGoldenFiles) {
    QTemporaryDir out;
    DocumentKinds("markdown", out.filePath("markdown"));
    DocumentKinds("json", out.filePath("json"));
    ExpectGoldenFolder(out.filePath("markdown"), kKindsGolden + "/markdown");
    ExpectGoldenFolder(out.filePath("json"), kKindsGolden + "/json");
}

TEST(DocsCli, ReadmeRendersWithGithubMarkdownTablesAndLinks) {
    QTemporaryDir out;
    DocumentSample("markdown", out.filePath("sample"));
    DocumentOddNames("markdown", out.filePath("odd"));
    DocumentKinds("markdown", out.filePath("kinds"));
    struct Case {
        const char* name;
        QString folder;
        int tables;
        int descriptionLinks;   // links in descriptions, besides one per page
        QStringList fragments;  // in cmark-gfm's HTML
    };
    // Worked count for "kinds": links equal the written pages other than the README, plus 2 from
    // descriptions such as CUSTOMER_AI's link to AUDIT_LOG. Names like a|b*c must keep '|' and '*'
    // escaped so each stays in its cell.
    const Case cases[] = {
        {"sample: facts, six kinds",
         "sample",
         7,
         0,
         {"<td><a href=\"tables/employee.md\">EMPLOYEE</a></td>",
          "<td>People who work here<br>One row per person</td>",
          "<td><a href=\"generators/emp_no_gen.md\">EMP_NO_GEN</a></td>\n<td>145</td>",
          "<td><a href=\"procedures/add_emp_proj.md\">ADD_EMP_PROJ</a></td>",
          "<td><a href=\"domains/addressline.md\">ADDRESSLINE</a></td>",
          "<td><a href=\"triggers/set_emp_no.md\">SET_EMP_NO</a></td>\n<td>BEFORE INSERT</td>",
          "<td><a href=\"exceptions/order_already_shipped.md\">ORDER_ALREADY_SHIPPED</a></td>\n"
          "<td>Order status is &quot;shipped.&quot;</td>"}},
        {"odd names: escaped | and * stay inside their cells",
         "odd",
         3,
         0,
         {"<td><a href=\"tables/-61-7c-62-2a-63.md\">a|b*c</a></td>\n<td>4</td>\n"
          "<td>Pipes | and *stars* and _under_ 1. &lt;b&gt; &amp; [x](y)</td>",
          "<td><a href=\"domains/-64-7c-2a.md\">d|*</a></td>",
          // A catalogue comment's "@@" is text, not a link.
          "<td>See @@a/b@@</td>",
          // Only "Order" carries the comment; its case variants have none of their own.
          "<td><a href=\"tables/order.md\">ORDER</a></td>\n<td>1</td>\n<td></td>",
          "<td><a href=\"tables/-6f-72-64-65-72.md\">order</a></td>\n<td>1</td>\n<td></td>"}},
        {"every kind: a table per kind",
         "kinds",
         6,
         2,
         {"<h2>Triggers (6)</h2>",
          "<td><a href=\"triggers/customer_ai.md\">CUSTOMER_AI</a></td>\n<td>AFTER INSERT</td>\n"
          "<td>Logs new customers to <a href=\"tables/audit_log.md\">AUDIT_LOG</a></td>",
          "<td><a href=\"functions/net.md\">NET</a></td>",
          "<td><a href=\"packages/billing.md\">BILLING</a></td>\n<td>2</td>\n<td>Order entry</td>",
          "<td><a href=\"exceptions/o-75-74-20-26-20-3c-61-62-6f-75-74-3e.md\">Out &amp; "
          "&lt;about&gt;</a></td>"}},
    };
    // Matches every href in the rendered HTML, whether from a name cell or from a description.
    static const QRegularExpression href("href=\"([^\"]*)\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = out.filePath(c.folder);
        const QString html = Cmark(folder + "/README.md");
        EXPECT_EQ(html.count("<table>"), c.tables) << html.toStdString();
        for (const QString& fragment : c.fragments)
            EXPECT_TRUE(html.contains(fragment)) << fragment.toStdString() << "\n"
                                                 << html.toStdString();
        // No <em> means no '*' or '_' in a name or description was read as emphasis.
        EXPECT_FALSE(html.contains("<em>")) << html.toStdString();
        // Every link leads to a page that was written.
        int links = 0;
        // links is raised in the loop's increment, once per match.
        for (auto it = href.globalMatch(html); it.hasNext(); ++links) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(QDir(folder).filePath(target))) << target.toStdString();
        }
        // FilesBelow includes the README, hence the minus one. Every other page is expected to be
        // linked once, plus the description links.
        EXPECT_EQ(links, FilesBelow(folder).size() - 1 + c.descriptionLinks);
    }
}

// Three table names differ only in case, so their pages must still be distinct on a file system
// that ignores case.
TEST(DocsCli, ObjectPagesHaveDistinctSafeFileNames) {
    QTemporaryDir out;
    DocumentOddNames("markdown", out.path());
    const QStringList files = FilesBelow(out.path());
    // Seven tables (three names differ only in case), one domain, the README.
    EXPECT_EQ(files.size(), 9) << files.join(' ').toStdString();
    QSet<QString> folded;
    // Only lower-case letters, digits, '_', '$', '-' and '/' are allowed, so other characters must
    // be spelled out in the file name. The README test pairs a|b*c with tables/-61-7c-62-2a-63.md.
    static const QRegularExpression safe("^[a-z0-9_$/-]+\\.md$|^README\\.md$");
    for (const QString& file : files) {
        EXPECT_TRUE(safe.match(file).hasMatch()) << file.toStdString();
        folded.insert(file.toLower());
    }
    // Folding every path to lower case must produce no duplicate, or two pages would collide on a
    // case-insensitive file system.
    EXPECT_EQ(folded.size(), files.size());
    EXPECT_TRUE(files.contains("tables/con--.md"));
}

TEST(DocsCli, MermaidAcceptsEveryDiagram) {
    // The Mermaid CLI and its browser config are looked for in this npm folder. When either is
    // missing the test is skipped, or fails if VELLORAN_REQUIRE_MERMAID is set.
    const QString npm = qEnvironmentVariable("VELLORAN_NPM_DIR", "/var/cache/velloran-npm");
    const QString mmdc = npm + "/node_modules/.bin/mmdc";
    const QString config = npm + "/puppeteer-config.json";
    if (!QFile::exists(mmdc) || !QFile::exists(config)) {
        if (qEnvironmentVariableIsSet("VELLORAN_REQUIRE_MERMAID"))
            FAIL() << mmdc.toStdString() << " is missing: run scripts/setup-mermaid.sh";
        GTEST_SKIP() << "Mermaid CLI not installed in " << npm.toStdString()
                     << "; run scripts/setup-mermaid.sh to check the diagrams";
    }
    QTemporaryDir out;
    DocumentSample("markdown", out.filePath("sample"));
    DocumentOddNames("markdown", out.filePath("odd"));
    DocumentKinds("markdown", out.filePath("kinds"));
    // One Markdown file holding every page, so the browser starts once.
    QByteArray all;
    int diagrams = 0;
    for (const QString& folder :
         {out.filePath("sample"), out.filePath("odd"), out.filePath("kinds")}) {
        for (const QString& file : FilesBelow(folder)) {
            const QByteArray text = ReadAll(QDir(folder).filePath(file));
            // Each fence is one diagram; the total is later compared with the number of SVG files
            // written.
            diagrams += text.count("```mermaid");
            all += text + "\n";
        }
    }
    // The expected total across the three folders; a change in which pages draw a diagram changes
    // it.
    EXPECT_EQ(diagrams, 1 + 11 + 1 + 7 + 1 + 4);
    // Names with what Mermaid's own syntax takes ('%' and "%%", '\\', quotes, "#...;",
    // blanks, markup, non-ASCII) as tables, columns and keys, in one README's diagram.
    const QStringList odd = {"100% done", "back\\slash", "say \"hi\"", "it's", "a%%b",
                             "#35;hash", "x:y;z{}", "<b>&amp;</b>", "style: #a;", "Ünïcødé 名前",
                             "Straße°¶ﬂ", "PK", "end", "one to many"};
    // Each odd name becomes a table with one column of the same name that is both primary and
    // foreign key, its foreign key pointing at the first name. That way every name appears as a
    // table, a column and a key end in one README diagram, and the column type adds a quoted '%'.
    velloran::generate::SchemaModel names;
    for (const QString& name : odd) {
        velloran::generate::ObjectModel t;
        t.kind = velloran::generate::ObjectKind::Table;
        t.name = name;
        velloran::generate::ColumnModel id;
        id.name = name;
        id.type = "VARCHAR(10) CHARACTER SET \"%\"";
        id.primaryKey = id.foreignKey = true;
        t.columns = {id};
        t.foreignKeys = {{name + " key", {name}, odd.first(), {odd.first()}}};
        names.objects.push_back(t);
    }
    // The first rendered page is taken as the README, which holds the schema diagram.
    const QString oddReadme = QString::fromUtf8(velloran::generate::RenderMarkdown(names)[0].bytes);
    // Tables enough for a diagram just under Mermaid's limit, and for one over it.
    auto manyTables = [](int count) {
        velloran::generate::SchemaModel m;
        for (int i = 0; i < count; ++i) {
            velloran::generate::ObjectModel t;
            t.kind = velloran::generate::ObjectKind::Table;
            t.name = QStringLiteral("TABLE_%1").arg(i, 5, 10, QLatin1Char('0'));
            m.objects.push_back(t);
        }
        return QString::fromUtf8(velloran::generate::RenderMarkdown(m)[0].bytes);
    };
    const qsizetype perTable =
        QStringLiteral("    t_TABLE_00000[\"TABLE_00000\"]\n").size();  // as MermaidDiagram writes it
    // One table's line is 33 characters. Leaving 20 characters for the diagram's other text,
    // dividing gives the most tables that fit under kMermaidMaxText. Ten more must push the text
    // over the limit, so that page drops the diagram and says why.
    const int fit = int((velloran::generate::kMermaidMaxText - 20) / perTable);
    const QString largest = manyTables(fit);
    const QString tooLarge = manyTables(fit + 10);
    EXPECT_TRUE(largest.contains("```mermaid"));
    EXPECT_FALSE(tooLarge.contains("```mermaid"));
    EXPECT_TRUE(tooLarge.contains("The diagram is left out: its ")) << tooLarge.right(300).toStdString();
    // The two extra README texts join the combined file, so the expected SVG count grows by two.
    all += oddReadme.toUtf8() + "\n" + largest.toUtf8() + "\n";
    diagrams += 2;

    WriteAll(out.filePath("all.md"), all);
    QDir().mkpath(out.filePath("svg"));
    // mmdc takes the combined Markdown and writes its diagrams as SVG files into the svg folder,
    // which are counted below.
    const ToolRun r =
        Tool(mmdc, {"-p", config, "-i", out.filePath("all.md"), "-o", out.filePath("svg/all.md")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QStringList svgs = QDir(out.filePath("svg")).entryList({"*.svg"});
    EXPECT_EQ(svgs.size(), diagrams);
    // mmdc exits 0 for a diagram over the limit too, drawing an error box in its place.
    QByteArray drawn;
    for (const QString& svg : svgs) {
        const QByteArray text = ReadAll(out.filePath("svg/" + svg));
        // These texts are what mmdc draws in place of a diagram over the limit or with bad syntax,
        // since its exit code does not show them.
        EXPECT_FALSE(text.contains("Maximum text size in diagram exceeded")) << svg.toStdString();
        EXPECT_FALSE(text.contains("Syntax error")) << svg.toStdString();
        drawn += text;
    }
    // The odd names are shown as they are (the SVG escapes its markup characters).
    for (const QString& name : odd) {
        // Either spelling counts: markup characters appear escaped in the SVG text, while other
        // names appear as they are.
        EXPECT_TRUE(drawn.contains(name.toHtmlEscaped().toUtf8()) || drawn.contains(name.toUtf8()))
            << name.toStdString();
    }
}

TEST(DocsCli, SchemaJsonFollowsItsJsonSchema) {
    QTemporaryDir out;
    DocumentSample("json", out.filePath("sample"));
    DocumentOddNames("json", out.filePath("odd"));
    DocumentKinds("json", out.filePath("kinds"));
    // Besides the three real schema.json files, three copies are each broken in one way the schema
    // must reject. The first object of the sample is given columns, as a domain must not have.
    QJsonObject broken =
        QJsonDocument::fromJson(ReadAll(out.filePath("sample/schema.json"))).object();
    QJsonArray objects = broken["objects"].toArray();
    QJsonObject first = objects[0].toObject();
    first["columns"] = QJsonArray();  // a domain with columns
    objects[0] = first;
    broken["objects"] = objects;
    WriteAll(out.filePath("broken.json"), QJsonDocument(broken).toJson());
    QJsonObject tableRoutine =
        QJsonDocument::fromJson(ReadAll(out.filePath("kinds/schema.json"))).object();
    objects = tableRoutine["objects"].toArray();
    for (int i = 0; i < objects.size(); ++i) {
        QJsonObject o = objects[i].toObject();
        // Only package objects carry routines; changing the first one's kind to "table" must fail
        // validation.
        if (o["kind"] != "package") continue;
        QJsonArray routines = o["routines"].toArray();
        QJsonObject routine = routines[0].toObject();
        routine["kind"] = "table";
        routines[0] = routine;
        o["routines"] = routines;
        objects[i] = o;
    }
    tableRoutine["objects"] = objects;
    WriteAll(out.filePath("routine.json"), QJsonDocument(tableRoutine).toJson());
    QJsonObject unmarkedView =
        QJsonDocument::fromJson(ReadAll(out.filePath("kinds/schema.json"))).object();
    objects = unmarkedView["objects"].toArray();
    for (int i = 0; i < objects.size(); ++i) {
        QJsonObject o = objects[i].toObject();
        // Removing the view field leaves a table with a query but no view mark.
        if (!o.contains("view")) continue;
        o.remove("view");
        objects[i] = o;
    }
    unmarkedView["objects"] = objects;
    WriteAll(out.filePath("view.json"), QJsonDocument(unmarkedView).toJson());

    // Checks the schema itself against Draft 2020-12 first, then validates the file; any raised
    // error ends python3 with a non-zero exit.
    const char* validate =
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n";
    struct Case {
        const char* name;
        QString file;
        bool valid;
    };
    const Case cases[] = {
        {"sample database", out.filePath("sample/schema.json"), true},
        {"odd names", out.filePath("odd/schema.json"), true},
        {"every kind", out.filePath("kinds/schema.json"), true},
        {"a domain with columns", out.filePath("broken.json"), false},
        {"a package routine that is a table", out.filePath("routine.json"), false},
        {"a table with a query but no view mark", out.filePath("view.json"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = Tool("python3", {"-c", validate, kJsonSchema, c.file});
        // A missing jsonschema module would also give a non-zero exit, so it is told apart from a
        // real rejection.
        ASSERT_FALSE(r.err.contains("No module named")) << "package python3-jsonschema is missing";
        EXPECT_EQ(r.exitCode == 0, c.valid) << r.err.toStdString();
    }
}

TEST(DocsCli, DiffOfTheSampleAndAChangedCopyListsExactlyTheChanges) {
    QTemporaryDir out;
    DocumentSample("json", out.path());
    const QString json = out.filePath("schema.json");
    const QString copy = out.filePath("changed.fdb");
    ASSERT_TRUE(QFile::copy(kSample, copy));
    // isql-fb reads these statements from the given input. The copy gains a column, has one
    // widened and gets a column comment, three changes the diff must list exactly.
    const ToolRun isql = Tool("isql-fb", {"-q", "-b", copy},
                              "alter table COUNTRY add CAPITAL varchar(30);\n"
                              "alter table COUNTRY alter column CURRENCY type varchar(20);\n"
                              "comment on column CUSTOMER.CITY is 'Town or city';\n"
                              "commit;\n");
    ASSERT_EQ(isql.exitCode, 0) << isql.out.toStdString() << isql.err.toStdString();

    // Passing --descriptions applies the golden file to both sides, so only the catalogue comment
    // on CUSTOMER.CITY shows as a description change.
    const QStringList db = {"--charset", "NONE", "--descriptions", kGoldenIni};
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QString out;
    };
    const Case cases[] = {
        {"schema.json against the changed copy", QStringList{"diff", json, copy} << db, 1,
         "~ column COUNTRY.CURRENCY type: VARCHAR(10) -> VARCHAR(20)\n"
         "+ column COUNTRY.CAPITAL VARCHAR(30)\n"
         "~ column CUSTOMER.CITY description: \"\" -> \"Town or city\"\n"},
        {"the other way round, two databases", QStringList{"diff", copy, kSample} << db, 1,
         "~ column COUNTRY.CURRENCY type: VARCHAR(20) -> VARCHAR(10)\n"
         "- column COUNTRY.CAPITAL\n"
         "~ column CUSTOMER.CITY description: \"Town or city\" -> \"\"\n"},
        {"schema.json against its database", QStringList{"diff", json, kSample} << db, 0, ""},
        {"--new-descriptions applies to NEW only",
         QStringList{"diff", kSample, kSample, "--charset", "NONE", "--new-descriptions",
                     kGoldenIni},
         1, ""},
        {"one side only", {"diff", json}, 2, ""},
        {"help", {"diff", "--help"}, 0, QString::fromLatin1(kNoOutputCheck)},
        {"unreadable side", {"diff", json, out.filePath("missing.json")}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = VelloranDoc(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The help is checked apart. It must start with the usage line and name every coverage
        // kind whole, set off by a blank, a line end or a comma.
        if (c.out == QLatin1String(kNoOutputCheck)) {
            EXPECT_TRUE(r.out.startsWith("usage: velloran-doc diff OLD NEW"))
                << r.out.toStdString();
            // The kinds --require takes, each whole on its line.
            for (const QString& kind : velloran::generate::CoverageKindNames())
                EXPECT_TRUE(r.out.contains(QRegularExpression("[ \n]" + kind + "[ ,]")))
                    << kind.toStdString();
        } else if (!c.out.isEmpty() || c.exitCode == 0) {
            EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        }
    }
}

TEST(DocsCli, CoverageOfTheSampleDatabaseWithTheGoldenDescriptions) {
    const QStringList source = {"coverage", kSample,          "--charset",
                                "NONE",     "--descriptions", kGoldenIni};
    // --json gives one entry per kind under "kinds", in the order the figures below list them.
    const ToolRun json = VelloranDoc(QStringList(source) << "--json");
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    struct Figure {
        const char* kind;
        int described;
        int total;
    };
    // The sample has no comment of its own and names 12 of its indices; the server names
    // the rest, for its constraints.
    const Figure figures[] = {
        {"Database", 0, 1},         {"Domains", 1, 15},   {"Tables", 2, 11},
        {"Columns", 2, 77},         {"Indices", 0, 12},   {"Stored Procedures", 1, 10},
        {"Parameters", 2, 33},      {"Generators", 1, 2}, {"Triggers", 0, 4},
        {"Stored Functions", 0, 0}, {"Packages", 0, 0},   {"Packaged Routines", 0, 0},
        {"Exceptions", 0, 5},
    };
    const QJsonArray kinds = root["kinds"].toArray();
    ASSERT_EQ(kinds.size(), static_cast<qsizetype>(std::size(figures)));
    for (size_t i = 0; i < std::size(figures); ++i) {
        SCOPED_TRACE(figures[i].kind);
        const QJsonObject k = kinds[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(k["kind"].toString(), figures[i].kind);
        EXPECT_EQ(k["described"].toInt(), figures[i].described);
        EXPECT_EQ(k["total"].toInt(), figures[i].total);
        // "missing" must hold exactly the undescribed objects, total minus described.
        EXPECT_EQ(k["missing"].toArray().size(), figures[i].total - figures[i].described);
    }
    // 9 and 170 are the sums of the figures above; 9/170 prints as 5.3% and Tables' 2/11 as 18.2%.
    EXPECT_EQ(root["all"].toObject()["described"].toInt(), 9);
    EXPECT_EQ(root["all"].toObject()["total"].toInt(), 170);

    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QStringList outHas;
    };
    // --min 80 fails at 5.3% with exit 1 and lists what is missing. --require accepts singular and
    // plural kind names such as "generator" and "Stored Procedures", and an unknown kind is a
    // usage error with exit 2.
    const Case cases[] = {
        {"table on the terminal",
         {},
         0,
         {"Tables                     2     11     18.2%",
          "All                        9    170      5.3%"}},
        {"below --min",
         {"--min", "80"},
         1,
         {"Failed: coverage 5.3% is below 80.0%", "  Columns: EMPLOYEE.LAST_NAME",
          "  Exceptions: CUSTOMER_CHECK"}},
        {"--min met", {"--min", "5"}, 0, {}},
        {"--require lists what lacks a description",
         {"--require", "generator,Stored Procedures"},
         1,
         {"Failed: Generators lack descriptions", "  Generators: CUST_NO_GEN",
          "  Stored Procedures: ALL_LANGS"}},
        {"unknown kind", {"--require", "views"}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = VelloranDoc(QStringList(source) << c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        for (const QString& s : c.outHas) EXPECT_TRUE(r.out.contains(s)) << r.out.toStdString();
    }
}

TEST(DocsCli, DiffAndCoverageCoverEveryKind) {
    QTemporaryDir out;
    const QString copy = out.filePath("changed.fdb");
    ASSERT_TRUE(QFile::copy(kKinds, copy));
    const ToolRun isql = Tool("isql-fb", {"-q", "-b", copy},
                              "alter trigger CUSTOMER_AI inactive;\n"
                              "alter view V_BIG_ORDERS as select ID, TOTAL from ORDERS "
                              "where TOTAL > 2000;\n"
                              "comment on function parameter NET.GROSS is 'Before tax';\n"
                              "comment on procedure BILLING.ADD_ORDER is 'Adds one order';\n"
                              "alter exception E_LIMIT 'Total @1 exceeds @2';\n"
                              "create exception E_NEW 'New';\n"
                              "commit;\n");
    ASSERT_EQ(isql.exitCode, 0) << isql.out.toStdString() << isql.err.toStdString();
    // With no descriptions file, only catalogue data is compared. The view is reported as a table
    // whose source changed.
    const ToolRun diff = VelloranDoc({"diff", kKinds, copy});
    EXPECT_EQ(diff.exitCode, 1) << diff.err.toStdString();
    // The table's own list of triggers changes too; the trigger's line says it once.
    EXPECT_EQ(diff.out.toStdString(),
              "~ table V_BIG_ORDERS source changed\n"
              "~ trigger CUSTOMER_AI active: yes -> no\n"
              "~ parameter NET.GROSS description: \"\" -> \"Before tax\"\n"
              "~ procedure BILLING.ADD_ORDER description: \"Adds an order\" -> \"Adds one order\"\n"
              "~ exception E_LIMIT message: \"Total @1 is over the limit @2\" -> "
              "\"Total @1 exceeds @2\"\n"
              "+ exception E_NEW\n");

    const ToolRun coverage = VelloranDoc(
        {"coverage", kKinds, "--descriptions", kKindsGolden + "/descriptions.ini", "--json"});
    ASSERT_EQ(coverage.exitCode, 0) << coverage.err.toStdString();
    struct Figure {
        const char* kind;
        int described;
        int total;
        const char* firstMissing;
    };
    // Parameters: NET's two, ORDER_COUNT's one and the package's four; the external
    // STR_LEN's argument has no name to describe it by.
    const Figure figures[] = {
        {"Parameters", 5, 7, "ORDER_COUNT.CUSTOMER_ID"},
        {"Triggers", 3, 6, "ANY_DDL"},
        {"Stored Functions", 3, 3, ""},
        {"Packages", 1, 1, ""},
        {"Packaged Routines", 2, 2, ""},
        {"Exceptions", 3, 3, ""},
    };
    // Figures are looked up by kind name, so only the listed kinds are checked, in any order.
    QHash<QString, QJsonObject> byKind;
    for (const QJsonValue& k : QJsonDocument::fromJson(coverage.out.toUtf8())["kinds"].toArray())
        byKind.insert(k["kind"].toString(), k.toObject());
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.kind);
        const QJsonObject k = byKind.value(f.kind);
        EXPECT_EQ(k["described"].toInt(), f.described);
        EXPECT_EQ(k["total"].toInt(), f.total);
        // For a fully described kind "missing" is empty; at(0) of an empty QJsonArray is an
        // undefined value, whose string is empty.
        EXPECT_EQ(k["missing"].toArray().first().toString(), QString(f.firstMissing));
    }
    // Without a descriptions file, some triggers and exceptions lack descriptions, so --require
    // fails with exit 1. The exception whose name holds '&' and '<' is listed in quotes.
    const ToolRun required = VelloranDoc({"coverage", kKinds, "--require", "trigger,exceptions"});
    EXPECT_EQ(required.exitCode, 1);
    EXPECT_TRUE(required.out.contains("  Triggers: CUSTOMER_AI")) << required.out.toStdString();
    EXPECT_TRUE(required.out.contains("  Exceptions: \"Out & <about>\""))
        << required.out.toStdString();
}

TEST(DocsCli, FormatUsageErrorsAndUnwritableFolders) {
    QTemporaryDir out;
    const ToolRun bad =
        VelloranDoc({"--database", kSample, "--all", "--format", "pdf", "--output", out.path()});
    // An unknown format is a usage error, exit 2, before anything is written.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("--format must be markdown or json")) << bad.err.toStdString();

    // A page that cannot be written fails the run and leaves the old README as it was.
    WriteAll(out.filePath("README.md"), "previous");
    // A plain file named "tables" blocks the tables folder, so table pages cannot be written. The
    // run must exit 1 and the old README must survive it.
    WriteAll(out.filePath("tables"), "a file where a folder belongs");
    const ToolRun blocked = VelloranDoc({"--database", kSample, "--charset", "NONE", "--all",
                                         "--format", "markdown", "--output", out.path()});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(blocked.err.contains("Cannot create folder")) << blocked.err.toStdString();
    EXPECT_EQ(ReadAll(out.filePath("README.md")), "previous");
}

// The help and the usage error list the formats the program has, so the completion
// (which reads the help) offers them too.
TEST(DocsCli, HelpAndUsageErrorNameEveryFormat) {
    using velloran::generate::ModelFormatNames;
    const ToolRun help = VelloranDoc({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help's format list is built from ModelFormatNames joined by '|', so a new format shows
    // up here without changing the test.
    const QString listed = "[--format " + ModelFormatNames().join('|') + "]";
    EXPECT_TRUE(help.out.contains(listed))
        << listed.toStdString() << " in " << help.out.toStdString();
    QTemporaryDir out;
    const ToolRun bad =
        VelloranDoc({"--database", kSample, "--all", "--format", "pdf", "--output", out.path()});
    EXPECT_EQ(bad.exitCode, 2);
    // Alternatives builds the "a or b" phrase, as "markdown or json" in the earlier test shows for
    // two names.
    const QString message =
        "--format must be " + velloran::generate::Alternatives(ModelFormatNames());
    EXPECT_TRUE(bad.err.contains(message)) << bad.err.toStdString();
}
