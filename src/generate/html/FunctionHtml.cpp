#include "generate/html/FunctionHtml.h"

#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/KindBlocks.h"
#include "generate/html/ProcedureHtml.h"

namespace velloran::generate {

void AddRoutineSection(const catalog::Routine& routine, QStringList& lines) {
    const catalog::RoutineRow& facts = routine.facts;
    const int count = static_cast<int>(routine.arguments.size());
    const int rows = count + (facts.returns ? 1 : 0);
    AddParamsHeader(
        lines,
        FormatLine(QStringLiteral("%s (%d)"), {TitleName(routine.section), QString::number(count)}),
        descriptions::FormatDescription(routine.texts.description.text),
        descriptions::FormatDescription(routine.texts.note),
        descriptions::FormatDescription(routine.texts.scope));
    for (int i = 0; i < count; ++i) {
        const catalog::ParamRow& param = routine.arguments[i].facts;
        AddParamRow(
            lines, ParamKindText(param.paramType), HtmlName(param.name), ParamTypeText(param),
            descriptions::FormatDescription(routine.arguments[i].description.text), i == rows - 1);
    }
    if (facts.returns) {
        AddParamRow(lines, ParamKindText(catalog::ptResult), QStringLiteral("Return"),
                    ParamTypeText(*facts.returns), descriptions::kBlank, true);
    }
    if (rows == 0) lines << QStringLiteral("</table>");
}

void RenderFunctionHtml(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    const catalog::Routine& routine = object.as<catalog::Function>().routine;
    const catalog::RoutineRow& facts = routine.facts;
    AddRoutineSection(routine, lines);
    // Under an empty argument table (its header row has no lower border) the
    // properties draw the line.
    const QString top =
        routine.arguments.empty() && !facts.returns ? QStringLiteral("1px") : QStringLiteral("0");
    if (facts.legacy) {
        AddPropertyTable(lines, top,
                         {{QStringLiteral("Entry point"), HtmlName(facts.entryPoint)},
                          {QStringLiteral("Module"), HtmlName(facts.moduleName)}});
    } else if (facts.found) {
        AddPropertyTable(lines, top,
                         {{QStringLiteral("Deterministic"), YesNo(facts.deterministic)}});
        AddSourceBlock(lines, QStringLiteral("Source"), facts.source);
    }
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

}  // namespace velloran::generate
