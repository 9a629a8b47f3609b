/*
 * Reads the catalogue details of single objects (triggers, functions, packaged procedures,
 * packages, exceptions), of all such objects whose names lie between two names, the SQL SECURITY
 * settings and the routine names shared by a procedure and a function. Most statements come in
 * pairs: a plain one, and one for Firebird 6 that binds the schema as its last parameter; QueryIn
 * picks between them by whether the schema is empty. Legacy variants keep the same bindings for
 * servers before Firebird 3. The range readers run one statement per detail and join the rows in
 * memory through hashes or maps keyed by name or by package and routine, counting on each
 * statement's order by to keep a group's rows in order. Each reader hands back a row struct whose
 * found flag is set only when the catalogue held the object.
 */
#include "catalog/ObjectKinds.h"

#include "catalog/FirebirdConnection.h"
#include "catalog/RowMapping.h"

#include <map>
#include <numeric>
#include <utility>

namespace velloran::catalog {

namespace {

// The single-name and range trigger statements splice nothing into the column list, so their rows
// carry no RELATION_SCHEMA column.
#define VELLORAN_TRIGGER_SELECT VELLORAN_TRIGGER_SELECT_OF("")
// schema is pasted between INACTIVE and the source columns as it stands, so a non-empty one must
// end with its own comma, as VELLORAN_TRIGGER_SCHEMA does.
#define VELLORAN_TRIGGER_SELECT_OF(schema)                                         \
    "select RDB$TRIGGER_NAME as TRIGGER_NAME, RDB$RELATION_NAME as RELATION_NAME," \
    " RDB$TRIGGER_TYPE as TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE as TRIGGER_POSITION," \
    " RDB$TRIGGER_INACTIVE as INACTIVE," schema                                    \
    " " VELLORAN_SOURCE_TEXT("RDB$TRIGGER_SOURCE", "SOURCE") " from RDB$TRIGGERS"
// Binds only the trigger name.
constexpr const char* kTriggerSql = VELLORAN_TRIGGER_SELECT " where RDB$TRIGGER_NAME = ?";
// Firebird 6 keeps a trigger in its table's schema.
#define VELLORAN_TRIGGER_SCHEMA " RDB$SCHEMA_NAME as RELATION_SCHEMA,"
// Binds the name, then the schema, in the order QueryIn appends it. The RELATION_SCHEMA column it
// adds is what TriggerOf looks for to qualify the table name.
constexpr const char* kTriggerSchemaSql = VELLORAN_TRIGGER_SELECT_OF(
    VELLORAN_TRIGGER_SCHEMA) " where RDB$TRIGGER_NAME = ? and RDB$SCHEMA_NAME = ?";
// between is inclusive at both ends, so triggers named exactly low or high are read as well.
constexpr const char* kTriggerRangeSql =
    VELLORAN_TRIGGER_SELECT " where RDB$TRIGGER_NAME between ? and ?";

// A function outside packages is bound with an empty package name. The package is
// compared as it is stored, so that the engine can use the index on package and name:
// coalesce() around the column made it read every row of the table for each function.
#define VELLORAN_FUNCTION_SELECT "select " VELLORAN_FUNCTION_SELECT_FIELDS " from RDB$FUNCTIONS"
// Shared by the single-function statements and kPackagedFunctionRangeSql, which prefixes
// PACKAGE_NAME, so FillFunction reads the same column names from both.
#define VELLORAN_FUNCTION_SELECT_FIELDS                                                 \
    "RDB$FUNCTION_NAME as FUNCTION_NAME, RDB$DETERMINISTIC_FLAG as DETERMINISTIC_FLAG," \
    " coalesce(RDB$LEGACY_FLAG, 0) as LEGACY, RDB$ENTRYPOINT as ENTRY_POINT,"           \
    " RDB$MODULE_NAME as MODULE_NAME, RDB$RETURN_ARGUMENT as RETURN_ARGUMENT,"          \
    " " VELLORAN_SOURCE_TEXT("RDB$FUNCTION_SOURCE", "SOURCE")
// nullif turns the empty package binding into NULL, and "is not distinct from" then matches NULL
// to NULL: for example {'F', ''} finds F outside every package, while {'F', 'P'} finds only P.F.
constexpr const char* kFunctionSql = VELLORAN_FUNCTION_SELECT
    " where RDB$FUNCTION_NAME = ? and RDB$PACKAGE_NAME is not distinct from nullif(?, '')";
// The schema comes third, after name and package, matching the parameter QueryIn appends.
constexpr const char* kFunctionSchemaSql = VELLORAN_FUNCTION_SELECT
    " where RDB$FUNCTION_NAME = ? and RDB$PACKAGE_NAME is not distinct from nullif(?, '')"
    " and RDB$SCHEMA_NAME = ?";
// The functions outside packages whose names lie between two names.
constexpr const char* kFunctionRangeSql = VELLORAN_FUNCTION_SELECT
    " where RDB$FUNCTION_NAME between ? and ? and RDB$PACKAGE_NAME is null";

// Before Firebird 3 every function is an external one.
constexpr const char* kFunctionLegacySql = R"(
select 0 as DETERMINISTIC_FLAG, 1 as LEGACY,
       RDB$ENTRYPOINT as ENTRY_POINT, RDB$MODULE_NAME as MODULE_NAME,
       RDB$RETURN_ARGUMENT as RETURN_ARGUMENT
from RDB$FUNCTIONS
where RDB$FUNCTION_NAME = ? and '' = ?)";

// Arguments typed by a domain take the domain's facts; an external function's
// arguments carry their own.
#define VELLORAN_ARGUMENT_FIELD(column) "coalesce(f." column ", a." column ")"
// Before Firebird 3 an argument has no domain.
#define VELLORAN_ARGUMENT_OWN(column) "a." column
// Without a schema the domain join matches on the domain's name alone.
#define VELLORAN_FUNCTION_ARGUMENTS_SELECT VELLORAN_FUNCTION_ARGUMENTS_SELECT_OF("")
#define VELLORAN_FUNCTION_ARGUMENTS_SELECT_OF(domainSchema) \
    "select " VELLORAN_FUNCTION_ARGUMENTS_FIELDS_OF(domainSchema)
#define VELLORAN_FUNCTION_ARGUMENTS_FIELDS VELLORAN_FUNCTION_ARGUMENTS_FIELDS_OF("")
// Each type fact is read as coalesce of the domain's column and the argument's own, so a domain's
// facts win where both exist; the collation goes the other way round, the argument's own first.
// domainSchema is appended to the join's on clause. The macro ends with the from and join, so a
// caller only adds its where clause.
#define VELLORAN_FUNCTION_ARGUMENTS_FIELDS_OF(domainSchema) \
    "a.RDB$FUNCTION_NAME as FUNCTION_NAME, a.RDB$ARGUMENT_NAME as PARAM_NAME,"  \
    " a.RDB$ARGUMENT_POSITION as PARAM_POSITION, a.RDB$FIELD_SOURCE as FIELD_SOURCE,"  \
    VELLORAN_TYPE_FACTS(VELLORAN_ARGUMENT_FIELD, "coalesce(a.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") "," \
    " " VELLORAN_CATALOG_TEXT("a.RDB$DESCRIPTION", "DESCRIPTION")                      \
    " from RDB$FUNCTION_ARGUMENTS a"                                                   \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE" domainSchema
// Binds name and package like kFunctionSql, so ReadFunction passes the same list to both.
constexpr const char* kFunctionArgumentsSql = VELLORAN_FUNCTION_ARGUMENTS_SELECT
    " where a.RDB$FUNCTION_NAME = ? and a.RDB$PACKAGE_NAME is not distinct from nullif(?, '')"
    " order by a.RDB$ARGUMENT_POSITION";
// Firebird 6: an argument's domain may live in another schema than its function.
constexpr const char* kFunctionArgumentsSchemaSql = VELLORAN_FUNCTION_ARGUMENTS_SELECT_OF(
    " and f.RDB$SCHEMA_NAME = a.RDB$FIELD_SOURCE_SCHEMA_NAME")
    " where a.RDB$FUNCTION_NAME = ? and a.RDB$PACKAGE_NAME is not distinct from nullif(?, '')"
    " and a.RDB$SCHEMA_NAME = ? order by a.RDB$ARGUMENT_POSITION";
// The arguments of kFunctionRangeSql's functions, each function's in kFunctionArgumentsSql's
// order.
constexpr const char* kFunctionArgumentsRangeSql = VELLORAN_FUNCTION_ARGUMENTS_SELECT
    " where a.RDB$FUNCTION_NAME between ? and ? and a.RDB$PACKAGE_NAME is null"
    " order by a.RDB$FUNCTION_NAME, a.RDB$ARGUMENT_POSITION";

// The join's condition is never true, so every column of f is NULL and each argument's own columns
// stand, while f stays a name the statement can refer to. The "'' = ?" test takes the package
// binding so the parameter list matches the current statements, and returns rows only for an empty
// package.
constexpr const char* kFunctionArgumentsLegacySql =
    "select a.RDB$ARGUMENT_POSITION as PARAM_POSITION," VELLORAN_TYPE_FACTS(
        VELLORAN_ARGUMENT_OWN, "a.RDB$COLLATION_ID") R"(
from RDB$FUNCTION_ARGUMENTS a
left join RDB$FIELDS f on 1 = 0
where a.RDB$FUNCTION_NAME = ? and '' = ?
order by a.RDB$ARGUMENT_POSITION)";

// A packaged procedure's parameters, inputs first; in a schema (Firebird 6) after that.
constexpr const char* kPackagedProcedureParamsSchemaSql = R"(
select p.RDB$PARAMETER_NAME as PARAM_NAME, p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,
       p.RDB$FIELD_SOURCE as FIELD_SOURCE,
       )" VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF,
                              "coalesce(p.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") R"(,
       )" VELLORAN_CATALOG_TEXT("p.RDB$DESCRIPTION", "DESCRIPTION") R"(
from RDB$PROCEDURE_PARAMETERS p
left join RDB$FIELDS f
       on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE and f.RDB$SCHEMA_NAME = p.RDB$FIELD_SOURCE_SCHEMA_NAME
where p.RDB$PROCEDURE_NAME = ? and p.RDB$PACKAGE_NAME = ? and p.RDB$SCHEMA_NAME = ?
order by p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER)";
// PARAM_TYPE is the catalogue's parameter type plus one, and the readers store it straight into
// ParamRow::paramType. Ordering by the catalogue's type puts type 0 before type 1, then each by
// its number.
constexpr const char* kPackagedProcedureParamsSql = R"(
select p.RDB$PARAMETER_NAME as PARAM_NAME, p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,
       p.RDB$FIELD_SOURCE as FIELD_SOURCE,
       )" VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF,
                              "coalesce(p.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") R"(,
       )" VELLORAN_CATALOG_TEXT("p.RDB$DESCRIPTION", "DESCRIPTION") R"(
from RDB$PROCEDURE_PARAMETERS p
left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE
where p.RDB$PROCEDURE_NAME = ? and p.RDB$PACKAGE_NAME = ?
order by p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER)";

// Only tests whether the packaged procedure exists; ReadPackagedProcedure reads its parameters
// only when a row comes back.
constexpr const char* kPackagedProcedureSql =
    "select RDB$PROCEDURE_NAME from RDB$PROCEDURES "
    "where RDB$PROCEDURE_NAME = ? and RDB$PACKAGE_NAME = ?";

// The schema is bound third, after procedure and package.
constexpr const char* kPackagedProcedureSchemaSql =
    "select RDB$PROCEDURE_NAME from RDB$PROCEDURES "
    "where RDB$PROCEDURE_NAME = ? and RDB$PACKAGE_NAME = ? and RDB$SCHEMA_NAME = ?";

// Only the header: the body can hold code its owner keeps private.
constexpr const char* kPackageSql =
    "select RDB$PACKAGE_HEADER_SOURCE as HEADER_SOURCE from RDB$PACKAGES "
    "where RDB$PACKAGE_NAME = ?";

// The schema is bound second, after the package name.
constexpr const char* kPackageSchemaSql =
    "select RDB$PACKAGE_HEADER_SOURCE as HEADER_SOURCE from RDB$PACKAGES "
    "where RDB$PACKAGE_NAME = ? and RDB$SCHEMA_NAME = ?";

// The routines the header declares; the body's own ones carry RDB$PRIVATE_FLAG 1.
constexpr const char* kPackageRoutinesSql = R"(
select 0 as IS_FUNCTION, RDB$PROCEDURE_NAME as ROUTINE_NAME from RDB$PROCEDURES
where RDB$PACKAGE_NAME = ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
union all
select 1, RDB$FUNCTION_NAME from RDB$FUNCTIONS
where RDB$PACKAGE_NAME = ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
order by 1, 2)";

// Each arm binds package and schema, so ReadPackage passes {name, schema, name, schema}. "order by
// 1, 2" sorts by IS_FUNCTION, then name, so procedures (0) precede functions (1).
constexpr const char* kPackageRoutinesSchemaSql = R"(
select 0 as IS_FUNCTION, RDB$PROCEDURE_NAME as ROUTINE_NAME from RDB$PROCEDURES
where RDB$PACKAGE_NAME = ? and RDB$SCHEMA_NAME = ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
union all
select 1, RDB$FUNCTION_NAME from RDB$FUNCTIONS
where RDB$PACKAGE_NAME = ? and RDB$SCHEMA_NAME = ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
order by 1, 2)";

// The same four for the packages whose names lie between two names: the headers (as sources,
// a blob costing three round trips more than its row), the routines of each, the packaged
// procedures' parameters and the packaged functions with their arguments, each in the order
// the statements for one package give.
constexpr const char* kPackageRangeSql =
    "select RDB$PACKAGE_NAME as PACKAGE_NAME,"
    " " VELLORAN_SOURCE_TEXT("RDB$PACKAGE_HEADER_SOURCE", "HEADER_SOURCE") " from RDB$PACKAGES"
    " where RDB$PACKAGE_NAME between ? and ?";
// Binds low and high twice, once per arm. The order by groups rows by package, then kind, then
// name, so each package's procedures precede its functions, as in kPackageRoutinesSql.
constexpr const char* kPackageRoutinesRangeSql = R"(
select RDB$PACKAGE_NAME as PACKAGE_NAME, 0 as IS_FUNCTION, RDB$PROCEDURE_NAME as ROUTINE_NAME
from RDB$PROCEDURES
where RDB$PACKAGE_NAME between ? and ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
union all
select RDB$PACKAGE_NAME, 1, RDB$FUNCTION_NAME from RDB$FUNCTIONS
where RDB$PACKAGE_NAME between ? and ? and coalesce(RDB$PRIVATE_FLAG, 0) = 0
order by 1, 2, 3)";
// Rows are grouped by package and procedure, each group in kPackagedProcedureParamsSql's order, so
// the indices ReadPackageRange collects per procedure are already in that order.
constexpr const char* kPackagedProcedureParamsRangeSql = R"(
select p.RDB$PACKAGE_NAME as PACKAGE_NAME, p.RDB$PROCEDURE_NAME as OWNER_NAME,
       p.RDB$PARAMETER_NAME as PARAM_NAME, p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,
       p.RDB$FIELD_SOURCE as FIELD_SOURCE,
       )" VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF,
                              "coalesce(p.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") R"(,
       )" VELLORAN_CATALOG_TEXT("p.RDB$DESCRIPTION", "DESCRIPTION") R"(
from RDB$PROCEDURE_PARAMETERS p
left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE
where p.RDB$PACKAGE_NAME between ? and ?
order by p.RDB$PACKAGE_NAME, p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER)";
// No order by: ReadPackageRange finds each function's row through a map keyed by package and
// function.
constexpr const char* kPackagedFunctionRangeSql =
    "select RDB$PACKAGE_NAME as PACKAGE_NAME, " VELLORAN_FUNCTION_SELECT_FIELDS
    " from RDB$FUNCTIONS where RDB$PACKAGE_NAME between ? and ?";
// VELLORAN_FUNCTION_ARGUMENTS_FIELDS already ends with the from and join, so the where clause
// follows directly; rows come grouped by package and function, each group by argument position.
constexpr const char* kPackagedFunctionArgumentsRangeSql =
    "select a.RDB$PACKAGE_NAME as PACKAGE_NAME, " VELLORAN_FUNCTION_ARGUMENTS_FIELDS
    " where a.RDB$PACKAGE_NAME between ? and ?"
    " order by a.RDB$PACKAGE_NAME, a.RDB$FUNCTION_NAME, a.RDB$ARGUMENT_POSITION";

// Names a procedure and a stored function outside packages both bear. Firebird keeps the two
// kinds apart, so such a pair is two objects that only their kind tells apart.
constexpr const char* kRoutineNamesakesSql =
    "select " VELLORAN_STORED_NAME("p.RDB$PROCEDURE_NAME", "NAME") " from RDB$PROCEDURES p"
    " where p.RDB$PACKAGE_NAME is null and exists (select 1 from RDB$FUNCTIONS f"
    " where f.RDB$FUNCTION_NAME = p.RDB$PROCEDURE_NAME and f.RDB$PACKAGE_NAME is null)";

// The same pairs within each schema (Firebird 6), with the schema.
constexpr const char* kRoutineNamesakesSchemaSql =
    "select " VELLORAN_STORED_NAME("p.RDB$PROCEDURE_NAME", "NAME") ","
    " " VELLORAN_STORED_NAME("p.RDB$SCHEMA_NAME", "SCHEMA_NAME") " from RDB$PROCEDURES p"
    " where p.RDB$PACKAGE_NAME is null and exists (select 1 from RDB$FUNCTIONS f"
    " where f.RDB$FUNCTION_NAME = p.RDB$PROCEDURE_NAME and f.RDB$SCHEMA_NAME = p.RDB$SCHEMA_NAME"
    " and f.RDB$PACKAGE_NAME is null)";

// Binds only the exception name.
constexpr const char* kExceptionSql =
    "select RDB$MESSAGE as MESSAGE from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME = ?";
// Binds name, then schema.
constexpr const char* kExceptionSchemaSql =
    "select RDB$MESSAGE as MESSAGE from RDB$EXCEPTIONS"
    " where RDB$EXCEPTION_NAME = ? and RDB$SCHEMA_NAME = ?";

// Runs sql, or for a name in a schema (Firebird 6) schemaSql, which binds the schema last.
QueryResult QueryIn(FirebirdConnection& db, const char* sql, const char* schemaSql,
                    QStringList params, const QString& schema) {
    // An empty schema picks the statement without schemas. params is taken by value, so appending
    // the schema leaves the caller's list untouched.
    if (schema.isEmpty()) return db.query(QLatin1String(sql), params);
    params << schema;
    return db.query(QLatin1String(schemaSql), params);
}
// Range twin of kExceptionSql; its rows also carry the name so ReadExceptionRange can key them.
constexpr const char* kExceptionRangeSql =
    "select RDB$EXCEPTION_NAME as EXCEPTION_NAME, RDB$MESSAGE as MESSAGE from RDB$EXCEPTIONS"
    " where RDB$EXCEPTION_NAME between ? and ?";

// Every SQL SECURITY given, in one statement: few objects carry one, and a statement per
// object would cost a round trip each. KIND is the Kind's number (the database's is 0).
// after: what an arm adds after DEFINER's value: its column name in the first arm, and the
// object's schema on Firebird 6 (the database has none).
#define VELLORAN_SECURITY_ARM(kind, package, name, after, table)                             \
    "select " kind ", " package ", " name ", case when RDB$SQL_SECURITY then 1 else 0 end" \
    after " from " table " where RDB$SQL_SECURITY is not null"
// Only the first arm names the columns, which the union all uses for all arms. Each arm keeps just
// rows whose RDB$SQL_SECURITY is not null and turns true into 1 and anything else into 0. The
// RDB$DATABASE arm has KIND 0 and NULL package and name, so the database's own setting arrives as
// one more row.
#define VELLORAN_SQL_SECURITIES(first, schema, noSchema)                                    \
    VELLORAN_SECURITY_ARM("1 as KIND", "cast(null as char(63)) as PACKAGE_NAME",           \
                          "RDB$RELATION_NAME as NAME", " as DEFINER" first, "RDB$RELATIONS") \
    " union all " VELLORAN_SECURITY_ARM("2", "RDB$PACKAGE_NAME", "RDB$PROCEDURE_NAME",     \
                                        schema, "RDB$PROCEDURES")                          \
    " union all " VELLORAN_SECURITY_ARM("4", "null", "RDB$TRIGGER_NAME", schema,           \
                                        "RDB$TRIGGERS")                                    \
    " union all " VELLORAN_SECURITY_ARM("5", "RDB$PACKAGE_NAME", "RDB$FUNCTION_NAME",      \
                                        schema, "RDB$FUNCTIONS")                           \
    " union all " VELLORAN_SECURITY_ARM("6", "null", "RDB$PACKAGE_NAME", schema,           \
                                        "RDB$PACKAGES")                                    \
    " union all " VELLORAN_SECURITY_ARM("0", "null", "null", noSchema, "RDB$DATABASE")
// With every extra argument empty the rows carry KIND, PACKAGE_NAME, NAME and DEFINER only.
constexpr const char* kSqlSecuritiesSql = VELLORAN_SQL_SECURITIES("", "", "");
// The first arm names SCHEMA_NAME, the others add their schema column, and the database arm adds
// NULL so every arm keeps the same column count.
constexpr const char* kSqlSecuritiesSchemaSql = VELLORAN_SQL_SECURITIES(
    ", RDB$SCHEMA_NAME as SCHEMA_NAME", ", RDB$SCHEMA_NAME", ", null");

// Fills the type facts, name and data type common to arguments and parameters. paramType starts as
// ptInput; callers overwrite it with PARAM_TYPE or ptResult.
ParamRow ParamOf(const QueryResult& result, size_t r, const QString& charset) {
    ParamRow row;
    row.type = TypeFactsOf(result, r);
    row.name = NameOf(result, r, "PARAM_NAME");
    row.paramType = ptInput;
    row.dataType = DataTypeOf(row.type, charset);
    return row;
}

// A found function's row from its row of fn and its rows of args, in order.
void FillFunction(RoutineRow& row, const QueryResult& fn, size_t f, const QueryResult& args,
                  const std::vector<size_t>& argRows, const QString& charset) {
    // argRows are indices into args, in the order the caller wants the arguments listed; a
    // function with no arguments passes an empty vector.
    row.found = true;
    row.deterministic = IntOf(fn, f, "DETERMINISTIC_FLAG") == 1;
    row.legacy = IntOf(fn, f, "LEGACY") == 1;
    row.entryPoint = NameOf(fn, f, "ENTRY_POINT");
    row.moduleName = NameOf(fn, f, "MODULE_NAME");
    row.source = SourceTextOf(fn, f, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"));
    // The argument at this position is the return value and is not listed among the arguments. For
    // example, with RETURN_ARGUMENT 0 and unnamed arguments at positions 0, 1 and 2, position 0
    // becomes returns and the others are listed as $1 and $2.
    const int returnPosition = IntOf(fn, f, "RETURN_ARGUMENT");
    for (const size_t r : argRows) {
        ParamRow param = ParamOf(args, r, charset);
        const int position = IntOf(args, r, "PARAM_POSITION");
        if (position == returnPosition) {
            param.paramType = ptResult;
            row.returns = param;
            continue;
        }
        // External functions' arguments have no names: they are known by position.
        if (param.name.isEmpty()) param.name = QStringLiteral("$%1").arg(position);
        row.arguments.push_back(
            {param, DescriptionOf(CatalogTextOf(args, r, QStringLiteral("DESCRIPTION")), charset)});
    }
}

// Returns the row without marking it found when no function matches; only the first row of fn is
// used.
RoutineRow ReadFunction(FirebirdConnection& db, const QString& package, const QString& name,
                        bool legacy, const QString& schema) {
    RoutineRow row;
    row.packageName = package;
    row.name = name;
    row.isFunction = true;
    const QueryResult fn = QueryIn(db, legacy ? kFunctionLegacySql : kFunctionSql,
                                   kFunctionSchemaSql, {name, package}, schema);
    if (fn.isEmpty()) return row;
    const QueryResult args =
        QueryIn(db, legacy ? kFunctionArgumentsLegacySql : kFunctionArgumentsSql,
                kFunctionArgumentsSchemaSql, {name, package}, schema);
    // Every argument row belongs to this one function and arrives by position, so the indices are
    // simply 0 to n-1.
    std::vector<size_t> argRows(args.rows.size());
    std::iota(argRows.begin(), argRows.end(), size_t(0));
    FillFunction(row, fn, 0, args, argRows, db.params().charset);
    return row;
}

// Two statements: an existence check first, then the parameters only when the procedure was found.
RoutineRow ReadPackagedProcedure(FirebirdConnection& db, const QString& package,
                                 const QString& name, const QString& schema) {
    RoutineRow row;
    row.packageName = package;
    row.name = name;
    row.found =
        !QueryIn(db, kPackagedProcedureSql, kPackagedProcedureSchemaSql, {name, package}, schema)
             .isEmpty();
    if (!row.found) return row;
    const QueryResult params = QueryIn(db, kPackagedProcedureParamsSql,
                                       kPackagedProcedureParamsSchemaSql, {name, package}, schema);
    const QString charset = db.params().charset;
    for (size_t r = 0; r < params.rows.size(); ++r) {
        ParamRow param = ParamOf(params, r, charset);
        // Replaces ParamOf's ptInput with the shifted catalogue type the statement returns.
        param.paramType = IntOf(params, r, "PARAM_TYPE");
        row.arguments.push_back(
            {param,
             DescriptionOf(CatalogTextOf(params, r, QStringLiteral("DESCRIPTION")), charset)});
    }
    return row;
}

// Names of DDL events by bit number; 13 to 15 are not events.
const char* const kDdlEvents[] = {
    nullptr,
    "CREATE TABLE",
    "ALTER TABLE",
    "DROP TABLE",
    "CREATE PROCEDURE",
    "ALTER PROCEDURE",
    "DROP PROCEDURE",
    "CREATE FUNCTION",
    "ALTER FUNCTION",
    "DROP FUNCTION",
    "CREATE TRIGGER",
    "ALTER TRIGGER",
    "DROP TRIGGER",
    nullptr,
    nullptr,
    nullptr,
    "CREATE EXCEPTION",
    "ALTER EXCEPTION",
    "DROP EXCEPTION",
    "CREATE VIEW",
    "ALTER VIEW",
    "DROP VIEW",
    "CREATE DOMAIN",
    "ALTER DOMAIN",
    "DROP DOMAIN",
    "CREATE ROLE",
    "ALTER ROLE",
    "DROP ROLE",
    "CREATE INDEX",
    "ALTER INDEX",
    "DROP INDEX",
    "CREATE SEQUENCE",
    "ALTER SEQUENCE",
    "DROP SEQUENCE",
    "CREATE USER",
    "ALTER USER",
    "DROP USER",
    "CREATE COLLATION",
    "DROP COLLATION",
    "ALTER CHARACTER SET",
    "CREATE PACKAGE",
    "ALTER PACKAGE",
    "DROP PACKAGE",
    "CREATE PACKAGE BODY",
    "DROP PACKAGE BODY",
    "CREATE MAPPING",
    "ALTER MAPPING",
    "DROP MAPPING",
};

// Bit 13: set on database-event triggers, which DecodeTriggerType checks before table types.
constexpr qint64 kDatabaseTrigger = 0x2000;
// Bit 14: marks a DDL trigger, provided bit 13 is clear.
constexpr qint64 kDdlTrigger = 0x4000;
// Every event bit of "ANY DDL STATEMENT" (the moment bit aside).
constexpr qint64 kAnyDdl = 0x7FFFFFFFFFFFDFFELL;

}  // namespace

// Three cases by flag bits: DDL (bit 14 without bit 13), database (bit 13), otherwise a table
// trigger. Only DDL and table triggers get a moment.
TriggerFiring DecodeTriggerType(qint64 type) {
    TriggerFiring firing;
    if ((type & kDdlTrigger) && !(type & kDatabaseTrigger)) {
        firing.scope = TriggerScope::Ddl;
        firing.moment = (type & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
        // The moment bit is masked off before comparing, so BEFORE and AFTER ANY DDL STATEMENT
        // both match.
        if ((type & ~qint64(1)) == kAnyDdl) {
            firing.events << QStringLiteral("ANY DDL STATEMENT");
            return firing;
        }
        constexpr int kKnown = static_cast<int>(sizeof(kDdlEvents) / sizeof(kDdlEvents[0]));
        // Bit 14 is the DDL flag itself and is skipped. Bits that have no name in kDdlEvents, or
        // lie past its end, come out as "DDL EVENT n". For example 0x4003 gives moment AFTER and,
        // from bit 1, CREATE TABLE.
        for (int bit = 1; bit < 63; ++bit) {
            if (bit == 14 || !((type >> bit) & 1)) continue;
            const char* event = bit < kKnown ? kDdlEvents[bit] : nullptr;
            firing.events << (event ? QString::fromLatin1(event)
                                    : QStringLiteral("DDL EVENT %1").arg(bit));
        }
        return firing;
    }
    if (type & kDatabaseTrigger) {
        firing.scope = TriggerScope::Database;
        static const char* const kEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START",
                                              "TRANSACTION COMMIT", "TRANSACTION ROLLBACK"};
        // Removing the flag leaves the event number: 0x2001 gives 1, "ON DISCONNECT". A number
        // outside 0 to 4 is shown as "DATABASE EVENT n".
        const qint64 event = type & ~kDatabaseTrigger;
        firing.events << (event >= 0 && event < 5
                              ? QStringLiteral("ON ") + QLatin1String(kEvents[event])
                              : QStringLiteral("DATABASE EVENT %1").arg(event));
        return firing;
    }
    // Table triggers: type + 1 holds the moment in bit 0 and up to three events in
    // two-bit slots from bit 1 (1 insert, 2 update, 3 delete).
    const qint64 coded = type + 1;
    firing.moment = (coded & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
    static const char* const kDml[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    // Worked example: type 17 gives coded 18 (binary 10010); bit 0 is 0, so BEFORE; slot 0 holds 1
    // (INSERT), slot 1 holds 2 (UPDATE), slot 2 holds 0; so BEFORE INSERT OR UPDATE. Type 2 gives
    // coded 3, AFTER INSERT.
    for (int slot = 0; slot < 3; ++slot) {
        const int action = static_cast<int>((coded >> (slot * 2 + 1)) & 3);
        if (action) firing.events << QLatin1String(kDml[action]);
    }
    return firing;
}

// Database triggers carry no moment, so only their events are joined, by " OR ".
QString FiringText(const TriggerFiring& firing) {
    const QString events = firing.events.join(QLatin1String(" OR "));
    return firing.moment.isEmpty() ? events : firing.moment + QLatin1Char(' ') + events;
}

// Works for rows of every trigger statement, since RELATION_SCHEMA is looked up rather than
// assumed.
TriggerRow TriggerOf(const QueryResult& result, size_t r) {
    TriggerRow row;
    row.found = true;
    row.name = NameOf(result, r, "TRIGGER_NAME");
    row.relationName = NameOf(result, r, "RELATION_NAME");
    // Firebird 6 names the table in the trigger's schema, as the run shows it.
    const int relationSchema = result.columnIndex(QLatin1String("RELATION_SCHEMA"));
    // Only a trigger that names a table is qualified; an empty relation name stays empty.
    if (relationSchema >= 0 && !row.relationName.isEmpty())
        row.relationName = QualifiedName(NameOf(result, r, "RELATION_SCHEMA"), row.relationName);
    row.type = result.integer(r, QStringLiteral("TRIGGER_TYPE"));
    row.position = IntOf(result, r, "TRIGGER_POSITION");
    row.active = IntOf(result, r, "INACTIVE") == 0;
    row.source = SourceTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"));
    return row;
}

// Returns a default TriggerRow, not marked found, when no trigger matches.
TriggerRow ReadTrigger(FirebirdConnection& db, const QString& name, const QString& schema) {
    const QueryResult result = QueryIn(db, kTriggerSql, kTriggerSchemaSql, {name}, schema);
    return result.isEmpty() ? TriggerRow() : TriggerOf(result, 0);
}

// Keyed by trigger name. This statement reads no schema column, so the names stay unqualified.
QHash<QString, TriggerRow> ReadTriggerRange(FirebirdConnection& db, const QString& low,
                                            const QString& high) {
    const QueryResult result = db.queryBorrowing(QLatin1String(kTriggerRangeSql), {low, high});
    QHash<QString, TriggerRow> rows;
    for (size_t r = 0; r < result.rows.size(); ++r) {
        TriggerRow row = TriggerOf(result, r);
        rows.insert(row.name, std::move(row));
    }
    return rows;
}

// Two statements for the whole range: the functions, then all their arguments.
QHash<QString, RoutineRow> ReadFunctionRange(FirebirdConnection& db, const QString& low,
                                             const QString& high) {
    const QueryResult fn = db.queryBorrowing(QLatin1String(kFunctionRangeSql), {low, high});
    const QueryResult args =
        db.queryBorrowing(QLatin1String(kFunctionArgumentsRangeSql), {low, high});
    // The arguments arrive ordered by function and position, so each function's list of indices is
    // already in position order.
    QHash<QString, std::vector<size_t>> argRows;
    for (size_t r = 0; r < args.rows.size(); ++r)
        argRows[NameOf(args, r, "FUNCTION_NAME")].push_back(r);
    const QString charset = db.params().charset;
    QHash<QString, RoutineRow> rows;
    for (size_t f = 0; f < fn.rows.size(); ++f) {
        RoutineRow row;
        row.name = NameOf(fn, f, "FUNCTION_NAME");
        row.isFunction = true;
        // value() gives an empty vector for a function without arguments. packageName stays empty,
        // since the range holds only functions outside packages.
        FillFunction(row, fn, f, args, argRows.value(row.name), charset);
        rows.insert(row.name, std::move(row));
    }
    return rows;
}

RoutineRow ReadRoutine(FirebirdConnection& db, const QString& package, const QString& name,
                       bool isFunction, bool legacy, const QString& schema) {
    // A procedure outside packages, or any procedure on a legacy server, comes back named but not
    // marked found; only packaged procedures are read here.
    if (isFunction) return ReadFunction(db, package, name, legacy, schema);
    if (legacy || package.isEmpty()) {
        RoutineRow none;
        none.packageName = package;
        none.name = name;
        return none;
    }
    return ReadPackagedProcedure(db, package, name, schema);
}

PackageRow ReadPackage(FirebirdConnection& db, const QString& name, bool legacy,
                       const QString& schema) {
    PackageRow row;
    // Before Firebird 3 there are no packages, so the row is returned unfound without any query.
    if (legacy) return row;
    const QueryResult package = QueryIn(db, kPackageSql, kPackageSchemaSql, {name}, schema);
    if (package.isEmpty()) return row;
    row.found = true;
    row.headerSource = package.text(0, QStringLiteral("HEADER_SOURCE"));
    const QueryResult routines =
        schema.isEmpty()
            ? db.query(QLatin1String(kPackageRoutinesSql), {name, name})
            : db.query(QLatin1String(kPackageRoutinesSchemaSql), {name, schema, name, schema});
    for (size_t r = 0; r < routines.rows.size(); ++r)
        row.routines.push_back(
            {NameOf(routines, r, "ROUTINE_NAME"), IntOf(routines, r, "IS_FUNCTION") == 1});
    return row;
}

// Up to five statements for the whole range; when no package lies in it, only the first runs. Rows
// of the later statements are indexed by package and routine, then each package listed by the
// first statement gets its header, its routine list and one RoutineRow per public routine.
QHash<QString, PackageWithRoutines> ReadPackageRange(FirebirdConnection& db, const QString& low,
                                                     const QString& high) {
    const QStringList range{low, high};
    const QueryResult packages = db.queryBorrowing(QLatin1String(kPackageRangeSql), range);
    QHash<QString, PackageWithRoutines> rows;
    if (packages.isEmpty()) return rows;
    const QueryResult routines =
        db.query(QLatin1String(kPackageRoutinesRangeSql), {low, high, low, high});
    const QueryResult params = db.queryBorrowing(QLatin1String(kPackagedProcedureParamsRangeSql), range);
    const QueryResult fn = db.queryBorrowing(QLatin1String(kPackagedFunctionRangeSql), range);
    const QueryResult args =
        db.queryBorrowing(QLatin1String(kPackagedFunctionArgumentsRangeSql), range);
    const QString charset = db.params().charset;
    using Key = std::pair<QString, QString>;  // package, routine
    std::map<Key, std::vector<size_t>> paramRows, argRows;
    for (size_t r = 0; r < params.rows.size(); ++r)
        paramRows[{NameOf(params, r, "PACKAGE_NAME"), NameOf(params, r, "OWNER_NAME")}].push_back(r);
    for (size_t r = 0; r < args.rows.size(); ++r)
        argRows[{NameOf(args, r, "PACKAGE_NAME"), NameOf(args, r, "FUNCTION_NAME")}].push_back(r);
    std::map<Key, size_t> fnRow;
    for (size_t r = 0; r < fn.rows.size(); ++r)
        fnRow[{NameOf(fn, r, "PACKAGE_NAME"), NameOf(fn, r, "FUNCTION_NAME")}] = r;
    for (size_t r = 0; r < packages.rows.size(); ++r) {
        // operator[] creates the entry, so every package from the first statement is present even
        // when it has no routines.
        PackageWithRoutines& of = rows[NameOf(packages, r, "PACKAGE_NAME")];
        of.package.found = true;
        of.package.headerSource = SourceTextOf(packages, r, QLatin1String("HEADER_SOURCE"),
                                               QLatin1String("HEADER_SOURCE_TEXT"));
    }
    static const std::vector<size_t> kNone;
    for (size_t r = 0; r < routines.rows.size(); ++r) {
        const QString package = NameOf(routines, r, "PACKAGE_NAME");
        const auto it = rows.find(package);
        // Routines whose package is not among the packages read are skipped.
        if (it == rows.end()) continue;
        RoutineRow row;
        row.packageName = package;
        row.name = NameOf(routines, r, "ROUTINE_NAME");
        row.isFunction = IntOf(routines, r, "IS_FUNCTION") == 1;
        it->package.routines.push_back({row.name, row.isFunction});
        const Key key{package, row.name};
        if (row.isFunction) {
            const auto f = fnRow.find(key);
            const auto a = argRows.find(key);
            // A packaged function without a row in fn stays unfound but is still listed among the
            // package's routines.
            if (f != fnRow.end())
                FillFunction(row, fn, f->second, args, a != argRows.end() ? a->second : kNone,
                             charset);
        } else {
            // A packaged procedure listed by the routines statement exists, so it is marked found
            // without a separate check.
            row.found = true;
            const auto p = paramRows.find(key);
            for (const size_t q : p != paramRows.end() ? p->second : kNone) {
                ParamRow param = ParamOf(params, q, charset);
                param.paramType = IntOf(params, q, "PARAM_TYPE");
                row.arguments.push_back(
                    {param, DescriptionOf(CatalogTextOf(params, q, QStringLiteral("DESCRIPTION")),
                                          charset)});
            }
        }
        it->routines.push_back(std::move(row));
    }
    return rows;
}

// Legacy servers get an empty set without a query. With schemas each name is qualified by its
// schema, so a pair in one schema does not mark the same name in another.
QSet<QString> ReadRoutineNamesakes(FirebirdConnection& db, bool legacy, bool schemas) {
    QSet<QString> names;
    if (legacy) return names;
    const QueryResult result =
        db.query(QLatin1String(schemas ? kRoutineNamesakesSchemaSql : kRoutineNamesakesSql));
    for (size_t r = 0; r < result.rows.size(); ++r) {
        const QString name = NameOf(result, r, "NAME");
        names.insert(schemas ? QualifiedName(NameOf(result, r, "SCHEMA_NAME"), name) : name);
    }
    return names;
}

QHash<QString, ExceptionRow> ReadExceptionRange(FirebirdConnection& db, const QString& low,
                                                const QString& high) {
    // Keyed by exception name; each row is marked found with its message.
    const QueryResult result = db.query(QLatin1String(kExceptionRangeSql), {low, high});
    QHash<QString, ExceptionRow> rows;
    for (size_t r = 0; r < result.rows.size(); ++r)
        rows.insert(NameOf(result, r, "EXCEPTION_NAME"),
                    {true, result.text(r, QStringLiteral("MESSAGE"))});
    return rows;
}

// Returns an unfound row when no exception matches.
ExceptionRow ReadException(FirebirdConnection& db, const QString& name, const QString& schema) {
    const QueryResult result = QueryIn(db, kExceptionSql, kExceptionSchemaSql, {name}, schema);
    ExceptionRow row;
    if (result.isEmpty()) return row;
    row.found = true;
    row.message = result.text(0, QStringLiteral("MESSAGE"));
    return row;
}

// Builds "kind|schema|package|name". For example a procedure P outside packages in PUBLIC read
// with KIND 2 gives "2|PUBLIC||P", and without a schema "2|||P"; the separators keep differently
// split parts from yielding the same key.
QString SecurityKey(Kind kind, const QString& package, const QString& name,
                    const QString& schema) {
    return QString::number(static_cast<int>(kind)) + QLatin1Char('|') + schema +
           QLatin1Char('|') + package + QLatin1Char('|') + name;
}

// One statement for all objects. Each row is keyed by SecurityKey, mapping to true when the
// setting is DEFINER and to false otherwise; objects without a setting have no entry.
QHash<QString, std::optional<bool>> ReadSqlSecurities(FirebirdConnection& db, bool schemas) {
    QHash<QString, std::optional<bool>> securities;
    const QueryResult result =
        db.query(QLatin1String(schemas ? kSqlSecuritiesSchemaSql : kSqlSecuritiesSql));
    for (size_t r = 0; r < result.rows.size(); ++r) {
        // KIND is the number each arm of the statement gives, cast straight to Kind; the
        // database's row has 0 and empty package and name.
        const Kind kind = static_cast<Kind>(result.integer(r, QStringLiteral("KIND")));
        const QString package = NameOf(result, r, "PACKAGE_NAME");
        const QString name = NameOf(result, r, "NAME");
        const bool definer = result.integer(r, QStringLiteral("DEFINER")) == 1;
        const QString schema = schemas ? NameOf(result, r, "SCHEMA_NAME") : QString();
        // An object in PUBLIC is inserted under two keys, with and without its schema, so either
        // form of lookup finds it.
        securities.insert(SecurityKey(kind, package, name, schema), definer);
        // A run that names no schema reads a database whose objects are all in PUBLIC.
        if (schema == QLatin1String("PUBLIC"))
            securities.insert(SecurityKey(kind, package, name), definer);
    }
    return securities;
}

}  // namespace velloran::catalog
