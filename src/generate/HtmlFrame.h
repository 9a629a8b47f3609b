#pragma once

#include <QString>
#include <QStringList>

namespace velloran::generate {

// The line that opens every table of the document.
inline const QString kTableOpen =
    QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");

// The eleven default CSS lines.
const QStringList& DefaultCssLines();

// Reads the lines of a CSS file (UTF-8, any line ending) into lines and returns
// true; returns false and leaves lines alone when the file cannot be read (not a regular
// file, over descriptions::kMaxCssFileBytes), with the reason in *failure when given.
bool ReadCssLines(const QString& path, QStringList& lines, QString* failure = nullptr);

void AddHTMLHead(QStringList& lines, const QStringList& css);
// description, note and scope already formatted ("&nbsp;" when absent).
void AddTitleBlock(QStringList& lines, const QString& title, const QString& description,
                   const QString& note, const QString& scope);
void AddFooterBlock(QStringList& lines, const QString& footnote);
QString MarkOrBlank(bool mark);
// True when a formatted value is the blank "&nbsp;" (any letter case).
bool IsBlank(const QString& formatted);
// "1px" when note and scope are both blank (no title table), else "0".
QString HeaderTopBorder(const QString& note, const QString& scope);

// FormatLine fills a Delphi-style pattern: "%s" and "%d" take the next argument,
// "%N:s" takes argument N and continues after it, "%%" is a percent sign; any
// other "%" stays as it is. Arguments are inserted verbatim, in one pass.
QString FormatLine(const QString& pattern, const QStringList& args);

// Removes blanks and control characters (code points up to U+0020) at both ends.
QString TrimBlanks(const QString& text);
// A catalogue name as HTML text or attribute value: &, <, > and " escaped. Names may
// hold any of them; descriptions are not escaped (their markup is HTML on purpose).
QString HtmlName(const QString& name);

}  // namespace velloran::generate
