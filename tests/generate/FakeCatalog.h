/*
 * Provides a test double for catalog::CatalogReader that answers each query from public maps the
 * test fills in beforehand. Every override first passes a call string to log, which appends it to
 * calls and throws if it equals failOn, and only then looks up its arguments. Missing keys go
 * through valueOr, which returns a default-constructed row, list or string, or through find, which
 * returns std::nullopt. After a run, tests read calls or callCount to prove which queries were
 * made and which were never reached.
 */
#pragma once

#include "catalog/FirebirdError.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace velloran::testing {

// FakeCatalog answers the generators from rows held in maps; names that are not
// in a map give empty results, like a catalogue that has no such object. Every
// call is logged, and a call named in failOn throws as a lost connection would.
class FakeCatalog : public catalog::CatalogReader {
public:
    std::map<QString, std::vector<catalog::ColumnRow>> columns;                         // by table
    std::map<QString, std::vector<catalog::IndexRow>> indexRows;                        // by table
    std::map<QString, QStringList> indexColumnNames;                                    // by index
    std::map<QString, std::vector<catalog::ForeignKeyRow>> foreignKeyRows;              // by table
    std::map<QString, std::vector<catalog::ForeignKeyColumnRow>> foreignKeyColumnRows;  // by FK
    std::map<QString, std::vector<catalog::ParamRow>> params;  // by procedure
    std::map<QString, QStringList> primaryKeys;                // by table
    // columnDomain builds the key from table, a dot and column, so table ORDERS and column TOTAL
    // look up "ORDERS.TOTAL"; a missing key returns an empty QString.
    std::map<QString, QString> columnDomains;                  // by "table.column"
    std::map<QString, QString> columnDescriptions;             // by "table.column"
    std::map<QString, QString> parameterDescriptions;          // by "procedure.parameter"
    std::map<QString, catalog::DomainRow> domainRows;          // by domain
    // A key stored with std::nullopt lets a test mark a generator whose value cannot be read;
    // generatorValue also returns nullopt for a name with no entry, so callers see the same result
    // in both cases.
    std::map<QString, std::optional<qint64>> generatorValues;  // by generator
    QStringList views;                                         // relations that are views
    std::map<QString, catalog::TriggerRow> triggers;           // by trigger
    std::map<QString, std::vector<catalog::TriggerRow>> triggersOfTable;  // by table
    std::map<QString, std::vector<catalog::CheckRow>> checksOfTable;      // by table
    // isFunction is logged but is not part of the key, so a procedure and a function with the same
    // name and package share one entry.
    std::map<QString, catalog::RoutineRow> routines;      // by "package.name" or "name"
    std::map<QString, catalog::PackageRow> packages;      // by package
    std::map<QString, catalog::ExceptionRow> exceptions;  // by exception
    std::map<QString, QString> viewSources;               // by view
    // routineNamesakes returns this set whole, with no lookup.
    QSet<QString> namesakes;  // names both a procedure and a function bear

    // The logged string must match exactly, not just by prefix; an empty failOn never throws.
    QString failOn;  // a logged call, e.g. "columnDomain ORDERS.TOTAL"
    // Each query's log string in call order, including the one that threw.
    QStringList calls;

    std::vector<catalog::ColumnRow> tableColumns(const QString& table) override {
        log(QStringLiteral("tableColumns ") + table);
        return valueOr(columns, table);
    }
    std::vector<catalog::IndexRow> indices(const QString& table) override {
        log(QStringLiteral("indices ") + table);
        return valueOr(indexRows, table);
    }
    QStringList indexColumns(const QString& index, const QString& table) override {
        log(QStringLiteral("indexColumns %1 %2").arg(index, table));
        // Only the index name selects the entry; the table appears only in the log line.
        return valueOr(indexColumnNames, index);
    }
    std::vector<catalog::ForeignKeyRow> foreignKeys(const QString& table) override {
        log(QStringLiteral("foreignKeys ") + table);
        return valueOr(foreignKeyRows, table);
    }
    std::vector<catalog::ForeignKeyColumnRow> foreignKeyColumns(const QString& constraint,
                                                                const QString& table) override {
        log(QStringLiteral("foreignKeyColumns %1 %2").arg(constraint, table));
        // Only the constraint name selects the rows; the table is only logged.
        return valueOr(foreignKeyColumnRows, constraint);
    }
    std::vector<catalog::ParamRow> procedureParams(const QString& procedure) override {
        log(QStringLiteral("procedureParams ") + procedure);
        return valueOr(params, procedure);
    }
    QStringList primaryKeyColumns(const QString& table) override {
        log(QStringLiteral("primaryKeyColumns ") + table);
        return valueOr(primaryKeys, table);
    }
    QString columnDomain(const QString& table, const QString& column) override {
        const QString key = table + QLatin1Char('.') + column;
        log(QStringLiteral("columnDomain ") + key);
        return valueOr(columnDomains, key);
    }
    std::optional<QString> columnDescription(const QString& table, const QString& column) override {
        const QString key = table + QLatin1Char('.') + column;
        log(QStringLiteral("columnDescription ") + key);
        // Returns std::nullopt for a missing key, so a test can tell "no description" apart from a
        // stored empty string.
        return find(columnDescriptions, key);
    }
    std::optional<QString> parameterDescription(const QString& procedure,
                                                const QString& parameter) override {
        const QString key = procedure + QLatin1Char('.') + parameter;
        log(QStringLiteral("parameterDescription ") + key);
        return find(parameterDescriptions, key);
    }
    catalog::DomainRow domain(const QString& name) override {
        log(QStringLiteral("domain ") + name);
        return valueOr(domainRows, name);
    }
    bool isView(const QString& relation) override {
        log(QStringLiteral("isView ") + relation);
        // An exact, case-sensitive match against the list; a relation not listed counts as a
        // table.
        return views.contains(relation);
    }
    std::optional<qint64> generatorValue(const QString& name) override {
        log(QStringLiteral("generatorValue ") + name);
        const auto it = generatorValues.find(name);
        return it == generatorValues.end() ? std::nullopt : it->second;
    }

    catalog::TriggerRow trigger(const QString& name) override {
        log(QStringLiteral("trigger ") + name);
        return valueOr(triggers, name);
    }
    std::vector<catalog::TriggerRow> tableTriggers(const QString& table) override {
        log(QStringLiteral("tableTriggers ") + table);
        return valueOr(triggersOfTable, table);
    }
    std::vector<catalog::CheckRow> tableChecks(const QString& table) override {
        log(QStringLiteral("tableChecks ") + table);
        return valueOr(checksOfTable, table);
    }
    catalog::RoutineRow routine(const QString& package, const QString& name,
                                bool isFunction) override {
        // With package "PKG" and name "F", the key is "PKG.F"; with an empty package it is just
        // "F".
        const QString key = package.isEmpty() ? name : package + QLatin1Char('.') + name;
        // Logs, for example, "routine PKG.F function"; a test that sets failOn must spell the kind
        // word the same way.
        log(QStringLiteral("routine %1 %2").arg(key, isFunction ? "function" : "procedure"));
        return valueOr(routines, key);
    }
    catalog::PackageRow package(const QString& name) override {
        log(QStringLiteral("package ") + name);
        return valueOr(packages, name);
    }
    QSet<QString> routineNamesakes() override {
        log(QStringLiteral("routineNamesakes"));
        // The call is logged, and can be made to fail, like any other query, even though it takes
        // no argument.
        return namesakes;
    }
    catalog::ExceptionRow exception(const QString& name) override {
        log(QStringLiteral("exception ") + name);
        return valueOr(exceptions, name);
    }
    std::optional<QString> viewSource(const QString& relation) override {
        log(QStringLiteral("viewSource ") + relation);
        return find(viewSources, relation);
    }

    // Counts by prefix, so "generatorValue" counts every generator query; a full string such as
    // "procedureParams P_ONE" also counts calls for any name that starts with P_ONE.
    int callCount(const QString& prefix) const {
        int count = 0;
        for (const QString& call : calls) count += call.startsWith(prefix) ? 1 : 0;
        return count;
    }

private:
    // The call is recorded before the check, so a failing query is always the last entry in calls.
    void log(const QString& call) {
        calls << call;
        // The thrown error carries the same message and code whichever call failed.
        if (!failOn.isEmpty() && call == failOn)
            throw catalog::FirebirdError(QStringLiteral("connection lost"), {335544721});
    }
    // A missing key yields a value-initialized mapped_type: an empty vector, QStringList or
    // QString, or a default row.
    template <typename Map>
    static typename Map::mapped_type valueOr(const Map& map, const QString& key) {
        const auto it = map.find(key);
        return it == map.end() ? typename Map::mapped_type() : it->second;
    }
    // Used only for the QString-to-QString description and view-source maps, where "absent" must
    // stay distinct from an empty text.
    static std::optional<QString> find(const std::map<QString, QString>& map, const QString& key) {
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace velloran::testing
