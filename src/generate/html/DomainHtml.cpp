/*
 * Renders a domain as an HTML section: its heading, then a table with a header row and one data
 * row showing the NOT NULL mark, type, check and default. The header cells' top border comes from
 * the heading through HeaderTopBorder. The check and default come from the stored source, passed
 * through StripKeyword with "check" or "default" and then HtmlName; when empty, they show
 * descriptions::kBlank. The footnote closes the section.
 */
#include "generate/html/DomainHtml.h"
#include "generate/html/TypeCell.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"

namespace velloran::generate {

namespace {

// The domain table's header row under the domain's heading.
void AddDomainHeader(QStringList& lines, const QString& border) {
    // FormatLine takes its values as a list; every header cell fills its %s with this same top
    // width.
    const QStringList b = {border};
    lines << QStringLiteral("<tr class=\"header\">");
    // Widths run top, right, bottom, left; only the last cell has a right border, so neighbouring
    // cells share one dividing line.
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

// The one data row.
void AddDomainRow(QStringList& lines, bool notNull, const QString& typeText,
                  const QString& checkText, const QString& defaultText) {
    // The pattern shared by the middle cells: no right border, as the next cell's left border
    // divides them.
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" class=\"cell\" "
                                       "style=\"border-width: 1px 0 1px 1px;\">%s</td>"),
                        {MarkOrBlank(notNull)});
    lines << FormatLine(cell, {typeText});
    // An empty check shows kBlank rather than an empty cell.
    lines << FormatLine(cell, {checkText.isEmpty() ? descriptions::kBlank : checkText});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">%s</td>"),
        {defaultText.isEmpty() ? descriptions::kBlank : defaultText});
    lines << QStringLiteral("</tr>");
}

}  // namespace

void RenderDomainHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    const SectionHeading heading = HeadingOf(ctx, object.shownName(), object.texts);
    OpenSection(lines, heading);
    const catalog::DomainRow& row = object.as<catalog::Domain>().facts;
    OpenTable(lines);
    AddDomainHeader(lines, HeaderTopBorder(heading));
    // Only a nullFlag of exactly 1 counts as NOT NULL; any other value leaves the cell blank.
    AddDomainRow(lines, row.nullFlag == 1, HtmlTypeText(DomainTypeText(row), row.type),
                 HtmlName(StripKeyword(row.validationSource, QStringLiteral("check"))),
                 HtmlName(StripKeyword(row.defaultSource, QStringLiteral("default"))));
    CloseTable(lines);
    // The footnote, rendered as markup, closes the section.
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
