/*
 * Renders a generator's section: its heading, then a table whose first row holds the current
 * value, or "cannot be read" when no value was read. When SequenceOptions reports steps worth
 * showing, rows for the start and the increment follow. The description footnote closes the
 * section.
 */
#include "generate/html/GeneratorHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"

namespace velloran::generate {

void RenderGeneratorHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    const SectionHeading heading = HeadingOf(ctx, object.shownName(), object.texts);
    OpenSection(lines, heading);
    const std::optional<qint64> value = object.as<catalog::Generator>().value;
    // The value row is the first row under the heading, so its top border is 1px only when no note
    // or scope table stands above it.
    const QString b = HeaderTopBorder(heading);
    OpenTable(lines);
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 1px 1px;\">Value</td>"),
                        {b});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: %s 1px 1px 1px;\">%d</td>"),
        {b, value ? QString::number(*value) : QStringLiteral("cannot be read")});
    lines << QStringLiteral("</tr>");
    // Beside the value, where isql -x writes them: a start of 0 and a step of 1 go without.
    const catalog::SequenceSteps& steps = object.as<catalog::Generator>().steps;
    // SequenceOptions decides whether the steps show at all. Once they do, both rows are written,
    // an absent start as 0 and an absent increment as 1. For example, an increment of 5 with no
    // start gives Start With 0 and Increment 5.
    if (!SequenceOptions(steps).isEmpty()) {
        const std::pair<const char*, qint64> rows[] = {{"Start With", steps.start.value_or(0)},
                                                       {"Increment", steps.increment.value_or(1)}};
        for (const auto& [caption, number] : rows) {
            lines << QStringLiteral("<tr class=\"header\">");
            lines << FormatLine(QStringLiteral("<td class=\"header\" "
                                               "style=\"border-width: 0 0 1px 1px;\">%s</td>"),
                                {QLatin1String(caption)});
            lines << FormatLine(
                QStringLiteral("<td class=\"cell\" style=\"border-width: 0 1px 1px 1px;\">%d</td>"),
                {QString::number(number)});
            lines << QStringLiteral("</tr>");
        }
    }
    CloseTable(lines);
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
