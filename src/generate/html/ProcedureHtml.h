#pragma once

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a stored procedure's HTML block: its parameters.
void RenderProcedureHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

// Title block plus the opening of the parameter table and its header row.
void AddParamsHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope);
// One parameter row; the last row also closes the parameter table.
void AddParamRow(QStringList& lines, const QString& kindText, const QString& name,
                 const QString& typeText, const QString& description, bool lastRow);

}  // namespace velloran::generate
