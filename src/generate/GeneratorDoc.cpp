#include "generate/GeneratorDoc.h"

#include "catalog/Metadata.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/HtmlFrame.h"

namespace velloran::generate {

void DocumentGenerator(const DocContext& ctx, const QString& name, Outputs& out) {
    const QString d = descriptions::ObjectDescription(ctx.descriptions, ctx.dl,
                                                      descriptions::DescribedKind::Generator, name);
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON SEQUENCE %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const QString note = FormattedValue(ctx, name, QStringLiteral("_Note"));
    const QString scope = FormattedValue(ctx, name, QStringLiteral("_Scope"));
    const std::optional<qint64> value = ctx.catalog.generatorValue(name);
    AddGeneratorTable(out.html, HtmlName(name), descriptions::FormatDescription(d), note, scope,
                      value);
    AddFooterBlock(out.html, FormattedValue(ctx, name, QStringLiteral("_FootNote")));
    out.descriptions << QString();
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
