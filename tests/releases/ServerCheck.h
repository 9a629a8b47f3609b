#pragma once

// A suite on a Firebird 5 or 6 server: skips with the way to get one when it does not
// answer, and fails instead under CI, where the server must be there.

#include "../documents/DocumentSupport.h"
#include "../support/ReleaseServer.h"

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

}  // namespace velloran::testing
