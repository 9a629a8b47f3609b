/*
 * Writes one generator's part of three outputs: a descriptions section, an SQL comment when the
 * generator has a description, and an HTML block made of a title block, a one-row value table and
 * a footer. RenderGenerator passes the formatted description, note and scope with the generator's
 * value to AddGeneratorTable, which lays out the HTML.
 */
#include "generate/GeneratorDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

void RenderGenerator(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const QString& d = object.texts.description.text;
    // The descriptions section is added even for an empty description; only the SQL statement
    // below depends on it.
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        // The name goes through SqlIdentifier and the text through QuoteSQLString before
        // FormatLine puts them into the two "%s" slots.
        out.sql << FormatLine(QStringLiteral("COMMENT ON SEQUENCE %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    AddGeneratorTable(out.html, HtmlName(name), descriptions::FormatDescription(d),
                      descriptions::FormatDescription(object.texts.note),
                      descriptions::FormatDescription(object.texts.scope),
                      object.as<catalog::Generator>().value);
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    // The empty line ends this object's section in the descriptions text.
    out.descriptions << QString();
}

void AddGeneratorTable(QStringList& lines, const QString& title, const QString& description,
                       const QString& note, const QString& scope, std::optional<qint64> value) {
    AddTitleBlock(lines, title, description, note, scope);
    // Both cells take this one top border width, worked out from note and scope, so the header
    // cell and the value cell line up.
    const QString b = HeaderTopBorder(note, scope);
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << FormatLine(QStringLiteral("<td width=\"40\" class=\"header\" "
                                       "style=\"border-width: %s 0 1px 1px;\">Value</td>"),
                        {b});
    // FormatLine treats "%d" like "%s", so the number goes in already as text; a value that could
    // not be read shows as kBlank.
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: %s 1px 1px 1px;\">%d</td>"),
        {b, value ? QString::number(*value) : descriptions::kBlank});
    lines << QStringLiteral("</tr>");
    lines << QStringLiteral("</table>");
}

}  // namespace velloran::generate
