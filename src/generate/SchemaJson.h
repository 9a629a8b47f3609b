#pragma once

#include "generate/SchemaModel.h"

#include <QByteArray>

namespace velloran::generate {

// Version of the schema.json layout; docs/schema.schema.json describes it.
constexpr int kSchemaJsonFormat = 1;

// The model as schema.json: keys sorted, objects in run order, members in catalogue
// order, empty texts left out, LF line ends, so that it diffs well.
QByteArray SchemaToJson(const SchemaModel& model);

// Reads a schema.json back; throws Error naming the fault for anything else.
SchemaModel SchemaFromJson(const QByteArray& json);

}  // namespace velloran::generate
