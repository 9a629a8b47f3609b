// Databases built through the Firebird 5 server and documented through it.

#include "ServerCheck.h"

using namespace velloran::testing;

namespace {

const ReleaseServer kServer(5);

TEST(Firebird5Server, AttachesAndReadsTheOnDiskStructure) {
    ExpectAttachesAndReadsTheOnDiskStructure(kServer, QStringLiteral("ODS: 13.1"));
}

}  // namespace
