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
    // Unbuffered, a write the file system refuses (a full disk) fails here. Buffered, the last
    // flush would happen inside commit(), which ignores its failure and puts the short
    // temporary file in place of the previous one.
    QString failure;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failure = file.errorString();
    else if (file.write(bytes) != bytes.size())
        failure = file.errorString();  // read before the file is dropped, which clears it
    else if (!file.commit())
        failure = file.errorString();
    if (!failure.isEmpty())
        throw catalog::Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, failure));
}

}  // namespace velloran::descriptions
