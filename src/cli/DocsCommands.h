#pragma once

#include "generate/GenerationRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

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

// Whether raw[1] names a subcommand ("diff", "coverage").
bool IsSubcommand(const std::vector<QByteArray>& raw);
// Runs the subcommand of raw (the program's arguments as given) and returns the exit
// status.
int RunSubcommand(const std::vector<QByteArray>& raw);

}  // namespace velloran::cli
