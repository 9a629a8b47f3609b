#include "generate/html/ExceptionHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/html/KindBlocks.h"

#include <QRegularExpression>

namespace velloran::generate {

void RenderExceptionHtml(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    const QString note = descriptions::FormatDescription(object.texts.note);
    const QString scope = descriptions::FormatDescription(object.texts.scope);
    AddTitleBlock(lines, TitleName(object.name),
                  descriptions::FormatDescription(object.texts.description.text), note, scope);
    // One output line per section line: a line break in the message becomes <br/>.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    const QString message = HtmlName(object.as<catalog::Exception>().facts.message)
                                .replace(kBreak, QStringLiteral("<br/>"));
    AddPropertyTable(lines, HeaderTopBorder(note, scope), {{QStringLiteral("Message"), message}});
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

}  // namespace velloran::generate
