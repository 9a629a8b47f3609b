#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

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

// One dimension of an array type: RDB$FIELD_DIMENSIONS' bounds.
struct ArrayBounds {
    int lower = 1;
    int upper = 0;
    bool operator==(const ArrayBounds& other) const {
        return lower == other.lower && upper == other.upper;
    }
};

struct TypeFacts;

// CatalogueNames are the facts a type's ids stand for, read once per run: character set and
// collation names, the database's default character set, whether the server spells OCTETS
// strings BINARY. Asked for each column, they cost the engine more than the columns.
struct CatalogueNames {
    bool known = false;
    QHash<int, QString> charsets;       // by id
    QHash<qint64, QString> collations;  // by character set id << 16 | collation id
    QString databaseCharset = QStringLiteral("NONE");
    bool binaryTypes = false;
    // Puts the names on a type read by its ids (a text type's character set and collation).
    void fill(TypeFacts& type) const;
};

// TypeFacts are the catalogue facts of a declared type: a column's, a parameter's or a
// domain's RDB$FIELDS row with what its member adds (collation, identity).
struct TypeFacts {
    int fieldType = 0;   // RDB$FIELD_TYPE
    int subType = 0;     // RDB$FIELD_SUB_TYPE
    int length = 0;      // RDB$FIELD_LENGTH, in bytes
    int charLength = 0;  // RDB$CHARACTER_LENGTH, in characters; 0 when null
    int precision = 0;   // RDB$FIELD_PRECISION; 0 when null
    int scale = 0;       // RDB$FIELD_SCALE, zero or negative
    int charsetId = 0;
    int collationId = 0;          // the member's own collation, else its domain's
    QString charsetName;          // empty when the type has no character set
    QString collationName;        // empty for the character set's default collation
    bool databaseCharset = true;  // the character set is the database's default one
    bool binaryTypes = false;     // the server spells OCTETS strings BINARY/VARBINARY (4+)
    int segmentLength = 0;
    std::vector<ArrayBounds> dimensions;      // in dimension order; empty for a scalar
    std::optional<QString> computedSource;    // RDB$COMPUTED_SOURCE, "(expr)"
    int identityType = -1;                    // RDB$IDENTITY_TYPE, -1 when null (columns only)
    QString identityGenerator;                // RDB$GENERATOR_NAME of an identity column
    std::optional<qint64> identityStart;      // its generator's RDB$INITIAL_VALUE
    std::optional<qint64> identityIncrement;  // and RDB$GENERATOR_INCREMENT
    QString domainName;                       // RDB$FIELD_SOURCE
    // Whether the domain is one a user declared, not one the server made for the member.
    bool userDomain() const { return !domainName.startsWith(QLatin1String("RDB$")); }
};

// Firebird's character set id of UTF8.
constexpr int kUtf8CharsetId = 4;

// DataTypeOf: the data type rules (stored type and scale, character set, text BLOB over a
// UTF8/UNICODE_FSS connection).
DataType DataTypeOf(const TypeFacts& field, const QString& connectionCharset);

}  // namespace velloran::catalog
