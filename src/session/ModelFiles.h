#pragma once

#include "generate/Formats.h"
#include "generate/GenerationRun.h"

#include <QString>

namespace velloran::session {

class DocumentationSession;

// Reads the checked objects of doc into the schema model and writes it in format: a
// folder format's files below target, a one-file format's file as target. Everything
// is read and rendered before the first file is written; failures propagate.
void SaveModelFormat(DocumentationSession& doc, const generate::ModelFormat& format,
                     const generate::RunOptions& options, const QString& target,
                     const generate::Progress& progress = {});

}  // namespace velloran::session
