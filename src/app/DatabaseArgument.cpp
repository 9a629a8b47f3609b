#include "app/DatabaseArgument.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velloran::app {

DatabaseArgument ParseDatabaseArgument(const QString& text,
                                       const std::function<bool(const QString&)>& exists) {
    const QString name = text.trimmed();
    if (name.isEmpty()) return {};
    const bool local = exists ? exists(name) : QFileInfo::exists(name);
    // A host of two characters or more (a drive letter is one), an optional "/port" or
    // "/service", then the path on the server.
    static const QRegularExpression kRemote(
        QStringLiteral("^([^/\\\\:]{2,})(/[^/\\\\:]+)?:(.+)$"));
    const QRegularExpressionMatch remote = kRemote.match(name);
    if (!local && remote.hasMatch())
        return {remote.captured(1) + remote.captured(2), remote.captured(3)};
    return {QString(), QFileInfo(name).absoluteFilePath()};
}

}  // namespace velloran::app
