/*
 * Writes a package's documentation: a title block with a routine count, a table of every routine
 * with its kind, a link to its section, its signature and description, the header source, and the
 * package footnote, followed by one section per routine. The descriptions output gets the
 * package's section and then each routine's, each closed by a blank line. The SQL output gets a
 * COMMENT ON PACKAGE only when the package has a description. Signature builds the parameter
 * column text that AddRoutinesTable places in each row.
 */
#include "generate/PackageDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/FunctionDoc.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"
#include "generate/ProcedureDoc.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

namespace {

// "(A INTEGER, B VARCHAR(20)) RETURNS (ID INTEGER)", as the header declares it.
QString Signature(const catalog::Routine& routine) {
    QStringList inputs;
    QStringList outputs;
    // Arguments are split by direction: only ptOutput arguments go to the outputs list, and every
    // other direction, including input/output, counts as an input.
    for (const catalog::Parameter& argument : routine.arguments) {
        const QString text = argument.facts.name + QLatin1Char(' ') + ParamTypeText(argument.facts);
        (argument.facts.paramType == catalog::ptOutput ? outputs : inputs) << text;
    }
    QString signature = QLatin1Char('(') + inputs.join(QLatin1String(", ")) + QLatin1Char(')');
    // A declared return type takes precedence, so a function's output arguments are then never
    // shown. For example, input A INTEGER and output ID INTEGER with no returns give "(A INTEGER)
    // RETURNS (ID INTEGER)", and a routine without arguments gives "()".
    if (routine.facts.returns)
        signature += QStringLiteral(" RETURNS ") + ParamTypeText(*routine.facts.returns);
    else if (!outputs.isEmpty())
        signature +=
            QStringLiteral(" RETURNS (") + outputs.join(QLatin1String(", ")) + QLatin1Char(')');
    // HtmlName is applied once to the whole assembled signature, not to each part separately.
    return HtmlName(signature);
}

void AddRoutinesTable(QStringList& lines, const std::vector<catalog::Routine>& routines,
                      const QString& topBorder) {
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
        const catalog::Routine& routine = routines[i];
        // Only the last row gets a 1px bottom border, closing the table frame; earlier rows rely
        // on the next row's 1px top border, so rows must be emitted in order.
        const QString e = i + 1 == routines.size() ? QStringLiteral("1px") : QStringLiteral("0");
        const QString& d = routine.texts.description.text;
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << FormatLine(
            QStringLiteral("<td align=\"center\" class=\"cell\" "
                           "style=\"border-width: 1px 0 %s 1px;\">%s</td>"),
            {e, routine.facts.isFunction ? QStringLiteral("FUNC") : QStringLiteral("PROC")});
        lines << FormatLine(cell, {e, SectionLink(routine.section, routine.facts.name)});
        lines << FormatLine(cell, {e, Signature(routine)});
        lines << FormatLine(
            QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
            {e, descriptions::FormatDescription(d)});
        lines << QStringLiteral("</tr>");
    }
    // The table is closed here unconditionally, so an empty routine list still yields a
    // header-only table.
    lines << QStringLiteral("</table>");
}

}  // namespace

void RenderPackage(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const catalog::Package& package = object.as<catalog::Package>();
    const QString& d = object.texts.description.text;
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON PACKAGE %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const QString note = descriptions::FormatDescription(object.texts.note);
    const QString scope = descriptions::FormatDescription(object.texts.scope);
    AddTitleBlock(out.html,
                  FormatLine(QStringLiteral("%s (%d)"),
                             {TitleName(name), QString::number(package.routines.size())}),
                  descriptions::FormatDescription(d), note, scope);
    // The header cells' top border depends on whether a note or scope was shown above, so it is
    // derived from the same texts given to the title block.
    AddRoutinesTable(out.html, package.routines, HeaderTopBorder(note, scope));
    AddSourceBlock(out.html, QStringLiteral("Header"), package.facts.headerSource);
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    out.descriptions << QString();

    // Routine sections are written only after the package's whole block, footnote included, so the
    // routines table comes before every section it links to.
    for (const catalog::Routine& routine : package.routines) {
        AddRoutineSection(routine, out);
        AddFooterBlock(out.html, descriptions::FormatDescription(routine.texts.footnote));
        out.descriptions << QString();
    }
}

}  // namespace velloran::generate
