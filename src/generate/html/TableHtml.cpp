#include "generate/html/TableHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/KindBlocks.h"
#include "generate/html/TriggerHtml.h"

#include <QStringBuilder>

#include <array>

namespace velloran::generate {

namespace {

QString IndexKindLetter(int indexType) {
    switch (indexType) {
        case 2:
            return QStringLiteral("P");
        case 1:
            return QStringLiteral("U");
        default:
            return QStringLiteral("N");
    }
}

// The entries of the indices table: "<kind letter><name>=<fields>", the indices first,
// then the foreign keys with links to the tables they reference.
QStringList IndexEntries(const catalog::Relation& relation) {
    QStringList entries;
    for (const catalog::Index& index : relation.indices) {
        QString fields;
        for (const QString& column : index.columns) fields += HtmlName(column) + QLatin1Char(',');
        fields.chop(1);
        entries << FormatLine(QStringLiteral("%s%s=%s"), {IndexKindLetter(index.facts.indexType),
                                                          HtmlName(index.facts.name), fields});
    }
    for (const catalog::ForeignKey& key : relation.foreignKeys) {
        QString links;
        for (const catalog::ForeignKeyColumnRow& column : key.columns) {
            const QString refTable = HtmlName(key.facts.refTableName);
            links += FormatLine(
                QStringLiteral("%s-><a href=#%s>%s</a>.%s<br/>"),
                {HtmlName(column.column), refTable, refTable, HtmlName(column.refColumn)});
        }
        links.chop(5);
        entries << FormatLine(QStringLiteral("F%s=%s"), {HtmlName(key.facts.name), links});
    }
    return entries;
}

QString IndexKindText(const QString& key) {
    const QChar kind = key.isEmpty() ? QChar() : key.at(0).toUpper();
    if (kind == QLatin1Char('U')) return QStringLiteral("Unique");
    if (kind == QLatin1Char('F')) return QStringLiteral("Foreign");
    if (kind == QLatin1Char('P')) return QStringLiteral("Primary Key");
    return QStringLiteral("Secondary");
}

}  // namespace

void RenderTableHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    const catalog::Relation& relation = object.as<catalog::Relation>();
    const bool showDomain = ctx.fdc > 0 && ctx.options.includeDomains;
    const int count = static_cast<int>(relation.columns.size());
    AddFieldsHeader(
        lines, showDomain,
        FormatLine(QStringLiteral("%s (%d)"), {HtmlName(object.name), QString::number(count)}),
        descriptions::FormatDescription(object.texts.description.text),
        descriptions::FormatDescription(object.texts.note),
        descriptions::FormatDescription(object.texts.scope));
    for (int i = 0; i < count; ++i) {
        const catalog::Column& column = relation.columns[i];
        QString domainText;
        if (showDomain) {
            domainText = HtmlName(column.domain);
            if (domainText.isEmpty()) domainText = descriptions::kBlank;
        }
        AddFieldRow(lines, showDomain, column.primaryKey, column.foreignKey, column.unique,
                    (column.facts.attributes & catalog::caAllowNull) == 0,
                    HtmlName(column.facts.name), ColumnTypeText(column.facts), domainText,
                    descriptions::FormatDescription(column.description.text), i == count - 1);
    }
    if (count == 0) lines << QStringLiteral("</table>");

    if (ctx.options.includeIndices) {
        const QStringList entries = IndexEntries(relation);
        if (!entries.isEmpty()) AddIndexTable(lines, entries);
    }
    if (ctx.options.includeSources) {
        AddTableTriggers(lines, ctx, relation.triggers);
        if (relation.viewSource)
            AddSourceBlock(lines, QStringLiteral("Source"), *relation.viewSource);
    }
    AddFooterBlock(lines, descriptions::FormatDescription(object.texts.footnote));
}

void AddFieldsHeader(QStringList& lines, bool showDomain, const QString& title,
                     const QString& description, const QString& note, const QString& scope) {
    AddTitleBlock(lines, title, description, note, scope);
    // Built from their fixed parts: a large run writes a header per table.
    const QString border = HeaderTopBorder(note, scope);
    const auto mark = [&border](const char* caption) -> QString {
        return QLatin1String(
                   "<td align=\"center\" width=\"20\" class=\"header\" "
                   "style=\"border-width: ") %
               border % QLatin1String(" 0 0 1px;\">") % QLatin1String(caption) %
               QLatin1String("</td>");
    };
    const auto wide = [&border](const char* caption) -> QString {
        return QLatin1String("<td width=\"150\" class=\"header\" style=\"border-width: ") % border %
               QLatin1String(" 0 0 1px;\">") % QLatin1String(caption) % QLatin1String("</td>");
    };
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << mark("PK");
    lines << mark("FK");
    lines << mark("UNQ");
    lines << (QLatin1String("<td align=\"center\" width=\"30\" class=\"header\" "
                            "style=\"border-width: ") %
              border % QLatin1String(" 0 0 1px;\">NOT NULL</td>"));
    lines << wide("Field");
    lines << wide("Type");
    if (showDomain) lines << wide("Domain");
    lines << (QLatin1String("<td class=\"header\" style=\"border-width: ") % border %
              QLatin1String(" 1px 0 1px;\">Description</td>"));
    lines << QStringLiteral("</tr>");
}

namespace {

// A field row's cells, built whole from their fixed parts: a large run writes nine of
// them per column, and matching a pattern for each cost more than all the rest of it.
// Index 0 is an inner row, 1 the last one, whose cells close the table's border.
const QString kCellOpen[2] = {
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">"),
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">")};
const QString kLastCellOpen[2] = {
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 0 1px;\">"),
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">")};

// The mark cells, made once, by row and by mark: [last row][marked].
QString MarkCell(bool lastRow, bool mark) {
    static const auto kCells = [] {
        const QString open[2] = {
            QStringLiteral(
                "<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 0 1px;\">"),
            QStringLiteral(
                "<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">")};
        std::array<std::array<QString, 2>, 2> cells;
        for (const bool last : {false, true}) {
            for (const bool marked : {false, true})
                cells[last][marked] = open[last] + MarkOrBlank(marked) + QLatin1String("</td>");
        }
        return cells;
    }();
    return kCells[lastRow][mark];
}

}  // namespace

void AddFieldRow(QStringList& lines, bool showDomain, bool primaryKey, bool foreignKey, bool unique,
                 bool notNull, const QString& name, const QString& typeText,
                 const QString& domainText, const QString& description, bool lastRow) {
    const QString& cellOpen = kCellOpen[lastRow];
    const QLatin1String cellClose("</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << MarkCell(lastRow, primaryKey);
    lines << MarkCell(lastRow, foreignKey);
    lines << MarkCell(lastRow, unique);
    lines << MarkCell(lastRow, notNull);
    lines << (cellOpen % name % cellClose);
    lines << (cellOpen % typeText % cellClose);
    if (showDomain) {
        // Server-generated domains have no block of their own to link to.
        if (domainText.startsWith(QLatin1String("RDB$"))) {
            lines << (cellOpen % domainText % cellClose);
        } else {
            lines << (cellOpen % QLatin1String("<a href=#") % domainText % QLatin1Char('>') %
                      domainText % QLatin1String("</a>") % cellClose);
        }
    }
    lines << (kLastCellOpen[lastRow] % description % cellClose);
    lines << QStringLiteral("</tr>");
    if (lastRow) lines << QStringLiteral("</table>");
}

void AddIndexTable(QStringList& lines, const QStringList& ilx) {
    lines << kTableOpen;
    lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                       "style=\"border-width: 0px 1px 1px 1px;\">Indices (%d)</td>"
                                       "</tr>"),
                        {QString::number(ilx.size())});
    lines << QStringLiteral("</table>");
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    lines << QStringLiteral(
        "<td width=\"80\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Type</td>");
    lines << QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Name</td>");
    lines << QStringLiteral(
        "<td class=\"header\" style=\"border-width: 0 1px 0 1px;\">Fields</td>");
    lines << QStringLiteral("</tr>");
    // The cells built from their fixed parts, as the field rows' are; index 1 is the last row.
    static const QString kCell[2] = {
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">"),
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">")};
    static const QString kLastCell[2] = {
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 0 1px;\">"),
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">")};
    const QLatin1String close("</td>");
    for (int i = 0; i < ilx.size(); ++i) {
        const int last = i == ilx.size() - 1 ? 1 : 0;
        const QString& entry = ilx[i];
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString key = equals >= 0 ? entry.left(equals) : entry;
        const QString value = equals >= 0 ? entry.mid(equals + 1) : QString();
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << (kCell[last] % IndexKindText(key) % close);
        lines << (kCell[last] % TrimBlanks(key.mid(1, 255)) % close);
        lines << (kLastCell[last] % value % close);
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
}

}  // namespace velloran::generate
