#pragma once

// Row mapping shared by the catalogue readers: column values by alias, names
// without CHAR padding, descriptions as stored.

#include "catalog/CatalogText.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/TypeRules.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace velloran::catalog {

inline int IntOf(const QueryResult& result, size_t row, const char* column) {
    return static_cast<int>(result.integer(row, QLatin1String(column)));
}

// A name from its value: UNION results and stored names are VARCHAR, which keeps the
// blanks of the CHAR names they took in (a stored name comes with all of them, some 60
// bytes a name). They go before the bytes are decoded, at once.
inline QString NameFrom(const QVariant& value, bool storedBytesAsLatin1) {
    if (value.typeId() == QMetaType::QByteArray) {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        qsizetype size = bytes->size();
        while (size > 0 && bytes->at(size - 1) == ' ') --size;
        return StoredText(QByteArrayView(bytes->constData(), size), storedBytesAsLatin1);
    }
    QString name = value.toString();
    qsizetype size = name.size();
    while (size > 0 && name.at(size - 1) == QLatin1Char(' ')) --size;
    name.truncate(size);
    return name;
}

inline QString NameOf(const QueryResult& result, size_t row, const char* column) {
    return NameFrom(result.value(row, QLatin1String(column)), result.storedBytesAsLatin1);
}

// The value in a column found beforehand (columnIndex, -1 when absent): a large run maps
// some 100,000 column rows, and finding the column by name for each value cost more than
// the value.
inline const QVariant& ValueIn(const QueryResult& result, size_t row, int column) {
    static const QVariant kNone;
    return column < 0 ? kNone : result.rows[row][static_cast<size_t>(column)];
}

inline int IntIn(const QueryResult& result, size_t row, int column) {
    const QVariant& value = ValueIn(result, row, column);
    return value.isValid() ? static_cast<int>(value.toLongLong()) : 0;
}

// Catalogue texts come as their stored bytes (see CatalogText.h) or, from older
// queries, as text; either way as stored, line breaks and all.
inline std::optional<QString> DescriptionOf(const QVariant& value,
                                            const QString& connectionCharset) {
    if (!value.isValid()) return std::nullopt;
    return value.typeId() == QMetaType::QByteArray
               ? DecodeCatalogueText(value.toByteArray(), connectionCharset)
               : value.toString();
}

// A catalogue text read as VELLORAN_CATALOG_TEXT's pair (or, by older queries, alone).
inline QVariant CatalogTextOf(const QueryResult& result, size_t row, const QString& column) {
    const QVariant text = result.value(row, column + QLatin1String("_TEXT"));
    return text.isValid() ? text : result.value(row, column);
}

// The same for a pair whose names are written in the code.
inline QVariant CatalogTextOf(const QueryResult& result, size_t row, QLatin1StringView column,
                              QLatin1StringView textColumn) {
    const QVariant text = result.value(row, textColumn);
    return text.isValid() ? text : result.value(row, column);
}

// The description in the first row of result (VELLORAN_CATALOG_TEXT's pair or, by older
// queries, alone); nullopt when there is no row.
inline std::optional<QString> FirstDescription(const QueryResult& result,
                                               const QString& connectionCharset) {
    if (result.isEmpty()) return std::nullopt;
    return DescriptionOf(CatalogTextOf(result, 0, QStringLiteral("DESCRIPTION")),
                         connectionCharset);
}

// A catalogue source read as VELLORAN_SOURCE_TEXT's pair; empty when there is none.
inline QString SourceTextOf(const QueryResult& result, size_t row, QLatin1StringView column,
                            QLatin1StringView textColumn) {
    const QVariant value = CatalogTextOf(result, row, column, textColumn);
    return value.isValid() ? StoredText(value.toByteArray(), result.storedBytesAsLatin1)
                           : QString();
}

// The type facts of a member, read in the statement that reads the member. FIELD names a
// function-like macro giving an RDB$FIELDS column (or what stands for it) of the member,
// f the member's RDB$FIELDS row, collation its collation id. The names of character set and
// collation, the array bounds and the two server facts come in subqueries: the bounds as
// "dimension:lower:upper" items, the server facts invariant, so read once a statement.
#define VELLORAN_TYPE_FACTS(FIELD, collation) \
    " " FIELD("RDB$FIELD_TYPE") " as FIELD_TYPE, " FIELD("RDB$FIELD_SUB_TYPE") " as SUB_TYPE," \
    " " FIELD("RDB$FIELD_SCALE") " as SCALE, " FIELD("RDB$FIELD_PRECISION") " as FIELD_PRECISION," \
    " " FIELD("RDB$FIELD_LENGTH") " as FIELD_LENGTH,"                                          \
    " " FIELD("RDB$CHARACTER_LENGTH") " as FIELD_CHAR_LENGTH,"                                 \
    " " FIELD("RDB$CHARACTER_SET_ID") " as CHARSET_ID, " collation " as COLLATION_ID,"         \
    " f.RDB$SEGMENT_LENGTH as SEGMENT_LENGTH,"                                                 \
    " case when f.RDB$DIMENSIONS > 0 then (select cast(list(fd.RDB$DIMENSION || ':'"           \
    " || fd.RDB$LOWER_BOUND || ':' || fd.RDB$UPPER_BOUND) as varchar(1000) character set OCTETS)" \
    " from RDB$FIELD_DIMENSIONS fd where fd.RDB$FIELD_NAME = f.RDB$FIELD_NAME) end"            \
    " as DIMENSIONS,"                                                                          \
    " " VELLORAN_SOURCE_TEXT("f.RDB$COMPUTED_SOURCE", "COMPUTED_SOURCE")
// The member's own RDB$FIELDS row (as f).
#define VELLORAN_FIELD_OF(column) "f." column

// Where the type facts' columns are in a result.
struct FieldColumns {
    explicit FieldColumns(const QueryResult& result)
        : fieldType(result.columnIndex(QLatin1String("FIELD_TYPE"))),
          subType(result.columnIndex(QLatin1String("SUB_TYPE"))),
          scale(result.columnIndex(QLatin1String("SCALE"))),
          precision(result.columnIndex(QLatin1String("FIELD_PRECISION"))),
          length(result.columnIndex(QLatin1String("FIELD_LENGTH"))),
          charLength(result.columnIndex(QLatin1String("FIELD_CHAR_LENGTH"))),
          charsetId(result.columnIndex(QLatin1String("CHARSET_ID"))),
          collationId(result.columnIndex(QLatin1String("COLLATION_ID"))),
          segmentLength(result.columnIndex(QLatin1String("SEGMENT_LENGTH"))),
          dimensions(result.columnIndex(QLatin1String("DIMENSIONS"))),
          computed(result.columnIndex(QLatin1String("COMPUTED_SOURCE"))),
          computedText(result.columnIndex(QLatin1String("COMPUTED_SOURCE_TEXT"))),
          identityType(result.columnIndex(QLatin1String("IDENTITY_TYPE"))),
          identityGenerator(result.columnIndex(QLatin1String("IDENTITY_GENERATOR"))),
          source(result.columnIndex(QLatin1String("FIELD_SOURCE"))) {}
    int fieldType, subType, scale, precision, length, charLength, charsetId, collationId;
    int segmentLength, dimensions;
    int computed, computedText, identityType, identityGenerator, source;
};

// Array bounds from DIMENSIONS' "dimension:lower:upper" items, put in dimension order (LIST
// keeps no order).
inline std::vector<ArrayBounds> BoundsOf(const QVariant& value) {
    std::vector<std::pair<int, ArrayBounds>> items;
    if (!value.isValid()) return {};
    const QString text = value.typeId() == QMetaType::QByteArray
                             ? QString::fromLatin1(value.toByteArray())
                             : value.toString();
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() != 3) continue;
        items.push_back({parts[0].toInt(), {parts[1].toInt(), parts[2].toInt()}});
    }
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ArrayBounds> bounds;
    for (const auto& item : items) bounds.push_back(item.second);
    return bounds;
}

// The type facts of a row read with VELLORAN_TYPE_FACTS (or, by older statements, a part).
inline TypeFacts TypeFactsOf(const QueryResult& result, size_t row, const FieldColumns& columns) {
    const bool latin1 = result.storedBytesAsLatin1;
    TypeFacts field;
    field.fieldType = IntIn(result, row, columns.fieldType);
    field.subType = IntIn(result, row, columns.subType);
    field.scale = IntIn(result, row, columns.scale);
    field.precision = IntIn(result, row, columns.precision);
    field.length = IntIn(result, row, columns.length);
    field.charLength = IntIn(result, row, columns.charLength);
    field.charsetId = IntIn(result, row, columns.charsetId);
    field.collationId = IntIn(result, row, columns.collationId);
    field.segmentLength = IntIn(result, row, columns.segmentLength);
    field.dimensions = BoundsOf(ValueIn(result, row, columns.dimensions));
    const QVariant& text = ValueIn(result, row, columns.computedText);
    const QVariant& source = text.isValid() ? text : ValueIn(result, row, columns.computed);
    if (source.isValid()) field.computedSource = StoredText(source.toByteArray(), latin1);
    const QVariant& identity = ValueIn(result, row, columns.identityType);
    field.identityType = identity.isValid() ? identity.toInt() : -1;
    if (field.identityType >= 0)
        field.identityGenerator = NameFrom(ValueIn(result, row, columns.identityGenerator), latin1);
    field.domainName = NameFrom(ValueIn(result, row, columns.source), latin1);
    return field;
}

inline TypeFacts TypeFactsOf(const QueryResult& result, size_t row) {
    return TypeFactsOf(result, row, FieldColumns(result));
}

}  // namespace velloran::catalog
