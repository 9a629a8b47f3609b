/*
 * Renders a stored procedure's section: the heading with its parameter count, the parameter table,
 * the SQL security when set, and the footnote. ParamCellsOf and AddParamTable are shared, so
 * another routine's arguments can be shown in the same table. Rows are built as ParamCells first
 * and only then written, once it is known which row is last.
 */
#include "generate/html/ProcedureHtml.h"
#include "generate/html/TypeCell.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"

namespace velloran::generate {

namespace {

void AddParamsHeader(QStringList& lines, const QString& border) {
    const QStringList b = {border};
    // Header cells draw no bottom border; the first data row's top border closes them. The border
    // argument sets only the tops of the header cells.
    const QString wideHeader = QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: %s 0 0 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">Kind</td>"),
                        b);
    lines << FormatLine(wideHeader, {border, QStringLiteral("Name")});
    lines << FormatLine(wideHeader, {border, QStringLiteral("Type")});
    lines << FormatLine(QStringLiteral("<td class=\"header\" style=\"border-width: %s 1px 0 1px;\">"
                                       "Description</td>"),
                        b);
    lines << QStringLiteral("</tr>");
}

void AddParamRow(QStringList& lines, const ParamCells& row, bool lastRow) {
    // Each row draws its top and left borders, and only the last row also draws the bottom. For
    // two rows, the first gets bottom 0 and the second 1px.
    const QString e = lastRow ? QStringLiteral("1px") : QStringLiteral("0");
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %s 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" class=\"cell\" "
                                       "style=\"border-width: 1px 0 %s 1px;\">%1:s</td>"),
                        {e, row.kind});
    lines << FormatLine(cell, {e, row.name});
    lines << FormatLine(cell, {e, row.type});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
        {e, row.description});
    lines << QStringLiteral("</tr>");
}

}  // namespace

ParamCells ParamCellsOf(const RenderContext& ctx, const catalog::Parameter& parameter) {
    // The name is escaped, the type cell comes from HtmlTypeText with the type's text and code,
    // and the description is formatted with the context's section links.
    return {ParamKindText(parameter.facts.paramType), HtmlName(parameter.facts.name),
            HtmlTypeText(ParamTypeText(parameter.facts), parameter.facts.type),
            DescriptionHtml(ctx, parameter.description)};
}

void AddParamTable(QStringList& lines, const QString& border, const std::vector<ParamCells>& rows) {
    OpenTable(lines);
    AddParamsHeader(lines, border);
    // With no rows only the header row is written, leaving the table without a lower border.
    for (size_t i = 0; i < rows.size(); ++i) AddParamRow(lines, rows[i], i + 1 == rows.size());
    CloseTable(lines);
}

void RenderProcedureHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    const std::vector<catalog::Parameter>& params = object.as<catalog::Procedure>().parameters;
    const SectionHeading heading =
        HeadingOf(ctx, object.shownName(), object.texts, static_cast<int>(params.size()));
    OpenSection(lines, heading);
    std::vector<ParamCells> rows;
    for (const catalog::Parameter& param : params) rows.push_back(ParamCellsOf(ctx, param));
    AddParamTable(lines, HeaderTopBorder(heading), rows);
    // Under an empty parameter table (its header row has no lower border) the properties
    // draw the line.
    const std::optional<bool>& security = object.as<catalog::Procedure>().sqlSecurity;
    if (security) {
        AddPropertyTable(lines, params.empty() ? QStringLiteral("1px") : QStringLiteral("0"),
                         {{QStringLiteral("SQL Security"), SqlSecurityText(security)}});
    }
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
