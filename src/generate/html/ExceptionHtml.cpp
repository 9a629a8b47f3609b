/*
 * Renders an exception as an HTML section: its heading, a one-row property table holding the
 * message, then its footnote.
 */
#include "generate/html/ExceptionHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/RenderContext.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"

#include <QRegularExpression>

namespace velloran::generate {

void RenderExceptionHtml(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    const SectionHeading heading = HeadingOf(ctx, object.shownName(), object.texts);
    OpenSection(lines, heading);
    // One output line per section line: a line break in the message becomes <br/>.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    // HtmlName runs before the replacement, so the added <br/> tags are not passed through it.
    const QString message = HtmlName(object.as<catalog::Exception>().facts.message)
                                .replace(kBreak, QStringLiteral("<br/>"));
    AddPropertyTable(lines, HeaderTopBorder(heading), {{QStringLiteral("Message"), message}});
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
