#pragma once

// A suite on a Firebird 5 or 6 server: skips with the way to get one when it does not
// answer, and fails instead under CI, where the server must be there.

#include "../documents/DocumentSupport.h"
#include "../support/ReleaseServer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace velloran::testing {

#define VELLORAN_REQUIRE_SERVER(server)                                               \
    do {                                                                              \
        const QString why = (server).missing();                                       \
        if (!why.isEmpty()) {                                                         \
            if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();         \
            GTEST_SKIP() << why.toStdString();                                        \
        }                                                                             \
    } while (false)

// The database's --info as velloran-doc prints it through the server.
inline DocRun ServerInfo(const ReleaseServer& server, const QString& path) {
    return VelloranDoc({"--server", server.address(), "--database", path, "--info"},
                       server.password());
}

// The smoke test of a release: a database created through server by its isql, read back
// by velloran-doc --info with the on-disk structure the release writes (odsLine).
inline void ExpectAttachesAndReadsTheOnDiskStructure(const ReleaseServer& server,
                                                    const QString& odsLine) {
    VELLORAN_REQUIRE_SERVER(server);
    const QString db = server.databasePath(QStringLiteral("smoke"));
    QFile::remove(db);
    ASSERT_EQ(server.isql(QStringLiteral("create database '%1' user 'SYSDBA' password '%2';\n"
                                         "create table T (A integer);\ncommit;\n")
                              .arg(server.connectString(db), server.password())),
              QString());
    const DocRun r = ServerInfo(server, db);
    QFile::remove(db);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(odsLine)) << r.out.toStdString();
}

}  // namespace velloran::testing
