#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a table's (or view's) HTML block: its columns, with indices included its indices
// and foreign keys, with sources included its triggers and a view's SQL.
void RenderTableHtml(const RenderContext& ctx, const catalog::Object& table, QStringList& lines);

}  // namespace velloran::generate
