#pragma once

// Type facts for rows that tests build by hand, from the type names those tests give.

#include "catalog/FieldTypes.h"
#include "catalog/TypeRules.h"

#include <QString>

namespace velloran::testing {

// The stored type a name stands for: "NUMERIC" without precision is a BIGINT, NUMERIC and
// DECIMAL are stored in the narrowest integer of their precision.
inline catalog::TypeFacts TypeNamed(const QString& name, int precision = 0, int scale = 0,
                                    int length = 0) {
    using namespace catalog;
    TypeFacts type;
    type.domainName = QStringLiteral("RDB$1");
    type.charLength = length;
    type.length = length;
    const bool exact = name == QLatin1String("NUMERIC") || name == QLatin1String("DECIMAL");
    if (exact && precision > 0) {
        type.fieldType = precision <= 4 ? kFieldSmallint
                         : precision <= 9 ? kFieldInteger
                                          : kFieldInt64;
        type.subType = name == QLatin1String("NUMERIC") ? kSubTypeNumeric : kSubTypeDecimal;
        type.precision = precision;
        type.scale = -scale;
    } else if (exact) {
        type.fieldType = kFieldInt64;
    } else if (name.startsWith(QLatin1String("INTEGER"))) {
        type.fieldType = kFieldInteger;
        if (name.contains(QLatin1String("IDENTITY"))) type.identityType = kIdentityByDefault;
    } else if (name == QLatin1String("CHAR")) {
        type.fieldType = kFieldChar;
    } else if (name == QLatin1String("VARCHAR")) {
        type.fieldType = kFieldVarchar;
    } else if (name == QLatin1String("TIMESTAMP")) {
        type.fieldType = kFieldTimestamp;
    } else if (name == QLatin1String("BOOLEAN")) {
        type.fieldType = kFieldBoolean;
    } else if (name == QLatin1String("BLOB SUB_TYPE 1")) {
        type.fieldType = kFieldBlob;
        type.subType = kSubTypeText;
    }
    return type;
}

}  // namespace velloran::testing
