#pragma once

// What the retrievers share to read many objects in one statement: the IN list and range
// filters, the rows of one object among a statement's, and the catalogue level.

#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/RowMapping.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// An IN list of kInListNames names.
#define VELLORAN_IN_LIST                                                                       \
    " in (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?," \
    " ?, ?, ?, ?)"
// The names between two names, bounds included.
#define VELLORAN_RANGE " between ? and ?"

namespace velloran::catalog {

// How many names one IN list takes.
constexpr int kInListNames = 32;

constexpr int CountMarks(const char* text) {
    int marks = 0;
    for (; *text; ++text) marks += *text == '?';
    return marks;
}
static_assert(CountMarks(VELLORAN_IN_LIST) == kInListNames);

// The IN list of the names from from on: one statement text for every list, so a short
// one repeats its last name.
QStringList InList(const QStringList& names, qsizetype from);

// The lowest and the highest of names (one at least) in the catalogue's order: the bounds of
// a statement over their range.
QStringList NameBounds(const QStringList& names);

// The names as the catalogue can store them, each once: the server would match "T " to
// T, so such a name is left to the statement of its own.
QStringList StoredNames(const QStringList& names);

// Compares a nullable integer column of two rows as an ascending ORDER BY does: NULL first.
int CompareNullableInts(const QueryResult& result, size_t a, size_t b, const char* name);
// Compares a name column of two rows as the catalogue orders its names.
int CompareNames(const QueryResult& result, size_t a, size_t b, const char* column);

// Whether row a comes before row b in the order of an object's own statement.
using RowOrder = bool (*)(const QueryResult&, size_t, size_t);
inline bool NoOrder(const QueryResult&, size_t, size_t) {
    return false;
}

// The rows of one statement that belong to one object, in the object's own statement's
// order; none when result is null.
struct RowsOf {
    std::shared_ptr<const QueryResult> result;
    std::vector<size_t> rows;  // as read: Map puts them in order
    RowOrder before = NoOrder;
};

// The answer map gives for rows, or an empty one when the statement brought none.
template <typename MapRows>
auto Map(const RowsOf& rows, MapRows map) -> decltype(map(*rows.result, rows.rows)) {
    if (!rows.result) return {};
    // Ordered here, on the run's thread: the reading one has the statements to do.
    std::vector<size_t> ordered = rows.rows;
    const QueryResult& result = *rows.result;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&result, &rows](size_t a, size_t b) { return rows.before(result, a, b); });
    return map(result, ordered);
}

// Hands each object's rows of result (the object named in column key) to take, with the
// order Map puts them in.
template <typename Take>
void TakeRows(const std::shared_ptr<const QueryResult>& result, RowOrder before, const char* key,
              const Take& take) {
    QHash<QString, std::vector<size_t>> objects;
    // Rows mostly come object by object: a run of one object's rows takes its list once.
    const int keyColumn = result->columnIndex(QLatin1String(key));
    QVariant lastObject;
    std::vector<size_t>* rowsOfLast = nullptr;
    for (size_t r = 0; r < result->rows.size(); ++r) {
        const QVariant& object = result->rows[r][keyColumn];
        if (!rowsOfLast || object != lastObject) {
            rowsOfLast = &objects[NameOf(*result, r, key)];
            lastObject = object;
        }
        rowsOfLast->push_back(r);
    }
    for (auto it = objects.begin(); it != objects.end(); ++it)
        take(it.key(), RowsOf{result, std::move(it.value()), before});
}

// Every row of result, in the order read.
std::vector<size_t> AllRows(const QueryResult& result);

// Thrown at its next statement by a read ahead that no one will take.
struct Dropped {};

// CatalogueProbe tells which system tables a connection's catalogue has, asking the
// database once, on first need. Threads reading ahead only look at a level settled before.
class CatalogueProbe {
public:
    CatalogueProbe(FirebirdConnection& db, CatalogueLevel level) : m_db(db), m_level(level) {}
    // Whether the catalogue has Firebird 3's tables and columns.
    bool firebird3();
    // Whether indices may be partial (Firebird 5's RDB$INDICES.RDB$CONDITION_SOURCE).
    bool partialIndices();
    // Whether the database keeps user objects outside PUBLIC (UsesSchemas).
    bool schemas();
    // Whether objects and the database carry SQL SECURITY (Firebird 4's RDB$SQL_SECURITY).
    bool sqlSecurity();
    // The words the server refuses as bare names: its own list from Firebird 5 on, else its
    // version's.
    const ReservedWords& reservedWords();
    // Settles every answer above, so that threads reading ahead only look at them.
    void settle();

private:
    FirebirdConnection& m_db;
    CatalogueLevel m_level;
    std::optional<bool> m_partialIndices;
    std::optional<bool> m_schemas;
    std::optional<bool> m_sqlSecurity;
    std::optional<ReservedWords> m_reservedWords;
};

}  // namespace velloran::catalog
