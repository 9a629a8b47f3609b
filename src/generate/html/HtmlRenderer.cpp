/*
 * Sends an object's HTML block to the renderer of its kind through a table of function pointers.
 * It also writes the block of the database's own description.
 */
#include "generate/html/HtmlRenderer.h"

#include "catalog/Model.h"
#include "generate/html/DomainHtml.h"
#include "generate/html/ExceptionHtml.h"
#include "generate/html/FunctionHtml.h"
#include "generate/html/GeneratorHtml.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/PackageHtml.h"
#include "generate/html/ProcedureHtml.h"
#include "generate/html/TableHtml.h"
#include "generate/html/TriggerHtml.h"

namespace velloran::generate {

namespace {

using KindRenderer = void (*)(const RenderContext&, const catalog::Object&, QStringList&);

// The HTML block of each kind, in the order of Kind.
constexpr KindRenderer kKindRenderers[] = {
    RenderDomainHtml,  RenderTableHtml,    RenderProcedureHtml, RenderGeneratorHtml,
    RenderTriggerHtml, RenderFunctionHtml, RenderPackageHtml,   RenderExceptionHtml};
// A kind added without a renderer fails to compile here. The order of the entries must still match
// Kind by hand, since a shifted entry would render an object as another kind.
static_assert(std::size(kKindRenderers) == catalog::kKinds.size());

}  // namespace

void RenderHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    // The kind's numeric value is the index, so it must lie below kKinds.size(), which the table's
    // size equals.
    kKindRenderers[static_cast<size_t>(object.kind())](ctx, object, lines);
}

void RenderDatabaseHtml(const RenderContext& ctx, const catalog::Database& database,
                        QStringList& lines) {
    // With an empty description nothing is written, not even the trailing break.
    if (database.description.isEmpty()) return;
    OpenTable(lines);
    lines << QStringLiteral(
        "<tr class=\"subtitle\"><td class=\"subtitle\" "
        "style=\"border-width: 1px 1px 1px 1px;\">Database</td></tr>");
    lines << (QStringLiteral("<tr class=\"cell\"><td class=\"cell\" "
                             "style=\"border-width: 0 1px 1px 1px;\">") +
              DescriptionHtml(ctx, database.description) + QStringLiteral("</td></tr>"));
    CloseTable(lines);
    // The break and the empty line end this block the way CloseSection ends an object's section.
    lines << QStringLiteral("<br/>");
    lines << QString();
}

}  // namespace velloran::generate
