#pragma once

// Row mapping shared by the catalogue readers: column values by alias, names
// without CHAR padding, descriptions as stored.

#include "catalog/CatalogText.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/TypeRules.h"

#include <QString>
#include <QVariant>
#include <optional>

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

// Where the common column aliases of the domain facts are in a result.
struct FieldColumns {
    explicit FieldColumns(const QueryResult& result)
        : fieldType(result.columnIndex(QLatin1String("FIELD_TYPE"))),
          subType(result.columnIndex(QLatin1String("SUB_TYPE"))),
          scale(result.columnIndex(QLatin1String("SCALE"))),
          charsetId(result.columnIndex(QLatin1String("CHARSET_ID"))),
          source(result.columnIndex(QLatin1String("FIELD_SOURCE"))) {}
    int fieldType, subType, scale, charsetId, source;
};

// The domain facts the type rules need.
inline FieldInfo FieldInfoOf(const QueryResult& result, size_t row, const FieldColumns& columns) {
    FieldInfo field;
    field.fieldType = IntIn(result, row, columns.fieldType);
    field.subType = IntIn(result, row, columns.subType);
    field.scale = IntIn(result, row, columns.scale);
    field.charsetId = IntIn(result, row, columns.charsetId);
    field.domainName = NameFrom(ValueIn(result, row, columns.source), result.storedBytesAsLatin1);
    return field;
}

inline FieldInfo FieldInfoOf(const QueryResult& result, size_t row) {
    return FieldInfoOf(result, row, FieldColumns(result));
}

}  // namespace velloran::catalog
