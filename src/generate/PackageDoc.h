#pragma once

#include "generate/Outputs.h"

#include <QString>

namespace velloran::generate {

struct DocContext;

// DocumentPackage writes a package's HTML block (its public procedures and
// functions with their parameters, linked to their sections, and the header's
// source; never the body's), then one section per routine named PACKAGE.ROUTINE,
// with descriptions sections and COMMENT ON statements for all of them.
void DocumentPackage(const DocContext& ctx, const QString& name, Outputs& out);

}  // namespace velloran::generate
