#pragma once

#include "catalog/ConnectionParams.h"

#include <QString>

namespace velloran::testing {

// Path of a database built from tests/fixtures (or the sample employee.fdb).
QString TestDatabase(const QString& name);

// Embedded-engine parameters for a test database.
catalog::ConnectionParams EmbeddedParams(const QString& name, const QString& charset = "UTF8",
                                         uint8_t dialect = 3);

}  // namespace velloran::testing

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
