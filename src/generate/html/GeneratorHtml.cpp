#include "generate/html/GeneratorHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

void RenderGeneratorHtml(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    AddGeneratorTable(lines, HtmlName(object.name),
                      descriptions::FormatDescription(object.texts.description.text),
                      descriptions::FormatDescription(object.texts.note),
                      descriptions::FormatDescription(object.texts.scope),
                      object.as<catalog::Generator>().value);
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

void AddGeneratorTable(QStringList& lines, const QString& title, const QString& description,
                       const QString& note, const QString& scope, std::optional<qint64> value) {
    AddTitleBlock(lines, title, description, note, scope);
    const QString b = HeaderTopBorder(note, scope);
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 1px 1px;\">Value</td>"),
                        {b});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: %s 1px 1px 1px;\">%d</td>"),
        {b, value ? QString::number(*value) : descriptions::kBlank});
    lines << QStringLiteral("</tr>");
    lines << QStringLiteral("</table>");
}

}  // namespace velloran::generate
