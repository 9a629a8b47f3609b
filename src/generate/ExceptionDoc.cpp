#include "generate/ExceptionDoc.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"

#include <QRegularExpression>

namespace velloran::generate {

void DocumentException(const DocContext& ctx, const QString& name, Outputs& out) {
    const QString d = descriptions::ObjectDescription(ctx.descriptions, ctx.dl,
                                                      descriptions::DescribedKind::Exception, name);
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON EXCEPTION %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const QString note = FormattedValue(ctx, name, QStringLiteral("_Note"));
    const QString scope = FormattedValue(ctx, name, QStringLiteral("_Scope"));
    AddTitleBlock(out.html, TitleName(name), descriptions::FormatDescription(d), note, scope);
    const catalog::ExceptionRow row = ctx.catalog.exception(name);
    // One output line per section line: a line break in the message becomes <br/>.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    const QString message = HtmlName(row.message).replace(kBreak, QStringLiteral("<br/>"));
    AddPropertyTable(out.html, HeaderTopBorder(note, scope),
                     {{QStringLiteral("Message"), message}});
    AddFooterBlock(out.html, FormattedValue(ctx, name, QStringLiteral("_FootNote")));
    out.descriptions << QString();
}

}  // namespace velloran::generate
