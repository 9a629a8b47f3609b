/*
 * Builds the Database Information text from the catalogue's summary, then appends what two
 * optional server queries answer. Each query is guarded, so an Error only drops its own lines.
 * Lines are joined with CR LF.
 */
#include "app/DatabaseDetails.h"

#include "catalog/FirebirdConnection.h"
#include "catalog/ObjectCatalog.h"
#include "common/Error.h"

#include <QDateTime>

namespace velloran::app {

namespace {

// Prefers a real date-time value. Otherwise it takes the first 19 characters of the cast text, so
// a form like YYYY-MM-DDTHH:MM:SS.ffff becomes YYYY-MM-DD HH:MM:SS.
QString Timestamp(const QVariant& value) {
    const QDateTime time = value.toDateTime();
    if (time.isValid()) return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

}  // namespace

QString DatabaseDetailsText(catalog::FirebirdConnection& db) {
    QString text = catalog::FormatDatabaseInfo(catalog::ReadDatabaseInfo(db));
    try {
        const catalog::QueryResult version = db.query(QStringLiteral(
            "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"));
        // Only the first row's first column is read; an empty result adds no line.
        if (!version.isEmpty())
            text += QStringLiteral("\r\nServer Version: %1").arg(version.rows[0][0].toString());
    } catch (const Error&) {
        // Servers before 2.1 have no such context variable.
    }
    try {
        const catalog::QueryResult mon = db.query(QStringLiteral(
            "SELECT MON$DATABASE_NAME, MON$PAGES, MON$PAGE_SIZE, "
            "CAST(MON$CREATION_DATE AS VARCHAR(24)) "
            "FROM MON$DATABASE"));
        if (!mon.isEmpty()) {
            const auto& row = mon.rows[0];
            const qint64 pages = row[1].toLongLong();
            // The size is pages times page size over 1,048,576, with one decimal. For example,
            // 1000 pages of 8192 bytes give 7.8 MB.
            text += QStringLiteral("\r\nFile: %1\r\nPages: %2 (%3 MB)\r\nCreated: %4")
                        .arg(row[0].toString().trimmed())
                        .arg(pages)
                        .arg(double(pages) * row[2].toLongLong() / (1024.0 * 1024.0), 0, 'f', 1)
                        .arg(Timestamp(row[3]));
        }
    } catch (const Error&) {
        // Without the monitoring table the lines above are all there is.
    }
    return text;
}

}  // namespace velloran::app
