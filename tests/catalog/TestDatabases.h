#pragma once

#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"

#include <QByteArray>
#include <QString>

namespace velloran::testing {

// Path of a database built from tests/fixtures (or the sample employee.fdb).
QString TestDatabase(const QString& name);

// Embedded-engine parameters for a test database.
catalog::ConnectionParams EmbeddedParams(const QString& name, const QString& charset = "UTF8",
                                         uint8_t dialect = 3);

// The stored bytes of a table's (column empty) or a column's description; "<null>" for none.
inline QByteArray StoredDescription(catalog::FirebirdConnection& db, const QString& relation,
                                    const QString& column = QString()) {
    const QString sql =
        column.isEmpty()
            ? "select cast(RDB$DESCRIPTION as varchar(2000) character set octets) from "
              "RDB$RELATIONS where RDB$RELATION_NAME = ?"
            : "select cast(RDB$DESCRIPTION as varchar(2000) character set octets) from "
              "RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?";
    const auto result =
        db.query(sql, column.isEmpty() ? QStringList{relation} : QStringList{relation, column});
    if (result.rows.empty()) return "<no row>";
    const QVariant& value = result.rows[0][0];
    return value.isNull() ? QByteArray("<null>") : value.toByteArray();
}

}  // namespace velloran::testing

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
