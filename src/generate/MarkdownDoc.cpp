/*
 * Renders a SchemaModel as Markdown files: a README that groups every object by kind, with a
 * summary column, a description and an overall diagram, and one page for each object in its kind's
 * folder. Description markup becomes escaped text that links to the pages of objects the model
 * documents, through "../" from pages and from the root in the README. MermaidDiagram draws the
 * relations of tables as an ER diagram. RenderMarkdown builds the README on the calling thread and
 * splits the object pages into ranges over several threads; each of them only reads the shared
 * model.
 */
#include "generate/MarkdownDoc.h"

#include "catalog/Metadata.h"
#include "descriptions/Markup.h"
#include "generate/TypeTexts.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <future>
#include <system_error>
#include <thread>

namespace velloran::generate {

namespace {

const QString& Folder(ObjectKind kind) {
    return catalog::FactsOf(kind).folder;
}

const QString& Title(ObjectKind kind) {
    return catalog::FactsOf(kind).title;
}

// The path is relative to the output root; links put toRoot in front of it. The file name comes
// from MarkdownFileName.
QString PagePath(const ObjectModel& o) {
    return Folder(o.kind) + QLatin1Char('/') + MarkdownFileName(o.name) + QStringLiteral(".md");
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber();
}

// Escapes one character and takes the whole text so the rules for "_" and CR can look at its
// neighbours.
QString EscapeChar(const QString& text, int i) {
    const QChar c = text.at(i);
    static const QString kAlways = QStringLiteral("\\`*[]<>|#~&$!");
    if (kAlways.contains(c)) return QStringLiteral("\\") + c;
    // "A_B" keeps its underscore, while "_A" and "A_" get "\_", because only there could the
    // underscore start or end emphasis.
    if (c == QLatin1Char('_')) {
        // Between letters or digits "_" cannot open or close emphasis.
        const bool inWord = i > 0 && i + 1 < text.size() && IsWordChar(text.at(i - 1)) &&
                            IsWordChar(text.at(i + 1));
        return inWord ? QString(c) : QStringLiteral("\\_");
    }
    // CR LF is one line break.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        return QString();
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return QStringLiteral("<br>");
    // A tab becomes one space.
    if (c == QLatin1Char('\t')) return QStringLiteral(" ");
    return c;
}

// Lines that begin like a list item or a heading underline read as text.
QString GuardLineStart(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar first = text.at(0);
    if (first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('='))
        return QLatin1Char('\\') + text;
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit()) ++digits;
    if (digits > 0 && digits < text.size() &&
        (text.at(digits) == QLatin1Char('.') || text.at(digits) == QLatin1Char(')')))
        return text.left(digits) + QLatin1Char('\\') + text.mid(digits);
    return text;
}

// Renders description markup (descriptions/Markup.h): its text escaped, line breaks as
// "<br>", a link to the object's page when it is documented, else its name.
QString Description(const SchemaModel& model, const QString& markup, const QString& toRoot) {
    QString out;
    for (const descriptions::MarkupPiece& piece : descriptions::MarkupPieces(markup)) {
        const ObjectModel* target = piece.isLink() ? model.find(piece.text) : nullptr;
        out += target ? QStringLiteral("[%1](%2%3)")
                            .arg(MarkdownEscape(piece.text), toRoot, PagePath(*target))
                      : MarkdownEscape(piece.text);
    }
    return out;
}

QString Mark(bool on) {
    // Returns a check mark for a set flag and an empty cell otherwise.
    return on ? QStringLiteral("✓") : QString();
}

QString Row(const QStringList& cells) {
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// The rule row gets one "---" for each header cell, and the trailing empty line ends the table so
// the next block does not join it.
void AddTable(QStringList& lines, const QStringList& header, const std::vector<QStringList>& rows) {
    lines << Row(header);
    QStringList rule;
    for (int i = 0; i < header.size(); ++i) rule << QStringLiteral("---");
    lines << Row(rule);
    for (const QStringList& row : rows) lines << Row(row);
    lines << QString();
}

QString Link(const ObjectModel& o, const QString& toRoot) {
    return QStringLiteral("[%1](%2%3)").arg(MarkdownEscape(o.name), toRoot, PagePath(o));
}

// A name linked to its page when the model documents it.
QString MaybeLink(const SchemaModel& model, ObjectKind kind, const QString& name,
                  const QString& toRoot) {
    const ObjectModel* target = model.find(kind, name);
    return target ? Link(*target, toRoot) : MarkdownEscape(name);
}

QString Names(const QStringList& names) {
    QStringList escaped;
    for (const QString& name : names) escaped << MarkdownEscape(name);
    return escaped.join(QStringLiteral(", "));
}

// Description, note and scope: what the HTML's title block shows under the title.
void AddDescriptionBlock(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    // The description begins a paragraph of its own and so goes through GuardLineStart; the note
    // and the scope start with a bold label, which already keeps them from reading as a list or
    // heading.
    if (!o.description.isEmpty())
        lines << GuardLineStart(Description(model, o.description.text, QStringLiteral("../")))
              << QString();
    if (!o.note.isEmpty())
        lines << QStringLiteral("**Note:** ") + Description(model, o.note, QStringLiteral("../"))
              << QString();
    if (!o.scope.isEmpty())
        lines << QStringLiteral("**Scope:** ") + Description(model, o.scope, QStringLiteral("../"))
              << QString();
}

void AddHeading(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    lines << QStringLiteral("# %1 %2").arg(Title(o.kind), MarkdownEscape(o.name)) << QString();
    // Pages lie one folder below the README, hence "../".
    lines << QStringLiteral("[Back to %1](../README.md)").arg(MarkdownEscape(model.database.name))
          << QString();
    AddDescriptionBlock(lines, model, o);
}

void AddFootnote(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    // The sections before this one end with an empty line, so the "---" reads as a rule and not as
    // the underline of a heading.
    if (o.footnote.isEmpty()) return;
    lines << QStringLiteral("---") << QString()
          << GuardLineStart(Description(model, o.footnote, QStringLiteral("../"))) << QString();
}

QString StateText(bool active) {
    return active ? QStringLiteral("active") : QStringLiteral("inactive");
}

QString YesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A fenced block of SQL under a subtitle; the fence is longer than any run of
// backticks in the text. Nothing when the text is blank.
void AddSource(QStringList& lines, const QString& subtitle, const QString& text) {
    // Line ends are made LF, trailing white space is removed from each line and empty lines are
    // dropped at both ends; a text left with no lines adds nothing.
    QStringList source = QString(text)
                             .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                             .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                             .split(QLatin1Char('\n'));
    for (QString& line : source) {
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    }
    while (!source.isEmpty() && source.first().isEmpty()) source.removeFirst();
    while (!source.isEmpty() && source.last().isEmpty()) source.removeLast();
    if (source.isEmpty()) return;
    // The longest run of backticks is counted in the text as given. Text that holds "```" gets a
    // fence of four backticks, and text with none gets three.
    int longest = 0, run = 0;
    for (const QChar c : text) {
        run = c == QLatin1Char('`') ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(std::max(3, longest + 1), QLatin1Char('`'));
    lines << subtitle << QString() << fence + QStringLiteral("sql") << source << fence << QString();
}

// The relations section: the diagram, or a note where Mermaid would draw an error box in
// its place, as it does for a text longer than its maxTextSize.
void AddRelations(QStringList& lines, const QString& diagram) {
    lines << QStringLiteral("## Relations") << QString();
    // Mermaid measures the text with its closing line end.
    if (diagram.size() + 1 > kMermaidMaxText) {
        lines << QStringLiteral("The diagram is left out: its %1 characters are more than the "
                                "%2 that Mermaid draws.")
                     .arg(diagram.size())
                     .arg(kMermaidMaxText)
              << QString();
        return;
    }
    lines << QStringLiteral("```mermaid") << diagram << QStringLiteral("```") << QString();
}

QString Cell(const SchemaModel& model, const Described& d) {
    return Description(model, d.text, QStringLiteral("../"));
}

// The list holds the table first, then the tables its keys reference, then the tables that
// reference it. Each table appears once, so a self-reference or a table that both references and
// is referenced adds no second entry; a referenced table the model lacks is skipped.
std::vector<const ObjectModel*> Neighbours(const SchemaModel& model, const ObjectModel& table) {
    std::vector<const ObjectModel*> list{&table};
    auto add = [&](const ObjectModel* o) {
        if (o && std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
    };
    for (const ForeignKeyModel& key : table.foreignKeys)
        add(model.find(ObjectKind::Table, key.refTable));
    for (const ObjectModel* other : model.referencing(table.name)) add(other);
    return list;
}

void AddTablePage(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    lines << QStringLiteral("## Columns (%1)").arg(o.columns.size()) << QString();
    std::vector<QStringList> rows;
    for (const ColumnModel& c : o.columns) {
        rows.push_back({MarkdownEscape(c.name), MarkdownEscape(c.type),
                        c.domain.isEmpty()
                            ? QString()
                            : MaybeLink(model, ObjectKind::Domain, c.domain, QStringLiteral("../")),
                        Mark(c.primaryKey), Mark(c.foreignKey), Mark(c.unique), Mark(c.notNull),
                        Cell(model, c.description)});
    }
    AddTable(lines,
             {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Domain"),
              QStringLiteral("PK"), QStringLiteral("FK"), QStringLiteral("UNQ"),
              QStringLiteral("NOT NULL"), QStringLiteral("Description")},
             rows);
    if (!o.indices.empty()) {
        lines << QStringLiteral("## Indices (%1)").arg(o.indices.size()) << QString();
        rows.clear();
        // A column of descriptions only when an index has one, as the HTML does.
        const bool described =
            std::any_of(o.indices.begin(), o.indices.end(),
                        [](const IndexModel& i) { return !i.description.isEmpty(); });
        for (const IndexModel& i : o.indices) {
            // An expression index shows "COMPUTED BY" with its expression, any other index its
            // column list; a condition follows either one.
            QString columns = i.expression.isEmpty() ? Names(i.columns)
                                                     : QStringLiteral("COMPUTED BY ") +
                                                           MarkdownEscape(OneLine(i.expression));
            if (!i.condition.isEmpty())
                columns += QLatin1Char(' ') + MarkdownEscape(OneLine(i.condition));
            // A unique index that has a condition is labelled "partial unique" instead of its
            // stored kind.
            const bool partialUnique = i.kind == QLatin1String("unique") && !i.condition.isEmpty();
            rows.push_back(
                {partialUnique ? QStringLiteral("partial unique") : MarkdownEscape(i.kind),
                 MarkdownEscape(i.name), columns + IndexOrderAndState(i.descending, i.active)});
            if (described) rows.back() << Cell(model, i.description);
        }
        QStringList header = {QStringLiteral("Kind"), QStringLiteral("Name"),
                              QStringLiteral("Columns")};
        if (described) header << QStringLiteral("Description");
        AddTable(lines, header, rows);
    }
    if (!o.checks.empty()) {
        lines << QStringLiteral("## Checks (%1)").arg(o.checks.size()) << QString();
        rows.clear();
        for (const CheckModel& c : o.checks)
            rows.push_back({MarkdownEscape(c.name), MarkdownEscape(OneLine(c.source))});
        AddTable(lines, {QStringLiteral("Name"), QStringLiteral("Source")}, rows);
    }
    if (!o.foreignKeys.empty()) {
        lines << QStringLiteral("## Foreign Keys (%1)").arg(o.foreignKeys.size()) << QString();
        rows.clear();
        for (const ForeignKeyModel& k : o.foreignKeys) {
            rows.push_back({MarkdownEscape(k.name), Names(k.columns),
                            MaybeLink(model, ObjectKind::Table, k.refTable, QStringLiteral("../")),
                            Names(k.refColumns)});
        }
        AddTable(lines,
                 {QStringLiteral("Name"), QStringLiteral("Columns"), QStringLiteral("References"),
                  QStringLiteral("Referenced Columns")},
                 rows);
    }
    if (!o.triggers.empty()) {
        lines << QStringLiteral("## Triggers (%1)").arg(o.triggers.size()) << QString();
        rows.clear();
        for (const TableTriggerModel& t : o.triggers) {
            rows.push_back({MaybeLink(model, ObjectKind::Trigger, t.name, QStringLiteral("../")),
                            MarkdownEscape(t.fires), QString::number(t.position),
                            StateText(t.active)});
        }
        AddTable(lines,
                 {QStringLiteral("Name"), QStringLiteral("Fires"), QStringLiteral("Position"),
                  QStringLiteral("State")},
                 rows);
    }
    // The table is passed as the detailed one, so it shows all its columns while its neighbours
    // show only key columns.
    AddRelations(lines, MermaidDiagram(model, Neighbours(model, o), &o));
}

// The parameters of a procedure or function; a function's return type last, as the
// HTML shows it. subtitle: the heading level and words before the count.
void AddParameters(QStringList& lines, const SchemaModel& model, const ObjectModel& o,
                   const QString& subtitle) {
    // The count is of the parameters only; the return row added below is not counted.
    lines << QStringLiteral("%1 (%2)").arg(subtitle).arg(o.parameters.size()) << QString();
    std::vector<QStringList> rows;
    for (const ParameterModel& p : o.parameters) {
        rows.push_back({MarkdownEscape(p.direction), MarkdownEscape(p.name), MarkdownEscape(p.type),
                        Cell(model, p.description)});
    }
    if (!o.returns.isEmpty())
        rows.push_back({QStringLiteral("RES"), QStringLiteral("Return"), MarkdownEscape(o.returns),
                        QString()});
    AddTable(lines,
             {QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Type"),
              QStringLiteral("Description")},
             rows);
}

void AddProcedurePage(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    AddParameters(lines, model, o, QStringLiteral("## Parameters"));
}

void AddTriggerPage(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    // The target links to the table when o.table is set; otherwise o.target appears as escaped
    // text.
    const QString target =
        o.table.isEmpty() ? MarkdownEscape(o.target)
                          : MaybeLink(model, ObjectKind::Table, o.table, QStringLiteral("../"));
    AddTable(lines,
             {QStringLiteral("For"), QStringLiteral("Fires"), QStringLiteral("Position"),
              QStringLiteral("State")},
             {{target, MarkdownEscape(o.fires), QString::number(o.position), StateText(o.active)}});
    AddSource(lines, QStringLiteral("## Source"), o.source);
}

void AddFunctionPage(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    AddParameters(lines, model, o, QStringLiteral("## Parameters"));
    // An external function shows its entry point and module, any other function whether it is
    // deterministic.
    if (o.external) {
        AddTable(lines, {QStringLiteral("Entry point"), QStringLiteral("Module")},
                 {{MarkdownEscape(o.entryPoint), MarkdownEscape(o.module)}});
    } else {
        AddTable(lines, {QStringLiteral("Deterministic")}, {{YesNo(o.deterministic)}});
    }
    AddSource(lines, QStringLiteral("## Source"), o.source);
}

// "(A INTEGER, B VARCHAR(20)) RETURNS (ID INTEGER)", as the package header declares it.
QString Signature(const ObjectModel& routine) {
    QStringList inputs, outputs;
    for (const ParameterModel& p : routine.parameters)
        (p.direction == QLatin1String("OUT") ? outputs : inputs)
            << p.name + QLatin1Char(' ') + p.type;
    QString signature = QLatin1Char('(') + inputs.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!routine.returns.isEmpty())
        signature += QStringLiteral(" RETURNS ") + routine.returns;
    else if (!outputs.isEmpty())
        signature +=
            QStringLiteral(" RETURNS (") + outputs.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The signature is escaped as a whole, since it sits in a table cell.
    return MarkdownEscape(signature);
}

QString RoutineTitle(const ObjectModel& routine) {
    return routine.kind == ObjectKind::Function ? QStringLiteral("Function")
                                                : QStringLiteral("Procedure");
}

// The package page has a summary table, the header source, then for each routine a "##" section
// with its description block, a "###" parameter table and, if present, its footnote without a
// rule.
void AddPackagePage(QStringList& lines, const SchemaModel& model, const ObjectModel& o) {
    lines << QStringLiteral("## Routines (%1)").arg(o.routines.size()) << QString();
    std::vector<QStringList> rows;
    for (const ObjectModel& r : o.routines) {
        rows.push_back(
            {r.kind == ObjectKind::Function ? QStringLiteral("FUNC") : QStringLiteral("PROC"),
             MarkdownEscape(r.name), Signature(r), Cell(model, r.description)});
    }
    AddTable(lines,
             {QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Parameters"),
              QStringLiteral("Description")},
             rows);
    AddSource(lines, QStringLiteral("## Header"), o.source);
    for (const ObjectModel& r : o.routines) {
        lines << QStringLiteral("## %1 %2").arg(RoutineTitle(r), MarkdownEscape(r.name))
              << QString();
        AddDescriptionBlock(lines, model, r);
        AddParameters(lines, model, r, QStringLiteral("### Parameters"));
        if (!r.footnote.isEmpty())
            lines << GuardLineStart(Description(model, r.footnote, QStringLiteral("../")))
                  << QString();
    }
}

void AddExceptionPage(QStringList& lines, const ObjectModel& o) {
    AddTable(lines, {QStringLiteral("Message")}, {{MarkdownEscape(o.message)}});
}

void AddDomainPage(QStringList& lines, const ObjectModel& o) {
    AddTable(lines,
             {QStringLiteral("NOT NULL"), QStringLiteral("Type"), QStringLiteral("Check"),
              QStringLiteral("Default")},
             {{Mark(o.notNull), MarkdownEscape(o.type), MarkdownEscape(o.check),
               MarkdownEscape(o.defaultValue)}});
}

void AddGeneratorPage(QStringList& lines, const ObjectModel& o) {
    const QString value = o.value ? QString::number(*o.value) : QStringLiteral("cannot be read");
    // When SequenceOptions gives nothing for start and increment, only the value is shown;
    // otherwise a missing start shows as 0 and a missing increment as 1.
    if (SequenceOptions({o.start, o.increment}).isEmpty()) {
        AddTable(lines, {QStringLiteral("Value")}, {{value}});
        return;
    }
    AddTable(
        lines, {QStringLiteral("Value"), QStringLiteral("Start With"), QStringLiteral("Increment")},
        {{value, QString::number(o.start.value_or(0)), QString::number(o.increment.value_or(1))}});
}

// A page is its heading, an optional SQL Security line, the kind's own section and the footnote.
// Trailing empty lines are dropped, and the file ends with exactly one newline.
QString ObjectPage(const SchemaModel& model, const ObjectModel& o) {
    QStringList lines;
    AddHeading(lines, model, o);
    if (!o.sqlSecurity.isEmpty())
        lines << QStringLiteral("SQL Security: ") + o.sqlSecurity << QString();
    switch (o.kind) {
        case ObjectKind::Domain:
            AddDomainPage(lines, o);
            break;
        case ObjectKind::Table:
            AddTablePage(lines, model, o);
            break;
        case ObjectKind::Procedure:
            AddProcedurePage(lines, model, o);
            break;
        case ObjectKind::Generator:
            AddGeneratorPage(lines, o);
            break;
        case ObjectKind::Trigger:
            AddTriggerPage(lines, model, o);
            break;
        case ObjectKind::Function:
            AddFunctionPage(lines, model, o);
            break;
        case ObjectKind::Package:
            AddPackagePage(lines, model, o);
            break;
        case ObjectKind::Exception:
            AddExceptionPage(lines, o);
            break;
    }
    AddFootnote(lines, model, o);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Supplies the middle README column; SummaryHeader gives the header for the same kind, and the two
// switches must cover the same kinds.
QString KindSummary(const ObjectModel& o) {
    switch (o.kind) {
        case ObjectKind::Domain:
            return MarkdownEscape(o.type);
        case ObjectKind::Table:
            return QString::number(o.columns.size());
        case ObjectKind::Procedure:
            return QString::number(o.parameters.size());
        case ObjectKind::Generator:
            return o.value ? QString::number(*o.value) : QStringLiteral("cannot be read");
        case ObjectKind::Trigger:
            return MarkdownEscape(o.fires);
        case ObjectKind::Function:
            return MarkdownEscape(o.returns);
        case ObjectKind::Package:
            return QString::number(o.routines.size());
        case ObjectKind::Exception:
            return MarkdownEscape(o.message);
    }
    return QString();
}

QString SummaryHeader(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return QStringLiteral("Type");
        case ObjectKind::Table:
            return QStringLiteral("Columns");
        case ObjectKind::Procedure:
            return QStringLiteral("Parameters");
        case ObjectKind::Generator:
            return QStringLiteral("Value");
        case ObjectKind::Trigger:
            return QStringLiteral("Fires");
        case ObjectKind::Function:
            return QStringLiteral("Returns");
        case ObjectKind::Package:
            return QStringLiteral("Routines");
        case ObjectKind::Exception:
            return QStringLiteral("Message");
    }
    return QString();
}

// The README sits at the root, so its links use an empty toRoot; a fact is listed only when it is
// positive or not empty.
QString Readme(const SchemaModel& model) {
    const DatabaseFacts& db = model.database;
    QStringList lines;
    lines << QStringLiteral("# %1").arg(MarkdownEscape(db.name)) << QString();
    if (!db.description.isEmpty())
        lines << Description(model, db.description.text, QString()) << QString();
    std::vector<QStringList> facts;
    if (db.dialect > 0)
        facts.push_back({QStringLiteral("SQL Dialect"), QString::number(db.dialect)});
    if (!db.charset.isEmpty())
        facts.push_back({QStringLiteral("Charset"), MarkdownEscape(db.charset)});
    if (!db.ods.isEmpty()) facts.push_back({QStringLiteral("ODS"), MarkdownEscape(db.ods)});
    if (db.pageSize > 0)
        facts.push_back({QStringLiteral("Page Size"), QStringLiteral("%1 B").arg(db.pageSize)});
    if (!db.sqlSecurity.isEmpty())
        facts.push_back({QStringLiteral("Default SQL Security"), db.sqlSecurity});
    if (!facts.empty()) AddTable(lines, {QStringLiteral("Fact"), QStringLiteral("Value")}, facts);

    std::vector<const ObjectModel*> tables;
    // Each kind's pass scans every object, so objects are grouped by kind in kAllKinds order and
    // keep the model's order inside a group; a kind with no objects gets no section.
    for (const ObjectKind kind : kAllKinds) {
        std::vector<QStringList> rows;
        for (const ObjectModel& o : model.objects) {
            if (o.kind != kind) continue;
            if (kind == ObjectKind::Table) tables.push_back(&o);
            rows.push_back({Link(o, QString()), KindSummary(o),
                            Description(model, o.description.text, QString())});
        }
        if (rows.empty()) continue;
        lines << QStringLiteral("## %1 (%2)").arg(catalog::GroupWord(kind)).arg(rows.size())
              << QString();
        AddTable(lines,
                 {QStringLiteral("Name"), SummaryHeader(kind), QStringLiteral("Description")},
                 rows);
    }
    if (!tables.empty()) {
        // The overall diagram has no detailed table, so every table shows only its key columns.
        AddRelations(lines, MermaidDiagram(model, tables, nullptr));
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// --- Mermaid ---

bool IsMermaidIdChar(QChar c, bool first) {
    // Only ASCII letters, digits and "_" count, and a digit may not come first.
    const ushort u = c.unicode();
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
    return first ? letter : letter || (u >= '0' && u <= '9');
}

// Every other character becomes "_", and a word that is empty or starts with a digit gets a
// leading "_": "2nd Col" becomes "_2nd_Col". allowParens keeps the parentheses of types such as
// "VARCHAR(20)".
QString MermaidWord(const QString& text, bool allowParens) {
    QString word;
    for (const QChar c : text) {
        const bool paren = allowParens && (c == QLatin1Char('(') || c == QLatin1Char(')'));
        word += IsMermaidIdChar(c, false) || paren ? c : QChar(QLatin1Char('_'));
    }
    if (word.isEmpty() || !IsMermaidIdChar(word.at(0), true)) word.prepend(QLatin1Char('_'));
    return word;
}

// Quoted text for a label. Mermaid's quoted entity names take no '"', '%' or '\\', and it
// reads "%%" as a comment and "#...;" as an entity code, so everything but letters, digits
// and a few plain marks goes in as a numeric entity code ("#37;"), which Mermaid shows as
// the character. The four characters Mermaid codes its entities with are coded too, and
// a line break is a blank: a label is one line.
QString MermaidString(const QString& text) {
    QString s;
    s.reserve(text.size() + 2);
    s += QLatin1Char('"');
    // toUcs4 joins surrogate pairs, so each step handles a whole code point.
    const QList<uint> points = text.toUcs4();
    for (const uint u : points) {
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                           (u >= '0' && u <= '9') || QByteArrayView(" _-.,()$").contains(char(u));
        const bool coder = u == 0xFB02 || u == 0xB0 || u == 0xB6 || u == 0xDF;
        if (u < 0x80 && plain) {
            s += QChar(char16_t(u));
        } else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
            s += QLatin1Char(' ');
        } else if (u < 0x80 || coder || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) {
            s += QStringLiteral("#%1;").arg(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        } else {
            // Any other non-ASCII character is copied as it is.
            s += QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
        }
    }
    return s + QLatin1Char('"');
}

}  // namespace

QString MermaidDiagram(const SchemaModel& model, const std::vector<const ObjectModel*>& tables,
                       const ObjectModel* detailed) {
    // Entity ids are plain words with a prefix, since Mermaid reads some names ("ONE",
    // "TO...") as its own keywords; the real name is the entity's label. A number
    // keeps ids apart that the plain words would join.
    QHash<const ObjectModel*, QString> ids;
    QSet<QString> used;
    QStringList lines{QStringLiteral("erDiagram")};
    for (const ObjectModel* t : tables) {
        const QString base = QStringLiteral("t_") + MermaidWord(t->name, false);
        QString id = base;
        // The test uses lower case, so names that differ only in case, or that map to the same
        // word, get numbered ids: "t_A_B" and then "t_A_B_2".
        for (int n = 2; used.contains(id.toLower()); ++n)
            id = base + QLatin1Char('_') + QString::number(n);
        used.insert(id.toLower());
        ids.insert(t, id);
        const QString head = id + QLatin1Char('[') + MermaidString(t->name) + QLatin1Char(']');
        QStringList attributes;
        for (const ColumnModel& c : t->columns) {
            const bool key = c.primaryKey || c.foreignKey || c.unique;
            // Only the detailed table lists every column; the other tables list only their
            // primary, foreign and unique key columns.
            if (t != detailed && !key) continue;
            QStringList marks;
            if (c.primaryKey) marks << QStringLiteral("PK");
            if (c.foreignKey) marks << QStringLiteral("FK");
            if (c.unique) marks << QStringLiteral("UK");
            QString name = MermaidWord(c.name, false);
            // Key words are no attribute names.
            if (QStringList{"PK", "FK", "UK"}.contains(name, Qt::CaseInsensitive))
                name += QLatin1Char('_');
            QString line =
                QStringLiteral("        %1 %2")
                    .arg(MermaidWord(c.shortType.isEmpty() ? c.type : c.shortType, true), name);
            if (!marks.isEmpty()) line += QLatin1Char(' ') + marks.join(QStringLiteral(", "));
            // The real column name goes after the marks as a quoted comment whenever the id word
            // had to change it.
            if (name != c.name) line += QLatin1Char(' ') + MermaidString(c.name);
            attributes << line;
        }
        // A table with no attributes to show is written as its bare entity, with no braces.
        if (attributes.isEmpty()) {
            lines << QStringLiteral("    ") + head;
        } else {
            lines << QStringLiteral("    %1 {").arg(head) << attributes << QStringLiteral("    }");
        }
    }
    for (const ObjectModel* t : tables) {
        for (const ForeignKeyModel& key : t->foreignKeys) {
            const ObjectModel* target = model.find(ObjectKind::Table, key.refTable);
            // A key is drawn only when the table it references is an entity of this diagram.
            if (!target || !ids.contains(target)) continue;
            // In a neighbour diagram only the keys that touch the detailed table count.
            if (detailed && t != detailed && target != detailed) continue;
            // The line goes from the referenced table (exactly one) to the referencing table (zero
            // or more), labelled with the key's name.
            lines << QStringLiteral("    %1 ||--o{ %2 : %3")
                         .arg(ids.value(target), ids.value(t), MermaidString(key.name));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString MarkdownEscape(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) out += EscapeChar(text, i);
    return out;
}

// Works on UTF-8 bytes. Capitals become lower case, while lower-case letters and every other byte
// become "-" and two hex digits, so names that differ only in case still get different files: "Ab"
// gives "a-62".
QString MarkdownFileName(const QString& name) {
    QString file;
    for (const char byte : name.toUtf8()) {
        const uchar b = static_cast<uchar>(byte);
        if (b >= 'A' && b <= 'Z')
            file += QLatin1Char(static_cast<char>(b - 'A' + 'a'));
        else if ((b >= '0' && b <= '9') || b == '_' || b == '$')
            file += QLatin1Char(static_cast<char>(b));
        else
            file += QStringLiteral("-%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    static const QSet<QString> kDevices = {
        QStringLiteral("con"),  QStringLiteral("prn"),  QStringLiteral("aux"),
        QStringLiteral("nul"),  QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("com5"),
        QStringLiteral("com6"), QStringLiteral("com7"), QStringLiteral("com8"),
        QStringLiteral("com9"), QStringLiteral("lpt1"), QStringLiteral("lpt2"),
        QStringLiteral("lpt3"), QStringLiteral("lpt4"), QStringLiteral("lpt5"),
        QStringLiteral("lpt6"), QStringLiteral("lpt7"), QStringLiteral("lpt8"),
        QStringLiteral("lpt9")};
    // "--" never comes out of the escaping above, so these stay apart from every name.
    if (kDevices.contains(file)) file += QStringLiteral("--");
    constexpr int kMaxLength = 200;  // file systems allow 255 bytes; ".md" and room to spare
    // A longer name keeps its first 182 characters, then "--" and 16 hex digits of the SHA-1 of
    // the name, 200 characters in all; the hash keeps apart long names that share a prefix.
    if (file.size() > kMaxLength) {
        const QByteArray hash =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        file = file.left(kMaxLength - 18) + QStringLiteral("--") + QString::fromLatin1(hash);
    }
    return file;
}

std::vector<RenderedFile> RenderMarkdown(const SchemaModel& model) {
    // The pages read the model only, so they are made on several threads; the name index
    // is made first, for the threads to share it as it is.
    model.find(QString());
    const size_t count = model.objects.size();
    // Slot 0 is the README and slot i+1 the page of object i, so the files come back in model
    // order whatever thread wrote them.
    std::vector<RenderedFile> files(count + 1);
    files[0] = {QStringLiteral("README.md"), Readme(model).toUtf8()};
    const auto renderPages = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const ObjectModel& o = model.objects[i];
            files[i + 1] = {PagePath(o), ObjectPage(model, o).toUtf8()};
        }
    };
    // hardware_concurrency can return 0, so the count is clamped to at least 1, and to at most
    // count/64 so each thread has about 64 pages or more. For 1000 objects on 8 cores: 8 threads,
    // step 125.
    const size_t threads =
        std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(count / 64, 1));
    std::vector<std::future<void>> parts;
    const size_t step = (count + threads - 1) / std::max<size_t>(threads, 1);
    try {
        // Ranges from the second on go to std::async; the calling thread takes the first range at
        // the end. With step 125 and 1000 objects, seven tasks cover 125 to 1000.
        for (size_t from = step; from < count; from += step)
            parts.push_back(
                std::async(std::launch::async, renderPages, from, std::min(count, from + step)));
    } catch (const std::system_error&) {
        // No more threads to be had: this one renders what they would have.
        const size_t started = parts.size();
        for (auto& part : parts) part.get();
        // With two tasks started and step 125, the tasks cover 125 to 375 and this thread renders
        // 375 to 1000; the range from 0 follows below.
        renderPages(step * (started + 1), count);
        parts.clear();
    }
    renderPages(0, std::min(count, step));
    // get waits for each range and rethrows any exception a page threw, so no task is still
    // writing into files when it is returned.
    for (auto& part : parts) part.get();
    return files;
}

}  // namespace velloran::generate
