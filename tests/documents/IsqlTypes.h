#pragma once

// The declared types that Firebird's own isql -x writes for a database, and those that
// velloran-doc's schema.json documents, keyed alike ("TABLE T.C", "DOMAIN D",
// "PROCEDURE P.X", "FUNCTION F.X", "FUNCTION F.RESULT"), and compared token by token.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace velloran::testing {

// The items of a list isql writes one to a line: split at the commas that end a line.
inline QStringList IsqlItems(const QString& body) {
    QStringList items;
    for (const QString& item : body.split(QRegularExpression(QStringLiteral(",\\s*\\n"))))
        if (!item.trimmed().isEmpty()) items << item.trimmed();
    return items;
}

// An item "NAME TYPE ..." as name and type, a type that names a domain replaced by the
// domain's own type.
inline std::pair<QString, QString> IsqlMember(const QString& item,
                                              const QMap<QString, QString>& types) {
    const qsizetype space = item.indexOf(QLatin1Char(' '));
    const QString name = item.left(space);
    QString type = item.mid(space + 1).trimmed();
    const QString first = type.section(QLatin1Char(' '), 0, 0);
    const auto domain = types.constFind(QStringLiteral("DOMAIN ") + first);
    if (domain != types.constEnd()) type = *domain + type.mid(first.size());
    return {name, type};
}

inline void AddRoutineMembers(QMap<QString, QString>& types, const QString& owner,
                              const QString& list) {
    for (const QString& item : IsqlItems(list)) {
        const auto [name, type] = IsqlMember(item, types);
        types.insert(owner + QLatin1Char('.') + name, type);
    }
}

// The types of domains, table columns (computed ones from isql's closing ALTER TABLE),
// procedure parameters, function arguments and results that isql -x wrote.
inline QMap<QString, QString> IsqlDeclaredTypes(const QString& script) {
    QMap<QString, QString> types;
    using RE = QRegularExpression;
    const auto matches = [&script](const char* pattern) {
        return RE(QLatin1String(pattern), RE::DotMatchesEverythingOption).globalMatch(script);
    };
    for (auto it = matches("CREATE DOMAIN (\\S+) AS (.*?);\\n"); it.hasNext();) {
        const auto m = it.next();
        types.insert(QStringLiteral("DOMAIN ") + m.captured(1), m.captured(2).trimmed());
    }
    for (auto it = matches("CREATE TABLE (\\S+) \\((.*?)\\)(?:\\nSQL SECURITY \\w+)?;\\n");
         it.hasNext();) {
        const auto m = it.next();
        for (const QString& item : IsqlItems(m.captured(2))) {
            if (item.contains(RE(QStringLiteral("^(PRIMARY KEY|UNIQUE|CONSTRAINT|FOREIGN KEY)"))))
                continue;
            const auto [name, type] = IsqlMember(item, types);
            types.insert(QStringLiteral("TABLE %1.%2").arg(m.captured(1), name), type);
        }
    }
    for (auto it = matches("ALTER TABLE (\\S+) \\n(.*?);\\n"); it.hasNext();) {
        const auto m = it.next();
        for (const QString& item : IsqlItems(m.captured(2))) {
            const auto alter =
                RE(QStringLiteral("^ALTER (\\S+) TYPE (.*)$"), RE::DotMatchesEverythingOption)
                    .match(item);
            if (alter.hasMatch())
                types.insert(QStringLiteral("TABLE %1.%2").arg(m.captured(1), alter.captured(1)),
                             alter.captured(2));
        }
    }
    for (auto it =
             matches("\\nALTER PROCEDURE (\\S+)(?: \\((.*?)\\))?\\n(?:RETURNS \\((.*?)\\)\\n)?"
                     "(?:SQL SECURITY \\w+\\n)?AS");
         it.hasNext();) {
        const auto m = it.next();
        const QString owner = QStringLiteral("PROCEDURE ") + m.captured(1);
        AddRoutineMembers(types, owner, m.captured(2));
        AddRoutineMembers(types, owner, m.captured(3));
    }
    for (auto it = matches("\\nALTER FUNCTION (\\S+)(?: \\((.*?)\\))?\\s*RETURNS (.*?)\\n"
                           "(?:SQL SECURITY \\w+\\n)?AS");
         it.hasNext();) {
        const auto m = it.next();
        const QString owner = QStringLiteral("FUNCTION ") + m.captured(1);
        AddRoutineMembers(types, owner, m.captured(2));
        types.insert(owner + QStringLiteral(".RESULT"),
                     IsqlMember(QStringLiteral("RESULT ") + m.captured(3).trimmed(), types).second);
    }
    return types;
}

// The same members' types as schema.json documents them.
inline QMap<QString, QString> DocumentedTypes(const QByteArray& schemaJson) {
    QMap<QString, QString> types;
    const QJsonArray objects = QJsonDocument::fromJson(schemaJson).object()["objects"].toArray();
    for (const QJsonValue& value : objects) {
        const QJsonObject o = value.toObject();
        const QString kind = o["kind"].toString().toUpper();
        const QString name = o["name"].toString();
        if (kind == QLatin1String("DOMAIN")) types.insert("DOMAIN " + name, o["type"].toString());
        for (const QJsonValue& c : o["columns"].toArray())
            types.insert(QStringLiteral("TABLE %1.%2").arg(name, c["name"].toString()),
                         c["type"].toString());
        for (const QJsonValue& p : o["parameters"].toArray())
            types.insert(QStringLiteral("%1 %2.%3").arg(kind, name, p["name"].toString()),
                         p["type"].toString());
        if (o.contains("returns"))
            types.insert(QStringLiteral("FUNCTION %1.RESULT").arg(name), o["returns"].toString());
    }
    return types;
}

// A type's tokens without what the comparison leaves out: the CHARACTER SET, COLLATE and
// SEGMENT SIZE clauses, DEFAULT, NOT NULL and CHECK, an identity's options; isql writes a
// procedure's BLOB parameters without their sub type ("BLOB CHARACTER SET UTF8" is a text blob).
inline QStringList TypeTokens(QString type) {
    using RE = QRegularExpression;
    type = type.simplified();
    type.replace(RE(QStringLiteral("\\bBLOB CHARACTER SET\\b")),
                 QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET"));
    type.replace(RE(QStringLiteral("\\bBLOB\\b(?! SUB_TYPE)")), QStringLiteral("BLOB SUB_TYPE 0"));
    type.remove(
        RE(QStringLiteral("(?<!BY)\\s(DEFAULT|NOT NULL|CHECK)\\b.*$"), RE::CaseInsensitiveOption));
    type.remove(RE(QStringLiteral("\\b(CHARACTER SET|COLLATE|SEGMENT SIZE) \\S+")));
    type.remove(RE(QStringLiteral("(?<=IDENTITY) \\([^)]*\\)")));
    QStringList tokens;
    for (const QString& t :
         type.split(RE(QStringLiteral("\\s+|(?=[(),\\[\\]:])|(?<=[(),\\[\\]:])"))))
        if (!t.isEmpty()) tokens << t;
    return tokens;
}

}  // namespace velloran::testing
