#pragma once

// Row mapping shared by the catalogue readers: column values by alias, names
// without CHAR padding, descriptions with their line breaks as markup.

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

// UNION results and stored names are VARCHAR, which keeps the blanks of the CHAR names
// they took in.
inline QString NameOf(const QueryResult& result, size_t row, const char* column) {
    const QVariant value = result.value(row, QLatin1String(column));
    QString name = value.typeId() == QMetaType::QByteArray
                       ? StoredText(value.toByteArray(), result.storedBytesAsLatin1)
                       : value.toString();
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    return name;
}

// Catalogue texts come as their stored bytes (see CatalogText.h) or, from older
// queries, as text; either way with every line break as the markup.
inline std::optional<QString> DescriptionOf(const QVariant& value,
                                            const QString& connectionCharset) {
    if (!value.isValid()) return std::nullopt;
    return LineBreaksToMarkup(value.typeId() == QMetaType::QByteArray
                                  ? DecodeCatalogueText(value.toByteArray(), connectionCharset)
                                  : value.toString());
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

// A catalogue source read as VELLORAN_SOURCE_TEXT's pair; empty when there is none.
inline QString SourceTextOf(const QueryResult& result, size_t row, QLatin1StringView column,
                            QLatin1StringView textColumn) {
    const QVariant value = CatalogTextOf(result, row, column, textColumn);
    return value.isValid() ? StoredText(value.toByteArray(), result.storedBytesAsLatin1)
                           : QString();
}

// The domain facts the type rules need, from the common column aliases.
inline FieldInfo FieldInfoOf(const QueryResult& result, size_t row) {
    FieldInfo field;
    field.fieldType = IntOf(result, row, "FIELD_TYPE");
    field.subType = IntOf(result, row, "SUB_TYPE");
    field.scale = IntOf(result, row, "SCALE");
    field.charsetId = IntOf(result, row, "CHARSET_ID");
    field.domainName = NameOf(result, row, "FIELD_SOURCE");
    return field;
}

}  // namespace velloran::catalog
