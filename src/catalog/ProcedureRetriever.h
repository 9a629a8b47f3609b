#pragma once

#include "catalog/Metadata.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace velloran::catalog {

class CatalogueProbe;
struct QueryResult;

// A procedure's parameters, and their descriptions when the statement brought them.
struct ProcedureParams {
    std::vector<ParamRow> rows;
    QHash<QString, std::optional<QString>> descriptions;
    bool described = false;
};

// ProcedureRetriever reads the parameters of procedures outside packages, one procedure at a
// time or those of a range of names in one statement, and their descriptions. It keeps the
// descriptions of the last procedure asked for, so parameterDescription runs no query then.
class ProcedureRetriever {
public:
    ProcedureRetriever(FirebirdConnection& db, CatalogueProbe& catalogue)
        : m_db(db), m_catalogue(catalogue) {}
    // The procedure's parameters: ahead when it was read ahead, else read now.
    std::vector<ParamRow> procedureParams(const QString& procedure,
                                          std::optional<ProcedureParams> ahead);
    std::optional<QString> parameterDescription(const QString& procedure, const QString& parameter);
    // Reads a procedure's parameters; runs on the run's thread or on the one reading ahead.
    ProcedureParams readParams(const QString& procedure);
    // The parameters of the procedures whose names lie between low and high, by procedure;
    // a procedure without parameters has no entry. The same threads.
    QHash<QString, ProcedureParams> readParamsRange(const QString& low, const QString& high);

    // Names asked for from now on are of that schema (Firebird 6; empty: no schemas).
    void useSchema(const QString& schema) {
        m_schema = schema;
        m_paramsValid = false;
    }

private:
    ProcedureParams paramsOf(const QueryResult& result, const std::vector<size_t>& rows,
                             bool fb3) const;

    FirebirdConnection& m_db;
    CatalogueProbe& m_catalogue;
    bool m_paramsValid = false;
    QString m_schema;
    QString m_paramsProcedure;
    QHash<QString, std::optional<QString>> m_paramDescriptions;
};

}  // namespace velloran::catalog
