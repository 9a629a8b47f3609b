#include "generate/html/HtmlRenderer.h"

#include "catalog/Model.h"
#include "generate/html/DomainHtml.h"
#include "generate/html/ExceptionHtml.h"
#include "generate/html/FunctionHtml.h"
#include "generate/html/GeneratorHtml.h"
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
static_assert(std::size(kKindRenderers) == catalog::kKinds.size());

}  // namespace

void RenderHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    kKindRenderers[static_cast<size_t>(object.kind())](ctx, object, lines);
}

}  // namespace velloran::generate
