#include "generate/html/DomainHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"

namespace velloran::generate {

void RenderDomainHtml(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    AddDomainHeader(lines, HtmlName(object.name),
                    descriptions::FormatDescription(object.texts.description.text),
                    descriptions::FormatDescription(object.texts.note),
                    descriptions::FormatDescription(object.texts.scope));
    const catalog::DomainRow& row = object.as<catalog::Domain>().facts;
    AddDomainRow(lines, row.nullFlag == 1, DomainTypeText(row),
                 StripKeyword(row.validationSource, QStringLiteral("check")),
                 StripKeyword(row.defaultSource, QStringLiteral("default")));
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

void AddDomainHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope) {
    AddTitleBlock(lines, title, description, note, scope);
    const QStringList b = {HeaderTopBorder(note, scope)};
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" width=\"30\" class=\"header\" "
                                       "style=\"border-width: %s 0 0 1px;\">NOT NULL</td>"),
                        b);
    lines << FormatLine(
        QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %s 0 0 1px;\">"
                       "Type</td>"),
        b);
    lines << FormatLine(
        QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %s 0 0 1px;\">"
                       "Check</td>"),
        b);
    lines << FormatLine(
        QStringLiteral("<td class=\"header\" style=\"border-width: %s 1px 0 1px;\">Default</td>"),
        b);
    lines << QStringLiteral("</tr>");
}

void AddDomainRow(QStringList& lines, bool notNull, const QString& typeText,
                  const QString& checkText, const QString& defaultText) {
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" class=\"cell\" "
                                       "style=\"border-width: 1px 0 1px 1px;\">%s</td>"),
                        {MarkOrBlank(notNull)});
    lines << FormatLine(cell, {typeText});
    lines << FormatLine(cell, {checkText.isEmpty() ? descriptions::kBlank : checkText});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">%s</td>"),
        {defaultText.isEmpty() ? descriptions::kBlank : defaultText});
    lines << QStringLiteral("</tr>");
    lines << QStringLiteral("</table>");
}

}  // namespace velloran::generate
