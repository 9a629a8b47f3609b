#pragma once

#include "catalog/Kinds.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace velloran::catalog {

// Where a description came from.
enum class TextSource { None, File, Catalogue };

// A description in markup (descriptions/Markup.h) with where it came from: a catalogue text
// is escaped into it, a text of the file is the user's own.
struct Described {
    QString text;
    TextSource source = TextSource::None;
    bool isEmpty() const { return text.isEmpty(); }
};

// What the descriptions file adds to an object's section besides its description.
struct SectionTexts {
    Described description;
    QString note, scope, footnote;  // markup, empty when the file has none
};

struct Column {
    ColumnRow facts;
    QString domain;  // RDB$FIELD_SOURCE, server-generated RDB$ domains included
    std::optional<QString> catalogDescription;
    Described description;
    bool primaryKey = false;  // one of the primary key's columns
    bool foreignKey = false;  // a referencing column of a foreign key
    bool unique = false;      // a column of a unique index
};

struct Index {
    IndexRow facts;  // facts.description is the catalogue's text
    QStringList columns;
    Described description = Described();
};

struct ForeignKey {
    ForeignKeyRow facts;
    std::vector<ForeignKeyColumnRow> columns;
};

// A procedure's parameter or a routine's argument.
struct Parameter {
    ParamRow facts;
    std::optional<QString> catalogDescription;
    Described description;
};

struct Domain {
    DomainRow facts;
};

// A table or a view.
struct Relation {
    bool isView = false;
    std::optional<QString> viewSource;  // read when the run needs it; nullopt for a table
    std::vector<Column> columns;
    std::vector<Index> indices;
    std::vector<ForeignKey> foreignKeys;
    QStringList primaryKey;            // the key's columns as SQL identifiers, in key order
    std::vector<TriggerRow> triggers;  // user triggers in firing order, when the run needs them
    std::vector<CheckRow> checks;      // CHECK constraints by name
    std::optional<bool> sqlSecurity;   // true DEFINER, false INVOKER; nullopt when not given
};

struct Procedure {
    std::vector<Parameter> parameters;
    bool functionNamesake = false;    // a stored function outside packages bears its name
    std::optional<bool> sqlSecurity;  // as a relation's
};

struct Generator {
    std::optional<qint64> value;  // nullopt when unreadable
    SequenceSteps steps;
};

struct Trigger {
    TriggerRow facts;
    std::optional<bool> sqlSecurity;  // as a relation's
};

// A stored function (its section FunctionSection's), or a routine of a package (its section
// "PACKAGE.ROUTINE").
struct Routine {
    QString section;
    RoutineRow facts;  // its arguments are in arguments below
    std::vector<Parameter> arguments;
    SectionTexts texts;  // a packaged routine's own; a stored function's are its object's
    std::optional<bool> sqlSecurity;  // as a relation's; a packaged routine has its package's
};

struct Function {
    Routine routine;
};

struct Package {
    PackageRow facts;
    std::vector<Routine> routines;    // as the header lists them
    std::optional<bool> sqlSecurity;  // as a relation's
};

struct Exception {
    ExceptionRow facts;
};

// What a run documents of the database itself, besides its objects.
struct Database {
    std::optional<QString> catalogDescription;  // COMMENT ON DATABASE as stored
    Described description;
};

// One documented object: its kind's facts, in the order of Kind.
using ObjectFacts =
    std::variant<Domain, Relation, Procedure, Generator, Trigger, Function, Package, Exception>;

struct Object {
    QString name;
    SectionTexts texts;
    ObjectFacts facts;
    QString schema;  // Firebird 6's schema; empty when the database keeps everything in PUBLIC

    // The name the run shows and links: SCHEMA.NAME where the database uses schemas.
    QString shownName() const { return QualifiedName(schema, name); }

    Kind kind() const { return static_cast<Kind>(facts.index()); }
    template <typename T>
    const T& as() const {
        return std::get<T>(facts);
    }
    template <typename T>
    T& as() {
        return std::get<T>(facts);
    }
};

// The descriptions file's section of a stored function: "FUNCTION NAME" when a procedure
// outside packages bears the same name, else "NAME". The procedure keeps "NAME", as does every
// function with a name of its own, so descriptions files written before read as they did.
QString FunctionSection(const QString& name, bool procedureNamesake);

// Makes the empty facts of a kind.
ObjectFacts EmptyFacts(Kind kind);

}  // namespace velloran::catalog
