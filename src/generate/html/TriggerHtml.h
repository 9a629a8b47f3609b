#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::catalog {
struct TriggerRow;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes a trigger's HTML block: what it is for, when it fires, its position, whether it
// is active and its source.
void RenderTriggerHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

// A table's triggers under a "Triggers (n)" subtitle; names link to the triggers
// that the run documents.
void AddTableTriggers(QStringList& lines, const RenderContext& ctx,
                      const std::vector<catalog::TriggerRow>& triggers);

}  // namespace velloran::generate
