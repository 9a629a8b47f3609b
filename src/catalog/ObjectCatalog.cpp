#include "catalog/ObjectCatalog.h"

#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"

#include <algorithm>

namespace velloran::catalog {

namespace {

const QString kProbeSql = QStringLiteral("select RDB$DESCRIPTION from RDB$RELATIONS");

// System domains (SEC$..., MON$... on Firebird 3) do not start with RDB$ but carry
// RDB$SYSTEM_FLAG, so they are left out by the flag as every other kind is.
const QString kDomainsSql = QStringLiteral(
    "select distinct RDB$FIELD_NAME %1 from RDB$FIELDS where RDB$FIELD_NAME not starting 'RDB$'"
    " and coalesce(RDB$SYSTEM_FLAG, 0) = 0");

// Tables and views; the descriptions come with the names (one query per kind).
const QString kTablesSql = QStringLiteral(
    "select RDB$RELATION_NAME %1 from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
const QString kProceduresSql = QStringLiteral(
    "select RDB$PROCEDURE_NAME %1 from RDB$PROCEDURES"
    " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$PACKAGE_NAME is null");
const QString kGeneratorsSql = QStringLiteral(
    "select RDB$GENERATOR_NAME %1 from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");

const QString kCharsetSql = QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE");
const QString kMonitoringSql = QStringLiteral(
    "select MON$SQL_DIALECT,MON$ODS_MAJOR,MON$ODS_MINOR,MON$PAGE_SIZE from MON$DATABASE");

// Fetching a text blob over a connection in another character set costs the engine a
// converted copy of the blob per row, so descriptions that fit are read as VARCHAR in
// the catalogue's character set (converted like any name) and only longer ones as
// blobs. Servers before Firebird 2 know neither; they get the blob alone.
const QString kDescriptionColumns = QStringLiteral(
    ",case when octet_length(RDB$DESCRIPTION) <= 1000 then cast(RDB$DESCRIPTION as varchar(1000)"
    " character set UNICODE_FSS) end"
    ",case when octet_length(RDB$DESCRIPTION) > 1000 then RDB$DESCRIPTION end");
const QString kDescriptionColumnLegacy = QStringLiteral(",RDB$DESCRIPTION");

struct Listed {
    QString name;
    QVariant description;  // invalid when NULL or not read
};

QueryResult ListQuery(FirebirdConnection& db, const QString& sqlFormat, bool fda) {
    if (!fda) return db.query(sqlFormat.arg(QString()));
    try {
        return db.query(sqlFormat.arg(kDescriptionColumns));
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() != kDsqlError) throw;
    }
    return db.query(sqlFormat.arg(kDescriptionColumnLegacy));
}

std::vector<Listed> ListKind(FirebirdConnection& db, const QString& sqlFormat, bool fda) {
    const QueryResult r = ListQuery(db, sqlFormat, fda);
    std::vector<Listed> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        // The description is the first non-NULL of the description columns.
        QVariant description;
        for (size_t c = 1; c < row.size() && !description.isValid(); ++c) description = row[c];
        out.push_back({row[0].toString(), fda ? description : QVariant()});
    }
    std::stable_sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Adds a group with its children; check states come from the "_Checked" values.
void BuildGroup(ObjectTree& tree, const QString& word, const std::vector<Listed>& names,
                const descriptions::DescriptionsFile* file) {
    const int group = tree.addGroup(word);
    int groupState = kUnchecked;
    for (const Listed& item : names) {
        const QString checked = descriptions::ReadTemplateValue(
            file, item.name, QStringLiteral("_Checked"), QStringLiteral("0"));
        const bool on = checked.compare(QLatin1String("0"), Qt::CaseInsensitive) != 0;
        tree.addChild(group, item.name, on ? kChecked : kUnchecked);
        if (on) groupState = kChecked;
    }
    tree.setCaption(group, QStringLiteral("%1 (%2) ").arg(word).arg(names.size()));
    if (!names.empty()) tree.setState(group, groupState);
}

}  // namespace

bool ProbeDescriptions(FirebirdConnection& db) {
    return ProbeDescriptions(db, kProbeSql);
}

bool ProbeDescriptions(FirebirdConnection& db, const QString& probeSql) {
    try {
        // One row shows whether the column exists; all of them would read the
        // description of every relation.
        db.queryFirst(probeSql);
        return true;
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() == kDsqlError) return false;
        throw;
    }
}

int ListObjects(FirebirdConnection& db, bool fda, const descriptions::DescriptionsFile* file,
                ObjectTree& tree, descriptions::DescriptionList& dl) {
    dl.clear();
    tree.clear();

    const std::vector<Listed> domains = ListKind(db, kDomainsSql, fda);
    if (fda) {
        // Domains keep an entry even when their description is empty.
        for (const Listed& d : domains)
            dl.add(d.name, descriptions::CrLfToMarkup(d.description.toString()));
    }
    BuildGroup(tree, kGroupDomains, domains, file);

    const std::pair<const QString*, const QString*> kinds[] = {
        {&kGroupTables, &kTablesSql},
        {&kGroupProcedures, &kProceduresSql},
        {&kGroupGenerators, &kGeneratorsSql}};
    for (const auto& [word, sql] : kinds) {
        const std::vector<Listed> names = ListKind(db, *sql, fda);
        BuildGroup(tree, *word, names, file);
        for (const Listed& item : names) {
            if (item.description.isValid())
                dl.add(item.name, descriptions::CrLfToMarkup(item.description.toString()));
        }
    }
    return static_cast<int>(domains.size());
}

DatabaseInfo ReadDatabaseInfo(FirebirdConnection& db) {
    DatabaseInfo info;
    const QueryResult cs = db.query(kCharsetSql);
    if (!cs.isEmpty()) info.charset = cs.rows[0][0].toString().trimmed();
    try {
        const QueryResult mon = db.query(kMonitoringSql);
        if (!mon.isEmpty()) {
            const auto& row = mon.rows[0];
            info.dialect = row[0].toInt();
            info.odsMajor = row[1].toInt();
            info.odsMinor = row[2].toInt();
            info.pageSize = row[3].toInt();
            info.monitoringRead = true;
        }
    } catch (const Error&) {
        // Servers without the monitoring table still answer the character set.
    }
    return info;
}

QString FormatDatabaseInfo(const DatabaseInfo& info) {
    if (info.monitoringRead) {
        return QStringLiteral("SQL Dialect: %1\r\nCharset: %2\r\nODS: %3.%4\r\nPage Size: %5 B")
            .arg(info.dialect)
            .arg(info.charset)
            .arg(info.odsMajor)
            .arg(info.odsMinor)
            .arg(info.pageSize);
    }
    return QStringLiteral(
               "SQL Dialect: unknown\r\nCharset: %1\r\nODS: unknown\r\nPage Size: unknown\r\n"
               "\r\nThe dialect, ODS and page size could not be read from MON$DATABASE.")
        .arg(info.charset);
}

}  // namespace velloran::catalog
