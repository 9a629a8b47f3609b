#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes the object's sections of the descriptions file: its own, with one line per
// column, parameter or argument, then a package's one per routine; each ends with a
// blank line.
void RenderDescriptions(const RenderContext& ctx, const catalog::Object& object,
                        QStringList& lines);

}  // namespace velloran::generate
