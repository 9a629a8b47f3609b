#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes an exception's HTML block with its message text.
void RenderExceptionHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

}  // namespace velloran::generate
