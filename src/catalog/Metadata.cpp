#include "catalog/Metadata.h"

#include "catalog/CatalogText.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/ObjectKinds.h"
#include "catalog/RowMapping.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <system_error>

namespace velloran::catalog {

namespace {

// An IN list of kInListNames names.
#define VELLORAN_IN_LIST                                                                       \
    " in (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?," \
    " ?, ?, ?, ?)"
// The names between two names, bounds included.
#define VELLORAN_RANGE " between ? and ?"

// Whether the catalogue has Firebird 3's tables and columns (packages, stored
// functions, identity columns).
constexpr const char* kFirebird3ProbeSql =
    "select count(*) as FOUND from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = 'RDB$RELATION_FIELDS' and RDB$FIELD_NAME = 'RDB$IDENTITY_TYPE'";

// Columns of a relation with their domains' type facts; the domain name, the
// description and whether the relation is a view come along so that the per-column
// lookups and the view test need no further query. The batch form leaves the view test
// out: its join costs the engine a quarter of the statement, and kViewNamesSql answers
// it for a whole batch.
#define VELLORAN_COLUMNS_SELECT(description) \
    "select " VELLORAN_STORED_NAME("rf.RDB$RELATION_NAME", "TABLE_NAME") ","             \
    " " VELLORAN_STORED_NAME("rf.RDB$FIELD_NAME", "COLUMN_NAME") ","                      \
    " rf.RDB$FIELD_POSITION as FIELD_POSITION, rf.RDB$NULL_FLAG as NULL_FLAG,"           \
    " " VELLORAN_STORED_NAME("rf.RDB$FIELD_SOURCE", "FIELD_SOURCE") ", " description "," \
    " f.RDB$FIELD_TYPE as FIELD_TYPE, f.RDB$FIELD_SUB_TYPE as SUB_TYPE,"                  \
    " f.RDB$FIELD_SCALE as SCALE, f.RDB$FIELD_PRECISION as FIELD_PRECISION,"              \
    " f.RDB$CHARACTER_LENGTH as FIELD_CHAR_LENGTH, f.RDB$CHARACTER_SET_ID as CHARSET_ID"
#define VELLORAN_COLUMNS_FROM      \
    " from RDB$RELATION_FIELDS rf" \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
#define VELLORAN_COLUMNS_VIEW                                                               \
    ", case when r.RDB$VIEW_BLR is null then 0 else 1 end as IS_VIEW" VELLORAN_COLUMNS_FROM \
    " left join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME"
#define VELLORAN_COLUMNS_WHERE(filter) " where rf.RDB$RELATION_NAME" filter
#define VELLORAN_COLUMNS_ORDER " order by rf.RDB$FIELD_POSITION, rf.RDB$FIELD_NAME"
#define VELLORAN_COLUMNS_DESCRIPTION                           \
    VELLORAN_CATALOG_TEXT("rf.RDB$DESCRIPTION", "DESCRIPTION") \
    ", rf.RDB$IDENTITY_TYPE as IDENTITY_TYPE"
// Before Firebird 3 there are no identity columns.
#define VELLORAN_COLUMNS_LEGACY_DESCRIPTION \
    "rf.RDB$DESCRIPTION as DESCRIPTION, cast(null as smallint) as IDENTITY_TYPE"

constexpr const char* kColumnsSql = VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_DESCRIPTION)
    VELLORAN_COLUMNS_VIEW VELLORAN_COLUMNS_WHERE(" = ?") VELLORAN_COLUMNS_ORDER;
constexpr const char* kColumnsLegacySql =
    VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_LEGACY_DESCRIPTION)
        VELLORAN_COLUMNS_VIEW VELLORAN_COLUMNS_WHERE(" = ?") VELLORAN_COLUMNS_ORDER;
constexpr const char* kColumnsRangeSql = VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_DESCRIPTION)
    VELLORAN_COLUMNS_FROM VELLORAN_COLUMNS_WHERE(VELLORAN_RANGE);
constexpr const char* kColumnsInListSql = VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_DESCRIPTION)
    VELLORAN_COLUMNS_FROM VELLORAN_COLUMNS_WHERE(VELLORAN_IN_LIST);
constexpr const char* kColumnsLegacyRangeSql =
    VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_LEGACY_DESCRIPTION)
        VELLORAN_COLUMNS_FROM VELLORAN_COLUMNS_WHERE(VELLORAN_RANGE);
constexpr const char* kColumnsLegacyInListSql =
    VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_LEGACY_DESCRIPTION)
        VELLORAN_COLUMNS_FROM VELLORAN_COLUMNS_WHERE(VELLORAN_IN_LIST);

// Which of the relations of a batch are views.
#define VELLORAN_VIEW_NAMES(filter)                                                            \
    "select RDB$RELATION_NAME as TABLE_NAME from RDB$RELATIONS where RDB$RELATION_NAME" filter \
    " and RDB$VIEW_BLR is not null"
constexpr const char* kViewNamesRangeSql = VELLORAN_VIEW_NAMES(VELLORAN_RANGE);
constexpr const char* kViewNamesInListSql = VELLORAN_VIEW_NAMES(VELLORAN_IN_LIST);

// Every index of a table with its columns, one row per column in index order: index
// type 2 for the primary key's, 1 for other unique ones, else 0. An index without
// segments (an expression index) still gives one row, with a NULL column.
#define VELLORAN_INDEX_SEGMENTS(indexType, filter) \
    "select " VELLORAN_STORED_NAME("i.RDB$INDEX_NAME", "INDEX_NAME") ","                  \
    " " VELLORAN_STORED_NAME("i.RDB$RELATION_NAME", "TABLE_NAME") ","                      \
    " " indexType " as INDEX_TYPE,"                                                         \
    " " VELLORAN_STORED_NAME("s.RDB$FIELD_NAME", "COLUMN_NAME") ","                        \
    " s.RDB$FIELD_POSITION as SEGMENT_POSITION"                                             \
    " from RDB$INDICES i"                                                                   \
    " left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"                \
    " where i.RDB$RELATION_NAME" filter
#define VELLORAN_UNIQUE_INDEX_TYPE "case when i.RDB$UNIQUE_FLAG = 1 then 1 else 0 end"
constexpr const char* kIndexSegmentsSql = VELLORAN_INDEX_SEGMENTS(
    "case when exists (select 1 from RDB$RELATION_CONSTRAINTS c"
    " where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME and c.RDB$RELATION_NAME = i.RDB$RELATION_NAME"
    " and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') then 2 else " VELLORAN_UNIQUE_INDEX_TYPE " end",
    " = ?") " order by 3 desc, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION";
// The batch forms leave the primary key's test out, a third of the statement's cost:
// kPrimaryKeyIndices*Sql name those indices for the whole batch.
constexpr const char* kIndexSegmentsRangeSql =
    VELLORAN_INDEX_SEGMENTS(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_RANGE);
constexpr const char* kIndexSegmentsInListSql =
    VELLORAN_INDEX_SEGMENTS(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_IN_LIST);
#define VELLORAN_PRIMARY_KEY_INDICES(filter) \
    "select " VELLORAN_STORED_NAME("RDB$INDEX_NAME", "INDEX_NAME") ","      \
    " " VELLORAN_STORED_NAME("RDB$RELATION_NAME", "TABLE_NAME")             \
    " from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME" filter         \
    " and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
constexpr const char* kPrimaryKeyIndicesRangeSql = VELLORAN_PRIMARY_KEY_INDICES(VELLORAN_RANGE);
constexpr const char* kPrimaryKeyIndicesInListSql = VELLORAN_PRIMARY_KEY_INDICES(VELLORAN_IN_LIST);

// One index's columns, for an index or table name that is not the one read last.
constexpr const char* kIndexColumnsSql = R"(
select s.RDB$FIELD_NAME as COLUMN_NAME
from RDB$INDICES i
left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
where i.RDB$INDEX_NAME = ? and i.RDB$RELATION_NAME = ?
order by s.RDB$FIELD_POSITION)";

// Every foreign key of a table with its columns, paired by position with the segments
// of the referenced key's index; the referenced table is the table of that key. A key
// without segments still gives one row, with HAS_COLUMN NULL.
#define VELLORAN_FOREIGN_KEY_SEGMENTS(filter) \
    "select " VELLORAN_STORED_NAME("c.RDB$CONSTRAINT_NAME", "FKEY_NAME") ","                    \
    " " VELLORAN_STORED_NAME("c.RDB$RELATION_NAME", "TABLE_NAME") ","                            \
    " " VELLORAN_STORED_NAME("uq.RDB$RELATION_NAME", "PKEY_TABLE_NAME") ","                      \
    " fs.RDB$INDEX_NAME as HAS_COLUMN,"                                                          \
    " " VELLORAN_STORED_NAME("fs.RDB$FIELD_NAME", "COLUMN_NAME") ","                             \
    " " VELLORAN_STORED_NAME("us.RDB$FIELD_NAME", "PKEY_COLUMN_NAME") ","                        \
    " fs.RDB$FIELD_POSITION as SEGMENT_POSITION"                                                 \
    " from RDB$RELATION_CONSTRAINTS c"                                                           \
    " left join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"          \
    " left join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ"     \
    " left join RDB$INDEX_SEGMENTS fs on fs.RDB$INDEX_NAME = c.RDB$INDEX_NAME"                   \
    " left join RDB$INDEX_SEGMENTS us"                                                           \
    " on us.RDB$INDEX_NAME = uq.RDB$INDEX_NAME and us.RDB$FIELD_POSITION = fs.RDB$FIELD_POSITION" \
    " where c.RDB$RELATION_NAME" filter " and c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"
constexpr const char* kForeignKeySegmentsSql =
    VELLORAN_FOREIGN_KEY_SEGMENTS(" = ?") " order by c.RDB$CONSTRAINT_NAME, fs.RDB$FIELD_POSITION";
constexpr const char* kForeignKeySegmentsRangeSql = VELLORAN_FOREIGN_KEY_SEGMENTS(VELLORAN_RANGE);
constexpr const char* kForeignKeySegmentsInListSql =
    VELLORAN_FOREIGN_KEY_SEGMENTS(VELLORAN_IN_LIST);

// One foreign key's column pairs, for a key or table name that is not the one read last.
constexpr const char* kForeignKeyColumnsSql = R"(
select fs.RDB$FIELD_NAME as COLUMN_NAME, us.RDB$FIELD_NAME as PKEY_COLUMN_NAME
from RDB$RELATION_CONSTRAINTS c
join RDB$INDEX_SEGMENTS fs on fs.RDB$INDEX_NAME = c.RDB$INDEX_NAME
left join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME
left join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ
left join RDB$INDEX_SEGMENTS us
       on us.RDB$INDEX_NAME = uq.RDB$INDEX_NAME and us.RDB$FIELD_POSITION = fs.RDB$FIELD_POSITION
where c.RDB$CONSTRAINT_NAME = ? and c.RDB$RELATION_NAME = ?
  and c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'
order by fs.RDB$FIELD_POSITION)";

// Parameters of the procedure outside packages, then the arguments of the stored
// function of the same name (its return value as "Result"). Bound: the name twice.
// The procedure's parameters bring their descriptions along. The range form gives each row
// its procedure's name as OWNER_NAME.
#define VELLORAN_PARAMS(procedureOwner, functionOwner, filter) \
    "select " procedureOwner "p.RDB$PARAMETER_NAME as PARAM_NAME,"                                \
    " p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,"                                                    \
    " p.RDB$PARAMETER_NUMBER as PARAM_POSITION, 0 as SOURCE_ORDER,"                               \
    " p.RDB$FIELD_SOURCE as FIELD_SOURCE,"                                                        \
    " f.RDB$FIELD_TYPE as FIELD_TYPE, f.RDB$FIELD_SUB_TYPE as SUB_TYPE,"                          \
    " f.RDB$FIELD_SCALE as SCALE, f.RDB$FIELD_PRECISION as FIELD_PRECISION,"                      \
    " f.RDB$CHARACTER_LENGTH as FIELD_CHAR_LENGTH, f.RDB$CHARACTER_SET_ID as CHARSET_ID,"         \
    " " VELLORAN_CATALOG_TEXT("p.RDB$DESCRIPTION", "DESCRIPTION")                                 \
    " from RDB$PROCEDURE_PARAMETERS p"                                                            \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE"                            \
    " where p.RDB$PROCEDURE_NAME" filter " and p.RDB$PACKAGE_NAME is null"                        \
    " union all"                                                                                  \
    " select " functionOwner                                                                      \
    "iif(a.RDB$ARGUMENT_POSITION = fn.RDB$RETURN_ARGUMENT, 'Result', a.RDB$ARGUMENT_NAME),"       \
    " iif(a.RDB$ARGUMENT_POSITION = fn.RDB$RETURN_ARGUMENT, 4, 1),"                               \
    " a.RDB$ARGUMENT_POSITION, 1, a.RDB$FIELD_SOURCE,"                                            \
    " f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION,"          \
    " f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, null, null"                                 \
    " from RDB$FUNCTIONS fn"                                                                      \
    " join RDB$FUNCTION_ARGUMENTS a"                                                              \
    " on a.RDB$FUNCTION_NAME = fn.RDB$FUNCTION_NAME and a.RDB$PACKAGE_NAME is null"               \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE"                            \
    " where fn.RDB$FUNCTION_NAME" filter " and fn.RDB$PACKAGE_NAME is null"                       \
    " and coalesce(fn.RDB$LEGACY_FLAG, 0) = 0"
constexpr const char* kParamsSql = VELLORAN_PARAMS("", "", " = ?") " order by 2, 3, 4";
// For the procedures whose names lie between two names (bound twice, as kParamsSql binds its
// one name). An IN list of names cost the engine more than a statement per procedure.
constexpr const char* kParamsRangeSql = VELLORAN_PARAMS(
    VELLORAN_STORED_NAME("p.RDB$PROCEDURE_NAME", "OWNER_NAME") ", ",
    VELLORAN_STORED_NAME("fn.RDB$FUNCTION_NAME", "OWNER_NAME") ", ", VELLORAN_RANGE);

// Before Firebird 3: no packages and no stored functions.
constexpr const char* kParamsLegacySql = R"(
select p.RDB$PARAMETER_NAME as PARAM_NAME, p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,
       p.RDB$PARAMETER_NUMBER as PARAM_POSITION,
       p.RDB$FIELD_SOURCE as FIELD_SOURCE,
       f.RDB$FIELD_TYPE as FIELD_TYPE, f.RDB$FIELD_SUB_TYPE as SUB_TYPE,
       f.RDB$FIELD_SCALE as SCALE, f.RDB$FIELD_PRECISION as FIELD_PRECISION,
       f.RDB$CHARACTER_LENGTH as FIELD_CHAR_LENGTH, f.RDB$CHARACTER_SET_ID as CHARSET_ID
from RDB$PROCEDURE_PARAMETERS p
left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE
where p.RDB$PROCEDURE_NAME = ?
order by 2, 3)";

// A relation without columns, or one asked for before its columns were read.
constexpr const char* kIsViewSql =
    "select count(*) as FOUND from RDB$RELATIONS "
    "where RDB$RELATION_NAME = ? and RDB$VIEW_BLR is not null";

constexpr const char* kColumnDomainSql =
    "select RDB$FIELD_SOURCE from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

constexpr const char* kColumnDescriptionSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION") " from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

constexpr const char* kColumnDescriptionLegacySql =
    "select RDB$DESCRIPTION as DESCRIPTION from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

// The procedure of that name outside packages, as the parameter rows list it.
constexpr const char* kParameterDescriptionSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION")
    " from RDB$PROCEDURE_PARAMETERS "
    "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_NAME = ? and RDB$PACKAGE_NAME is null";

constexpr const char* kParameterDescriptionLegacySql =
    "select RDB$DESCRIPTION as DESCRIPTION from RDB$PROCEDURE_PARAMETERS "
    "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_NAME = ?";

// A domain's definition; an array domain gives one row per dimension.
constexpr const char* kDomainSql = R"(
select f.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE,
       f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, f.RDB$SEGMENT_LENGTH,
       )" VELLORAN_SOURCE_TEXT("f.RDB$VALIDATION_SOURCE", "VALIDATION_SOURCE") R"(,
       )" VELLORAN_SOURCE_TEXT("f.RDB$DEFAULT_SOURCE", "DEFAULT_SOURCE") R"(, f.RDB$DIMENSIONS,
       fs.RDB$DIMENSION, fs.RDB$LOWER_BOUND, fs.RDB$UPPER_BOUND, f.RDB$NULL_FLAG,
       cr.RDB$CHARACTER_SET_NAME, co.RDB$COLLATION_NAME, f.RDB$CHARACTER_LENGTH,
       cr.RDB$DEFAULT_COLLATE_NAME
from RDB$FIELDS f
left outer join RDB$CHARACTER_SETS cr on f.RDB$CHARACTER_SET_ID = cr.RDB$CHARACTER_SET_ID
left outer join RDB$FIELD_DIMENSIONS fs on f.RDB$FIELD_NAME = fs.RDB$FIELD_NAME
left outer join RDB$COLLATIONS co
  on f.RDB$COLLATION_ID = co.RDB$COLLATION_ID
 and f.RDB$CHARACTER_SET_ID = co.RDB$CHARACTER_SET_ID
where f.RDB$FIELD_NAME = ?
order by fs.RDB$DIMENSION)";

// What a domain's section shows (kDomainSql's first row has the same facts: its joins only
// add rows per dimension); read for kInListNames domains at once. The sources
// come inline: as blobs they cost the engine more than the rest of the statement.
constexpr const char* kDomainFactsInListSql = R"(
select f.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SUB_TYPE,
       )" VELLORAN_SOURCE_TEXT("f.RDB$VALIDATION_SOURCE", "VALIDATION_SOURCE") R"(,
       )" VELLORAN_SOURCE_TEXT("f.RDB$DEFAULT_SOURCE", "DEFAULT_SOURCE") R"(, f.RDB$NULL_FLAG
from RDB$FIELDS f
where f.RDB$FIELD_NAME)" VELLORAN_IN_LIST;

// The user triggers of one table in firing order; the triggers the engine makes for
// CHECK constraints carry a system flag and stay out. The batch forms name the table
// as the other batch statements do and leave the order to the reader.
#define VELLORAN_TABLE_TRIGGERS_SELECT                                             \
    "select RDB$TRIGGER_NAME as TRIGGER_NAME, RDB$RELATION_NAME as RELATION_NAME," \
    " RDB$TRIGGER_TYPE as TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE as TRIGGER_POSITION," \
    " RDB$TRIGGER_INACTIVE as INACTIVE"
#define VELLORAN_TABLE_TRIGGERS_BATCH_SELECT \
    VELLORAN_TABLE_TRIGGERS_SELECT ", " VELLORAN_STORED_NAME("RDB$RELATION_NAME", "TABLE_NAME")
#define VELLORAN_USER_TRIGGERS " and coalesce(RDB$SYSTEM_FLAG, 0) = 0"
constexpr const char* kTableTriggersSql = VELLORAN_TABLE_TRIGGERS_SELECT
    " from RDB$TRIGGERS where RDB$RELATION_NAME = ?" VELLORAN_USER_TRIGGERS
    " order by RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME";
constexpr const char* kTableTriggersRangeSql = VELLORAN_TABLE_TRIGGERS_BATCH_SELECT
    " from RDB$TRIGGERS where RDB$RELATION_NAME between ? and ?" VELLORAN_USER_TRIGGERS;
constexpr const char* kTableTriggersInListSql = VELLORAN_TABLE_TRIGGERS_BATCH_SELECT
    " from RDB$TRIGGERS where RDB$RELATION_NAME" VELLORAN_IN_LIST VELLORAN_USER_TRIGGERS;

// A view's source; the batch forms mark the views of a batch as kViewNamesSql does and
// bring their sources along.
#define VELLORAN_VIEW_SOURCES_SELECT \
    "select " VELLORAN_STORED_NAME("RDB$RELATION_NAME", "TABLE_NAME") "," \
    " " VELLORAN_SOURCE_TEXT("RDB$VIEW_SOURCE", "SOURCE") " from RDB$RELATIONS"
constexpr const char* kViewSourceSql = VELLORAN_VIEW_SOURCES_SELECT " where RDB$RELATION_NAME = ?";
constexpr const char* kViewSourcesRangeSql = VELLORAN_VIEW_SOURCES_SELECT
    " where RDB$RELATION_NAME between ? and ? and RDB$VIEW_BLR is not null";
constexpr const char* kViewSourcesInListSql = VELLORAN_VIEW_SOURCES_SELECT
    " where RDB$RELATION_NAME" VELLORAN_IN_LIST " and RDB$VIEW_BLR is not null";

// A generator's name cannot be bound; an increment of 0 reads without changing it.
constexpr const char* kGeneratorValueSql =
    "select gen_id(%1, 0) as CURRENT_VALUE from RDB$DATABASE";

// The same through one prepared block that builds the statement from the name written
// as an identifier: a statement per name would stay in the connection's statement
// cache (some 20 KB each). A dialect 1 database refuses the block (no BIGINT there).
constexpr const char* kGeneratorBlockSql = R"(
execute block (GENERATOR varchar(1000) = ?) returns (CURRENT_VALUE bigint) as
begin
  execute statement 'select gen_id(' || :GENERATOR || ', 0) from RDB$DATABASE'
    into :CURRENT_VALUE;
  suspend;
end)";

// Compares a nullable integer column of two rows as an ascending ORDER BY does: NULL first.
int CompareNullableInts(const QueryResult& result, size_t a, size_t b, const char* name) {
    const QLatin1String column(name);
    const QVariant x = result.value(a, column);
    const QVariant y = result.value(b, column);
    if (!x.isValid() || !y.isValid()) return int(x.isValid()) - int(y.isValid());
    const qint64 i = x.toLongLong();
    const qint64 j = y.toLongLong();
    return i < j ? -1 : (i > j ? 1 : 0);
}

int CompareNames(const QueryResult& result, size_t a, size_t b, const char* column) {
    return CompareCatalogNames(NameOf(result, a, column), NameOf(result, b, column));
}

// The orders of the per-table statements, for rows of one table.
bool ColumnRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNullableInts(result, a, b, "FIELD_POSITION")) return c < 0;
    return CompareNames(result, a, b, "COLUMN_NAME") < 0;
}

bool IndexRowBefore(const QueryResult& result, size_t a, size_t b) {
    const int typeA = IntOf(result, a, "INDEX_TYPE");
    const int typeB = IntOf(result, b, "INDEX_TYPE");
    if (typeA != typeB) return typeA > typeB;
    if (const int c = CompareNames(result, a, b, "INDEX_NAME")) return c < 0;
    return CompareNullableInts(result, a, b, "SEGMENT_POSITION") < 0;
}

bool ForeignKeyRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNames(result, a, b, "FKEY_NAME")) return c < 0;
    return CompareNullableInts(result, a, b, "SEGMENT_POSITION") < 0;
}

// kParamsSql's order: "order by 2, 3, 4".
bool ParamRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNullableInts(result, a, b, "PARAM_TYPE")) return c < 0;
    if (const int c = CompareNullableInts(result, a, b, "PARAM_POSITION")) return c < 0;
    return CompareNullableInts(result, a, b, "SOURCE_ORDER") < 0;
}

// kTableTriggersSql's order.
bool TriggerRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNullableInts(result, a, b, "TRIGGER_TYPE")) return c < 0;
    if (const int c = CompareNullableInts(result, a, b, "TRIGGER_POSITION")) return c < 0;
    return CompareNames(result, a, b, "TRIGGER_NAME") < 0;
}

using RowOrder = bool (*)(const QueryResult&, size_t, size_t);

// The lowest and the highest of names (one at least) in the catalogue's order: the bounds of
// a statement over their range.
QStringList NameBounds(const QStringList& names) {
    QString low = names.front();
    QString high = names.front();
    for (const QString& name : names) {
        if (CompareCatalogNames(name, low) < 0) low = name;
        if (CompareCatalogNames(name, high) > 0) high = name;
    }
    return {low, high};
}

bool NoOrder(const QueryResult&, size_t, size_t) {
    return false;
}

// How many names one IN list takes.
constexpr int kInListNames = 32;

constexpr int CountMarks(const char* text) {
    int marks = 0;
    for (; *text; ++text) marks += *text == '?';
    return marks;
}
static_assert(CountMarks(VELLORAN_IN_LIST) == kInListNames);

// The IN list of the names from from on: one statement text for every list, so a short
// one repeats its last name.
QStringList InList(const QStringList& names, qsizetype from) {
    QStringList list = names.mid(from, kInListNames);
    while (list.size() < kInListNames) list << list.back();
    return list;
}

// kGeneratorBlockSql for kInListNames generators at once: the server builds one
// statement for all of them where it built one per generator (25 us each).
const QString& GeneratorsBlockSql() {
    static const QString kSql = [] {
        QStringList inputs, outputs, values, into;
        for (int i = 0; i < kInListNames; ++i) {
            inputs << QStringLiteral("G%1 varchar(1000) = ?").arg(i);
            outputs << QStringLiteral("V%1 bigint").arg(i);
            values << QStringLiteral("gen_id(' || :G%1 || ', 0)").arg(i);
            into << QStringLiteral(":V%1").arg(i);
        }
        return QStringLiteral(
                   "execute block (%1) returns (%2) as\nbegin\n"
                   "  execute statement 'select %3 from RDB$DATABASE'\n"
                   "    into %4;\n  suspend;\nend")
            .arg(inputs.join(QLatin1String(", ")), outputs.join(QLatin1String(", ")),
                 values.join(QLatin1String(", ")), into.join(QLatin1String(", ")));
    }();
    return kSql;
}

class FirebirdCatalogReader : public CatalogReader {
public:
    FirebirdCatalogReader(FirebirdConnection& db, CatalogueLevel level)
        : m_db(db), m_level(level) {}

    std::vector<ColumnRow> tableColumns(const QString& table) override {
        m_cacheValid = false;
        m_lastColumn = nullptr;
        m_cachedColumns.clear();
        TableColumns columns;
        if (const TableRows* ahead = readAheadRows(table)) {
            columns = Map(ahead->columns,
                          [this](const QueryResult& result, const std::vector<size_t>& rows) {
                              return columnsOf(result, rows);
                          });
            columns.isView = ahead->isView;
        } else {
            const QueryResult result =
                m_db.query(QLatin1String(firebird3() ? kColumnsSql : kColumnsLegacySql), {table});
            columns = columnsOf(result, AllRows(result));
        }
        m_cachedTable = table;
        m_cachedColumns = std::move(columns.facts);
        m_cachedIsView = columns.isView;
        m_cacheValid = !columns.rows.empty();
        return columns.rows;
    }

    bool isView(const QString& relation) override {
        if (m_cacheValid && relation == m_cachedTable) return m_cachedIsView;
        const QueryResult result = m_db.query(QLatin1String(kIsViewSql), {relation});
        return !result.isEmpty() && result.integer(0, QStringLiteral("FOUND")) > 0;
    }

    std::vector<IndexRow> indices(const QString& table) override { return keysOf(table).indices; }

    QStringList indexColumns(const QString& index, const QString& table) override {
        if (m_keysValid && table == m_keysTable) {
            const auto it = m_keys.indexColumns.constFind(index);
            if (it != m_keys.indexColumns.constEnd()) return it.value();
        }
        return names(m_db.query(QLatin1String(kIndexColumnsSql), {index, table}));
    }

    std::vector<ForeignKeyRow> foreignKeys(const QString& table) override {
        return foreignKeysOf(table).keys;
    }

    std::vector<ForeignKeyColumnRow> foreignKeyColumns(const QString& constraint,
                                                       const QString& table) override {
        if (m_foreignKeysValid && table == m_foreignKeysTable) {
            const auto it = m_foreignKeys.columns.constFind(constraint);
            if (it != m_foreignKeys.columns.constEnd()) return it.value();
        }
        const QueryResult result =
            m_db.query(QLatin1String(kForeignKeyColumnsSql), {constraint, table});
        std::vector<ForeignKeyColumnRow> rows;
        for (size_t r = 0; r < result.rows.size(); ++r)
            rows.push_back(
                {NameOf(result, r, "COLUMN_NAME"), NameOf(result, r, "PKEY_COLUMN_NAME")});
        return rows;
    }

    std::vector<ParamRow> procedureParams(const QString& procedure) override {
        m_paramsValid = false;
        std::optional<ProcedureParams> ahead = answerAhead(&ObjectsAhead::procedures, procedure);
        ProcedureParams params = ahead ? std::move(*ahead) : readParams(procedure);
        m_paramsValid = params.described;
        m_paramsProcedure = procedure;
        m_paramDescriptions = std::move(params.descriptions);
        return std::move(params.rows);
    }

    QStringList primaryKeyColumns(const QString& table) override {
        return keysOf(table).primaryKey;
    }

    QString columnDomain(const QString& table, const QString& column) override {
        if (const CachedColumn* cached = cachedColumn(table, column)) return cached->domain;
        const QueryResult result = m_db.query(QLatin1String(kColumnDomainSql), {table, column});
        return result.isEmpty() ? QString() : firstText(result);
    }

    std::optional<QString> columnDescription(const QString& table, const QString& column) override {
        if (const CachedColumn* cached = cachedColumn(table, column)) return cached->description;
        const char* sql = firebird3() ? kColumnDescriptionSql : kColumnDescriptionLegacySql;
        return firstDescription(m_db.query(QLatin1String(sql), {table, column}));
    }

    std::optional<QString> parameterDescription(const QString& procedure,
                                                const QString& parameter) override {
        if (m_paramsValid && procedure == m_paramsProcedure) {
            const auto it = m_paramDescriptions.constFind(parameter);
            if (it != m_paramDescriptions.constEnd()) return it.value();
        }
        const char* sql = firebird3() ? kParameterDescriptionSql : kParameterDescriptionLegacySql;
        return firstDescription(m_db.query(QLatin1String(sql), {procedure, parameter}));
    }

    void readAhead(const QStringList& tables) override {
        // Freeing a batch's rows takes a while; the next read ahead does it on its thread,
        // unless this one would only wait for the reading one meanwhile.
        m_retired = std::move(m_ahead);
        m_ahead.clear();
        AheadBatch batch;
        if (m_pending.valid() && tables == m_pendingTables && m_pendingNeeds == m_needs) {
            if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                QHash<QString, TableRows>().swap(m_retired);
            batch = m_pending.get();  // a failed read fails here, as if read now
        } else {
            dropPending();
            batch = readBatch(tables, m_rangeReads, m_needs);
        }
        m_ahead = std::move(batch.tables);
        m_rangeReads = batch.rangeReads;
        m_aheadNeeds = batch.needs;
    }

    void readAheadLater(const QStringList& tables) override {
        dropPending();
        firebird3();  // settled here: the reading thread only looks at the level
        m_pendingTables = tables;
        m_pendingNeeds = m_needs;
        try {
            m_pending =
                std::async(std::launch::async, [this, tables, range = m_rangeReads, needs = m_needs,
                                                retired = std::move(m_retired)]() mutable {
                    QHash<QString, TableRows>().swap(retired);
                    return readBatch(tables, range, needs);
                });
        } catch (const std::system_error&) {
            // No thread to be had: the readAhead reads the batch itself.
            m_pending = {};
        }
        m_retired.clear();
    }

    void readObjectsAhead(const std::vector<GroupNames>& objects) override {
        dropObjects();
        firebird3();  // settled here: the reading thread only looks at the level
        auto ahead = std::make_shared<ObjectsAhead>();
        for (const GroupNames& group : objects) {
            withKind(*ahead, group, [&group](auto& of, const auto&) {
                for (const QString& name : group.names) of.awaited.insert(name);
            });
        }
        try {
            m_objectsRead = std::async(std::launch::async,
                                       [this, ahead, objects] { readObjects(*ahead, objects); });
        } catch (const std::system_error&) {
            return;  // no thread to be had: the run reads each object itself
        }
        m_objects = std::move(ahead);
    }

    ~FirebirdCatalogReader() override {
        dropObjects();
        dropPending();
    }

    void stopReading() override {
        stopObjects();
        dropPending();
    }

    DomainRow domain(const QString& name) override {
        const auto ahead = m_domains.constFind(name);
        if (ahead != m_domains.constEnd()) return ahead.value();
        const QueryResult result = m_db.query(QLatin1String(kDomainSql), {name});
        return result.isEmpty() ? DomainRow() : DomainRowOf(result, 0);
    }

    void readDomainsAhead(const QStringList& domains) override {
        m_domains.clear();
        const QStringList names = StoredNames(domains);
        const QLatin1String sql(kDomainFactsInListSql);
        QHash<QString, DomainRow> read;
        for (qsizetype from = 0; from < names.size(); from += kInListNames) {
            const QueryResult result = m_db.query(sql, InList(names, from));
            for (size_t r = 0; r < result.rows.size(); ++r)
                read.insert(NameOf(result, r, "RDB$FIELD_NAME"), DomainRowOf(result, r));
        }
        m_domains = std::move(read);
    }

    std::optional<qint64> generatorValue(const QString& name) override {
        if (auto ahead = answerAhead(&ObjectsAhead::generators, name)) return *ahead;
        return readGeneratorValue(name);
    }

    // Reads the value; runs on the run's thread or on the one reading ahead.
    std::optional<qint64> readGeneratorValue(const QString& name) {
        const QString identifier = SqlIdentifier(name);
        if (m_generatorBlock) {
            if (const auto value = readGenerator(QLatin1String(kGeneratorBlockSql), {identifier}))
                return value;
        }
        const auto value =
            readGenerator(QString::fromLatin1(kGeneratorValueSql).arg(identifier), {});
        // The block failed where the plain statement did not: it cannot serve this database.
        if (value) m_generatorBlock = false;
        return value;
    }

    // Reads the values of the generators names[from...] (a block of kInListNames, or the
    // rest) into values. A block the server refuses (a name it does not know) is read one
    // generator at a time, as are the blocks of a server that refuses the block statement.
    void readGeneratorBlock(const QStringList& names, qsizetype from,
                            QHash<QString, std::optional<qint64>>& values) {
        const QStringList block = InList(names, from);
        if (m_generatorBlock) {
            QStringList identifiers;
            for (const QString& name : block) identifiers << SqlIdentifier(name);
            try {
                const QueryResult result = m_db.query(GeneratorsBlockSql(), identifiers, 3);
                if (!result.isEmpty()) {
                    for (int i = 0; i < block.size(); ++i)
                        values.insert(block[i], result.integer(0, QStringLiteral("V%1").arg(i)));
                    return;
                }
            } catch (const FirebirdError&) {
            }
        }
        for (const QString& name : names.mid(from, kInListNames))
            values.insert(name, readGeneratorValue(name));
    }

    TriggerRow trigger(const QString& name) override {
        if (auto ahead = answerAhead(&ObjectsAhead::triggers, name)) return std::move(*ahead);
        return ReadTrigger(m_db, name);
    }

    std::vector<TriggerRow> tableTriggers(const QString& table) override {
        if (m_aheadNeeds.triggers) {
            if (const TableRows* ahead = readAheadRows(table))
                return Map(ahead->triggers, &TriggersOf);
        }
        const QueryResult result = m_db.query(QLatin1String(kTableTriggersSql), {table});
        return TriggersOf(result, AllRows(result));
    }

    RoutineRow routine(const QString& package, const QString& name, bool isFunction) override {
        if (package.isEmpty() && isFunction) {
            if (auto ahead = answerAhead(&ObjectsAhead::functions, name)) return std::move(*ahead);
        }
        return ReadRoutine(m_db, package, name, isFunction, !firebird3());
    }

    PackageRow package(const QString& name) override {
        return ReadPackage(m_db, name, !firebird3());
    }

    ExceptionRow exception(const QString& name) override { return ReadException(m_db, name); }

    std::optional<QString> viewSource(const QString& relation) override {
        if (m_aheadNeeds.viewSources) {
            if (const TableRows* ahead = readAheadRows(relation)) return ahead->viewSource;
        }
        const QueryResult result = m_db.query(QLatin1String(kViewSourceSql), {relation});
        return result.isEmpty() ? std::nullopt : ViewSourceOf(result, 0);
    }

    void setTableNeeds(TableNeeds needs) override { m_needs = needs; }

private:
    struct CachedColumn {
        QString domain;
        std::optional<QString> description;
    };

    // The indices of one table with their columns, and its primary key.
    struct TableKeys {
        std::vector<IndexRow> indices;
        QHash<QString, QStringList> indexColumns;
        QStringList primaryKey;  // as SQL identifiers
    };

    struct TableForeignKeys {
        std::vector<ForeignKeyRow> keys;
        QHash<QString, std::vector<ForeignKeyColumnRow>> columns;
    };

    struct TableColumns {
        std::vector<ColumnRow> rows;
        QHash<QString, CachedColumn> facts;
        bool isView = false;
    };

    // The rows of one statement that belong to one table, in the per-table statement's
    // order; none when result is null.
    struct RowsOf {
        std::shared_ptr<const QueryResult> result;
        std::vector<size_t> rows;  // as read: Map puts them in order
        RowOrder before = NoOrder;
    };

    // What a read ahead brought of one table. The rows are mapped when the run asks for
    // the table: on the run's thread, which would otherwise wait for the reading one.
    struct TableRows {
        RowsOf columns;
        bool isView = false;
        RowsOf keys;
        RowsOf foreignKeys;
        RowsOf triggers;                    // when the batch's needs say so
        std::optional<QString> viewSource;  // the same
    };

    // The answer map gives for rows, or an empty one when the statement brought none.
    template <typename MapRows>
    static auto Map(const RowsOf& rows, MapRows map) -> decltype(map(*rows.result, rows.rows)) {
        if (!rows.result) return {};
        // Ordered here, on the run's thread: the reading one has the statements to do.
        std::vector<size_t> ordered = rows.rows;
        const QueryResult& result = *rows.result;
        std::stable_sort(ordered.begin(), ordered.end(), [&result, &rows](size_t a, size_t b) {
            return rows.before(result, a, b);
        });
        return map(result, ordered);
    }

    // A procedure's parameters, and their descriptions when the statement brought them.
    struct ProcedureParams {
        std::vector<ParamRow> rows;
        QHash<QString, std::optional<QString>> descriptions;
        bool described = false;
    };

    // One batch of tables read ahead, and whether ranges still pay for the next batch.
    struct AheadBatch {
        QHash<QString, TableRows> tables;
        bool rangeReads = true;
        TableNeeds needs;  // what it read besides columns, indices and keys
    };

    // The answers for the objects of one kind after the tables.
    template <typename Answer>
    struct AnswersOf {
        QSet<QString> awaited;  // named to the reading thread, not yet read
        QHash<QString, Answer> answers;
    };

    // The objects after the tables, read one after another on the reading thread while the
    // run documents: the kinds with many objects, each read by statements of its own.
    struct ObjectsAhead {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;  // what the reading did not reach is left to the run
        const QSet<QString>* awaitedIn = nullptr;  // what the run waits for, woken only by it
        QString awaited;
        AnswersOf<ProcedureParams> procedures;
        AnswersOf<std::optional<qint64>> generators;
        AnswersOf<TriggerRow> triggers;
        AnswersOf<RoutineRow> functions;  // outside packages
    };

    // The answer read ahead for the object, waited for while it is still to be read; none
    // when it was not named or the reading ended before it.
    template <typename Answer>
    std::optional<Answer> answerAhead(AnswersOf<Answer> ObjectsAhead::*kind, const QString& name) {
        if (!m_objects) return std::nullopt;
        ObjectsAhead& ahead = *m_objects;
        const AnswersOf<Answer>& of = ahead.*kind;
        std::unique_lock<std::mutex> lock(ahead.mutex);
        ahead.awaitedIn = &of.awaited;
        ahead.awaited = name;
        ahead.changed.wait(lock, [&] { return ahead.ended || !of.awaited.contains(name); });
        ahead.awaitedIn = nullptr;
        const auto it = of.answers.constFind(name);
        if (it == of.answers.constEnd()) return std::nullopt;
        return it.value();
    }

    // Calls visit with the answers of the group's kind and the way one of its objects is
    // read, the run's own; a group whose objects are not read ahead is left alone.
    template <typename Visit>
    void withKind(ObjectsAhead& ahead, const GroupNames& group, Visit visit) {
        switch (group.kind) {
            case Kind::Procedure: {
                RangeBlocks<ProcedureParams> blocks{[](const QString&) {
                    ProcedureParams none;
                    none.described = true;
                    return none;
                }};
                blocks.ranges = firebird3();  // the legacy statement has no batch form
                visit(ahead.procedures, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return readParamsRange(low, high);
                        },
                        [this](const QString& one) { return readParams(one); });
                });
                break;
            }
            case Kind::Generator: {
                // A block of the group's names at a time, from the first one not read yet.
                QHash<QString, std::optional<qint64>> values;
                visit(ahead.generators, [this, &group, &values](const QString& name) {
                    if (!values.contains(name)) {
                        const qsizetype at = group.names.indexOf(name);
                        if (at < 0) return readGeneratorValue(name);
                        readGeneratorBlock(group.names, at, values);
                    }
                    return values.take(name);
                });
                break;
            }
            case Kind::Trigger: {
                RangeBlocks<TriggerRow> blocks{[](const QString&) { return TriggerRow(); }};
                visit(ahead.triggers, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadTriggerRange(m_db, low, high);
                        },
                        [this](const QString& one) { return ReadTrigger(m_db, one); });
                });
                break;
            }
            case Kind::Function: {
                RangeBlocks<RoutineRow> blocks{[](const QString& name) {
                    RoutineRow none;
                    none.name = name;
                    none.isFunction = true;
                    return none;
                }};
                blocks.ranges = firebird3();  // before it, functions have no sources to read
                visit(ahead.functions, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadFunctionRange(m_db, low, high);
                        },
                        [this](const QString& one) {
                            return ReadRoutine(m_db, QString(), one, true, !firebird3());
                        });
                });
                break;
            }
            case Kind::Domain:
            case Kind::Table:
            case Kind::Package:
            case Kind::Exception:
                break;
        }
    }

    // Reads the objects' answers by the statements the run would use, in the run's order. At
    // a failure it stops and leaves the rest to the run, which meets the failure there.
    void readObjects(ObjectsAhead& ahead, const std::vector<GroupNames>& objects) {
        try {
            for (const GroupNames& group : objects) {
                withKind(ahead, group, [this, &ahead, &group](auto& of, const auto& read) {
                    for (const QString& name : group.names) {
                        if (m_droppingObjects) throw Dropped();
                        auto answer = read(name);
                        const std::lock_guard<std::mutex> lock(ahead.mutex);
                        of.answers.insert(name, std::move(answer));
                        of.awaited.remove(name);
                        if (ahead.awaitedIn == &of.awaited && ahead.awaited == name)
                            ahead.changed.notify_one();
                    }
                });
            }
        } catch (...) {
        }
        const std::lock_guard<std::mutex> lock(ahead.mutex);
        ahead.ended = true;
        ahead.changed.notify_all();
    }

    // Stops the reading of objects at its next statement and waits for it; the answers read
    // stay.
    void stopObjects() {
        if (m_objectsRead.valid()) {
            m_droppingObjects = true;
            m_objectsRead.get();
            m_droppingObjects = false;
        }
    }

    // The same, and drops the answers.
    void dropObjects() {
        stopObjects();
        m_objects.reset();
    }

    // Reads a procedure's parameters; runs on the run's thread or on the one reading ahead.
    ProcedureParams readParams(const QString& procedure) {
        const bool fb3 = firebird3();
        const QueryResult result =
            fb3 ? m_db.query(QLatin1String(kParamsSql), {procedure, procedure})
                : m_db.query(QLatin1String(kParamsLegacySql), {procedure});
        std::vector<size_t> rows(result.rows.size());
        std::iota(rows.begin(), rows.end(), size_t(0));
        return paramsOf(result, rows, fb3);
    }

    // The parameters of the procedures whose names lie between low and high, by procedure;
    // a procedure without parameters has no entry.
    QHash<QString, ProcedureParams> readParamsRange(const QString& low, const QString& high) {
        const auto result = std::make_shared<const QueryResult>(
            m_db.queryBorrowing(QLatin1String(kParamsRangeSql), {low, high, low, high}));
        QHash<QString, ProcedureParams> found;
        takeRows(result, ParamRowBefore, "OWNER_NAME",
                 [this, &found](const QString& procedure, const RowsOf& rows) {
                     found.insert(procedure, Map(rows, [this](const QueryResult& r,
                                                              const std::vector<size_t>& of) {
                                      return paramsOf(r, of, true);
                                  }));
                 });
        return found;
    }

    // The answers of a kind's objects read a block of the group's names at a time.
    template <typename Answer>
    struct RangeBlocks {
        explicit RangeBlocks(Answer (*noneFor)(const QString& name)) : none(noneFor) {}
        Answer (*none)(const QString& name);  // the answer for a name the range does not have
        QHash<QString, Answer> read;
        bool ranges = true;  // whether ranges still pay
    };

    // The answer for name, one of names: read with the block of names from it, from the
    // first one not read yet, in one statement over the range of the block's names
    // (readRange answers each object of the range by name). A name the server would match to
    // another one (see StoredNames) is read by its own statement (readOne), as is every
    // later one once a range brought more other objects than named ones. An IN list of
    // names cost the engine more than a statement per object.
    template <typename Answer, typename ReadRange, typename ReadOne>
    static Answer readInRanges(RangeBlocks<Answer>& blocks, const QStringList& names,
                               const QString& name, const ReadRange& readRange,
                               const ReadOne& readOne) {
        if (!blocks.read.contains(name)) {
            const qsizetype at = blocks.ranges ? names.indexOf(name) : -1;
            const QStringList block =
                at >= 0 ? StoredNames(names.mid(at, kReadAheadBatch)) : QStringList();
            if (!block.isEmpty()) {
                const QStringList bounds = NameBounds(block);
                const QHash<QString, Answer> found = readRange(bounds.front(), bounds.back());
                qsizetype named = 0;
                for (const QString& each : block) {
                    const auto it = found.constFind(each);
                    if (it != found.constEnd()) ++named;
                    blocks.read.insert(each,
                                       it != found.constEnd() ? it.value() : blocks.none(each));
                }
                blocks.ranges = found.size() - named <= named;
            }
            if (!blocks.read.contains(name)) return readOne(name);
        }
        return blocks.read.take(name);
    }

    // Maps rows of kParamsSql (fb3) or kParamsLegacySql, all of one procedure, in order.
    ProcedureParams paramsOf(const QueryResult& result, const std::vector<size_t>& rows,
                             bool fb3) const {
        const QString charset = m_db.params().charset;
        ProcedureParams params;
        for (const size_t r : rows) {
            // Rows of the procedure itself bring the descriptions parameterDescription reads
            // (the legacy query brings none: there each parameter is asked for).
            if (fb3 && IntOf(result, r, "SOURCE_ORDER") == 0) {
                params.descriptions.insert(
                    NameOf(result, r, "PARAM_NAME"),
                    DescriptionOf(CatalogTextOf(result, r, QLatin1String("DESCRIPTION"),
                                                QLatin1String("DESCRIPTION_TEXT")),
                                  charset));
            }
            const FieldInfo field = FieldInfoOf(result, r);
            ParamRow row;
            row.name = NameOf(result, r, "PARAM_NAME");
            row.typeName = TypeNameOf(field, false);
            row.paramType = IntOf(result, r, "PARAM_TYPE");
            row.dataType = DataTypeOf(field, charset);
            row.precision = IntOf(result, r, "FIELD_PRECISION");
            row.scale = -field.scale;
            row.length = IntOf(result, r, "FIELD_CHAR_LENGTH");
            params.rows.push_back(row);
        }
        params.described = fb3;
        return params;
    }

    // A read ahead that no readAhead will take stops at its next statement.
    struct Dropped {};

    // Waits for a read ahead that no readAhead took (a run that stopped: at most the
    // statement in work); its failure does not matter then.
    void dropPending() {
        if (!m_pending.valid()) return;
        m_dropping = true;
        try {
            m_pending.get();
        } catch (...) {
        }
        m_dropping = false;
    }

    // The names as the catalogue can store them, each once: the server would match "T " to
    // T, so such a name is left to the statement of its own.
    static QStringList StoredNames(const QStringList& names) {
        QStringList stored;
        QSet<QString> seen;
        for (const QString& name : names) {
            if (!name.isEmpty() && !name.endsWith(QLatin1Char(' ')) && !seen.contains(name)) {
                stored << name;
                seen.insert(name);
            }
        }
        return stored;
    }

    static DomainRow DomainRowOf(const QueryResult& result, size_t r) {
        DomainRow row;
        row.found = true;
        row.fieldType = IntOf(result, r, "RDB$FIELD_TYPE");
        row.fieldLength = IntOf(result, r, "RDB$FIELD_LENGTH");
        row.subType = IntOf(result, r, "RDB$FIELD_SUB_TYPE");
        row.validationSource = SourceTextOf(result, r, QLatin1String("VALIDATION_SOURCE"),
                                            QLatin1String("VALIDATION_SOURCE_TEXT"));
        row.defaultSource = SourceTextOf(result, r, QLatin1String("DEFAULT_SOURCE"),
                                         QLatin1String("DEFAULT_SOURCE_TEXT"));
        row.nullFlag = IntOf(result, r, "RDB$NULL_FLAG");
        return row;
    }

    // Reads a batch; runs on the run's thread or on the one reading ahead, so it changes
    // nothing of the reader.
    AheadBatch readBatch(const QStringList& tables, bool rangeReads, TableNeeds needs) {
        AheadBatch batch;
        batch.rangeReads = rangeReads;
        batch.needs = needs;
        QStringList names = StoredNames(tables);
        const QSet<QString> wanted(names.begin(), names.end());
        if (rangeReads && names.size() > kInListNames) names = readAheadRange(names, wanted, batch);
        readAheadInLists(names, batch);
        return batch;
    }

    // What readRows hands each table's rows to: they go into the member of the table's
    // entry in the batch, when it has one.
    static auto into(AheadBatch& batch, RowsOf TableRows::*member) {
        return [&batch, member](const QString& table, const RowsOf& rows) {
            const auto it = batch.tables.find(table);
            if (it != batch.tables.end()) (*it).*member = rows;
        };
    }

    // What readRows hands the rows of kViewNames*Sql to: marks the batch's views (after
    // their columns, which say "not a view" in a batch).
    static auto markViews(AheadBatch& batch) {
        return [&batch](const QString& table, const RowsOf& rows) {
            const auto it = batch.tables.find(table);
            if (it == batch.tables.end()) return;
            it->isView = true;
            if (batch.needs.viewSources)
                it->viewSource = ViewSourceOf(*rows.result, rows.rows.front());
        };
    }

    // The statement that marks a batch's views: with their sources when the run needs them.
    static QLatin1String ViewsSql(const AheadBatch& batch, bool inList) {
        if (batch.needs.viewSources)
            return QLatin1String(inList ? kViewSourcesInListSql : kViewSourcesRangeSql);
        return QLatin1String(inList ? kViewNamesInListSql : kViewNamesRangeSql);
    }

    // A batch's table triggers, when the run needs them.
    void readTriggerRows(const QStringList& params, bool inList, AheadBatch& batch) {
        if (!batch.needs.triggers) return;
        readRows(QLatin1String(inList ? kTableTriggersInListSql : kTableTriggersRangeSql), params,
                 TriggerRowBefore, into(batch, &TableRows::triggers));
    }

    // Reads the tables named in one statement per kind, over the range of names from the
    // lowest to the highest; returns the names it did not find there, for the IN lists.
    // Runs whose names lie far apart would read mostly other tables: later ones use IN
    // lists only.
    QStringList readAheadRange(const QStringList& names, const QSet<QString>& wanted,
                               AheadBatch& batch) {
        const bool fb3 = firebird3();
        const QStringList range = NameBounds(names);
        size_t kept = 0;
        size_t others = 0;
        readRows(QLatin1String(fb3 ? kColumnsRangeSql : kColumnsLegacyRangeSql), range,
                 ColumnRowBefore, [&](const QString& table, const RowsOf& rows) {
                     if (!wanted.contains(table)) {
                         others += rows.rows.size();
                         return;
                     }
                     kept += rows.rows.size();
                     batch.tables[table].columns = rows;
                 });
        if (others > kept) batch.rangeReads = false;
        readRows(ViewsSql(batch, false), range, NoOrder, markViews(batch));
        readIndexRows(range, false, batch);
        readRows(QLatin1String(kForeignKeySegmentsRangeSql), range, ForeignKeyRowBefore,
                 into(batch, &TableRows::foreignKeys));
        readTriggerRows(range, false, batch);
        // A table without columns, or one this ordering of names placed wrongly.
        QStringList left;
        for (const QString& name : names)
            if (!batch.tables.contains(name)) left << name;
        return left;
    }

    // Reads the tables named in IN lists of kInListNames; every name gets its answers,
    // empty for a table that does not exist, as the per-table statements give.
    void readAheadInLists(const QStringList& names, AheadBatch& batch) {
        const bool fb3 = firebird3();
        for (const QString& name : names) batch.tables.insert(name, TableRows());
        for (qsizetype from = 0; from < names.size(); from += kInListNames) {
            const QStringList list = InList(names, from);
            readRows(QLatin1String(fb3 ? kColumnsInListSql : kColumnsLegacyInListSql), list,
                     ColumnRowBefore, into(batch, &TableRows::columns));
            readRows(ViewsSql(batch, true), list, NoOrder, markViews(batch));
            readIndexRows(list, true, batch);
            readRows(QLatin1String(kForeignKeySegmentsInListSql), list, ForeignKeyRowBefore,
                     into(batch, &TableRows::foreignKeys));
            readTriggerRows(list, true, batch);
        }
    }

    // Maps rows of a columns statement, all of one table, in order.
    TableColumns columnsOf(const QueryResult& result, const std::vector<size_t>& rows) const {
        const QString charset = m_db.params().charset;
        const FieldColumns fieldColumns(result);
        const auto column = [&result](const char* name) {
            return result.columnIndex(QLatin1String(name));
        };
        const int isView = column("IS_VIEW");
        const int identityType = column("IDENTITY_TYPE");
        const int columnName = column("COLUMN_NAME");
        const int nullFlag = column("NULL_FLAG");
        const int precision = column("FIELD_PRECISION");
        const int length = column("FIELD_CHAR_LENGTH");
        const int description = column("DESCRIPTION");
        const int descriptionText = column("DESCRIPTION_TEXT");
        TableColumns columns;
        for (const size_t r : rows) {
            columns.isView = IntIn(result, r, isView) != 0;
            FieldInfo field = FieldInfoOf(result, r, fieldColumns);
            const QVariant& identity = ValueIn(result, r, identityType);
            field.identityType = identity.isValid() ? identity.toInt() : -1;
            ColumnRow row;
            row.name = NameFrom(ValueIn(result, r, columnName), result.storedBytesAsLatin1);
            row.typeName = TypeNameOf(field, true);
            // Only the column's own NOT NULL counts, not its domain's.
            if (!ValueIn(result, r, nullFlag).isValid()) row.attributes = caAllowNull;
            row.dataType = DataTypeOf(field, charset);
            row.precision = IntIn(result, r, precision);
            row.scale = -field.scale;
            row.length = IntIn(result, r, length);
            const QVariant& text = ValueIn(result, r, descriptionText);
            columns.facts.insert(
                row.name,
                {field.domainName,
                 DescriptionOf(text.isValid() ? text : ValueIn(result, r, description), charset)});
            columns.rows.push_back(row);
        }
        return columns;
    }

    // Maps rows of an index segments statement, all of one table, in order.
    static TableKeys KeysOf(const QueryResult& result, const std::vector<size_t>& rows) {
        TableKeys keys;
        for (const size_t r : rows) {
            const QString name = NameOf(result, r, "INDEX_NAME");
            const int type = IntOf(result, r, "INDEX_TYPE");
            if (keys.indices.empty() || keys.indices.back().name != name)
                keys.indices.push_back({name, NameOf(result, r, "TABLE_NAME"), type});
            const QString column = NameOf(result, r, "COLUMN_NAME");
            keys.indexColumns[name] << column;
            if (type == 2 && result.value(r, QLatin1String("COLUMN_NAME")).isValid())
                keys.primaryKey << SqlIdentifier(column);
        }
        return keys;
    }

    // Maps rows of a table triggers statement, all of one table, in order.
    static std::vector<TriggerRow> TriggersOf(const QueryResult& result,
                                              const std::vector<size_t>& rows) {
        std::vector<TriggerRow> triggers;
        triggers.reserve(rows.size());
        for (const size_t r : rows) triggers.push_back(TriggerOf(result, r));
        return triggers;
    }

    // A row's view source; none for a relation without one (a table).
    static std::optional<QString> ViewSourceOf(const QueryResult& result, size_t r) {
        if (!CatalogTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"))
                 .isValid())
            return std::nullopt;
        return SourceTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"));
    }

    // Maps rows of a foreign key segments statement, all of one table, in order.
    static TableForeignKeys ForeignKeysOf(const QueryResult& result,
                                          const std::vector<size_t>& rows) {
        TableForeignKeys keys;
        for (const size_t r : rows) {
            const QString name = NameOf(result, r, "FKEY_NAME");
            if (keys.keys.empty() || keys.keys.back().name != name) {
                keys.keys.push_back(
                    {name, NameOf(result, r, "TABLE_NAME"), NameOf(result, r, "PKEY_TABLE_NAME")});
                keys.columns[name];
            }
            if (result.value(r, QLatin1String("HAS_COLUMN")).isValid())
                keys.columns[name].push_back(
                    {NameOf(result, r, "COLUMN_NAME"), NameOf(result, r, "PKEY_COLUMN_NAME")});
        }
        return keys;
    }

    // Runs a batch statement and hands each table's rows, in the per-table statement's
    // order, to take.
    template <typename Take>
    void readRows(const QString& sql, const QStringList& params, RowOrder before,
                  const Take& take) {
        if (m_dropping) throw Dropped();
        takeRows(std::make_shared<const QueryResult>(m_db.queryBorrowing(sql, params)), before,
                 "TABLE_NAME", take);
    }

    // Reads a batch form of kIndexSegmentsSql (over an IN list or a range of names) and gives
    // the primary keys' indices their type.
    void readIndexRows(const QStringList& params, bool inList, AheadBatch& batch) {
        if (m_dropping) throw Dropped();
        const QueryResult keys = m_db.query(
            QLatin1String(inList ? kPrimaryKeyIndicesInListSql : kPrimaryKeyIndicesRangeSql),
            params);
        QSet<QString> primary;
        for (size_t r = 0; r < keys.rows.size(); ++r) primary.insert(NameOf(keys, r, "INDEX_NAME"));
        if (m_dropping) throw Dropped();
        QueryResult rows = m_db.queryBorrowing(
            QLatin1String(inList ? kIndexSegmentsInListSql : kIndexSegmentsRangeSql), params);
        const int type = rows.columnIndex(QLatin1String("INDEX_TYPE"));
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            if (primary.contains(NameOf(rows, r, "INDEX_NAME"))) rows.rows[r][type] = qint64(2);
        }
        takeRows(std::make_shared<const QueryResult>(std::move(rows)), IndexRowBefore, "TABLE_NAME",
                 into(batch, &TableRows::keys));
    }

    // Hands each table's rows of result to take, with the order Map puts them in.
    template <typename Take>
    static void takeRows(const std::shared_ptr<const QueryResult>& result, RowOrder before,
                         const char* key, const Take& take) {
        QHash<QString, std::vector<size_t>> tables;
        // Rows mostly come table by table: a run of one table's rows takes its list once.
        const int tableColumn = result->columnIndex(QLatin1String(key));
        QVariant lastTable;
        std::vector<size_t>* rowsOfLast = nullptr;
        for (size_t r = 0; r < result->rows.size(); ++r) {
            const QVariant& table = result->rows[r][tableColumn];
            if (!rowsOfLast || table != lastTable) {
                rowsOfLast = &tables[NameOf(*result, r, key)];
                lastTable = table;
            }
            rowsOfLast->push_back(r);
        }
        for (auto it = tables.begin(); it != tables.end(); ++it)
            take(it.key(), RowsOf{result, std::move(it.value()), before});
    }

    static std::vector<size_t> AllRows(const QueryResult& result) {
        std::vector<size_t> rows(result.rows.size());
        for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
        return rows;
    }

    const TableRows* readAheadRows(const QString& table) const {
        const auto it = m_ahead.constFind(table);
        return it == m_ahead.constEnd() ? nullptr : &it.value();
    }

    // One query per table reads every index with its columns; the generators ask
    // for the primary key, the indices and each index's columns in turn.
    const TableKeys& keysOf(const QString& table) {
        if (m_keysValid && table == m_keysTable) return m_keys;
        m_keysValid = false;
        if (const TableRows* ahead = readAheadRows(table)) {
            m_keys = Map(ahead->keys, &KeysOf);
        } else {
            const QueryResult result = m_db.query(QLatin1String(kIndexSegmentsSql), {table});
            m_keys = KeysOf(result, AllRows(result));
        }
        m_keysTable = table;
        m_keysValid = true;
        return m_keys;
    }

    const TableForeignKeys& foreignKeysOf(const QString& table) {
        if (m_foreignKeysValid && table == m_foreignKeysTable) return m_foreignKeys;
        m_foreignKeysValid = false;
        if (const TableRows* ahead = readAheadRows(table)) {
            m_foreignKeys = Map(ahead->foreignKeys, &ForeignKeysOf);
        } else {
            const QueryResult result = m_db.query(QLatin1String(kForeignKeySegmentsSql), {table});
            m_foreignKeys = ForeignKeysOf(result, AllRows(result));
        }
        m_foreignKeysTable = table;
        m_foreignKeysValid = true;
        return m_foreignKeys;
    }

    std::optional<qint64> readGenerator(const QString& sql, const QStringList& params) {
        try {
            const QueryResult result = m_db.query(sql, params, 3);
            if (result.isEmpty()) return std::nullopt;
            return result.integer(0, QStringLiteral("CURRENT_VALUE"));
        } catch (const FirebirdError&) {
            // No such generator, or a name the server cannot take: no value to show.
            return std::nullopt;
        }
    }

    bool firebird3() {
        if (m_level == CatalogueLevel::Detect) {
            const QueryResult probe = m_db.query(QLatin1String(kFirebird3ProbeSql));
            m_level = !probe.isEmpty() && probe.integer(0, QStringLiteral("FOUND")) > 0
                          ? CatalogueLevel::Firebird3
                          : CatalogueLevel::Legacy;
        }
        return m_level == CatalogueLevel::Firebird3;
    }

    // Only exact names hit the cache; anything else asks the server, which may
    // compare differently (trailing blanks), so results stay identical.
    // The generators ask for a column's domain and description one after the other: the
    // last column found answers the second without a lookup.
    const CachedColumn* cachedColumn(const QString& table, const QString& column) {
        if (!m_cacheValid || table != m_cachedTable) return nullptr;
        if (m_lastColumn && column == m_lastColumnName) return m_lastColumn;
        const auto it = m_cachedColumns.constFind(column);
        if (it == m_cachedColumns.constEnd()) return nullptr;
        m_lastColumnName = column;
        m_lastColumn = &it.value();
        return m_lastColumn;
    }

    static QStringList names(const QueryResult& result) {
        QStringList list;
        for (size_t r = 0; r < result.rows.size(); ++r) list << NameOf(result, r, "COLUMN_NAME");
        return list;
    }

    static QString firstText(const QueryResult& result) {
        const QVariant value = result.rows.front().front();
        return value.isValid() ? value.toString() : QString();
    }

    std::optional<QString> firstDescription(const QueryResult& result) const {
        if (result.isEmpty()) return std::nullopt;
        return DescriptionOf(CatalogTextOf(result, 0, QStringLiteral("DESCRIPTION")),
                             m_db.params().charset);
    }

    FirebirdConnection& m_db;
    CatalogueLevel m_level;
    bool m_cacheValid = false;
    QString m_cachedTable;
    QHash<QString, CachedColumn> m_cachedColumns;
    QString m_lastColumnName;
    const CachedColumn* m_lastColumn = nullptr;  // in m_cachedColumns
    bool m_cachedIsView = false;
    bool m_keysValid = false;
    QString m_keysTable;
    TableKeys m_keys;
    bool m_foreignKeysValid = false;
    QString m_foreignKeysTable;
    TableForeignKeys m_foreignKeys;
    bool m_paramsValid = false;
    QString m_paramsProcedure;
    QHash<QString, std::optional<QString>> m_paramDescriptions;
    // Cleared, on either thread, when the block cannot serve this database.
    std::atomic<bool> m_generatorBlock{true};
    bool m_rangeReads = true;
    TableNeeds m_needs;       // what the run asks of tables
    TableNeeds m_aheadNeeds;  // what m_ahead's batch read
    QHash<QString, TableRows> m_ahead;
    QHash<QString, TableRows> m_retired;  // the batch before, not yet freed
    QHash<QString, DomainRow> m_domains;  // read ahead
    std::atomic<bool> m_dropping{false};
    std::atomic<bool> m_droppingObjects{false};
    // The batch being read on another thread; last, so that it ends before the rest goes.
    QStringList m_pendingTables;
    TableNeeds m_pendingNeeds;
    std::future<AheadBatch> m_pending;
    std::shared_ptr<ObjectsAhead> m_objects;
    std::future<void> m_objectsRead;
};

}  // namespace

// UTF-8 bytes order as the characters do, so names without surrogate pairs (nearly all)
// compare by their UTF-16 units, with no conversion.
int CompareCatalogNames(const QString& a, const QString& b) {
    const qsizetype length = std::max(a.size(), b.size());
    qsizetype i = 0;
    for (; i < length; ++i) {
        const QChar x = i < a.size() ? a[i] : QLatin1Char(' ');
        const QChar y = i < b.size() ? b[i] : QLatin1Char(' ');
        if (x.isSurrogate() || y.isSurrogate()) break;
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == length) return 0;
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype j = 0; j < n; ++j) {
        const auto cx = static_cast<unsigned char>(j < x.size() ? x[j] : ' ');
        const auto cy = static_cast<unsigned char>(j < y.size() ? y[j] : ' ');
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

std::unique_ptr<CatalogReader> MakeFirebirdCatalogReader(FirebirdConnection& db,
                                                         CatalogueLevel level) {
    return std::make_unique<FirebirdCatalogReader>(db, level);
}

}  // namespace velloran::catalog
