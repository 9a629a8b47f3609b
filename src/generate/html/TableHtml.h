#pragma once

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a table's (or view's) HTML block: its columns, with indices included its indices
// and foreign keys, with sources included its triggers and a view's SQL.
void RenderTableHtml(const RenderContext& ctx, const catalog::Object& table, QStringList& lines);

// Title block plus the opening of the column table and its header row.
void AddFieldsHeader(QStringList& lines, bool showDomain, const QString& title,
                     const QString& description, const QString& note, const QString& scope);
// One column row; the last row also closes the column table.
void AddFieldRow(QStringList& lines, bool showDomain, bool primaryKey, bool foreignKey, bool unique,
                 bool notNull, const QString& name, const QString& typeText,
                 const QString& domainText, const QString& description, bool lastRow);
// The indices table from entries "<kind letter><name>=<fields>"; ilx holds at least one.
void AddIndexTable(QStringList& lines, const QStringList& ilx);

}  // namespace velloran::generate
