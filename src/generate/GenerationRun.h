#pragma once

#include "generate/Outputs.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace velloran::catalog {
class CatalogReader;
class ObjectTree;
}  // namespace velloran::catalog
namespace velloran::descriptions {
class DescriptionsFile;
class DescriptionList;
}  // namespace velloran::descriptions

namespace velloran::generate {

// Everything one run reads. descriptions may be null (no open file).
struct RunInput {
    const catalog::ObjectTree* tree = nullptr;
    catalog::CatalogReader* catalog = nullptr;
    const descriptions::DescriptionsFile* descriptions = nullptr;
    descriptions::DescriptionList* dl = nullptr;
    bool fda = false;  // the catalogue carries descriptions
    int fdc = 0;  // number of user domains
    bool includeDomains = false;  // "Include Domains in Tables"
    bool includeIndices = false;  // "Include Indices in Tables"
    QString databaseField;  // text of the database field at the moment of the run
    QStringList cssLines;
    // Called after each documented object with (done, total).
    std::function<void(int, int)> progress;
    // Called after each documented object and after the closing line with the lines
    // written so far; it may take them out of the Outputs (a writer that streams the
    // texts to files keeps only one object's lines in memory).
    std::function<void(Outputs&)> drain;
};

// Number of checked objects (object nodes only) that a run would document.
int CheckedObjectCount(const catalog::ObjectTree& tree);

// RunGeneration opens the four texts, documents the checked objects group by
// group (domains, tables, procedures, generators) and closes the HTML. On a
// failure the exception propagates and out keeps everything written so far.
void RunGeneration(const RunInput& input, Outputs& out);

}  // namespace velloran::generate
