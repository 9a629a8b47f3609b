#pragma once

#include "catalog/Metadata.h"

#include <QStringList>
#include <functional>

namespace velloran::catalog {
struct Object;
struct Database;
struct Described;
}  // namespace velloran::catalog

namespace velloran::generate {

struct RenderContext;

// Writes a COMMENT ON statement for each description the object and its members carry.
void RenderComments(const RenderContext& ctx, const catalog::Object& object, QStringList& lines);

// Writes COMMENT ON DATABASE when the database carries a description.
void RenderDatabaseComment(const catalog::Database& database, QStringList& lines);

// Receives the target of a COMMENT ON statement ("TABLE T", "COLUMN T.C") and its text.
using CommentSink = std::function<void(const QString& target, const catalog::Described& text)>;
// Hands each description the object and its members carry, as RenderComments writes them.
// Names are quoted against words, the reserved words of the server read.
void ForEachComment(const catalog::Object& object, const CommentSink& sink,
                    const catalog::ReservedWords& words = catalog::ReservedWords::firebird3());

}  // namespace velloran::generate
