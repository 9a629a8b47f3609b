#include "generate/TableDoc.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/HtmlFrame.h"
#include "generate/InterfaceCode.h"
#include "generate/KindBlocks.h"
#include "generate/MemberDescription.h"
#include "generate/TriggerDoc.h"

#include <QStringBuilder>

#include <array>

namespace velloran::generate {

namespace {

// The table generator's working lists, filled anew for each table.
struct TableLists {
    QStringList kl;   // primary key columns, as SQL identifiers
    QStringList il;   // columns of unique indices
    QStringList fl;   // referencing columns of foreign keys
    QStringList ilx;  // index entries for the indices table
    QStringList pl;   // property lines of the interface declaration
};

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

void ReadIndices(catalog::CatalogReader& catalog, const QString& table, TableLists& lists) {
    for (const catalog::IndexRow& index : catalog.indices(table)) {
        QString fields;
        for (const QString& column : catalog.indexColumns(index.name, index.tableName)) {
            if (index.indexType == 1) lists.il << column;
            fields += HtmlName(column) + QLatin1Char(',');
        }
        fields.chop(1);
        lists.ilx << FormatLine(QStringLiteral("%s%s=%s"),
                                {IndexKindLetter(index.indexType), HtmlName(index.name), fields});
    }
}

void ReadForeignKeys(catalog::CatalogReader& catalog, const QString& table, TableLists& lists) {
    for (const catalog::ForeignKeyRow& key : catalog.foreignKeys(table)) {
        QString links;
        for (const catalog::ForeignKeyColumnRow& column :
             catalog.foreignKeyColumns(key.name, key.tableName)) {
            lists.fl << column.column;
            const QString refTable = HtmlName(key.refTableName);
            links += FormatLine(
                QStringLiteral("%s-><a href=#%s>%s</a>.%s<br/>"),
                {HtmlName(column.column), refTable, refTable, HtmlName(column.refColumn)});
        }
        links.chop(5);
        lists.ilx << FormatLine(QStringLiteral("F%s=%s"), {HtmlName(key.name), links});
    }
}

QString IndexKindText(const QString& key) {
    const QChar kind = key.isEmpty() ? QChar() : key.at(0).toUpper();
    if (kind == QLatin1Char('U')) return QStringLiteral("Unique");
    if (kind == QLatin1Char('F')) return QStringLiteral("Foreign");
    if (kind == QLatin1Char('P')) return QStringLiteral("Primary Key");
    return QStringLiteral("Secondary");
}

}  // namespace

void DocumentTable(const DocContext& ctx, const QString& name, Outputs& out) {
    TableLists lists;
    lists.kl = ctx.catalog.primaryKeyColumns(name);
    ReadIndices(ctx.catalog, name, lists);
    ReadForeignKeys(ctx.catalog, name, lists);

    const bool showDomain = ctx.fdc > 0 && ctx.options.includeDomains;
    const QString d = descriptions::ObjectDescription(ctx.descriptions, ctx.dl,
                                                      descriptions::DescribedKind::Relation, name);
    const std::vector<catalog::ColumnRow> columns = ctx.catalog.tableColumns(name);
    const int count = static_cast<int>(columns.size());
    AddFieldsHeader(out.html, showDomain,
                    FormatLine(QStringLiteral("%s (%d)"), {HtmlName(name), QString::number(count)}),
                    descriptions::FormatDescription(d),
                    FormattedValue(ctx, name, QStringLiteral("_Note")),
                    FormattedValue(ctx, name, QStringLiteral("_Scope")));
    descriptions::AddTemplateSection(out.descriptions, name, d);
    AddInterfaceOpening(out.code, DatabaseFileBase(ctx.options.databaseField), name);
    // The view's source, read once and only when sources are shown.
    std::optional<std::optional<QString>> viewSource;
    const auto readViewSource = [&]() -> const std::optional<QString>& {
        if (!viewSource) viewSource = ctx.catalog.viewSource(name);
        return *viewSource;
    };
    if (!d.isEmpty()) {
        // Firebird refuses COMMENT ON TABLE for a view, and isql stops the script there.
        const QString format = ctx.catalog.isView(name)
                                   ? QStringLiteral("COMMENT ON VIEW %s IS %s;")
                                   : QStringLiteral("COMMENT ON TABLE %s IS %s;");
        out.sql << FormatLine(format,
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }

    QString tableIdentifier;  // the table's name in the comments, made at the first one
    for (int i = 0; i < count; ++i) {
        const catalog::ColumnRow& column = columns[i];
        QString domainText;
        if (showDomain) {
            domainText = HtmlName(ctx.catalog.columnDomain(name, column.name));
            if (domainText.isEmpty()) domainText = descriptions::kBlank;
        }
        const QString c = MemberDescription(ctx, MemberKind::Column, name, column.name);
        AddFieldRow(out.html, showDomain, catalog::IdentifiersName(lists.kl, column.name),
                    lists.fl.contains(column.name, Qt::CaseSensitive),
                    lists.il.contains(column.name, Qt::CaseSensitive),
                    (column.attributes & catalog::caAllowNull) == 0, HtmlName(column.name),
                    ColumnTypeText(column), domainText, descriptions::FormatDescription(c),
                    i == count - 1);
        AddInterfaceColumn(out.code, lists.pl, column.name, PascalTypeOf(column.dataType));
        out.descriptions << (column.name % QLatin1Char('=') % c);
        if (!c.isEmpty()) {
            if (tableIdentifier.isNull()) tableIdentifier = catalog::SqlIdentifier(name);
            out.sql << (QLatin1String("COMMENT ON COLUMN ") % tableIdentifier % QLatin1Char('.') %
                        catalog::SqlIdentifier(column.name) % QLatin1String(" IS ") %
                        descriptions::QuoteSQLString(c) % QLatin1Char(';'));
        }
    }
    if (count == 0) out.html << QStringLiteral("</table>");
    AddInterfaceClosing(out.code, lists.pl);

    if (!lists.ilx.isEmpty() && ctx.options.includeIndices) {
        // Kept readable for files that carry it; the indices table shows no such text.
        FormattedValue(ctx, name, QStringLiteral("_IndexSection"));
        AddIndexTable(out.html, lists.ilx);
    }
    if (ctx.options.includeSources) {
        AddTableTriggers(out.html, ctx, ctx.catalog.tableTriggers(name));
        if (const std::optional<QString>& source = readViewSource())
            AddSourceBlock(out.html, QStringLiteral("Source"), *source);
    }
    AddFooterBlock(out.html, FormattedValue(ctx, name, QStringLiteral("_FootNote")));
    out.descriptions << QString();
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

QString ColumnTypeText(const catalog::ColumnRow& column) {
    switch (column.dataType) {
        case catalog::dtBCD:
        case catalog::dtFmtBCD:
            return FormatLine(QStringLiteral("%s(%d,%d)"),
                              {column.typeName, QString::number(column.precision),
                               QString::number(column.scale)});
        case catalog::dtAnsiString:
        case catalog::dtWideString:
        case catalog::dtByteString:
            return FormatLine(QStringLiteral("%s(%d)"),
                              {column.typeName, QString::number(column.length)});
        case catalog::dtMemo:
            return column.typeName + QStringLiteral(" (TEXT)");
        default:
            return column.typeName;
    }
}

}  // namespace velloran::generate
