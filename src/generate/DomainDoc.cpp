/*
 * Renders one domain into the HTML, descriptions and SQL outputs. AddDomainHeader writes the title
 * and the header row. AddDomainRow then writes the single data row and closes the table, so these
 * two calls must follow each other with nothing in between. DomainTypeText and StripKeyword turn
 * the catalogue's domain facts into the cell texts.
 */
#include "generate/DomainDoc.h"

#include "catalog/FieldTypes.h"
#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

void RenderDomain(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const QString& d = object.texts.description.text;
    AddDomainHeader(out.html, HtmlName(name), descriptions::FormatDescription(d),
                    descriptions::FormatDescription(object.texts.note),
                    descriptions::FormatDescription(object.texts.scope));
    // The descriptions section is written even when d is empty, so every domain gets a template
    // entry. The SQL comment is written only when there is text.
    descriptions::AddTemplateSection(out.descriptions, name, d);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON DOMAIN %s IS %s;"),
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }
    const catalog::DomainRow& row = object.as<catalog::Domain>().facts;
    // Only a nullFlag of exactly 1 marks the NOT NULL cell; any other value leaves it blank.
    AddDomainRow(out.html, row.nullFlag == 1, DomainTypeText(row),
                 StripKeyword(row.validationSource, QStringLiteral("check")),
                 StripKeyword(row.defaultSource, QStringLiteral("default")));
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    // The empty line ends this domain's descriptions section.
    out.descriptions << QString();
}

void AddDomainHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope) {
    AddTitleBlock(lines, title, description, note, scope);
    // The top border is computed once from note and scope and used by all four header cells.
    const QStringList b = {HeaderTopBorder(note, scope)};
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    // border-width reads top, right, bottom, left. Each cell draws its own left border and only
    // the last cell, Default, adds a right one, so neighbouring cells never draw a double line.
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

void AddDomainRow(QStringList& lines, bool notNull, const QString& typeText,
                  const QString& checkText, const QString& defaultText) {
    // Inner cells draw top, bottom and left borders; the Default cell below adds the right edge.
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">%s</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << FormatLine(QStringLiteral("<td align=\"center\" class=\"cell\" "
                                       "style=\"border-width: 1px 0 1px 1px;\">%s</td>"),
                        {MarkOrBlank(notNull)});
    lines << FormatLine(cell, {typeText});
    // Empty check or default text becomes descriptions::kBlank, so the cell is never empty.
    lines << FormatLine(cell, {checkText.isEmpty() ? descriptions::kBlank : checkText});
    lines << FormatLine(
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">%s</td>"),
        {defaultText.isEmpty() ? descriptions::kBlank : defaultText});
    lines << QStringLiteral("</tr>");
    // Closes the table opened in AddDomainHeader, which leaves exactly one data row.
    lines << QStringLiteral("</table>");
}

QString DomainTypeText(const catalog::DomainRow& row) {
    using namespace catalog;
    // A row the catalogue did not find, like any code that is not listed, gives an empty type
    // text.
    if (!row.found) return QString();
    switch (row.fieldType) {
        case kFieldSmallint:
            return QStringLiteral("SMALLINT");
        case kFieldInteger:
            return QStringLiteral("INTEGER");
        case kFieldQuad:
            return QStringLiteral("QUAD");
        case kFieldFloat:
            return QStringLiteral("FLOAT");
        case kFieldDate:
            return QStringLiteral("DATE");
        case kFieldTime:
            return QStringLiteral("TIME");
        case kFieldChar:
            // CHAR and VARCHAR show fieldLength; for example, a fieldLength of 20 gives
            // "CHAR(20)".
            return FormatLine(QStringLiteral("CHAR(%d)"), {QString::number(row.fieldLength)});
        case kFieldInt64:
            return QStringLiteral("BIGINT");
        case kFieldBoolean:
            return QStringLiteral("BOOLEAN");
        case kFieldDecFloat16:
            return QStringLiteral("DECFLOAT(16)");
        case kFieldDecFloat34:
            return QStringLiteral("DECFLOAT(34)");
        // Like BIGINT, the storage type also of NUMERIC/DECIMAL domains of its range.
        case kFieldInt128:
            return QStringLiteral("INT128");
        case kFieldDouble:
            return QStringLiteral("DOUBLE PRECISION");
        case kFieldTimeTz:
            return QStringLiteral("TIME WITH TIME ZONE");
        case kFieldTimestampTz:
            return QStringLiteral("TIMESTAMP WITH TIME ZONE");
        case kFieldTimestamp:
            return QStringLiteral("TIMESTAMP");
        case kFieldVarchar:
            return FormatLine(QStringLiteral("VARCHAR(%d)"), {QString::number(row.fieldLength)});
        case kFieldCstring:
            return QStringLiteral("CSTRING");
        case kFieldBlobId:
            return QStringLiteral("BLOB_ID");
        case kFieldBlob:
            // A blob names its sub type number; for example, a subType of 1 gives "BLOB SUB_TYPE
            // 1".
            return FormatLine(QStringLiteral("BLOB SUB_TYPE %d"), {QString::number(row.subType)});
        default:
            return QString();
    }
}

// Removes only the first occurrence of the keyword, case-insensitively, and then trims the blanks.
// For example, "CHECK (VALUE > 0)" with "check" gives "(VALUE > 0)", and "DEFAULT 0" with
// "default" gives "0".
QString StripKeyword(const QString& source, const QString& keyword) {
    QString text = source;
    const int at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at >= 0) text.remove(at, keyword.size());
    return TrimBlanks(text);
}

}  // namespace velloran::generate
