#pragma once

#include "catalog/Metadata.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace velloran::catalog {

// DomainRetriever reads domains, one at a time or the run's domains ahead in IN lists.
class DomainRetriever {
public:
    explicit DomainRetriever(FirebirdConnection& db) : m_db(db) {}
    // The domain as read ahead, else as its own statement reads it.
    DomainRow domain(const QString& name);
    // Reads the domains named in a few statements, replacing those read before.
    void readAhead(const QStringList& domains);
    // Names asked for from now on are of that schema (Firebird 6; empty: no schemas).
    void useSchema(const QString& schema) { m_schema = schema; }

private:
    FirebirdConnection& m_db;
    QHash<QString, DomainRow> m_domains;  // read ahead
    QString m_schema;
};

}  // namespace velloran::catalog
