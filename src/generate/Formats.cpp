/*
 * Holds the table of outputs rendered from the schema model and the lookups that search it by
 * --format name. Markdown writes a folder and can only be rendered whole. Schema JSON is one file
 * and can also be streamed: SchemaJsonStream forwards each add and the closing finish to a
 * SchemaJsonWriter.
 */
#include "generate/Formats.h"

#include "generate/MarkdownDoc.h"
#include "generate/SchemaJson.h"

namespace velloran::generate {

namespace {

const char kSchemaJsonFile[] = "schema.json";

std::vector<RenderedFile> SchemaJsonFile(const SchemaModel& model) {
    return {{QLatin1String(kSchemaJsonFile), SchemaToJson(model)}};
}

class SchemaJsonStream final : public ObjectStream {
public:
    SchemaJsonStream(const DatabaseFacts& database, WriteBytes write)
        : m_writer(database, std::move(write)) {}
    void add(const ObjectModel& object) override { m_writer.add(object); }
    void finish() override { m_writer.finish(); }

private:
    SchemaJsonWriter m_writer;
};

std::unique_ptr<ObjectStream> StreamSchemaJson(const DatabaseFacts& database, WriteBytes write) {
    return std::make_unique<SchemaJsonStream>(database, std::move(write));
}

}  // namespace

const std::vector<ModelFormat>& ModelFormats() {
    // A function-local static is built once, so the pointers that FindModelFormat returns stay
    // valid for the rest of the program.
    static const std::vector<ModelFormat> kFormats = {
        {"markdown", "Markdown", "Save as Markdown folder...", "", "", RenderMarkdown, nullptr},
        {"json", "schema JSON", "Save schema JSON...", kSchemaJsonFile,
         "JSON (*.json);;All files (*)", SchemaJsonFile, StreamSchemaJson},
    };
    return kFormats;
}

const ModelFormat* FindModelFormat(const QString& name) {
    for (const ModelFormat& format : ModelFormats()) {
        if (name == QLatin1String(format.name)) return &format;
    }
    return nullptr;
}

QStringList ModelFormatNames() {
    QStringList names;
    for (const ModelFormat& format : ModelFormats()) names << QLatin1String(format.name);
    return names;
}

// {"a","b","c"} joins "a, b" and then appends " or c". A single word is returned as it is, and an
// empty list gives an empty string.
QString Alternatives(const QStringList& words) {
    if (words.size() < 2) return words.join(QString());
    return QStringList(words.mid(0, words.size() - 1)).join(QLatin1String(", ")) +
           QLatin1String(" or ") + words.last();
}

}  // namespace velloran::generate
