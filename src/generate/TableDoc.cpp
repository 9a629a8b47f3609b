/*
 * Renders one table or view into four outputs at once: an HTML block, a descriptions section,
 * COMMENT ON statements and interface code. RenderTable drives the rest. AddFieldsHeader opens the
 * column table, AddFieldRow writes one row per column and closes the table at the last row, and
 * IndexEntries encodes indices and foreign keys as "<kind letter><name>=<fields>" strings that
 * AddIndexTable splits again into type, name and field cells. The header's cells and each row's
 * cells must come in the same order, and both must receive the same showDomain flag.
 * ColumnTypeText supplies each row's type cell.
 */
#include "generate/TableDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/Markup.h"
#include "generate/DocContext.h"
#include "generate/HtmlFrame.h"
#include "generate/InterfaceCode.h"
#include "generate/KindBlocks.h"
#include "generate/RenderContext.h"
#include "generate/TriggerDoc.h"

#include <QStringBuilder>

#include <array>

namespace velloran::generate {

namespace {

// Maps an index type to the letter that starts its entry: 2 gives P, 1 gives U, and any other
// value gives N, which IndexKindText later reads back as "Secondary".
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
        // Each column name is followed by a comma and the last comma is chopped, so columns A and
        // B give "A,B"; with no columns the chop leaves the empty string as it is.
        for (const QString& column : index.columns) fields += HtmlName(column) + QLatin1Char(',');
        fields.chop(1);
        // For example, an index of type 2 named PK_T on column ID gives the entry "PPK_T=ID".
        entries << FormatLine(QStringLiteral("%s%s=%s"), {IndexKindLetter(index.facts.indexType),
                                                          HtmlName(index.facts.name), fields});
    }
    for (const catalog::ForeignKey& key : relation.foreignKeys) {
        QString links;
        for (const catalog::ForeignKeyColumnRow& column : key.columns) {
            // Every referencing column adds one line linking to the referenced table's anchor, so
            // a two-column key shows two lines in its fields cell.
            const QString refTable = HtmlName(key.facts.refTableName);
            links += FormatLine(
                QStringLiteral("%s-><a href=#%s>%s</a>.%s<br/>"),
                {HtmlName(column.column), refTable, refTable, HtmlName(column.refColumn)});
        }
        // chop(5) removes the last "<br/>", so the cell does not end with an empty line.
        links.chop(5);
        // The F prefix is what IndexKindText turns into "Foreign"; foreign keys come after all
        // indices, so they form the last rows of the indices table.
        entries << FormatLine(QStringLiteral("F%s=%s"), {HtmlName(key.facts.name), links});
    }
    return entries;
}

QString IndexKindText(const QString& key) {
    // Only the first character decides the kind, in either letter case; an empty key yields a null
    // QChar that matches no letter and so reads as "Secondary".
    const QChar kind = key.isEmpty() ? QChar() : key.at(0).toUpper();
    if (kind == QLatin1Char('U')) return QStringLiteral("Unique");
    if (kind == QLatin1Char('F')) return QStringLiteral("Foreign");
    if (kind == QLatin1Char('P')) return QStringLiteral("Primary Key");
    return QStringLiteral("Secondary");
}

}  // namespace

// The object must hold a catalog::Relation for as<>() to succeed. The title carries the column
// count, so a table T with 3 columns is titled "T (3)".
void RenderTable(const RenderContext& ctx, const catalog::Object& object, Outputs& out) {
    const QString& name = object.name;
    const catalog::Relation& relation = object.as<catalog::Relation>();
    // The Domain column appears only when ctx.fdc is positive and domains are requested; the same
    // flag goes to the header and to every row, which keeps their cells aligned.
    const bool showDomain = ctx.fdc > 0 && ctx.options.includeDomains;
    const QString& d = object.texts.description.text;
    const int count = static_cast<int>(relation.columns.size());
    AddFieldsHeader(out.html, showDomain,
                    FormatLine(QStringLiteral("%s (%d)"), {HtmlName(name), QString::number(count)}),
                    descriptions::FormatDescription(d),
                    descriptions::FormatDescription(object.texts.note),
                    descriptions::FormatDescription(object.texts.scope));
    // The section opens with the table's description; the column lines follow it, and the empty
    // line written at the end closes it.
    descriptions::AddTemplateSection(out.descriptions, name, d);
    QStringList properties;  // the property lines of the interface declaration
    // The interface is opened before the column loop. Each column then adds its getter and setter
    // to out.code, while its property line is collected in properties for AddInterfaceClosing to
    // write after them.
    AddInterfaceOpening(out.code, DatabaseFileBase(ctx.options.databaseField), name);
    if (!d.isEmpty()) {
        // Firebird refuses COMMENT ON TABLE for a view, and isql stops the script there.
        const QString format = relation.isView ? QStringLiteral("COMMENT ON VIEW %s IS %s;")
                                               : QStringLiteral("COMMENT ON TABLE %s IS %s;");
        out.sql << FormatLine(format,
                              {catalog::SqlIdentifier(name), descriptions::QuoteSQLString(d)});
    }

    QString tableIdentifier;  // the table's name in the comments, made at the first one
    for (int i = 0; i < count; ++i) {
        const catalog::Column& column = relation.columns[i];
        QString domainText;
        if (showDomain) {
            domainText = HtmlName(column.domain);
            // An empty domain becomes descriptions::kBlank, so the Domain cell is never written
            // empty.
            if (domainText.isEmpty()) domainText = descriptions::kBlank;
        }
        const QString& c = column.description.text;
        // NOT NULL is marked when the column's attributes lack caAllowNull. The test i == count -
        // 1 tells the last row to draw the bottom border and close the table.
        AddFieldRow(out.html, showDomain, column.primaryKey, column.foreignKey, column.unique,
                    (column.facts.attributes & catalog::caAllowNull) == 0,
                    HtmlName(column.facts.name), ColumnTypeText(column.facts), domainText,
                    descriptions::FormatDescription(c), i == count - 1);
        AddInterfaceColumn(out.code, properties, column.facts.name,
                           PascalTypeOf(column.facts.dataType));
        // Every column gets a "name=description" line, even when its description is empty, so the
        // section lists all columns.
        out.descriptions << (column.facts.name % QLatin1Char('=') % c);
        // Only described columns get a COMMENT ON COLUMN. The quoted table name is made at the
        // first such column and then reused; it stays null when no column is described.
        if (!c.isEmpty()) {
            if (tableIdentifier.isNull()) tableIdentifier = catalog::SqlIdentifier(name);
            out.sql << (QLatin1String("COMMENT ON COLUMN ") % tableIdentifier % QLatin1Char('.') %
                        catalog::SqlIdentifier(column.facts.name) % QLatin1String(" IS ") %
                        descriptions::QuoteSQLString(c) % QLatin1Char(';'));
        }
    }
    // With no columns, no row has closed the table that AddFieldsHeader opened, so it is closed
    // here.
    if (count == 0) out.html << QStringLiteral("</table>");
    AddInterfaceClosing(out.code, properties);

    if (ctx.options.includeIndices) {
        const QStringList entries = IndexEntries(relation);
        // AddIndexTable expects at least one entry, so a table without indices or foreign keys
        // gets no indices table at all.
        if (!entries.isEmpty()) AddIndexTable(out.html, entries);
    }
    if (ctx.options.includeSources) {
        AddTableTriggers(out.html, ctx, relation.triggers);
        // The view's source, when the relation carries one, is placed after the triggers.
        if (relation.viewSource)
            AddSourceBlock(out.html, QStringLiteral("Source"), *relation.viewSource);
    }
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    // This empty line ends the table's descriptions section.
    out.descriptions << QString();
}

void AddFieldsHeader(QStringList& lines, bool showDomain, const QString& title,
                     const QString& description, const QString& note, const QString& scope) {
    // The title block comes first. The table opened below is left open, and the caller must either
    // add rows with AddFieldRow or close it itself.
    AddTitleBlock(lines, title, description, note, scope);
    // Built from their fixed parts: a large run writes a header per table.
    const QString border = HeaderTopBorder(note, scope);
    // Mark columns are centred and 20 pixels wide; the NOT NULL column below is 30 pixels wide
    // because its caption is longer.
    const auto mark = [&border](const char* caption) -> QString {
        return QLatin1String(
                   "<td align=\"center\" width=\"20\" class=\"header\" "
                   "style=\"border-width: ") %
               border % QLatin1String(" 0 0 1px;\">") % QLatin1String(caption) %
               QLatin1String("</td>");
    };
    // Field, Type and Domain cells are 150 pixels wide and have only a left border.
    const auto wide = [&border](const char* caption) -> QString {
        return QLatin1String("<td width=\"150\" class=\"header\" style=\"border-width: ") % border %
               QLatin1String(" 0 0 1px;\">") % QLatin1String(caption) % QLatin1String("</td>");
    };
    lines << kTableOpen;
    lines << QStringLiteral("<tr class=\"header\">");
    // The cell order PK, FK, UNQ, NOT NULL, Field, Type, optional Domain, Description must match
    // AddFieldRow's order.
    lines << mark("PK");
    lines << mark("FK");
    lines << mark("UNQ");
    lines << (QLatin1String("<td align=\"center\" width=\"30\" class=\"header\" "
                            "style=\"border-width: ") %
              border % QLatin1String(" 0 0 1px;\">NOT NULL</td>"));
    lines << wide("Field");
    lines << wide("Type");
    if (showDomain) lines << wide("Domain");
    // Only the Description cell has a right border, so it must stay last, as the rows'
    // kLastCellOpen cell does.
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
// Used only for the Description cell, which adds the right border to close the table's side.
const QString kLastCellOpen[2] = {
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 0 1px;\">"),
    QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">")};

// The mark cells, made once, by row and by mark: [last row][marked].
QString MarkCell(bool lastRow, bool mark) {
    // The four cells are built once, on the first call, and every later call only looks them up.
    // The bool arguments index the arrays directly, with false as 0 and true as 1.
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
    // lastRow selects the opening tags that draw a bottom border.
    const QString& cellOpen = kCellOpen[lastRow];
    const QLatin1String cellClose("</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    // The four mark cells follow the header's order: PK, FK, UNQ, NOT NULL.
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
            // Other domains link to the anchor named after them, so domain D_NAME gives <a
            // href=#D_NAME>D_NAME</a>.
            lines << (cellOpen % QLatin1String("<a href=#") % domainText % QLatin1Char('>') %
                      domainText % QLatin1String("</a>") % cellClose);
        }
    }
    lines << (kLastCellOpen[lastRow] % description % cellClose);
    lines << QStringLiteral("</tr>");
    // This closes the table that AddFieldsHeader opened, so exactly one row per table must be
    // flagged as last.
    if (lastRow) lines << QStringLiteral("</table>");
}

// Writes two tables: a one-row subtitle that shows the entry count, then a header and one row per
// entry.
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
        // Only the last entry's cells get the bottom border.
        const int last = i == ilx.size() - 1 ? 1 : 0;
        const QString& entry = ilx[i];
        // The entry is split at its first "="; without one, the whole entry is the key and the
        // fields cell is empty.
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString key = equals >= 0 ? entry.left(equals) : entry;
        const QString value = equals >= 0 ? entry.mid(equals + 1) : QString();
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << (kCell[last] % IndexKindText(key) % close);
        // mid(1, 255) drops the kind letter and keeps at most 255 characters of the name, so the
        // entry "PPK_T" shows PK_T.
        lines << (kCell[last] % TrimBlanks(key.mid(1, 255)) % close);
        lines << (kLastCell[last] % value % close);
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
}

// Adds the size in parentheses according to the data type. For example, typeName NUMERIC with
// precision 15 and scale 2 gives NUMERIC(15,2), and a string type of length 40 gives its name
// followed by (40).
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
            // Memo columns keep their type name, marked as text.
            return column.typeName + QStringLiteral(" (TEXT)");
        default:
            return column.typeName;
    }
}

}  // namespace velloran::generate
