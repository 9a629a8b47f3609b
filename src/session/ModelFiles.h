#pragma once

#include "generate/Formats.h"
#include "generate/GenerationRun.h"

#include <QString>

namespace velloran::session {

class DocumentationSession;

// Reads the checked objects of doc into the schema model and writes it in format: a
// folder format's files below target, a one-file format's file as target. A format that
// streams is written to a temporary file as it is read, which replaces target only when
// complete; the others are read and rendered whole before the first file is written.
// Failures propagate.
void SaveModelFormat(DocumentationSession& doc, const generate::ModelFormat& format,
                     const generate::RunOptions& options, const QString& target,
                     const generate::Progress& progress = {});

}  // namespace velloran::session
