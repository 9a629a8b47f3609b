#include "catalog/ObjectCatalog.h"

#include "catalog/CatalogText.h"
#include "catalog/Kinds.h"
#include "catalog/ObjectKinds.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace velloran::catalog {

namespace {

const QString kProbeSql = QStringLiteral("select RDB$DESCRIPTION from RDB$RELATIONS");

// System domains (SEC$..., MON$... on Firebird 3) do not start with RDB$ but carry
// RDB$SYSTEM_FLAG, so they are left out by the flag as every other kind is. The names
// that do not start with RDB$ are those below 'RDB$' or from 'RDB%' on ('%' follows '$'):
// two ranges of the name index, where NOT STARTING read every column's own domain,
// some 100,000 rows on a large database.
const QString kDomainsSql = QStringLiteral(
    "select distinct RDB$FIELD_NAME %1 from RDB$FIELDS"
    " where (RDB$FIELD_NAME < 'RDB$' or RDB$FIELD_NAME >= 'RDB%')"
    " and coalesce(RDB$SYSTEM_FLAG, 0) = 0");

// Tables and views; the descriptions come with the names (one query per kind).
const QString kTablesSql = QStringLiteral(
    "select RDB$RELATION_NAME %1 from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
const QString kProceduresSql = QStringLiteral(
    "select RDB$PROCEDURE_NAME %1 from RDB$PROCEDURES"
    " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$PACKAGE_NAME is null");
const QString kGeneratorsSql = QStringLiteral(
    "select RDB$GENERATOR_NAME %1 from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");

// The kinds after the first four. Stored functions and packages came with Firebird 3;
// before it RDB$FUNCTIONS held only external functions and there were no packages.
const QString kTriggersSql = QStringLiteral(
    "select RDB$TRIGGER_NAME %1 from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
const QString kFunctionsSql = QStringLiteral(
    "select RDB$FUNCTION_NAME %1 from RDB$FUNCTIONS"
    " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$PACKAGE_NAME is null");
const QString kFunctionsLegacySql = QStringLiteral(
    "select RDB$FUNCTION_NAME %1 from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
const QString kPackagesSql = QStringLiteral(
    "select RDB$PACKAGE_NAME %1 from RDB$PACKAGES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
const QString kExceptionsSql = QStringLiteral(
    "select RDB$EXCEPTION_NAME %1 from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
// The routines that packages' headers declare (the bodies' own ones are private),
// procedures first.
const QString kPackagedRoutinesSql = QStringLiteral(
    "select RDB$PACKAGE_NAME, 0, RDB$PROCEDURE_NAME %1 from RDB$PROCEDURES"
    " where RDB$PACKAGE_NAME is not null and coalesce(RDB$PRIVATE_FLAG, 0) = 0"
    " union all "
    "select RDB$PACKAGE_NAME, 1, RDB$FUNCTION_NAME %1 from RDB$FUNCTIONS"
    " where RDB$PACKAGE_NAME is not null and coalesce(RDB$PRIVATE_FLAG, 0) = 0");

// Any user object outside PUBLIC; a catalogue without schemas (before Firebird 6) refuses it.
const QString kOutsidePublicSql = QStringLiteral(
                                      "select 1 from RDB$DATABASE where"
                                      " exists (select 1 from RDB$RELATIONS where %1)"
                                      " or exists (select 1 from RDB$FIELDS where %1)"
                                      " or exists (select 1 from RDB$PROCEDURES where %1)"
                                      " or exists (select 1 from RDB$GENERATORS where %1)"
                                      " or exists (select 1 from RDB$TRIGGERS where %1)"
                                      " or exists (select 1 from RDB$FUNCTIONS where %1)"
                                      " or exists (select 1 from RDB$PACKAGES where %1)"
                                      " or exists (select 1 from RDB$EXCEPTIONS where %1)")
                                      .arg(QStringLiteral("coalesce(RDB$SYSTEM_FLAG, 0) = 0"
                                                          " and RDB$SCHEMA_NAME <> 'PUBLIC'"));

// A listing statement of a catalogue with schemas: each name followed by its schema.
QString WithSchemas(const QString& sqlFormat) {
    QString sql = sqlFormat;
    return sql.replace(QStringLiteral(" %1 from"), QStringLiteral(", RDB$SCHEMA_NAME %1 from"));
}

const QString kCharsetSql = QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE");
const QString kCharsetAndMonitoringSql = QStringLiteral(
    "select d.RDB$CHARACTER_SET_NAME, m.MON$SQL_DIALECT, m.MON$ODS_MAJOR, m.MON$ODS_MINOR,"
    " m.MON$PAGE_SIZE from RDB$DATABASE d cross join MON$DATABASE m");
const QString kMonitoringSql = QStringLiteral(
    "select MON$SQL_DIALECT,MON$ODS_MAJOR,MON$ODS_MINOR,MON$PAGE_SIZE from MON$DATABASE");

// Descriptions as catalogue texts (stored bytes, see CatalogText.h); servers before
// Firebird 2 know neither form of the select and get the blob alone.
const QString kDescriptionColumns =
    QString::fromLatin1("," VELLORAN_CATALOG_TEXT("RDB$DESCRIPTION", "DESCRIPTION"));
const QString kDescriptionColumnLegacy = QStringLiteral(",RDB$DESCRIPTION");

QueryResult ListQuery(FirebirdConnection& db, const QString& sqlFormat, bool fda) {
    if (!fda) return db.query(sqlFormat.arg(QString()));
    try {
        return db.query(sqlFormat.arg(kDescriptionColumns));
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() != kDsqlError) throw;
    }
    return db.query(sqlFormat.arg(kDescriptionColumnLegacy));
}

// The objects of a listing's rows, each row's columns from first on: the name, with schemas
// its schema, then the description columns.
std::vector<ListedObject> ListedOf(const std::vector<const std::vector<QVariant>*>& rows,
                                   size_t first, bool fda, bool schemas, const QString& charset) {
    std::vector<ListedObject> out;
    out.reserve(rows.size());
    const size_t firstDescription = first + (schemas ? 2 : 1);
    for (const std::vector<QVariant>* each : rows) {
        const std::vector<QVariant>& row = *each;
        // The description is the first non-NULL of the description columns.
        QVariant description;
        for (size_t c = firstDescription; c < row.size() && !description.isValid(); ++c)
            description = row[c];
        if (description.typeId() == QMetaType::QByteArray)
            description = DecodeCatalogueText(description.toByteArray(), charset);
        out.push_back({row[first].toString(),
                       schemas ? row[first + 1].toString() : QString(),
                       fda ? description : QVariant(),
                       {}});
    }
    std::stable_sort(out.begin(), out.end(), [](const ListedObject& a, const ListedObject& b) {
        if (const int c = a.schema.compare(b.schema, Qt::CaseInsensitive)) return c < 0;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

std::vector<ListedObject> ListKind(FirebirdConnection& db, const QString& sqlFormat, bool fda,
                                   bool schemas = false) {
    const QueryResult r = ListQuery(db, schemas ? WithSchemas(sqlFormat) : sqlFormat, fda);
    std::vector<const std::vector<QVariant>*> rows;
    rows.reserve(r.rows.size());
    for (const auto& row : r.rows) rows.push_back(&row);
    return ListedOf(rows, 0, fda, schemas, db.params().charset);
}

// ListKind, or when the catalogue lacks the table or column (an older server), the
// same with legacySql (no objects when there is none).
std::vector<ListedObject> ListKindOr(FirebirdConnection& db, const QString& sqlFormat,
                                     const QString& legacySql, bool fda, bool schemas) {
    try {
        return ListKind(db, sqlFormat, fda, schemas);
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() != kDsqlError) throw;
    }
    return legacySql.isEmpty() ? std::vector<ListedObject>() : ListKind(db, legacySql, fda);
}

// Gives each package its public routines as members named PACKAGE.ROUTINE,
// procedures first, each kind sorted without regard to case.
void AddPackagedRoutines(FirebirdConnection& db, bool fda, bool schemas,
                         std::vector<ListedObject>& packages) {
    if (packages.empty()) return;
    QueryResult rows;
    try {
        rows =
            ListQuery(db, schemas ? WithSchemas(kPackagedRoutinesSql) : kPackagedRoutinesSql, fda);
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() != kDsqlError) throw;
        return;
    }
    struct Routine {
        QString package;
        int kind;
        ListedObject object;
    };
    std::vector<Routine> routines;
    for (const auto& row : rows.rows) {
        QVariant description;
        for (size_t c = schemas ? 4 : 3; c < row.size() && !description.isValid(); ++c)
            description = row[c];
        const QString schema = schemas ? row[3].toString() : QString();
        const QString package = QualifiedName(schema, row[0].toString());
        routines.push_back({package,
                            row[1].toInt(),
                            {package + QLatin1Char('.') + row[2].toString(),
                             schema,
                             fda ? description : QVariant(),
                             {}}});
    }
    std::stable_sort(routines.begin(), routines.end(), [](const Routine& a, const Routine& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.object.name.compare(b.object.name, Qt::CaseInsensitive) < 0;
    });
    QHash<QString, ListedObject*> byName;
    for (ListedObject& package : packages)
        byName.insert(QualifiedName(package.schema, package.name), &package);
    for (Routine& routine : routines) {
        if (ListedObject* package = byName.value(routine.package))
            package->members.push_back(std::move(routine.object));
    }
}

// How one kind's objects are listed, in the kinds' order. olderSql, when there is one, is
// what a server answers whose catalogue lacks what sql reads; empty: the kind is not there.
struct Listing {
    Kind kind;
    const QString* sql;
    const QString* olderSql;
};

const QString kNotListed;

constexpr Listing kListings[] = {
    {Kind::Domain, &kDomainsSql, nullptr},
    {Kind::Table, &kTablesSql, nullptr},
    {Kind::Procedure, &kProceduresSql, nullptr},
    {Kind::Generator, &kGeneratorsSql, nullptr},
    {Kind::Trigger, &kTriggersSql, nullptr},
    {Kind::Function, &kFunctionsSql, &kFunctionsLegacySql},
    {Kind::Package, &kPackagesSql, &kNotListed},
    {Kind::Exception, &kExceptionsSql, nullptr},
};

constexpr bool InKindOrder() {
    if (std::size(kListings) != kKinds.size()) return false;
    for (size_t k = 0; k < kKinds.size(); ++k) {
        if (kListings[k].kind != kKinds[k]) return false;
    }
    return true;
}
static_assert(InKindOrder(), "one listing per kind, in the kinds' order");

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

bool UsesSchemas(FirebirdConnection& db) {
    try {
        return !db.query(kOutsidePublicSql).isEmpty();
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() == kDsqlError) return false;
        throw;
    }
}

namespace {

// Every kind's objects with their descriptions in one statement, each row led by its kind's
// place in kListings: over a server each statement costs round trips of its own. False when
// the catalogue lacks what a kind's statement reads (before Firebird 3), nothing listed.
bool ListAllAtOnce(FirebirdConnection& db, const ListedKind& add) {
    static const QString kSql = [] {
        static const QRegularExpression kSelect(QStringLiteral("^select (distinct )?"));
        QStringList parts;
        for (size_t k = 0; k < std::size(kListings); ++k) {
            parts << kListings[k].sql->arg(kDescriptionColumns)
                         .replace(kSelect, QStringLiteral("select \\1%1 as KIND_PLACE, ").arg(k));
        }
        return parts.join(QLatin1String(" union all "));
    }();
    QueryResult r;
    try {
        r = db.query(kSql);
    } catch (const FirebirdError& e) {
        if (e.ErrorCode() != kDsqlError) throw;
        return false;
    }
    std::vector<std::vector<const std::vector<QVariant>*>> rows(std::size(kListings));
    for (const auto& row : r.rows) {
        const qint64 place = row[0].toLongLong();
        if (place >= 0 && place < static_cast<qint64>(rows.size()))
            rows[static_cast<size_t>(place)].push_back(&row);
    }
    for (size_t k = 0; k < std::size(kListings); ++k) {
        std::vector<ListedObject> objects = ListedOf(rows[k], 1, true, false, db.params().charset);
        if (kListings[k].kind == Kind::Package) AddPackagedRoutines(db, true, false, objects);
        add(kListings[k].kind, objects);
    }
    return true;
}

}  // namespace

void ListObjects(FirebirdConnection& db, bool fda, const ListedKind& add) {
    const bool schemas = UsesSchemas(db);
    if (fda && !schemas && ListAllAtOnce(db, add)) return;
    for (const Listing& listing : kListings) {
        std::vector<ListedObject> objects =
            listing.olderSql ? ListKindOr(db, *listing.sql, *listing.olderSql, fda, schemas)
                             : ListKind(db, *listing.sql, fda, schemas);
        if (listing.kind == Kind::Package) AddPackagedRoutines(db, fda, schemas, objects);
        add(listing.kind, objects);
    }
}

DatabaseInfo ReadDatabaseInfo(FirebirdConnection& db) {
    DatabaseInfo info;
    // Both in one statement where the server has the monitoring table: over a server each
    // statement costs round trips of its own.
    try {
        const QueryResult both = db.query(kCharsetAndMonitoringSql);
        if (!both.isEmpty()) {
            const auto& row = both.rows[0];
            info.charset = row[0].toString().trimmed();
            info.dialect = row[1].toInt();
            info.odsMajor = row[2].toInt();
            info.odsMinor = row[3].toInt();
            info.pageSize = row[4].toInt();
            info.monitoringRead = true;
            return info;
        }
    } catch (const Error&) {
    }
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
