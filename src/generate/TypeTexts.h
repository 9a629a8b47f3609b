#pragma once

#include <QString>

namespace velloran::catalog {
struct ColumnRow;
struct DomainRow;
struct ParamRow;
}  // namespace velloran::catalog

namespace velloran::generate {

// The texts of stored types and of the keywords around them that every format shows.

// The column's type name decorated with precision and scale, length or " (TEXT)".
QString ColumnTypeText(const catalog::ColumnRow& column);
// The domain's stored type as text (empty for codes without one).
QString DomainTypeText(const catalog::DomainRow& row);
// A check or default source without its first keyword and outer blanks.
QString StripKeyword(const QString& source, const QString& keyword);
// A source on one line, for a table cell: each line break, with the blanks around it,
// becomes one blank.
QString OneLine(const QString& source);
// What an index's columns are followed by: " (descending)" and " (inactive)" as they apply.
QString IndexOrderAndState(bool descending, bool active);
// "IN", "OUT", "IN/OUT", "RES" or empty, by parameter kind.
QString ParamKindText(int paramType);
// The parameter's type name with precision and scale (dtBCD only), length or " (TEXT)".
QString ParamTypeText(const catalog::ParamRow& param);

}  // namespace velloran::generate
