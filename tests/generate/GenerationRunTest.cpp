/*
 * Runs generate::RunGeneration end to end over an ObjectTree backed by FakeCatalog and checks the
 * four line lists a MemorySink collects: html, descriptions, sql and code. RunFixture owns the
 * catalog, description list, tree, sink and a progress log. Its run method builds a DocContext
 * from these with fixed options before it starts the run. The tests cover the fixed order of
 * groups, the skipping of unchecked children, a selection that is empty, and a catalog failure
 * partway through, after which the sink must still hold what was written before the throw.
 */
#include "TestSupport.h"
#include "catalog/ObjectTree.h"
#include "generate/GenerationRun.h"
#include "generate/HtmlFrame.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <utility>

namespace velloran::testing {
namespace {

using catalog::kChecked;
using catalog::kUnchecked;

// Each test fills tree, catalog and dl before it calls run; progress receives one (done, total)
// pair per callback.
struct RunFixture {
    FakeCatalog catalog;
    descriptions::DescriptionList dl;
    catalog::ObjectTree tree;
    std::vector<std::pair<int, int>> progress;
    generate::MemorySink sink;

    // Runs over the tree; the sink keeps the lines even when the run throws.
    const generate::Outputs& run() {
        generate::RunOptions options;
        // The code output's first banner reads "shop.ALPHA", matching the file name in this path.
        options.databaseField = QStringLiteral("/data/shop.fdb");
        // This single CSS line is the one kHead expects between the style tags.
        options.cssLines = {QStringLiteral("td.cell {}")};
        const generate::DocContext ctx{catalog, nullptr, dl, true, 0, options};
        generate::RunGeneration(
            ctx, tree, sink, [this](int done, int total) { progress.emplace_back(done, total); });
        // Returns a reference into sink, so it stays valid only while the fixture lives.
        return sink.lines();
    }
};

// A group of the kind, captioned with its word.
int AddGroup(catalog::ObjectTree& tree, catalog::Kind kind) {
    // Gives the group the caption catalog::GroupWord returns for its kind.
    return tree.addGroup(kind, catalog::GroupWord(kind));
}

// Object names in the order their headings appear.
QStringList Headings(const QStringList& html) {
    // Compiled once; it matches only lines that open a heading, and capture 1 is the anchor name
    // up to the next quote.
    static const QRegularExpression kHeading(
        QStringLiteral("^<h3 class=\"\"><a name=\"([^\"]*)\">"));
    QStringList names;
    for (const QString& line : html) {
        const QRegularExpressionMatch match = kHeading.match(line);
        if (match.hasMatch()) names << match.captured(1);
    }
    return names;
}

// The expected document opening, ending with an empty line; it changes whenever OpenDocument or
// the fixture's cssLines change.
const QStringList kHead =
    Lines({R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN"><html><head>)",
           R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)",
           R"(<style type="text/css"><!--)", "td.cell {}", "--> </style>", "</head><body>", ""});

TEST(GenerationRun, GroupsInFixedOrderCheckedChildrenOnly) {
    RunFixture f;
    // The groups are found by their kinds, whatever their place in the tree.
    const int generators = AddGroup(f.tree, catalog::Kind::Generator);
    f.tree.addChild(generators, QStringLiteral("GEN_A"), kChecked);
    const int procedures = AddGroup(f.tree, catalog::Kind::Procedure);
    f.tree.addChild(procedures, QStringLiteral("P_ONE"), kUnchecked);
    f.tree.addChild(procedures, QStringLiteral("P_TWO"), kChecked);
    const int tables = AddGroup(f.tree, catalog::Kind::Table);
    f.tree.addChild(tables, QStringLiteral("ALPHA"), kChecked);
    f.tree.addChild(tables, QStringLiteral("BETA"), kChecked);
    const int domains = AddGroup(f.tree, catalog::Kind::Domain);
    f.tree.addChild(domains, QStringLiteral("D_ONE"), kChecked);

    // Five checked children across four groups; the unchecked P_ONE is not counted.
    EXPECT_EQ(generate::CheckedObjectCount(f.tree), 5);
    const generate::Outputs& out = f.run();

    // Output order is domains, tables, procedures, generators, even though the generator group was
    // added first and the domain group last.
    EXPECT_EQ(Headings(out.html), Lines({"D_ONE", "ALPHA", "BETA", "P_TWO", "GEN_A"}));
    EXPECT_TRUE(SameLines(out.html.mid(0, kHead.size()), kHead));
    EXPECT_EQ(out.html.last(), QStringLiteral("</body></html>"));
    // The descriptions text starts with two comment lines and a blank line before the first
    // object's section.
    EXPECT_TRUE(SameLines(
        out.descriptions.mid(0, 4),
        Lines({"; use \\n for line break", "; use @@name@@ for hypertext link", "", "[D_ONE]"})));
    // The code text opens with "type"; the first table then gets a banner line.
    EXPECT_EQ(out.code.value(0), QStringLiteral("type"));
    EXPECT_EQ(out.code.value(1), QStringLiteral("  // *** shop.ALPHA ***"));
    // An unchecked object is never queried.
    EXPECT_EQ(f.catalog.callCount(QStringLiteral("procedureParams P_ONE")), 0);
    // One report per checked object, each carrying the same total of 5.
    const std::vector<std::pair<int, int>> expectedProgress = {
        {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(f.progress, expectedProgress);
}

// Checking a group with no children documents nothing: the count is 0 and only the frame lines are
// written.
TEST(GenerationRun, CheckedGroupWithoutChildren) {
    RunFixture f;
    const int domains = AddGroup(f.tree, catalog::Kind::Domain);
    f.tree.setState(domains, kChecked);
    AddGroup(f.tree, catalog::Kind::Table);
    AddGroup(f.tree, catalog::Kind::Procedure);
    AddGroup(f.tree, catalog::Kind::Generator);

    EXPECT_EQ(generate::CheckedObjectCount(f.tree), 0);
    const generate::Outputs& out = f.run();
    EXPECT_TRUE(SameLines(out.html, kHead + Lines({"</body></html>"})));
    EXPECT_TRUE(SameLines(out.descriptions, Lines({"; use \\n for line break",
                                                   "; use @@name@@ for hypertext link", ""})));
    // Code and sql still carry their opening lines even when no object is written.
    EXPECT_EQ(out.code, QStringList{QStringLiteral("type")});
    EXPECT_EQ(out.sql, QStringList{QStringLiteral("SET NAMES UTF8;")});
    // With nothing to document, the progress callback is never called.
    EXPECT_TRUE(f.progress.empty());
}

TEST(GenerationRun, FailureMidTableKeepsEarlierOutputAndRethrows) {
    RunFixture f;
    const int domains = AddGroup(f.tree, catalog::Kind::Domain);
    f.tree.addChild(domains, QStringLiteral("D_ONE"), kChecked);
    const int tables = AddGroup(f.tree, catalog::Kind::Table);
    f.tree.addChild(tables, QStringLiteral("ALPHA"), kChecked);
    f.tree.addChild(tables, QStringLiteral("BETA"), kChecked);
    const int generators = AddGroup(f.tree, catalog::Kind::Generator);
    f.tree.addChild(generators, QStringLiteral("GEN_A"), kChecked);

    catalog::ColumnRow first;
    first.name = QStringLiteral("ID");
    first.type = TypeNamed(QStringLiteral("INTEGER"));
    first.dataType = catalog::dtInt32;
    catalog::ColumnRow second = first;
    second.name = QStringLiteral("NAME");
    f.catalog.columns[QStringLiteral("ALPHA")] = {first};
    f.catalog.columns[QStringLiteral("BETA")] = {first, second};
    f.dl.add(descriptions::DescribedKind::Domain, QStringLiteral("D_ONE"),
             QStringLiteral("Domain one"));
    // BETA's first column description is read without trouble; the read for its second column
    // throws.
    f.catalog.failOn = QStringLiteral("columnDescription BETA.NAME");

    // The exception leaves run, so the outputs are read from the sink directly afterwards.
    EXPECT_THROW(f.run(), catalog::FirebirdError);
    const generate::Outputs& out = f.sink.lines();

    // BETA failed while it was read: the texts end with ALPHA, whole, and no closing line.
    EXPECT_EQ(Headings(out.html), Lines({"D_ONE", "ALPHA"}));
    EXPECT_NE(out.html.last(), QStringLiteral("</body></html>"));
    EXPECT_EQ(out.descriptions.last(), QString());
    // The descriptions end with ALPHA's ID entry, which has no text, followed by the blank line
    // that closes its section.
    EXPECT_EQ(out.descriptions.value(out.descriptions.size() - 2), QStringLiteral("ID="));
    // Only the domain has a description, so it is the one COMMENT line after the opening line.
    EXPECT_EQ(out.sql, QStringList({QStringLiteral("SET NAMES UTF8;"),
                                    QStringLiteral("COMMENT ON DOMAIN D_ONE IS 'Domain one';")}));
    EXPECT_EQ(out.code.last(), QString());
    // The generator group comes after the tables, so it is never reached.
    EXPECT_EQ(f.catalog.callCount(QStringLiteral("generatorValue")), 0);
    // The total is 4; only D_ONE and ALPHA are reported as done.
    const std::vector<std::pair<int, int>> expectedProgress = {{1, 4}, {2, 4}};
    EXPECT_EQ(f.progress, expectedProgress);
}

}  // namespace
}  // namespace velloran::testing
