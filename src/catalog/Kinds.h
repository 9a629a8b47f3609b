#pragma once

#include <QString>
#include <array>
#include <optional>

namespace velloran::catalog {

// The kinds of objects a run documents, in the fixed order of a run.
enum class Kind { Domain, Table, Procedure, Generator, Trigger, Function, Package, Exception };

// What a catalogue description belongs to. Objects of different kinds may share a
// name (a table and a sequence), and a domain may be named like "TABLE.COLUMN".
enum class DescribedKind {
    Domain,
    Relation,
    Procedure,
    Generator,
    Column,
    Parameter,
    Trigger,
    Function,
    Package,
    PackagedRoutine,  // named PACKAGE.ROUTINE
    Exception,
};

// The facts of one kind; KindFacts of every kind live in one table.
struct KindFacts {
    Kind kind;
    QString group;        // the object tree's group word: "Stored Procedures"
    QString word;         // schema.json and diff: "procedure"
    QString title;        // a Markdown page's kind: "Stored Procedure"
    QString folder;       // the Markdown folder: "procedures"
    QString commentWord;  // COMMENT ON <word>: "PROCEDURE" (a view says VIEW itself)
    DescribedKind described;
};

inline constexpr std::array<Kind, 8> kKinds = {Kind::Domain,    Kind::Table,    Kind::Procedure,
                                               Kind::Generator, Kind::Trigger,  Kind::Function,
                                               Kind::Package,   Kind::Exception};

const KindFacts& FactsOf(Kind kind);
inline const QString& GroupWord(Kind kind) {
    return FactsOf(kind).group;
}
inline const QString& KindWord(Kind kind) {
    return FactsOf(kind).word;
}

// An object's identity: its schema (Firebird 6; empty where the database names none) and
// its name, both as stored.
struct ObjectId {
    QString schema;
    QString name;
};

// SCHEMA.NAME, or the name alone for an empty schema: how every output names an object.
inline QString QualifiedName(const QString& schema, const QString& name) {
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

// The kind of a schema.json word ("procedure").
std::optional<Kind> KindOfWord(const QString& word);

}  // namespace velloran::catalog
