#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace velloran::app {

// Writes bytes as a new file at backup (an older backup there goes first) with the given
// permissions. Returns an empty text when the copy is whole, else the reason, with no
// partial copy left behind.
QString WriteBackupCopy(const QString& backup, const QByteArray& bytes,
                        QFileDevice::Permissions mode);

}  // namespace velloran::app
