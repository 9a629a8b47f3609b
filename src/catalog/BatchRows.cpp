/*
 * Helpers shared by the statements that read many catalogue objects at once: filling the fixed IN
 * list, bounding a name range, filtering names, comparing rows and listing rows. CatalogueProbe
 * answers which system columns the connected catalogue has; each answer is queried once, on first
 * need, and cached in its optional member (m_level for Firebird 3, starting at Detect). firebird3
 * and partialIndices share one statement when both are unknown, so calling either first settles
 * the other. settle asks in that order before threads reading ahead rely on the cached answers.
 */
#include "catalog/BatchRows.h"

#include "catalog/FirebirdError.h"
#include "catalog/ObjectCatalog.h"

#include <QSet>

namespace velloran::catalog {

namespace {

// Whether the catalogue has Firebird 3's tables and columns (packages, stored
// functions, identity columns).
constexpr const char* kFirebird3ProbeSql =
    "select count(*) as FOUND from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = 'RDB$RELATION_FIELDS' and RDB$FIELD_NAME = 'RDB$IDENTITY_TYPE'";

// Whether indices may have a condition: Firebird 5 added partial indices.
// Both at once, where neither is known yet: over a server each statement costs round trips.
constexpr const char* kBothProbesSql =
    "select (select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
    "'RDB$RELATION_FIELDS' and RDB$FIELD_NAME = 'RDB$IDENTITY_TYPE') as FIREBIRD3,"
    " (select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'RDB$INDICES'"
    " and RDB$FIELD_NAME = 'RDB$CONDITION_SOURCE') as PARTIAL from RDB$DATABASE";

constexpr const char* kPartialIndicesProbeSql =
    "select count(*) as FOUND from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = 'RDB$INDICES' and RDB$FIELD_NAME = 'RDB$CONDITION_SOURCE'";

// Whether objects carry SQL SECURITY: Firebird 4 added it.
constexpr const char* kSqlSecurityProbeSql =
    "select count(*) as FOUND from RDB$RELATION_FIELDS "
    "where RDB$RELATION_NAME = 'RDB$RELATIONS' and RDB$FIELD_NAME = 'RDB$SQL_SECURITY'";

// The server's version, "5.0.4": the parser's reserved words are the server's, whatever
// structure the database has.
constexpr const char* kEngineVersionSql =
    "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') as VERSION from RDB$DATABASE";

// Firebird 5 lists its keywords.
constexpr const char* kReservedWordsSql =
    "select trim(RDB$KEYWORD_NAME) as WORD from RDB$KEYWORDS where RDB$KEYWORD_RESERVED";

}  // namespace

QStringList InList(const QStringList& names, qsizetype from) {
    // Needs at least one name from from on, or back() has nothing to repeat. E.g. 40 names, from
    // 32: names 32 to 39, then 24 copies of name 39 fill the 32 marks.
    QStringList list = names.mid(from, kInListNames);
    while (list.size() < kInListNames) list << list.back();
    return list;
}

QStringList NameBounds(const QStringList& names) {
    // One pass keeps the lowest and highest so far; names must not be empty, as front() is read
    // first.
    QString low = names.front();
    QString high = names.front();
    for (const QString& name : names) {
        if (CompareCatalogNames(name, low) < 0) low = name;
        if (CompareCatalogNames(name, high) > 0) high = name;
    }
    return {low, high};
}

QStringList StoredNames(const QStringList& names) {
    QStringList stored;
    QSet<QString> seen;
    for (const QString& name : names) {
        // First occurrences keep their order; empty names and names ending in a space are left
        // out.
        if (!name.isEmpty() && !name.endsWith(QLatin1Char(' ')) && !seen.contains(name)) {
            stored << name;
            seen.insert(name);
        }
    }
    return stored;
}

int CompareNullableInts(const QueryResult& result, size_t a, size_t b, const char* name) {
    const QLatin1String column(name);
    const QVariant x = result.value(a, column);
    const QVariant y = result.value(b, column);
    // A NULL (invalid QVariant) sorts first: NULL against 5 gives 0 - 1 = -1, and two NULLs
    // compare equal.
    if (!x.isValid() || !y.isValid()) return int(x.isValid()) - int(y.isValid());
    const qint64 i = x.toLongLong();
    const qint64 j = y.toLongLong();
    return i < j ? -1 : (i > j ? 1 : 0);
}

int CompareNames(const QueryResult& result, size_t a, size_t b, const char* column) {
    return CompareCatalogNames(NameOf(result, a, column), NameOf(result, b, column));
}

std::vector<size_t> AllRows(const QueryResult& result) {
    std::vector<size_t> rows(result.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
    return rows;
}

bool CatalogueProbe::firebird3() {
    // With both answers unknown, one statement settles both; it sets m_level, so the single probe
    // below is skipped.
    if (m_level == CatalogueLevel::Detect && !m_partialIndices) {
        const QueryResult probe = m_db.query(QLatin1String(kBothProbesSql));
        // An empty result counts as no Firebird 3 catalogue.
        m_level = !probe.isEmpty() && probe.integer(0, QStringLiteral("FIREBIRD3")) > 0
                      ? CatalogueLevel::Firebird3
                      : CatalogueLevel::Legacy;
        m_partialIndices = !probe.isEmpty() && probe.integer(0, QStringLiteral("PARTIAL")) > 0;
    }
    // Still Detect here only when the partial-index answer was already known.
    if (m_level == CatalogueLevel::Detect) {
        const QueryResult probe = m_db.query(QLatin1String(kFirebird3ProbeSql));
        m_level = !probe.isEmpty() && probe.integer(0, QStringLiteral("FOUND")) > 0
                      ? CatalogueLevel::Firebird3
                      : CatalogueLevel::Legacy;
    }
    return m_level == CatalogueLevel::Firebird3;
}

bool CatalogueProbe::schemas() {
    if (!m_schemas) m_schemas = UsesSchemas(m_db);
    return *m_schemas;
}

bool CatalogueProbe::partialIndices() {
    // A level given as known at construction makes firebird3 return without a query, so the own
    // probe below runs instead.
    if (!m_partialIndices && m_level == CatalogueLevel::Detect) firebird3();
    if (!m_partialIndices) {
        const QueryResult probe = m_db.query(QLatin1String(kPartialIndicesProbeSql));
        m_partialIndices = !probe.isEmpty() && probe.integer(0, QStringLiteral("FOUND")) > 0;
    }
    return *m_partialIndices;
}

bool CatalogueProbe::sqlSecurity() {
    if (!m_sqlSecurity) {
        const QueryResult probe = m_db.query(QLatin1String(kSqlSecurityProbeSql));
        m_sqlSecurity = !probe.isEmpty() && probe.integer(0, QStringLiteral("FOUND")) > 0;
    }
    return *m_sqlSecurity;
}

const ReservedWords& CatalogueProbe::reservedWords() {
    if (m_reservedWords) return *m_reservedWords;
    int major = 0;
    try {
        const QueryResult version = m_db.query(QLatin1String(kEngineVersionSql));
        if (!version.isEmpty())
            major = version.text(0, QStringLiteral("VERSION")).section('.', 0, 0).toInt();
    } catch (const FirebirdError&) {
        // A server before Firebird 2.1 knows no ENGINE_VERSION: Firebird 3's words serve it.
    }
    // Major 0 (no version read) and 3 take Firebird 3's words; 4 takes Firebird 4's.
    m_reservedWords = major >= 4 ? ReservedWords::firebird4() : ReservedWords::firebird3();
    if (major >= 5) {
        const QueryResult words = m_db.query(QLatin1String(kReservedWordsSql));
        QStringList list;
        for (size_t r = 0; r < words.rows.size(); ++r)
            list << words.text(r, QStringLiteral("WORD"));
        // An empty keyword list keeps Firebird 4's words.
        if (!list.isEmpty()) m_reservedWords = ReservedWords(list);
    }
    return *m_reservedWords;
}

void CatalogueProbe::settle() {
    // firebird3 comes first so that, with both unknown, the shared statement answers
    // partialIndices too.
    firebird3();
    partialIndices();
    sqlSecurity();
    reservedWords();
}

}  // namespace velloran::catalog
