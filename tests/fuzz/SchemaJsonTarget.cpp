#include "FuzzTargets.h"
#include "common/Error.h"
#include "generate/SchemaJson.h"
#include "generate/SchemaJsonCheck.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velloran::fuzz {

// The schema.json reader refuses with Error or reads a model; a model it reads is written
// as a document that follows the published schema, and that document reads back to itself.
int FuzzSchemaJson(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    generate::SchemaModel model;
    try {
        model = generate::SchemaFromJson(bytes);
    } catch (const Error& e) {
        FUZZ_CHECK(!e.message().isEmpty(), "empty message");
        return 0;
    }
    const QByteArray written = generate::SchemaToJson(model);
    const std::string detail = "input: " + bytes.left(2000).toStdString() +
                               "\nwritten: " + written.left(2000).toStdString();
    const QString fault = generate::SchemaJsonFault(QJsonDocument::fromJson(written).object());
    FUZZ_CHECK(fault.isEmpty(), detail + "\nfault: " + fault.toStdString());
    QByteArray again;
    try {
        again = generate::SchemaToJson(generate::SchemaFromJson(written));
    } catch (const Error& e) {
        Fail("the written document reads back", detail + "\n" + e.what());
    }
    FUZZ_CHECK(again == written, detail + "\nagain: " + again.left(2000).toStdString());
    return 0;
}

}  // namespace velloran::fuzz
