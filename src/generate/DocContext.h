#pragma once

#include <QString>
#include <QStringList>

namespace velloran::catalog {
class CatalogReader;
class ObjectTree;
}  // namespace velloran::catalog
namespace velloran::descriptions {
class DescriptionsFile;
class DescriptionList;
}  // namespace velloran::descriptions

namespace velloran::generate {

// RunOptions are what the user chooses for a run besides the objects.
struct RunOptions {
    bool includeDomains = false;  // "Include Domains in Tables"
    bool includeIndices = false;  // "Include Indices in Tables"
    bool includeSources = false;  // "Include Sources in Tables"
    QString databaseField;        // text of the database field at the moment of the run
    QStringList cssLines;         // the style sheet of the HTML head
};

// DocContext is what every per-kind generator reads besides the object's name.
struct DocContext {
    catalog::CatalogReader& catalog;
    const descriptions::DescriptionsFile* descriptions;  // null when no file is open
    descriptions::DescriptionList& dl;
    bool fda = false;  // the catalogue carries descriptions
    int fdc = 0;       // number of user domains
    RunOptions options;
    const catalog::ObjectTree* tree = nullptr;  // what the run documents (null: nothing else)
};

}  // namespace velloran::generate
