#pragma once

#include <QString>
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

// Opens the section of one routine titled NAME, or PACKAGE.NAME inside a package, and anchored
// at anchor: its heading and argument table. Properties, source and the closing are the
// caller's.
void OpenRoutineSection(const RenderContext& ctx, const catalog::Routine& routine,
                        const QString& title, const QString& anchor, QStringList& lines);

// The anchor of a stored function's section: its name, unless the run also documents a
// procedure of that name, which comes first and keeps the name (so @@NAME@@ and existing
// links lead to the procedure); then "FUNCTION NAME", as @@FUNCTION NAME@@ links to it.
QString FunctionAnchor(const RenderContext& ctx, const QString& name);

}  // namespace velloran::generate
