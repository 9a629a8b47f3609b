// Databases built through the Firebird 6 server and documented through it.

#include "ServerCheck.h"

using namespace velloran::testing;

namespace {

const ReleaseServer kServer(6);

TEST(Firebird6Server, AttachesAndReadsTheOnDiskStructure) {
    ExpectAttachesAndReadsTheOnDiskStructure(kServer, QStringLiteral("ODS: 14.0"));
}

}  // namespace
