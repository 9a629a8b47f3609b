#include "generate/PackageDoc.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/FunctionDoc.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"
#include "generate/ProcedureDoc.h"

namespace velloran::generate {

namespace {

// "(A INTEGER, B VARCHAR(20)) RETURNS (ID INTEGER)", as the header declares it.
QString Signature(const catalog::RoutineRow& routine) {
    QStringList inputs;
    QStringList outputs;
    for (const catalog::ArgumentRow& argument : routine.arguments) {
        const QString text = argument.param.name + QLatin1Char(' ') + ParamTypeText(argument.param);
        (argument.param.paramType == catalog::ptOutput ? outputs : inputs) << text;
    }
    QString signature = QLatin1Char('(') + inputs.join(QLatin1String(", ")) + QLatin1Char(')');
    if (routine.returns)
        signature += QStringLiteral(" RETURNS ") + ParamTypeText(*routine.returns);
    else if (!outputs.isEmpty())
        signature +=
            QStringLiteral(" RETURNS (") + outputs.join(QLatin1String(", ")) + QLatin1Char(')');
    return HtmlName(signature);
}

void AddRoutinesTable(QStringList& lines, const DocContext& ctx, const QString& package,
                      const std::vector<catalog::RoutineRow>& routines, const QString& topBorder) {
    const QStringList b = {topBorder};
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">Kind</td>"),
                        b);
    lines << FormatLine(QStringLiteral("<td width=\"150\" class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">Name</td>"),
                        b);
    lines << FormatLine(QStringLiteral("<td class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">Parameters</td>"),
                        b);
    lines << FormatLine(QStringLiteral("<td class=\"header\" style=\"border-width: %s 1px 0 1px;\">"
                                       "Description</td>"),
                        b);
    lines << QStringLiteral("</tr>");
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %s 1px;\">%s</td>");
    for (size_t i = 0; i < routines.size(); ++i) {
        const catalog::RoutineRow& routine = routines[i];
        const QString e = i + 1 == routines.size() ? QStringLiteral("1px") : QStringLiteral("0");
        const QString section = package + QLatin1Char('.') + routine.name;
        const QString d = descriptions::ObjectDescription(
            ctx.descriptions, ctx.dl, descriptions::DescribedKind::PackagedRoutine, section);
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << FormatLine(
            QStringLiteral("<td align=\"center\" class=\"cell\" "
                           "style=\"border-width: 1px 0 %s 1px;\">%s</td>"),
            {e, routine.isFunction ? QStringLiteral("FUNC") : QStringLiteral("PROC")});
        lines << FormatLine(cell, {e, SectionLink(section, routine.name)});
        lines << FormatLine(cell, {e, Signature(routine)});
        lines << FormatLine(
            QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
            {e, descriptions::FormatDescription(d)});
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
}

}  // namespace

void DocumentPackage(const DocContext& ctx, const QString& name, Outputs& out) {
    const QString d = descriptions::ObjectDescription(ctx.descriptions, ctx.dl,
                                                      descriptions::DescribedKind::Package, name);
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON PACKAGE %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const catalog::PackageRow package = ctx.catalog.package(name);
    std::vector<catalog::RoutineRow> routines;
    for (const catalog::PackagedRoutine& routine : package.routines)
        routines.push_back(ctx.catalog.routine(name, routine.name, routine.isFunction));

    const QString note = FormattedValue(ctx, name, QStringLiteral("_Note"));
    const QString scope = FormattedValue(ctx, name, QStringLiteral("_Scope"));
    AddTitleBlock(
        out.html,
        FormatLine(QStringLiteral("%s (%d)"), {TitleName(name), QString::number(routines.size())}),
        descriptions::FormatDescription(d), note, scope);
    AddRoutinesTable(out.html, ctx, name, routines, HeaderTopBorder(note, scope));
    AddSourceBlock(out.html, QStringLiteral("Header"), package.headerSource);
    AddFooterBlock(out.html, FormattedValue(ctx, name, QStringLiteral("_FootNote")));
    out.descriptions << QString();

    for (const catalog::RoutineRow& routine : routines) {
        const QString section = name + QLatin1Char('.') + routine.name;
        AddRoutineSection(ctx, section, routine, out);
        AddFooterBlock(out.html, FormattedValue(ctx, section, QStringLiteral("_FootNote")));
        out.descriptions << QString();
    }
}

}  // namespace velloran::generate
