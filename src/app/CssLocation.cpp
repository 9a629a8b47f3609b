/*
 * Decides which CSS file the window uses and makes sure that file has lines in it. DefaultCssPath
 * prefers a file named after the program beside it and otherwise falls back to a per-user file in
 * the configuration folder. PrepareCssFile then fills a missing or empty file with the default
 * lines.
 */
#include "app/CssLocation.h"

#include "generate/HtmlFrame.h"
#include "session/TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>

namespace velloran::app {

QString ShippedCssPath(const QString& programDir) {
    return QDir::cleanPath(programDir + QStringLiteral("/../share/velloran/velloran.css"));
}

QString DefaultCssPath(const QString& programPath, const QString& configDir) {
    const QFileInfo program(programPath);
    // For a program at /x/bin/velloran this gives /x/bin/velloran.css; completeBaseName keeps the
    // name up to its last dot.
    const QString besideProgram =
        program.absoluteDir().filePath(program.completeBaseName() + QStringLiteral(".css"));
    if (QFileInfo::exists(besideProgram)) return besideProgram;
    const QString shipped = ShippedCssPath(program.absolutePath());
    const bool installed = QFileInfo::exists(shipped);
    // An uninstalled build in a writable folder gets the path beside it even when no file exists
    // there yet. PrepareCssFile then creates it.
    if (!installed && QFileInfo(program.absolutePath()).isWritable()) return besideProgram;
    QDir().mkpath(configDir);
    const QString own = QDir(configDir).filePath(QStringLiteral("velloran.css"));
    // A failed copy is no failure: start-up then writes the default lines there.
    if (installed && !QFileInfo::exists(own) && QFile::copy(shipped, own))
        QFile::setPermissions(
            own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return own;
}

QString ProgramCssPath() {
    return DefaultCssPath(QCoreApplication::applicationFilePath(),
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QStringList PrepareCssFile(const QString& path) {
    QStringList lines;
    generate::ReadCssLines(path, lines);
    if (!lines.isEmpty()) return lines;
    lines = generate::DefaultCssLines();
    // The returned lines leave out the empty entry that is appended only for writing.
    session::WriteTextFile(path, lines + QStringList{QString()});
    return lines;
}

}  // namespace velloran::app
