#pragma once

#include <QStringList>

namespace velloran::catalog {
struct Object;
struct Database;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes the object's sections of the descriptions file: its own, with one line per
// column, parameter or argument, then a package's one per routine; each ends with a
// blank line.
void RenderDescriptions(const RenderContext& ctx, const catalog::Object& object,
                        QStringList& lines);

// Adds the keys of the table's described indices for the database's section (see
// descriptions/DatabaseSection.h), after a comment line naming the table; nothing for other
// kinds or a table without index descriptions.
void AddIndexKeys(const catalog::Object& object, QStringList& keys);

// Writes the database's section when it holds anything: the database's description and the
// index keys gathered by AddIndexKeys. Files without one read as before.
void RenderDatabaseSection(const catalog::Database& database, const QStringList& indexKeys,
                           QStringList& lines);

}  // namespace velloran::generate
