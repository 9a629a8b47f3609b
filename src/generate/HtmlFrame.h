#pragma once

#include <QString>
#include <QStringList>

namespace velloran::generate {

// The eleven default CSS lines.
const QStringList& DefaultCssLines();

// Reads the lines of a CSS file (UTF-8, any line ending) into lines and returns
// true; returns false and leaves lines alone when the file cannot be read (not a regular
// file, over descriptions::kMaxCssFileBytes), with the reason in *failure when given.
bool ReadCssLines(const QString& path, QStringList& lines, QString* failure = nullptr);

// True when a formatted value is the blank "&nbsp;" (any letter case).
bool IsBlank(const QString& formatted);

// FormatLine fills a Delphi-style pattern: "%s" and "%d" take the next argument,
// "%N:s" takes argument N and continues after it, "%%" is a percent sign; any
// other "%" stays as it is. Arguments are inserted verbatim, in one pass.
QString FormatLine(const QString& pattern, const QStringList& args);

// Removes blanks and control characters (code points up to U+0020) at both ends.
QString TrimBlanks(const QString& text);

}  // namespace velloran::generate
