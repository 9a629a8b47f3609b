#pragma once

#include "catalog/Metadata.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velloran::catalog {

class FirebirdConnection;

// What a trigger is attached to.
enum class TriggerScope { Table, Database, Ddl };

// When a trigger fires, decoded from RDB$TRIGGER_TYPE.
struct TriggerFiring {
    TriggerScope scope = TriggerScope::Table;
    QString moment;      // "BEFORE" or "AFTER"; empty for database events
    QStringList events;  // "INSERT", "ON CONNECT", "CREATE TABLE", "ANY DDL STATEMENT", ...
};

// Decodes RDB$TRIGGER_TYPE: table triggers pack up to three events after the
// moment, database triggers carry 0x2000 plus the event, DDL triggers 0x4000 with
// one bit per event (bit 0 is the moment).
TriggerFiring DecodeTriggerType(qint64 type);
// "BEFORE INSERT OR UPDATE", "ON CONNECT", "AFTER CREATE TABLE OR DROP TABLE".
QString FiringText(const TriggerFiring& firing);

struct TriggerRow {
    bool found = false;
    QString name;
    QString relationName;  // empty for database and DDL triggers
    qint64 type = 0;
    int position = 0;
    bool active = true;
    QString source;
};

// One input argument (or a procedure's parameter) of a routine, with its catalogue
// description.
struct ArgumentRow {
    ParamRow param;
    std::optional<QString> description;
};

// A stored function, or a procedure or function inside a package.
struct RoutineRow {
    bool found = false;
    QString packageName;  // empty outside packages
    QString name;
    bool isFunction = false;
    bool deterministic = false;
    bool legacy = false;  // a UDF declared with DECLARE EXTERNAL FUNCTION
    QString entryPoint;   // legacy only
    QString moduleName;   // legacy only
    QString source;
    std::vector<ArgumentRow> arguments;  // in order; a procedure's inputs, then outputs
    std::optional<ParamRow> returns;     // a function's return type
};

// A routine a package's header declares.
struct PackagedRoutine {
    QString name;
    bool isFunction = false;
};

struct PackageRow {
    bool found = false;
    QString headerSource;
    std::vector<PackagedRoutine> routines;  // public routines, procedures first, by name
};

// A package with the routines its header declares, read together ahead of the run.
struct PackageWithRoutines {
    PackageRow package;
    std::vector<RoutineRow> routines;  // package.routines' rows, in their order
};

struct ExceptionRow {
    bool found = false;
    QString message;
};

struct QueryResult;
// A trigger from a row of a statement with the trigger columns' aliases (TRIGGER_NAME,
// RELATION_NAME, TRIGGER_TYPE, TRIGGER_POSITION, INACTIVE, the SOURCE pair when read).
TriggerRow TriggerOf(const QueryResult& result, size_t row);

// The readers behind CatalogReader's methods for these kinds. legacy: a catalogue
// before Firebird 3 (no packages, only external functions); schema: the object's (Firebird 6),
// empty where names alone tell objects apart.
TriggerRow ReadTrigger(FirebirdConnection& db, const QString& name, const QString& schema = {});
// The triggers whose names lie between low and high, by name, as ReadTrigger reads each.
QHash<QString, TriggerRow> ReadTriggerRange(FirebirdConnection& db, const QString& low,
                                            const QString& high);
// The stored functions outside packages whose names lie between low and high, by name, as
// ReadRoutine reads each.
QHash<QString, RoutineRow> ReadFunctionRange(FirebirdConnection& db, const QString& low,
                                             const QString& high);
RoutineRow ReadRoutine(FirebirdConnection& db, const QString& package, const QString& name,
                       bool isFunction, bool legacy, const QString& schema = {});
PackageRow ReadPackage(FirebirdConnection& db, const QString& name, bool legacy,
                       const QString& schema = {});
// The packages whose names lie between low and high, by name, each with its routines' rows:
// what ReadPackage and ReadRoutine read for one, in five statements for them all.
QHash<QString, PackageWithRoutines> ReadPackageRange(FirebirdConnection& db, const QString& low,
                                                     const QString& high);
ExceptionRow ReadException(FirebirdConnection& db, const QString& name, const QString& schema = {});
// The exceptions whose names lie between low and high, by name, as ReadException reads each.
QHash<QString, ExceptionRow> ReadExceptionRange(FirebirdConnection& db, const QString& low,
                                                const QString& high);
// The names both a procedure and a stored function outside packages bear. None on a legacy
// catalogue: servers before Firebird 3 know no COMMENT ON PROCEDURE PARAMETER, and their
// external functions' arguments have no names to confuse. schemas: qualified by their schema
// (SCHEMA.NAME), each pair within one schema.
QSet<QString> ReadRoutineNamesakes(FirebirdConnection& db, bool legacy, bool schemas = false);
// The key of an object's SQL SECURITY in ReadSqlSecurities' answer; the database's is that of
// Kind::Domain with empty names. schema: the object's (Firebird 6), empty for PUBLIC's and
// before schemas.
QString SecurityKey(Kind kind, const QString& package, const QString& name,
                    const QString& schema = QString());
// Every SQL SECURITY given (Firebird 4 and later): the database's default and the objects'
// that have one, by SecurityKey; true DEFINER, false INVOKER. schemas: the database has them,
// and same-named objects of two schemas each keep their own.
QHash<QString, std::optional<bool>> ReadSqlSecurities(FirebirdConnection& db, bool schemas = false);

}  // namespace velloran::catalog
