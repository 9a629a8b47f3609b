#include "catalog/ClientVersion.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace velloran::catalog {

QString ClientLibraryVersion() {
    const unsigned version =
        Firebird::fb_get_master_interface()->getUtilInterface()->getClientVersion();
    QString text = QStringLiteral("%1.%2").arg(version >> 8).arg(version & 0xFF);
    // The build text names the exact release; the number above only major and minor.
    char build[256] = {};
    isc_get_client_version(build);
    const QString buildText = QString::fromLatin1(build).trimmed();
    if (!buildText.isEmpty()) text += QStringLiteral(" (%1)").arg(buildText);
    return text;
}

}  // namespace velloran::catalog
