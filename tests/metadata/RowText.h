#pragma once

// The catalogue reader's rows as one line of text each, for comparing in tests.

#include "catalog/Metadata.h"

#include <QStringList>
#include <string>

namespace velloran::catalog {

// Every type fact, so that two ways of reading compare on all of them.
inline QString DescribeType(const TypeFacts& t) {
    QStringList bounds;
    for (const ArrayBounds& b : t.dimensions)
        bounds << QStringLiteral("%1:%2").arg(b.lower).arg(b.upper);
    return QStringLiteral(
               "field %1 sub %2 len %3 chars %4 prec %5 scale %6 cs %7 %8 coll %9 %10 dbcs %11 "
               "bin %12 seg %13 dims [%14] computed [%15] identity %16 domain %17")
        .arg(t.fieldType)
        .arg(t.subType)
        .arg(t.length)
        .arg(t.charLength)
        .arg(t.precision)
        .arg(t.scale)
        .arg(t.charsetId)
        .arg(t.charsetName)
        .arg(t.collationId)
        .arg(t.collationName)
        .arg(t.databaseCharset)
        .arg(t.binaryTypes)
        .arg(t.segmentLength)
        .arg(bounds.join(QLatin1Char(',')), t.computedSource.value_or(QStringLiteral("none")))
        .arg(t.identityType)
        .arg(t.domainName);
}

inline std::string Describe(const ParamRow& p) {
    return QStringLiteral("%1 | kind %2 | type %3 | %4")
        .arg(p.name)
        .arg(p.paramType)
        .arg(p.dataType)
        .arg(DescribeType(p.type))
        .toStdString();
}

}  // namespace velloran::catalog
