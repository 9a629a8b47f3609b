#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::catalog {
struct TriggerRow;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// RenderTrigger writes a trigger's HTML block (what it is for, when it fires, its
// position, whether it is active, its source), its descriptions section and its
// COMMENT ON statement.
void RenderTrigger(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

// A table's triggers under a "Triggers (n)" subtitle; names link to the triggers
// that the run documents.
void AddTableTriggers(QStringList& lines, const RenderContext& ctx,
                      const std::vector<catalog::TriggerRow>& triggers);

}  // namespace velloran::generate
