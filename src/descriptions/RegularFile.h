#pragma once

#include <QByteArray>
#include <QString>

namespace velloran::descriptions {

// Largest descriptions file read: far above any real one (thousands of tables take a few
// megabytes), low enough that a wrong file cannot exhaust memory.
constexpr qint64 kMaxDescriptionsFileBytes = 256 * 1024 * 1024;
// Largest CSS file read.
constexpr qint64 kMaxCssFileBytes = 16 * 1024 * 1024;

// The whole of a regular file of at most maxBytes. A folder, a FIFO, a device, a file that
// cannot be opened or a larger file throws Error
// '<what> "<path>" cannot be read: <reason>.'; a FIFO or device is never waited on.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& what);

// The system's message for an errno value, as "No space left on device".
QString SystemMessage(int error);

}  // namespace velloran::descriptions
