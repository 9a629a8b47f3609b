// Databases built through the Firebird 6 server and documented through it.

#include "ServerCheck.h"

#include <QFile>

using namespace velloran::testing;

namespace {

const ReleaseServer kServer(6);

TEST(Firebird6Server, AttachesAndReadsTheOnDiskStructure) {
    VELLORAN_REQUIRE_SERVER(kServer);
    const QString db = kServer.databasePath(QStringLiteral("smoke"));
    QFile::remove(db);
    ASSERT_EQ(kServer.isql(QStringLiteral("create database '%1' user 'SYSDBA' password '%2';\n"
                                          "create table T (A integer);\ncommit;\n")
                               .arg(kServer.connectString(db), kServer.password())),
              QString());
    const DocRun r = ServerInfo(kServer, db);
    QFile::remove(db);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("ODS: 14.0"))) << r.out.toStdString();
}

}  // namespace
