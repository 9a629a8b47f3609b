#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct ColumnRow;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// RenderTable writes a table's (or view's) HTML block, its descriptions section
// with one line per column, its COMMENT ON statements and its interface code; with
// sources included, its triggers and a view's SQL after the columns and indices.
void RenderTable(const RenderContext& ctx, const catalog::Object& table, Outputs& out);

// Title block plus the opening of the column table and its header row.
void AddFieldsHeader(QStringList& lines, bool showDomain, const QString& title,
                     const QString& description, const QString& note, const QString& scope);
// One column row; the last row also closes the column table.
void AddFieldRow(QStringList& lines, bool showDomain, bool primaryKey, bool foreignKey, bool unique,
                 bool notNull, const QString& name, const QString& typeText,
                 const QString& domainText, const QString& description, bool lastRow);
// The indices table from entries "<kind letter><name>=<fields>"; ilx holds at least one.
void AddIndexTable(QStringList& lines, const QStringList& ilx);

// The column's type name decorated with precision and scale, length or " (TEXT)".
QString ColumnTypeText(const catalog::ColumnRow& column);

}  // namespace velloran::generate
