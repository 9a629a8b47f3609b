#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct DomainRow;
struct Object;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// RenderDomain writes a domain's HTML block, its descriptions section and,
// when it has a description, its COMMENT ON DOMAIN statement.
void RenderDomain(const RenderContext& ctx, const catalog::Object& domain, Outputs& out);

// Title block plus the opening of the domain table and its header row.
void AddDomainHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope);
// The one data row, then the table's end.
void AddDomainRow(QStringList& lines, bool notNull, const QString& typeText,
                  const QString& checkText, const QString& defaultText);

// The domain's stored type as text (empty for codes without one).
QString DomainTypeText(const catalog::DomainRow& row);
// A check or default source without its first keyword and outer blanks.
QString StripKeyword(const QString& source, const QString& keyword);

}  // namespace velloran::generate
