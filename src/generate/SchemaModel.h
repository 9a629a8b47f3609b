#pragma once

#include "catalog/Kinds.h"
#include "generate/GenerationRun.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::catalog {
struct Object;
struct Described;
}  // namespace velloran::catalog

namespace velloran::generate {

// The kinds of objects, in the fixed order of a run.
using ObjectKind = catalog::Kind;

// A description in markup ("\n", "@@name@@") with where it came from.
struct Described {
    QString text;
    QString source;  // kSourceFile, kSourceCatalogue, or empty when there is no text
    bool isEmpty() const { return text.isEmpty(); }
};

inline const QString kSourceFile = QStringLiteral("file");
inline const QString kSourceCatalogue = QStringLiteral("catalogue");

struct ColumnModel {
    QString name;
    QString type;
    QString shortType;  // the type without its clauses (COMPUTED BY, identity, ...), for diagrams
    QString domain;     // user domain only; server-generated RDB$ domains are left out
    bool primaryKey = false;
    bool foreignKey = false;
    bool unique = false;
    bool notNull = false;
    Described description;
};

struct IndexModel {
    QString name;
    QString kind;         // "primary key", "unique" or "secondary"
    QStringList columns;  // none for an expression index
    bool descending = false;
    bool active = true;
    QString expression = QString();  // an expression index's source, "(upper(NAME))"
    QString condition = QString();   // a partial index's, "where ACTIVE = 1"
    Described description = Described();
};

// A table's CHECK constraint.
struct CheckModel {
    QString name;
    QString source;  // as stored: "check (...)"
};

struct ForeignKeyModel {
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
};

struct ParameterModel {
    QString name;
    QString direction;  // IN, OUT, ...
    QString type;
    Described description;
};

// A trigger as its table lists it.
struct TableTriggerModel {
    QString name;
    QString fires;  // "BEFORE INSERT OR UPDATE"
    int position = 0;
    bool active = true;
};

// ObjectModel is one documented object; only the members of its kind are filled.
// A package's routines are objects of kind Procedure or Function named without
// the package; their descriptions come from the "PACKAGE.ROUTINE" section.
struct ObjectModel {
    ObjectKind kind = ObjectKind::Table;
    bool view = false;  // tables: a view
    QString name;       // as shown: SCHEMA.NAME where the database uses schemas
    QString schema;     // Firebird 6: the schema name begins with; empty where there is none
    Described description;
    QString note, scope, footnote;             // descriptions file markup
    std::vector<ColumnModel> columns;          // tables
    std::vector<IndexModel> indices;           // tables
    std::vector<ForeignKeyModel> foreignKeys;  // tables
    std::vector<TableTriggerModel> triggers;   // tables
    std::vector<CheckModel> checks;            // tables
    std::vector<ParameterModel> parameters;    // procedures, functions (inputs)
    QString type, check, defaultValue;         // domains
    bool notNull = false;                      // domains
    std::optional<qint64> value;               // generators: nullopt when unreadable
    std::optional<qint64> start, increment;    // generators: nullopt when not known
    QString table;                             // triggers: empty for database and DDL ones
    QString target;                            // triggers: "table", "database" or "DDL"
    QString fires;                             // triggers: "AFTER INSERT", "ON CONNECT", ...
    int position = 0;                          // triggers
    bool active = true;                        // triggers
    QString returns;                           // functions: the return type
    bool deterministic = false;                // functions
    bool external = false;                     // functions declared as external (UDF)
    QString entryPoint, module;                // external functions
    QString source;                            // triggers, functions, views; a package's header
    std::vector<ObjectModel> routines;         // packages: public routines, procedures first
    QString message;                           // exceptions
    // "DEFINER", "INVOKER" or empty where not given: tables, procedures, functions, triggers,
    // packages.
    QString sqlSecurity;

    // The name without its schema.
    QString ownName() const;
    // The name as SQL: SCHEMA.NAME with each part an identifier of its own.
    QString identifier() const;
};

struct DatabaseFacts {
    QString name;  // the database file's base name
    int dialect = 0;
    QString charset;
    QString ods;  // "12.0"; empty when unknown
    int pageSize = 0;
    Described description;  // the database's own (COMMENT ON DATABASE)
    QString sqlSecurity;    // the default for new objects: "DEFINER", "INVOKER" or empty
};

// SchemaModel is the passive model of the checked objects that the Markdown,
// JSON, diff and coverage outputs read; objects in run order.
struct SchemaModel {
    DatabaseFacts database;
    std::vector<ObjectModel> objects;

    // The object of this name: spelt exactly, else the first without regard to case
    // (kinds in run order for the first form); null when none. Looks names up in an index
    // made at the first lookup and made anew when objects were added or removed since.
    const ObjectModel* find(const QString& name) const;
    const ObjectModel* find(ObjectKind kind, const QString& name) const;
    // The tables with a foreign key to the table of that name (without regard to case), in
    // order, once for each such key; from the same index.
    std::vector<const ObjectModel*> referencing(const QString& table) const;

private:
    struct NameIndex {
        size_t indexed = 0;  // objects.size() when made
        bool made = false;
        QHash<QString, size_t> exact[catalog::kKinds.size()];
        QHash<QString, size_t> folded[catalog::kKinds.size()];
        QHash<QString, std::vector<size_t>> referencing;  // by the folded referenced name
    };
    mutable std::shared_ptr<NameIndex> m_index;
    const NameIndex& index() const;
};

using catalog::KindWord;
inline std::optional<ObjectKind> KindFromWord(const QString& word) {
    return catalog::KindOfWord(word);
}

inline constexpr auto& kAllKinds = catalog::kKinds;

// A resolved description of the crawl as the model holds it.
Described DescribedOf(const catalog::Described& d);

// The model of one crawled object with its descriptions resolved.
ObjectModel ObjectModelOf(const catalog::Object& crawled);

// Reads the checked objects of tree through ctx, with the same description rules as the
// run, handing each object's model to add as it is read. Failures propagate.
void CrawlSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                      const std::function<void(ObjectModel&& object)>& add,
                      const Progress& progress = {});

// Reads the checked objects of tree through ctx, with the same description rules as
// the run, into a model (database facts other than its name and description left for the
// caller). Failures propagate.
SchemaModel ReadSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                            const Progress& progress = {});

}  // namespace velloran::generate
