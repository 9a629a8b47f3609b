#pragma once

#include <QString>

namespace velloran::catalog {

// The version of the Firebird client library in use, as it reports itself:
// "MAJOR.MINOR" followed by its build text when the library gives one
// ("3.0 (LI-V3.0.11.33703 Firebird 3.0)").
QString ClientLibraryVersion();

}  // namespace velloran::catalog
