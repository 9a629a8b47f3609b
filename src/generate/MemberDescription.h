#pragma once

#include <QString>

namespace velloran::catalog {
class CatalogReader;
}
namespace velloran::descriptions {
class DescriptionList;
}

namespace velloran::generate {

struct DocContext;

enum class MemberKind { Column, Parameter };

// CatalogMemberDescription: the catalogue description of a table column or a
// procedure parameter, cached in dl under its kind, object and member. A cached entry, even an
// empty one, answers without a query; otherwise the catalogue is asked once and
// its answer (empty when there is none) is added to dl.
QString CatalogMemberDescription(catalog::CatalogReader& catalog, descriptions::DescriptionList& dl,
                                 MemberKind kind, const QString& object, const QString& member);

// MemberDescription: the member's value in the object's section of the
// descriptions file; when that is empty and the catalogue carries descriptions,
// the catalogue description.
QString MemberDescription(const DocContext& ctx, MemberKind kind, const QString& object,
                          const QString& member);

}  // namespace velloran::generate
