#include "session/ModelFiles.h"

#include "generate/MarkdownDoc.h"
#include "generate/SchemaJson.h"
#include "session/DocumentationSession.h"
#include "session/TextFiles.h"

namespace velloran::session {

void SaveMarkdownFolder(DocumentationSession& doc, const generate::RunOptions& options,
                        const QString& dir, const generate::Progress& progress) {
    const std::vector<generate::MarkdownFile> files =
        generate::RenderMarkdown(doc.schemaModel(options, progress));
    WriteFileTree(QDir(dir), files);
}

void SaveSchemaJson(DocumentationSession& doc, const generate::RunOptions& options,
                    const QString& path, const generate::Progress& progress) {
    WriteBytesFile(path, generate::SchemaToJson(doc.schemaModel(options, progress)));
}

}  // namespace velloran::session
