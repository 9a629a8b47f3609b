#pragma once

#include "catalog/Kinds.h"
#include "catalog/TypeRules.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::catalog {

class FirebirdConnection;
struct TriggerRow;
struct RoutineRow;
struct PackageRow;
struct ExceptionRow;

// The reserved words of a server, which SQL names are quoted against: a name that is one
// of them is refused bare ("Token unknown").
class ReservedWords {
public:
    ReservedWords() = default;
    // The words, in any letter case.
    explicit ReservedWords(const QStringList& words);
    // Firebird 3.0's list: the servers before Firebird 4 and the default.
    static const ReservedWords& firebird3();
    // Firebird 4.0's: Firebird 3.0's and the words 4.0 reserved besides.
    static const ReservedWords& firebird4();
    // Whether the word, in any letter case, is one of them.
    bool contains(const QString& word) const;
    // The same for a word in upper case already.
    bool containsUpper(const QString& word) const {
        return word.size() <= m_longest && m_words.contains(word);
    }
    bool operator==(const ReservedWords& other) const { return m_words == other.m_words; }

private:
    QSet<QString> m_words;
    qsizetype m_longest = 0;
};

// A sequence's start value and step (RDB$GENERATORS, Firebird 3 and later); an identity
// column's are those of its generator. Unknown when the catalogue has none.
struct SequenceSteps {
    std::optional<qint64> start;      // RDB$INITIAL_VALUE
    std::optional<qint64> increment;  // RDB$GENERATOR_INCREMENT
    bool operator==(const SequenceSteps& other) const {
        return start == other.start && increment == other.increment;
    }
};

struct ColumnRow {  // item 1
    QString name;
    int attributes = 0;
    int dataType = dtUnknown;
    TypeFacts type;
};

struct IndexRow {  // item 2
    QString name;
    QString tableName;
    int indexType = 0;               // 0 not unique, 1 unique, 2 primary key
    bool descending = false;         // RDB$INDEX_TYPE 1
    bool active = true;              // RDB$INDEX_INACTIVE is not 1
    QString expression = QString();  // an expression index's source, "(upper(NAME))"
    QString condition = QString();   // a partial index's (Firebird 5), "where ACTIVE = 1"
    std::optional<QString> description = std::nullopt;  // as stored; nullopt when NULL
};

// A table's CHECK constraint.
struct CheckRow {
    QString name;
    QString source;  // as stored: "check (...)"
};

struct ForeignKeyRow {  // item 4
    QString name;
    QString tableName;
    QString refTableName;
};

struct ForeignKeyColumnRow {  // item 5
    QString column;
    QString refColumn;
};

struct ParamRow {  // item 6
    QString name;
    int paramType = ptUnknown;
    int dataType = dtUnknown;
    TypeFacts type;
};

// The domain query's first row (found false when there is none).
struct DomainRow {
    bool found = false;
    TypeFacts type;
    QString validationSource;
    QString defaultSource;
    int nullFlag = 0;
};

// Objects of one kind, by name.
struct GroupNames {
    Kind kind;
    QStringList names;
};

// What a run asks of each table beyond its columns, indices and keys.
struct TableNeeds {
    bool triggers = false;     // tableTriggers
    bool viewSources = false;  // viewSource
    bool operator==(const TableNeeds& other) const {
        return triggers == other.triggers && viewSources == other.viewSources;
    }
};

// FirebirdCatalogReader reads the rows from the system tables of an open connection.
// It keeps the domains and descriptions of the last table whose columns it read, so
// columnDomain and columnDescription for that table run no query. readAhead reads the
// columns, indices and foreign keys of the tables named, kept until the next readAhead:
// one statement per kind over the range of their names, then IN lists for what that
// missed (and for every later batch once a range brought mostly other tables). The run
// hands over kReadAheadBatch names at a time, which bounds the rows held at once, and
// names the next batch through readAheadLater, read on a thread of its own meanwhile.
// The run waits for the first batch alone, so batches are small, yet over one IN list
// of names, which is what a range read needs. readObjectsAhead reads the procedures,
// generators, triggers, stored functions, packages (with their routines) and exceptions
// named on such a thread too, one kind after another by their own statements.
constexpr int kReadAheadBatch = 64;
// Through a server every statement costs round trips, which batches of 64 tables made most
// of a run's time: there a batch is this large, and the objects after the tables are read
// in blocks of it too. It bounds the rows held at once all the same.
constexpr int kRemoteReadAheadBatch = 1024;

// CatalogReader is what the generators read of the catalogue: one method per
// kind of rows. Names are passed exactly as listed; a name that matches nothing
// gives empty results. Failures throw FirebirdError.
class CatalogReader {
public:
    virtual ~CatalogReader() = default;
    virtual std::vector<ColumnRow> tableColumns(const QString& table) = 0;
    virtual std::vector<IndexRow> indices(const QString& table) = 0;
    virtual QStringList indexColumns(const QString& index, const QString& table) = 0;
    virtual std::vector<ForeignKeyRow> foreignKeys(const QString& table) = 0;
    virtual std::vector<ForeignKeyColumnRow> foreignKeyColumns(const QString& constraint,
                                                               const QString& table) = 0;
    virtual std::vector<ParamRow> procedureParams(const QString& procedure) = 0;
    // Primary key columns in key order, written as SQL identifiers.
    virtual QStringList primaryKeyColumns(const QString& table) = 0;
    // The column's domain name; empty when no row.
    virtual QString columnDomain(const QString& table, const QString& column) = 0;
    // Catalogue descriptions as stored; nullopt when NULL or no row.
    virtual std::optional<QString> columnDescription(const QString& table,
                                                     const QString& column) = 0;
    virtual std::optional<QString> parameterDescription(const QString& procedure,
                                                        const QString& parameter) = 0;
    virtual DomainRow domain(const QString& name) = 0;
    // Whether the relation of that name is a view (false when there is none).
    virtual bool isView(const QString& relation) = 0;
    // The generator's current value, read without changing it; nullopt when unreadable.
    virtual std::optional<qint64> generatorValue(const QString& name) = 0;
    // A generator's start value and step (an identity column's generator included); the
    // reader reads those of every generator in one statement at the first need.
    virtual SequenceSteps sequenceSteps(const QString& generator) {
        Q_UNUSED(generator);
        return {};
    }
    // The kinds after the first four (rows in catalog/ObjectKinds.h); found is false
    // when no such object exists.
    virtual TriggerRow trigger(const QString& name) = 0;
    virtual std::vector<TriggerRow> tableTriggers(const QString& table) = 0;
    // The table's CHECK constraints by name.
    virtual std::vector<CheckRow> tableChecks(const QString& table) = 0;
    // package empty for a routine outside packages.
    virtual RoutineRow routine(const QString& package, const QString& name, bool isFunction) = 0;
    virtual PackageRow package(const QString& name) = 0;
    virtual ExceptionRow exception(const QString& name) = 0;
    // The names both a procedure and a stored function outside packages bear, qualified by
    // their schema (SCHEMA.NAME) where the database uses schemas.
    virtual QSet<QString> routineNamesakes() { return {}; }
    // Names passed from now on are of that schema (Firebird 6); empty: the database's objects
    // all live in one schema and names alone tell them apart. The names the reader gives
    // back of objects in other schemas (a column's domain, a foreign key's table) are then
    // qualified (SCHEMA.NAME), as the run shows them.
    virtual void useSchema(const QString& schema) { Q_UNUSED(schema); }
    // A view's SQL source; nullopt for a table.
    virtual std::optional<QString> viewSource(const QString& relation) = 0;
    // Tells the reader what the run asks of each table besides its columns, indices and keys,
    // so that reading tables ahead brings that too.
    virtual void setTableNeeds(TableNeeds needs) { Q_UNUSED(needs); }
    // Tells the reader which tables come next, so that it may read their columns, indices
    // and keys for all of them at once; the answers stay the same either way.
    virtual void readAhead(const QStringList& tables) { Q_UNUSED(tables); }
    // Names the tables of a later readAhead, which the reader may start reading on another
    // thread while the run documents what it has; that readAhead then takes the rows.
    virtual void readAheadLater(const QStringList& tables) { Q_UNUSED(tables); }
    // Names the objects of the kinds after the tables, in the order the run documents them.
    // The reader may read their answers on another thread, one after another, while the run
    // documents; an answer asked for before it is read is waited for.
    virtual void readObjectsAhead(const std::vector<GroupNames>& objects) { Q_UNUSED(objects); }
    // Names the domains the run documents, which the reader may read in a few statements.
    virtual void readDomainsAhead(const QStringList& domains) { Q_UNUSED(domains); }
    // Stops what is still read ahead and waits for it: once it returns, no thread of the
    // reader uses the connection. The answers read stay.
    virtual void stopReading() {}
    // What the ids of types stand for (character sets, collations, the database's default
    // set), read once; unknown (known false) when the reader has no catalogue to ask.
    virtual CatalogueNames catalogueNames() { return {}; }
    // The database's own comment (RDB$DATABASE.RDB$DESCRIPTION) as stored; nullopt when NULL
    // or when the reader has no catalogue to ask.
    virtual std::optional<QString> databaseDescription() { return std::nullopt; }
    // How many tables the run hands to readAhead at a time.
    virtual int readAheadBatch() const { return kReadAheadBatch; }
    // An object's SQL SECURITY (Firebird 4 and later): true DEFINER, false INVOKER, nullopt
    // where not given. kind is Table (for tables and views), Procedure, Function, Trigger or
    // Package; package names a packaged routine's package, else is empty. The reader reads
    // every object's in one statement at the first need.
    virtual std::optional<bool> sqlSecurity(Kind kind, const QString& package,
                                            const QString& name) {
        Q_UNUSED(kind);
        Q_UNUSED(package);
        Q_UNUSED(name);
        return std::nullopt;
    }
    // The database's default SQL SECURITY, as above.
    virtual std::optional<bool> databaseSqlSecurity() { return std::nullopt; }
    // The words the server refuses as bare names, which the SQL a run writes quotes.
    virtual ReservedWords reservedWords() { return ReservedWords::firebird3(); }
};

// Which system tables the reader may use: Firebird 3 added packages, stored functions
// and identity columns. Detect asks the database once, on first need.
enum class CatalogueLevel { Detect, Firebird3, Legacy };

// Compares names as the engine orders the catalogue's CHAR names: by their UTF-8 bytes,
// the shorter one padded with blanks (-1, 0 or 1).
int CompareCatalogNames(const QString& a, const QString& b);
std::unique_ptr<CatalogReader> MakeFirebirdCatalogReader(
    FirebirdConnection& db, CatalogueLevel level = CatalogueLevel::Detect);

// Writes a name as an SQL identifier: bare for a regular identifier (an upper-case
// ASCII letter, then upper-case letters, digits, "_" or "$") that is not one of the
// reserved words, else double-quoted with inner quotes doubled.
QString SqlIdentifier(const QString& name, const ReservedWords& words = ReservedWords::firebird3());
// SCHEMA.NAME as SQL, each part written by SqlIdentifier; the name alone for an empty schema.
QString QualifiedIdentifier(const QString& schema, const QString& name,
                            const ReservedWords& words = ReservedWords::firebird3());
// The name an identifier stands for: quotes removed and doubled quotes undone, or,
// unquoted, folded to upper case as the server does.
QString UnquoteIdentifier(const QString& identifier);
// Whether a list of identifiers (a key's columns as the catalogue writes them) names the
// column; names compare exactly, so columns A and "a" are two columns.
bool IdentifiersName(const QStringList& identifiers, const QString& name);
// Whether the word, in any letter case, is one of Firebird 3's reserved words.
bool IsReservedWord(const QString& word);

}  // namespace velloran::catalog
