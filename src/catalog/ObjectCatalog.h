#pragma once

#include "catalog/FirebirdConnection.h"
#include "catalog/Kinds.h"

#include <QVariant>
#include <functional>
#include <vector>

namespace velloran::catalog {

// ProbeDescriptions decides FDA: true when RDB$RELATIONS has RDB$DESCRIPTION.
// A DSQL error (335544569) means false; any other failure is thrown on.
bool ProbeDescriptions(FirebirdConnection& db);
// The same decision for another probe statement.
bool ProbeDescriptions(FirebirdConnection& db, const QString& probeSql);

// ListedObject is one user object with its catalogue description (invalid when
// NULL or not read); a package's members are its public routines, named
// PACKAGE.ROUTINE.
struct ListedObject {
    QString name;
    QString schema;  // Firebird 6's, where the database uses schemas (UsesSchemas); else empty
    QVariant description;
    std::vector<ListedObject> members;
};

// Whether the database keeps user objects outside the PUBLIC schema (Firebird 6): then every
// object is known by schema and name, and shown as SCHEMA.NAME. False before Firebird 6.
bool UsesSchemas(FirebirdConnection& db);

// Receives one kind of objects (tables with views).
using ListedKind = std::function<void(Kind kind, const std::vector<ListedObject>& objects)>;

// ListObjects reads the user objects of the catalogue kind by kind, in the order of kKinds,
// each sorted without regard to case, system objects left out, descriptions only when fda.
// Where the database uses schemas, each object comes with its schema and the kind is sorted by
// schema, then name.
// A failure is thrown after the kinds already passed to add.
void ListObjects(FirebirdConnection& db, bool fda, const ListedKind& add);

// The four facts of the database information command. A figure the monitoring
// table could not give is missing (monitoringRead false).
struct DatabaseInfo {
    QString charset;
    bool monitoringRead = false;
    int dialect = 0;
    int odsMajor = 0;
    int odsMinor = 0;
    int pageSize = 0;
};

DatabaseInfo ReadDatabaseInfo(FirebirdConnection& db);
// "SQL Dialect: %d\r\nCharset: %s\r\nODS: %d.%d\r\nPage Size: %d B", or a text
// that says which figures could not be read.
QString FormatDatabaseInfo(const DatabaseInfo& info);

}  // namespace velloran::catalog
