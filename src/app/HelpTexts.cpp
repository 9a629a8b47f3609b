/*
 * Builds the Help texts: usage cuts the window section out of the README in the program's
 * resources, and About formats the program's, Firebird client's and Qt's versions.
 */
#include "app/HelpTexts.h"

#include "catalog/ClientVersion.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

namespace velloran::app {

QString WindowUsageText() {
    QFile file(QStringLiteral(":/README.md"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## The window"));
    // Without that heading the whole README is shown.
    if (start < 0) return text;
    // The section ends at the next second-level heading, or at the text's end; start + 1 skips its
    // own heading's leading newline.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    QStringList lines = text.mid(start + 1, end < 0 ? -1 : end - start - 1).split('\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("![")); });
    return lines.join('\n');
}

QString AboutText() {
    return QStringLiteral("Velloran %1\n\nDocuments Firebird databases from their system "
                          "catalogue.\n\nFirebird client library %2\nQt %3\n\n%4")
        .arg(QStringLiteral(VELLORAN_VERSION), catalog::ClientLibraryVersion(),
             QString::fromLatin1(qVersion()), QStringLiteral(VELLORAN_LEGAL_COPYRIGHT));
}

}  // namespace velloran::app
