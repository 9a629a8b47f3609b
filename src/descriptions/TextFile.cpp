#include "descriptions/TextFile.h"

#include "catalog/FirebirdError.h"

#include <QSaveFile>

namespace velloran::descriptions {

QByteArray JoinLines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

void WriteTextFile(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    const QByteArray bytes = JoinLines(lines);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw catalog::Error(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    }
}

}  // namespace velloran::descriptions
