#pragma once

#include "generate/SchemaModel.h"

#include <QStringList>

namespace velloran::generate {

// DiffSchemas lists what changed from old to new, one line each: "+ " added,
// "- " removed, "~ " changed; objects by kind in run order, then by name; members
// in catalogue order. Names are written as SQL identifiers. Generator values and
// database facts are not compared (they change without a change of schema), but the
// database's description is ("~ database description: ..."), first.
// Empty when the two are equal.
QStringList DiffSchemas(const SchemaModel& oldModel, const SchemaModel& newModel);

}  // namespace velloran::generate
