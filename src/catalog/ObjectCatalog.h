#pragma once

#include "catalog/FirebirdConnection.h"
#include "catalog/ObjectTree.h"

namespace velloran::descriptions {
class DescriptionsFile;
class DescriptionList;
}  // namespace velloran::descriptions

namespace velloran::catalog {

// ProbeDescriptions decides FDA: true when RDB$RELATIONS has RDB$DESCRIPTION.
// A DSQL error (335544569) means false; any other failure is thrown on.
bool ProbeDescriptions(FirebirdConnection& db);
// The same decision for another probe statement.
bool ProbeDescriptions(FirebirdConnection& db, const QString& probeSql);

// ListObjects rebuilds tree and dl from the catalogue: the four groups, each
// sorted without regard to case, system objects left out, check states from the
// descriptions file's "_Checked" (file may be null). Returns FDC, the number of
// user domains. On failure the tree keeps what was built so far.
int ListObjects(FirebirdConnection& db, bool fda, const descriptions::DescriptionsFile* file,
                ObjectTree& tree, descriptions::DescriptionList& dl);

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
