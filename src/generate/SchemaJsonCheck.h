#pragma once

#include <QJsonValue>
#include <QString>

namespace velloran::generate {

// The first place where a parsed schema.json departs from docs/schema.schema.json (the file
// itself is built in), as "<JSON pointer> <what is wrong>", e.g.
// `/objects/3/columns is an object, not an array`; empty when the document conforms. It
// applies the keywords of JSON Schema that file uses, as a draft 2020-12 validator does, so
// that what is refused here is refused there too. Throws Error for a keyword it does not
// know, so that a change of the published schema cannot pass unchecked.
QString SchemaJsonFault(const QJsonValue& document);

}  // namespace velloran::generate
