/*
 * Writes the backup in one attempt and keeps the first error text seen. On any failure it removes
 * the file, so the caller gets a whole copy or none.
 */
#include "app/BackupCopy.h"

#include <QFile>

namespace velloran::app {

QString WriteBackupCopy(const QString& backup, const QByteArray& bytes,
                        QFileDevice::Permissions mode) {
    QFile::remove(backup);
    QFile copy(backup);
    // NewOnly fails if a file is still there, for example when the removal above could not delete
    // it.
    bool kept = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode);
    if (kept) kept = copy.write(bytes) == bytes.size() && copy.flush();
    QString reason = copy.errorString();
    copy.close();
    if (kept) kept = copy.error() == QFileDevice::NoError && QFile::setPermissions(backup, mode);
    if (kept) return QString();
    QFile::remove(backup);
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

}  // namespace velloran::app
