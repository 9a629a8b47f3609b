#include "generate/html/GeneratorHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/html/HtmlWriter.h"

namespace velloran::generate {

void RenderGeneratorHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    const SectionHeading heading = HeadingOf(ctx, object.shownName(), object.texts);
    OpenSection(lines, heading);
    const std::optional<qint64> value = object.as<catalog::Generator>().value;
    const QString b = HeaderTopBorder(heading);
    OpenTable(lines);
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 1px 1px;\">Value</td>"),
                        {b});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: %s 1px 1px 1px;\">%d</td>"),
        {b, value ? QString::number(*value) : descriptions::kBlank});
    lines << QStringLiteral("</tr>");
    CloseTable(lines);
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
