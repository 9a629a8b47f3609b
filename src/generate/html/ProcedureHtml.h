#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::catalog {
struct Object;
struct Parameter;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes a stored procedure's HTML block: its parameters.
void RenderProcedureHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

// One row of a parameter table, its cells as HTML.
struct ParamCells {
    QString kind, name, type, description;
};
// The cells of a parameter's or an argument's row.
ParamCells ParamCellsOf(const RenderContext& ctx, const catalog::Parameter& parameter);
// The parameter table under a heading whose border HeaderTopBorder gave: its header row,
// then the rows.
void AddParamTable(QStringList& lines, const QString& border, const std::vector<ParamCells>& rows);

}  // namespace velloran::generate
