#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// RenderGenerator writes a generator's (sequence's) HTML block with its current
// value, its descriptions section and, when it has a description, its
// COMMENT ON SEQUENCE statement.
void RenderGenerator(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

// Title block plus the one-row value table; an unreadable value shows as "&nbsp;".
void AddGeneratorTable(QStringList& lines, const QString& title, const QString& description,
                       const QString& note, const QString& scope, std::optional<qint64> value);

}  // namespace velloran::generate
