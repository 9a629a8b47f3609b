#include "generate/Coverage.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectTree.h"

namespace velloran::generate {

namespace {

const QString kColumns = QStringLiteral("Columns");
const QString kParameters = QStringLiteral("Parameters");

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

QString Singular(const QString& text) {
    QString s = text.trimmed().toLower();
    if (s.endsWith(QLatin1Char('s'))) s.chop(1);
    return s;
}

}  // namespace

std::vector<KindCoverage> ComputeCoverage(const SchemaModel& model) {
    KindCoverage domains = Named(catalog::kGroupDomains), tables = Named(catalog::kGroupTables),
                 columns = Named(kColumns), procedures = Named(catalog::kGroupProcedures),
                 parameters = Named(kParameters), generators = Named(catalog::kGroupGenerators);
    for (const ObjectModel& o : model.objects) {
        const QString id = catalog::SqlIdentifier(o.name);
        switch (o.kind) {
            case ObjectKind::Domain:
                Count(domains, o.description, id);
                break;
            case ObjectKind::Table:
                Count(tables, o.description, id);
                for (const ColumnModel& c : o.columns)
                    Count(columns, c.description, id + QLatin1Char('.') + catalog::SqlIdentifier(c.name));
                break;
            case ObjectKind::Procedure:
                Count(procedures, o.description, id);
                for (const ParameterModel& p : o.parameters)
                    Count(parameters, p.description,
                          id + QLatin1Char('.') + catalog::SqlIdentifier(p.name));
                break;
            case ObjectKind::Generator:
                Count(generators, o.description, id);
                break;
        }
    }
    return {domains, tables, columns, procedures, parameters, generators};
}

KindCoverage TotalCoverage(const std::vector<KindCoverage>& kinds) {
    KindCoverage all = Named(QStringLiteral("All"));
    for (const KindCoverage& kind : kinds) {
        all.described += kind.described;
        all.total += kind.total;
    }
    return all;
}

std::optional<QString> CoverageKindName(const QString& text) {
    const QString wanted = Singular(text);
    for (const QString& name : {catalog::kGroupDomains, catalog::kGroupTables, kColumns,
                                catalog::kGroupProcedures, kParameters, catalog::kGroupGenerators}) {
        if (Singular(name) == wanted) return name;
    }
    if (wanted == QLatin1String("procedure")) return catalog::kGroupProcedures;
    return std::nullopt;
}

}  // namespace velloran::generate
