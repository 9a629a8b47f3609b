#pragma once

// The catalogue reader's rows as one line of text each, for comparing in tests.

#include "catalog/Metadata.h"

#include <string>

namespace velloran::catalog {

inline std::string Describe(const ParamRow& p) {
    return QStringLiteral("%1 | %2 | kind %3 | type %4 | precision %5 | scale %6 | length %7")
        .arg(p.name, p.typeName)
        .arg(p.paramType)
        .arg(p.dataType)
        .arg(p.precision)
        .arg(p.scale)
        .arg(p.length)
        .toStdString();
}

}  // namespace velloran::catalog
