#pragma once

#include "catalog/BatchRows.h"
#include "catalog/Metadata.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace velloran::catalog {

// TableRetriever reads tables and views: columns, indices, keys, checks, triggers and view
// sources.
// It keeps the domains and descriptions of the last table whose columns it read, so
// columnDomain and columnDescription for that table run no query. readAhead reads a batch
// of tables in a few statements (see FirebirdCatalogReader), kept until the next readAhead;
// readAheadLater starts the next batch on a thread of its own.
class TableRetriever {
public:
    TableRetriever(FirebirdConnection& db, CatalogueProbe& catalogue)
        : m_db(db), m_catalogue(catalogue) {}
    ~TableRetriever();

    // The answers of CatalogReader's methods of the same names.
    std::vector<ColumnRow> tableColumns(const QString& table);
    bool isView(const QString& relation);
    std::vector<IndexRow> indices(const QString& table);
    QStringList indexColumns(const QString& index, const QString& table);
    std::vector<ForeignKeyRow> foreignKeys(const QString& table);
    std::vector<ForeignKeyColumnRow> foreignKeyColumns(const QString& constraint,
                                                       const QString& table);
    QStringList primaryKeyColumns(const QString& table);
    QString columnDomain(const QString& table, const QString& column);
    std::optional<QString> columnDescription(const QString& table, const QString& column);
    std::vector<TriggerRow> tableTriggers(const QString& table);
    std::vector<CheckRow> tableChecks(const QString& table);
    std::optional<QString> viewSource(const QString& relation);

    // What later batches read besides columns, indices and keys.
    void setTableNeeds(TableNeeds needs) { m_needs = needs; }
    // Names asked for from now on are of that schema (Firebird 6; empty: no schemas). The
    // batches read ahead know no schemas: a run in schemas reads each table alone.
    void useSchema(const QString& schema);
    void readAhead(const QStringList& tables);
    void readAheadLater(const QStringList& tables);
    // Waits for a read ahead that no readAhead took (a run that stopped: at most the
    // statement in work); its failure does not matter then.
    void dropPending();

private:
    struct CachedColumn {
        QString domain;
        std::optional<QString> description;
    };

    // The indices of one table with their columns, and its primary key.
    struct TableKeys {
        std::vector<IndexRow> indices;
        QHash<QString, QStringList> indexColumns;
        QStringList primaryKey;  // names in key order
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

    // What a read ahead brought of one table. The rows are mapped when the run asks for
    // the table: on the run's thread, which would otherwise wait for the reading one.
    struct TableRows {
        RowsOf columns;
        bool isView = false;
        RowsOf keys;
        RowsOf foreignKeys;
        RowsOf checks;
        RowsOf triggers;                    // when the batch's needs say so
        std::optional<QString> viewSource;  // the same
    };

    // One batch of tables read ahead, and whether ranges still pay for the next batch.
    struct AheadBatch {
        QHash<QString, TableRows> tables;
        bool rangeReads = true;
        TableNeeds needs;  // what it read besides columns, indices and keys
        QString schema;    // Firebird 6: the schema of its tables; empty where names alone do
    };

    // Runs sql, or for a table in a schema schemaSql, which binds the schema last.
    QueryResult query(const char* sql, const char* schemaSql, QStringList params);
    AheadBatch readBatch(const QStringList& tables, bool rangeReads, TableNeeds needs,
                         const QString& schema = QString());
    static auto into(AheadBatch& batch, RowsOf TableRows::*member);
    static auto markViews(AheadBatch& batch);
    static QLatin1String ViewsSql(const AheadBatch& batch, bool inList);
    void readTriggerRows(const QStringList& params, bool inList, AheadBatch& batch);
    QStringList readAheadRange(const QStringList& names, const QSet<QString>& wanted,
                               AheadBatch& batch);
    void readAheadInLists(const QStringList& names, AheadBatch& batch);
    template <typename Take>
    void readRows(const QString& sql, const QStringList& params, RowOrder before, const Take& take);
    void readIndexRows(const QStringList& params, bool inList, AheadBatch& batch);

    TableColumns columnsOf(const QueryResult& result, const std::vector<size_t>& rows) const;
    static TableKeys KeysOf(const QueryResult& result, const std::vector<size_t>& rows,
                            const QString& charset);
    static TableForeignKeys ForeignKeysOf(const QueryResult& result,
                                          const std::vector<size_t>& rows);
    const TableRows* readAheadRows(const QString& table) const;
    const TableKeys& keysOf(const QString& table);
    const TableForeignKeys& foreignKeysOf(const QString& table);
    const CachedColumn* cachedColumn(const QString& table, const QString& column);

    FirebirdConnection& m_db;
    CatalogueProbe& m_catalogue;
    QString m_schema;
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
    bool m_rangeReads = true;
    TableNeeds m_needs;       // what the run asks of tables
    TableNeeds m_aheadNeeds;  // what m_ahead's batch read
    QString m_aheadSchema;    // the schema of m_ahead's tables
    QHash<QString, TableRows> m_ahead;
    QHash<QString, TableRows> m_retired;  // the batch before, not yet freed
    std::atomic<bool> m_dropping{false};
    // The batch being read on another thread; last, so that it ends before the rest goes.
    QStringList m_pendingTables;
    TableNeeds m_pendingNeeds;
    std::future<AheadBatch> m_pending;
};

}  // namespace velloran::catalog
