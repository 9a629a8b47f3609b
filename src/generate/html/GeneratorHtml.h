#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a generator's (sequence's) HTML block with its current value (a blank when
// unreadable).
void RenderGeneratorHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

}  // namespace velloran::generate
