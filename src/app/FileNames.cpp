/*
 * Small path helpers over QDir and QFileInfo.
 */
#include "app/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace velloran::app {

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString WithExtension(const QString& path, const QString& extension) {
    // '/', '\\' and ':' count alike, so a dot in a folder is not an extension: "a.b/c" with ".txt"
    // gives "a.b/c.txt", "c.sql" gives "c.txt".
    const int sep =
        std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')});
    const int dot = path.lastIndexOf('.');
    return (dot > sep ? path.left(dot) : path) + extension;
}

bool SamePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace velloran::app
