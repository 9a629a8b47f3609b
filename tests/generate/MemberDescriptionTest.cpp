/*
 * Checks that CatalogMemberDescription asks the fake catalogue once per member and kind, and
 * records each answer as one line in a descriptions list that later calls read from. It also
 * checks that MemberDescription, called through the fixture's context, keeps returning the first
 * answer after the catalogue changes. Each case builds a fresh FakeCatalog and list, so every call
 * count starts at zero.
 */
#include "TestSupport.h"
#include "generate/MemberDescription.h"

#include <gtest/gtest.h>

namespace velloran::testing {
namespace {

using generate::CatalogMemberDescription;
using generate::MemberKind;

TEST(MemberDescription, CatalogueAnswerIsCachedInDl) {
    struct Case {
        const char* name;
        MemberKind kind;
        std::optional<QString> catalogue;  // nullopt: no description in the catalogue
        QString expected;
        const char* query;
    };
    // A missing description and an empty one behave the same: both return an empty string and are
    // still cached as the line "OBJ.MEMBER=".
    const std::vector<Case> cases = {
        {"column with description", MemberKind::Column, QStringLiteral("Line one\\nline two"),
         "Line one\\nline two", "columnDescription"},
        {"column without description", MemberKind::Column, std::nullopt, "", "columnDescription"},
        {"parameter with empty description", MemberKind::Parameter, QString(), "",
         "parameterDescription"},
        {"parameter with description", MemberKind::Parameter, QStringLiteral("Amount"), "Amount",
         "parameterDescription"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCatalog catalog;
        descriptions::DescriptionList dl;
        // Both kinds are seeded under the same key, so the call with the other kind further down
        // finds the same text.
        if (c.catalogue) {
            catalog.columnDescriptions[QStringLiteral("OBJ.MEMBER")] = *c.catalogue;
            catalog.parameterDescriptions[QStringLiteral("OBJ.MEMBER")] = *c.catalogue;
        }
        const QString query = QString::fromUtf8(c.query);

        EXPECT_EQ(CatalogMemberDescription(catalog, dl, c.kind, "OBJ", "MEMBER"), c.expected);
        EXPECT_EQ(catalog.callCount(query), 1);
        // The entry is written even when the answer is empty. Without it, the second call below
        // would query again.
        EXPECT_EQ(dl.lines(), QStringList{QStringLiteral("OBJ.MEMBER=") + c.expected});

        // Again: answered from dl, no query, no new entry.
        EXPECT_EQ(CatalogMemberDescription(catalog, dl, c.kind, "OBJ", "MEMBER"), c.expected);
        EXPECT_EQ(catalog.callCount(query), 1);
        EXPECT_EQ(dl.size(), 1);
        // calls counts queries of every kind, so this also proves that nothing else was asked.
        EXPECT_EQ(catalog.calls.size(), 1);

        // Another letter case names another member (quoted names), the other kind of
        // member another entry: each is asked for once.
        EXPECT_EQ(CatalogMemberDescription(catalog, dl, c.kind, "obj", "Member"), "");
        const MemberKind other =
            c.kind == MemberKind::Column ? MemberKind::Parameter : MemberKind::Column;
        EXPECT_EQ(CatalogMemberDescription(catalog, dl, other, "OBJ", "MEMBER"),
                  c.catalogue.value_or(QString()));
        // The three queries are the first call, the differently cased names and the other kind.
        // Each of them leaves its own entry in dl.
        EXPECT_EQ(catalog.calls.size(), 3);
        EXPECT_EQ(dl.size(), 3);
    }
}

TEST(MemberDescription, LaterRunsReuseTheCache) {
    DocFixture f;
    f.catalog.columnDescriptions[QStringLiteral("T.A")] = QStringLiteral("Old text");
    const auto first = generate::MemberDescription(f.context(), MemberKind::Column, "T", "A");
    // Only the fake changes here. The second call still returns "Old text" and the query count
    // stays at one, so the cached answer outlives later catalogue changes.
    f.catalog.columnDescriptions[QStringLiteral("T.A")] = QStringLiteral("Changed meanwhile");
    const auto second = generate::MemberDescription(f.context(), MemberKind::Column, "T", "A");
    EXPECT_EQ(first, QStringLiteral("Old text"));
    EXPECT_EQ(second, QStringLiteral("Old text"));
    EXPECT_EQ(f.catalog.callCount(QStringLiteral("columnDescription")), 1);
}

}  // namespace
}  // namespace velloran::testing
