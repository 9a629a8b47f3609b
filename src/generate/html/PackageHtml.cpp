/*
 * Renders a package's section: a table of its routines, each linked to its own section, the SQL
 * security when set, and the header's source. After that section closes, each routine gets its own
 * section, opened by OpenRoutineSection and closed with the routine's footnote. The routine's
 * section string serves as both the title and the anchor, which is what the links in the table
 * point at. The heading's count is the number of routines.
 */
#include "generate/html/PackageHtml.h"

#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/FunctionHtml.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"
#include "generate/html/ProcedureHtml.h"

namespace velloran::generate {

namespace {

// "(A INTEGER, B VARCHAR(20)) RETURNS (ID INTEGER)", as the header declares it.
QString Signature(const catalog::Routine& routine) {
    // Arguments are split by paramType: only ptOutput goes to the outputs, and every other type
    // goes to the inputs.
    QStringList inputs;
    QStringList outputs;
    for (const catalog::Parameter& argument : routine.arguments) {
        const QString text = argument.facts.name + QLatin1Char(' ') + ParamTypeText(argument.facts);
        (argument.facts.paramType == catalog::ptOutput ? outputs : inputs) << text;
    }
    QString signature = QLatin1Char('(') + inputs.join(QLatin1String(", ")) + QLatin1Char(')');
    // A function's return type wins, and its outputs are not listed then. A routine with outputs
    // and no return type gets RETURNS (...). One with neither ends at the parenthesis, for example
    // "()" for no arguments.
    if (routine.facts.returns)
        signature += QStringLiteral(" RETURNS ") + ParamTypeText(*routine.facts.returns);
    else if (!outputs.isEmpty())
        signature +=
            QStringLiteral(" RETURNS (") + outputs.join(QLatin1String(", ")) + QLatin1Char(')');
    // Names and type texts are joined as plain text, so the whole signature is escaped once, here.
    return HtmlName(signature);
}

void AddRoutinesTable(QStringList& lines, const RenderContext& ctx,
                      const std::vector<catalog::Routine>& routines, const QString& topBorder) {
    const QStringList b = {topBorder};
    OpenTable(lines);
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
        const catalog::Routine& routine = routines[i];
        // Each row draws its top and left borders, and only the last row draws the bottom that
        // closes the table.
        const QString e = i + 1 == routines.size() ? QStringLiteral("1px") : QStringLiteral("0");
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << FormatLine(
            QStringLiteral("<td align=\"center\" class=\"cell\" "
                           "style=\"border-width: 1px 0 %s 1px;\">%s</td>"),
            {e, routine.facts.isFunction ? QStringLiteral("FUNC") : QStringLiteral("PROC")});
        // The routine's section follows in this block, so the link always leads somewhere.
        lines << FormatLine(cell, {e, HtmlLink(routine.section, routine.facts.name)});
        lines << FormatLine(cell, {e, Signature(routine)});
        lines << FormatLine(
            QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
            {e, DescriptionHtml(ctx, routine.texts.description)});
        lines << QStringLiteral("</tr>");
    }
    CloseTable(lines);
}

}  // namespace

void RenderPackageHtml(const RenderContext& ctx, const catalog::Object& object,
                       QStringList& lines) {
    const catalog::Package& package = object.as<catalog::Package>();
    const SectionHeading heading =
        HeadingOf(ctx, object.shownName(), object.texts, static_cast<int>(package.routines.size()));
    OpenSection(lines, heading);
    AddRoutinesTable(lines, ctx, package.routines, HeaderTopBorder(heading));
    if (package.sqlSecurity) {
        // This table stands right under the routines table, whose last row has drawn the line, so
        // its top border is 0.
        AddPropertyTable(lines, QStringLiteral("0"),
                         {{QStringLiteral("SQL Security"), SqlSecurityText(package.sqlSecurity)}});
    }
    AddSourceBlock(lines, QStringLiteral("Header"), package.facts.headerSource);
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
    // Nothing is added between opening and closing, so each routine's section holds its heading
    // and argument table, then its footnote.
    for (const catalog::Routine& routine : package.routines) {
        OpenRoutineSection(ctx, routine, routine.section, routine.section, lines);
        CloseSection(lines, MarkupHtml(ctx, routine.texts.footnote));
    }
}

}  // namespace velloran::generate
