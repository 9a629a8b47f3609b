#pragma once

#include "generate/Outputs.h"

#include <QString>

namespace velloran::generate {

struct DocContext;

// DocumentException writes an exception's HTML block with its message text, its
// descriptions section and its COMMENT ON statement.
void DocumentException(const DocContext& ctx, const QString& name, Outputs& out);

}  // namespace velloran::generate
