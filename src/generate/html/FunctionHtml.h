#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Routine;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes a stored function's HTML block: its arguments, then its return type, whether it
// is deterministic and its source; an external function's entry point and module instead.
void RenderFunctionHtml(const RenderContext& ctx, const catalog::Object& object,
                        QStringList& lines);

// The HTML section of one routine (NAME, or PACKAGE.NAME inside a package): title and
// argument table. Properties, source and footer are the caller's.
void AddRoutineSection(const catalog::Routine& routine, QStringList& lines);

}  // namespace velloran::generate
