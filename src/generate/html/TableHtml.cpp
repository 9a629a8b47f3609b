/*
 * Renders a table's section. First comes the column table with PK, FK, UNQ and NOT NULL marks,
 * name, type, optional domain and description. Then come the SQL security, and, when the options
 * ask for them, the indices and foreign keys and the checks. Triggers and a view's source follow,
 * and last the footnote. The opening tag of each cell is prebuilt and picked by whether the row is
 * last. Cells draw their top and left borders, and only the last row draws the bottom, so stacked
 * tables share their lines.
 */
#include "generate/html/TableHtml.h"
#include "generate/html/TypeCell.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"
#include "generate/html/TriggerHtml.h"

#include <QStringBuilder>

#include <array>
#include <vector>

namespace velloran::generate {

namespace {

// One row of the indices table, its cells as HTML.
struct IndexEntry {
    QString kind, name, fields;
    // Foreign key entries give only three values, so their description stays this blank.
    QString description = descriptions::kBlank;
};

QString IndexKindText(int indexType, bool partial) {
    // Types other than 2 and 1 show as Secondary, and only type 1 can show as Partial.
    switch (indexType) {
        case 2:
            return QStringLiteral("Primary Key");
        case 1:
            return partial ? QStringLiteral("Partial Unique") : QStringLiteral("Unique");
        default:
            return QStringLiteral("Secondary");
    }
}

// An index's fields cell: its columns, or the expression it is computed by, then a partial
// index's condition and its order and state where they are not the usual ones.
QString IndexFields(const catalog::Index& index) {
    QString fields;
    // Without an expression the columns are joined by commas and no space, so A and B give "A,B".
    // With one, the cell is "COMPUTED BY" and the expression flattened to one line.
    if (index.facts.expression.isEmpty()) {
        QStringList names;
        for (const QString& column : index.columns) names << HtmlName(column);
        fields = names.join(QLatin1Char(','));
    } else {
        fields = QLatin1String("COMPUTED BY ") % HtmlName(OneLine(index.facts.expression));
    }
    // A partial index's condition follows after a space, also flattened to one line.
    if (!index.facts.condition.isEmpty())
        fields += QLatin1Char(' ') % HtmlName(OneLine(index.facts.condition));
    return fields % IndexOrderAndState(index.facts.descending, index.facts.active);
}

// The rows of the indices table: the indices first, then the foreign keys, which link to
// the tables they reference where the run documents them.
std::vector<IndexEntry> IndexEntries(const RenderContext& ctx, const catalog::Relation& relation) {
    std::vector<IndexEntry> entries;
    // Indices keep the catalogue's order and come before every foreign key.
    for (const catalog::Index& index : relation.indices)
        entries.push_back({IndexKindText(index.facts.indexType, !index.facts.condition.isEmpty()),
                           HtmlName(index.facts.name), IndexFields(index),
                           DescriptionHtml(ctx, index.description)});
    for (const catalog::ForeignKey& key : relation.foreignKeys) {
        // The referenced table is resolved once per key. Each column pair shows as
        // COLUMN->TABLE.REFCOLUMN, with TABLE linked when documented. The pairs are joined by
        // <br/>, so a key over two columns takes two lines of one cell.
        const QString refTable =
            SectionReference(ctx, catalog::Kind::Table, key.facts.refTableName);
        QStringList links;
        for (const catalog::ForeignKeyColumnRow& column : key.columns) {
            links << (HtmlName(column.column) % QLatin1String("->") % refTable % QLatin1Char('.') %
                      HtmlName(column.refColumn));
        }
        entries.push_back({QStringLiteral("Foreign"), HtmlName(key.facts.name),
                           links.join(QLatin1String("<br/>"))});
    }
    return entries;
}

// The column table's header row under the table's heading.
void AddFieldsHeader(QStringList& lines, bool showDomain, const QString& border) {
    // Built from their fixed parts: a large run writes a header per table.
    const auto mark = [&border](const char* caption) -> QString {
        // The header cells are joined by QStringBuilder rather than FormatLine, as the fixed parts
        // need no pattern matching.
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
    lines << QStringLiteral("<tr class=\"header\">");
    lines << mark("PK");
    lines << mark("FK");
    lines << mark("UNQ");
    lines << (QLatin1String("<td align=\"center\" width=\"30\" class=\"header\" "
                            "style=\"border-width: ") %
              border % QLatin1String(" 0 0 1px;\">NOT NULL</td>"));
    lines << wide("Field");
    lines << wide("Type");
    // The Domain header cell appears only with showDomain. AddFieldRow gets the same flag, so the
    // rows keep as many cells as the header.
    if (showDomain) lines << wide("Domain");
    lines << (QLatin1String("<td class=\"header\" style=\"border-width: ") % border %
              QLatin1String(" 1px 0 1px;\">Description</td>"));
    lines << QStringLiteral("</tr>");
}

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
    // The four cells are built once, on the first call, from the two openings and MarkOrBlank.
    // Later calls only pick [lastRow][mark].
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

// The domain cell's content: a link to the domain's section where the run documents it.
QString DomainCell(const RenderContext& ctx, const QString& domain) {
    // A column without a domain shows the blank rather than a reference.
    if (domain.isEmpty()) return descriptions::kBlank;
    return SectionReference(ctx, catalog::Kind::Domain, domain);
}

void AddFieldRow(QStringList& lines, const RenderContext& ctx, bool showDomain,
                 const catalog::Column& column, bool lastRow) {
    // lastRow picks the opening that also draws the bottom border.
    const QString& cellOpen = kCellOpen[lastRow];
    const QLatin1String cellClose("</td>");
    lines << QStringLiteral("<tr class=\"cell\">");
    lines << MarkCell(lastRow, column.primaryKey);
    lines << MarkCell(lastRow, column.foreignKey);
    lines << MarkCell(lastRow, column.unique);
    // The NOT NULL mark is set when the caAllowNull bit is clear, so every column that does not
    // allow nulls is marked.
    lines << MarkCell(lastRow, (column.facts.attributes & catalog::caAllowNull) == 0);
    lines << (cellOpen % HtmlName(column.facts.name) % cellClose);
    lines << (cellOpen % HtmlTypeText(ColumnTypeText(column.facts), column.facts.type) % cellClose);
    if (showDomain) lines << (cellOpen % DomainCell(ctx, column.domain) % cellClose);
    // The description cell is the row's last and also draws the right border.
    lines << (kLastCellOpen[lastRow] % DescriptionHtml(ctx, column.description) % cellClose);
    lines << QStringLiteral("</tr>");
}

// Whether a column of descriptions belongs in the indices table: only when an index has one,
// so that tables without index comments look as they always did.
bool AnyIndexDescribed(const catalog::Relation& relation) {
    for (const catalog::Index& index : relation.indices) {
        // The first described index is enough. Foreign keys are not checked, as their entries
        // never carry a description.
        if (!index.description.isEmpty()) return true;
    }
    return false;
}

void AddIndexTable(QStringList& lines, const std::vector<IndexEntry>& entries,
                   bool withDescriptions) {
    OpenTable(lines);
    // The count covers every entry, indices and foreign keys alike. For example, two indices and
    // one foreign key give "Indices (3)".
    lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                       "style=\"border-width: 0px 1px 1px 1px;\">Indices (%d)</td>"
                                       "</tr>"),
                        {QString::number(entries.size())});
    CloseTable(lines);
    // The header row sits in its own table under the subtitle. Its cells draw no bottom border,
    // since the first data row's top draws it.
    OpenTable(lines);
    lines << QStringLiteral("<tr class=\"header\">");
    lines << QStringLiteral(
        "<td width=\"80\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Type</td>");
    lines << QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Name</td>");
    // With descriptions, Fields gives the right border up to the Description column.
    if (withDescriptions) {
        lines << QStringLiteral(
            "<td class=\"header\" style=\"border-width: 0 0 0 1px;\">Fields</td>");
        lines << QStringLiteral(
            "<td class=\"header\" style=\"border-width: 0 1px 0 1px;\">Description</td>");
    } else {
        lines << QStringLiteral(
            "<td class=\"header\" style=\"border-width: 0 1px 0 1px;\">Fields</td>");
    }
    lines << QStringLiteral("</tr>");
    // The cells built from their fixed parts, as the field rows' are; index 1 is the last row.
    static const QString kCell[2] = {
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">"),
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">")};
    static const QString kLastCell[2] = {
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 0 1px;\">"),
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">")};
    const QLatin1String close("</td>");
    for (size_t i = 0; i < entries.size(); ++i) {
        // last is 0 or 1, the index into the cell tables, and is 1 only for the final entry.
        const int last = i + 1 == entries.size() ? 1 : 0;
        const IndexEntry& entry = entries[i];
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << (kCell[last] % entry.kind % close);
        // The name is cut to 255 characters and its blanks are trimmed before it is written.
        lines << (kCell[last] % TrimBlanks(entry.name.left(255)) % close);
        if (withDescriptions) {
            lines << (kCell[last] % entry.fields % close);
            lines << (kLastCell[last] % entry.description % close);
        } else {
            lines << (kLastCell[last] % entry.fields % close);
        }
        lines << QStringLiteral("</tr>");
    }
    CloseTable(lines);
}

// The table of the CHECK constraints, by name, with their sources on one line each.
void AddCheckTable(QStringList& lines, const std::vector<catalog::CheckRow>& checks) {
    OpenTable(lines);
    // Like the indices, the checks get a subtitle with their count in a table of its own, and the
    // header row follows in a second table.
    lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                       "style=\"border-width: 0px 1px 1px 1px;\">Checks (%d)</td>"
                                       "</tr>"),
                        {QString::number(checks.size())});
    CloseTable(lines);
    OpenTable(lines);
    lines << QStringLiteral("<tr class=\"header\">");
    lines << QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Name</td>");
    lines << QStringLiteral(
        "<td class=\"header\" style=\"border-width: 0 1px 0 1px;\">Source</td>");
    lines << QStringLiteral("</tr>");
    for (size_t i = 0; i < checks.size(); ++i) {
        // Only the final check's cells draw the bottom border.
        const QLatin1String bottom(i + 1 == checks.size() ? "1px" : "0");
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << (QLatin1String("<td class=\"cell\" style=\"border-width: 1px 0 ") % bottom %
                  QLatin1String(" 1px;\">") % HtmlName(checks[i].name) % QLatin1String("</td>"));
        // The source is flattened to one line by OneLine, then escaped.
        lines << (QLatin1String("<td class=\"cell\" style=\"border-width: 1px 1px ") % bottom %
                  QLatin1String(" 1px;\">") % HtmlName(OneLine(checks[i].source)) %
                  QLatin1String("</td>"));
        lines << QStringLiteral("</tr>");
    }
    CloseTable(lines);
}

}  // namespace

void RenderTableHtml(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    const catalog::Relation& relation = object.as<catalog::Relation>();
    // The Domain column needs both a positive fdc and the includeDomains option.
    const bool showDomain = ctx.fdc > 0 && ctx.options.includeDomains;
    const size_t count = relation.columns.size();
    const SectionHeading heading =
        HeadingOf(ctx, object.shownName(), object.texts, static_cast<int>(count));
    OpenSection(lines, heading);
    OpenTable(lines);
    AddFieldsHeader(lines, showDomain, HeaderTopBorder(heading));
    // Each row is told whether it is the last, so only that row closes the table's bottom.
    for (size_t i = 0; i < count; ++i)
        AddFieldRow(lines, ctx, showDomain, relation.columns[i], i + 1 == count);
    CloseTable(lines);
    if (relation.sqlSecurity) {
        // With no columns, the column table is just its header row, with no lower border, so the
        // properties table draws the line at 1px. Otherwise it sits at 0 under the last row's
        // bottom.
        AddPropertyTable(lines, count == 0 ? QStringLiteral("1px") : QStringLiteral("0"),
                         {{QStringLiteral("SQL Security"), SqlSecurityText(relation.sqlSecurity)}});
    }

    // Indices and checks are written only with includeIndices. Each table is skipped when empty,
    // so a table never shows "Indices (0)" or "Checks (0)".
    if (ctx.options.includeIndices) {
        const std::vector<IndexEntry> entries = IndexEntries(ctx, relation);
        if (!entries.empty()) AddIndexTable(lines, entries, AnyIndexDescribed(relation));
        if (!relation.checks.empty()) AddCheckTable(lines, relation.checks);
    }
    // Triggers and the source are written only with includeSources. The source block appears only
    // when viewSource holds a value.
    if (ctx.options.includeSources) {
        AddTableTriggers(lines, ctx, relation.triggers);
        if (relation.viewSource)
            AddSourceBlock(lines, QStringLiteral("Source"), *relation.viewSource);
    }
    // The footnote closes the section after every table above it.
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

}  // namespace velloran::generate
