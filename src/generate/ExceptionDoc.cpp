/*
 * Renders one exception. It writes a descriptions section and, when a description exists, a
 * COMMENT ON EXCEPTION statement. It then writes the HTML title, a one-row property table holding
 * the message, and the footer. It ends with the empty descriptions line that separates sections.
 */
#include "generate/ExceptionDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"
#include "generate/RenderContext.h"

#include <QRegularExpression>

namespace velloran::generate {

void RenderException(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const QString& d = object.texts.description.text;
    // The section is written even for an empty description, so the template lists every exception.
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON EXCEPTION %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const QString note = descriptions::FormatDescription(object.texts.note);
    const QString scope = descriptions::FormatDescription(object.texts.scope);
    AddTitleBlock(out.html, TitleName(name), descriptions::FormatDescription(d), note, scope);
    // One output line per section line: a line break in the message becomes <br/>.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    // HtmlName escapes the message before the breaks are replaced, so the inserted <br/> stays
    // markup. CR LF is tried first, so "a\r\nb" becomes "a<br/>b" with one break rather than two.
    const QString message = HtmlName(object.as<catalog::Exception>().facts.message)
                                .replace(kBreak, QStringLiteral("<br/>"));
    AddPropertyTable(out.html, HeaderTopBorder(note, scope),
                     {{QStringLiteral("Message"), message}});
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    out.descriptions << QString();
}

}  // namespace velloran::generate
