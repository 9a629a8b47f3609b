#pragma once

#include <QString>
#include <functional>

namespace velloran::app {

// Where a database named on the command line lives: a server (empty for a file the embedded
// engine opens) and the path as that server knows it.
struct DatabaseArgument {
    QString server;
    QString path;
};

// Reads `velloran DATABASE`: "server:path", "server/port:path" (Firebird's form for a port
// other than 3050) or a local file. A name that exists as a local
// file is that file (absolute); so is one whose part before the colon is a single letter
// (a drive) or holds a path separator. `exists` says whether a local file exists (tests
// pass their own).
DatabaseArgument ParseDatabaseArgument(
    const QString& text, const std::function<bool(const QString&)>& exists = {});

}  // namespace velloran::app
