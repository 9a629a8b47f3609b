#include "descriptions/DescriptionList.h"

#include <gtest/gtest.h>

#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

TEST(DescriptionList, FirstEntryOfANameWinsWithoutRegardToCase) {
    DescriptionList dl;
    dl.add(QStringLiteral("COUNTRY"), QStringLiteral("The domain"));
    dl.add(QStringLiteral("Country"), QStringLiteral("The table"));
    dl.add(QStringLiteral("EMPTY"), QString());
    dl.add(QStringLiteral("EMPTY"), QStringLiteral("later"));
    dl.add(QStringLiteral("CUSTOMER.CUST_NO"), QStringLiteral("a=b\\nc"));
    dl.add(QStringLiteral("A=B"), QStringLiteral("odd name"));

    struct Case {
        const char* name;
        QString lookup;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"first of two entries", "country", QStringLiteral("The domain")},
        {"an empty text is an entry", "Empty", QString()},
        {"text keeps its equals signs and markup", "customer.cust_no", QStringLiteral("a=b\\nc")},
        {"a name holding an equals sign", "a=b", QStringLiteral("odd name")},
        {"no entry", "ORDERS", std::nullopt},
        {"no partial match", "CUSTOMER", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dl.find(c.lookup), c.expected);
    }
    EXPECT_EQ(dl.lines().first(), QStringLiteral("COUNTRY=The domain"));
    EXPECT_EQ(dl.size(), 6);

    dl.clear();
    EXPECT_EQ(dl.size(), 0);
    EXPECT_EQ(dl.find(QStringLiteral("COUNTRY")), std::nullopt);
    dl.add(QStringLiteral("country"), QStringLiteral("after clear"));
    EXPECT_EQ(dl.find(QStringLiteral("COUNTRY")), QStringLiteral("after clear"));
}

TEST(CrLfToMarkup, ReplacesOnlyCrLfPairs) {
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"one pair", "first\r\nsecond", "first\\nsecond"},
        {"pairs in a row", "\r\n\r\n", "\\n\\n"},
        {"a lone LF stays", "first\nsecond", "first\nsecond"},
        {"a lone CR stays", "first\rsecond", "first\rsecond"},
        {"LF CR is no pair", "a\n\rb", "a\n\rb"},
        {"CR before a pair stays", "a\r\r\nb", "a\r\\nb"},
        {"no line break", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CrLfToMarkup(c.input), c.expected);
    }
}

}  // namespace
}  // namespace velloran::descriptions
