#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a generator's (sequence's) HTML block with its current value.
void RenderGeneratorHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

// Title block plus the one-row value table; an unreadable value shows as "&nbsp;".
void AddGeneratorTable(QStringList& lines, const QString& title, const QString& description,
                       const QString& note, const QString& scope, std::optional<qint64> value);

}  // namespace velloran::generate
