/*
 * Renders a function's HTML section: a parameter table with one row per argument plus a Return
 * row, then properties. OpenRoutineSection builds the heading and the parameter table from a
 * Routine. FunctionAnchor keeps the function's anchor apart from a documented procedure of the
 * same name. An external function then lists its entry point and module. A found one lists
 * Deterministic, SQL Security when set, and its source. The footnote ends the section.
 */
#include "generate/html/FunctionHtml.h"
#include "generate/html/TypeCell.h"

#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"
#include "generate/html/ProcedureHtml.h"

namespace velloran::generate {

// With a documented procedure of the same name, the anchor gets a prefix: "CALC" becomes "FUNCTION
// CALC"; otherwise the plain name serves.
QString FunctionAnchor(const RenderContext& ctx, const QString& name) {
    return ctx.isDocumented(catalog::Kind::Procedure, name) ? QStringLiteral("FUNCTION ") + name
                                                            : name;
}

void OpenRoutineSection(const RenderContext& ctx, const catalog::Routine& routine,
                        const QString& title, const QString& anchor, QStringList& lines) {
    const catalog::RoutineRow& facts = routine.facts;
    // HeadingOf also receives the argument count.
    const SectionHeading heading =
        HeadingOf(ctx, title, routine.texts, static_cast<int>(routine.arguments.size()));
    OpenSection(lines, heading, anchor);
    std::vector<ParamCells> rows;
    for (const catalog::Parameter& argument : routine.arguments)
        rows.push_back(ParamCellsOf(ctx, argument));
    // A return value adds a last row of the result kind, named "Return", with a blank description.
    if (facts.returns) {
        rows.push_back({ParamKindText(catalog::ptResult), QStringLiteral("Return"),
                        HtmlTypeText(ParamTypeText(*facts.returns), facts.returns->type),
                        descriptions::kBlank});
    }
    AddParamTable(lines, HeaderTopBorder(heading), rows);
}

void RenderFunctionHtml(const RenderContext& ctx, const catalog::Object& object,
                        QStringList& lines) {
    const catalog::Routine& routine = object.as<catalog::Function>().routine;
    const catalog::RoutineRow& facts = routine.facts;
    OpenRoutineSection(ctx, routine, object.shownName(), FunctionAnchor(ctx, object.shownName()),
                       lines);
    // Under an empty argument table (its header row has no lower border) the
    // properties draw the line.
    const QString top =
        routine.arguments.empty() && !facts.returns ? QStringLiteral("1px") : QStringLiteral("0");
    // A function that is neither legacy nor found gets no property table and no source, only its
    // heading, its parameter table and its footnote.
    if (facts.legacy) {
        AddPropertyTable(lines, top,
                         {{QStringLiteral("Entry point"), HtmlName(facts.entryPoint)},
                          {QStringLiteral("Module"), HtmlName(facts.moduleName)}});
    } else if (facts.found) {
        std::vector<Property> properties{
            {QStringLiteral("Deterministic"), YesNo(facts.deterministic)}};
        // The SQL Security row appears only when sqlSecurity is set.
        if (routine.sqlSecurity)
            properties.push_back(
                {QStringLiteral("SQL Security"), SqlSecurityText(routine.sqlSecurity)});
        AddPropertyTable(lines, top, properties);
        AddSourceBlock(lines, QStringLiteral("Source"), facts.source);
    }
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
