/*
 * Converts a SchemaModel to schema.json text and back. SchemaJsonWriter streams the document
 * through a Write callback: the constructor writes everything up to the opening of the "objects"
 * array, add writes one object at a time and finish writes the rest. These calls must run in that
 * order, with finish last and once. SchemaToJson runs the writer into one byte array.
 * SchemaFromJson parses the bytes, checks the format and SchemaJsonFault, then builds the model
 * with ObjectFromJson. Keys the writer leaves out because they hold the usual value are read back
 * as that same value.
 */
#include "generate/SchemaJson.h"

#include "catalog/Metadata.h"
#include "common/Error.h"
#include "generate/SchemaJsonCheck.h"
#include "generate/TypeTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velloran::generate {

namespace {

// Empty text is left out; TextAt reads a missing key as empty, so the value survives a round trip.
void PutText(QJsonObject& json, const char* key, const QString& text) {
    if (!text.isEmpty()) json.insert(QLatin1String(key), text);
}

// Text and source are written together under one "description" object, both of them even when only
// one holds text.
void PutDescribed(QJsonObject& json, const Described& d) {
    if (d.isEmpty()) return;
    json.insert(QStringLiteral("description"), QJsonObject{{QStringLiteral("text"), d.text},
                                                           {QStringLiteral("source"), d.source}});
}

QJsonArray Strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

// The flags are always written; domain and description only when present.
QJsonObject ColumnJson(const ColumnModel& c) {
    QJsonObject json{{QStringLiteral("name"), c.name},
                     {QStringLiteral("type"), c.type},
                     {QStringLiteral("primaryKey"), c.primaryKey},
                     {QStringLiteral("foreignKey"), c.foreignKey},
                     {QStringLiteral("unique"), c.unique},
                     {QStringLiteral("notNull"), c.notNull}};
    PutText(json, "domain", c.domain);
    PutDescribed(json, c.description);
    return json;
}

QJsonArray ParametersJson(const std::vector<ParameterModel>& parameters) {
    QJsonArray params;
    for (const ParameterModel& p : parameters) {
        QJsonObject param{{QStringLiteral("name"), p.name},
                          {QStringLiteral("direction"), p.direction},
                          {QStringLiteral("type"), p.type}};
        PutDescribed(param, p.description);
        params.append(param);
    }
    return params;
}

QJsonObject ObjectJson(const ObjectModel& o) {
    // The keys shared by every kind come first; then the switch adds only the keys of the object's
    // kind, and the reader gives the rest their defaults.
    QJsonObject json{{QStringLiteral("kind"), KindWord(o.kind)}, {QStringLiteral("name"), o.name}};
    PutText(json, "schema", o.schema);
    PutDescribed(json, o.description);
    PutText(json, "note", o.note);
    PutText(json, "scope", o.scope);
    PutText(json, "footnote", o.footnote);
    PutText(json, "sqlSecurity", o.sqlSecurity);
    switch (o.kind) {
        case ObjectKind::Domain:
            json.insert(QStringLiteral("type"), o.type);
            json.insert(QStringLiteral("notNull"), o.notNull);
            PutText(json, "check", o.check);
            PutText(json, "default", o.defaultValue);
            break;
        case ObjectKind::Table: {
            // A table always carries its columns, indices, foreign keys and triggers, even when a
            // list is empty; checks are written only when there is at least one.
            QJsonArray columns, indices, keys;
            for (const ColumnModel& c : o.columns) columns.append(ColumnJson(c));
            for (const IndexModel& i : o.indices) {
                QJsonObject index{{QStringLiteral("name"), i.name},
                                  {QStringLiteral("kind"), i.kind},
                                  {QStringLiteral("columns"), Strings(i.columns)}};
                // Left out when usual, as "view" is: files written before keep their meaning.
                if (i.descending) index.insert(QStringLiteral("descending"), true);
                // Active is the usual state, so only an inactive index writes the key; the
                // reader's default of true restores it.
                if (!i.active) index.insert(QStringLiteral("active"), false);
                PutText(index, "expression", i.expression);
                PutText(index, "condition", i.condition);
                PutDescribed(index, i.description);
                indices.append(index);
            }
            for (const ForeignKeyModel& k : o.foreignKeys) {
                // Foreign keys are written without a description.
                keys.append(QJsonObject{{QStringLiteral("name"), k.name},
                                        {QStringLiteral("columns"), Strings(k.columns)},
                                        {QStringLiteral("refTable"), k.refTable},
                                        {QStringLiteral("refColumns"), Strings(k.refColumns)}});
            }
            QJsonArray triggers;
            for (const TableTriggerModel& t : o.triggers) {
                triggers.append(QJsonObject{{QStringLiteral("name"), t.name},
                                            {QStringLiteral("fires"), t.fires},
                                            {QStringLiteral("position"), t.position},
                                            {QStringLiteral("active"), t.active}});
            }
            json.insert(QStringLiteral("columns"), columns);
            json.insert(QStringLiteral("indices"), indices);
            json.insert(QStringLiteral("foreignKeys"), keys);
            json.insert(QStringLiteral("triggers"), triggers);
            if (!o.checks.empty()) {
                QJsonArray checks;
                for (const CheckModel& c : o.checks) {
                    checks.append(QJsonObject{{QStringLiteral("name"), c.name},
                                              {QStringLiteral("source"), c.source}});
                }
                json.insert(QStringLiteral("checks"), checks);
            }
            // Left out for a plain table, as files written before views were marked leave it out.
            if (o.view) json.insert(QStringLiteral("view"), true);
            PutText(json, "source", o.source);
            break;
        }
        case ObjectKind::Procedure:
            json.insert(QStringLiteral("parameters"), ParametersJson(o.parameters));
            break;
        case ObjectKind::Generator:
            // A string, so that 64-bit values survive readers that hold numbers as doubles.
            if (o.value) json.insert(QStringLiteral("value"), QString::number(*o.value));
            // Written where isql -x writes them: a start of 0 and a step of 1 go without.
            if (!SequenceOptions({o.start, o.increment}).isEmpty()) {
                // Once either value differs from its default, both are written, an unset one as
                // its default (start 0, step 1).
                json.insert(QStringLiteral("start"), QString::number(o.start.value_or(0)));
                json.insert(QStringLiteral("increment"), QString::number(o.increment.value_or(1)));
            }
            break;
        case ObjectKind::Trigger:
            PutText(json, "table", o.table);
            PutText(json, "target", o.target);
            PutText(json, "fires", o.fires);
            // Position and active are written for every trigger, even at 0 or true.
            json.insert(QStringLiteral("position"), o.position);
            json.insert(QStringLiteral("active"), o.active);
            PutText(json, "source", o.source);
            break;
        case ObjectKind::Function:
            json.insert(QStringLiteral("parameters"), ParametersJson(o.parameters));
            PutText(json, "returns", o.returns);
            json.insert(QStringLiteral("deterministic"), o.deterministic);
            json.insert(QStringLiteral("external"), o.external);
            PutText(json, "entryPoint", o.entryPoint);
            PutText(json, "module", o.module);
            PutText(json, "source", o.source);
            break;
        case ObjectKind::Package: {
            QJsonArray routines;
            // Routines are written by ObjectJson itself, so each carries its own kind and that
            // kind's keys.
            for (const ObjectModel& routine : o.routines) routines.append(ObjectJson(routine));
            json.insert(QStringLiteral("routines"), routines);
            PutText(json, "source", o.source);
            break;
        }
        case ObjectKind::Exception:
            json.insert(QStringLiteral("message"), o.message);
            break;
    }
    return json;
}

// Every reading failure ends here by throwing; nothing is returned, and a partly built model is
// dropped as the stack unwinds.
[[noreturn]] void Fail(const QString& what) {
    throw Error(QStringLiteral("Not a schema.json file: %1.").arg(what));
}

QJsonObject ObjectAt(const QJsonValue& value, const QString& where) {
    if (!value.isObject()) Fail(where + QStringLiteral(" is not an object"));
    return value.toObject();
}

// A missing key gives empty text unless it is required; a missing required key, a null or any
// non-string value fails, naming the key.
QString TextAt(const QJsonObject& json, const char* key, bool required = false) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() && !required) return QString();
    if (!value.isString()) Fail(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    return value.toString();
}

// Lenient: a missing or non-array value gives an empty list, and a non-string entry becomes empty
// text.
QStringList TextsAt(const QJsonObject& json, const char* key) {
    QStringList list;
    for (const QJsonValue& v : json.value(QLatin1String(key)).toArray()) list << v.toString();
    return list;
}

// A missing or non-object description reads as empty text and empty source.
Described DescribedAt(const QJsonObject& json) {
    const QJsonObject d = json.value(QStringLiteral("description")).toObject();
    return {TextAt(d, "text"), TextAt(d, "source")};
}

ObjectModel ObjectFromJson(const QJsonObject& json) {
    ObjectModel o;
    // kind is required; a word KindFromWord does not know stops the reading, and the message
    // quotes that word.
    const std::optional<ObjectKind> kind = KindFromWord(TextAt(json, "kind", true));
    if (!kind) Fail(QStringLiteral("unknown kind \"%1\"").arg(TextAt(json, "kind")));
    o.kind = *kind;
    o.view = json.value(QStringLiteral("view")).toBool();
    o.name = TextAt(json, "name", true);
    o.schema = TextAt(json, "schema");
    // An object with a schema must have a name made of that schema and a dot: schema "S" with name
    // "S.T" passes, while "T" fails.
    if (!o.schema.isEmpty() && !o.name.startsWith(o.schema + QLatin1Char('.')))
        Fail(QStringLiteral("name %1 is not of its schema %2").arg(o.name, o.schema));
    o.description = DescribedAt(json);
    o.note = TextAt(json, "note");
    o.scope = TextAt(json, "scope");
    o.footnote = TextAt(json, "footnote");
    o.type = TextAt(json, "type");
    o.notNull = json.value(QStringLiteral("notNull")).toBool();
    o.check = TextAt(json, "check");
    o.defaultValue = TextAt(json, "default");
    if (json.contains(QStringLiteral("value"))) {
        bool ok = false;
        // The value is stored as text (see the writer). Text that is not a whole 64-bit number,
        // such as "1.5" or a number past the range, fails. A value that is present but not a
        // string already fails in TextAt.
        o.value = TextAt(json, "value").toLongLong(&ok);
        if (!ok) Fail(QStringLiteral("the value of generator %1 is beyond 64 bits").arg(o.name));
    }
    // Start and increment share one loop through pointers to members. An absent key leaves the
    // optional empty, which both the writer and the diff treat as the default.
    for (const auto& [key, field] : {std::pair{"start", &ObjectModel::start},
                                     std::pair{"increment", &ObjectModel::increment}}) {
        if (!json.contains(QLatin1String(key))) continue;
        bool ok = false;
        o.*field = TextAt(json, key).toLongLong(&ok);
        if (!ok) Fail(QStringLiteral("the %1 of generator %2 is beyond 64 bits").arg(QLatin1String(key), o.name));
    }
    for (const QJsonValue& v : json.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject c = ObjectAt(v, QStringLiteral("a column"));
        // The third member has no key in the file and stays empty.
        o.columns.push_back({TextAt(c, "name", true), TextAt(c, "type"), QString(),
                             TextAt(c, "domain"), c.value(QStringLiteral("primaryKey")).toBool(),
                             c.value(QStringLiteral("foreignKey")).toBool(),
                             c.value(QStringLiteral("unique")).toBool(),
                             c.value(QStringLiteral("notNull")).toBool(), DescribedAt(c)});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("indices")).toArray()) {
        const QJsonObject i = ObjectAt(v, QStringLiteral("an index"));
        // descending defaults to false and active to true, matching the keys the writer leaves
        // out.
        o.indices.push_back({TextAt(i, "name", true), TextAt(i, "kind"), TextsAt(i, "columns"),
                             i.value(QStringLiteral("descending")).toBool(),
                             i.value(QStringLiteral("active")).toBool(true),
                             TextAt(i, "expression"), TextAt(i, "condition"), DescribedAt(i)});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("checks")).toArray()) {
        const QJsonObject c = ObjectAt(v, QStringLiteral("a check"));
        o.checks.push_back({TextAt(c, "name", true), TextAt(c, "source")});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("foreignKeys")).toArray()) {
        const QJsonObject k = ObjectAt(v, QStringLiteral("a foreign key"));
        o.foreignKeys.push_back({TextAt(k, "name", true), TextsAt(k, "columns"),
                                 TextAt(k, "refTable"), TextsAt(k, "refColumns")});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("parameters")).toArray()) {
        const QJsonObject p = ObjectAt(v, QStringLiteral("a parameter"));
        o.parameters.push_back(
            {TextAt(p, "name", true), TextAt(p, "direction"), TextAt(p, "type"), DescribedAt(p)});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("triggers")).toArray()) {
        const QJsonObject t = ObjectAt(v, QStringLiteral("a table's trigger"));
        // A table's trigger counts as active unless the file says false.
        o.triggers.push_back({TextAt(t, "name", true), TextAt(t, "fires"),
                              t.value(QStringLiteral("position")).toInt(),
                              t.value(QStringLiteral("active")).toBool(true)});
    }
    // These keys are read for every kind. Keys the writer left out for this kind give empty text,
    // 0 or false, and true for active.
    o.table = TextAt(json, "table");
    o.target = TextAt(json, "target");
    o.fires = TextAt(json, "fires");
    o.position = json.value(QStringLiteral("position")).toInt();
    o.active = json.value(QStringLiteral("active")).toBool(true);
    o.returns = TextAt(json, "returns");
    o.deterministic = json.value(QStringLiteral("deterministic")).toBool();
    o.external = json.value(QStringLiteral("external")).toBool();
    o.entryPoint = TextAt(json, "entryPoint");
    o.module = TextAt(json, "module");
    o.source = TextAt(json, "source");
    o.message = TextAt(json, "message");
    o.sqlSecurity = TextAt(json, "sqlSecurity");
    for (const QJsonValue& v : json.value(QStringLiteral("routines")).toArray()) {
        // Routines are read by this same function with the same checks, and must then be
        // procedures or functions.
        ObjectModel routine = ObjectFromJson(ObjectAt(v, QStringLiteral("a package's routine")));
        if (routine.kind != ObjectKind::Procedure && routine.kind != ObjectKind::Function)
            Fail(QStringLiteral("routine %1 of %2 is no procedure or function")
                     .arg(routine.name, o.name));
        o.routines.push_back(std::move(routine));
    }
    return o;
}

}  // namespace

namespace {

// Dialect and page size are written only when positive; the reader's toInt gives 0 for a missing
// key.
QJsonObject DatabaseJson(const DatabaseFacts& facts) {
    QJsonObject database{{QStringLiteral("name"), facts.name}};
    if (facts.dialect > 0) database.insert(QStringLiteral("dialect"), facts.dialect);
    PutText(database, "charset", facts.charset);
    PutText(database, "ods", facts.ods);
    if (facts.pageSize > 0) database.insert(QStringLiteral("pageSize"), facts.pageSize);
    PutDescribed(database, facts.description);
    PutText(database, "sqlSecurity", facts.sqlSecurity);
    return database;
}

// The objects sit two levels down, where every line of the document is indented by 8.
constexpr char kObjectIndent[] = "        ";

}  // namespace

// QJsonObject writes its keys in sorted order, so "objects" comes after "database" and "format"
// and is the last key. Its empty array marks where the objects go.
SchemaJsonWriter::SchemaJsonWriter(const DatabaseFacts& database, Write write)
    : m_write(std::move(write)) {
    // The document with no objects, cut where they go: "objects" is its last key.
    const QJsonObject root{{QStringLiteral("format"), kSchemaJsonFormat},
                           {QStringLiteral("database"), DatabaseJson(database)},
                           {QStringLiteral("objects"), QJsonArray()}};
    const QByteArray empty = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const QByteArray open("\"objects\": [\n");
    // The cut falls right after the array's opening line, and the rest, which closes the empty
    // array and the document, is kept in m_end for finish. The marker cannot occur inside a string
    // value, since JSON strings hold no raw newline.
    const qsizetype at = empty.lastIndexOf(open) + open.size();
    m_end = empty.mid(at);
    m_write(empty.left(at));
}

void SchemaJsonWriter::add(const ObjectModel& object) {
    // Each object is printed on its own and then moved in by 8 spaces, to its depth in the whole
    // document.
    const QByteArray text = QJsonDocument(ObjectJson(object)).toJson(QJsonDocument::Indented);
    QByteArray indented;
    // Room for the text, 8 spaces per line and the two bytes of ",\n".
    indented.reserve(text.size() + text.count('\n') * 8 + 2);
    // Every object but the first is preceded by a comma and a newline, so the array never ends in
    // a trailing comma.
    if (!m_first) indented.append(",\n");
    m_first = false;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0) end = text.size();
        indented.append(kObjectIndent).append(text.constData() + from, end - from);
        // The last line's newline is not copied, so the object ends on its closing brace and a
        // following comma can sit right after it.
        if (end + 1 < text.size()) indented.append('\n');
        from = end + 1;
    }
    m_write(indented);
}

void SchemaJsonWriter::finish() {
    // With no objects, the tail is written as it was cut, leaving the empty array as Qt printed
    // it; otherwise a newline first ends the last object's line.
    m_write(m_first ? m_end : QByteArray("\n") + m_end);
}

QByteArray SchemaToJson(const SchemaModel& model) {
    QByteArray json;
    // The callback appends to json, which must outlive writer; both live only within this call.
    SchemaJsonWriter writer(model.database, [&json](const QByteArray& bytes) { json += bytes; });
    for (const ObjectModel& object : model.objects) writer.add(object);
    writer.finish();
    return json;
}

SchemaModel SchemaFromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse failure reports Qt's message and the byte offset of the error.
    if (doc.isNull()) Fail(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject()) Fail(QStringLiteral("the document is not an object"));
    const QJsonObject root = doc.object();
    // Another format is told as such, not as the first of its differences.
    const QJsonValue formatValue = root.value(QStringLiteral("format"));
    // Only a numeric format that differs is caught here; a missing or non-numeric format is left
    // to SchemaJsonFault.
    if (formatValue.isDouble() && formatValue.toDouble() != kSchemaJsonFormat)
        Fail(QStringLiteral("format %1 is not %2").arg(formatValue.toDouble()).arg(kSchemaJsonFormat));
    // Strictly as published: a value of another type is refused, not read as empty or zero.
    const QString fault = SchemaJsonFault(root);
    if (!fault.isEmpty()) Fail(fault);
    SchemaModel model;
    // Database values are read only after the checks; dialect and page size read as 0 when absent.
    const QJsonObject database = root.value(QStringLiteral("database")).toObject();
    model.database.name = TextAt(database, "name");
    model.database.dialect = database.value(QStringLiteral("dialect")).toInt();
    model.database.charset = TextAt(database, "charset");
    model.database.ods = TextAt(database, "ods");
    model.database.pageSize = database.value(QStringLiteral("pageSize")).toInt();
    model.database.description = DescribedAt(database);
    model.database.sqlSecurity = TextAt(database, "sqlSecurity");
    // Objects keep the order they have in the file.
    for (const QJsonValue& v : root.value(QStringLiteral("objects")).toArray())
        model.objects.push_back(ObjectFromJson(ObjectAt(v, QStringLiteral("an object"))));
    return model;
}

}  // namespace velloran::generate
