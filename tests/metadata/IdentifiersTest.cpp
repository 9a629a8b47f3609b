#include "catalog/Metadata.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran::catalog {
namespace {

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
        EXPECT_EQ(UnquoteIdentifier(identifier), name);
    }
}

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

}  // namespace
}  // namespace velloran::catalog
