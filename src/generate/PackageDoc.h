#pragma once

#include "generate/Outputs.h"

#include <QString>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// RenderPackage writes a package's HTML block (its public procedures and
// functions with their parameters, linked to their sections, and the header's
// source; never the body's), then one section per routine named PACKAGE.ROUTINE,
// with descriptions sections and COMMENT ON statements for all of them.
void RenderPackage(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

}  // namespace velloran::generate
