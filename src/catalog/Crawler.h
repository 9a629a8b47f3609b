#pragma once

#include "catalog/Model.h"

#include <QHash>
#include <array>
#include <functional>

namespace velloran::catalog {

class CatalogReader;

// What a crawl reads: the objects of each kind in the run's order, and the facts the
// chosen outputs need beyond those every output reads.
struct CrawlPlan {
    std::array<QStringList, kKinds.size()> names;  // by Kind, as the run shows them
    // By Kind, the schema and name of each shown name that is qualified (Firebird 6 schemas);
    // a name missing here is the object's own, in no schema.
    std::array<QHash<QString, ObjectId>, kKinds.size()> ids;
    bool columnDomains = false;       // each column's domain
    bool tableTriggers = false;       // a table's triggers
    bool viewSources = false;         // a view's source
    bool memberDescriptions = false;  // the catalogue carries descriptions of members

    const QStringList& of(Kind kind) const { return names[static_cast<size_t>(kind)]; }
    QStringList& of(Kind kind) { return names[static_cast<size_t>(kind)]; }
    int total() const;
    // The schema and name of an object the plan shows as shown.
    ObjectId idOf(Kind kind, const QString& shown) const;
    // Whether the plan names objects of schemas (no reading ahead then: see Crawl).
    bool hasSchemas() const;
};

// Crawl reads the objects of the plan kind by kind, in its order, and hands each to visit
// as soon as it is read; visit may keep or drop it. Tables are read in batches of
// reader.readAheadBatch(), the next batch on another thread while one is visited; domains in a few
// statements; the objects after the tables one after another on another thread while the
// tables are visited. A plan of objects in schemas reads each object in its schema
// (CatalogReader::useSchema): tables in batches of one schema, on the run's thread, the other
// kinds object by object. Failures of the reader, and whatever
// visit throws, propagate; once Crawl returns or throws, the reader reads nothing ahead any more.
void Crawl(CatalogReader& reader, const CrawlPlan& plan,
           const std::function<void(Object&&)>& visit);

// Reads one object alone, without reading ahead; name as the plan shows it.
Object ReadObject(CatalogReader& reader, const CrawlPlan& plan, Kind kind, const QString& name);

}  // namespace velloran::catalog
