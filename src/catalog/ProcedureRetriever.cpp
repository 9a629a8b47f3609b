#include "catalog/ProcedureRetriever.h"

#include "catalog/BatchRows.h"
#include "catalog/CatalogText.h"
#include "catalog/RowMapping.h"

#include <numeric>

namespace velloran::catalog {

namespace {

// Parameters of the procedure outside packages, with their descriptions. A stored function
// of the same name is another object with its own arguments (read with the functions), so
// none of them come here. The range form gives each row its procedure's name as OWNER_NAME.
#define VELLORAN_PARAMS(owner, filter) VELLORAN_PARAMS_OF(owner, "", filter)
#define VELLORAN_PARAMS_OF(owner, domainSchema, filter) \
    "select " owner "p.RDB$PARAMETER_NAME as PARAM_NAME,"                                 \
    " p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,"                                            \
    " p.RDB$PARAMETER_NUMBER as PARAM_POSITION,"                                          \
    " p.RDB$FIELD_SOURCE as FIELD_SOURCE,"                                                \
    VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF, "coalesce(p.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") "," \
    " " VELLORAN_CATALOG_TEXT("p.RDB$DESCRIPTION", "DESCRIPTION")                         \
    " from RDB$PROCEDURE_PARAMETERS p"                                                    \
    " left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE" domainSchema       \
    " where p.RDB$PROCEDURE_NAME" filter " and p.RDB$PACKAGE_NAME is null"
constexpr const char* kParamsSql = VELLORAN_PARAMS("", " = ?") " order by 2, 3";
// In a schema (Firebird 6), whose parameters may take domains of other schemas.
constexpr const char* kParamsSchemaSql =
    VELLORAN_PARAMS_OF("", " and f.RDB$SCHEMA_NAME = p.RDB$FIELD_SOURCE_SCHEMA_NAME",
                       " = ?") " and p.RDB$SCHEMA_NAME = ? order by 2, 3";
// For the procedures whose names lie between two names. An IN list of names cost the engine
// more than a statement per procedure.
constexpr const char* kParamsRangeSql = VELLORAN_PARAMS(
    VELLORAN_STORED_NAME("p.RDB$PROCEDURE_NAME", "OWNER_NAME") ", ", VELLORAN_RANGE);

// Before Firebird 3: no packages and no stored functions.
constexpr const char* kParamsLegacySql =
    "select p.RDB$PARAMETER_NAME as PARAM_NAME, p.RDB$PARAMETER_TYPE + 1 as PARAM_TYPE,"
    " p.RDB$PARAMETER_NUMBER as PARAM_POSITION, p.RDB$FIELD_SOURCE as "
    "FIELD_SOURCE," VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF,
                                        "coalesce(p.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") R"(
from RDB$PROCEDURE_PARAMETERS p
left join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE
where p.RDB$PROCEDURE_NAME = ?
order by 2, 3)";

// The procedure of that name outside packages, as the parameter rows list it.
constexpr const char* kParameterDescriptionSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION")
    " from RDB$PROCEDURE_PARAMETERS "
    "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_NAME = ? and RDB$PACKAGE_NAME is null";

constexpr const char* kParameterDescriptionSchemaSql =
    "select " VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION")
    " from RDB$PROCEDURE_PARAMETERS "
    "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_NAME = ? and RDB$PACKAGE_NAME is null"
    " and RDB$SCHEMA_NAME = ?";
constexpr const char* kParameterDescriptionLegacySql =
    "select RDB$DESCRIPTION as DESCRIPTION from RDB$PROCEDURE_PARAMETERS "
    "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_NAME = ?";

// kParamsSql's order: "order by 2, 3".
bool ParamRowBefore(const QueryResult& result, size_t a, size_t b) {
    if (const int c = CompareNullableInts(result, a, b, "PARAM_TYPE")) return c < 0;
    return CompareNullableInts(result, a, b, "PARAM_POSITION") < 0;
}

}  // namespace

std::vector<ParamRow> ProcedureRetriever::procedureParams(const QString& procedure,
                                                          std::optional<ProcedureParams> ahead) {
    m_paramsValid = false;
    ProcedureParams params = ahead ? std::move(*ahead) : readParams(procedure);
    m_paramsValid = params.described;
    m_paramsProcedure = procedure;
    m_paramDescriptions = std::move(params.descriptions);
    return std::move(params.rows);
}

std::optional<QString> ProcedureRetriever::parameterDescription(const QString& procedure,
                                                                const QString& parameter) {
    if (m_paramsValid && procedure == m_paramsProcedure) {
        const auto it = m_paramDescriptions.constFind(parameter);
        if (it != m_paramDescriptions.constEnd()) return it.value();
    }
    if (!m_schema.isEmpty()) {
        return FirstDescription(m_db.query(QLatin1String(kParameterDescriptionSchemaSql),
                                           {procedure, parameter, m_schema}),
                                m_db.params().charset);
    }
    const char* sql =
        m_catalogue.firebird3() ? kParameterDescriptionSql : kParameterDescriptionLegacySql;
    return FirstDescription(m_db.query(QLatin1String(sql), {procedure, parameter}),
                            m_db.params().charset);
}

ProcedureParams ProcedureRetriever::readParams(const QString& procedure) {
    const bool fb3 = m_catalogue.firebird3();
    const QueryResult result =
        !m_schema.isEmpty() ? m_db.query(QLatin1String(kParamsSchemaSql), {procedure, m_schema})
        : fb3               ? m_db.query(QLatin1String(kParamsSql), {procedure})
                            : m_db.query(QLatin1String(kParamsLegacySql), {procedure});
    std::vector<size_t> rows(result.rows.size());
    std::iota(rows.begin(), rows.end(), size_t(0));
    return paramsOf(result, rows, fb3);
}

QHash<QString, ProcedureParams> ProcedureRetriever::readParamsRange(const QString& low,
                                                                    const QString& high) {
    const auto result = std::make_shared<const QueryResult>(
        m_db.queryBorrowing(QLatin1String(kParamsRangeSql), {low, high}));
    QHash<QString, ProcedureParams> found;
    TakeRows(result, ParamRowBefore, "OWNER_NAME",
             [this, &found](const QString& procedure, const RowsOf& rows) {
                 found.insert(procedure, Map(rows, [this](const QueryResult& r,
                                                          const std::vector<size_t>& of) {
                                  return paramsOf(r, of, true);
                              }));
             });
    return found;
}

// Maps rows of kParamsSql (fb3) or kParamsLegacySql, all of one procedure, in order.
ProcedureParams ProcedureRetriever::paramsOf(const QueryResult& result,
                                             const std::vector<size_t>& rows, bool fb3) const {
    const QString charset = m_db.params().charset;
    ProcedureParams params;
    for (const size_t r : rows) {
        // The descriptions parameterDescription reads (the legacy query brings none: there
        // each parameter is asked for).
        if (fb3) {
            params.descriptions.insert(
                NameOf(result, r, "PARAM_NAME"),
                DescriptionOf(CatalogTextOf(result, r, QLatin1String("DESCRIPTION"),
                                            QLatin1String("DESCRIPTION_TEXT")),
                              charset));
        }
        ParamRow row;
        row.type = TypeFactsOf(result, r);
        row.name = NameOf(result, r, "PARAM_NAME");
        row.paramType = IntOf(result, r, "PARAM_TYPE");
        row.dataType = DataTypeOf(row.type, charset);
        params.rows.push_back(row);
    }
    params.described = fb3;
    return params;
}

}  // namespace velloran::catalog
