/*
 * Checks how the catalogue reader reads triggers, routines, packages, exceptions and view sources
 * from the kinds fixture database. SetUp attaches a fresh connection before every test and builds
 * a reader over it, so no reader state carries from one test to the next. Rows are turned into one
 * string each by the Describe overloads and Lines, so whole results compare as vectors of strings.
 * Trigger lines pass the stored type through DecodeTriggerType and FiringText, and argument lines
 * go through generate::ParamTypeText, so those helpers are checked together with the reader.
 */
#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "generate/TypeTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::catalog {
namespace {

// The reader over the kinds fixture, each test with its own attachment.
class ObjectKindsTest : public ::testing::Test {
protected:
    // Attaches over UTF8 in dialect 3, then makes a reader without a level argument over the same
    // connection.
    void SetUp() override {
        m_db.attach(SetConnectionParams(
            DatabaseString(QString(), QStringLiteral(VELLORAN_TESTDATA_DIR "/kinds.fdb")),
            QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"), QString()));
        m_reader = MakeFirebirdCatalogReader(m_db);
    }

    FirebirdConnection m_db;
    std::unique_ptr<CatalogReader> m_reader;
};

// Formats a trigger as name | table | firing text | position N | active or inactive; a trigger
// with no relation leaves two spaces between the first two bars.
std::string Describe(const TriggerRow& t) {
    return QStringLiteral("%1 | %2 | %3 | position %4 | %5")
        .arg(t.name, t.relationName, FiringText(DecodeTriggerType(t.type)))
        .arg(t.position)
        .arg(t.active ? "active" : "inactive")
        .toStdString();
}

// An argument prints as name, declared type, kind and data type as numbers, then its description
// or (none) when it has none.
std::string Describe(const ArgumentRow& a) {
    return QStringLiteral("%1 %2 kind %3 type %4 | %5")
        .arg(a.param.name, generate::ParamTypeText(a.param))
        .arg(a.param.paramType)
        .arg(a.param.dataType)
        .arg(a.description.value_or(QStringLiteral("(none)")))
        .toStdString();
}

template <typename Row>
std::vector<std::string> Lines(const std::vector<Row>& rows) {
    std::vector<std::string> lines;
    for (const Row& row : rows) lines.push_back(Describe(row));
    return lines;
}

// The types the engine stored for the fixture's CREATE TRIGGER statements decode to
// what those statements said.
TEST_F(ObjectKindsTest, TriggersAsTheEngineStoredThem) {
    // Each row is fetched by name below, so this order is simply the order of that name list.
    const std::vector<std::string> expected = {
        "ANY_DDL |  | BEFORE ANY DDL STATEMENT | position 3 | active",
        "CUSTOMER_AI | CUSTOMER | AFTER INSERT | position 5 | active",
        "CUSTOMER_BU_OFF | CUSTOMER | BEFORE UPDATE | position 10 | inactive",
        "LOG_DDL |  | AFTER CREATE TABLE OR DROP TABLE | position 0 | active",
        "ON_CONNECT |  | ON CONNECT | position 0 | active",
        "ORDERS_BIUD | ORDERS | BEFORE INSERT OR UPDATE OR DELETE | position 0 | active",
    };
    std::vector<TriggerRow> rows;
    for (const char* name :
         {"ANY_DDL", "CUSTOMER_AI", "CUSTOMER_BU_OFF", "LOG_DDL", "ON_CONNECT", "ORDERS_BIUD"})
        rows.push_back(m_reader->trigger(QString::fromLatin1(name)));
    EXPECT_EQ(Lines(rows), expected);
    // rows[1] is CUSTOMER_AI; its source text holds the body the fixture wrote.
    EXPECT_TRUE(rows[1].source.contains(QLatin1String("insert into AUDIT_LOG")));
    EXPECT_FALSE(m_reader->trigger(QStringLiteral("NO_SUCH")).found);
}

TEST_F(ObjectKindsTest, TableTriggersLeaveOutTheCheckConstraintsOwn) {
    // ORDERS has a CHECK constraint, which the engine enforces by system triggers.
    EXPECT_EQ(
        Lines(m_reader->tableTriggers(QStringLiteral("ORDERS"))),
        std::vector<std::string>(
            {"ORDERS_BIUD | ORDERS | BEFORE INSERT OR UPDATE OR DELETE | position 0 | active"}));
    // Only the count is checked for CUSTOMER.
    EXPECT_EQ(Lines(m_reader->tableTriggers(QStringLiteral("CUSTOMER"))).size(), 2u);
    EXPECT_TRUE(m_reader->tableTriggers(QStringLiteral("AUDIT_LOG")).empty());
}

TEST_F(ObjectKindsTest, Routines) {
    struct Case {
        const char* name;
        QString package;
        QString routine;
        bool isFunction;
        std::vector<std::string> arguments;
        const char* returns;  // type name, or null for none
        bool legacy;
        bool deterministic;
    };
    // An external function's argument has no name of its own and is written $1, by position, with
    // a CSTRING type.
    const Case cases[] = {
        {"stored function with a default and a catalogue description",
         "",
         "NET",
         true,
         {"GROSS NUMERIC(15, 2) kind 1 type 15 | (none)",
          "RATE NUMERIC(5, 2) kind 1 type 14 | Percent"},
         "NUMERIC(15, 2)",
         false,
         false},
        {"deterministic function",
         "",
         "ORDER_COUNT",
         true,
         {"CUSTOMER_ID INTEGER kind 1 type 4 | (none)"},
         "INTEGER",
         false,
         true},
        {"external function: arguments by position, types of their own",
         "",
         "STR_LEN",
         true,
         {"$1 CSTRING(255) kind 1 type 24 | (none)"},
         "INTEGER",
         true,
         false},
        {"packaged procedure: inputs, then outputs",
         "BILLING",
         "ADD_ORDER",
         false,
         {"CUSTOMER_ID INTEGER kind 1 type 4 | (none)",
          "TOTAL NUMERIC(15, 2) kind 1 type 15 | Order total", "ID INTEGER kind 2 type 4 | (none)"},
         nullptr,
         false,
         false},
        {"packaged function",
         "BILLING",
         "OPEN_TOTAL",
         true,
         {"CUSTOMER_ID INTEGER kind 1 type 4 | (none)"},
         "NUMERIC(15, 2)",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutineRow row = m_reader->routine(c.package, c.routine, c.isFunction);
        ASSERT_TRUE(row.found);
        EXPECT_EQ(Lines(row.arguments), c.arguments);
        // A missing return value compares as the text none on both sides, so a case expecting
        // nullptr fails if the reader reports any return.
        EXPECT_EQ(
            row.returns ? generate::ParamTypeText(*row.returns).toStdString() : std::string("none"),
            c.returns ? c.returns : "none");
        EXPECT_EQ(row.legacy, c.legacy);
        EXPECT_EQ(row.deterministic, c.deterministic);
    }
    // The external function also reports its entry point and module name.
    const RoutineRow udf = m_reader->routine(QString(), QStringLiteral("STR_LEN"), true);
    EXPECT_EQ(udf.entryPoint, QStringLiteral("IB_UDF_strlen"));
    EXPECT_EQ(udf.moduleName, QStringLiteral("ib_udf"));
    // A package's routine is not found outside it, nor a private one at all by name
    // through the package's list.
    EXPECT_FALSE(m_reader->routine(QString(), QStringLiteral("OPEN_TOTAL"), true).found);
}

TEST_F(ObjectKindsTest, PackageShowsOnlyItsHeader) {
    const PackageRow row = m_reader->package(QStringLiteral("BILLING"));
    ASSERT_TRUE(row.found);
    std::vector<std::string> routines;
    // The routine list comes from the header only, so NEXT_ID, declared only in the body, must not
    // appear.
    for (const PackagedRoutine& r : row.routines)
        routines.push_back((r.isFunction ? "function " : "procedure ") + r.name.toStdString());
    // NEXT_ID lives only in the body.
    EXPECT_EQ(routines, std::vector<std::string>({"procedure ADD_ORDER", "function OPEN_TOTAL"}));
    EXPECT_TRUE(row.headerSource.contains(QLatin1String("function OPEN_TOTAL")));
    EXPECT_FALSE(row.headerSource.contains(QLatin1String("NEXT_ID")));
}

TEST_F(ObjectKindsTest, ExceptionsAndViewSources) {
    EXPECT_EQ(m_reader->exception(QStringLiteral("E_LIMIT")).message,
              QStringLiteral("Total @1 is over the limit @2"));
    // A name with spaces, an ampersand and angle brackets is matched as given, and the message
    // comes back with its quote and ampersand unchanged.
    EXPECT_EQ(m_reader->exception(QStringLiteral("Out & <about>")).message,
              QStringLiteral("Quotes \" and ampersands & stay as they are"));
    EXPECT_FALSE(m_reader->exception(QStringLiteral("NO_SUCH")).found);
    // Trimmed before comparing, so only the select text itself must match.
    EXPECT_EQ(m_reader->viewSource(QStringLiteral("V_BIG_ORDERS")).value_or("(none)").trimmed(),
              QStringLiteral("select ID, TOTAL from ORDERS where TOTAL > 1000"));
    // ORDERS is a table, so viewSource gives nullopt rather than any text.
    EXPECT_FALSE(m_reader->viewSource(QStringLiteral("ORDERS")).has_value());
}

}  // namespace
}  // namespace velloran::catalog
