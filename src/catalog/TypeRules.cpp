#include "catalog/TypeRules.h"

#include "catalog/FieldTypes.h"

namespace velloran::catalog {

namespace {

constexpr int kNoneCharsetId = 0;
constexpr int kOctetsCharsetId = 1;
constexpr int kUnicodeFssCharsetId = 3;

// SMALLINT and INTEGER: exact, or scaled with up to four decimals, or more.
DataType ScaledSmallType(int scale, DataType exact) {
    if (scale >= 0) return exact;
    return scale >= -4 ? dtBCD : dtFmtBCD;
}

DataType StringType(int charsetId) {
    switch (charsetId) {
        case kNoneCharsetId:
            return dtAnsiString;
        case kOctetsCharsetId:
            return dtByteString;
        case kUnicodeFssCharsetId:
        case kUtf8CharsetId:
            return dtWideString;
        default:
            return dtAnsiString;
    }
}

// An INT128 column declared NUMERIC or DECIMAL (precision 19 to 38) records how in its
// sub type; a plain INT128 has neither sub type nor scale.
bool IsDeclaredExact(const TypeFacts& field) {
    return field.subType == kSubTypeNumeric || field.subType == kSubTypeDecimal || field.scale < 0;
}

bool IsUnicodeConnection(const QString& charset) {
    return charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0 ||
           charset.compare(QLatin1String("UNICODE_FSS"), Qt::CaseInsensitive) == 0;
}

}  // namespace

DataType DataTypeOf(const TypeFacts& field, const QString& connectionCharset) {
    switch (field.fieldType) {
        case kFieldSmallint:
            return ScaledSmallType(field.scale, dtInt16);
        case kFieldInteger:
            return ScaledSmallType(field.scale, dtInt32);
        case kFieldQuad:
        case kFieldInt64:
            return field.scale >= 0 ? dtInt64 : dtFmtBCD;
        case kFieldFloat:
            return dtSingle;
        case kFieldDFloat:
        case kFieldDouble:
            return dtDouble;
        case kFieldDate:
            return dtDate;
        case kFieldTime:
            return dtTime;
        case kFieldChar:
        case kFieldVarchar:
        case kFieldCstring:
            return StringType(field.charsetId);
        case kFieldBooleanInterBase:
        case kFieldBoolean:
            return dtBoolean;
        case kFieldTimestamp:
        case kFieldTimestampTz:
            return dtDateTimeStamp;
        case kFieldTimeTz:
            return dtTime;
        // Wider than any Pascal type: read as double like the other NUMERIC/DECIMAL
        // types, but with the type text left as it is (it carries its own precision).
        case kFieldDecFloat16:
        case kFieldDecFloat34:
            return dtExtended;
        // Declared NUMERIC/DECIMAL: an exact type with a scale, like the narrower ones.
        case kFieldInt128:
            return IsDeclaredExact(field) ? dtBCD : dtExtended;
        case kFieldBlobId:
            return dtBlob;
        case kFieldBlob:
            if (field.subType != kSubTypeText) return dtBlob;
            return IsUnicodeConnection(connectionCharset) ? dtWideMemo : dtMemo;
        default:
            return dtUnknown;
    }
}

void CatalogueNames::fill(TypeFacts& type) const {
    if (!known) return;
    type.binaryTypes = type.binaryTypes || binaryTypes;
    // Only text types carry a character set: the others have none (a NULL id, read as 0).
    const bool text = type.fieldType == 14 || type.fieldType == 37 || type.fieldType == 40 ||
                      (type.fieldType == 261 && type.subType == 1);
    if (!text || !type.charsetName.isEmpty()) return;
    type.charsetName = charsets.value(type.charsetId);
    type.databaseCharset = type.charsetName.isEmpty() || type.charsetName == databaseCharset;
    if (type.collationId != 0)
        type.collationName =
            collations.value((qint64(type.charsetId) << 16) | qint64(type.collationId));
}

}  // namespace velloran::catalog
