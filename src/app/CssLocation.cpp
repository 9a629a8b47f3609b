#include "app/CssLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velloran::app {

QString ShippedCssPath(const QString& programDir) {
    return QDir::cleanPath(programDir + QStringLiteral("/../share/velloran/velloran.css"));
}

QString DefaultCssPath(const QString& programPath, const QString& configDir) {
    const QFileInfo program(programPath);
    const QString besideProgram =
        program.absoluteDir().filePath(program.completeBaseName() + QStringLiteral(".css"));
    if (QFileInfo::exists(besideProgram)) return besideProgram;
    const QString shipped = ShippedCssPath(program.absolutePath());
    const bool installed = QFileInfo::exists(shipped);
    if (!installed && QFileInfo(program.absolutePath()).isWritable()) return besideProgram;
    QDir().mkpath(configDir);
    const QString own = QDir(configDir).filePath(QStringLiteral("velloran.css"));
    // A failed copy is no failure: start-up then writes the default lines there.
    if (installed && !QFileInfo::exists(own) && QFile::copy(shipped, own))
        QFile::setPermissions(
            own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return own;
}

}  // namespace velloran::app
