#pragma once

#include <QString>
#include <QStringList>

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

// DefaultCssPath for this program and the user's configuration folder.
QString ProgramCssPath();

// The lines of the CSS file at path; a file that holds none (or is missing) gets the default
// lines written, one each, every line ended by CR LF, and those are returned. A file that
// exists but cannot be read or written throws velloran::Error.
QStringList PrepareCssFile(const QString& path);

}  // namespace velloran::app
