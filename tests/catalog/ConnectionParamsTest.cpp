#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdError.h"

#include <gtest/gtest.h>

using namespace velloran::catalog;

TEST(ConnectionParams, SixLinesInOrder) {
    struct Case {
        const char* name;
        QString server, path;
        QString expectedDatabaseLine;
    };
    const Case cases[] = {
        {"empty server keeps the colon", "", "/data/emp.fdb", "Database=:/data/emp.fdb"},
        {"blanks around the server are kept", " host ", "/x.fdb", "Database= host :/x.fdb"},
        {"server and windows path", "srv", "C:\\db\\e.fdb", "Database=srv:C:\\db\\e.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionParams p =
            SetConnectionParams(DatabaseString(c.server, c.path), " sysdba", 3, "WIN1250", "pw ");
        const QStringList expected = {"User_Name= sysdba",    "Password=pw ",
                                      "DriverID=IB",          "SQLDialect=3",
                                      "CharacterSet=WIN1250", c.expectedDatabaseLine};
        EXPECT_EQ(p.lines(), expected);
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
