#include "catalog/DomainRetriever.h"

#include "catalog/BatchRows.h"
#include "catalog/CatalogText.h"
#include "catalog/RowMapping.h"

namespace velloran::catalog {

namespace {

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

// A domain from a row of either statement.
DomainRow DomainRowOf(const QueryResult& result, size_t r) {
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

}  // namespace

DomainRow DomainRetriever::domain(const QString& name) {
    const auto ahead = m_domains.constFind(name);
    if (ahead != m_domains.constEnd()) return ahead.value();
    const QueryResult result = m_db.query(QLatin1String(kDomainSql), {name});
    return result.isEmpty() ? DomainRow() : DomainRowOf(result, 0);
}

void DomainRetriever::readAhead(const QStringList& domains) {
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

}  // namespace velloran::catalog
