#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velloran::cli {

// Largest schema.json read: far above the file of a large database (some tens of MB), low
// enough that reading and parsing it cannot exhaust memory (parsed, it takes about ten times
// its size).
constexpr qint64 kMaxSchemaJsonBytes = 256 * 1024 * 1024;

// The text of a schema.json given as SOURCE, read once and without its byte order mark; none
// when path names a database for the engine (a file that is no JSON text, or no local file).
// A pipe is read when given as /dev/stdin or /dev/fd/N (the shell's <(...)); any other FIFO,
// device or folder, a larger file, a JSON array or a pipe that holds no JSON throws Error
// '"<path>": <what it is>.' without waiting on anything.
std::optional<QByteArray> ReadSchemaJson(const QString& path, const QByteArray& pathBytes);

// The text with its control characters shown as escapes (\n, \r, \t, \xHH), so that a
// printed line is one line and cut by nothing. Backslashes stay: diff's quoted texts have
// theirs doubled already.
QString EscapeControls(const QString& text);

}  // namespace velloran::cli
