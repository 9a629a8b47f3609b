#pragma once

#include <QString>

namespace velloran::catalog {

// The data type ordinals the generators test (a subset is named; values are fixed).
enum DataType {
    dtUnknown = 0,
    dtBoolean = 1,
    dtSByte = 2,
    dtInt16 = 3,
    dtInt32 = 4,
    dtInt64 = 5,
    dtByte = 6,
    dtUInt16 = 7,
    dtUInt32 = 8,
    dtUInt64 = 9,
    dtSingle = 10,
    dtDouble = 11,
    dtExtended = 12,
    dtCurrency = 13,
    dtBCD = 14,
    dtFmtBCD = 15,
    dtDateTime = 16,
    dtTime = 17,
    dtDate = 18,
    dtDateTimeStamp = 19,
    dtAnsiString = 23,
    dtWideString = 24,
    dtByteString = 25,
    dtBlob = 26,
    dtMemo = 27,
    dtWideMemo = 28,
    dtObject = 40
};

// Attribute bit of a column that allows NULL by its own definition.
constexpr int caAllowNull = 2;

// Parameter kinds.
enum ParamType { ptUnknown = 0, ptInput = 1, ptOutput = 2, ptInputOutput = 3, ptResult = 4 };

// FieldInfo is what the rules need of a column's or parameter's domain (its RDB$FIELDS row).
struct FieldInfo {
    int fieldType = 0;
    int subType = 0;
    int scale = 0;  // RDB$FIELD_SCALE, zero or negative
    int charsetId = 0;
    QString domainName;     // RDB$FIELD_SOURCE
    int identityType = -1;  // RDB$IDENTITY_TYPE, -1 when null (columns only)
};

// Firebird's character set id of UTF8.
constexpr int kUtf8CharsetId = 4;

// DataTypeOf: the data type rules (BOOL domain names, stored type and scale,
// character set, text BLOB over a UTF8/UNICODE_FSS connection).
DataType DataTypeOf(const FieldInfo& field, const QString& connectionCharset);

// TypeNameOf: the type name rules; the identity suffix only when forColumn.
QString TypeNameOf(const FieldInfo& field, bool forColumn);

}  // namespace velloran::catalog
