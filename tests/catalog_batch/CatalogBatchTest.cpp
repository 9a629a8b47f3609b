// The metadata reader answers some rows from one query per table or procedure
// (columns with their descriptions, indices with their columns, foreign keys with
// their column pairs, parameters with their descriptions) and reads short
// catalogue texts as VARCHAR, long ones as blobs. These tests hold those answers
// against the single-row queries and against independent catalogue queries.

#include "../metadata/RowText.h"
#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Kinds.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "catalog/ObjectTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velloran::catalog {
namespace {

ConnectionParams Embedded(const QString& name, const QString& charset) {
    const QString path = QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(name);
    return SetConnectionParams(DatabaseString(QString(), path), QStringLiteral("SYSDBA"), 3,
                               charset, QString());
}

std::string Text(const std::optional<QString>& s) {
    return s ? "\"" + s->toStdString() + "\"" : std::string("(none)");
}

std::vector<std::string> Lines(const QStringList& list) {
    std::vector<std::string> lines;
    for (const QString& s : list) lines.push_back(s.toStdString());
    return lines;
}

std::vector<std::string> Lines(const std::vector<ForeignKeyColumnRow>& rows) {
    std::vector<std::string> lines;
    for (const ForeignKeyColumnRow& row : rows)
        lines.push_back((row.column + " -> " + row.refColumn).toStdString());
    return lines;
}

QStringList FirstColumn(const QueryResult& result) {
    QStringList list;
    for (const auto& row : result.rows) list << row.front().toString();
    return list;
}

const QString kWideChar = QString(QChar(0xE9));

struct TextCase {
    const char* member;
    std::optional<QString> description;
};

// Both sides of the 1000-byte limit, in one-byte and two-byte characters.
const std::vector<TextCase> kColumnTexts = {
    {"AT_LIMIT", QString(1000, QLatin1Char('a'))},
    {"OVER_LIMIT", QString(497, QLatin1Char('b')) + "\r\n" + QString(502, QLatin1Char('c'))},
    {"WIDE_AT_LIMIT", kWideChar.repeated(500)},
    {"WIDE_OVER_LIMIT", kWideChar.repeated(501)},
    {"SHORT_ONE", QStringLiteral("x")},
    {"NO_TEXT", std::nullopt},
};

const std::vector<TextCase> kParameterTexts = {
    {"AT_LIMIT", QString(1000, QLatin1Char('a'))},
    {"OVER_LIMIT", QString(497, QLatin1Char('b')) + "\r\n" + QString(502, QLatin1Char('c'))},
    {"NO_TEXT", std::nullopt},
    {"WIDE_OVER_LIMIT", kWideChar.repeated(501)},
};

TEST(CatalogBatch, LongAndShortTextsReadAlikeFromTheBatchAndTheSingleQueries) {
    struct Case {
        const char* charset;
        bool checkText;  // NONE hands the stored bytes over as Latin-1 letters
    };
    for (const Case& c : {Case{"UTF8", true}, Case{"WIN1252", true}, Case{"NONE", false}}) {
        SCOPED_TRACE(c.charset);
        FirebirdConnection db;
        db.attach(Embedded(QStringLiteral("long_texts"), QString::fromLatin1(c.charset)));
        auto batch = MakeFirebirdCatalogReader(db);
        batch->tableColumns(QStringLiteral("LONG_TEXTS"));
        for (const TextCase& t : kColumnTexts) {
            SCOPED_TRACE(t.member);
            const std::optional<QString> cached =
                batch->columnDescription(QStringLiteral("LONG_TEXTS"), t.member);
            const std::optional<QString> single = MakeFirebirdCatalogReader(db)->columnDescription(
                QStringLiteral("LONG_TEXTS"), t.member);
            EXPECT_EQ(Text(cached), Text(single));
            if (c.checkText) {
                EXPECT_EQ(Text(cached), Text(t.description));
            }
        }
        batch->procedureParams(QStringLiteral("LONG_PARAMS"));
        for (const TextCase& t : kParameterTexts) {
            SCOPED_TRACE(std::string("parameter ") + t.member);
            const std::optional<QString> cached =
                batch->parameterDescription(QStringLiteral("LONG_PARAMS"), t.member);
            const std::optional<QString> single =
                MakeFirebirdCatalogReader(db)->parameterDescription(QStringLiteral("LONG_PARAMS"),
                                                                    t.member);
            EXPECT_EQ(Text(cached), Text(single));
            if (c.checkText) {
                EXPECT_EQ(Text(cached), Text(t.description));
            }
        }
    }
}

// The large reads' values borrow their bytes from the result: they must read as the
// owned ones, short, empty and long (a block of their own), and live as long as any copy
// of the result, past the connection and after other reads took the memory freed since.
TEST(CatalogBatch, BorrowedBytesLiveWithTheResultsCopies) {
    const QString sql = QStringLiteral(
        "select cast(RDB$RELATION_NAME as varchar(252) character set OCTETS) as NAME,"
        " cast(trim(RDB$RELATION_NAME) || cast(? as varchar(10))"
        " as varchar(300) character set OCTETS) as TAGGED,"
        " cast('' as varchar(1) character set OCTETS) as EMPTY,"
        " lpad(cast('' as varchar(1) character set OCTETS), 20000,"
        " cast(trim(RDB$RELATION_NAME) as varchar(252) character set OCTETS)) as LONG_TEXT"
        " from RDB$RELATIONS order by RDB$RELATION_NAME");
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("long_texts"), QStringLiteral("UTF8")));
    const QueryResult owned = db.query(sql, {QStringLiteral("-a")});
    ASSERT_GT(owned.rows.size(), 40u);  // some megabyte of values, many blocks
    std::optional<QueryResult> copy;
    {
        const QueryResult borrowed = db.queryBorrowing(sql, {QStringLiteral("-a")});
        EXPECT_EQ(borrowed.rows, owned.rows);
        copy = borrowed;
    }
    db.queryBorrowing(sql, {QStringLiteral("-b")});
    db.query(sql, {QStringLiteral("-c")});
    db.detach();
    ASSERT_EQ(copy->rows.size(), owned.rows.size());
    for (size_t r = 0; r < owned.rows.size(); ++r) {
        SCOPED_TRACE(owned.rows[r][0].toByteArray().toStdString());
        for (size_t c = 0; c < owned.rows[r].size(); ++c)
            EXPECT_EQ(copy->rows[r][c].toByteArray(), owned.rows[r][c].toByteArray());
    }
    EXPECT_EQ(copy->rows[0][3].toByteArray().size(), 20000);
    EXPECT_TRUE(copy->rows[0][2].toByteArray().isEmpty());
}

// Trigger sources on both sides of the length read inline (8,000 bytes), in two-byte
// characters, read alone and ahead: as the connection gives the source blob.
TEST(CatalogBatch, SourcesReadAsTheConnectionGivesThem) {
    const QStringList triggers = {QStringLiteral("SOURCE_AT_LIMIT"),
                                  QStringLiteral("SOURCE_OVER_LIMIT"),
                                  QStringLiteral("SOURCE_SHORT")};
    for (const char* charset : {"UTF8", "WIN1252", "NONE"}) {
        SCOPED_TRACE(charset);
        FirebirdConnection db;
        db.attach(Embedded(QStringLiteral("long_texts"), QString::fromLatin1(charset)));
        auto ahead = MakeFirebirdCatalogReader(db);
        ahead->readObjectsAhead({{Kind::Trigger, triggers}});
        for (const QString& name : triggers) {
            SCOPED_TRACE(name.toStdString());
            const QString expected =
                db.query(QStringLiteral("select RDB$TRIGGER_SOURCE as SOURCE from RDB$TRIGGERS "
                                        "where RDB$TRIGGER_NAME = ?"),
                         {name})
                    .text(0, QStringLiteral("SOURCE"));
            if (QLatin1String(charset) != QLatin1String("NONE")) {
                EXPECT_TRUE(expected.contains(kWideChar));
            }
            EXPECT_EQ(MakeFirebirdCatalogReader(db)->trigger(name).source, expected);
            EXPECT_EQ(ahead->trigger(name).source, expected);
        }
        // A domain's check and default, alone and read ahead.
        const QStringList domains = {QStringLiteral("CHECK_AT_LIMIT"),
                                     QStringLiteral("CHECK_OVER_LIMIT"),
                                     QStringLiteral("CHECK_SHORT")};
        ahead->readDomainsAhead(domains);
        for (const QString& name : domains) {
            SCOPED_TRACE(name.toStdString());
            const QueryResult plain =
                db.query(QStringLiteral(
                             "select RDB$VALIDATION_SOURCE as CHECK_SOURCE, RDB$DEFAULT_SOURCE as "
                             "DEFAULT_SOURCE from RDB$FIELDS where RDB$FIELD_NAME = ?"),
                         {name});
            const QString check = plain.text(0, QStringLiteral("CHECK_SOURCE"));
            const QString byDefault = plain.text(0, QStringLiteral("DEFAULT_SOURCE"));
            if (QLatin1String(charset) != QLatin1String("NONE")) {
                EXPECT_TRUE(check.contains(kWideChar));
            }
            for (const DomainRow& row :
                 {MakeFirebirdCatalogReader(db)->domain(name), ahead->domain(name)}) {
                EXPECT_EQ(row.validationSource, check);
                EXPECT_EQ(row.defaultSource, byDefault);
            }
        }
    }
}

// Every index and key of every table (system tables included), asked in the order
// the table generator asks, against per-index and per-key answers of fresh readers
// and against plain catalogue queries.
TEST(CatalogBatch, KeysFromOneQueryPerTableMatchThePerKeyQueries) {
    const QString kPrimaryKeyOracle = QStringLiteral(
        "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c"
        " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
        " where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
        " order by s.RDB$FIELD_POSITION");
    const QString kIndexOracle = QStringLiteral(
        "select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME = ? order by 1");
    const QString kForeignKeyOracle = QStringLiteral(
        "select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS"
        " where RDB$RELATION_NAME = ? and RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' order by 1");
    int indices = 0;
    int foreignKeys = 0;
    for (const char* database : {"employee", "metadata"}) {
        SCOPED_TRACE(database);
        FirebirdConnection db;
        db.attach(Embedded(QString::fromLatin1(database), QStringLiteral("UTF8")));
        auto batch = MakeFirebirdCatalogReader(db);
        const QStringList tables =
            FirstColumn(db.query(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS")));
        for (const QString& table : tables) {
            SCOPED_TRACE(table.toStdString());
            QStringList primaryKey = FirstColumn(db.query(kPrimaryKeyOracle, {table}));
            for (QString& column : primaryKey) column = SqlIdentifier(column);
            EXPECT_EQ(Lines(batch->primaryKeyColumns(table)), Lines(primaryKey));

            QStringList indexNames;
            for (const IndexRow& index : batch->indices(table)) {
                SCOPED_TRACE(index.name.toStdString());
                indexNames << index.name;
                EXPECT_EQ(Lines(batch->indexColumns(index.name, index.tableName)),
                          Lines(MakeFirebirdCatalogReader(db)->indexColumns(index.name,
                                                                            index.tableName)));
                ++indices;
            }
            indexNames.sort();
            EXPECT_EQ(Lines(indexNames), Lines(FirstColumn(db.query(kIndexOracle, {table}))));

            QStringList keyNames;
            for (const ForeignKeyRow& key : batch->foreignKeys(table)) {
                SCOPED_TRACE(key.name.toStdString());
                keyNames << key.name;
                EXPECT_EQ(Lines(batch->foreignKeyColumns(key.name, key.tableName)),
                          Lines(MakeFirebirdCatalogReader(db)->foreignKeyColumns(key.name,
                                                                                 key.tableName)));
                ++foreignKeys;
            }
            EXPECT_EQ(Lines(keyNames), Lines(FirstColumn(db.query(kForeignKeyOracle, {table}))));
        }
    }
    // The databases hold what the comparison needs.
    EXPECT_GT(indices, 50);
    EXPECT_GT(foreignKeys, 5);
}

// A name the last batch did not list is asked for on its own, as before.
TEST(CatalogBatch, NamesOutsideTheLastBatchAskTheServer) {
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("metadata"), QStringLiteral("UTF8")));
    auto reader = MakeFirebirdCatalogReader(db);
    reader->indices(QStringLiteral("CHILD"));
    reader->foreignKeys(QStringLiteral("CHILD"));
    reader->procedureParams(QStringLiteral("ADD_ITEM"));
    // Another table's index and key, and a member of no batch, from the server.
    EXPECT_EQ(Lines(reader->indexColumns(QStringLiteral("PK_PARENT"), QStringLiteral("PARENT"))),
              Lines(QStringList{"ID"}));
    EXPECT_TRUE(reader->foreignKeyColumns(QStringLiteral("FK_CHILD_TYPES"), QStringLiteral("TYPES"))
                    .empty());
    EXPECT_EQ(Text(reader->parameterDescription(QStringLiteral("ADD_ITEM"),
                                                QStringLiteral("OTHER_NAME"))),
              Text(std::nullopt));
    // The batch still answers afterwards, without the server.
    db.detach();
    EXPECT_FALSE(
        reader->indexColumns(QStringLiteral("PK_CHILD"), QStringLiteral("CHILD")).isEmpty());
    EXPECT_EQ(
        Text(reader->parameterDescription(QStringLiteral("ADD_ITEM"), QStringLiteral("A_PRICE"))),
        Text(QStringLiteral("Price of one")));
}

// Everything the table generator asks about a table, in its order, as text.
std::vector<std::string> Describe(CatalogReader& reader, const QString& table) {
    std::vector<std::string> lines;
    auto add = [&lines](const QString& line) { lines.push_back(line.toStdString()); };
    add("key " + reader.primaryKeyColumns(table).join(','));
    for (const IndexRow& index : reader.indices(table)) {
        add(QStringLiteral("index %1 %2 %3 %4 %5 [%6]%7: ")
                .arg(index.name, index.tableName)
                .arg(index.indexType)
                .arg(index.descending ? "descending" : "ascending")
                .arg(index.active ? "active" : "inactive")
                .arg(index.expression,
                     index.condition.isEmpty() ? QString() : " " + index.condition) +
            reader.indexColumns(index.name, index.tableName).join(','));
    }
    for (const CheckRow& check : reader.tableChecks(table))
        add(QStringLiteral("check %1 [%2]").arg(check.name, check.source));
    for (const ForeignKeyRow& key : reader.foreignKeys(table)) {
        QString line = QStringLiteral("foreign key %1 %2 -> %3:")
                           .arg(key.name, key.tableName, key.refTableName);
        for (const ForeignKeyColumnRow& column : reader.foreignKeyColumns(key.name, key.tableName))
            line += " " + column.column + "->" + column.refColumn;
        add(line);
    }
    for (const ColumnRow& column : reader.tableColumns(table)) {
        add(QStringLiteral("column %1 attr %2 type %3 %4 domain %5 text %6")
                .arg(column.name)
                .arg(column.attributes)
                .arg(column.dataType)
                .arg(DescribeType(column.type))
                .arg(reader.columnDomain(table, column.name),
                     QString::fromStdString(Text(reader.columnDescription(table, column.name)))));
    }
    // A relation without columns asks the server; the others answer from what was read.
    if (!lines.empty() && lines.back().rfind("column ", 0) == 0)
        add(reader.isView(table) ? QStringLiteral("view") : QStringLiteral("table"));
    for (const TriggerRow& trigger : reader.tableTriggers(table)) {
        add(QStringLiteral("trigger %1 on %2 type %3 at %4 %5")
                .arg(trigger.name, trigger.relationName)
                .arg(trigger.type)
                .arg(trigger.position)
                .arg(trigger.active ? QStringLiteral("active") : QStringLiteral("inactive")));
    }
    if (const std::optional<QString> source = reader.viewSource(table))
        add(QStringLiteral("source ") + *source);
    return lines;
}

// An index's order, state and expression and a table's checks, read alone and ahead, as
// the fixture made them.
TEST(CatalogBatch, IndexFactsAndChecksAsTheFixtureMadeThem) {
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("index_facts"), QStringLiteral("UTF8")));
    const std::vector<std::string> expected = {
        "key ID",
        "index RDB$PRIMARY1 PRICES 2 ascending active []: ID",
        "index PRICES_NAME_UPPER PRICES 1 ascending active [(upper(NAME) || '<&>')]: ",
        "index PRICES_HIGH_DESC PRICES 0 descending active []: HIGH_PRICE,NAME",
        "index PRICES_LOW_OFF PRICES 0 ascending inactive []: LOW_PRICE",
        "check CHK_LOW_PRICE [check (LOW_PRICE >= 0)]",
        "check CHK_PRICE_ORDER [check (LOW_PRICE <= HIGH_PRICE and NAME <> '<none>')]",
    };
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "alone");
        auto reader = MakeFirebirdCatalogReader(db);
        if (ahead) reader->readAhead({QStringLiteral("PLAIN"), QStringLiteral("PRICES")});
        std::vector<std::string> lines = Describe(*reader, QStringLiteral("PRICES"));
        lines.resize(std::min(lines.size(), expected.size()));
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(reader->tableChecks(QStringLiteral("PLAIN")).empty());
    }
}

// Tables read ahead (system tables included) are described exactly as one table at a
// time does, and without the server: all at once, which reads them over the range of
// their names, a few at a time, which reads them in IN lists, and both on the thread
// that reads the next batch while the run documents the last one.
TEST(CatalogBatch, TablesReadAheadMatchThePerTableQueries) {
    struct Way {
        const char* name;
        qsizetype tablesPerReadAhead;
        bool onAnotherThread;
    };
    int tables = 0;
    for (const char* database : {"employee", "metadata", "odd_names", "faults_many", "kinds",
                                 "long_texts", "index_facts", "declared_types"}) {
        SCOPED_TRACE(database);
        FirebirdConnection db;
        db.attach(Embedded(QString::fromLatin1(database), QStringLiteral("UTF8")));
        const ConnectionParams params = db.params();
        const QStringList names =
            FirstColumn(db.query(QStringLiteral(
                "select RDB$RELATION_NAME from RDB$RELATIONS order by RDB$SYSTEM_FLAG, 1 desc"))) +
            QStringList{QStringLiteral("NO_SUCH_TABLE")};
        std::vector<std::vector<std::string>> expected;
        for (const QString& table : names)
            expected.push_back(Describe(*MakeFirebirdCatalogReader(db), table));
        tables += static_cast<int>(names.size());

        for (const Way& way :
             {Way{"all at once", names.size(), false}, Way{"a few at a time", 7, false},
              Way{"all at once, read on another thread", names.size(), true},
              Way{"a few at a time, on another thread", 7, true}}) {
            SCOPED_TRACE(way.name);
            auto batch = MakeFirebirdCatalogReader(db);
            batch->setTableNeeds({true, true});
            for (qsizetype from = 0; from < names.size(); from += way.tablesPerReadAhead) {
                const QStringList some = names.mid(from, way.tablesPerReadAhead);
                if (!db.isOpen()) db.attach(params);
                if (way.onAnotherThread) batch->readAheadLater(some);
                batch->readAhead(some);
                db.detach();
                for (qsizetype i = 0; i < some.size(); ++i) {
                    SCOPED_TRACE(some[i].toStdString());
                    EXPECT_EQ(Describe(*batch, some[i]), expected[from + i]);
                }
            }
            db.attach(params);
        }
    }
    EXPECT_GT(tables, kReadAheadBatch);
}

// The tables' statements fetch names as their stored bytes; they must read as the
// connection gives them elsewhere (the listing, plain queries): converted for UTF8 and
// WIN1250, as Latin-1 letters for NONE. Otherwise a batch would not find its tables.
TEST(CatalogBatch, StoredNamesReadAsTheConnectionGivesThem) {
    const auto plain = [](FirebirdConnection& db, const char* sql, const QStringList& params) {
        return FirstColumn(db.query(QString::fromLatin1(sql), params));
    };
    for (const char* charset : {"UTF8", "WIN1250", "NONE"}) {
        SCOPED_TRACE(charset);
        FirebirdConnection db;
        db.attach(Embedded(QStringLiteral("odd_names"), QString::fromLatin1(charset)));
        const QStringList tables =
            plain(db, "select RDB$RELATION_NAME from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0", {});
        ASSERT_TRUE(tables.contains(QString::fromUtf8("Účty a žlutý kůň")) ==
                    (QLatin1String(charset) != QLatin1String("NONE")));
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(ahead ? "read ahead" : "per table");
            auto reader = MakeFirebirdCatalogReader(db);
            if (ahead) reader->readAhead(tables);
            for (const QString& table : tables) {
                SCOPED_TRACE(table.toStdString());
                QStringList columns;
                QStringList domains;
                for (const ColumnRow& column : reader->tableColumns(table)) {
                    columns << column.name;
                    domains << reader->columnDomain(table, column.name);
                }
                EXPECT_EQ(columns, plain(db,
                                         "select RDB$FIELD_NAME from RDB$RELATION_FIELDS where "
                                         "RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION",
                                         {table}));
                EXPECT_EQ(domains, plain(db,
                                         "select RDB$FIELD_SOURCE from RDB$RELATION_FIELDS where "
                                         "RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION",
                                         {table}));
                QStringList indices;
                for (const IndexRow& index : reader->indices(table)) {
                    EXPECT_EQ(index.tableName, table);
                    EXPECT_EQ(reader->indexColumns(index.name, table),
                              plain(db,
                                    "select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where "
                                    "RDB$INDEX_NAME = ? order by RDB$FIELD_POSITION",
                                    {index.name}));
                    indices << index.name;
                }
                indices.sort();
                EXPECT_EQ(indices, plain(db,
                                         "select RDB$INDEX_NAME from RDB$INDICES where "
                                         "RDB$RELATION_NAME = ? order by 1",
                                         {table}));
                for (const ForeignKeyRow& key : reader->foreignKeys(table)) {
                    EXPECT_EQ(key.tableName, table);
                    EXPECT_TRUE(tables.contains(key.refTableName))
                        << key.refTableName.toStdString();
                    for (const ForeignKeyColumnRow& pair :
                         reader->foreignKeyColumns(key.name, table)) {
                        EXPECT_TRUE(columns.contains(pair.column)) << pair.column.toStdString();
                        EXPECT_FALSE(pair.refColumn.isEmpty());
                    }
                }
            }
        }
    }
}

// A name the catalogue does not store as given is asked for on its own: the server
// matches "EMPLOYEE " to EMPLOYEE, and so does the reader after a read-ahead.
TEST(CatalogBatch, NamesWithTrailingBlanksAreNotReadAhead) {
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("employee"), QStringLiteral("UTF8")));
    const QString padded = QStringLiteral("EMPLOYEE ");
    const std::vector<std::string> expected = Describe(*MakeFirebirdCatalogReader(db), padded);
    auto batch = MakeFirebirdCatalogReader(db);
    batch->setTableNeeds({true, true});
    batch->readAhead({padded, QStringLiteral("EMPLOYEE")});
    EXPECT_EQ(Describe(*batch, padded), expected);
    EXPECT_GT(expected.size(), 5u);
}

// A read-ahead that fails leaves nothing half-read behind: the tables are asked for
// on their own afterwards.
TEST(CatalogBatch, AFailedReadAheadKeepsNoEmptyAnswers) {
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("employee"), QStringLiteral("UTF8")));
    const QString table = QStringLiteral("EMPLOYEE");
    const std::vector<std::string> expected = Describe(*MakeFirebirdCatalogReader(db), table);
    auto reader = MakeFirebirdCatalogReader(db);
    reader->setTableNeeds({true, true});
    const ConnectionParams params = db.params();
    db.detach();
    EXPECT_THROW(reader->readAhead({table, QStringLiteral("SALES")}), Error);
    db.attach(params);
    EXPECT_EQ(Describe(*reader, table), expected);

    // The same when the read failed on the other thread: the readAhead that takes it fails.
    auto later = MakeFirebirdCatalogReader(db);
    later->setTableNeeds({true, true});
    later->readAhead({QStringLiteral("COUNTRY")});
    db.detach();
    later->readAheadLater({table, QStringLiteral("SALES")});
    EXPECT_THROW(later->readAhead({table, QStringLiteral("SALES")}), Error);
    db.attach(params);
    EXPECT_EQ(Describe(*later, table), expected);
}

// A read ahead that no readAhead takes (a run that stopped) is waited for and dropped:
// the reader can be let go at once, and a readAhead of other names reads those.
TEST(CatalogBatch, AReadAheadNotTakenIsDropped) {
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("employee"), QStringLiteral("UTF8")));
    const std::vector<std::string> expected =
        Describe(*MakeFirebirdCatalogReader(db), QStringLiteral("SALES"));
    MakeFirebirdCatalogReader(db)->readAheadLater({QStringLiteral("EMPLOYEE")});
    auto reader = MakeFirebirdCatalogReader(db);
    reader->setTableNeeds({true, true});
    reader->readAheadLater({QStringLiteral("EMPLOYEE")});
    reader->readAhead({QStringLiteral("SALES")});
    const ConnectionParams params = db.params();
    db.detach();
    EXPECT_EQ(Describe(*reader, QStringLiteral("SALES")), expected);
    db.attach(params);
}

std::string DescribeDomain(const DomainRow& row) {
    return QStringLiteral("found %1 %2 null %3 check [%4] default [%5]")
        .arg(row.found)
        .arg(DescribeType(row.type))
        .arg(row.nullFlag)
        .arg(row.validationSource, row.defaultSource)
        .toStdString();
}

// Everything the run reads of one object of a kind after the tables.
std::vector<std::string> DescribeObject(CatalogReader& reader, Kind kind, const QString& name) {
    std::vector<std::string> lines;
    if (kind == Kind::Procedure) {
        for (const ParamRow& p : reader.procedureParams(name))
            lines.push_back(Describe(p) + " | " + Text(reader.parameterDescription(name, p.name)));
    } else if (kind == Kind::Generator) {
        const std::optional<qint64> value = reader.generatorValue(name);
        lines.push_back(value ? std::to_string(*value) : std::string("(none)"));
    } else if (kind == Kind::Trigger) {
        const TriggerRow t = reader.trigger(name);
        lines.push_back(QStringLiteral("found %1 %2 on [%3] type %4 position %5 active %6 [%7]")
                            .arg(t.found)
                            .arg(t.name, t.relationName)
                            .arg(t.type)
                            .arg(t.position)
                            .arg(t.active)
                            .arg(t.source)
                            .toStdString());
    } else {
        const RoutineRow r = reader.routine(QString(), name, true);
        lines.push_back(QStringLiteral("found %1 deterministic %2 legacy %3 [%4] [%5] [%6]")
                            .arg(r.found)
                            .arg(r.deterministic)
                            .arg(r.legacy)
                            .arg(r.entryPoint, r.moduleName, r.source)
                            .toStdString());
        for (const ArgumentRow& a : r.arguments)
            lines.push_back(Describe(a.param) + " | " + Text(a.description));
        lines.push_back(r.returns ? Describe(*r.returns) : std::string("no result"));
    }
    return lines;
}

// Procedures, generators, triggers and stored functions read ahead on the other thread
// are described exactly as one object at a time does, and without the server. A read
// that fails leaves the objects from there to the run, which meets the failure.
TEST(CatalogBatch, ObjectsReadAheadMatchTheirOwnStatements) {
    struct KindCase {
        Kind kind;
        const char* listSql;
        bool unknownToo = true;  // and a name the catalogue does not know
    };
    const KindCase kinds[] = {
        {Kind::Procedure, "select RDB$PROCEDURE_NAME from RDB$PROCEDURES order by 1"},
        {Kind::Generator, "select RDB$GENERATOR_NAME from RDB$GENERATORS order by 1"},
        // Generators are read in blocks, which an unknown name makes the server refuse.
        {Kind::Generator, "select RDB$GENERATOR_NAME from RDB$GENERATORS order by 1", false},
        {Kind::Trigger, "select RDB$TRIGGER_NAME from RDB$TRIGGERS order by 1"},
        {Kind::Function,
         "select RDB$FUNCTION_NAME from RDB$FUNCTIONS where RDB$PACKAGE_NAME is null order by 1"},
    };
    int objects = 0;
    // metadata has a procedure and a stored function of one name, whose arguments'
    // descriptions the run asks the server for, so it stays attached there; long_texts has
    // parameters' descriptions at and over the inline limit.
    for (const char* database : {"employee", "kinds", "long_texts", "declared_types", "metadata"}) {
        SCOPED_TRACE(database);
        const bool detach = std::strcmp(database, "metadata") != 0;
        FirebirdConnection db;
        db.attach(Embedded(QString::fromLatin1(database), QStringLiteral("UTF8")));
        const ConnectionParams params = db.params();
        for (const KindCase& kind : kinds) {
            SCOPED_TRACE(KindWord(kind.kind).toStdString());
            QStringList names = FirstColumn(db.query(QString::fromLatin1(kind.listSql)));
            if (kind.unknownToo) names << QStringLiteral("NO_SUCH_OBJECT");
            std::vector<std::vector<std::string>> expected;
            for (const QString& name : names)
                expected.push_back(DescribeObject(*MakeFirebirdCatalogReader(db), kind.kind, name));
            objects += static_cast<int>(names.size());

            auto batch = MakeFirebirdCatalogReader(db);
            batch->readObjectsAhead({{kind.kind, names}});
            // Read in order: once the last one is in, every one is.
            EXPECT_EQ(DescribeObject(*batch, kind.kind, names.back()), expected.back());
            if (detach) db.detach();
            for (qsizetype i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i].toStdString());
                EXPECT_EQ(DescribeObject(*batch, kind.kind, names[i]), expected[i]);
            }
            if (detach) db.attach(params);
        }
    }
    EXPECT_GT(objects, 40);

    // The server gone: naming the objects does not fail, and every object the read did not
    // reach asks the server when the run comes to it, which fails as it would have.
    FirebirdConnection db;
    db.attach(Embedded(QStringLiteral("employee"), QStringLiteral("UTF8")));
    const QStringList names = FirstColumn(db.query(QString::fromLatin1(kinds[0].listSql)));
    auto reader = MakeFirebirdCatalogReader(db);
    reader->procedureParams(names.front());  // settles the catalogue level first
    db.detach();
    EXPECT_NO_THROW(reader->readObjectsAhead({{Kind::Procedure, names}}));
    EXPECT_THROW(reader->procedureParams(names.back()), Error);
}

// Domains read ahead (in IN lists) read as one domain at a time does, without the server;
// names the catalogue cannot hold as given (trailing blanks) and unknown ones still ask it.
TEST(CatalogBatch, DomainsReadAheadMatchTheSingleQueries) {
    int domains = 0;
    for (const char* database : {"employee", "metadata", "odd_names", "declared_types"}) {
        SCOPED_TRACE(database);
        FirebirdConnection db;
        db.attach(Embedded(QString::fromLatin1(database), QStringLiteral("UTF8")));
        const QStringList names = FirstColumn(db.query(QStringLiteral(
            "select RDB$FIELD_NAME from RDB$FIELDS order by RDB$SYSTEM_FLAG, 1 desc")));
        std::vector<std::string> expected;
        for (const QString& name : names)
            expected.push_back(DescribeDomain(MakeFirebirdCatalogReader(db)->domain(name)));
        domains += static_cast<int>(names.size());

        auto batch = MakeFirebirdCatalogReader(db);
        batch->readDomainsAhead(names);
        const ConnectionParams params = db.params();
        db.detach();
        for (qsizetype i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            EXPECT_EQ(DescribeDomain(batch->domain(names[i])), expected[i]);
        }
        db.attach(params);
        const QString padded = names.front() + QLatin1Char(' ');
        batch->readDomainsAhead({padded, QStringLiteral("NO_SUCH_DOMAIN")});
        EXPECT_EQ(DescribeDomain(batch->domain(padded)), expected.front());
        EXPECT_FALSE(batch->domain(QStringLiteral("NO_SUCH_DOMAIN")).found);
    }
    EXPECT_GT(domains, 32);
}

}  // namespace
}  // namespace velloran::catalog
