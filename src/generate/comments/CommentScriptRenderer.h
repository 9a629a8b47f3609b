#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a COMMENT ON statement for each description the object and its members carry.
void RenderComments(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

}  // namespace velloran::generate
