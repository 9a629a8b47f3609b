#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a domain's HTML block: its type, check, default and whether it is NOT NULL.
void RenderDomainHtml(const RenderContext& ctx, const catalog::Object& domain, QStringList& lines);

}  // namespace velloran::generate
