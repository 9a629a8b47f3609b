#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
struct Database;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes the object's block of the HTML document, by kind.
void RenderHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

// Writes the block of the database's own description, which stands before the first object;
// nothing when it has none.
void RenderDatabaseHtml(const RenderContext& ctx, const catalog::Database& database,
                        QStringList& lines);

}  // namespace velloran::generate
