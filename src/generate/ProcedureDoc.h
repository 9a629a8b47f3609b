#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct ParamRow;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// RenderProcedure writes a stored procedure's HTML block, its descriptions
// section with one line per parameter and its COMMENT ON statements.
void RenderProcedure(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

// Title block plus the opening of the parameter table and its header row.
void AddParamsHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope);
// One parameter row; the last row also closes the parameter table.
void AddParamRow(QStringList& lines, const QString& kindText, const QString& name,
                 const QString& typeText, const QString& description, bool lastRow);

// "IN", "OUT", "IN/OUT", "RES" or empty, by parameter kind.
QString ParamKindText(int paramType);
// The parameter's type name with precision and scale (dtBCD only), length or " (TEXT)".
QString ParamTypeText(const catalog::ParamRow& param);

}  // namespace velloran::generate
