/*
 * Builds test database paths from the VELLORAN_TESTDATA_DIR prefix and wraps them in embedded
 * connection parameters with an empty server, user SYSDBA and a fixed test password.
 */
#include "TestDatabases.h"

namespace velloran::testing {

QString TestDatabase(const QString& name) {
    return QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(name);
}

catalog::ConnectionParams EmbeddedParams(const QString& name, const QString& charset,
                                         uint8_t dialect) {
    return catalog::SetConnectionParams(catalog::DatabaseString(QString(), TestDatabase(name)),
                                        QStringLiteral("SYSDBA"), dialect, charset,
                                        QStringLiteral("masterkey"));
}

}  // namespace velloran::testing
