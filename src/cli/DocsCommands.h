#pragma once

#include "generate/GenerationRun.h"

#include <QString>
#include <QStringList>

namespace velloran::session {
class DocumentationSession;
}

namespace velloran::cli {

// Whether a --format value names one of the model formats ("markdown", "json").
bool IsModelFormat(const QString& format);

// Writes the checked objects of doc as a Markdown folder or schema.json into dir.
void WriteModelFormat(const QString& format, session::DocumentationSession& doc,
                      const generate::RunOptions& options, const QString& dir,
                      const generate::Progress& progress);

// Whether args[1] names a subcommand ("diff", "coverage").
bool IsSubcommand(const QStringList& args);
// Runs the subcommand of args (the program's arguments) and returns the exit status.
int RunSubcommand(const QStringList& args);

}  // namespace velloran::cli
