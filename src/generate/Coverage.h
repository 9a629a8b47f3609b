#pragma once

#include "generate/SchemaModel.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace velloran::generate {

// How many things of one kind carry a description (from the file or the catalogue).
struct KindCoverage {
    QString kind;         // "Domains", "Tables", "Columns", "Stored Procedures", ...
    int described = 0;
    int total = 0;
    QStringList missing;  // SQL identifiers ("TABLE.COLUMN" for members), model order
    double percent() const { return total == 0 ? 100.0 : 100.0 * described / total; }
};

// Coverage of every kind, in the order Domains, Tables, Columns, Stored Procedures,
// Parameters (of procedures, functions and packaged routines), Generators, Triggers,
// Stored Functions, Packages, Packaged Routines, Exceptions.
std::vector<KindCoverage> ComputeCoverage(const SchemaModel& model);

// The sum of all kinds, named "All".
KindCoverage TotalCoverage(const std::vector<KindCoverage>& kinds);

// The kind name a user wrote ("table", "Columns", "stored procedures", "procedure"),
// matched without regard to case and a plural s; nullopt when it names none.
std::optional<QString> CoverageKindName(const QString& text);

}  // namespace velloran::generate
