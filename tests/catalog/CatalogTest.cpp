/*
 * Drives the catalogue layer against embedded test databases. A DocumentationSession opens a
 * database, with or without a descriptions file, and is then checked through its object tree, its
 * catalogue descriptions and its per-node lookups. Other tests go below the session, to
 * FirebirdConnection, ListObjects, ProbeDescriptions and ReadDatabaseInfo. Each test opens its own
 * session or connection, so nothing carries over between tests. Descriptions files are written
 * into a QTemporaryDir before open, so the session reads them while it builds the listing. Tree
 * nodes are plain ints, and the tests index groups() in the order of the group captions.
 */
#include "TestDatabases.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Kinds.h"
#include "catalog/ObjectCatalog.h"
#include "catalog/ObjectKinds.h"
#include "session/DocumentationSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <QFile>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::catalog;
using velloran::testing::EmbeddedParams;

namespace {

// Captions of a node's direct children, in tree order. It serves both for a group's objects and
// for a package's routines, so the expected lists below also pin the order the listing produced.
QStringList Children(const ObjectTree& tree, int group) {
    QStringList names;
    for (int child : tree.node(group).children) names << tree.node(child).caption;
    return names;
}

// Captions carry the object count and a trailing blank, as in "Domains (15) ", so expected texts
// must match that exactly.
QStringList GroupCaptions(const ObjectTree& tree) {
    QStringList captions;
    for (int g : tree.groups()) captions << tree.node(g).caption;
    return captions;
}

}  // namespace

// The sample database is opened with charset NONE and no descriptions file. The count in each
// caption agrees with the children the group lists.
TEST(Catalog, SampleDatabaseListsEveryKind) {
    session::DocumentationSession doc;
    doc.open(EmbeddedParams("employee", "NONE"), QString());
    EXPECT_TRUE(doc.descriptionsAvailable());
    const ObjectTree& tree = doc.tree();
    const descriptions::DescriptionList& dl = doc.catalogDescriptions();
    // Agrees with the "Domains (15) " caption on the next check.
    EXPECT_EQ(doc.domainCount(), 15);
    EXPECT_EQ(GroupCaptions(tree),
              QStringList({"Domains (15) ", "Tables (11) ", "Stored Procedures (10) ",
                           "Generators (2) ", "Triggers (4) ", "Stored Functions (0) ",
                           "Packages (0) ", "Exceptions (5) "}));
    // Views sit in the Tables group: PHONE_LIST here and V_CUSTOMER in the fixture below.
    EXPECT_TRUE(Children(tree, tree.groups()[1]).contains("PHONE_LIST"));
    EXPECT_EQ(Children(tree, tree.groups()[3]), QStringList({"CUST_NO_GEN", "EMP_NO_GEN"}));
    // No descriptions file: everything unchecked, groups with children unchecked.
    for (int g : tree.groups())
        EXPECT_EQ(tree.node(g).state, tree.node(g).children.empty() ? kNoCheckBox : kUnchecked);
    // Domains always get an entry, even without a description.
    ASSERT_TRUE(dl.find(descriptions::DescribedKind::Domain, "ADDRESSLINE").has_value());
    // An undescribed domain has an entry holding an empty string. An undescribed table has no
    // entry at all, so callers must tell an absent optional from an empty one.
    EXPECT_EQ(*dl.find(descriptions::DescribedKind::Domain, "ADDRESSLINE"), "");
    EXPECT_FALSE(dl.find(descriptions::DescribedKind::Relation, "EMPLOYEE").has_value());
}

// The catalog fixture checks the sort order, the exclusion of system objects and the description
// texts as stored.
TEST(Catalog, FixtureListingSortsExcludesSystemAndKeepsDescriptions) {
    session::DocumentationSession doc;
    doc.open(EmbeddedParams("catalog"), QString());
    const ObjectTree& tree = doc.tree();
    const descriptions::DescriptionList& dl = doc.catalogDescriptions();

    // SEC$ and MON$ system domains are not user domains.
    EXPECT_EQ(doc.domainCount(), 6);
    const auto& groups = tree.groups();
    // Sorting ignores case, so d_lower falls between D_FLAG and D_NAME. User domains that merely
    // begin with RDB stay in the list.
    EXPECT_EQ(Children(tree, groups[0]),
              QStringList({"D_AMOUNT", "D_FLAG", "d_lower", "D_NAME", "RDB", "RDB%"}));
    EXPECT_EQ(Children(tree, groups[1]),
              QStringList({"CUSTOMER", "GENERATORS_LOG", "lower case", "ORDERS", "V_CUSTOMER"}));
    EXPECT_EQ(Children(tree, groups[2]), QStringList({"P_TOTAL"}));
    // Identity and system sequences are left out; lower-case names stay as stored.
    EXPECT_EQ(Children(tree, groups[3]), QStringList({"G_BIG", "g_lower", "G_NEG"}));

    using descriptions::DescribedKind;
    // The expected text holds a literal backslash-r backslash-n, so an escape sequence stored in a
    // description comes back as text, not as a line break.
    EXPECT_EQ(dl.find(DescribedKind::Relation, "CUSTOMER").value_or("<none>"),
              "Line one\\r\\nline two with 'quotes'");
    EXPECT_EQ(dl.find(DescribedKind::Relation, "ORDERS").value_or("<none>"),
              QString::fromUtf8("Žluťoučký kůň"));
    EXPECT_EQ(dl.find(DescribedKind::Domain, "D_AMOUNT").value_or("<none>"), "Money amount");
    // A domain entry even when empty; the other kinds only when described.
    EXPECT_EQ(dl.find(DescribedKind::Domain, "D_NAME").value_or("<none>"), "");
    // G_NEG has no description, so a generator, unlike a domain, gets no entry.
    EXPECT_FALSE(dl.find(DescribedKind::Generator, "G_NEG").has_value());
    EXPECT_EQ(dl.find(DescribedKind::Generator, "G_BIG").value_or("<none>"), "Beyond 32 bits");
    // Each kind keeps its own: no table is named like the described generator.
    EXPECT_FALSE(dl.find(DescribedKind::Relation, "G_BIG").has_value());
}

// The kinds fixture fills the last four groups: triggers, stored functions, packages and
// exceptions.
TEST(Catalog, NewKindsListedWithRoutinesUnderTheirPackage) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("d.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the ON_CONNECT trigger and the BILLING package are ticked in the file.
    f.write("[ON_CONNECT]\r\n_Checked=1\r\n[BILLING]\r\n_Checked=1\r\n");
    f.close();
    session::DocumentationSession doc;
    doc.open(EmbeddedParams("kinds"), ini);
    // Held by value, so ToggleNodeCheck below changes this local tree only and not the session's.
    ObjectTree tree = doc.tree();
    const descriptions::DescriptionList& dl = doc.catalogDescriptions();

    const auto& groups = tree.groups();
    // Groups 4 to 7 follow the caption order of the first test: triggers, stored functions,
    // packages, exceptions.
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(Children(tree, groups[4]), QStringList({"ANY_DDL", "CUSTOMER_AI", "CUSTOMER_BU_OFF",
                                                      "LOG_DDL", "ON_CONNECT", "ORDERS_BIUD"}));
    EXPECT_EQ(Children(tree, groups[5]), QStringList({"NET", "ORDER_COUNT", "STR_LEN"}));
    EXPECT_EQ(Children(tree, groups[6]), QStringList({"BILLING"}));
    EXPECT_EQ(Children(tree, groups[7]),
              QStringList({"E_LIMIT", "E_NO_CUSTOMER", "Out & <about>"}));
    // The header's routines, not the body's private NEXT_ID, without check boxes.
    const int billing = tree.node(groups[6]).children[0];
    // A package's routines are child nodes of the package node, captioned PACKAGE.ROUTINE.
    EXPECT_EQ(Children(tree, billing), QStringList({"BILLING.ADD_ORDER", "BILLING.OPEN_TOTAL"}));
    const int addOrder = tree.node(billing).children[0];
    EXPECT_EQ(tree.node(addOrder).state, kNoCheckBox);
    // Toggling a node that has no check box leaves its state as it was.
    tree.ToggleNodeCheck(addOrder);
    EXPECT_EQ(tree.node(addOrder).state, kNoCheckBox);
    // With false, the lookup searches object nodes rather than group captions. The lower-case name
    // still finds the upper-case node.
    EXPECT_EQ(tree.FindGroupNode("billing.add_order", false), addOrder);
    // Check states from the file, as for the first four kinds.
    EXPECT_EQ(tree.node(groups[4]).state, kPartiallyChecked);
    EXPECT_EQ(tree.node(groups[6]).state, kChecked);
    EXPECT_EQ(tree.node(groups[5]).state, kUnchecked);
    // Catalogue descriptions of every kind, a packaged routine's under PACKAGE.ROUTINE.
    EXPECT_EQ(dl.find(descriptions::DescribedKind::Trigger, "ORDERS_BIUD").value_or("<none>"),
              "Guards order totals");
    EXPECT_EQ(dl.find(descriptions::DescribedKind::Function, "ORDER_COUNT").value_or("<none>"),
              "Orders of one customer");
    EXPECT_EQ(dl.find(descriptions::DescribedKind::Package, "BILLING").value_or("<none>"),
              "Order entry");
    EXPECT_EQ(dl.find(descriptions::DescribedKind::PackagedRoutine, "BILLING.ADD_ORDER")
                  .value_or("<none>"),
              "Adds an order");
    EXPECT_EQ(dl.find(descriptions::DescribedKind::Exception, "E_NO_CUSTOMER").value_or("<none>"),
              "Raised by order entry");
    EXPECT_FALSE(
        dl.find(descriptions::DescribedKind::PackagedRoutine, "BILLING.OPEN_TOTAL").has_value());
    // The window's description strip asks the session by node: the routine under its package
    // finds its own description.
    EXPECT_EQ(doc.objectDescription(addOrder), "Adds an order");
    EXPECT_EQ(doc.objectDescription(billing), "Order entry");
}

// With the descriptions flag off, no object carries a valid description. The callback runs once
// for each kind, in kKinds order.
TEST(Catalog, WithoutDescriptionsFlagNoDescriptionIsRead) {
    FirebirdConnection db;
    db.attach(EmbeddedParams("catalog"));
    std::vector<Kind> kinds;
    int described = 0;
    ListObjects(db, false, [&](Kind kind, const std::vector<ListedObject>& objects) {
        kinds.push_back(kind);
        // isValid() adds 0 or 1, so any description read would make the count non-zero.
        for (const ListedObject& object : objects) described += object.description.isValid();
    });
    EXPECT_EQ(described, 0);
    EXPECT_EQ(kinds, std::vector<Kind>(kKinds.begin(), kKinds.end()));
}

TEST(Catalog, CheckStatesComeFromDescriptionsFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("catalog.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Section names match regardless of case (g_big for G_BIG), and so does the key, blanks around
    // the "=" included. As the cases below show, "yes" and "00" tick an object, while "0" and an
    // empty value leave it unticked.
    f.write(
        "[CUSTOMER]\r\n_Checked=1\r\n[g_big]\r\n_checked = yes\r\n"
        "[D_NAME]\r\n_Checked=0\r\n[ORDERS]\r\n_Checked=\r\n[P_TOTAL]\r\n_Checked=00\r\n");
    f.close();

    session::DocumentationSession doc;
    doc.open(EmbeddedParams("catalog"), ini);
    const ObjectTree& tree = doc.tree();

    struct Case {
        const char* name;
        int state;
    };
    // Tables is partly checked (CUSTOMER ticked, ORDERS not). Domains is unchecked, because D_NAME
    // is the only domain the file names and it is set to 0. Generators is partly checked (G_BIG
    // ticked, G_NEG not).
    const Case cases[] = {
        {"CUSTOMER", kChecked}, {"G_BIG", kChecked},     {"D_NAME", kUnchecked},
        {"ORDERS", kUnchecked}, {"P_TOTAL", kChecked},   {"G_NEG", kUnchecked},
        {"Tables", kPartiallyChecked},   {"Domains", kUnchecked}, {"Generators", kPartiallyChecked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lower-case second letter marks a group caption ("Tables"). "G_BIG" has '_' there, so
        // it is looked up as an object.
        const bool group = QString(c.name).at(1).isLower();
        const int node = tree.FindGroupNode(c.name, group);
        ASSERT_GE(node, 0);
        EXPECT_EQ(tree.node(node).state, c.state);
    }
}

// Ticks made in the tree outlive a Refresh and a new Connect to the same database; another
// database's listing takes the file's flags.
TEST(Catalog, TicksOutliveRefreshAndConnectOfTheSameDatabase) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("catalog.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[CUSTOMER]\r\n_Checked=1\r\n");
    f.close();

    session::DocumentationSession doc;
    doc.open(EmbeddedParams("catalog"), ini);
    const ObjectTree& tree = doc.tree();
    const auto stateOf = [&](const char* name) {
        return tree.node(tree.FindGroupNode(name, false)).state;
    };
    // CUSTOMER goes from ticked, by the file, to unticked; ORDERS goes from unticked to ticked.
    doc.toggle(tree.FindGroupNode("CUSTOMER", false));
    doc.toggle(tree.FindGroupNode("ORDERS", false));
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"refresh", [&] { doc.refresh(ini); }},
        {"connect again", [&] {
             doc.close();
             doc.open(EmbeddedParams("catalog"), ini);
         }}};
    // After each step the two toggled states must still hold, rather than revert to the file's
    // flags.
    for (const auto& [name, step] : steps) {
        step();
        SCOPED_TRACE(name);
        EXPECT_EQ(stateOf("CUSTOMER"), kUnchecked);
        EXPECT_EQ(stateOf("ORDERS"), kChecked);
    }
    doc.close();
    // Opening another database in between drops the ticks kept for catalog, so its next listing
    // falls back on the file.
    doc.open(EmbeddedParams("namesakes"), ini);
    doc.close();
    doc.open(EmbeddedParams("catalog"), ini);
    EXPECT_EQ(stateOf("CUSTOMER"), kChecked) << "after another database, from the file";
    EXPECT_EQ(stateOf("ORDERS"), kUnchecked);
}

// A procedure and a function of one name are two nodes, each with its own section: CALC for
// the procedure, FUNCTION CALC for the function; names of their own keep theirs.
TEST(Catalog, NamesakeNodesReadTheirOwnSections) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("namesakes.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[CALC]\r\n_Description=Procedure text\r\n_Checked=0\r\n"
        "[FUNCTION CALC]\r\n_Description=Function text\r\n_Checked=1\r\n"
        "[ONLY_F]\r\n_Checked=1\r\n");
    f.close();

    session::DocumentationSession doc;
    doc.open(EmbeddedParams("namesakes"), ini);
    const ObjectTree& tree = doc.tree();
    struct Case {
        // The index of the group in tree.groups(): 2 is stored procedures and 5 is stored
        // functions.
        int group;  // by Kind
        const char* name;
        const char* section;
        const char* description;
        int state;
    };
    const Case cases[] = {
        {2, "CALC", "CALC", "Procedure text", kUnchecked},
        {2, "ONLY_P", "ONLY_P", "A procedure alone", kUnchecked},
        {5, "CALC", "FUNCTION CALC", "Function text", kChecked},
        {5, "ONLY_F", "ONLY_F", "A function alone", kChecked},
    };
    // The second pass runs selectAll and then selectChecked, and expects the same sections,
    // descriptions and states as the first pass.
    for (const bool reselected : {false, true}) {
        if (reselected) {
            doc.selectAll();
            doc.selectChecked();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reselected ? " after selectChecked" : ""));
            int node = -1;
            // Searched within the kind's group, because both CALC nodes share a caption.
            for (const int child : tree.node(tree.groups().at(c.group)).children)
                if (tree.node(child).caption == c.name) node = child;
            ASSERT_GE(node, 0);
            EXPECT_EQ(doc.descriptionsSection(node), c.section);
            EXPECT_EQ(doc.objectDescription(node), c.description);
            EXPECT_EQ(tree.node(node).state, c.state);
        }
    }
}

// The same stored description must decode to the same text under three connection charsets.
TEST(Catalog, TextIsDecodedByTheConnectionCharset) {
    const QString expected = QString::fromUtf8("Žluťoučký kůň");
    for (const char* charset : {"UTF8", "WIN1250", "ISO8859_2"}) {
        SCOPED_TRACE(charset);
        FirebirdConnection db;
        db.attach(EmbeddedParams("catalog", charset));
        const QueryResult r = db.query(
            "select RDB$DESCRIPTION, RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME "
            "= ?",
            {"ORDERS"});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.text(0, "RDB$DESCRIPTION"), expected);
        EXPECT_EQ(r.text(0, "rdb$relation_name"), "ORDERS");  // CHAR padding removed
    }
}

TEST(Catalog, NamesAreBoundNotPasted) {
    FirebirdConnection db;
    db.attach(EmbeddedParams("catalog"));
    const QString sql =
        "select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
        "and RDB$FIELD_NAME = ?";
    // The quote in "it's" reaches the engine as part of a bound value, and the one matching column
    // is found.
    EXPECT_EQ(db.query(sql, {"lower case", "it's"}).rows.size(), 1u);
    // Injection-shaped text, once bound, matches no column name, so no row comes back.
    EXPECT_TRUE(db.query(sql, {"lower case", "x' or '1'='1"}).isEmpty());
    // The same text runs again from the statement cache.
    EXPECT_EQ(db.query(sql, {"CUSTOMER", "note"}).text(0, "RDB$FIELD_NAME"), "note");
}

// An unknown column raises the DSQL error code. A division by zero raises a different, non-zero
// code.
TEST(Catalog, ErrorsCarryTheEngineCode) {
    FirebirdConnection db;
    db.attach(EmbeddedParams("catalog"));
    try {
        db.query("select RDB$NOPE from RDB$RELATIONS");
        FAIL() << "no error";
    } catch (const FirebirdError& e) {
        EXPECT_EQ(e.ErrorCode(), kDsqlError);
        EXPECT_TRUE(e.message().contains("Column unknown")) << e.message().toStdString();
    }
    try {
        db.query("select 1 / 0 from RDB$DATABASE");
        FAIL() << "no error";
    } catch (const FirebirdError& e) {
        EXPECT_NE(e.ErrorCode(), kDsqlError);
        EXPECT_NE(e.ErrorCode(), 0);
    }
}

// ProbeDescriptions returns false on the DSQL error code and rethrows any other error. With its
// default query it returns true on this database.
TEST(Catalog, ProbeDecidesOnTheDsqlCodeOnly) {
    FirebirdConnection db;
    db.attach(EmbeddedParams("catalog"));
    EXPECT_FALSE(ProbeDescriptions(db, "select RDB$NOPE from RDB$RELATIONS"));
    EXPECT_THROW(ProbeDescriptions(db, "select 1 / 0 from RDB$DATABASE"), FirebirdError);
    EXPECT_TRUE(ProbeDescriptions(db));
}

// A failed attach throws with the engine's message and leaves the connection closed.
TEST(Catalog, MissingDatabaseFailsWithTheEngineMessage) {
    FirebirdConnection db;
    try {
        db.attach(EmbeddedParams("does-not-exist"));
        FAIL() << "attached";
    } catch (const FirebirdError& e) {
        EXPECT_TRUE(e.message().contains("I/O error")) << e.message().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(Catalog, DatabaseInformation) {
    FirebirdConnection db;
    db.attach(EmbeddedParams("catalog"));
    const DatabaseInfo info = ReadDatabaseInfo(db);
    // Lines are joined with CRLF, and the page size carries a "B" unit.
    EXPECT_EQ(FormatDatabaseInfo(info),
              "SQL Dialect: 3\r\nCharset: UTF8\r\nODS: 12.0\r\nPage Size: 8192 B");

    // A default DatabaseInfo with only a charset set still prints the charset line, plus a note
    // that the rest could not be read.
    DatabaseInfo unread;
    unread.charset = "WIN1250";
    const QString text = FormatDatabaseInfo(unread);
    EXPECT_TRUE(text.contains("Charset: WIN1250\r\n"));
    EXPECT_TRUE(text.contains("could not be read"));
}

// A run that closes the connection when it has read the catalogue writes what a run that
// keeps it open writes: the objects after the tables, read on the reader's thread, included.
TEST(Catalog, ARunThatClosesTheConnectionWritesTheSameTexts) {
    session::DocumentationSession doc;
    // Uses connect followed by refresh rather than open, and selects every object, so the runs
    // below document the whole database.
    doc.connect(EmbeddedParams(QStringLiteral("employee")));
    doc.refresh(QString());
    doc.selectAll();
    generate::RunOptions options;
    options.includeDomains = true;
    options.includeIndices = true;
    generate::MemorySink open;
    doc.document(options, open);
    EXPECT_TRUE(doc.connection().isOpen());
    generate::MemorySink closed;
    // AfterRun::Close closes the connection after the catalogue is read. The three outputs must
    // still match the run that kept it open.
    doc.document(options, closed, {}, session::DocumentationSession::AfterRun::Close);
    EXPECT_FALSE(doc.connection().isOpen());
    EXPECT_EQ(closed.lines().html, open.lines().html);
    EXPECT_EQ(closed.lines().descriptions, open.lines().descriptions);
    EXPECT_EQ(closed.lines().sql, open.lines().sql);
    // Guards against both runs matching only because both are empty.
    EXPECT_GT(open.lines().html.size(), 1000);
}
