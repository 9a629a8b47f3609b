#pragma once

#include "generate/Outputs.h"

#include <QString>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// RenderException writes an exception's HTML block with its message text, its
// descriptions section and its COMMENT ON statement.
void RenderException(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

}  // namespace velloran::generate
