/*
 * Writes a stored procedure's documentation and supplies the parameter-table helpers used by other
 * routine renderers. RenderProcedure emits the descriptions section and COMMENT ON statements,
 * then a title block and a parameter table built by AddParamsHeader, followed by one AddParamRow
 * per parameter. AddParamsHeader opens the table and AddParamRow closes it on its last row, so
 * callers pass lastRow once, at the end, or close the table themselves. ParamKindText and
 * ParamTypeText turn a parameter's direction and data type into the Kind and Type column texts.
 */
#include "generate/ProcedureDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

void RenderProcedure(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const QString& d = object.texts.description.text;
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON PROCEDURE %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const std::vector<catalog::Parameter>& params = object.as<catalog::Procedure>().parameters;
    const int count = static_cast<int>(params.size());
    AddParamsHeader(
        out.html, FormatLine(QStringLiteral("%s (%d)"), {HtmlName(name), QString::number(count)}),
        descriptions::FormatDescription(d), descriptions::FormatDescription(object.texts.note),
        descriptions::FormatDescription(object.texts.scope));
    // Each parameter is written to the descriptions output as NAME=description even when the
    // description is empty, so the section lists every parameter. A COMMENT ON PARAMETER is added
    // only for a non-empty description.
    for (int i = 0; i < count; ++i) {
        const catalog::ParamRow& param = params[i].facts;
        const QString& c = params[i].description.text;
        // lastRow is true only for the final index, which makes that row draw the bottom border
        // and close the table.
        AddParamRow(out.html, ParamKindText(param.paramType), HtmlName(param.name),
                    ParamTypeText(param), descriptions::FormatDescription(c), i == count - 1);
        out.descriptions << FormatLine(QStringLiteral("%s=%s"), {param.name, c});
        if (!c.isEmpty()) {
            out.sql << FormatLine(QStringLiteral("COMMENT ON PARAMETER %s.%s IS %s;"),
                                  {catalog::SqlIdentifier(name), catalog::SqlIdentifier(param.name),
                                   descriptions::QuoteSQLString(c)});
        }
    }
    // With no parameters AddParamRow never runs, so the table opened by AddParamsHeader is closed
    // here, leaving a header-only table.
    if (count == 0) out.html << QStringLiteral("</table>");
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    out.descriptions << QString();
}

void AddParamsHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope) {
    AddTitleBlock(lines, title, description, note, scope);
    // Every header cell's top border comes from HeaderTopBorder, computed from the same note and
    // scope passed to the title block above.
    const QStringList b = {HeaderTopBorder(note, scope)};
    const QString wideHeader = QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: %s 0 0 1px;\">%s</td>");
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">Kind</td>"),
                        b);
    lines << FormatLine(wideHeader, {b[0], QStringLiteral("Name")});
    lines << FormatLine(wideHeader, {b[0], QStringLiteral("Type")});
    lines << FormatLine(QStringLiteral("<td class=\"header\" style=\"border-width: %s 1px 0 1px;\">"
                                       "Description</td>"),
                        b);
    lines << QStringLiteral("</tr>");
}

void AddParamRow(QStringList& lines, const QString& kindText, const QString& name,
                 const QString& typeText, const QString& description, bool lastRow) {
    // A row gets a bottom border only when it is last, closing the frame; inner rows share the
    // following row's top border.
    const QString e = lastRow ? QStringLiteral("1px") : QStringLiteral("0");
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %s 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" class=\"cell\" "
                                       "style=\"border-width: 1px 0 %s 1px;\">%1:s</td>"),
                        {e, kindText});
    lines << FormatLine(cell, {e, name});
    lines << FormatLine(cell, {e, typeText});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
        {e, description});
    lines << QStringLiteral("</tr>");
    if (lastRow) lines << QStringLiteral("</table>");
}

QString ParamKindText(int paramType) {
    switch (paramType) {
        case catalog::ptInput:
            return QStringLiteral("IN");
        case catalog::ptOutput:
            return QStringLiteral("OUT");
        case catalog::ptInputOutput:
            return QStringLiteral("IN/OUT");
        case catalog::ptResult:
            return QStringLiteral("RES");
        default:
            // An unknown direction yields an empty Kind cell.
            return QString();
    }
}

QString ParamTypeText(const catalog::ParamRow& param) {
    switch (param.dataType) {
        // BCD types show precision and scale; for example, type name NUMERIC with precision 18 and
        // scale 4 gives NUMERIC(18,4).
        case catalog::dtBCD:
            return FormatLine(
                QStringLiteral("%s(%d,%d)"),
                {param.typeName, QString::number(param.precision), QString::number(param.scale)});
        // String types show their length; for example, VARCHAR with length 20 gives VARCHAR(20).
        case catalog::dtAnsiString:
        case catalog::dtWideString:
        case catalog::dtByteString:
            return FormatLine(QStringLiteral("%s(%d)"),
                              {param.typeName, QString::number(param.length)});
        case catalog::dtMemo:
            return param.typeName + QStringLiteral(" (TEXT)");
        // Any other data type is shown by its bare type name.
        default:
            return param.typeName;
    }
}

}  // namespace velloran::generate
