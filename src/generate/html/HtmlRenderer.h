#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes the object's block of the HTML document, by kind.
void RenderHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

}  // namespace velloran::generate
