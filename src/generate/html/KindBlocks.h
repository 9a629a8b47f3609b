#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace velloran::generate {

// One row of a property table: a caption and its value as HTML.
using Property = std::pair<QString, QString>;

// A two-column table of captions and values; topBorder is the first row's top
// border ("1px" right under the title, "0" under another table).
void AddPropertyTable(QStringList& lines, const QString& topBorder,
                      const std::vector<Property>& rows);
// A subtitle line, then the text in a preformatted block, one output line per
// source line. Nothing when the text is blank.
void AddSourceBlock(QStringList& lines, const QString& caption, const QString& text);

// The database's facts before the first section, where there are any: its default SQL
// SECURITY ("DEFINER", "INVOKER", or empty when not given).
void AddDatabaseFacts(QStringList& lines, const QString& sqlSecurity);

// "Yes" or "No".
QString YesNo(bool value);

}  // namespace velloran::generate
