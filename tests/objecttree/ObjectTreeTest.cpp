/*
 * Checks a tree of checkable group nodes and their children in three ways: finding a node by its
 * caption, exactly or by prefix; the kind each node shares with its group; and how check states
 * spread between a group and its children when one is toggled or picked. The fixture builds three
 * groups with addGroup and addChild, sets the two filled groups' states by hand to match their
 * children, and keeps every node's index for the assertions. Two tests build their own tree, one
 * empty and one with a single group.
 */
#include "catalog/ObjectTree.h"

#include <gtest/gtest.h>

namespace velloran::catalog {
namespace {

// Domains (COUNTRY checked, NAME), Tables (Country, CUSTOMER), an empty procedures group.
class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Captions carry a trailing space, so an exact search must include it while a prefix
        // search can stop at the bare word.
        domains = tree.addGroup(Kind::Domain, QStringLiteral("Domains (2) "));
        country = tree.addChild(domains, QStringLiteral("COUNTRY"), kChecked);
        name = tree.addChild(domains, QStringLiteral("NAME"), kUnchecked);
        // COUNTRY is checked and NAME is not, so Domains starts partly checked; the toggle tests
        // depend on that.
        tree.setState(domains, kPartiallyChecked);
        tables = tree.addGroup(Kind::Table, QStringLiteral("Tables (2) "));
        countryTable = tree.addChild(tables, QStringLiteral("Country"), kUnchecked);
        customer = tree.addChild(tables, QStringLiteral("CUSTOMER"), kUnchecked);
        tree.setState(tables, kUnchecked);
        // Procedures gets no children, so it keeps whatever state a group without children starts
        // with.
        procedures = tree.addGroup(Kind::Procedure, QStringLiteral("Stored Procedures (0) "));
    }

    ObjectTree tree;
    int domains = -1, country = -1, name = -1;
    int tables = -1, countryTable = -1, customer = -1;
    int procedures = -1;
};

TEST_F(ObjectTreeTest, FindGroupNode) {
    struct Case {
        const char* name;
        QString text;
        bool prefix;
        int expected;
    };
    // In exact mode, any node in tree order can match, ignoring case, and the first match wins.
    // That is why "country" finds the COUNTRY domain and not the Country table that follows it.
    // Prefix mode looks only at top-level captions, so "CUST" finds nothing even though CUSTOMER
    // exists.
    const std::vector<Case> cases = {
        {"exact: a group caption without case", "tables (2) ", false, tables},
        {"exact: the first node in tree order", "country", false, country},
        {"exact: a child of a later group", "Customer", false, customer},
        {"exact: the bare word is no match", "Tables", false, -1},
        {"exact: nothing", "ORDERS", false, -1},
        {"prefix: a bare word", "Tables", true, tables},
        {"prefix: letters fold", "stored proc", true, procedures},
        {"prefix: top-level nodes only", "CUST", true, -1},
        {"prefix: longer than the caption", "Domains (2)  and more", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE names the failing case, because the loop shares one assertion for all of
        // them.
        EXPECT_EQ(tree.FindGroupNode(c.text, c.prefix), c.expected);
    }
}

TEST_F(ObjectTreeTest, NodesKnowTheKindOfTheirGroup) {
    struct Case {
        const char* name;
        Kind kind;
        int group;   // groupOf(kind)
        int object;  // a node under it, or -1
    };
    // A group and each child under it report the same kind. groupOf gives -1 for a kind that has
    // no group.
    const std::vector<Case> cases = {
        {"domains", Kind::Domain, domains, country},
        {"tables", Kind::Table, tables, customer},
        {"an empty group", Kind::Procedure, procedures, -1},
        {"a kind without a group", Kind::Exception, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree.groupOf(c.kind), c.group);
        if (c.group >= 0) {
            EXPECT_EQ(tree.node(c.group).kind, c.kind);
        }
        if (c.object >= 0) {
            EXPECT_EQ(tree.node(c.object).kind, c.kind);
        }
    }
}

TEST(ObjectTreeEmpty, FindGroupNodeFindsNothing) {
    ObjectTree tree;
    EXPECT_EQ(tree.FindGroupNode(QStringLiteral("Domains"), true), -1);
    EXPECT_EQ(tree.FindGroupNode(QStringLiteral("Domains"), false), -1);
    EXPECT_EQ(tree.groupOf(Kind::Domain), -1);
}

TEST(ObjectTreeFolding, PrefixFoldsOnlyAsciiLetters) {
    ObjectTree tree;
    // The caption begins with a character outside ASCII. The first query's character differs from
    // it and matches nothing. The second keeps that character's bytes unchanged and differs only
    // in the case of ASCII letters, so it matches.
    const int group = tree.addGroup(Kind::Trigger, QString::fromUtf8("\xC3\xA4rger"));
    EXPECT_EQ(tree.FindGroupNode(QString::fromUtf8("\xC3\x84"), true), -1);
    EXPECT_EQ(tree.FindGroupNode(QString::fromUtf8("\xC3\xA4RG"), true), group);
}

TEST_F(ObjectTreeTest, TogglingAGroupSetsAllItsChildren) {
    tree.ToggleNodeCheck(tables);
    EXPECT_EQ(tree.node(tables).state, kChecked);
    EXPECT_EQ(tree.node(countryTable).state, kChecked);
    EXPECT_EQ(tree.node(customer).state, kChecked);
    // After toggling Tables: Tables, Country, CUSTOMER and the checked COUNTRY domain make 4.
    EXPECT_EQ(tree.checkedCount(), 4) << "the partly checked Domains not counted";

    // A partly checked group checks all its objects, as a click on a partial box does.
    tree.ToggleNodeCheck(domains);
    EXPECT_EQ(tree.node(domains).state, kChecked);
    EXPECT_EQ(tree.node(name).state, kChecked);
    tree.ToggleNodeCheck(domains);
    EXPECT_EQ(tree.node(domains).state, kUnchecked);
    EXPECT_EQ(tree.node(country).state, kUnchecked);
    EXPECT_EQ(tree.node(name).state, kUnchecked);
    EXPECT_EQ(tree.node(tables).state, kChecked) << "other groups stay";
    // Domains and both its children are now unchecked, so only Tables and its two children count:
    // 3.
    EXPECT_EQ(tree.checkedCount(), 3);
}

TEST_F(ObjectTreeTest, TogglingAChildSetsItsGroup) {
    struct Step {
        const char* name;
        int toggled;
        int group;
        int groupState;
    };
    // The steps build on each other, so each expected group state depends on every toggle before
    // it. Example: NAME is toggled twice, and the second toggle leaves Domains with no checked
    // child, which makes it unchecked.
    const std::vector<Step> steps = {
        {"first of two checked: partly", customer, tables, kPartiallyChecked},
        {"all checked", countryTable, tables, kChecked},
        {"second of two checked", name, domains, kChecked},
        {"one of two still checked", country, domains, kPartiallyChecked},
        {"last checked child unchecked", name, domains, kUnchecked},
        {"other groups stay", country, tables, kChecked},
    };
    for (const Step& step : steps) {
        tree.ToggleNodeCheck(step.toggled);
        EXPECT_EQ(tree.node(step.group).state, step.groupState) << step.name;
    }
}

TEST_F(ObjectTreeTest, CheckingAGroupByAPickLeavesTheOthers) {
    // checkGroup sets each child of the group from the predicate and then sets the group from the
    // result: one of two checked makes it partly checked, and none checked makes it unchecked.
    tree.checkGroup(tables, [&](int node) { return node == customer; });
    EXPECT_EQ(tree.node(customer).state, kChecked);
    EXPECT_EQ(tree.node(countryTable).state, kUnchecked);
    EXPECT_EQ(tree.node(tables).state, kPartiallyChecked);
    EXPECT_EQ(tree.node(country).state, kChecked) << "another group";
    tree.checkGroup(tables, [](int) { return false; });
    EXPECT_EQ(tree.node(tables).state, kUnchecked);
}

TEST_F(ObjectTreeTest, AGroupWithoutChildrenGetsABox) {
    EXPECT_EQ(tree.node(procedures).state, kNoCheckBox);
    // The first toggle of a group without children turns its no-box state into unchecked; the
    // second checks it.
    tree.ToggleNodeCheck(procedures);
    EXPECT_EQ(tree.node(procedures).state, kUnchecked);
    tree.ToggleNodeCheck(procedures);
    EXPECT_EQ(tree.node(procedures).state, kChecked);
    // An index of -1 and one equal to nodeCount() fall outside the tree, and the test expects both
    // to leave every state unchanged.
    tree.ToggleNodeCheck(-1);
    tree.ToggleNodeCheck(tree.nodeCount());
    // The two checked nodes are the COUNTRY domain and the Procedures group.
    EXPECT_EQ(tree.checkedCount(), 2) << "no node is no change";
}

}  // namespace
}  // namespace velloran::catalog
