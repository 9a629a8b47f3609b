#include "session/ModelFiles.h"

#include "session/DocumentationSession.h"
#include "session/TextFiles.h"

namespace velloran::session {

void SaveModelFormat(DocumentationSession& doc, const generate::ModelFormat& format,
                     const generate::RunOptions& options, const QString& target,
                     const generate::Progress& progress) {
    if (format.stream) {
        // Written as it is read: a large model is never held whole. The old file stays
        // until the new one is complete.
        StreamedFile file(target);
        const std::unique_ptr<generate::ObjectStream> stream = format.stream(
            doc.databaseFacts(options), [&file](const QByteArray& bytes) { file.write(bytes); });
        doc.crawlModel(
            options, [&stream](generate::ObjectModel&& object) { stream->add(object); }, progress);
        stream->finish();
        file.commit();
        return;
    }
    const std::vector<generate::RenderedFile> files =
        format.render(doc.schemaModel(options, progress));
    if (format.writesFolder())
        WriteFileTree(QDir(target), files);
    else
        WriteBytesFile(target, files.at(0).bytes);
}

}  // namespace velloran::session
