/*
 * Tests the pieces of the schema documentation generator: Markdown file names and escaping, the
 * line-by-line schema diff, the JSON round trip of the schema model, description coverage, the
 * list of output formats and the word joiner. The builders in the anonymous namespace assemble
 * small ObjectModel and SchemaModel values, which the table-driven tests pass through DiffSchemas,
 * SchemaToJson, SchemaFromJson and ComputeCoverage. DiffSchemas also serves as the equality check:
 * a JSON round trip counts as lossless when the diff between the model and its reread copy is
 * empty. Each case loop wraps its checks in SCOPED_TRACE, so a failure reports which case broke.
 */
#include "catalog/Kinds.h"
#include "common/Error.h"
#include "generate/Coverage.h"
#include "generate/Formats.h"
#include "generate/MarkdownDoc.h"
#include "generate/SchemaDiff.h"
#include "generate/SchemaJson.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace velloran::generate;
using velloran::catalog::GroupWord;
using velloran::catalog::Kind;
using velloran::catalog::kKinds;

namespace {

// Sets only the kind, name and columns; every other field keeps its default, so two tables built
// here differ only in what the caller passes.
ObjectModel Table(const QString& name, std::vector<ColumnModel> columns) {
    ObjectModel o;
    o.kind = ObjectKind::Table;
    o.name = name;
    o.columns = std::move(columns);
    return o;
}

// An empty description leaves c.description at its default. A non-empty one is tagged
// kSourceCatalogue, unlike the procedure in Package, which is tagged kSourceFile, so the JSON test
// reads back both sources.
ColumnModel Column(const QString& name, const QString& type, const QString& description = {}) {
    ColumnModel c;
    c.name = name;
    c.type = type;
    if (!description.isEmpty()) c.description = {description, kSourceCatalogue};
    return c;
}

// A package with one procedure (parameter X) and one function returning INTEGER.
ObjectModel Package(const QString& name, const QString& procedureDescription = {}) {
    ObjectModel p;
    p.kind = ObjectKind::Package;
    p.name = name;
    ObjectModel procedure;
    procedure.kind = ObjectKind::Procedure;
    procedure.name = "ADD_ONE";
    if (!procedureDescription.isEmpty())
        procedure.description = {procedureDescription, kSourceFile};
    // The parameter's fourth field is left empty, which is why the coverage test lists
    // PK.ADD_ONE.X as missing.
    procedure.parameters = {{"X", "IN", "INTEGER", {}}};
    ObjectModel function;
    function.kind = ObjectKind::Function;
    function.name = "TOTAL";
    function.returns = "INTEGER";
    // The order is relied on: routines[0] is ADD_ONE and routines[1] is TOTAL. Tests index them
    // directly and call pop_back to drop the function.
    p.routines = {procedure, function};
    return p;
}

// Every trigger from here sits on table A and fires BEFORE INSERT. Only the name, source and
// active state vary, so a diff between two of them can show only those.
ObjectModel Trigger(const QString& name, const QString& source, bool active = true) {
    ObjectModel t;
    t.kind = ObjectKind::Trigger;
    t.name = name;
    t.table = "A";
    t.target = "table";
    t.fires = "BEFORE INSERT";
    t.active = active;
    t.source = source;
    return t;
}

// A view is a Table-kind object with view set and a source. That is why the diff names views
// "table V" and why JSON with kind "view" is rejected.
ObjectModel View(const QString& name, const QString& source) {
    ObjectModel v = Table(name, {Column("ID", "INTEGER")});
    v.view = true;
    v.source = source;
    return v;
}

// A table T with one index I and one check C, of these facts.
ObjectModel IndexedTable(const IndexModel& index, const QString& check) {
    ObjectModel t = Table("T", {Column("ID", "INTEGER")});
    // The check is always named C, so across these cases only its source can change.
    t.indices = {index};
    t.checks = {{"C", check}};
    return t;
}

// o in a schema (Firebird 6), shown SCHEMA.NAME.
ObjectModel InSchema(const QString& schema, ObjectModel o) {
    // schema keeps the bare schema name while name gains it as a dot-separated prefix.
    // SchemaFromJson rejects a name that does not start this way (SALESX against SALES), and
    // ownName() returns the part after the prefix.
    o.schema = schema;
    o.name = schema + "." + o.name;
    return o;
}

// Every model is named "db" and keeps the default database description, so a diff between two
// models built here has no database line unless a test sets one.
SchemaModel Model(std::vector<ObjectModel> objects) {
    SchemaModel m;
    m.database.name = "db";
    m.objects = std::move(objects);
    return m;
}

}  // namespace

// The cases show the rule. Upper-case ASCII letters are lowered and kept, and so are digits, _ and
// $. Any other character, lower-case letters included, becomes '-' plus its UTF-8 bytes in hex, so
// "Order" gives "o-72-64-65-72". Because lower-case letters never pass through unchanged, names
// that differ only in case still map to different files.
TEST(MarkdownFileName, KeepsNamesApartOnCaseBlindFileSystems) {
    struct Case {
        const char* name;
        QString object;
        QString file;
    };
    // Worked example: in "ZÄ", Z becomes z, and Ä (U+00C4) is c3 84 in UTF-8, giving "z-c3-84".
    // "CON" gets "--" appended so it is not a Windows device name, but "CONX" is left alone.
    const Case cases[] = {
        {"upper case folds", "EMPLOYEE", "employee"},
        {"digits, _ and $ stay", "RDB$X_1", "rdb$x_1"},
        {"lower case is escaped", "Order", "o-72-64-65-72"},
        {"slash, quote and blank", "a/b \"c\"", "-61-2f-62-20-22-63-22"},
        {"letters beyond ASCII as UTF-8 bytes", "ZÄ", "z-c3-84"},
        {"dot and backslash", "..\\x", "-2e-2e-5c-78"},
        {"Windows device name", "CON", "con--"},
        {"device name only as a whole", "CONX", "conx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkdownFileName(c.object), c.file);
    }
    // Names that differ only in case, or that escape to look alike, never share a file.
    QSet<QString> seen;
    // Each result is lowered before it goes into the set, so a clash that a case-blind file system
    // would see still counts. For example, "-" gives "-2d", while "-2d" gives "-2d2-64" because
    // the lower-case d is escaped. Nine names must give nine entries.
    for (const char* name :
         {"ORDER", "Order", "order", "oRDER", "O-72", "-", "-2d", "CON", "CON--"})
        seen.insert(MarkdownFileName(name).toLower());
    EXPECT_EQ(seen.size(), 9);
    // Each Ž (U+017D) is two UTF-8 bytes, escaped as "-c5-bd", so the full escape would be far
    // longer than 200 characters. The result must be held to 200 yet still differ from the name
    // with an extra x, so shortening must keep something that tells the two names apart.
    const QString longName(200, QChar(0x017D));
    EXPECT_LE(MarkdownFileName(longName).size(), 200);
    EXPECT_NE(MarkdownFileName(longName), MarkdownFileName(longName + "x"));
}

// Markdown specials (|, *, <, >, [, ], &) get a backslash. An underscore is escaped only at a
// word's edge, so identifiers such as EMP_NO stay as written. A newline becomes <br>, since a
// table cell cannot hold a raw line break. Parentheses pass through unchanged.
TEST(MarkdownEscape, KeepsTableCellsAndTextLiteral) {
    struct Case {
        const char* name;
        QString text;
        QString markdown;
    };
    const Case cases[] = {
        {"cell separator and emphasis", "a|b*c", "a\\|b\\*c"},
        {"underscore inside a word stays", "EMP_NO", "EMP_NO"},
        {"underscore at a word's edge", "_x_", "\\_x\\_"},
        {"HTML and links", "<b>[x](y) &amp;", "\\<b\\>\\[x\\](y) \\&amp;"},
        {"line breaks", "a\nb", "a<br>b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkdownEscape(c.text), c.markdown);
    }
}

// Each line starts with '-' for removed, '+' for added or '~' for changed. Removal of B comes
// before addition of C. Within A, the type and description changes of ID come before the removed
// column N and the added column M. A name with a blank, such as "b c", is printed quoted.
TEST(SchemaDiff, ListsEachChangeOnceInAStableOrder) {
    const SchemaModel base =
        Model({Table("A", {Column("ID", "INTEGER"), Column("N", "VARCHAR(5)")}),
               Table("B", {Column("ID", "INTEGER")})});
    struct Case {
        const char* name;
        SchemaModel changed;
        QStringList lines;
    };
    const Case cases[] = {
        {"equal", base, {}},
        {"object added and removed",
         Model({Table("A", {Column("ID", "INTEGER"), Column("N", "VARCHAR(5)")}),
                Table("C", {Column("ID", "INTEGER")})}),
         {"- table B", "+ table C"}},
        {"column added, removed, retyped, described",
         Model({Table("A", {Column("ID", "BIGINT", "key"), Column("M", "DATE")}),
                Table("B", {Column("ID", "INTEGER")})}),
         {"~ column A.ID type: INTEGER -> BIGINT", "~ column A.ID description: \"\" -> \"key\"",
          "- column A.N", "+ column A.M DATE"}},
        {"quoted names",
         Model({Table("A", {Column("ID", "INTEGER"), Column("N", "VARCHAR(5)")}),
                Table("B", {Column("ID", "INTEGER")}), Table("b c", {})}),
         {"+ table \"b c\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffSchemas(base, c.changed), c.lines);
    }
}

// Each part of SCHEMA.NAME is an identifier of its own, quoted only where it needs it; a
// foreign key's table is split at the schema it is of, even one with a dot in its name.
TEST(SchemaDiff, NamesObjectsOfSchemasPartByPart) {
    // Builds a mixed-case Customer table in the given schema, with foreign key FK from ID to
    // refTable's ID. Pairing schema "A.B" with reference "A.B.C" checks that the reference is
    // split at the known schema and not at its first dot.
    auto keyed = [](const QString& schema, const QString& refTable) {
        ObjectModel t = InSchema(schema, Table("Customer", {Column("ID", "INTEGER")}));
        t.foreignKeys = {{"FK", {"ID"}, refTable, {"ID"}}};
        return t;
    };
    const SchemaModel base =
        Model({InSchema("SALES", Table("CUSTOMER", {Column("ID", "INTEGER")})),
               keyed("Sales", "Sales.Region"), keyed("A.B", "A.B.C"), Table("X.Y", {})});
    // Objects 0, 1 and 2 are changed in place and a package in schema HR is added. In the expected
    // list, the "A.B" table's line comes before the SALES lines and the package comes last, so
    // output order does not follow the order of objects in the model.
    SchemaModel changed = base;
    changed.objects[0].columns[0].type = "BIGINT";
    changed.objects[1].foreignKeys[0].refTable = "SALES.CUSTOMER";
    changed.objects[2].columns.push_back(Column("N", "DATE"));
    changed.objects.push_back(InSchema("HR", Package("PK")));
    EXPECT_EQ(DiffSchemas(base, changed),
              (QStringList{"+ column \"A.B\".\"Customer\".N DATE",
                           "~ column SALES.CUSTOMER.ID type: INTEGER -> BIGINT",
                           "~ foreign key \"Sales\".\"Customer\".FK reference: (ID) -> "
                           "\"Sales\".\"Region\"(ID) -> (ID) -> SALES.CUSTOMER(ID)",
                           "+ package HR.PK"}));
    // A removal prints only the object's name, with each part quoted separately as needed.
    EXPECT_EQ(DiffSchemas(Model({base.objects[2]}), Model({})),
              QStringList{"- table \"A.B\".\"Customer\""});
    // Without schemas a dotted name is one identifier.
    EXPECT_EQ(DiffSchemas(Model({}), Model({base.objects[3]})), QStringList{"+ table \"X.Y\""});
}

TEST(SchemaDiff, SeesAnIndexsOrderStateExpressionAndConditionAndTheChecks) {
    // Only the name, type and columns are given here. The defaults for the other fields read as
    // ascending and active, which the first case's "ascending -> descending" and "yes -> no" lines
    // confirm.
    const IndexModel plain{"I", "secondary", {"ID"}};
    const ObjectModel base = IndexedTable(plain, "check (ID > 0)");
    struct Case {
        const char* name;
        ObjectModel changed;
        QStringList lines;
    };
    // As the round trip also shows, the IndexModel fields are name, type, columns, descending,
    // active, expression, condition and description, in that order.
    const Case cases[] = {
        {"descending and inactive",
         IndexedTable({"I", "secondary", {"ID"}, true, false}, "check (ID > 0)"),
         {"~ index T.I order: ascending -> descending", "~ index T.I active: yes -> no"}},
        {"an expression and a condition",
         IndexedTable({"I", "secondary", {}, false, true, "(ID + 1)", "where ID > 5"},
                      "check (ID > 0)"),
         {"~ index T.I columns: (ID) -> ()", "~ index T.I expression: \"\" -> \"(ID + 1)\"",
          "~ index T.I condition: \"\" -> \"where ID > 5\""}},
        {"a check changed",
         IndexedTable(plain, "check (ID > 1)"),
         {"~ check T.C source: \"check (ID > 0)\" -> \"check (ID > 1)\""}},
        {"an index described",
         IndexedTable({"I", "secondary", {"ID"}, false, true, {}, {}, {"by id", kSourceFile}},
                      "check (ID > 0)"),
         {"~ index T.I description: \"\" -> \"by id\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffSchemas(Model({base}), Model({c.changed})), c.lines);
    }
    ObjectModel added = base;
    // An added index is printed in full: its type, "computed by" and its expression, then its
    // condition, then "(descending)" and "(inactive)" for the flags that differ from the defaults.
    added.indices.push_back({"J", "unique", {}, true, false, "(upper(N))", "where N > ''"});
    added.checks.push_back({"D", "check (ID < 9)"});
    EXPECT_EQ(DiffSchemas(Model({base}), Model({added})),
              (QStringList{"+ index T.J unique computed by \"(upper(N))\" \"where N > ''\" "
                           "(descending) (inactive)",
                           "+ check T.D \"check (ID < 9)\""}));
    // Reversing the arguments turns each addition into a removal that names only the index or
    // check.
    EXPECT_EQ(DiffSchemas(Model({added}), Model({base})),
              (QStringList{"- index T.J", "- check T.D"}));
}

// The database's own description is compared, first; its other facts are not.
TEST(SchemaDiff, SeesTheDatabasesDescription) {
    // Changing pageSize alone gives an empty diff, so only the description is compared. When it
    // differs, its line comes before any object's lines.
    SchemaModel before = Model({Table("A", {Column("ID", "INTEGER")})});
    SchemaModel after = before;
    after.database.pageSize = 16384;
    EXPECT_TRUE(DiffSchemas(before, after).isEmpty());
    // The text holds a literal backslash before n, and double quotes. The diff line escapes each
    // backslash and quote, so the expected string shows both doubled.
    after.database.description = {"Stock\\nof \"all\"", kSourceCatalogue};
    after.objects[0].columns[0].type = "BIGINT";
    EXPECT_EQ(DiffSchemas(before, after),
              (QStringList{"~ database description: \"\" -> \"Stock\\\\nof \\\"all\\\"\"",
                           "~ column A.ID type: INTEGER -> BIGINT"}));
}

TEST(SchemaDiff, NamesPackagedRoutinesAndSaysOnceThatASourceChanged) {
    const SchemaModel base = Model({Trigger("T", "as begin end"), Package("P")});
    // The procedure gains the description "adds" and the function is removed, giving one changed
    // line and one removed line.
    ObjectModel withoutFunction = Package("P", "adds");
    withoutFunction.routines.pop_back();
    ObjectModel retyped = Package("P");
    retyped.routines[1].returns = "BIGINT";
    retyped.routines[0].parameters[0].type = "BIGINT";
    // A function of the same name as the procedure is another routine.
    ObjectModel sameName = Package("P");
    sameName.routines[1].name = "ADD_ONE";
    struct Case {
        const char* name;
        SchemaModel changed;
        QStringList lines;
    };
    // A changed trigger source is reported as a single "source changed" line without the text,
    // next to the active flag's own line.
    const Case cases[] = {
        {"source and state of a trigger",
         Model({Trigger("T", "as begin\n  x = 1;\nend", false), Package("P")}),
         {"~ trigger T active: yes -> no", "~ trigger T source changed"}},
        {"routine described and removed",
         Model({Trigger("T", "as begin end"), withoutFunction}),
         {"~ procedure P.ADD_ONE description: \"\" -> \"adds\"", "- function P.TOTAL"}},
        {"routine parameter and return type",
         Model({Trigger("T", "as begin end"), retyped}),
         {"~ parameter P.ADD_ONE.X type: INTEGER -> BIGINT",
          "~ function P.TOTAL returns: INTEGER -> BIGINT"}},
        {"routines matched by kind and name",
         Model({Trigger("T", "as begin end"), sameName}),
         {"- function P.TOTAL", "+ function P.ADD_ONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffSchemas(base, c.changed), c.lines);
    }
}

// Views appear as "table" in diff lines. When a table turns into a view or back, the view flag
// line is joined by "source changed", because a plain table built by Table has an empty source.
TEST(SchemaDiff, SeesAViewsSourceAndATableThatBecameAView) {
    const SchemaModel base =
        Model({Table("A", {Column("ID", "INTEGER")}), View("V", "select ID from A")});
    struct Case {
        const char* name;
        SchemaModel changed;
        QStringList lines;
    };
    const Case cases[] = {
        {"equal", base, {}},
        {"source changed",
         Model({Table("A", {Column("ID", "INTEGER")}), View("V", "select ID from A where ID > 0")}),
         {"~ table V source changed"}},
        {"a table became a view",
         Model({View("A", "select 1 as ID from rdb$database"), View("V", "select ID from A")}),
         {"~ table A view: no -> yes", "~ table A source changed"}},
        {"a view became a table",
         Model({Table("A", {Column("ID", "INTEGER")}), Table("V", {Column("ID", "INTEGER")})}),
         {"~ table V view: yes -> no", "~ table V source changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffSchemas(base, c.changed), c.lines);
    }
}

TEST(SchemaJson, ReadsBackWhatItWrites) {
    SchemaModel m = Model({Table("A", {Column("ID", "INTEGER", "line\\nbreak")})});
    ObjectModel g;
    g.kind = ObjectKind::Generator;
    g.name = "G";
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. The equality check on
    // objects[1].value after the round trip therefore holds only if the value never passes through
    // a double.
    g.value = Q_INT64_C(9007199254740993);  // beyond a double's exact integers
    m.objects.push_back(g);
    // Table trigger entries are name, firing, position and active. The reread copy must keep
    // position 3 and active false.
    m.objects[0].triggers = {{"T", "BEFORE INSERT", 3, false}};
    m.objects.push_back(Trigger("T", "as begin end", false));
    m.objects.push_back(Package("P", "adds"));
    ObjectModel e;
    e.kind = ObjectKind::Exception;
    e.name = "E";
    e.message = "Line\nand \"quotes\"";
    m.objects.push_back(e);
    m.objects.push_back(View("V", "select ID\nfrom A"));
    m.objects.push_back(IndexedTable(
        {"I", "unique", {}, true, false, "(a)", "where b", {"by a", kSourceFile}}, "check c"));
    // The text holds literal backslashes, not control characters. The round trip must keep them
    // exactly as written.
    m.database.description = {"The whole\\r\\n", kSourceCatalogue};
    m.objects.push_back(InSchema("Sales", Table("T", {Column("ID", "INTEGER")})));
    const SchemaModel back = SchemaFromJson(SchemaToJson(m));
    EXPECT_TRUE(DiffSchemas(m, back).isEmpty());
    // The object order is: 0 table A, 1 generator G, 2 trigger T, 3 package P, 4 exception E, 5
    // view V, 6 indexed table T, 7 Sales.T. The checks below index into this order.
    ASSERT_EQ(back.objects.size(), 8u);
    EXPECT_EQ(back.objects[7].schema, "Sales");
    EXPECT_EQ(back.objects[7].ownName(), "T");
    EXPECT_TRUE(back.objects[0].schema.isEmpty());
    const IndexModel& index = back.objects[6].indices.at(0);
    EXPECT_TRUE(index.descending);
    EXPECT_FALSE(index.active);
    EXPECT_EQ(index.expression, "(a)");
    EXPECT_EQ(index.condition, "where b");
    EXPECT_EQ(index.description.text, "by a");
    EXPECT_EQ(index.description.source, kSourceFile);
    EXPECT_EQ(back.database.description.text, m.database.description.text);
    EXPECT_EQ(back.database.description.source, kSourceCatalogue);
    // Without descriptions, neither key is written: files of before read and write alike.
    const QByteArray plain = SchemaToJson(Model({IndexedTable({"I", "unique", {"ID"}}, "c")}));
    EXPECT_FALSE(plain.contains("description")) << plain.constData();
    EXPECT_EQ(back.objects[6].checks.at(0).source, "check c");
    EXPECT_FALSE(back.objects[0].view);
    EXPECT_TRUE(back.objects[5].view);
    EXPECT_EQ(back.objects[5].source, "select ID\nfrom A");
    EXPECT_EQ(back.objects[0].triggers.at(0).position, 3);
    EXPECT_FALSE(back.objects[0].triggers.at(0).active);
    EXPECT_EQ(back.objects[3].routines.at(1).kind, ObjectKind::Function);
    EXPECT_EQ(back.objects[1].value, g.value);
    EXPECT_EQ(back.objects[0].columns[0].description.source, kSourceCatalogue);
    // Writing the reread model must give byte-for-byte the same text, so output is deterministic
    // and nothing is dropped or reordered.
    EXPECT_EQ(SchemaToJson(back), SchemaToJson(m));

    // Written one object at a time, the text is still the indented document Qt writes of
    // the whole: with no object, one, and several.
    for (const size_t count : {size_t(0), size_t(1), m.objects.size()}) {
        SCOPED_TRACE(count);
        SchemaModel some;
        some.database = m.database;
        // Takes the first count objects: none, one, or all eight. The written text must equal Qt's
        // own indented rendering of the parsed document, so writing one object at a time cannot be
        // told apart from writing the whole.
        some.objects.assign(m.objects.begin(), m.objects.begin() + count);
        const QByteArray streamed = SchemaToJson(some);
        EXPECT_EQ(streamed, QJsonDocument::fromJson(streamed).toJson(QJsonDocument::Indented));
        EXPECT_EQ(SchemaFromJson(streamed).objects.size(), count);
    }

    struct Case {
        const char* name;
        QByteArray json;
        const char* message;
    };
    // Messages are matched with contains, so each case gives only an identifying part of the
    // error. The "view" kind is rejected because views are stored as tables. A routine of kind
    // table fails for lacking "parameters". 9223372036854775808 is one more than the largest
    // signed 64-bit value.
    const Case cases[] = {
        {"not JSON", "[1,", "Not a schema.json file"},
        {"another format", "{\"format\": 2, \"objects\": []}", "format 2 is not 1"},
        {"no database", "{\"format\": 1, \"objects\": []}", "the document lacks \"database\""},
        {"unknown kind",
         "{\"format\": 1, \"database\": {\"name\": \"D\"}, "
         "\"objects\": [{\"kind\": \"view\", \"name\": \"V\"}]}",
         "/objects/0/kind is \"view\", not one of \"domain\", \"table\""},
        {"a package's routine of another kind",
         "{\"format\": 1, \"database\": {\"name\": \"D\"}, \"objects\": [{\"kind\": "
         "\"package\", \"name\": \"P\", \"routines\": [{\"kind\": \"table\", \"name\": \"T\"}]}]}",
         "/objects/0/routines/0 lacks \"parameters\""},
        {"a generator's value beyond 64 bits",
         "{\"format\": 1, \"database\": {\"name\": \"D\"}, \"objects\": [{\"kind\": "
         "\"generator\", \"name\": \"G\", \"value\": \"9223372036854775808\"}]}",
         "the value of generator G is beyond 64 bits"},
        {"a name outside its schema",
         "{\"format\": 1, \"database\": {\"name\": \"D\"}, \"objects\": [{\"kind\": "
         "\"table\", \"name\": \"SALESX\", \"schema\": \"SALES\", \"columns\": [], "
         "\"indices\": [], \"foreignKeys\": [], \"triggers\": []}]}",
         "name SALESX is not of its schema SALES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SchemaFromJson(c.json);
            // Reached only when SchemaFromJson returns normally. An exception of any type other
            // than velloran::Error propagates and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const velloran::Error& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

// The JSON Schema published for schema.json names the kinds by the kind table's words.
TEST(SchemaJson, TheJsonSchemaListsEveryKindWord) {
    // VELLORAN_SOURCE_DIR is a string literal joined to the path at compile time. The enum must
    // match kKinds word for word and in the same order, not merely as a set.
    QFile file(QStringLiteral(VELLORAN_SOURCE_DIR "/docs/schema.schema.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject schema = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray words =
        schema.value("$defs")["object"]["properties"]["kind"]["enum"].toArray();
    QStringList expected;
    for (const Kind kind : kKinds) expected << KindWord(kind);
    QStringList listed;
    for (const QJsonValue& word : words) listed << word.toString();
    EXPECT_EQ(listed, expected);
}

TEST(Coverage, CountsMembersAndNamesKindsAsTheTreeDoes) {
    ObjectModel p;
    p.kind = ObjectKind::Procedure;
    p.name = "P";
    p.description = {"does", kSourceFile};
    p.parameters = {{"X", "IN", "INTEGER", {}}};
    ObjectModel udf;
    udf.kind = ObjectKind::Function;
    udf.name = "UDF";
    udf.external = true;
    udf.description = {"external", kSourceCatalogue};
    // The external function's parameter "$1" has no name of its own and is not counted, unlike the
    // package's X.
    udf.parameters = {{"$1", "IN", "INTEGER", {}}};
    ObjectModel t = Table("T", {Column("A", "INTEGER", "a"), Column("B", "INTEGER")});
    // The server's name of a constraint's index does not count, described or not.
    t.indices = {{"RDB$PRIMARY1", "primary key", {"A"}},
                 {"RDB$FOREIGN2", "secondary", {"B"}, false, true, {}, {}, {"fk", kSourceFile}},
                 {"IX_B", "secondary", {"B"}, false, true, {}, {}, {"by b", kSourceFile}},
                 {"IX_A", "unique", {"A"}}};
    SchemaModel model = Model({t, p, udf, Package("PK", "adds")});
    model.database.name = "stock";
    const auto kinds = ComputeCoverage(model);
    ASSERT_EQ(kinds.size(), 13u);
    // Returns a reference. On a miss it records a failure and returns the first entry, so the test
    // keeps running without a dangling reference.
    const auto of = [&kinds](const QString& name) -> const KindCoverage& {
        for (const KindCoverage& kind : kinds) {
            if (kind.kind == name) return kind;
        }
        ADD_FAILURE() << name.toStdString();
        return kinds.front();
    };
    EXPECT_EQ(kinds[0].kind, "Database");
    EXPECT_EQ(of("Database").missing, QStringList{"stock"});
    EXPECT_EQ(of(GroupWord(Kind::Table)).missing, QStringList{"T"});
    EXPECT_EQ(of("Columns").described, 1);
    EXPECT_EQ(of("Columns").missing, QStringList{"T.B"});
    EXPECT_EQ(of("Indices").described, 1);
    EXPECT_EQ(of("Indices").total, 2);
    EXPECT_EQ(of("Indices").missing, QStringList{"IX_A"});
    // The external function's unnamed argument is not counted; the package's are.
    EXPECT_EQ(of("Parameters").missing, (QStringList{"P.X", "PK.ADD_ONE.X"}));
    EXPECT_EQ(of(GroupWord(Kind::Function)).described, 1);
    EXPECT_EQ(of(GroupWord(Kind::Package)).missing, QStringList{"PK"});
    EXPECT_EQ(of("Packaged Routines").missing, QStringList{"PK.TOTAL"});
    // The database, T, A, B, IX_B, IX_A, P, X, UDF, PK, PK.ADD_ONE, PK.ADD_ONE.X, PK.TOTAL:
    // 5 of 13 described.
    EXPECT_DOUBLE_EQ(TotalCoverage(kinds).percent(), 500.0 / 13);
    // A kind with nothing to count reports 100 percent, not a division by zero.
    EXPECT_DOUBLE_EQ(of(GroupWord(Kind::Domain)).percent(), 100.0);  // nothing to describe
    model.database.description = {"all stock", kSourceFile};
    EXPECT_EQ(ComputeCoverage(model)[0].described, 1);

    // Same-named objects of schemas count apart, each named part by part; so do indices,
    // whose names are their schema's.
    ObjectModel publicT = InSchema("PUBLIC", Table("T", {Column("A", "INTEGER")}));
    // Both tables share the index name IX, so coverage must qualify each index by its schema.
    // "Sales" is quoted because of its mixed case, while PUBLIC and HR are not. Only the Sales
    // column is described, so only PUBLIC.T.A is missing.
    ObjectModel salesT = InSchema("Sales", Table("T", {Column("A", "INTEGER", "a")}));
    publicT.indices = salesT.indices = {{"IX", "secondary", {"A"}}};
    const auto schemas = ComputeCoverage(Model({publicT, salesT, InSchema("HR", Package("PK"))}));
    // Unlike of, this returns by value, so on a miss it can hand back a default KindCoverage.
    const auto inSchemas = [&schemas](const QString& name) {
        for (const KindCoverage& kind : schemas) {
            if (kind.kind == name) return kind;
        }
        ADD_FAILURE() << name.toStdString();
        return KindCoverage();
    };
    EXPECT_EQ(inSchemas(GroupWord(Kind::Table)).total, 2);
    EXPECT_EQ(inSchemas(GroupWord(Kind::Table)).missing, (QStringList{"PUBLIC.T", "\"Sales\".T"}));
    EXPECT_EQ(inSchemas("Columns").missing, QStringList{"PUBLIC.T.A"});
    EXPECT_EQ(inSchemas("Indices").missing, (QStringList{"PUBLIC.IX", "\"Sales\".IX"}));
    EXPECT_EQ(inSchemas("Parameters").missing, QStringList{"HR.PK.ADD_ONE.X"});
    EXPECT_EQ(inSchemas("Packaged Routines").missing,
              (QStringList{"HR.PK.ADD_ONE", "HR.PK.TOTAL"}));

    // Lookup accepts singular and plural forms, any letter case, and longer names such as "stored
    // procedures". "index" maps to "Indices", while "views" is refused because views are counted
    // as tables.
    for (const char* word : {"table", "Tables", "COLUMN", "procedure", "stored procedures",
                             "trigger", "function", "Stored Functions", "packaged routines",
                             "routine", "exception", "index", "Indices", "database"})
        EXPECT_TRUE(CoverageKindName(word).has_value()) << word;
    EXPECT_EQ(CoverageKindName("index"), "Indices");
    EXPECT_FALSE(CoverageKindName("views").has_value());
}

TEST(Coverage, NamesEveryKindByItsGroupAndTakesItsWord) {
    // The database, then columns, indices, parameters, routines among the kinds.
    ASSERT_EQ(CoverageKindNames().size(), kKinds.size() + 5);
    // For each kind, both its word and its upper-cased group word must map back to the group word.
    for (const Kind kind : kKinds) {
        const QString& group = GroupWord(kind);
        SCOPED_TRACE(group.toStdString());
        EXPECT_TRUE(CoverageKindNames().contains(group));
        EXPECT_EQ(CoverageKindName(KindWord(kind)), group);
        EXPECT_EQ(CoverageKindName(group.toUpper()), group);
    }
}

TEST(ModelFormats, EachIsFoundByNameAndAOneFileFormatRendersItsFile) {
    const SchemaModel model = Model({Table("A", {Column("ID", "INTEGER")})});
    QSet<QString> names;
    for (const ModelFormat& format : ModelFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_FALSE(names.contains(format.name)) << "two formats of one name";
        names << format.name;
        // Compares addresses, so FindModelFormat must return a pointer into the same list that
        // ModelFormats returns.
        EXPECT_EQ(FindModelFormat(format.name), &format);
        // caption and saveAction are C strings, checked to be non-empty through their first
        // character.
        EXPECT_NE(*format.caption, '\0');
        EXPECT_NE(*format.saveAction, '\0');
        const std::vector<RenderedFile> files = format.render(model);
        ASSERT_FALSE(files.empty());
        // A folder format may render any number of files and skips the one-file checks. A one-file
        // format must render exactly its fileName and have a file filter.
        if (format.writesFolder()) continue;
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].path, format.fileName);
        EXPECT_NE(*format.fileFilter, '\0');
    }
    // Neither "pdf" nor "JSON" is the name of a listed format, so both lookups return null.
    EXPECT_EQ(FindModelFormat("pdf"), nullptr);
    EXPECT_EQ(FindModelFormat("JSON"), nullptr);
}

// The last two words are joined with " or " and any earlier ones with ", ", with no comma before
// "or". An empty list gives an empty string.
TEST(Alternatives, JoinsWordsWithCommasAndOr) {
    struct Case {
        const char* name;
        QStringList words;
        QString text;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {"json"}, "json"},
        {"two", {"markdown", "json"}, "markdown or json"},
        {"three", {"a", "b", "c"}, "a, b or c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Alternatives(c.words), c.text);
    }
}
