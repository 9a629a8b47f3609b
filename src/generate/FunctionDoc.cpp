#include "generate/FunctionDoc.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"
#include "generate/ProcedureDoc.h"

namespace velloran::generate {

QString RoutineIdentifier(const catalog::RoutineRow& routine) {
    const QString name = catalog::SqlIdentifier(routine.name);
    return routine.packageName.isEmpty()
               ? name
               : catalog::SqlIdentifier(routine.packageName) + QLatin1Char('.') + name;
}

void AddRoutineSection(const DocContext& ctx, const QString& section,
                       const catalog::RoutineRow& routine, Outputs& out) {
    const descriptions::DescribedKind kind = routine.packageName.isEmpty()
                                                 ? descriptions::DescribedKind::Function
                                                 : descriptions::DescribedKind::PackagedRoutine;
    const QString d = descriptions::ObjectDescription(ctx.descriptions, ctx.dl, kind, section);
    descriptions::AddTemplateSection(out.descriptions, section, d);
    const QString kindWord =
        routine.isFunction ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
    const QString identifier = RoutineIdentifier(routine);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON %s %s IS %s;"),
                              {kindWord, identifier, descriptions::QuoteSQLString(d)});
    }
    const int count = static_cast<int>(routine.arguments.size());
    const int rows = count + (routine.returns ? 1 : 0);
    AddParamsHeader(
        out.html,
        FormatLine(QStringLiteral("%s (%d)"), {TitleName(section), QString::number(count)}),
        descriptions::FormatDescription(d), FormattedValue(ctx, section, QStringLiteral("_Note")),
        FormattedValue(ctx, section, QStringLiteral("_Scope")));
    for (int i = 0; i < count; ++i) {
        const catalog::ArgumentRow& argument = routine.arguments[i];
        const QString c = ArgumentDescription(ctx, section, argument);
        AddParamRow(out.html, ParamKindText(argument.param.paramType),
                    HtmlName(argument.param.name), ParamTypeText(argument.param),
                    descriptions::FormatDescription(c), i == rows - 1);
        // An external function's arguments have no names to write or comment on.
        if (routine.legacy) continue;
        out.descriptions << FormatLine(QStringLiteral("%s=%s"), {argument.param.name, c});
        if (!c.isEmpty()) {
            out.sql << FormatLine(
                QStringLiteral("COMMENT ON %s PARAMETER %s.%s IS %s;"),
                {kindWord, identifier, catalog::SqlIdentifier(argument.param.name),
                 descriptions::QuoteSQLString(c)});
        }
    }
    if (routine.returns) {
        AddParamRow(out.html, ParamKindText(catalog::ptResult), QStringLiteral("Return"),
                    ParamTypeText(*routine.returns), descriptions::kBlank, true);
    }
    if (rows == 0) out.html << QStringLiteral("</table>");
}

void DocumentFunction(const DocContext& ctx, const QString& name, Outputs& out) {
    const catalog::RoutineRow routine = ctx.catalog.routine(QString(), name, true);
    AddRoutineSection(ctx, name, routine, out);
    // Under an empty argument table (its header row has no lower border) the
    // properties draw the line.
    const QString top =
        routine.arguments.empty() && !routine.returns ? QStringLiteral("1px") : QStringLiteral("0");
    if (routine.legacy) {
        AddPropertyTable(out.html, top,
                         {{QStringLiteral("Entry point"), HtmlName(routine.entryPoint)},
                          {QStringLiteral("Module"), HtmlName(routine.moduleName)}});
    } else if (routine.found) {
        AddPropertyTable(out.html, top,
                         {{QStringLiteral("Deterministic"), YesNo(routine.deterministic)}});
        AddSourceBlock(out.html, QStringLiteral("Source"), routine.source);
    }
    AddFooterBlock(out.html, FormattedValue(ctx, name, QStringLiteral("_FootNote")));
    out.descriptions << QString();
}

}  // namespace velloran::generate
