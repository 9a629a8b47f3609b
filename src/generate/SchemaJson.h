#pragma once

#include "generate/SchemaModel.h"

#include <QByteArray>
#include <functional>

namespace velloran::generate {

// Version of the schema.json layout; docs/schema.schema.json describes it.
constexpr int kSchemaJsonFormat = 1;

// SchemaJsonWriter writes schema.json one object at a time, so that a large model need
// not be held whole: the same bytes as SchemaToJson, handed to write as they are made.
class SchemaJsonWriter {
public:
    using Write = std::function<void(const QByteArray& bytes)>;
    SchemaJsonWriter(const DatabaseFacts& database, Write write);
    void add(const ObjectModel& object);
    // Writes the end; nothing may be added after it.
    void finish();

private:
    Write m_write;
    QByteArray m_end;  // what closes the objects array and the document
    bool m_first = true;
};

// The model as schema.json: keys sorted, objects in run order, members in catalogue
// order, empty texts left out, LF line ends, so that it diffs well.
QByteArray SchemaToJson(const SchemaModel& model);

// Reads a schema.json back; throws Error naming the fault for anything else.
SchemaModel SchemaFromJson(const QByteArray& json);

}  // namespace velloran::generate
