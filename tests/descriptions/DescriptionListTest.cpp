/*
 * Checks DescriptionList, which keeps descriptive texts keyed by a kind, an object name and an
 * optional member name. The first test adds entries whose keys differ only in kind, case or
 * member, and looks each one up with find. It also checks the "name=text" lines, and that clear
 * empties the list while leaving it usable. The second test checks that findOrAdd calls its reader
 * only for a key not yet held, and that a reader which throws stores nothing. It also checks that
 * a list grown to thousands of entries keeps them in the order they were added.
 */
#include "descriptions/DescriptionList.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

TEST(DescriptionList, EachObjectKeepsItsOwnEntryByKindAndExactName) {
    DescriptionList dl;
    // The same name "SAME" under two kinds, and "Same" under the same kind, must stay three
    // separate entries, because names compare exactly.
    dl.add(DescribedKind::Relation, QStringLiteral("SAME"), QStringLiteral("The table"));
    dl.add(DescribedKind::Generator, QStringLiteral("SAME"), QStringLiteral("The sequence"));
    dl.add(DescribedKind::Relation, QStringLiteral("Same"), QStringLiteral("Another table"));
    // A domain whose name contains a dot gives the same line text as the column CUSTOMER/CUST_NO
    // added next, yet find keeps the two apart by kind and member.
    dl.add(DescribedKind::Domain, QStringLiteral("CUSTOMER.CUST_NO"), QStringLiteral("A domain"));
    // The C++ literal holds a backslash followed by n, not a line break, and the text must come
    // back unchanged.
    dl.add(DescribedKind::Column, QStringLiteral("CUSTOMER"), QStringLiteral("CUST_NO"),
           QStringLiteral("a=b\\nc"));
    dl.add(DescribedKind::Parameter, QStringLiteral("CUSTOMER"), QStringLiteral("CUST_NO"),
           QStringLiteral("A parameter"));
    // A null text still counts as an entry, so the add of "later" on the next line does not
    // replace it for find.
    dl.add(DescribedKind::Domain, QStringLiteral("EMPTY"), QString());
    dl.add(DescribedKind::Domain, QStringLiteral("EMPTY"), QStringLiteral("later"));
    dl.add(DescribedKind::Relation, QStringLiteral("A=B"), QStringLiteral("odd name"));

    struct Case {
        const char* name;
        DescribedKind kind;
        QString object;
        QString member;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"a table", DescribedKind::Relation, "SAME", {}, QStringLiteral("The table")},
        {"a sequence of the table's name",
         DescribedKind::Generator,
         "SAME",
         {},
         QStringLiteral("The sequence")},
        {"a table named in another case",
         DescribedKind::Relation,
         "Same",
         {},
         QStringLiteral("Another table")},
        {"no partial match of the case", DescribedKind::Relation, "same", {}, std::nullopt},
        {"a domain named like a column",
         DescribedKind::Domain,
         "CUSTOMER.CUST_NO",
         {},
         QStringLiteral("A domain")},
        {"the column itself, text with equals signs and markup", DescribedKind::Column, "CUSTOMER",
         "CUST_NO", QStringLiteral("a=b\\nc")},
        {"a parameter of the same names", DescribedKind::Parameter, "CUSTOMER", "CUST_NO",
         QStringLiteral("A parameter")},
        {"a column is no object", DescribedKind::Relation, "CUSTOMER", {}, std::nullopt},
        {"an empty text is an entry, the first wins",
         DescribedKind::Domain,
         "EMPTY",
         {},
         QString()},
        {"a name holding an equals sign",
         DescribedKind::Relation,
         "A=B",
         {},
         QStringLiteral("odd name")},
        {"no entry", DescribedKind::Procedure, "SAME", {}, std::nullopt},
    };
    // SCOPED_TRACE tags each failure with the case name, so one loop can report every case
    // separately.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dl.find(c.kind, c.object, c.member), c.expected);
    }
    // lines() follows the order of the adds: entry 0 is the first add, and entry 4 is the column,
    // written as object, dot, member, "=", text.
    EXPECT_EQ(dl.lines().first(), QStringLiteral("SAME=The table"));
    EXPECT_EQ(dl.lines().at(4), QStringLiteral("CUSTOMER.CUST_NO=a=b\\nc"));
    EXPECT_EQ(dl.size(), 9);

    // After clear, both find and a new add must act as on a new list.
    dl.clear();
    EXPECT_EQ(dl.size(), 0);
    EXPECT_EQ(dl.find(DescribedKind::Relation, QStringLiteral("SAME")), std::nullopt);
    dl.add(DescribedKind::Relation, QStringLiteral("SAME"), QStringLiteral("after clear"));
    EXPECT_EQ(dl.find(DescribedKind::Relation, QStringLiteral("SAME")),
              QStringLiteral("after clear"));
}

TEST(DescriptionList, FindOrAddReadsOnceAndKeepsNothingOfAFailedRead) {
    DescriptionList dl;
    dl.add(DescribedKind::Column, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("kept"));
    int reads = 0;
    // The factory returns a reader that copies its text and counts each call in reads. The count
    // shows whether findOrAdd called the reader at all.
    const auto read = [&reads](QString text) {
        return [&reads, text] {
            ++reads;
            return text;
        };
    };
    // T/A already holds "kept", so the reader must not run and its text "never" is never stored.
    EXPECT_EQ(dl.findOrAdd(DescribedKind::Column, "T", "A", read("never")), "kept");
    EXPECT_EQ(reads, 0);

    // A read that fails (a connection lost) leaves the member to be read again.
    const auto failing = [&reads]() -> QString {
        ++reads;
        throw std::runtime_error("lost");
    };
    // The exception must pass out of findOrAdd, and T/B must not be stored, so that a later call
    // reads it again.
    EXPECT_THROW(dl.findOrAdd(DescribedKind::Column, "T", "B", failing), std::runtime_error);
    EXPECT_EQ(dl.find(DescribedKind::Column, "T", "B"), std::nullopt);
    EXPECT_EQ(dl.findOrAdd(DescribedKind::Column, "T", "B", read(QString())), QString());
    EXPECT_EQ(dl.findOrAdd(DescribedKind::Column, "T", "B", read("again")), QString());
    // Two calls: the failing reader and the one returning an empty text.
    EXPECT_EQ(reads, 2);

    // Enough entries for the list to grow many times; every one stays as added.
    for (int i = 0; i < 20000; ++i)
        dl.findOrAdd(DescribedKind::Parameter, QStringLiteral("P%1").arg(i % 97),
                     QStringLiteral("M%1").arg(i), read(QStringLiteral("text %1").arg(i)));
    // Two T entries plus 20000 parameters; each member name M<i> is distinct, so every call adds
    // an entry.
    EXPECT_EQ(dl.size(), 20002);
    EXPECT_EQ(dl.lines().at(1), QStringLiteral("T.B="));
    // The last add is i = 19999, and 19999 % 97 = 17, which gives P17.M19999.
    EXPECT_EQ(dl.lines().last(), QStringLiteral("P17.M19999=text 19999"));
    EXPECT_EQ(dl.find(DescribedKind::Parameter, "P0", "M0"), QStringLiteral("text 0"));
}

}  // namespace
}  // namespace velloran::descriptions
