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

// Opens the section of one routine (NAME, or PACKAGE.NAME inside a package): its heading
// and argument table. Properties, source and the closing are the caller's.
void OpenRoutineSection(const RenderContext& ctx, const catalog::Routine& routine,
                        QStringList& lines);

}  // namespace velloran::generate
