/*
 * Checks that SetConnectionParams keeps the user name, password, charset and server exactly as
 * given, blanks included. It also checks that the database string DatabaseString builds splits
 * back into server() and path(). DialectFromText must accept integer text and throw Error for
 * empty or worded input.
 */
#include "catalog/ConnectionParams.h"
#include "common/Error.h"

#include <gtest/gtest.h>

using namespace velloran::catalog;
using velloran::Error;

TEST(ConnectionParams, ValuesKeptAsGiven) {
    struct Case {
        const char* name;
        QString server, path;
        QString expectedDatabase;
    };
    // An empty server still gives a leading colon, as in ":/data/emp.fdb", and path() returns the
    // plain path.
    const Case cases[] = {
        {"empty server keeps the colon", "", "/data/emp.fdb", ":/data/emp.fdb"},
        {"blanks around the server are kept", " host ", "/x.fdb", " host :/x.fdb"},
        {"server and windows path", "srv", "C:\\db\\e.fdb", "srv:C:\\db\\e.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionParams p =
            SetConnectionParams(DatabaseString(c.server, c.path), " sysdba", 3, "WIN1250", "pw ");
        EXPECT_EQ(p.database, c.expectedDatabase);
        EXPECT_EQ(p.userName, " sysdba");
        EXPECT_EQ(p.dialect, 3);
        EXPECT_EQ(p.charset, "WIN1250");
        EXPECT_EQ(p.password, "pw ");
        EXPECT_EQ(p.server(), c.server);
        EXPECT_EQ(p.path(), c.path);
    }
}

TEST(ConnectionParams, DialectMustBeAnInteger) {
    EXPECT_EQ(DialectFromText("1"), 1);
    EXPECT_EQ(DialectFromText("3"), 3);
    EXPECT_THROW(DialectFromText(""), Error);
    EXPECT_THROW(DialectFromText("three"), Error);
}
