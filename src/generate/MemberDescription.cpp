/*
 * Resolves the description of a table column or procedure parameter. The descriptions file is read
 * first, and the catalogue is queried only as a fallback. Each catalogue answer is cached in the
 * description list, so repeated lookups need no further query.
 */
#include "generate/MemberDescription.h"

#include "catalog/Metadata.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/DocContext.h"

namespace velloran::generate {

QString CatalogMemberDescription(catalog::CatalogReader& catalog, descriptions::DescriptionList& dl,
                                 MemberKind kind, const QString& object, const QString& member) {
    const descriptions::DescribedKind described = kind == MemberKind::Column
                                                      ? descriptions::DescribedKind::Column
                                                      : descriptions::DescribedKind::Parameter;
    // Cached also when empty, so a member without description is asked for only once.
    return dl.findOrAdd(described, object, member, [&] {
        // Runs only on a cache miss. A missing catalogue value becomes an empty string, which is
        // then cached like any other answer.
        const std::optional<QString> read = kind == MemberKind::Column
                                                ? catalog.columnDescription(object, member)
                                                : catalog.parameterDescription(object, member);
        return read.value_or(QString());
    });
}

QString MemberDescription(const DocContext& ctx, MemberKind kind, const QString& object,
                          const QString& member) {
    QString c = descriptions::ReadTemplateValue(ctx.descriptions, object, member, QString());
    // A non-empty value from the descriptions file always wins; the catalogue is consulted only
    // when ctx.fda is set.
    if (c.isEmpty() && ctx.fda)
        c = CatalogMemberDescription(ctx.catalog, ctx.dl, kind, object, member);
    return c;
}

}  // namespace velloran::generate
