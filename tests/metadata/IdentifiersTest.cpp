/*
 * Checks how catalog names become SQL text and back. SqlIdentifier leaves a name bare only where
 * the server would read it back unchanged, UnquoteIdentifier reverses it, and which words force
 * quoting depends on the ReservedWords set passed. CompareCatalogNames is then held against a
 * reference order of blank-padded UTF-8 bytes.
 */
#include "catalog/Metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velloran::catalog {
namespace {

// By these cases, a bare name is upper case, starts with a letter, and holds only A-Z, digits, $
// and _, so "1ST", "_X", "A#B" and "ÄRGER" are quoted. Reserved words such as "VALUE" are quoted
// while "KEY" stays bare. An embedded quote is doubled: G"Q becomes "G""Q".
TEST(IdentifiersTest, SqlIdentifierQuotesWhatTheServerWouldNotReadBack) {
    struct Case {
        const char* name;
        const char* identifier;
    };
    const std::vector<Case> cases = {
        {"EMP_NO", "EMP_NO"},
        {"A", "A"},
        {"X1$Y_2", "X1$Y_2"},
        {"RDB$RELATION_NAME", "RDB$RELATION_NAME"},
        {"emp_no", "\"emp_no\""},
        {"Mixed", "\"Mixed\""},
        {"order items", "\"order items\""},
        {"it's", "\"it's\""},
        {"G\"Q", "\"G\"\"Q\""},
        {"\"", "\"\"\"\""},
        {"1ST", "\"1ST\""},
        {"_X", "\"_X\""},
        {"A#B", "\"A#B\""},
        {"A-B", "\"A-B\""},
        {"ÄRGER", "\"ÄRGER\""},
        {"VALUE", "\"VALUE\""},
        {"POSITION", "\"POSITION\""},
        {"LOCALTIMESTAMP", "\"LOCALTIMESTAMP\""},
        {"RDB$DB_KEY", "\"RDB$DB_KEY\""},
        {"KEY", "KEY"},
        {"TYPE", "TYPE"},
        {"NAME", "NAME"},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString identifier = SqlIdentifier(name);
        EXPECT_EQ(identifier.toStdString(), c.identifier);
        // Each result must unquote back to the exact name, so lower-case names, which bare would
        // be folded to upper case, survive the round trip.
        EXPECT_EQ(UnquoteIdentifier(identifier), name);
    }
}

// Bare text is upper-cased as the server folds it. Quoted text loses its outer quotes and has
// inner doubled quotes halved. A lone quote and empty text come back unchanged.
TEST(IdentifiersTest, UnquoteIdentifierReadsQuotedAndBareForms) {
    struct Case {
        const char* identifier;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"\"a \"\"b\"\"\"", "a \"b\""}, {"\"\"", ""}, {"emp_no", "EMP_NO"},
        {"EMP_NO", "EMP_NO"},           {"\"", "\""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(UnquoteIdentifier(QString::fromUtf8(c.identifier)).toStdString(), c.name);
    }
}

// Matching ignores case ("select", "Value"). Among RDB$ names only some are reserved:
// RDB$RECORD_VERSION is, RDB$GET_CONTEXT is not.
TEST(IdentifiersTest, ReservedWordsAreFirebird3s) {
    struct Case {
        const char* word;
        bool reserved;
    };
    const std::vector<Case> cases = {
        {"SELECT", true},
        {"select", true},
        {"Value", true},
        {"POSITION", true},
        {"BOOLEAN", true},
        {"OFFSET", true},
        {"RETURN", true},
        {"LOCALTIME", true},
        {"CURRENT_CONNECTION", true},
        {"REGR_SXY", true},
        {"RDB$RECORD_VERSION", true},
        {"ACTION", false},
        {"KEY", false},
        {"TYPE", false},
        {"NAME", false},
        {"DATA", false},
        {"PASSWORD", false},
        {"MAXIMUM_SEGMENT", false},
        {"RDB$GET_CONTEXT", false},
        {"IDENTITY", false},
        {"FIRST", false},
        {"EMP_NO", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(IsReservedWord(QString::fromUtf8(c.word)), c.reserved);
    }
}

// Each server's words: a name is quoted exactly where that server refuses it bare.
TEST(IdentifiersTest, SqlIdentifierQuotesTheWordsOfTheServerAsked) {
    // Built from the words given; "window" is listed in lower case yet matches "WINDOW" and
    // "Window". "VALUE" is not in the list, so here it stays bare.
    const ReservedWords firebird5(QStringList{"window", "LOCAL", "COMMENT", "SELECT"});
    struct Case {
        const char* name;
        const ReservedWords& words;
        const char* identifier;
    };
    const std::vector<Case> cases = {
        {"WINDOW", ReservedWords::firebird3(), "WINDOW"},
        {"WINDOW", ReservedWords::firebird4(), "\"WINDOW\""},
        {"LOCAL", ReservedWords::firebird4(), "\"LOCAL\""},
        {"TIMEZONE_HOUR", ReservedWords::firebird4(), "\"TIMEZONE_HOUR\""},
        {"RDB$GET_CONTEXT", ReservedWords::firebird4(), "\"RDB$GET_CONTEXT\""},
        {"RDB$GET_CONTEXT", ReservedWords::firebird3(), "RDB$GET_CONTEXT"},
        {"SELECT", ReservedWords::firebird4(), "\"SELECT\""},
        {"COMMENT", ReservedWords::firebird4(), "COMMENT"},
        {"COMMENT", firebird5, "\"COMMENT\""},
        {"WINDOW", firebird5, "\"WINDOW\""},
        {"VALUE", firebird5, "VALUE"},
        {"window", firebird5, "\"window\""},
        {"KEY", ReservedWords::firebird4(), "KEY"},
    };
    // The same name can differ by set: WINDOW is bare under firebird3 and quoted under firebird4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SqlIdentifier(QString::fromUtf8(c.name), c.words).toStdString(), c.identifier);
    }
    EXPECT_TRUE(firebird5.contains(QStringLiteral("Window")));
}

}  // namespace
}  // namespace velloran::catalog

namespace velloran::catalog {
namespace {

// The engine's order of CHAR names: UTF-8 bytes, the shorter name padded with blanks.
int ByteOrder(const QString& a, const QString& b) {
    // Pads the shorter UTF-8 text with blanks before memcmp, so "A" equals "A ". "A" orders before
    // "A!" because blank 0x20 is below '!' 0x21, and "T_0001" orders before "T_00010" because the
    // blank is below '0'.
    QByteArray x = a.toUtf8();
    QByteArray y = b.toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    x = x.leftJustified(n, ' ');
    y = y.leftJustified(n, ' ');
    const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(n));
    // Reduced to -1, 0 or 1 because memcmp may return any negative or positive value, and
    // CompareCatalogNames must match exactly.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Names compare as the engine orders them, in the quick way for characters of the Basic
// Multilingual Plane and with the bytes beyond it, where UTF-16 units order differently.
TEST(CatalogNames, CompareAsTheEngineOrdersThem) {
    // In UTF-16 this character is a surrogate pair starting at 0xD83D, below U+E000 and U+FFFD. In
    // UTF-8 its lead byte F0 is above their EE and EF, so comparing UTF-16 units alone would
    // reverse these pairs.
    const QString supplementary = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const QString privateUse = QString(QChar(0xE000));
    // All 15 names are compared with one another in both orders and with themselves, 225 pairs in
    // all, each expecting the byte order above.
    const QStringList names = {QString(),
                               QStringLiteral("A"),
                               QStringLiteral("A "),
                               QStringLiteral("AB"),
                               QStringLiteral("A!"),
                               QStringLiteral("a"),
                               QStringLiteral("T_00010"),
                               QStringLiteral("T_0001"),
                               QString::fromUtf8("\xC3\xA9"),  // é
                               QStringLiteral("z"),
                               privateUse,
                               supplementary,
                               QStringLiteral("A") + supplementary,
                               QStringLiteral("A") + privateUse,
                               QString::fromUtf8("\xEF\xBF\xBD")};  // U+FFFD
    for (const QString& a : names) {
        for (const QString& b : names) {
            SCOPED_TRACE((a + " | " + b).toStdString());
            EXPECT_EQ(CompareCatalogNames(a, b), ByteOrder(a, b));
        }
    }
}

}  // namespace
}  // namespace velloran::catalog
