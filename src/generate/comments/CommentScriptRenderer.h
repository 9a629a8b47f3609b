#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
struct Database;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes a COMMENT ON statement for each description the object and its members carry.
void RenderComments(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

// Writes COMMENT ON DATABASE when the database carries a description.
void RenderDatabaseComment(const catalog::Database& database, QStringList& lines);

}  // namespace velloran::generate
