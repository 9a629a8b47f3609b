#pragma once

#include <QString>

namespace velloran::app {

// A path as the desktop shows it (native separators).
QString NativePath(const QString& path);

// Replaces the extension of the file-name part (after the last separator) or appends one.
QString WithExtension(const QString& path, const QString& extension);

// Both name the same file (after making them absolute); an empty name matches nothing.
bool SamePath(const QString& a, const QString& b);

}  // namespace velloran::app
