/*
 * Checks a catalogue reader built over an embedded Firebird attachment against fixture databases:
 * column and parameter types, nullability, keys, indices, foreign keys, descriptions, domains,
 * generator values and reserved words. Each test opens a database through the fixture's open,
 * which attaches the shared m_db connection and wraps it in a reader. The reader's rows are turned
 * into one string each by the Describe overloads and Lines, so expected and actual results compare
 * as whole vectors of strings, and one failure shows every differing row. Expected types are
 * written as declaration text and compared with generate::ColumnTypeText or ParamTypeText applied
 * to what the reader returned, so that text and the reader's data type are checked together. Some
 * tests detach m_db after a read, to show which answers come from the reader's cache and which
 * still need the server.
 */
#include "RowText.h"
#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "generate/TypeTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velloran::catalog {
namespace {

// The two attribute values the expected rows use; DescribeColumn looks only at the caAllowNull
// bit, so a row prints NULL exactly when that bit is set and NOT NULL otherwise.
constexpr int kNull = caAllowNull;
constexpr int kNotNull = 0;

// Builds parameters for the file name.fdb in the test data directory, with an empty first argument
// to DatabaseString and user SYSDBA; e.g. Embedded("employee") names
// VELLORAN_TESTDATA_DIR/employee.fdb over UTF8 in dialect 3.
ConnectionParams Embedded(const QString& name, const QString& charset = QStringLiteral("UTF8"),
                          uint8_t dialect = 3) {
    // The directory macro is pasted into the literal before %1 is filled, so name must be a bare
    // file name without the .fdb extension.
    const QString path = QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(name);
    return SetConnectionParams(DatabaseString(QString(), path), QStringLiteral("SYSDBA"), dialect,
                               charset, QString());
}

// One line per row, so that a failing comparison shows every difference at once.
// A column or parameter as a test expects it: its declared type as isql -x writes it.
struct ColumnLine {
    QString name;
    QString type;
    // kNull or kNotNull; only the caAllowNull bit reaches the printed line, so other bits would
    // not show in a comparison.
    int attributes;
    // The dt value the reader must assign, printed as a plain number in the line.
    int dataType;
};
// The parameter counterpart: paramType holds a pt kind such as ptInput, ptOutput or ptResult, and
// type is the text ParamTypeText must produce.
struct ParamLine {
    QString name;
    QString type;
    int paramType;
    int dataType;
};

// Shared by the actual and expected sides so both give identical text; e.g. a ColumnLine {"ID",
// "INTEGER", kNotNull, dtInt32} prints as ID | INTEGER | NOT NULL | type followed by dtInt32's
// number.
std::string DescribeColumn(const QString& name, const QString& type, int attributes, int dataType) {
    // The three strings are substituted in one arg call, which fills %1 to %3 in a single pass;
    // the number then fills the remaining %4.
    return QStringLiteral("%1 | %2 | %3 | type %4")
        .arg(name, type,
             (attributes & caAllowNull) ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"))
        .arg(dataType)
        .toStdString();
}

// The actual side: the declared type is rebuilt from the reader's row, so a wrong length, scale or
// suffix shows up in the type field.
std::string Describe(const ColumnRow& c) {
    return DescribeColumn(c.name, generate::ColumnTypeText(c), c.attributes, c.dataType);
}

// The expected side, whose type text is written out by the test.
std::string Describe(const ColumnLine& c) {
    return DescribeColumn(c.name, c.type, c.attributes, c.dataType);
}

// Parameters print as name | type | kind K | type N, both numbers unconverted.
std::string DescribeParam(const QString& name, const QString& type, int kind, int dataType) {
    return QStringLiteral("%1 | %2 | kind %3 | type %4")
        .arg(name, type)
        .arg(kind)
        .arg(dataType)
        .toStdString();
}

// ParamRow has no Describe overload, so vectors of it go through DeclaredLines rather than the
// Lines template.
std::string Declared(const ParamRow& p) {
    return DescribeParam(p.name, generate::ParamTypeText(p), p.paramType, p.dataType);
}

std::string Describe(const ParamLine& p) {
    return DescribeParam(p.name, p.type, p.paramType, p.dataType);
}

// Same mapping as Lines, for reader parameter rows.
std::vector<std::string> DeclaredLines(const std::vector<ParamRow>& rows) {
    std::vector<std::string> lines;
    for (const ParamRow& row : rows) lines.push_back(Declared(row));
    return lines;
}

// An index prints as name | table | indexType, the type as a number; its columns and expression
// are checked with separate calls.
std::string Describe(const IndexRow& i) {
    return QStringLiteral("%1 | %2 | %3").arg(i.name, i.tableName).arg(i.indexType).toStdString();
}

// A foreign key prints as name | owning table -> referenced table; its column pairs come from
// foreignKeyColumns.
std::string Describe(const ForeignKeyRow& f) {
    return QStringLiteral("%1 | %2 -> %3").arg(f.name, f.tableName, f.refTableName).toStdString();
}

// One referencing column paired with the referenced column, in the reader's order.
std::string Describe(const ForeignKeyColumnRow& f) {
    return QStringLiteral("%1 -> %2").arg(f.column, f.refColumn).toStdString();
}

// Picks the Describe overload by row type, so it serves ColumnRow, ColumnLine, ParamLine, IndexRow
// and the two foreign-key row types alike.
template <typename Row>
std::vector<std::string> Lines(const std::vector<Row>& rows) {
    std::vector<std::string> lines;
    for (const Row& row : rows) lines.push_back(Describe(row));
    return lines;
}

// Column-name lists; a braced list such as Lines({"EMP_NO"}) cannot match the template, so it
// lands here as a QStringList.
std::vector<std::string> Lines(const QStringList& list) {
    std::vector<std::string> lines;
    for (const QString& s : list) lines.push_back(s.toStdString());
    return lines;
}

// Quotes a present value and prints (none) for an absent one, so an empty stored text, which
// prints as two quotes, stays distinct from a missing one.
std::string Text(const std::optional<QString>& s) {
    return s ? "\"" + s->toStdString() + "\"" : std::string("(none)");
}

// Every test shares the one connection member; open attaches it to the named database and returns
// a reader at the given catalogue level.
class MetadataTest : public ::testing::Test {
protected:
    std::unique_ptr<CatalogReader> open(const QString& database,
                                        const QString& charset = QStringLiteral("UTF8"),
                                        uint8_t dialect = 3,
                                        CatalogueLevel level = CatalogueLevel::Detect) {
        // The reader is made after attach over the same m_db, so a later m_db.detach() cuts that
        // reader off too; several tests call open once per loop case on this member.
        m_db.attach(Embedded(database, charset, dialect));
        return MakeFirebirdCatalogReader(m_db, level);
    }

    // Readers returned by open use this connection: after detach their uncached answers throw
    // Error, as the cache tests show.
    FirebirdConnection m_db;
};

// The fixture's TYPES table read over a UTF8 connection.
const std::vector<ColumnLine> kTypesColumns = {
    // name, declared type, attributes, data type
    {"ID", "INTEGER", kNotNull, dtInt32},
    {"PRICE", "NUMERIC(9, 2)", kNull, dtBCD},
    {"TOTAL", "NUMERIC(15, 2)", kNull, dtFmtBCD},
    {"RATE", "NUMERIC(9, 6)", kNull, dtFmtBCD},
    {"SHORT_RATE", "NUMERIC(4, 1)", kNull, dtBCD},
    {"COUNTER", "BIGINT", kNull, dtInt64},
    {"FLAG", "SMALLINT", kNull, dtInt16},
    {"ACTIVE", "BOOLEAN", kNull, dtBoolean},
    {"NOTES", "BLOB SUB_TYPE TEXT", kNull, dtWideMemo},
    {"IMAGE", "BLOB SUB_TYPE 0", kNull, dtBlob},
    {"NAME", "VARCHAR(40)", kNull, dtWideString},
    {"CODE", "CHAR(8)", kNull, dtByteString},
    {"CZECH", "VARCHAR(10)", kNull, dtAnsiString},
    {"ASCII_NAME", "VARCHAR(6)", kNull, dtAnsiString},
    {"LEGACY_TEXT", "CHAR(3)", kNull, dtWideString},
    // NOT NULL only through its domain: the column itself allows NULL.
    {"REQUIRED", "INTEGER", kNull, dtInt32},
    {"REQUIRED_TOO", "INTEGER", kNotNull, dtInt32},
    {"LOWER_BOOL", "SMALLINT", kNull, dtInt16},
    {"BORN", "DATE", kNull, dtDate},
    {"ALARM", "TIME", kNull, dtTime},
    {"STAMP", "TIMESTAMP", kNull, dtDateTimeStamp},
    {"RATIO", "FLOAT", kNull, dtSingle},
    {"MEASURE", "DOUBLE PRECISION", kNull, dtDouble},
    {"SERIAL", "INTEGER GENERATED BY DEFAULT AS IDENTITY", kNotNull, dtInt32},
};

// Compared as a whole vector, so the reader must return the columns in exactly kTypesColumns'
// order.
TEST_F(MetadataTest, FixtureColumnsFollowTheTypeRules) {
    auto reader = open("metadata");
    EXPECT_EQ(Lines(reader->tableColumns("TYPES")), Lines(kTypesColumns));
}

TEST_F(MetadataTest, TextBlobIsMemoOverNonUnicodeConnection) {
    auto reader = open("metadata", "WIN1250");
    // Over WIN1250 only NOTES changes, from dtWideMemo to dtMemo; every CHAR and VARCHAR row keeps
    // the type it has over UTF8.
    std::vector<ColumnLine> expected = kTypesColumns;
    for (ColumnLine& row : expected)
        if (row.name == "NOTES") row.dataType = dtMemo;
    EXPECT_EQ(Lines(reader->tableColumns("TYPES")), Lines(expected));
}

TEST_F(MetadataTest, SampleEmployeeColumns) {
    auto reader = open("employee");
    // FULL_NAME shows that a computed column's type text carries its COMPUTED BY source, and that
    // it is nullable while the plain columns around it are not.
    const std::vector<ColumnLine> expected = {
        // name, declared type, attributes, data type
        {"EMP_NO", "SMALLINT", kNotNull, dtInt16},
        {"FIRST_NAME", "VARCHAR(15)", kNotNull, dtAnsiString},
        {"LAST_NAME", "VARCHAR(20)", kNotNull, dtAnsiString},
        {"PHONE_EXT", "VARCHAR(4)", kNull, dtAnsiString},
        {"HIRE_DATE", "TIMESTAMP", kNotNull, dtDateTimeStamp},
        {"DEPT_NO", "CHAR(3)", kNotNull, dtAnsiString},
        {"JOB_CODE", "VARCHAR(5)", kNotNull, dtAnsiString},
        {"JOB_GRADE", "SMALLINT", kNotNull, dtInt16},
        {"JOB_COUNTRY", "VARCHAR(15)", kNotNull, dtAnsiString},
        {"SALARY", "NUMERIC(10, 2)", kNotNull, dtFmtBCD},
        {"FULL_NAME", "VARCHAR(37) COMPUTED BY (last_name || ', ' || first_name)", kNull,
         dtAnsiString},
    };
    EXPECT_EQ(Lines(reader->tableColumns("EMPLOYEE")), Lines(expected));
}

TEST_F(MetadataTest, SampleViewColumnsComeFromTheirBaseColumnsDomains) {
    auto reader = open("employee");
    // Every view column is expected nullable, even where the EMPLOYEE columns behind it are NOT
    // NULL, while lengths match those columns.
    const std::vector<ColumnLine> expected = {
        // name, declared type, attributes, data type
        {"EMP_NO", "SMALLINT", kNull, dtInt16},
        {"FIRST_NAME", "VARCHAR(15)", kNull, dtAnsiString},
        {"LAST_NAME", "VARCHAR(20)", kNull, dtAnsiString},
        {"PHONE_EXT", "VARCHAR(4)", kNull, dtAnsiString},
        {"LOCATION", "VARCHAR(15)", kNull, dtAnsiString},
        {"PHONE_NO", "VARCHAR(20)", kNull, dtAnsiString},
    };
    EXPECT_EQ(Lines(reader->tableColumns("PHONE_LIST")), Lines(expected));
}

TEST_F(MetadataTest, Dialect1NumericIsDoublePrecision) {
    // The catalogue reads the same over either client dialect.
    for (const uint8_t dialect : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(dialect);
        auto reader = open("dialect1", "WIN1250", dialect);
        // In this database NUMERIC(15, 2) maps to dtDouble while NUMERIC(9, 2) stays dtBCD, and
        // the result must not depend on the client dialect.
        const std::vector<ColumnLine> expected = {
            // name, declared type, attributes, data type
            {"ID", "INTEGER", kNotNull, dtInt32},
            {"AMOUNT", "NUMERIC(15, 2)", kNull, dtDouble},
            {"SMALL_AMOUNT", "NUMERIC(9, 2)", kNull, dtBCD},
            {"BOOKED", "TIMESTAMP", kNull, dtDateTimeStamp},
            {"MEMO", "VARCHAR(30)", kNull, dtAnsiString},
        };
        EXPECT_EQ(Lines(reader->tableColumns("LEDGER")), Lines(expected));
        EXPECT_EQ(Lines(reader->primaryKeyColumns("LEDGER")), Lines(QStringList{"ID"}));
        // A negative generator value must come back with its sign under both dialects.
        EXPECT_EQ(reader->generatorValue("G_LEDGER"), std::optional<qint64>(-42));
    }
}

TEST_F(MetadataTest, SampleKeysAndIndices) {
    auto reader = open("employee");
    struct Case {
        const char* table;
        QStringList primaryKey;
    };
    // JOB's key lists three columns in key order; PHONE_LIST is the view above and has no primary
    // key, so its list is empty.
    const std::vector<Case> cases = {
        {"EMPLOYEE", {"EMP_NO"}},
        {"JOB", {"JOB_CODE", "JOB_GRADE", "JOB_COUNTRY"}},
        {"EMPLOYEE_PROJECT", {"EMP_NO", "PROJ_ID"}},
        {"PHONE_LIST", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(Lines(reader->primaryKeyColumns(c.table)), Lines(c.primaryKey));
    }

    // EMPLOYEE: the primary key's index, then NAMEX and the two foreign keys' indices.
    const std::vector<IndexRow> indices = reader->indices("EMPLOYEE");
    // ASSERT rather than EXPECT, because the indexing below would read past the end of a shorter
    // vector.
    ASSERT_EQ(indices.size(), 4u);
    // Only the first index has type 2, and its name is not fixed by the test, so its columns are
    // fetched by the name the reader returned.
    EXPECT_EQ(indices[0].indexType, 2);
    EXPECT_EQ(Lines(reader->indexColumns(indices[0].name, "EMPLOYEE")), Lines({"EMP_NO"}));
    EXPECT_EQ(indices[1].name, "NAMEX");
    EXPECT_EQ(Lines(reader->indexColumns("NAMEX", "EMPLOYEE")), Lines({"LAST_NAME", "FIRST_NAME"}));
    // Indices after the first all have type 0 and an owning table of EMPLOYEE; from the third on
    // each name must sort after the one before, so NAMEX must also sort before both foreign-key
    // index names.
    for (size_t i = 1; i < indices.size(); ++i) {
        EXPECT_EQ(indices[i].indexType, 0);
        EXPECT_EQ(indices[i].tableName, "EMPLOYEE");
        if (i > 1) {
            EXPECT_LT(indices[i - 1].name, indices[i].name) << "ordered by name";
        }
    }

    // EMPLOYEE's foreign keys, by constraint name, to DEPARTMENT and to JOB.
    const std::vector<ForeignKeyRow> keys = reader->foreignKeys("EMPLOYEE");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_LT(keys[0].name, keys[1].name);
    // Keyed by referenced table, so the check holds whichever constraint name sorts first; each
    // value is that key's column pairs in the reader's order.
    std::map<QString, std::vector<std::string>> pairsByTable;
    for (const ForeignKeyRow& key : keys) {
        EXPECT_EQ(key.tableName, "EMPLOYEE");
        pairsByTable[key.refTableName] = Lines(reader->foreignKeyColumns(key.name, key.tableName));
    }
    const std::map<QString, std::vector<std::string>> expectedPairs = {
        {"DEPARTMENT", {"DEPT_NO -> DEPT_NO"}},
        {"JOB", {"JOB_CODE -> JOB_CODE", "JOB_GRADE -> JOB_GRADE", "JOB_COUNTRY -> JOB_COUNTRY"}},
    };
    EXPECT_EQ(pairsByTable, expectedPairs);
}

TEST_F(MetadataTest, FixtureIndicesInTypeAndNameOrderWithTheirColumns) {
    auto reader = open("metadata");
    struct Case {
        const char* table;
        std::vector<std::string> indices;
        std::vector<QStringList> columns;  // per index, in the same order
    };
    // The expected lines give the order: type 2 first, then type 1, then type 0, and by name
    // within a type, e.g. AX_CHILD_TYPE_CODE before UQ_CHILD_CODE; each column list is in key
    // order, so PARENT's unique key gives B before A.
    const std::vector<Case> cases = {
        {"CHILD",
         {"PK_CHILD | CHILD | 2", "AX_CHILD_TYPE_CODE | CHILD | 1", "UQ_CHILD_CODE | CHILD | 1",
          "BX_CHILD_PY | CHILD | 0", "FK_CHILD_PARENT | CHILD | 0", "FK_CHILD_TYPES | CHILD | 0",
          "IX_CHILD_UPPER | CHILD | 0"},
         // The expression index has no columns: its expression is its key.
         {{"ID"}, {"TYPE_ID", "CODE"}, {"CODE"}, {"PY"}, {"PX", "PY"}, {"TYPE_ID"}, {}}},
        {"PARENT", {"PK_PARENT | PARENT | 2", "UQ_PARENT_BA | PARENT | 1"}, {{"ID"}, {"B", "A"}}},
        {"order items", {"pk order items | order items | 2"}, {{"VALUE", "line"}}},
        {"LOOSE", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::vector<IndexRow> indices = reader->indices(c.table);
        // ASSERT so that c.columns[i] below is never read beyond the number of expected indices.
        ASSERT_EQ(Lines(indices), c.indices);
        for (size_t i = 0; i < indices.size(); ++i) {
            SCOPED_TRACE(indices[i].name.toStdString());
            // The reader's own table name is passed back, so this also checks that indices reports
            // it.
            EXPECT_EQ(Lines(reader->indexColumns(indices[i].name, indices[i].tableName)),
                      Lines(c.columns[i]));
        }
    }
    // The last CHILD index is IX_CHILD_UPPER, which has no columns; its expression text comes back
    // with surrounding parentheses.
    EXPECT_EQ(reader->indices("CHILD").back().expression, QStringLiteral("(upper(PX))"));
    // The index belongs to another table: nothing.
    EXPECT_TRUE(reader->indexColumns("PK_CHILD", "PARENT").isEmpty());
}

TEST_F(MetadataTest, FixtureForeignKeysPairColumnsByTheReferencedKeysOrder) {
    auto reader = open("metadata");
    EXPECT_EQ(Lines(reader->foreignKeys("CHILD")),
              std::vector<std::string>(
                  {"FK_CHILD_PARENT | CHILD -> PARENT", "FK_CHILD_TYPES | CHILD -> TYPES"}));
    // PARENT's unique key is (B, A): PX pairs with B although A comes first in PARENT.
    EXPECT_EQ(Lines(reader->foreignKeyColumns("FK_CHILD_PARENT", "CHILD")),
              std::vector<std::string>({"PX -> B", "PY -> A"}));
    EXPECT_EQ(Lines(reader->foreignKeyColumns("FK_CHILD_TYPES", "CHILD")),
              std::vector<std::string>({"TYPE_ID -> ID"}));
    // The same constraint asked for under its referenced table gives nothing: the lookup is by
    // owning table.
    EXPECT_TRUE(reader->foreignKeyColumns("FK_CHILD_TYPES", "TYPES").empty());
    // A unique constraint is no foreign key.
    EXPECT_TRUE(reader->foreignKeyColumns("UQ_CHILD_CODE", "CHILD").empty());
}

TEST_F(MetadataTest, QuotedNamesAreFoundAndPrimaryKeyIsWrittenAsIdentifiers) {
    auto reader = open("metadata");
    // Column names come back bare, with their case and quote character kept, as tableColumns
    // stores them.
    const std::vector<ColumnLine> expected = {
        // name, declared type, attributes, data type
        {"VALUE", "INTEGER", kNotNull, dtInt32},
        {"line", "INTEGER", kNotNull, dtInt32},
        {"it's", "SMALLINT", kNull, dtInt16},
    };
    EXPECT_EQ(Lines(reader->tableColumns("order items")), Lines(expected));
    // primaryKeyColumns returns SQL identifiers: both names are double-quoted, line for its lower
    // case and VALUE although it is upper case.
    EXPECT_EQ(Lines(reader->primaryKeyColumns("order items")),
              Lines(QStringList{"\"VALUE\"", "\"line\""}));
}

TEST_F(MetadataTest, NamesMatchingNothingGiveEmptyResults) {
    auto reader = open("metadata");
    for (const QString& name : {QStringLiteral("NO_SUCH"), QStringLiteral("types"),
                                QStringLiteral("LOOSE"), QStringLiteral("it's")}) {
        SCOPED_TRACE(name.toStdString());
        // types is TYPES in lower case, so names are matched exactly and never case-folded; LOOSE
        // is a real table with columns but no keys or indices, so its columns are checked apart
        // below.
        if (name != "LOOSE") {
            EXPECT_TRUE(reader->tableColumns(name).empty());
        }
        EXPECT_TRUE(reader->indices(name).empty());
        EXPECT_TRUE(reader->foreignKeys(name).empty());
        EXPECT_TRUE(reader->primaryKeyColumns(name).isEmpty());
        EXPECT_TRUE(reader->procedureParams(name).empty());
        // A missing domain gives an empty string, not nullopt or an exception.
        EXPECT_EQ(reader->columnDomain(name, "ID"), "");
        EXPECT_EQ(reader->columnDescription(name, "ID"), std::nullopt);
        EXPECT_EQ(reader->parameterDescription(name, "ID"), std::nullopt);
        EXPECT_FALSE(reader->domain(name).found);
    }
    EXPECT_EQ(Lines(reader->tableColumns("LOOSE")),
              Lines(std::vector<ColumnLine>{{"TXT", "VARCHAR(10)", kNull, dtWideString}}));
}

TEST_F(MetadataTest, ProcedureParameters) {
    auto reader = open("metadata");
    struct Case {
        const char* procedure;
        std::vector<ParamLine> params;
    };
    const std::vector<Case> cases = {
        // Inputs in declaration order, then the output; the packaged namesake is left out.
        {"ADD_ITEM",
         {
             // name, declared type, kind, data type
             {"Z_NAME", "VARCHAR(20)", ptInput, dtWideString},
             {"A_PRICE", "NUMERIC(9, 2)", ptInput, dtBCD},
             {"NEW_ID", "BIGINT", ptOutput, dtInt64},
         }},
        // The stored function CALC is another object: its arguments are not the procedure's.
        {"CALC",
         {
             {"X", "INTEGER", ptInput, dtInt32},
             {"Y", "INTEGER", ptOutput, dtInt32},
         }},
        {"ONLY_FUNCTION", {}},
        // A parameter typed after the identity column has no identity suffix; a domain named BOOL
        // is of its stored type.
        {"TYPED_PARAMS",
         {
             {"P_FLAG", "SMALLINT", ptInput, dtInt16},
             {"P_TEXT", "BLOB SUB_TYPE TEXT", ptInput, dtWideMemo},
             {"P_TOTAL", "NUMERIC(15, 2)", ptInput, dtFmtBCD},
             {"P_SERIAL", "INTEGER", ptInput, dtInt32},
             {"R_CODE", "CHAR(8)", ptOutput, dtByteString},
         }},
        {"NO_PARAMS", {}},
        {"PKG", {}},
    };
    // Z_NAME before A_PRICE shows that inputs keep declaration order rather than being sorted by
    // name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        EXPECT_EQ(DeclaredLines(reader->procedureParams(c.procedure)), Lines(c.params));
    }
}

// A function named like a procedure keeps its own arguments and return value.
TEST_F(MetadataTest, FunctionNamedLikeAProcedureHasItsOwnArguments) {
    auto reader = open("metadata");
    // An empty package name with true asks for the standalone function CALC, not the procedure of
    // that name read in ProcedureParameters.
    const RoutineRow calc = reader->routine(QString(), "CALC", true);
    ASSERT_TRUE(calc.found);
    std::vector<ParamRow> arguments;
    // Only each argument's ParamRow is kept so DeclaredLines can format them; argument
    // descriptions are not compared here.
    for (const ArgumentRow& argument : calc.arguments) arguments.push_back(argument.param);
    EXPECT_EQ(DeclaredLines(arguments),
              Lines(std::vector<ParamLine>{{"A", "INTEGER", ptInput, dtInt32},
                                           {"B", "SMALLINT", ptInput, dtInt16}}));
    ASSERT_TRUE(calc.returns.has_value());
    // The return value is a ParamRow of kind ptResult with an empty name.
    EXPECT_EQ(Declared(*calc.returns),
              Describe(ParamLine{"", "NUMERIC(15, 2)", ptResult, dtFmtBCD}));
}

TEST_F(MetadataTest, TextBlobParameterIsMemoOverNonUnicodeConnection) {
    auto reader = open("metadata", "WIN1250");
    const std::vector<ParamRow> params = reader->procedureParams("TYPED_PARAMS");
    // Index 1 is P_TEXT in the declaration order checked above; over WIN1250 only its data type
    // changes.
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(Declared(params[1]),
              Describe(ParamLine{"P_TEXT", "BLOB SUB_TYPE TEXT", ptInput, dtMemo}));
}

TEST_F(MetadataTest, SampleProcedureParameters) {
    auto reader = open("employee");
    struct Case {
        const char* procedure;
        std::vector<ParamLine> params;
    };
    // SUB_TOT_BUDGET's outputs keep the word DECIMAL in their type text rather than being written
    // as NUMERIC, yet map to dtFmtBCD like NUMERIC(15, 2).
    const std::vector<Case> cases = {
        {"ADD_EMP_PROJ",
         {
             // name, declared type, kind, data type
             {"EMP_NO", "SMALLINT", ptInput, dtInt16},
             {"PROJ_ID", "CHAR(5)", ptInput, dtAnsiString},
         }},
        {"GET_EMP_PROJ",
         {
             {"EMP_NO", "SMALLINT", ptInput, dtInt16},
             {"PROJ_ID", "CHAR(5)", ptOutput, dtAnsiString},
         }},
        {"SUB_TOT_BUDGET",
         {
             {"HEAD_DEPT", "CHAR(3)", ptInput, dtAnsiString},
             {"TOT_BUDGET", "DECIMAL(12, 2)", ptOutput, dtFmtBCD},
             {"AVG_BUDGET", "DECIMAL(12, 2)", ptOutput, dtFmtBCD},
             {"MIN_BUDGET", "DECIMAL(12, 2)", ptOutput, dtFmtBCD},
             {"MAX_BUDGET", "DECIMAL(12, 2)", ptOutput, dtFmtBCD},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        EXPECT_EQ(DeclaredLines(reader->procedureParams(c.procedure)), Lines(c.params));
    }
}

TEST_F(MetadataTest, DescriptionsComeAsStoredWithEveryLineBreak) {
    auto reader = open("metadata");
    struct Case {
        const char* table;
        const char* column;
        std::optional<QString> description;
    };
    // A column without description and a column that does not exist both give nullopt; neither
    // throws.
    const std::vector<Case> cases = {
        {"TYPES", "PRICE", QStringLiteral("Unit price")},
        {"TYPES", "TOTAL", QStringLiteral("first\r\nsecond")},
        // Every line break as stored: CR LF pairs, lone LF and lone CR.
        {"TYPES", "NAME", QStringLiteral("a\r\n\r\nb\nc\rd\n\r\ne")},
        {"TYPES", "RATE", std::nullopt},
        {"order items", "it's", QStringLiteral("Quoted column")},
        {"TYPES", "NO_SUCH", std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace names table and column together, e.g. TYPES.NAME, so a failure shows which
        // case broke.
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(Text(reader->columnDescription(c.table, c.column)), Text(c.description));
    }

    struct ParamCase {
        const char* procedure;
        const char* parameter;
        std::optional<QString> description;
    };
    // Parameter descriptions follow the same rule as column ones: line breaks kept, missing gives
    // nullopt.
    const std::vector<ParamCase> paramCases = {
        {"ADD_ITEM", "Z_NAME", QStringLiteral("name\r\nof item")},
        {"ADD_ITEM", "A_PRICE", QStringLiteral("Price of one")},
        {"ADD_ITEM", "NEW_ID", std::nullopt},
        // Only the packaged ADD_ITEM has this parameter.
        {"ADD_ITEM", "OTHER_NAME", std::nullopt},
    };
    for (const ParamCase& c : paramCases) {
        SCOPED_TRACE(std::string(c.procedure) + "." + c.parameter);
        EXPECT_EQ(Text(reader->parameterDescription(c.procedure, c.parameter)),
                  Text(c.description));
    }
}

TEST_F(MetadataTest, DomainsAndDescriptionsOfTheLastTableNeedNoQuery) {
    // Answers of the single-row queries, from a reader that has read no columns.
    struct Member {
        QString table;
        QString column;
    };
    // Phase one asks a fresh reader for every column's domain and description, which needs the
    // server; phase two opens a reader per table, reads its columns, detaches, and must give
    // identical answers from the cache.
    std::vector<Member> members;
    std::vector<std::string> queried;
    {
        auto reader = open("metadata");
        // The names come from a second reader, so that this one has nothing cached.
        for (const QString table : {"TYPES", "order items", "CHILD"}) {
            // Called without a level argument; the temporary reader is dropped once the names are
            // listed, leaving the reader above untouched.
            for (const ColumnRow& row : MakeFirebirdCatalogReader(m_db)->tableColumns(table))
                members.push_back({table, row.name});
        }
        // This reader has never called tableColumns, so each answer here comes from a query of its
        // own.
        for (const Member& m : members)
            queried.push_back(m.column.toStdString() + ": " +
                              reader->columnDomain(m.table, m.column).toStdString() + ", " +
                              Text(reader->columnDescription(m.table, m.column)));
    }

    // The same answers from the cache: the connection is gone once the columns are read.
    std::vector<std::string> cached;
    // Tables are visited in phase one's order and only the current table's members are taken, so
    // cached lines up with queried entry by entry.
    for (const QString table : {"TYPES", "order items", "CHILD"}) {
        SCOPED_TRACE(table.toStdString());
        auto reader = open("metadata");
        reader->tableColumns(table);
        // Detached right after tableColumns, so any answer that still needed a query would throw
        // instead of matching.
        m_db.detach();
        for (const Member& m : members) {
            if (m.table != table) continue;
            cached.push_back(m.column.toStdString() + ": " +
                             reader->columnDomain(m.table, m.column).toStdString() + ", " +
                             Text(reader->columnDescription(m.table, m.column)));
        }
        // Other tables still ask the server.
        EXPECT_THROW(reader->columnDomain("LOOSE", "TXT"), Error);
        EXPECT_THROW(reader->columnDescription("LOOSE", "TXT"), Error);
    }
    EXPECT_EQ(cached, queried);
    // Pins one answer per checked table, so the equality above cannot pass with every domain
    // empty: FLAG in TYPES and it's in order items both have domain D_BOOLEAN.
    EXPECT_NE(std::find(queried.begin(), queried.end(), "FLAG: D_BOOLEAN, (none)"), queried.end());
    EXPECT_NE(std::find(queried.begin(), queried.end(), "it's: D_BOOLEAN, \"Quoted column\""),
              queried.end());
}

TEST_F(MetadataTest, CacheHoldsOnlyTheLastTableRead) {
    auto reader = open("metadata");
    reader->tableColumns("TYPES");
    reader->tableColumns("LOOSE");
    // A column the last table lacks is asked for, and the server has no row.
    EXPECT_EQ(reader->columnDomain("LOOSE", "ID"), "");
    // From here LOOSE's TXT is answered from the cache with a domain name starting RDB$, while
    // TYPES, read before LOOSE and so no longer cached, needs the server and throws.
    m_db.detach();
    EXPECT_TRUE(reader->columnDomain("LOOSE", "TXT").startsWith("RDB$"));
    EXPECT_THROW(reader->columnDomain("TYPES", "ID"), Error);
}

TEST_F(MetadataTest, GeneratorValuesAreReadWithoutChangingThem) {
    struct Case {
        const char* database;
        const char* generator;
        std::optional<qint64> value;
    };
    // Covers a lower-case name with a space, a name holding a double quote, a value over 32 bits,
    // an unknown name, an empty name and a table name; the last three give nullopt.
    const std::vector<Case> cases = {
        {"employee", "EMP_NO_GEN", 145},
        {"employee", "CUST_NO_GEN", 1015},
        {"metadata", "g lower", -7},
        {"metadata", "G\"Q", 5000000000},
        {"metadata", "NO_SUCH_GENERATOR", std::nullopt},
        {"metadata", "", std::nullopt},
        // A table is no generator.
        {"metadata", "TYPES", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.database) + " " + c.generator);
        auto reader = open(c.database);
        EXPECT_EQ(reader->generatorValue(c.generator), c.value);
        // Reading twice shows the same value, and a failed read leaves the connection usable.
        EXPECT_EQ(reader->generatorValue(c.generator), c.value);
        // EMPLOYEE has a one-column key in employee and none in metadata; this query after the
        // generator reads is what shows the connection still works.
        EXPECT_EQ(reader->primaryKeyColumns("EMPLOYEE").size(),
                  c.database == std::string("employee") ? 1 : 0);
    }
}

TEST_F(MetadataTest, DomainQueryGivesTheFirstRow) {
    struct Case {
        const char* database;
        const char* domain;
        bool found;
        int fieldType;
        int fieldLength;
        int subType;
        const char* validation;
        const char* defaultSource;
        int nullFlag;
    };
    // Names are matched exactly: d_bool_lower is found only as stored, and the upper-case spelling
    // gives a row with found false and every other field zero or empty.
    const std::vector<Case> cases = {
        {"employee", "SALARY", true, 16, 8, 1, "CHECK (VALUE > 0)", "DEFAULT 0", 0},
        {"employee", "PRODTYPE", true, 37, 12, 0,
         "CHECK (VALUE IN ('software', 'hardware', 'other', 'N/A'))", "DEFAULT 'software'", 1},
        {"employee", "FIRSTNAME", true, 37, 15, 0, "", "", 0},
        {"metadata", "D_REQUIRED", true, 8, 4, 0, "", "", 1},
        {"metadata", "d_bool_lower", true, 7, 2, 0, "", "", 0},
        {"metadata", "D_BOOL_LOWER", false, 0, 0, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        auto reader = open(c.database);
        // A fresh reader and attachment per case, so no case relies on another's state.
        const DomainRow row = reader->domain(c.domain);
        EXPECT_EQ(row.found, c.found);
        EXPECT_EQ(row.type.fieldType, c.fieldType);
        EXPECT_EQ(row.type.length, c.fieldLength);
        EXPECT_EQ(row.type.subType, c.subType);
        EXPECT_EQ(row.validationSource.toStdString(), c.validation);
        EXPECT_EQ(row.defaultSource.toStdString(), c.defaultSource);
        EXPECT_EQ(row.nullFlag, c.nullFlag);
    }
}

TEST_F(MetadataTest, ArrayDomainReadsFromItsFirstRow) {
    auto reader = open("employee");
    // JOB.LANGUAGE_REQ is VARCHAR(15) [5], a column of a generated array domain.
    const QString domain = reader->columnDomain("JOB", "LANGUAGE_REQ");
    // Only the prefix is known in advance, so the lookup below uses whatever name the reader
    // returned; ASSERT stops it running on an unexpected name.
    ASSERT_TRUE(domain.startsWith("RDB$"));
    const DomainRow row = reader->domain(domain);
    EXPECT_TRUE(row.found);
    EXPECT_EQ(row.type.fieldType, 37);
    EXPECT_EQ(row.type.length, 15);
}

TEST_F(MetadataTest, LegacyCatalogueHasNoFunctionsAndNoIdentity) {
    auto reader = open("metadata", "UTF8", 3, CatalogueLevel::Legacy);
    // At the Legacy level CALC still yields the procedure's X and Y.
    EXPECT_EQ(DeclaredLines(reader->procedureParams("CALC")),
              Lines(std::vector<ParamLine>{{"X", "INTEGER", ptInput, dtInt32},
                                           {"Y", "INTEGER", ptOutput, dtInt32}}));
    std::vector<ColumnLine> expected = kTypesColumns;
    // The last kTypesColumns row is SERIAL, which loses its identity suffix at this level; no
    // other row changes.
    expected.back().type = "INTEGER";
    EXPECT_EQ(Lines(reader->tableColumns("TYPES")), Lines(expected));
    // Parameter descriptions are still read at the Legacy level.
    EXPECT_EQ(Text(reader->parameterDescription("ADD_ITEM", "A_PRICE")),
              Text(QStringLiteral("Price of one")));
}

// The reserved word list against the engine: a word is refused as a bare alias
// exactly when IsReservedWord says so, and SqlIdentifier's form is always taken.
TEST_F(MetadataTest, ReservedWordsAreThoseTheServerRefuses) {
    // Split on single spaces, so the list must keep exactly one space between words and none at
    // either end.
    const QStringList keywords =
        QStringLiteral(
            "ABS ABSOLUTE ACCENT ACOS ACTION ACTIVE ADD ADMIN AFTER ALL ALTER ALWAYS AND ANY AS "
            "ASC ASCENDING AT AUTO AUTONOMOUS AVG BACKUP BEFORE BEGIN BETWEEN BIGINT BIN_AND "
            "BIT_LENGTH BLOB BLOCK BODY BOOLEAN BOTH BREAK BY CALLER CASCADE CASE CAST CHAR "
            "CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COALESCE COLLATE COLLATION "
            "COLUMN COMMENT COMMIT COMMITTED COMMON COMPUTED CONDITIONAL CONNECT CONSTRAINT "
            "CONTAINING CONTINUE CORR COUNT COVAR_POP COVAR_SAMP CREATE CROSS CSTRING CURRENT "
            "CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP "
            "CURRENT_TRANSACTION CURRENT_USER CURSOR DATA DATABASE DATE DATEADD DATEDIFF DAY "
            "DDL DEC DECIMAL DECLARE DECODE DEFAULT DELETE DELETING DENSE_RANK DESC DESCENDING "
            "DETERMINISTIC DIFFERENCE DISCONNECT DISTINCT DO DOMAIN DOUBLE DROP ELSE END ENGINE "
            "ESCAPE EXCEPTION EXECUTE EXISTS EXIT EXTERNAL EXTRACT FALSE FETCH FILTER FIRST "
            "FLOAT FOR FOREIGN FROM FULL FUNCTION GDSCODE GENERATED GENERATOR GEN_ID GLOBAL "
            "GRANT GRANTED GROUP HASH HAVING HOUR IDENTITY IGNORE IIF IN INACTIVE INCREMENT "
            "INDEX INNER INSENSITIVE INSERT INSERTING INT INTEGER INTO IS ISOLATION JOIN KEY "
            "LAST LEADING LEAVE LEFT LENGTH LEVEL LIKE LIST LOCALTIME LOCALTIMESTAMP LOCK LONG "
            "LOWER MANUAL MAPPING MATCHED MATCHING MAX MAXIMUM_SEGMENT MAXVALUE MERGE MESSAGE "
            "MIN MINUTE MINVALUE MOD MONTH NAME NAMES NATIONAL NATURAL NCHAR NEXT NO NOT NULL "
            "NULLIF NULLS NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR ORDER OUTER OVER "
            "OVERFLOW OVERLAY PACKAGE PAD PAGE PARAMETER PARTITION PASSWORD PLAN PLUGIN POSITION "
            "POST_EVENT PRECISION PRIMARY PRIOR PRIVILEGES PROCEDURE RANK RDB$DB_KEY "
            "RDB$GET_CONTEXT RDB$RECORD_VERSION RDB$SET_CONTEXT READ REAL RECORD_VERSION "
            "RECREATE RECURSIVE REFERENCES REGR_AVGX REGR_AVGY REGR_COUNT REGR_INTERCEPT "
            "REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY RELATIVE RELEASE REPLACE RESTART "
            "RETAIN RETURN RETURNING RETURNING_VALUES RETURNS REVOKE RIGHT ROLE ROLLBACK ROW "
            "ROW_COUNT ROW_NUMBER ROWS SAVEPOINT SCALAR_ARRAY SCHEMA SCROLL SECOND SEGMENT "
            "SELECT SENSITIVE SEQUENCE SET SHADOW SIMILAR SIZE SKIP SMALLINT SNAPSHOT SOME "
            "SOURCE SQLCODE SQLSTATE START STARTING STATEMENT STATISTICS STDDEV_POP STDDEV_SAMP "
            "SUB_TYPE SUBSTRING SUM SUSPEND TABLE TEMPORARY THEN TIME TIMESTAMP TO TRAILING "
            "TRANSACTION TRIGGER TRIM TRUE TRUNC TYPE UNCOMMITTED UNDO UNION UNIQUE UNKNOWN "
            "UPDATE UPDATING UPPER USAGE USER USING VALUE VALUES VAR_POP VAR_SAMP VARCHAR "
            "VARIABLE VARYING VIEW WAIT WEEK WEEKDAY WHEN WHERE WHILE WITH WORK WRITE YEAR "
            "YEARDAY")
            .split(QLatin1Char(' '));
    // The reader is not used; open only attaches m_db for the raw queries below.
    auto reader = open("metadata");
    for (const QString& word : keywords) {
        SCOPED_TRACE(word.toStdString());
        bool refused = false;
        try {
            // A word counts as refused when the bare alias makes the query throw FirebirdError;
            // any other exception escapes the try and fails the test.
            m_db.query(QStringLiteral("select 1 as %1 from RDB$DATABASE").arg(word));
        } catch (const FirebirdError&) {
            refused = true;
        }
        EXPECT_EQ(refused, IsReservedWord(word));
        // SqlIdentifier's form must be accepted for every word, reserved or not.
        EXPECT_NO_THROW(m_db.query(
            QStringLiteral("select 1 as %1 from RDB$DATABASE").arg(SqlIdentifier(word))));
    }
}

TEST_F(MetadataTest, GeneratorValueKeeps64BitsOverADialect1Connection) {
    auto reader = open("dialect1", "WIN1250", 1);
    // Dialect 1 on both the file and the client, and a value over 32 bits must still come back
    // whole.
    EXPECT_EQ(reader->generatorValue("G_BIG"), 5000000000);
    EXPECT_EQ(reader->generatorValue("G_LEDGER"), -42);
}

}  // namespace
}  // namespace velloran::catalog
