#pragma once

#include <QString>

namespace velloran::app {

// Where an installed program ships its default CSS, relative to the folder of
// the executable (PREFIX/bin -> PREFIX/share/velloran).
QString ShippedCssPath(const QString& programDir);

// The CSS file the window starts with. The file beside the program when it
// exists, or when that folder is writable and the program is not an installed
// one; otherwise velloran.css in configDir, first copied from the shipped CSS
// when that exists and the user has none yet. Never writes beside an installed
// program, even as root.
QString DefaultCssPath(const QString& programPath, const QString& configDir);

}  // namespace velloran::app
