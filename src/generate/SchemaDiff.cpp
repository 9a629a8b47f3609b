/*
 * Compares two schema models and lists their differences as text lines: "+ " for an added item, "-
 * " for a removed one and "~ " for a changed field. DiffSchemas merges each kind's objects of both
 * sides, sorted by name. Objects present on both sides go to DiffObject, which hands each field to
 * an ObjectDiff and each member list to ObjectDiff::members. A package's routines go to
 * DiffRoutines, which calls DiffObject again for each matched routine. All lines go into one
 * caller-owned QStringList, so the order of calls is the order of lines.
 */
#include "generate/SchemaDiff.h"

#include "catalog/Metadata.h"
#include "generate/TypeTexts.h"

#include <algorithm>
#include <functional>

namespace velloran::generate {

namespace {

QString Quoted(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Each name becomes an SQL identifier of its own, joined inside parentheses, so A and B give "(A,
// B)" in identifier form; an empty list gives "()".
QString Joined(const QStringList& names) {
    QStringList ids;
    for (const QString& name : names) ids << catalog::SqlIdentifier(name);
    return QLatin1Char('(') + ids.join(QLatin1String(", ")) + QLatin1Char(')');
}

// A name the model shows, SCHEMA.NAME where it is of one of schemas (the longest that fits),
// as SQL with each part an identifier of its own.
QString ShownIdentifier(const QString& shown, const QStringList& schemas) {
    // schemas comes longest first (see SchemasOf), so the first match is the longest fitting
    // schema. The size test demands at least one character after the dot. Example: with schemas
    // "A.B" and "A", the shown name "A.B.T" splits as schema "A.B" and name "T".
    for (const QString& schema : schemas) {
        if (shown.size() > schema.size() + 1 && shown.startsWith(schema) &&
            shown.at(schema.size()) == QLatin1Char('.'))
            return catalog::QualifiedIdentifier(schema, shown.mid(schema.size() + 1));
    }
    // No schema fits, so the whole shown name becomes one identifier.
    return catalog::SqlIdentifier(shown);
}

QString YesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// An empty value is shown as "not given" so that a change line has words on both sides of its
// arrow.
QString NotGiven(const QString& text) {
    return text.isEmpty() ? QStringLiteral("not given") : text;
}

// A sequence's start or step; one not known counts as the server's default.
QString Number(const std::optional<qint64>& value, qint64 byDefault) {
    // The unknown value is replaced before comparing, so an unknown start and an explicit 0
    // compare equal and write no line.
    return QString::number(value.value_or(byDefault));
}

QString Order(bool descending) {
    return descending ? QStringLiteral("descending") : QStringLiteral("ascending");
}

// Collects the change lines of one object.
class ObjectDiff {
public:
    // Holds a reference to the caller's list, which must outlive this ObjectDiff.
    explicit ObjectDiff(QStringList& lines) : m_lines(lines) {}

    void field(const QString& subject, const char* what, const QString& before,
               const QString& after, bool quote = false) {
        // Equality is tested on the raw texts, before quoting, so only a real change writes a line
        // of the form "~ subject what: before -> after".
        if (before == after) return;
        m_lines << QStringLiteral("~ %1 %2: %3 -> %4")
                       .arg(subject, QLatin1String(what), quote ? Quoted(before) : before,
                            quote ? Quoted(after) : after);
    }

    // Members matched by name (exact, as the catalogue spells it): changed and removed
    // ones in old order, then added ones in new order.
    template <typename T>
    void members(const std::vector<T>& before, const std::vector<T>& after, const QString& word,
                 const QString& owner, const std::function<QString(const T&)>& addedText,
                 const std::function<void(const QString&, const T&, const T&)>& compare) {
        // Linear search that returns the first item of that name. Two members of one name on a
        // side therefore both match the first member of that name on the other side.
        auto byName = [](const std::vector<T>& list, const QString& name) -> const T* {
            for (const T& item : list) {
                if (item.name == name) return &item;
            }
            return nullptr;
        };
        for (const T& old : before) {
            const QString subject = word + QLatin1Char(' ') + owner + QLatin1Char('.') +
                                    catalog::SqlIdentifier(old.name);
            // A kept member goes to compare, which writes its own "~" lines under subject; a
            // member gone from the new list gives a "- " line.
            if (const T* now = byName(after, old.name))
                compare(subject, old, *now);
            else
                m_lines << QStringLiteral("- ") + subject;
        }
        for (const T& now : after) {
            // Only members whose name is absent from the old list count as added.
            if (byName(before, now.name)) continue;
            const QString subject = word + QLatin1Char(' ') + owner + QLatin1Char('.') +
                                    catalog::SqlIdentifier(now.name);
            const QString text = addedText(now);
            // addedText gives the new member's summary; when it is empty, no trailing space is
            // written.
            m_lines << QStringLiteral("+ ") + subject +
                           (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
        }
    }

private:
    QStringList& m_lines;
};

// These texts are quoted because they may hold spaces or arrows, or be empty.
void DiffTexts(ObjectDiff& diff, const QString& subject, const ObjectModel& a,
               const ObjectModel& b) {
    diff.field(subject, "description", a.description.text, b.description.text, true);
    diff.field(subject, "note", a.note, b.note, true);
    diff.field(subject, "scope", a.scope, b.scope, true);
    diff.field(subject, "footnote", a.footnote, b.footnote, true);
}

// A source text differs: the line says so without quoting whole bodies.
void DiffSource(QStringList& lines, const QString& subject, const QString& a, const QString& b) {
    // Only a one-line mark is written; neither body is printed.
    if (a != b) lines << QStringLiteral("~ %1 source changed").arg(subject);
}

// Declared ahead because DiffRoutines and DiffObject call each other.
void DiffObject(QStringList& lines, const ObjectModel& a, const ObjectModel& b, const QString& id,
                const QStringList& schemas);

// A package's routines, matched by kind and name: changed and removed ones in old
// order, then added ones in new order.
void DiffRoutines(QStringList& lines, const ObjectModel& a, const ObjectModel& b,
                  const QString& package, const QStringList& schemas) {
    // Both kind and name must match, so a procedure and a function of the same name in one package
    // are separate routines.
    auto find = [](const std::vector<ObjectModel>& list, const ObjectModel& wanted) {
        for (const ObjectModel& item : list) {
            if (item.kind == wanted.kind && item.name == wanted.name) return &item;
        }
        return static_cast<const ObjectModel*>(nullptr);
    };
    // package is already the package's identifier text; only the routine's own name is turned into
    // an identifier here.
    auto idOf = [&](const ObjectModel& r) {
        return package + QLatin1Char('.') + catalog::SqlIdentifier(r.name);
    };
    for (const ObjectModel& old : a.routines) {
        // A matched routine is compared in full by DiffObject, with idOf as its id; an unmatched
        // old one is reported as removed under its kind word.
        if (const ObjectModel* now = find(b.routines, old))
            DiffObject(lines, old, *now, idOf(old), schemas);
        else
            lines << QStringLiteral("- %1 %2").arg(KindWord(old.kind), idOf(old));
    }
    for (const ObjectModel& now : b.routines) {
        if (!find(a.routines, now))
            lines << QStringLiteral("+ %1 %2").arg(KindWord(now.kind), idOf(now));
    }
}

// Every field is compared whatever the object's kind, and a field equal on both sides writes
// nothing. Lines come in a fixed order: texts, domain fields, member lists, routine, trigger,
// exception and sequence fields, the source mark, then routines.
void DiffObject(QStringList& lines, const ObjectModel& a, const ObjectModel& b, const QString& id,
                const QStringList& schemas) {
    const QString subject = KindWord(a.kind) + QLatin1Char(' ') + id;
    ObjectDiff diff(lines);
    DiffTexts(diff, subject, a, b);
    diff.field(subject, "view", YesNo(a.view), YesNo(b.view));
    diff.field(subject, "type", a.type, b.type);
    diff.field(subject, "not null", YesNo(a.notNull), YesNo(b.notNull));
    diff.field(subject, "check", a.check, b.check, true);
    diff.field(subject, "default", a.defaultValue, b.defaultValue, true);
    // An added column is summarised by its type text.
    diff.members<ColumnModel>(
        a.columns, b.columns, QStringLiteral("column"), id,
        [](const ColumnModel& c) { return c.type; },
        [&](const QString& s, const ColumnModel& x, const ColumnModel& y) {
            diff.field(s, "type", x.type, y.type);
            diff.field(s, "domain", x.domain, y.domain);
            diff.field(s, "not null", YesNo(x.notNull), YesNo(y.notNull));
            diff.field(s, "description", x.description.text, y.description.text, true);
        });
    // An added index reads as its kind, then its columns in parentheses or "computed by" with the
    // quoted expression, then the quoted condition if there is one, then whatever
    // IndexOrderAndState gives for order and state.
    diff.members<IndexModel>(
        a.indices, b.indices, QStringLiteral("index"), id,
        [](const IndexModel& i) {
            const QString on = i.expression.isEmpty()
                                   ? Joined(i.columns)
                                   : QStringLiteral("computed by ") + Quoted(i.expression);
            const QString where =
                i.condition.isEmpty() ? QString() : QLatin1Char(' ') + Quoted(i.condition);
            return i.kind + QLatin1Char(' ') + on + where +
                   IndexOrderAndState(i.descending, i.active);
        },
        [&](const QString& s, const IndexModel& x, const IndexModel& y) {
            diff.field(s, "kind", x.kind, y.kind);
            diff.field(s, "columns", Joined(x.columns), Joined(y.columns));
            diff.field(s, "expression", x.expression, y.expression, true);
            diff.field(s, "condition", x.condition, y.condition, true);
            diff.field(s, "order", Order(x.descending), Order(y.descending));
            diff.field(s, "active", YesNo(x.active), YesNo(y.active));
            diff.field(s, "description", x.description.text, y.description.text, true);
        });
    diff.members<CheckModel>(
        a.checks, b.checks, QStringLiteral("check"), id,
        [](const CheckModel& c) { return Quoted(c.source); },
        [&](const QString& s, const CheckModel& x, const CheckModel& y) {
            diff.field(s, "source", x.source, y.source, true);
        });
    // A foreign key's summary: its columns, an arrow, the referenced table split by schema, then
    // the referenced columns, e.g. "(A) -> S.T(B)" in identifier form.
    auto keyText = [&schemas](const ForeignKeyModel& k) {
        return Joined(k.columns) + QStringLiteral(" -> ") + ShownIdentifier(k.refTable, schemas) +
               Joined(k.refColumns);
    };
    diff.members<ForeignKeyModel>(
        a.foreignKeys, b.foreignKeys, QStringLiteral("foreign key"), id, keyText,
        [&](const QString& s, const ForeignKeyModel& x, const ForeignKeyModel& y) {
            // A changed key is reported as one "reference" line built from the whole summary, not
            // one line per part.
            diff.field(s, "reference", keyText(x), keyText(y));
        });
    diff.members<ParameterModel>(
        a.parameters, b.parameters, QStringLiteral("parameter"), id,
        [](const ParameterModel& p) { return p.direction + QLatin1Char(' ') + p.type; },
        [&](const QString& s, const ParameterModel& x, const ParameterModel& y) {
            diff.field(s, "direction", x.direction, y.direction);
            diff.field(s, "type", x.type, y.type);
            diff.field(s, "description", x.description.text, y.description.text, true);
        });
    diff.field(subject, "returns", a.returns, b.returns);
    diff.field(subject, "deterministic", YesNo(a.deterministic), YesNo(b.deterministic));
    diff.field(subject, "external", YesNo(a.external), YesNo(b.external));
    diff.field(subject, "entry point", a.entryPoint, b.entryPoint, true);
    diff.field(subject, "module", a.module, b.module, true);
    diff.field(subject, "table", a.table, b.table);
    diff.field(subject, "target", a.target, b.target);
    diff.field(subject, "fires", a.fires, b.fires);
    diff.field(subject, "position", QString::number(a.position), QString::number(b.position));
    diff.field(subject, "active", YesNo(a.active), YesNo(b.active));
    diff.field(subject, "message", a.message, b.message, true);
    diff.field(subject, "sql security", NotGiven(a.sqlSecurity), NotGiven(b.sqlSecurity));
    // The defaults of 0 for start and 1 for increment are the same values SchemaJson assumes when
    // a sequence's start and step are left out.
    diff.field(subject, "start", Number(a.start, 0), Number(b.start, 0));
    diff.field(subject, "increment", Number(a.increment, 1), Number(b.increment, 1));
    DiffSource(lines, subject, a.source, b.source);
    // Routines come last, after the package's own source mark.
    DiffRoutines(lines, a, b, id, schemas);
}

// The objects of one kind sorted by name (without regard to case, then exactly).
std::vector<const ObjectModel*> OfKind(const SchemaModel& model, ObjectKind kind) {
    std::vector<const ObjectModel*> list;
    for (const ObjectModel& object : model.objects) {
        if (object.kind == kind) list.push_back(&object);
    }
    // Names are ordered case-folded first, with exact order breaking ties, so "a" and "A" always
    // sort the same way. The stable sort keeps model order for identical names. The pointers point
    // into model.objects and hold only while that model is unchanged.
    std::stable_sort(list.begin(), list.end(), [](const ObjectModel* x, const ObjectModel* y) {
        const int folded = x->name.compare(y->name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x->name < y->name;
    });
    return list;
}

// The schemas of both sides' objects, longest first.
QStringList SchemasOf(const SchemaModel& a, const SchemaModel& b) {
    // Each non-empty schema is kept once, in the order first seen, with the old model's objects
    // read first.
    QStringList schemas;
    for (const SchemaModel* model : {&a, &b}) {
        for (const ObjectModel& object : model->objects) {
            if (!object.schema.isEmpty() && !schemas.contains(object.schema))
                schemas << object.schema;
        }
    }
    // Longest first, so ShownIdentifier's first match is the longest; schemas of equal length keep
    // their first-seen order.
    std::stable_sort(schemas.begin(), schemas.end(),
                     [](const QString& x, const QString& y) { return x.size() > y.size(); });
    return schemas;
}

}  // namespace

QStringList DiffSchemas(const SchemaModel& oldModel, const SchemaModel& newModel) {
    QStringList lines;
    // Database-level lines come first; each temporary ObjectDiff appends straight into lines.
    ObjectDiff(lines).field(QStringLiteral("database"), "description",
                            oldModel.database.description.text, newModel.database.description.text,
                            true);
    ObjectDiff(lines).field(QStringLiteral("database"), "default sql security",
                            NotGiven(oldModel.database.sqlSecurity),
                            NotGiven(newModel.database.sqlSecurity));
    const QStringList schemas = SchemasOf(oldModel, newModel);
    for (const ObjectKind kind : kAllKinds) {
        const auto before = OfKind(oldModel, kind);
        const auto after = OfKind(newModel, kind);
        // Must order exactly as OfKind's sort does; the merge below relies on both lists being
        // sorted by this rule.
        auto less = [](const ObjectModel* x, const ObjectModel* y) {
            const int folded = x->name.compare(y->name, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : x->name < y->name;
        };
        size_t i = 0, j = 0;
        // Merge walk: the smaller name is reported as removed or added, and equal names are
        // compared. Example: old A, C and new B, C give "- A", then "+ B", then the lines of C.
        while (i < before.size() || j < after.size()) {
            if (j == after.size() || (i < before.size() && less(before[i], after[j]))) {
                lines << QStringLiteral("- %1 %2").arg(KindWord(kind), before[i++]->identifier());
            } else if (i == before.size() || less(after[j], before[i])) {
                lines << QStringLiteral("+ %1 %2").arg(KindWord(kind), after[j++]->identifier());
            } else {
                // An object present on both sides is named by the old side's identifier.
                DiffObject(lines, *before[i], *after[j], before[i]->identifier(), schemas);
                ++i;
                ++j;
            }
        }
    }
    return lines;
}

}  // namespace velloran::generate
