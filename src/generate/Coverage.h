#pragma once

#include "generate/SchemaModel.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace velloran::generate {

// How many things of one kind carry a description (from the file or the catalogue).
struct KindCoverage {
    QString kind;  // one of CoverageKindNames(), or "All"
    int described = 0;
    int total = 0;
    // SQL identifiers ("TABLE.COLUMN" for columns and parameters; an index by its own name,
    // the database by its file's base name), model order
    QStringList missing;
    double percent() const { return total == 0 ? 100.0 : 100.0 * described / total; }
};

// The names coverage counts by: "Database" (the database's own comment) first, then each
// kind's group word in the kinds' order, with "Columns" and "Indices" (those the user named;
// not the server's RDB$ names of a constraint's index) after tables, "Parameters" (of procedures,
// functions and packaged routines) after procedures and "Packaged Routines" after packages.
const QStringList& CoverageKindNames();

// Coverage of every name of CoverageKindNames(), in its order.
std::vector<KindCoverage> ComputeCoverage(const SchemaModel& model);

// The sum of all kinds, named "All".
KindCoverage TotalCoverage(const std::vector<KindCoverage>& kinds);

// The coverage name a user wrote: a name or a kind's schema.json word ("table", "Columns",
// "stored procedures", "procedure"), without regard to case and a plural s; nullopt when
// it names none.
std::optional<QString> CoverageKindName(const QString& text);

}  // namespace velloran::generate
