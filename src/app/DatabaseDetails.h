#pragma once

#include <QString>

namespace velloran::catalog {
class FirebirdConnection;
}

namespace velloran::app {

// The Database Information text: dialect, charset, ODS and page size as the catalogue states
// them, then the server's version, the database file, its pages and its creation date
// (lines left out that the server does not answer).
QString DatabaseDetailsText(catalog::FirebirdConnection& db);

}  // namespace velloran::app
