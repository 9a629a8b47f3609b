#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a package's HTML block (its public procedures and functions with their
// parameters, linked to their sections, and the header's source; never the body's), then
// one section per routine named PACKAGE.ROUTINE.
void RenderPackageHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

}  // namespace velloran::generate
