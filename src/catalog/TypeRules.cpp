#include "catalog/TypeRules.h"

#include "catalog/FieldTypes.h"

namespace velloran::catalog {

namespace {

constexpr int kNoneCharsetId = 0;
constexpr int kOctetsCharsetId = 1;
constexpr int kUnicodeFssCharsetId = 3;

// The domain rule names boolean domains by the upper-case text "BOOL" in their name.
bool IsBooleanDomain(const FieldInfo& field) {
    return field.domainName.contains(QLatin1String("BOOL"), Qt::CaseSensitive);
}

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
bool IsDeclaredExact(const FieldInfo& field) {
    return field.subType == kSubTypeNumeric || field.subType == kSubTypeDecimal || field.scale < 0;
}

bool IsUnicodeConnection(const QString& charset) {
    return charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0 ||
           charset.compare(QLatin1String("UNICODE_FSS"), Qt::CaseInsensitive) == 0;
}

}  // namespace

DataType DataTypeOf(const FieldInfo& field, const QString& connectionCharset) {
    if (IsBooleanDomain(field)) return dtBoolean;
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
        // dtBCD: tables and procedures both show its precision and scale.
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

QString TypeNameOf(const FieldInfo& field, bool forColumn) {
    QString name;
    if (IsBooleanDomain(field)) {
        name = QStringLiteral("BOOLEAN");
    } else {
        const bool scaled = field.scale < 0;
        switch (field.fieldType) {
            case kFieldSmallint:
                name = scaled ? QStringLiteral("DECIMAL") : QStringLiteral("SMALLINT");
                break;
            case kFieldInteger:
                name = scaled ? QStringLiteral("DECIMAL") : QStringLiteral("INTEGER");
                break;
            case kFieldQuad:
                name = scaled ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
                break;
            case kFieldFloat:
                name = QStringLiteral("FLOAT");
                break;
            case kFieldDFloat:
            case kFieldDouble:
                name = QStringLiteral("DOUBLE PRECISION");
                break;
            case kFieldDate:
                name = QStringLiteral("DATE");
                break;
            case kFieldTime:
                name = QStringLiteral("TIME");
                break;
            case kFieldChar:
                name = QStringLiteral("CHAR");
                break;
            // Also for a BIGINT: the 64-bit type is named NUMERIC whatever its scale.
            case kFieldInt64:
                name = QStringLiteral("NUMERIC");
                break;
            case kFieldBooleanInterBase:
            case kFieldBoolean:
                name = QStringLiteral("BOOLEAN");
                break;
            case kFieldTimestamp:
                name = QStringLiteral("TIMESTAMP");
                break;
            case kFieldTimeTz:
                name = QStringLiteral("TIME WITH TIME ZONE");
                break;
            case kFieldTimestampTz:
                name = QStringLiteral("TIMESTAMP WITH TIME ZONE");
                break;
            case kFieldDecFloat16:
                name = QStringLiteral("DECFLOAT(16)");
                break;
            case kFieldDecFloat34:
                name = QStringLiteral("DECFLOAT(34)");
                break;
            case kFieldInt128:
                if (!IsDeclaredExact(field))
                    name = QStringLiteral("INT128");
                else
                    name = field.subType == kSubTypeDecimal ? QStringLiteral("DECIMAL")
                                                            : QStringLiteral("NUMERIC");
                break;
            case kFieldVarchar:
            case kFieldCstring:
                name = QStringLiteral("VARCHAR");
                break;
            case kFieldBlobId:
                name = QStringLiteral("BLOB");
                break;
            case kFieldBlob:
                name = QStringLiteral("BLOB SUB_TYPE %1").arg(field.subType);
                break;
            default:
                break;
        }
    }
    if (forColumn && field.identityType >= kIdentityByDefault)
        name += QLatin1String(" GENERATED BY DEFAULT AS IDENTITY");
    else if (forColumn && field.identityType == kIdentityAlways)
        name += QLatin1String(" GENERATED ALWAYS AS IDENTITY");
    return name;
}

}  // namespace velloran::catalog
