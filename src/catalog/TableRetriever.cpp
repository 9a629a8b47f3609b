#include "catalog/TableRetriever.h"

#include "catalog/CatalogText.h"
#include "catalog/ObjectKinds.h"
#include "catalog/RowMapping.h"

#include <chrono>
#include <system_error>

namespace velloran::catalog {

namespace {

// Columns of a relation with their domains' type facts; the domain name, the
// description and whether the relation is a view come along so that the per-column
// lookups and the view test need no further query. The batch form leaves the view test
// out: its join costs the engine a quarter of the statement, and kViewNames*Sql answer
// it for a whole batch.
#define VELLORAN_COLUMNS_SELECT(description) \
    "select " VELLORAN_STORED_NAME("rf.RDB$RELATION_NAME", "TABLE_NAME") ","             \
    " " VELLORAN_STORED_NAME("rf.RDB$FIELD_NAME", "COLUMN_NAME") ","                      \
    " rf.RDB$FIELD_POSITION as FIELD_POSITION, rf.RDB$NULL_FLAG as NULL_FLAG,"           \
    " " VELLORAN_STORED_NAME("rf.RDB$FIELD_SOURCE", "FIELD_SOURCE") ", " description "," \
    VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF, "coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID)")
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
    ", rf.RDB$IDENTITY_TYPE as IDENTITY_TYPE, rf.RDB$GENERATOR_NAME as IDENTITY_GENERATOR"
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

// A relation's columns in a schema (Firebird 6): each domain looked up in its own schema,
// which comes along so that the run can name a domain of another schema.
#define VELLORAN_COLUMNS_IN_SCHEMA(filter)                                              \
    VELLORAN_COLUMNS_SELECT(VELLORAN_COLUMNS_DESCRIPTION                                \
                            ", rf.RDB$FIELD_SOURCE_SCHEMA_NAME as FIELD_SOURCE_SCHEMA") \
    ", case when r.RDB$VIEW_BLR is null then 0 else 1 end as IS_VIEW"                   \
    " from RDB$RELATION_FIELDS rf"                                                      \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"                 \
    " and f.RDB$SCHEMA_NAME = rf.RDB$FIELD_SOURCE_SCHEMA_NAME"                          \
    " left join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME"          \
    " and r.RDB$SCHEMA_NAME = rf.RDB$SCHEMA_NAME" VELLORAN_COLUMNS_WHERE(filter)
// The batch forms in a schema (Firebird 6) take the schema after the names of the batch.
#define VELLORAN_IN_SCHEMA(alias) VELLORAN_IN_LIST " and " alias "RDB$SCHEMA_NAME = ?"
constexpr const char* kColumnsSchemaSql =
    VELLORAN_COLUMNS_IN_SCHEMA(" = ? and rf.RDB$SCHEMA_NAME = ?") VELLORAN_COLUMNS_ORDER;
constexpr const char* kColumnsSchemaInListSql =
    VELLORAN_COLUMNS_IN_SCHEMA(VELLORAN_IN_SCHEMA("rf."));

// Which of the relations of a batch are views.
#define VELLORAN_VIEW_NAMES(filter)                                                            \
    "select RDB$RELATION_NAME as TABLE_NAME from RDB$RELATIONS where RDB$RELATION_NAME" filter \
    " and RDB$VIEW_BLR is not null"
constexpr const char* kViewNamesRangeSql = VELLORAN_VIEW_NAMES(VELLORAN_RANGE);
constexpr const char* kViewNamesInListSql = VELLORAN_VIEW_NAMES(VELLORAN_IN_LIST);
constexpr const char* kViewNamesSchemaInListSql = VELLORAN_VIEW_NAMES(VELLORAN_IN_SCHEMA(""));

// Every index of a table with its columns, one row per column in index order: index
// type 2 for the primary key's, 1 for other unique ones, else 0; its order, state,
// expression, (Firebird 5) condition and description come along. An index without segments (an
// expression index) still gives one row, with a NULL column.
#define VELLORAN_INDEX_SEGMENTS(indexType, filter) \
    VELLORAN_INDEX_SEGMENTS_OF(                    \
        indexType, VELLORAN_SOURCE_TEXT("i.RDB$CONDITION_SOURCE", "CONDITION"), filter)
// Before Firebird 5 there are no partial indices.
#define VELLORAN_INDEX_SEGMENTS_LEGACY(indexType, filter)                                         \
    VELLORAN_INDEX_SEGMENTS_OF(indexType,                                                         \
                               "cast(null as varchar(1) character set OCTETS) as CONDITION_TEXT," \
                               " cast(null as blob sub_type binary) as CONDITION",                \
                               filter)
#define VELLORAN_INDEX_SEGMENTS_OF(indexType, condition, filter) \
    VELLORAN_INDEX_SEGMENTS_IN(indexType, condition, "", filter)
#define VELLORAN_INDEX_SEGMENTS_IN(indexType, condition, segmentSchema, filter) \
    "select " VELLORAN_STORED_NAME("i.RDB$INDEX_NAME", "INDEX_NAME") ","                  \
    " " VELLORAN_STORED_NAME("i.RDB$RELATION_NAME", "TABLE_NAME") ","                      \
    " " indexType " as INDEX_TYPE,"                                                         \
    " " VELLORAN_STORED_NAME("s.RDB$FIELD_NAME", "COLUMN_NAME") ","                        \
    " s.RDB$FIELD_POSITION as SEGMENT_POSITION,"                                            \
    " i.RDB$INDEX_TYPE as DESCENDING, i.RDB$INDEX_INACTIVE as INACTIVE,"                    \
    " " VELLORAN_SOURCE_TEXT("i.RDB$EXPRESSION_SOURCE", "EXPRESSION") ", " condition        \
    ", " VELLORAN_CATALOG_TEXT("i.RDB$DESCRIPTION", "DESCRIPTION")                          \
    " from RDB$INDICES i"                                                                   \
    " left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME" segmentSchema  \
    " where i.RDB$RELATION_NAME" filter
#define VELLORAN_UNIQUE_INDEX_TYPE "case when i.RDB$UNIQUE_FLAG = 1 then 1 else 0 end"
#define VELLORAN_INDEX_TYPE                                                                    \
    "case when exists (select 1 from RDB$RELATION_CONSTRAINTS c"                               \
    " where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME and c.RDB$RELATION_NAME = i.RDB$RELATION_NAME" \
    " and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') then 2 else " VELLORAN_UNIQUE_INDEX_TYPE " end"
#define VELLORAN_INDEX_ORDER " order by 3 desc, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"
constexpr const char* kIndexSegmentsSql =
    VELLORAN_INDEX_SEGMENTS(VELLORAN_INDEX_TYPE, " = ?") VELLORAN_INDEX_ORDER;
constexpr const char* kIndexSegmentsLegacySql =
    VELLORAN_INDEX_SEGMENTS_LEGACY(VELLORAN_INDEX_TYPE, " = ?") VELLORAN_INDEX_ORDER;
// A table's indices in a schema (Firebird 6), where index and constraint names are the
// schema's own.
#define VELLORAN_INDEX_SEGMENTS_IN_SCHEMA(filter)                                                  \
    VELLORAN_INDEX_SEGMENTS_IN(                                                                    \
        "case when exists (select 1 from RDB$RELATION_CONSTRAINTS c"                               \
        " where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME and c.RDB$RELATION_NAME = i.RDB$RELATION_NAME" \
        " and c.RDB$SCHEMA_NAME = i.RDB$SCHEMA_NAME"                                               \
        " and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') then 2 else " VELLORAN_UNIQUE_INDEX_TYPE      \
        " end",                                                                                    \
        VELLORAN_SOURCE_TEXT("i.RDB$CONDITION_SOURCE", "CONDITION"),                               \
        " and s.RDB$SCHEMA_NAME = i.RDB$SCHEMA_NAME", filter)
constexpr const char* kIndexSegmentsSchemaSql =
    VELLORAN_INDEX_SEGMENTS_IN_SCHEMA(" = ? and i.RDB$SCHEMA_NAME = ?") VELLORAN_INDEX_ORDER;
constexpr const char* kIndexSegmentsSchemaInListSql =
    VELLORAN_INDEX_SEGMENTS_IN_SCHEMA(VELLORAN_IN_SCHEMA("i."));
// The batch forms leave the primary key's test out, a third of the statement's cost:
// kPrimaryKeyIndices*Sql name those indices for the whole batch.
constexpr const char* kIndexSegmentsRangeSql =
    VELLORAN_INDEX_SEGMENTS(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_RANGE);
constexpr const char* kIndexSegmentsInListSql =
    VELLORAN_INDEX_SEGMENTS(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_IN_LIST);
constexpr const char* kIndexSegmentsLegacyRangeSql =
    VELLORAN_INDEX_SEGMENTS_LEGACY(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_RANGE);
constexpr const char* kIndexSegmentsLegacyInListSql =
    VELLORAN_INDEX_SEGMENTS_LEGACY(VELLORAN_UNIQUE_INDEX_TYPE, VELLORAN_IN_LIST);
#define VELLORAN_PRIMARY_KEY_INDICES(filter) \
    "select " VELLORAN_STORED_NAME("RDB$INDEX_NAME", "INDEX_NAME") ","      \
    " " VELLORAN_STORED_NAME("RDB$RELATION_NAME", "TABLE_NAME")             \
    " from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME" filter         \
    " and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
constexpr const char* kPrimaryKeyIndicesRangeSql = VELLORAN_PRIMARY_KEY_INDICES(VELLORAN_RANGE);
constexpr const char* kPrimaryKeyIndicesInListSql = VELLORAN_PRIMARY_KEY_INDICES(VELLORAN_IN_LIST);

// One index's columns, for an index or table name that is not the one read last; none
// for an expression index.
constexpr const char* kIndexColumnsSql = R"(
select s.RDB$FIELD_NAME as COLUMN_NAME
from RDB$INDICES i
join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
where i.RDB$INDEX_NAME = ? and i.RDB$RELATION_NAME = ?
order by s.RDB$FIELD_POSITION)";

constexpr const char* kIndexColumnsSchemaSql = R"(
select s.RDB$FIELD_NAME as COLUMN_NAME
from RDB$INDICES i
join RDB$INDEX_SEGMENTS s
  on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME and s.RDB$SCHEMA_NAME = i.RDB$SCHEMA_NAME
where i.RDB$INDEX_NAME = ? and i.RDB$RELATION_NAME = ? and i.RDB$SCHEMA_NAME = ?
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

// A table's foreign keys in a schema (Firebird 6): the referenced key may be another
// schema's, whose name comes along.
#define VELLORAN_FOREIGN_KEY_SEGMENTS_IN_SCHEMA(filter) \
    "select " VELLORAN_STORED_NAME("c.RDB$CONSTRAINT_NAME", "FKEY_NAME") "," \
    " " VELLORAN_STORED_NAME("c.RDB$RELATION_NAME", "TABLE_NAME") "," \
    " " VELLORAN_STORED_NAME("uq.RDB$RELATION_NAME", "PKEY_TABLE_NAME") "," \
    " " VELLORAN_STORED_NAME("uq.RDB$SCHEMA_NAME", "PKEY_TABLE_SCHEMA") "," \
    " fs.RDB$INDEX_NAME as HAS_COLUMN," \
    " " VELLORAN_STORED_NAME("fs.RDB$FIELD_NAME", "COLUMN_NAME") "," \
    " " VELLORAN_STORED_NAME("us.RDB$FIELD_NAME", "PKEY_COLUMN_NAME") "," \
    " fs.RDB$FIELD_POSITION as SEGMENT_POSITION" \
    " from RDB$RELATION_CONSTRAINTS c" \
    " left join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME" \
    " and r.RDB$SCHEMA_NAME = c.RDB$SCHEMA_NAME" \
    " left join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ" \
    " and uq.RDB$SCHEMA_NAME = r.RDB$CONST_SCHEMA_NAME_UQ" \
    " left join RDB$INDEX_SEGMENTS fs on fs.RDB$INDEX_NAME = c.RDB$INDEX_NAME" \
    " and fs.RDB$SCHEMA_NAME = c.RDB$SCHEMA_NAME" \
    " left join RDB$INDEX_SEGMENTS us on us.RDB$INDEX_NAME = uq.RDB$INDEX_NAME" \
    " and us.RDB$SCHEMA_NAME = uq.RDB$SCHEMA_NAME and us.RDB$FIELD_POSITION = fs.RDB$FIELD_POSITION" \
    " where c.RDB$RELATION_NAME" filter \
    " and c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"
constexpr const char* kForeignKeySegmentsSchemaSql = VELLORAN_FOREIGN_KEY_SEGMENTS_IN_SCHEMA(
    " = ? and c.RDB$SCHEMA_NAME = ?") " order by c.RDB$CONSTRAINT_NAME, fs.RDB$FIELD_POSITION";
constexpr const char* kForeignKeySegmentsSchemaInListSql =
    VELLORAN_FOREIGN_KEY_SEGMENTS_IN_SCHEMA(VELLORAN_IN_SCHEMA("c."));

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

constexpr const char* kForeignKeyColumnsSchemaSql = R"(
select fs.RDB$FIELD_NAME as COLUMN_NAME, us.RDB$FIELD_NAME as PKEY_COLUMN_NAME
from RDB$RELATION_CONSTRAINTS c
join RDB$INDEX_SEGMENTS fs
  on fs.RDB$INDEX_NAME = c.RDB$INDEX_NAME and fs.RDB$SCHEMA_NAME = c.RDB$SCHEMA_NAME
left join RDB$REF_CONSTRAINTS r
       on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME and r.RDB$SCHEMA_NAME = c.RDB$SCHEMA_NAME
left join RDB$RELATION_CONSTRAINTS uq
       on uq.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ
      and uq.RDB$SCHEMA_NAME = r.RDB$CONST_SCHEMA_NAME_UQ
left join RDB$INDEX_SEGMENTS us
       on us.RDB$INDEX_NAME = uq.RDB$INDEX_NAME and us.RDB$SCHEMA_NAME = uq.RDB$SCHEMA_NAME
      and us.RDB$FIELD_POSITION = fs.RDB$FIELD_POSITION
where c.RDB$CONSTRAINT_NAME = ? and c.RDB$RELATION_NAME = ? and c.RDB$SCHEMA_NAME = ?
  and c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'
order by fs.RDB$FIELD_POSITION)";

// A relation without columns, or one asked for before its columns were read.
constexpr const char* kIsViewSql =
    "select count(*) as FOUND from RDB$RELATIONS "
    "where RDB$RELATION_NAME = ? and RDB$VIEW_BLR is not null";

constexpr const char* kIsViewSchemaSql =
    "select count(*) as FOUND from RDB$RELATIONS "
    "where RDB$RELATION_NAME = ? and RDB$SCHEMA_NAME = ? and RDB$VIEW_BLR is not null";

constexpr const char* kColumnDomainSchemaSql =
    "select RDB$FIELD_SOURCE, RDB$FIELD_SOURCE_SCHEMA_NAME from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ? and RDB$SCHEMA_NAME = ?";

constexpr const char* kColumnDescriptionSchemaSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION") " from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ? and RDB$SCHEMA_NAME = ?";

constexpr const char* kColumnDomainSql =
    "select RDB$FIELD_SOURCE from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

constexpr const char* kColumnDescriptionSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION") " from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

constexpr const char* kColumnDescriptionLegacySql =
    "select RDB$DESCRIPTION as DESCRIPTION from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";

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
// Firebird 6 keeps a table's triggers in its schema.
constexpr const char* kTableTriggersSchemaSql = VELLORAN_TABLE_TRIGGERS_SELECT
    ", RDB$SCHEMA_NAME as RELATION_SCHEMA from RDB$TRIGGERS"
    " where RDB$RELATION_NAME = ? and RDB$SCHEMA_NAME = ?" VELLORAN_USER_TRIGGERS
    " order by RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME";
constexpr const char* kTableTriggersRangeSql = VELLORAN_TABLE_TRIGGERS_BATCH_SELECT
    " from RDB$TRIGGERS where RDB$RELATION_NAME" VELLORAN_RANGE VELLORAN_USER_TRIGGERS;
constexpr const char* kTableTriggersInListSql = VELLORAN_TABLE_TRIGGERS_BATCH_SELECT
    " from RDB$TRIGGERS where RDB$RELATION_NAME" VELLORAN_IN_LIST VELLORAN_USER_TRIGGERS;
constexpr const char* kTableTriggersSchemaInListSql = VELLORAN_TABLE_TRIGGERS_BATCH_SELECT
    ", RDB$SCHEMA_NAME as RELATION_SCHEMA from RDB$TRIGGERS"
    " where RDB$RELATION_NAME" VELLORAN_IN_SCHEMA("") VELLORAN_USER_TRIGGERS;

// A view's source; the batch forms mark the views of a batch as kViewNames*Sql do and
// bring their sources along.
#define VELLORAN_VIEW_SOURCES_SELECT \
    "select " VELLORAN_STORED_NAME("RDB$RELATION_NAME", "TABLE_NAME") "," \
    " " VELLORAN_SOURCE_TEXT("RDB$VIEW_SOURCE", "SOURCE") " from RDB$RELATIONS"
constexpr const char* kViewSourceSql = VELLORAN_VIEW_SOURCES_SELECT " where RDB$RELATION_NAME = ?";
constexpr const char* kViewSourceSchemaSql =
    VELLORAN_VIEW_SOURCES_SELECT " where RDB$RELATION_NAME = ? and RDB$SCHEMA_NAME = ?";
constexpr const char* kViewSourcesRangeSql = VELLORAN_VIEW_SOURCES_SELECT
    " where RDB$RELATION_NAME" VELLORAN_RANGE " and RDB$VIEW_BLR is not null";
constexpr const char* kViewSourcesInListSql = VELLORAN_VIEW_SOURCES_SELECT
    " where RDB$RELATION_NAME" VELLORAN_IN_LIST " and RDB$VIEW_BLR is not null";
constexpr const char* kViewSourcesSchemaInListSql = VELLORAN_VIEW_SOURCES_SELECT
    " where RDB$RELATION_NAME" VELLORAN_IN_SCHEMA("") " and RDB$VIEW_BLR is not null";

// A table's CHECK constraints with their sources. The engine keeps a check as two
// triggers of one source (before insert, type 1, and before update): the first stands
// for both.
// The check's source, looked up for each check: a join of the three tables let the engine
// start from the triggers and read them all for every batch.
#define VELLORAN_CHECK_SOURCE                                            \
    "(select first 1 t.RDB$TRIGGER_SOURCE from RDB$CHECK_CONSTRAINTS cc" \
    " join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME"   \
    " where cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME and t.RDB$TRIGGER_TYPE = 1)"
#define VELLORAN_TABLE_CHECKS(filter) \
    "select " VELLORAN_STORED_NAME("c.RDB$CONSTRAINT_NAME", "CHECK_NAME") ","              \
    " " VELLORAN_STORED_NAME("c.RDB$RELATION_NAME", "TABLE_NAME") ","                       \
    " " VELLORAN_SOURCE_TEXT(VELLORAN_CHECK_SOURCE, "SOURCE") " from RDB$RELATION_CONSTRAINTS c" \
    " where c.RDB$RELATION_NAME" filter " and c.RDB$CONSTRAINT_TYPE = 'CHECK'"
constexpr const char* kTableChecksSql =
    VELLORAN_TABLE_CHECKS(" = ?") " order by c.RDB$CONSTRAINT_NAME";
// In a schema (Firebird 6), whose constraints and triggers are the schema's own.
#define VELLORAN_TABLE_CHECKS_IN_SCHEMA(filter) \
    "select " VELLORAN_STORED_NAME("c.RDB$CONSTRAINT_NAME", "CHECK_NAME") ","         \
    " " VELLORAN_STORED_NAME("c.RDB$RELATION_NAME", "TABLE_NAME") ","                  \
    " " VELLORAN_SOURCE_TEXT(                                                          \
        "(select first 1 t.RDB$TRIGGER_SOURCE from RDB$CHECK_CONSTRAINTS cc"           \
        " join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME"             \
        " and t.RDB$SCHEMA_NAME = cc.RDB$SCHEMA_NAME"                                  \
        " where cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"                        \
        " and cc.RDB$SCHEMA_NAME = c.RDB$SCHEMA_NAME and t.RDB$TRIGGER_TYPE = 1)",     \
        "SOURCE") " from RDB$RELATION_CONSTRAINTS c"                                   \
    " where c.RDB$RELATION_NAME" filter " and c.RDB$CONSTRAINT_TYPE = 'CHECK'"
constexpr const char* kTableChecksSchemaSql = VELLORAN_TABLE_CHECKS_IN_SCHEMA(
    " = ? and c.RDB$SCHEMA_NAME = ?") " order by c.RDB$CONSTRAINT_NAME";
constexpr const char* kTableChecksSchemaInListSql =
    VELLORAN_TABLE_CHECKS_IN_SCHEMA(VELLORAN_IN_SCHEMA("c."));
constexpr const char* kTableChecksRangeSql = VELLORAN_TABLE_CHECKS(VELLORAN_RANGE);
constexpr const char* kTableChecksInListSql = VELLORAN_TABLE_CHECKS(VELLORAN_IN_LIST);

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

bool CheckRowBefore(const QueryResult& result, size_t a, size_t b) {
    return CompareNames(result, a, b, "CHECK_NAME") < 0;
}

// Maps rows of a table checks statement, all of one table, in order.
std::vector<CheckRow> ChecksOf(const QueryResult& result, const std::vector<size_t>& rows) {
    std::vector<CheckRow> checks;
    checks.reserve(rows.size());
    for (const size_t r : rows) {
        checks.push_back(
            {NameOf(result, r, "CHECK_NAME"),
             SourceTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"))});
    }
    return checks;
}

// kTableTriggersSql's order.
bool TriggerRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNullableInts(result, a, b, "TRIGGER_TYPE")) return c < 0;
    if (const int c = CompareNullableInts(result, a, b, "TRIGGER_POSITION")) return c < 0;
    return CompareNames(result, a, b, "TRIGGER_NAME") < 0;
}

// Maps rows of a table triggers statement, all of one table, in order.
std::vector<TriggerRow> TriggersOf(const QueryResult& result, const std::vector<size_t>& rows) {
    std::vector<TriggerRow> triggers;
    triggers.reserve(rows.size());
    for (const size_t r : rows) triggers.push_back(TriggerOf(result, r));
    return triggers;
}

// A row's view source; none for a relation without one (a table).
std::optional<QString> ViewSourceOf(const QueryResult& result, size_t r) {
    if (!CatalogTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT")).isValid())
        return std::nullopt;
    return SourceTextOf(result, r, QLatin1String("SOURCE"), QLatin1String("SOURCE_TEXT"));
}

// The COLUMN_NAME of every row.
QStringList ColumnNames(const QueryResult& result) {
    QStringList list;
    for (size_t r = 0; r < result.rows.size(); ++r) list << NameOf(result, r, "COLUMN_NAME");
    return list;
}

// The first column of the first row as text; empty when NULL.
QString FirstText(const QueryResult& result) {
    const QVariant value = result.rows.front().front();
    return value.isValid() ? value.toString() : QString();
}

}  // namespace

TableRetriever::~TableRetriever() {
    dropPending();
}

void TableRetriever::useSchema(const QString& schema) {
    m_schema = schema;
    // What is kept of the last table is of its schema.
    m_cacheValid = false;
    m_lastColumn = nullptr;
    m_keysValid = false;
    m_foreignKeysValid = false;
}

QueryResult TableRetriever::query(const char* sql, const char* schemaSql, QStringList params) {
    if (m_schema.isEmpty()) return m_db.query(QLatin1String(sql), params);
    params << m_schema;
    return m_db.query(QLatin1String(schemaSql), params);
}

std::vector<ColumnRow> TableRetriever::tableColumns(const QString& table) {
    m_cacheValid = false;
    m_lastColumn = nullptr;
    m_cachedColumns.clear();
    TableColumns columns;
    if (const TableRows* ahead = readAheadRows(table)) {
        columns =
            Map(ahead->columns, [this](const QueryResult& result, const std::vector<size_t>& rows) {
                return columnsOf(result, rows);
            });
        columns.isView = ahead->isView;
    } else {
        const QueryResult result =
            !m_schema.isEmpty()
                ? m_db.query(QLatin1String(kColumnsSchemaSql), {table, m_schema})
                : m_db.query(
                      QLatin1String(m_catalogue.firebird3() ? kColumnsSql : kColumnsLegacySql),
                      {table});
        columns = columnsOf(result, AllRows(result));
    }
    m_cachedTable = table;
    m_cachedColumns = std::move(columns.facts);
    m_cachedIsView = columns.isView;
    m_cacheValid = !columns.rows.empty();
    return columns.rows;
}

bool TableRetriever::isView(const QString& relation) {
    if (m_cacheValid && relation == m_cachedTable) return m_cachedIsView;
    const QueryResult result = query(kIsViewSql, kIsViewSchemaSql, {relation});
    return !result.isEmpty() && result.integer(0, QStringLiteral("FOUND")) > 0;
}

std::vector<IndexRow> TableRetriever::indices(const QString& table) {
    return keysOf(table).indices;
}

QStringList TableRetriever::indexColumns(const QString& index, const QString& table) {
    if (m_keysValid && table == m_keysTable) {
        const auto it = m_keys.indexColumns.constFind(index);
        if (it != m_keys.indexColumns.constEnd()) return it.value();
    }
    return ColumnNames(query(kIndexColumnsSql, kIndexColumnsSchemaSql, {index, table}));
}

std::vector<ForeignKeyRow> TableRetriever::foreignKeys(const QString& table) {
    return foreignKeysOf(table).keys;
}

std::vector<ForeignKeyColumnRow> TableRetriever::foreignKeyColumns(const QString& constraint,
                                                                   const QString& table) {
    if (m_foreignKeysValid && table == m_foreignKeysTable) {
        const auto it = m_foreignKeys.columns.constFind(constraint);
        if (it != m_foreignKeys.columns.constEnd()) return it.value();
    }
    const QueryResult result =
        query(kForeignKeyColumnsSql, kForeignKeyColumnsSchemaSql, {constraint, table});
    std::vector<ForeignKeyColumnRow> rows;
    for (size_t r = 0; r < result.rows.size(); ++r)
        rows.push_back({NameOf(result, r, "COLUMN_NAME"), NameOf(result, r, "PKEY_COLUMN_NAME")});
    return rows;
}

QStringList TableRetriever::primaryKeyColumns(const QString& table) {
    QStringList identifiers;
    for (const QString& column : keysOf(table).primaryKey)
        identifiers << SqlIdentifier(column, m_catalogue.reservedWords());
    return identifiers;
}

QString TableRetriever::columnDomain(const QString& table, const QString& column) {
    if (const CachedColumn* cached = cachedColumn(table, column)) return cached->domain;
    const QueryResult result = query(kColumnDomainSql, kColumnDomainSchemaSql, {table, column});
    if (result.isEmpty()) return QString();
    // Firebird 6: the domain's schema, in the second column.
    if (result.rows.front().size() > 1)
        return QualifiedName(result.rows.front()[1].toString().trimmed(), FirstText(result));
    return FirstText(result);
}

std::optional<QString> TableRetriever::columnDescription(const QString& table,
                                                         const QString& column) {
    if (const CachedColumn* cached = cachedColumn(table, column)) return cached->description;
    const char* sql = m_catalogue.firebird3() ? kColumnDescriptionSql : kColumnDescriptionLegacySql;
    return FirstDescription(query(sql, kColumnDescriptionSchemaSql, {table, column}),
                            m_db.params().charset);
}

void TableRetriever::readAhead(const QStringList& tables) {
    // The server's facts too: the answers from a batch may need them (reserved words).
    m_catalogue.settle();
    // Freeing a batch's rows takes a while; the next read ahead does it on its thread,
    // unless this one would only wait for the reading one meanwhile.
    m_retired = std::move(m_ahead);
    m_ahead.clear();
    AheadBatch batch;
    if (!m_schema.isEmpty()) {
        // Tables of a schema are read ahead on the run's thread, a batch of one schema.
        dropPending();
        batch = readBatch(tables, false, m_needs, m_schema);
    } else if (m_pending.valid() && tables == m_pendingTables && m_pendingNeeds == m_needs) {
        if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            QHash<QString, TableRows>().swap(m_retired);
        batch = m_pending.get();  // a failed read fails here, as if read now
    } else {
        dropPending();
        m_catalogue.settle();  // the answers of the batch need no statement afterwards
        batch = readBatch(tables, m_rangeReads, m_needs);
    }
    m_ahead = std::move(batch.tables);
    m_rangeReads = batch.rangeReads;
    m_aheadNeeds = batch.needs;
    m_aheadSchema = batch.schema;
}

void TableRetriever::readAheadLater(const QStringList& tables) {
    dropPending();
    // Settled here: the reading thread only looks at the level.
    m_catalogue.settle();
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

std::vector<TriggerRow> TableRetriever::tableTriggers(const QString& table) {
    if (m_aheadNeeds.triggers) {
        if (const TableRows* ahead = readAheadRows(table)) return Map(ahead->triggers, &TriggersOf);
    }
    const QueryResult result = query(kTableTriggersSql, kTableTriggersSchemaSql, {table});
    return TriggersOf(result, AllRows(result));
}

std::vector<CheckRow> TableRetriever::tableChecks(const QString& table) {
    if (const TableRows* ahead = readAheadRows(table)) return Map(ahead->checks, &ChecksOf);
    const QueryResult result = query(kTableChecksSql, kTableChecksSchemaSql, {table});
    return ChecksOf(result, AllRows(result));
}

std::optional<QString> TableRetriever::viewSource(const QString& relation) {
    if (m_aheadNeeds.viewSources) {
        if (const TableRows* ahead = readAheadRows(relation)) return ahead->viewSource;
    }
    const QueryResult result = query(kViewSourceSql, kViewSourceSchemaSql, {relation});
    return result.isEmpty() ? std::nullopt : ViewSourceOf(result, 0);
}

void TableRetriever::dropPending() {
    if (!m_pending.valid()) return;
    m_dropping = true;
    try {
        m_pending.get();
    } catch (...) {
    }
    m_dropping = false;
}

// Reads a batch; runs on the run's thread or on the one reading ahead, so it changes
// nothing of the retriever.
TableRetriever::AheadBatch TableRetriever::readBatch(const QStringList& tables, bool rangeReads,
                                                     TableNeeds needs, const QString& schema) {
    AheadBatch batch;
    batch.rangeReads = rangeReads;
    batch.needs = needs;
    batch.schema = schema;
    QStringList names = StoredNames(tables);
    const QSet<QString> wanted(names.begin(), names.end());
    if (rangeReads && names.size() > kInListNames) names = readAheadRange(names, wanted, batch);
    readAheadInLists(names, batch);
    return batch;
}

// What readRows hands each table's rows to: they go into the member of the table's
// entry in the batch, when it has one.
auto TableRetriever::into(AheadBatch& batch, RowsOf TableRows::*member) {
    return [&batch, member](const QString& table, const RowsOf& rows) {
        const auto it = batch.tables.find(table);
        if (it != batch.tables.end()) (*it).*member = rows;
    };
}

// What readRows hands the rows of kViewNames*Sql to: marks the batch's views (after
// their columns, which say "not a view" in a batch).
auto TableRetriever::markViews(AheadBatch& batch) {
    return [&batch](const QString& table, const RowsOf& rows) {
        const auto it = batch.tables.find(table);
        if (it == batch.tables.end()) return;
        it->isView = true;
        if (batch.needs.viewSources) it->viewSource = ViewSourceOf(*rows.result, rows.rows.front());
    };
}

// The statement that marks a batch's views: with their sources when the run needs them.
QLatin1String TableRetriever::ViewsSql(const AheadBatch& batch, bool inList) {
    if (!batch.schema.isEmpty())
        return QLatin1String(batch.needs.viewSources ? kViewSourcesSchemaInListSql
                                                     : kViewNamesSchemaInListSql);
    if (batch.needs.viewSources)
        return QLatin1String(inList ? kViewSourcesInListSql : kViewSourcesRangeSql);
    return QLatin1String(inList ? kViewNamesInListSql : kViewNamesRangeSql);
}

// A batch's table triggers, when the run needs them.
void TableRetriever::readTriggerRows(const QStringList& params, bool inList, AheadBatch& batch) {
    if (!batch.needs.triggers) return;
    if (!batch.schema.isEmpty()) {
        readRows(QLatin1String(kTableTriggersSchemaInListSql), params, TriggerRowBefore,
                 into(batch, &TableRows::triggers));
        return;
    }
    readRows(QLatin1String(inList ? kTableTriggersInListSql : kTableTriggersRangeSql), params,
             TriggerRowBefore, into(batch, &TableRows::triggers));
}

// Reads the tables named in one statement per kind, over the range of names from the
// lowest to the highest; returns the names it did not find there, for the IN lists.
// Runs whose names lie far apart would read mostly other tables: later ones use IN
// lists only.
QStringList TableRetriever::readAheadRange(const QStringList& names, const QSet<QString>& wanted,
                                           AheadBatch& batch) {
    const bool fb3 = m_catalogue.firebird3();
    const QStringList range = NameBounds(names);
    size_t kept = 0;
    size_t others = 0;
    readRows(QLatin1String(fb3 ? kColumnsRangeSql : kColumnsLegacyRangeSql), range, ColumnRowBefore,
             [&](const QString& table, const RowsOf& rows) {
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
    readRows(QLatin1String(kTableChecksRangeSql), range, CheckRowBefore,
             into(batch, &TableRows::checks));
    readTriggerRows(range, false, batch);
    // A table without columns, or one this ordering of names placed wrongly.
    QStringList left;
    for (const QString& name : names)
        if (!batch.tables.contains(name)) left << name;
    return left;
}

// Reads the tables named in IN lists of kInListNames; every name gets its answers,
// empty for a table that does not exist, as the per-table statements give.
void TableRetriever::readAheadInLists(const QStringList& names, AheadBatch& batch) {
    const bool fb3 = m_catalogue.firebird3();
    for (const QString& name : names) batch.tables.insert(name, TableRows());
    const bool inSchema = !batch.schema.isEmpty();
    for (qsizetype from = 0; from < names.size(); from += kInListNames) {
        QStringList list = InList(names, from);
        if (inSchema) list << batch.schema;
        readRows(QLatin1String(inSchema ? kColumnsSchemaInListSql
                               : fb3    ? kColumnsInListSql
                                        : kColumnsLegacyInListSql),
                 list, ColumnRowBefore, into(batch, &TableRows::columns));
        readRows(ViewsSql(batch, true), list, NoOrder, markViews(batch));
        readIndexRows(list, true, batch);
        readRows(QLatin1String(inSchema ? kForeignKeySegmentsSchemaInListSql
                                        : kForeignKeySegmentsInListSql),
                 list, ForeignKeyRowBefore, into(batch, &TableRows::foreignKeys));
        readRows(QLatin1String(inSchema ? kTableChecksSchemaInListSql : kTableChecksInListSql),
                 list, CheckRowBefore, into(batch, &TableRows::checks));
        readTriggerRows(list, true, batch);
    }
}

// Maps rows of a columns statement, all of one table, in order.
TableRetriever::TableColumns TableRetriever::columnsOf(const QueryResult& result,
                                                       const std::vector<size_t>& rows) const {
    const QString charset = m_db.params().charset;
    const FieldColumns fieldColumns(result);
    const auto column = [&result](const char* name) {
        return result.columnIndex(QLatin1String(name));
    };
    const int isView = column("IS_VIEW");
    const int columnName = column("COLUMN_NAME");
    const int nullFlag = column("NULL_FLAG");
    const int description = column("DESCRIPTION");
    const int descriptionText = column("DESCRIPTION_TEXT");
    const int domainSchema = column("FIELD_SOURCE_SCHEMA");  // Firebird 6
    TableColumns columns;
    for (const size_t r : rows) {
        columns.isView = IntIn(result, r, isView) != 0;
        ColumnRow row;
        row.type = TypeFactsOf(result, r, fieldColumns);
        const TypeFacts& field = row.type;
        row.name = NameFrom(ValueIn(result, r, columnName), result.storedBytesAsLatin1);
        // Only the column's own NOT NULL counts, not its domain's.
        if (!ValueIn(result, r, nullFlag).isValid()) row.attributes = caAllowNull;
        row.dataType = DataTypeOf(field, charset);
        const QVariant& text = ValueIn(result, r, descriptionText);
        columns.facts.insert(
            row.name,
            {domainSchema < 0 ? field.domainName
                              : QualifiedName(ValueIn(result, r, domainSchema).toString().trimmed(),
                                              field.domainName),
             DescriptionOf(text.isValid() ? text : ValueIn(result, r, description), charset)});
        columns.rows.push_back(row);
    }
    return columns;
}

// Maps rows of an index segments statement, all of one table, in order.
TableRetriever::TableKeys TableRetriever::KeysOf(const QueryResult& result,
                                                 const std::vector<size_t>& rows,
                                                 const QString& charset) {
    TableKeys keys;
    for (const size_t r : rows) {
        const QString name = NameOf(result, r, "INDEX_NAME");
        const int type = IntOf(result, r, "INDEX_TYPE");
        if (keys.indices.empty() || keys.indices.back().name != name) {
            IndexRow index{name, NameOf(result, r, "TABLE_NAME"), type};
            index.descending = IntOf(result, r, "DESCENDING") == 1;
            index.active = IntOf(result, r, "INACTIVE") != 1;
            index.expression = SourceTextOf(result, r, QLatin1String("EXPRESSION"),
                                            QLatin1String("EXPRESSION_TEXT"));
            index.condition = SourceTextOf(result, r, QLatin1String("CONDITION"),
                                           QLatin1String("CONDITION_TEXT"));
            index.description =
                DescriptionOf(CatalogTextOf(result, r, QStringLiteral("DESCRIPTION")), charset);
            keys.indices.push_back(index);
            keys.indexColumns[name];
        }
        // An expression index's one row has no column.
        if (!result.value(r, QLatin1String("COLUMN_NAME")).isValid()) continue;
        const QString column = NameOf(result, r, "COLUMN_NAME");
        keys.indexColumns[name] << column;
        if (type == 2) keys.primaryKey << column;
    }
    return keys;
}

// Maps rows of a foreign key segments statement, all of one table, in order.
TableRetriever::TableForeignKeys TableRetriever::ForeignKeysOf(const QueryResult& result,
                                                               const std::vector<size_t>& rows) {
    TableForeignKeys keys;
    // Firebird 6: the referenced table's schema.
    const int refSchema = result.columnIndex(QLatin1String("PKEY_TABLE_SCHEMA"));
    for (const size_t r : rows) {
        const QString name = NameOf(result, r, "FKEY_NAME");
        if (keys.keys.empty() || keys.keys.back().name != name) {
            QString refTable = NameOf(result, r, "PKEY_TABLE_NAME");
            if (refSchema >= 0)
                refTable = QualifiedName(NameOf(result, r, "PKEY_TABLE_SCHEMA"), refTable);
            keys.keys.push_back({name, NameOf(result, r, "TABLE_NAME"), refTable});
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
void TableRetriever::readRows(const QString& sql, const QStringList& params, RowOrder before,
                              const Take& take) {
    if (m_dropping) throw Dropped();
    TakeRows(std::make_shared<const QueryResult>(m_db.queryBorrowing(sql, params)), before,
             "TABLE_NAME", take);
}

// Reads a batch form of kIndexSegmentsSql (over an IN list or a range of names) and gives
// the primary keys' indices their type.
void TableRetriever::readIndexRows(const QStringList& params, bool inList, AheadBatch& batch) {
    if (m_dropping) throw Dropped();
    if (!batch.schema.isEmpty()) {
        // The statement in a schema tells the primary key's index itself.
        TakeRows(std::make_shared<const QueryResult>(
                     m_db.queryBorrowing(QLatin1String(kIndexSegmentsSchemaInListSql), params)),
                 IndexRowBefore, "TABLE_NAME", into(batch, &TableRows::keys));
        return;
    }
    const QueryResult keys = m_db.query(
        QLatin1String(inList ? kPrimaryKeyIndicesInListSql : kPrimaryKeyIndicesRangeSql), params);
    QSet<QString> primary;
    for (size_t r = 0; r < keys.rows.size(); ++r) primary.insert(NameOf(keys, r, "INDEX_NAME"));
    if (m_dropping) throw Dropped();
    const char* sql = inList ? kIndexSegmentsInListSql : kIndexSegmentsRangeSql;
    if (!m_catalogue.partialIndices())
        sql = inList ? kIndexSegmentsLegacyInListSql : kIndexSegmentsLegacyRangeSql;
    QueryResult rows = m_db.queryBorrowing(QLatin1String(sql), params);
    const int type = rows.columnIndex(QLatin1String("INDEX_TYPE"));
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        if (primary.contains(NameOf(rows, r, "INDEX_NAME"))) rows.rows[r][type] = qint64(2);
    }
    TakeRows(std::make_shared<const QueryResult>(std::move(rows)), IndexRowBefore, "TABLE_NAME",
             into(batch, &TableRows::keys));
}

const TableRetriever::TableRows* TableRetriever::readAheadRows(const QString& table) const {
    if (m_aheadSchema != m_schema) return nullptr;
    const auto it = m_ahead.constFind(table);
    return it == m_ahead.constEnd() ? nullptr : &it.value();
}

// One query per table reads every index with its columns; the generators ask
// for the primary key, the indices and each index's columns in turn.
const TableRetriever::TableKeys& TableRetriever::keysOf(const QString& table) {
    if (m_keysValid && table == m_keysTable) return m_keys;
    m_keysValid = false;
    if (const TableRows* ahead = readAheadRows(table)) {
        m_keys =
            Map(ahead->keys, [this](const QueryResult& result, const std::vector<size_t>& rows) {
                return KeysOf(result, rows, m_db.params().charset);
            });
    } else {
        const char* sql =
            m_catalogue.partialIndices() ? kIndexSegmentsSql : kIndexSegmentsLegacySql;
        const QueryResult result = query(sql, kIndexSegmentsSchemaSql, {table});
        m_keys = KeysOf(result, AllRows(result), m_db.params().charset);
    }
    m_keysTable = table;
    m_keysValid = true;
    return m_keys;
}

const TableRetriever::TableForeignKeys& TableRetriever::foreignKeysOf(const QString& table) {
    if (m_foreignKeysValid && table == m_foreignKeysTable) return m_foreignKeys;
    m_foreignKeysValid = false;
    if (const TableRows* ahead = readAheadRows(table)) {
        m_foreignKeys = Map(ahead->foreignKeys, &ForeignKeysOf);
    } else {
        const QueryResult result =
            query(kForeignKeySegmentsSql, kForeignKeySegmentsSchemaSql, {table});
        m_foreignKeys = ForeignKeysOf(result, AllRows(result));
    }
    m_foreignKeysTable = table;
    m_foreignKeysValid = true;
    return m_foreignKeys;
}

// Only exact names hit the cache; anything else asks the server, which may
// compare differently (trailing blanks), so results stay identical.
// The generators ask for a column's domain and description one after the other: the
// last column found answers the second without a lookup.
const TableRetriever::CachedColumn* TableRetriever::cachedColumn(const QString& table,
                                                                 const QString& column) {
    if (!m_cacheValid || table != m_cachedTable) return nullptr;
    if (m_lastColumn && column == m_lastColumnName) return m_lastColumn;
    const auto it = m_cachedColumns.constFind(column);
    if (it == m_cachedColumns.constEnd()) return nullptr;
    m_lastColumnName = column;
    m_lastColumn = &it.value();
    return m_lastColumn;
}

}  // namespace velloran::catalog
