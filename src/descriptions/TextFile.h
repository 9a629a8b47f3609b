#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velloran::descriptions {

// The on-disk form of a pane: lines joined by CR LF, none after the last, UTF-8
// without BOM (the encoding the descriptions reader reads back).
QByteArray JoinLines(const QStringList& lines);

// Writes the lines to path through a temporary file that replaces the old file
// only when complete, so a failed write leaves the previous file intact.
// Throws catalog::Error with the system's message on failure.
void WriteTextFile(const QString& path, const QStringList& lines);

}  // namespace velloran::descriptions
