#pragma once

#include "generate/Outputs.h"

#include <QString>

namespace velloran::catalog {
struct RoutineRow;
struct Routine;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// RenderFunction writes a stored function's HTML block (arguments, then its
// return type, whether it is deterministic, its source; an external function's
// entry point and module instead), its descriptions section with one line per
// argument and its COMMENT ON statements.
void RenderFunction(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

// The section of one routine (NAME, or PACKAGE.NAME inside a package): title, argument table,
// descriptions lines and comments. Properties and source are the caller's.
void AddRoutineSection(const catalog::Routine& routine, Outputs& out);

// The SQL name of a routine: PACKAGE.NAME or NAME, each part an identifier.
QString RoutineIdentifier(const catalog::RoutineRow& routine);

}  // namespace velloran::generate
