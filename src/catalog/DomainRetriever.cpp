#include "catalog/DomainRetriever.h"

#include "catalog/BatchRows.h"
#include "catalog/CatalogText.h"
#include "catalog/RowMapping.h"

#include <QSet>

namespace velloran::catalog {

namespace {

// What a domain's section shows, read for kInListNames domains at once, or for one. The
// sources come inline: as blobs they cost the engine more than the rest of the statement.
#define VELLORAN_DOMAIN_SELECT \
    "select f.RDB$FIELD_NAME as FIELD_SOURCE,"                                          \
    VELLORAN_TYPE_FACTS(VELLORAN_FIELD_OF, "f.RDB$COLLATION_ID") ","                     \
    " " VELLORAN_SOURCE_TEXT("f.RDB$VALIDATION_SOURCE", "VALIDATION_SOURCE") ","        \
    " " VELLORAN_SOURCE_TEXT("f.RDB$DEFAULT_SOURCE", "DEFAULT_SOURCE") ","              \
    " f.RDB$NULL_FLAG as NULL_FLAG from RDB$FIELDS f where f.RDB$FIELD_NAME"
constexpr const char* kDomainSql = VELLORAN_DOMAIN_SELECT " = ?";
constexpr const char* kDomainSchemaSql = VELLORAN_DOMAIN_SELECT " = ? and f.RDB$SCHEMA_NAME = ?";
constexpr const char* kDomainFactsInListSql = VELLORAN_DOMAIN_SELECT VELLORAN_IN_LIST;
// Over a server, the domains between two names in one statement: the names from 'RDB$' to
// 'RDB%' (the columns' own domains, nearly all of RDB$FIELDS) are left out as the listing
// leaves them out.
constexpr const char* kDomainFactsRangeSql = VELLORAN_DOMAIN_SELECT VELLORAN_RANGE
    " and (f.RDB$FIELD_NAME < 'RDB$' or f.RDB$FIELD_NAME >= 'RDB%')";

// A domain from a row of either statement.
DomainRow DomainRowOf(const QueryResult& result, size_t r) {
    DomainRow row;
    row.found = true;
    row.type = TypeFactsOf(result, r);
    row.validationSource = SourceTextOf(result, r, QLatin1String("VALIDATION_SOURCE"),
                                        QLatin1String("VALIDATION_SOURCE_TEXT"));
    row.defaultSource = SourceTextOf(result, r, QLatin1String("DEFAULT_SOURCE"),
                                     QLatin1String("DEFAULT_SOURCE_TEXT"));
    row.nullFlag = IntOf(result, r, "NULL_FLAG");
    return row;
}

}  // namespace

DomainRow DomainRetriever::domain(const QString& name) {
    if (!m_schema.isEmpty()) {
        const QueryResult result = m_db.query(QLatin1String(kDomainSchemaSql), {name, m_schema});
        return result.isEmpty() ? DomainRow() : DomainRowOf(result, 0);
    }
    const auto ahead = m_domains.constFind(name);
    if (ahead != m_domains.constEnd()) return ahead.value();
    const QueryResult result = m_db.query(QLatin1String(kDomainSql), {name});
    return result.isEmpty() ? DomainRow() : DomainRowOf(result, 0);
}

void DomainRetriever::readAhead(const QStringList& domains) {
    m_domains.clear();
    const QStringList names = StoredNames(domains);
    QHash<QString, DomainRow> read;
    if (!m_db.params().server().isEmpty() && !names.isEmpty()) {
        const QStringList bounds = NameBounds(names);
        const QueryResult result =
            m_db.query(QLatin1String(kDomainFactsRangeSql), {bounds.front(), bounds.back()});
        const QSet<QString> named(names.cbegin(), names.cend());
        for (size_t r = 0; r < result.rows.size(); ++r) {
            QString name = NameOf(result, r, "FIELD_SOURCE");
            if (named.contains(name)) read.insert(std::move(name), DomainRowOf(result, r));
        }
        m_domains = std::move(read);
        return;
    }
    const QLatin1String sql(kDomainFactsInListSql);
    for (qsizetype from = 0; from < names.size(); from += kInListNames) {
        const QueryResult result = m_db.query(sql, InList(names, from));
        for (size_t r = 0; r < result.rows.size(); ++r)
            read.insert(NameOf(result, r, "FIELD_SOURCE"), DomainRowOf(result, r));
    }
    m_domains = std::move(read);
}

}  // namespace velloran::catalog
