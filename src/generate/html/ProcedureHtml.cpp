#include "generate/html/ProcedureHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"

namespace velloran::generate {

void RenderProcedureHtml(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    const std::vector<catalog::Parameter>& params = object.as<catalog::Procedure>().parameters;
    const int count = static_cast<int>(params.size());
    AddParamsHeader(
        lines,
        FormatLine(QStringLiteral("%s (%d)"), {HtmlName(object.name), QString::number(count)}),
        descriptions::FormatDescription(object.texts.description.text),
        descriptions::FormatDescription(object.texts.note),
        descriptions::FormatDescription(object.texts.scope));
    for (int i = 0; i < count; ++i) {
        const catalog::ParamRow& param = params[i].facts;
        AddParamRow(lines, ParamKindText(param.paramType), HtmlName(param.name),
                    ParamTypeText(param),
                    descriptions::FormatDescription(params[i].description.text), i == count - 1);
    }
    if (count == 0) lines << QStringLiteral("</table>");
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

void AddParamsHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope) {
    AddTitleBlock(lines, title, description, note, scope);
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

}  // namespace velloran::generate
