#include "session/ModelFiles.h"

#include "session/DocumentationSession.h"
#include "session/TextFiles.h"

namespace velloran::session {

void SaveModelFormat(DocumentationSession& doc, const generate::ModelFormat& format,
                     const generate::RunOptions& options, const QString& target,
                     const generate::Progress& progress) {
    const std::vector<generate::RenderedFile> files =
        format.render(doc.schemaModel(options, progress));
    if (format.writesFolder())
        WriteFileTree(QDir(target), files);
    else
        WriteBytesFile(target, files.at(0).bytes);
}

}  // namespace velloran::session
