/*
 * Checks a parsed schema.json against the JSON Schema built into the program and reports the first
 * place where it departs, as a JSON pointer followed by what is wrong. Checker walks the schema
 * and the value together: check applies one schema's keywords in a fixed order and hands objects,
 * arrays and oneOf to its private helpers, which call check again on each member with a longer
 * path. The first fault found ends the walk and travels back up unchanged. The schema is parsed
 * once, on first use, and serves both as the schema to apply and as the root that "$ref" is
 * resolved against.
 */
#include "generate/SchemaJsonCheck.h"

#include "SchemaSchemaJson.h"
#include "common/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace velloran::generate {

namespace {

// Longest piece of a document's own text quoted in a message: a key or value may be huge.
constexpr qsizetype kQuoted = 60;

// Keeps messages short: a text longer than kQuoted characters is cut to its first 60 and marked
// with "...".
QString Clipped(const QString& text) {
    return text.size() <= kQuoted ? text : text.left(kQuoted) + QStringLiteral("...");
}

// A key as a JSON pointer step (RFC 6901: "~" is "~0", "/" is "~1").
QString Step(const QString& key) {
    // "~" must be escaped before "/", otherwise the "~" produced by escaping "/" would be escaped
    // again; for example "a/b" becomes "/a~1b".
    QString step = key;
    step.replace(QLatin1Char('~'), QLatin1String("~0")).replace(QLatin1Char('/'), QLatin1String("~1"));
    return QLatin1Char('/') + Clipped(step);
}

// The empty path is the root, so messages about the whole document read "the document is ..."
// instead of starting with nothing.
QString Where(const QString& path) {
    return path.isEmpty() ? QStringLiteral("the document") : path;
}

// The default branch covers objects and any other type; schema.json values reach only the listed
// types or objects.
QString TypeOf(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::String:
            return QStringLiteral("a string");
        case QJsonValue::Double:
            return QStringLiteral("a number");
        case QJsonValue::Bool:
            return QStringLiteral("a boolean");
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Array:
            return QStringLiteral("an array");
        default:
            return QStringLiteral("an object");
    }
}

// A value as a message quotes it: a scalar as written, null, an array or an object by its type.
QString Shown(const QJsonValue& v) {
    // Numbers use up to 17 significant digits so that two different doubles never print alike;
    // whole numbers print plainly, so 3 is shown as "3".
    switch (v.type()) {
        case QJsonValue::String:
            return QLatin1Char('"') + Clipped(v.toString()) + QLatin1Char('"');
        case QJsonValue::Double:
            return QString::number(v.toDouble(), 'g', 17);
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            return TypeOf(v);
    }
}

// JSON has one number type, so a value counts as an integer when it is a finite double without a
// fraction: 2.0 passes, 2.5 and infinity do not.
bool IsInteger(const QJsonValue& v) {
    const double d = v.toDouble();
    return v.isDouble() && std::isfinite(d) && std::floor(d) == d;
}

// Maps a "type" keyword's word to a test on the value; a word outside JSON Schema's seven types
// means the built-in schema uses something this code does not handle, so it throws instead of
// letting the value pass.
bool HasType(const QJsonValue& v, const QString& type) {
    if (type == QLatin1String("object")) return v.isObject();
    if (type == QLatin1String("array")) return v.isArray();
    if (type == QLatin1String("string")) return v.isString();
    if (type == QLatin1String("boolean")) return v.isBool();
    if (type == QLatin1String("number")) return v.isDouble();
    if (type == QLatin1String("integer")) return IsInteger(v);
    if (type == QLatin1String("null")) return v.isNull();
    throw Error(QStringLiteral("schema.schema.json: unknown type \"%1\"").arg(type));
}

// Gives the type word with its article for messages, for example "an integer", "an array", "a
// string"; null stands alone.
QString Article(const QString& type) {
    if (type == QLatin1String("integer")) return QStringLiteral("an integer");
    if (type == QLatin1String("object") || type == QLatin1String("array"))
        return QStringLiteral("an ") + type;
    if (type == QLatin1String("null")) return type;
    return QStringLiteral("a ") + type;
}

// JSON Schema's equality: numbers by value, true and 1 apart, containers member by member.
bool Same(const QJsonValue& a, const QJsonValue& b) {
    // Types must match first, so true and 1 differ even though both convert to 1.
    if (a.type() != b.type()) return false;
    if (a.isDouble()) return a.toDouble() == b.toDouble();
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!Same(x[i], y[i])) return false;
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // Objects must have the same key set; keys() comes back sorted, so the order members were
        // written in does not matter.
        if (x.keys() != y.keys()) return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!Same(it.value(), y.value(it.key()))) return false;
        return true;
    }
    return a == b;
}

// Counts characters as JSON Schema does, as code points: a character outside the Basic
// Multilingual Plane is two QChars (a surrogate pair) but counts once. An unpaired surrogate
// counts as one.
qsizetype CodePoints(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// The words that name nothing to check.
const QSet<QString>& Annotations() {
    // Annotations are allowed in a schema but checked against nothing; "$defs" is among them, so
    // definitions are visited only when a "$ref" reaches them.
    static const QSet<QString> words{QStringLiteral("$schema"), QStringLiteral("$id"),
                                     QStringLiteral("$defs"), QStringLiteral("title"),
                                     QStringLiteral("description")};
    return words;
}

// Every keyword check and its helpers act on; a keyword found in neither this set nor Annotations
// makes check throw.
const QSet<QString>& Checked() {
    static const QSet<QString> words{
        QStringLiteral("$ref"),       QStringLiteral("type"),
        QStringLiteral("const"),      QStringLiteral("enum"),
        QStringLiteral("minLength"),  QStringLiteral("pattern"),
        QStringLiteral("minimum"),    QStringLiteral("required"),
        QStringLiteral("properties"), QStringLiteral("additionalProperties"),
        QStringLiteral("dependentRequired"), QStringLiteral("minItems"),
        QStringLiteral("items"),      QStringLiteral("oneOf")};
    return words;
}

class Checker {
public:
    explicit Checker(const QJsonObject& root) : m_root(root) {}

    // Returns an empty string when v conforms. A boolean schema accepts everything (true) or
    // nothing (false). The keyword scan throws for each schema object visited, so an unknown
    // keyword is reported even when the value would pass. The order is "$ref", type, const, enum,
    // string rules, minimum, object and array rules, then oneOf; the first fault wins, so a value
    // of the wrong type is never reported for a later keyword.
    QString check(const QJsonValue& schema, const QJsonValue& v, const QString& path) const {
        if (schema.isBool())
            return schema.toBool() ? QString() : Where(path) + QStringLiteral(" is not allowed");
        const QJsonObject s = schema.toObject();
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (!Checked().contains(it.key()) && !Annotations().contains(it.key()))
                throw Error(QStringLiteral("schema.schema.json: unknown keyword \"%1\"")
                                .arg(it.key()));
        }
        QString fault;
        if (s.contains(QLatin1String("$ref")) &&
            !(fault = check(resolve(s.value(QLatin1String("$ref")).toString()), v, path)).isEmpty())
            return fault;
        // A "type" that is not a string, such as an array of types, is skipped here.
        if (const QJsonValue type = s.value(QLatin1String("type")); type.isString()) {
            if (!HasType(v, type.toString()))
                return QStringLiteral("%1 is %2, not %3")
                    .arg(Where(path), TypeOf(v), Article(type.toString()));
        }
        if (const QJsonValue c = s.value(QLatin1String("const")); !c.isUndefined()) {
            if (!Same(c, v)) return QStringLiteral("%1 is %2, not %3").arg(Where(path), Shown(v), Shown(c));
        }
        if (const QJsonValue e = s.value(QLatin1String("enum")); e.isArray()) {
            QStringList allowed;
            bool found = false;
            for (const QJsonValue& option : e.toArray()) {
                found = found || Same(option, v);
                allowed << Shown(option);
            }
            if (!found)
                return QStringLiteral("%1 is %2, not one of %3")
                    .arg(Where(path), Shown(v), allowed.join(QStringLiteral(", ")));
        }
        // minLength and pattern apply to strings only; any other type passes them, as JSON Schema
        // prescribes.
        if (v.isString()) {
            const QString text = v.toString();
            if (s.contains(QLatin1String("minLength")) &&
                CodePoints(text) < s.value(QLatin1String("minLength")).toInteger())
                return Where(path) + (text.isEmpty() ? QStringLiteral(" is an empty string")
                                                     : QStringLiteral(" is too short"));
            if (const QJsonValue p = s.value(QLatin1String("pattern")); p.isString()) {
                // match searches the whole text for a hit, matching JSON Schema's unanchored
                // patterns, so any "^" or "$" must be written in the pattern itself.
                const QRegularExpression re(p.toString());
                if (!re.match(text).hasMatch())
                    return QStringLiteral("%1 is %2, which is not of the form %3")
                        .arg(Where(path), Shown(v), p.toString());
            }
        }
        // minimum is inclusive: a value equal to it passes.
        if (v.isDouble() && s.contains(QLatin1String("minimum")) &&
            v.toDouble() < s.value(QLatin1String("minimum")).toDouble())
            return QStringLiteral("%1 is %2, less than %3")
                .arg(Where(path), Shown(v), Shown(s.value(QLatin1String("minimum"))));
        if (v.isObject() && !(fault = checkObject(s, v.toObject(), path)).isEmpty()) return fault;
        if (v.isArray() && !(fault = checkArray(s, v.toArray(), path)).isEmpty()) return fault;
        // oneOf comes last and its result is returned as it is, including the empty string when
        // exactly one form fits.
        if (const QJsonValue one = s.value(QLatin1String("oneOf")); one.isArray())
            return checkOneOf(one.toArray(), v, path);
        return QString();
    }

private:
    // Follows a reference inside the same document step by step, for example "#/$defs/column"
    // reads root["$defs"]["column"]. A missing step turns into an undefined value, which is caught
    // by the check after the loop.
    QJsonValue resolve(const QString& ref) const {
        if (!ref.startsWith(QLatin1String("#/")))
            throw Error(QStringLiteral("schema.schema.json: reference \"%1\" outside").arg(ref));
        QJsonValue at = m_root;
        for (const QString& step : ref.mid(2).split(QLatin1Char('/')))
            at = at.toObject().value(step);
        if (at.isUndefined())
            throw Error(QStringLiteral("schema.schema.json: no \"%1\"").arg(ref));
        return at;
    }

    // Checks required keys first, then each present key against its "properties" entry or, failing
    // that, against "additionalProperties", then "dependentRequired". A key that has no
    // "properties" entry while "additionalProperties" is absent is accepted without a check.
    QString checkObject(const QJsonObject& s, const QJsonObject& o, const QString& path) const {
        for (const QJsonValue& key : s.value(QLatin1String("required")).toArray()) {
            if (!o.contains(key.toString()))
                return QStringLiteral("%1 lacks \"%2\"").arg(Where(path), key.toString());
        }
        const QJsonObject properties = s.value(QLatin1String("properties")).toObject();
        const QJsonValue additional = s.value(QLatin1String("additionalProperties"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString at = path + Step(it.key());
            if (properties.contains(it.key())) {
                const QString fault = check(properties.value(it.key()), it.value(), at);
                if (!fault.isEmpty()) return fault;
            } else if (!additional.isUndefined()) {
                // When an extra key fails, its own fault is dropped and the key is named as not
                // allowed; if the object has a string "kind", that kind is named, for example
                // "/objects/2/foo is not a key of a table".
                const QString fault = check(additional, it.value(), at);
                if (fault.isEmpty()) continue;
                const QJsonValue kind = o.value(QLatin1String("kind"));
                return kind.isString()
                           ? QStringLiteral("%1 is not a key of a %2").arg(at, Clipped(kind.toString()))
                           : QStringLiteral("%1 is not a key of %2").arg(at, Where(path));
            }
        }
        const QJsonObject dependent = s.value(QLatin1String("dependentRequired")).toObject();
        // A listed key that is absent requires nothing; when present, each key it depends on must
        // be there too.
        for (auto it = dependent.begin(); it != dependent.end(); ++it) {
            if (!o.contains(it.key())) continue;
            for (const QJsonValue& key : it.value().toArray()) {
                if (!o.contains(key.toString()))
                    return QStringLiteral("%1 has \"%2\" but lacks \"%3\"")
                        .arg(Where(path), it.key(), key.toString());
            }
        }
        return QString();
    }

    // minItems is checked before any item, so a short array is reported as short even when its
    // items are also wrong.
    QString checkArray(const QJsonObject& s, const QJsonArray& a, const QString& path) const {
        if (s.contains(QLatin1String("minItems")) &&
            a.size() < s.value(QLatin1String("minItems")).toInteger())
            return QStringLiteral("%1 has %2 items, fewer than %3")
                .arg(Where(path))
                .arg(a.size())
                .arg(s.value(QLatin1String("minItems")).toInteger());
        if (const QJsonValue items = s.value(QLatin1String("items")); !items.isUndefined()) {
            for (qsizetype i = 0; i < a.size(); ++i) {
                const QString fault = check(items, a[i], path + QLatin1Char('/') + QString::number(i));
                if (!fault.isEmpty()) return fault;
            }
        }
        return QString();
    }

    // The forms are told apart by the keys that each of them fixes to a constant ("kind"):
    // the fault of the form whose constants the value has is the one to report.
    QString checkOneOf(const QJsonArray& forms, const QJsonValue& v, const QString& path) const {
        // Collects the property names that every form fixes with "const"; for forms with kind
        // {"const": "table"} and kind {"const": "view"} this is {"kind"}. An empty forms array
        // leaves it empty.
        QSet<QString> fixed;
        for (qsizetype i = 0; i < forms.size(); ++i) {
            QSet<QString> keys;
            const QJsonObject properties =
                forms[i].toObject().value(QLatin1String("properties")).toObject();
            for (auto it = properties.begin(); it != properties.end(); ++it)
                if (it.value().toObject().contains(QLatin1String("const"))) keys.insert(it.key());
            fixed = i == 0 ? keys : fixed.intersect(keys);
        }
        int fitting = 0;
        int chosen = 0;
        QString chosenFault;
        for (const QJsonValue& form : forms) {
            const QString fault = check(form, v, path);
            if (fault.isEmpty()) {
                ++fitting;
            } else if (!fixed.isEmpty() && v.isObject() &&
                       constantsMatch(form.toObject(), fixed, v.toObject())) {
                ++chosen;
                chosenFault = fault;
            }
        }
        // oneOf needs exactly one fitting form; two or more is itself a fault.
        if (fitting == 1) return QString();
        if (fitting > 1) return Where(path) + QStringLiteral(" fits more than one of its forms");
        // With no fitting form, the fault of the single form whose constants the value carries is
        // more useful than "fits none": an object with kind "view" gets the view form's fault.
        // When no form or several forms match that way, the generic message is used.
        if (chosen == 1) return chosenFault;
        return Where(path) + QStringLiteral(" fits none of its forms");
    }

    // A form matches only when the value has every fixed key and each one equals that form's
    // constant.
    static bool constantsMatch(const QJsonObject& form, const QSet<QString>& fixed,
                               const QJsonObject& o) {
        const QJsonObject properties = form.value(QLatin1String("properties")).toObject();
        for (const QString& key : fixed) {
            const QJsonValue c = properties.value(key).toObject().value(QLatin1String("const"));
            if (!o.contains(key) || !Same(c, o.value(key))) return false;
        }
        return true;
    }

    QJsonObject m_root;
};

const QJsonObject& SchemaSchema() {
    // Parsed once on first call and kept for the life of the program.
    static const QJsonObject schema = QJsonDocument::fromJson(kSchemaSchemaJson).object();
    return schema;
}

}  // namespace

// The built-in schema is both the schema applied at the top and the root for "$ref", and the walk
// starts at the empty path, which Where names "the document".
QString SchemaJsonFault(const QJsonValue& document) {
    return Checker(SchemaSchema()).check(SchemaSchema(), document, QString());
}

}  // namespace velloran::generate
