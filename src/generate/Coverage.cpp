/*
 * Counts, for each coverage name, how many items of the schema model carry a non-empty
 * description, and lists the identifiers of those that don't. CoverageKindNames fixes the list of
 * names once. ComputeCoverage makes one KindCoverage per name in that order, then walks the
 * database, each object and its columns, indices, parameters and packaged routines, feeding each
 * into Count. TotalCoverage sums the counts, and CoverageKindName maps a user's word onto one of
 * the names through the same Singular comparison.
 */
#include "generate/Coverage.h"

#include "catalog/Kinds.h"
#include "catalog/Metadata.h"

namespace velloran::generate {

namespace {

const QString kDatabase = QStringLiteral("Database");
const QString kColumns = QStringLiteral("Columns");
const QString kIndices = QStringLiteral("Indices");
const QString kParameters = QStringLiteral("Parameters");
const QString kPackagedRoutines = QStringLiteral("Packaged Routines");

// Every call adds one to total, then either puts the name on missing or adds one to described, so
// described plus the size of missing always equals total.
void Count(KindCoverage& kind, const Described& d, const QString& name) {
    ++kind.total;
    if (d.isEmpty())
        kind.missing << name;
    else
        ++kind.described;
}

KindCoverage Named(const QString& kind) {
    KindCoverage coverage;
    coverage.kind = kind;
    return coverage;
}

// Trims, lower-cases and drops one trailing s: "Stored Procedures" becomes "stored procedure" and
// "Columns" becomes "column", but "Indices" becomes "indice", which is why CoverageKindName
// handles "index" separately.
QString Singular(const QString& text) {
    QString s = text.trimmed().toLower();
    if (s.endsWith(QLatin1Char('s'))) s.chop(1);
    return s;
}

// Arguments of external functions have no names to carry a description by.
void CountParameters(KindCoverage& parameters, const ObjectModel& o, const QString& id) {
    if (o.external) return;
    for (const ParameterModel& p : o.parameters)
        Count(parameters, p.description, id + QLatin1Char('.') + catalog::SqlIdentifier(p.name));
}

}  // namespace

const QStringList& CoverageKindNames() {
    // The members are counted after the kind that holds them.
    static const QStringList names = [] {
        // Built once, on the first call, because it is a function-local static.
        QStringList list{kDatabase};
        for (const catalog::Kind kind : catalog::kKinds) {
            list << catalog::GroupWord(kind);
            if (kind == catalog::Kind::Table) list << kColumns << kIndices;
            if (kind == catalog::Kind::Procedure) list << kParameters;
            if (kind == catalog::Kind::Package) list << kPackagedRoutines;
        }
        return list;
    }();
    return names;
}

std::vector<KindCoverage> ComputeCoverage(const SchemaModel& model) {
    std::vector<KindCoverage> kinds;
    // One entry per name, in the same order, so a name's position in CoverageKindNames is also its
    // position in kinds.
    for (const QString& name : CoverageKindNames()) kinds.push_back(Named(name));
    auto kind = [&](const QString& name) -> KindCoverage& {
        return kinds[static_cast<size_t>(CoverageKindNames().indexOf(name))];
    };
    // These references stay valid because kinds is filled completely above and never grows
    // afterwards.
    KindCoverage& columns = kind(kColumns);
    KindCoverage& parameters = kind(kParameters);
    KindCoverage& indices = kind(kIndices);
    Count(kind(kDatabase), model.database.description, model.database.name);
    for (const ObjectModel& o : model.objects) {
        const QString id = o.identifier();
        // A column is identified as the object's identifier, a dot and the column's SQL
        // identifier, for example TABLE.COLUMN.
        Count(kind(catalog::GroupWord(o.kind)), o.description, id);
        for (const ColumnModel& c : o.columns)
            Count(columns, c.description, id + QLatin1Char('.') + catalog::SqlIdentifier(c.name));
        for (const IndexModel& i : o.indices) {
            // Indices the server named for a constraint are the constraint's: they count
            // only where the user named them.
            if (!i.name.startsWith(QLatin1String("RDB$")))
                Count(indices, i.description, catalog::QualifiedIdentifier(o.schema, i.name));
        }
        // Parameters are counted for every object whatever its kind; external ones are skipped
        // inside CountParameters.
        CountParameters(parameters, o, id);
        for (const ObjectModel& routine : o.routines) {
            const QString routineId = id + QLatin1Char('.') + catalog::SqlIdentifier(routine.name);
            // A packaged routine is identified as PACKAGE.ROUTINE, and its parameters as
            // PACKAGE.ROUTINE.PARAM.
            Count(kind(kPackagedRoutines), routine.description, routineId);
            CountParameters(parameters, routine, routineId);
        }
    }
    return kinds;
}

// Only the counts are summed and missing stays empty. For example, 3 of 4 plus 0 of 0 gives 3 of
// 4, so percent() is 75.0.
KindCoverage TotalCoverage(const std::vector<KindCoverage>& kinds) {
    KindCoverage all = Named(QStringLiteral("All"));
    for (const KindCoverage& kind : kinds) {
        all.described += kind.described;
        all.total += kind.total;
    }
    return all;
}

// The names are tried first, then each kind's word. For example, "columns" and "Column" both
// reduce to "column" and so match "Columns".
std::optional<QString> CoverageKindName(const QString& text) {
    const QString wanted = Singular(text);
    for (const QString& name : CoverageKindNames()) {
        if (Singular(name) == wanted) return name;
    }
    for (const catalog::Kind kind : catalog::kKinds) {
        if (Singular(catalog::KindWord(kind)) == wanted) return catalog::GroupWord(kind);
    }
    // These are fallbacks for words that no name reduces to, such as "index", since "Indices" only
    // reduces to "indice".
    if (wanted == QLatin1String("routine")) return kPackagedRoutines;
    if (wanted == QLatin1String("index")) return kIndices;
    return std::nullopt;
}

}  // namespace velloran::generate
