#pragma once

#include "generate/GenerationRun.h"

#include <QString>

namespace velloran::session {

class DocumentationSession;

// Reads the checked objects of doc into the schema model and writes it as a
// Markdown folder into dir. Everything is read and rendered before the first file
// is written; failures propagate.
void SaveMarkdownFolder(DocumentationSession& doc, const generate::RunOptions& options,
                        const QString& dir, const generate::Progress& progress = {});

// The same model as schema.json at path.
void SaveSchemaJson(DocumentationSession& doc, const generate::RunOptions& options,
                    const QString& path, const generate::Progress& progress = {});

}  // namespace velloran::session
