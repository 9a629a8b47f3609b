#pragma once

#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// Writes a domain's HTML block: its type, check, default and whether it is NOT NULL.
void RenderDomainHtml(const RenderContext& ctx, const catalog::Object& domain, QStringList& lines);

// Title block plus the opening of the domain table and its header row.
void AddDomainHeader(QStringList& lines, const QString& title, const QString& description,
                     const QString& note, const QString& scope);
// The one data row, then the table's end.
void AddDomainRow(QStringList& lines, bool notNull, const QString& typeText,
                  const QString& checkText, const QString& defaultText);

}  // namespace velloran::generate
