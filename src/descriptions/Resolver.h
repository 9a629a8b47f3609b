#pragma once

#include "catalog/Model.h"

namespace velloran::descriptions {

class DescriptionsFile;
class DescriptionList;

// Resolver puts the descriptions on a crawled object: each text from the descriptions file
// first, else from the catalogue (objects from the listing's dl; members, when the
// catalogue carries descriptions, from what the crawl read), with its source; and the
// file's note, scope and footnote of each section. An index's description is its key in
// kDatabaseSection (DatabaseSection.h), else the catalogue's.
class Resolver {
public:
    Resolver(const DescriptionsFile* file, const DescriptionList& dl, bool fda)
        : m_file(file), m_dl(dl), m_fda(fda) {}

    void resolve(catalog::Object& object) const;
    // The database's own description: kDatabaseSection's "_Description", else the catalogue's.
    void resolve(catalog::Database& database) const;

private:
    // The texts of the section, the catalogue's description found by kind and name.
    catalog::SectionTexts sectionTexts(catalog::DescribedKind kind, const QString& name,
                                       const QString& section) const;
    catalog::Described member(const QString& section, const QString& name,
                              const std::optional<QString>& fromCatalogue) const;
    void resolveRoutine(catalog::Routine& routine) const;

    const DescriptionsFile* m_file;
    const DescriptionList& m_dl;
    bool m_fda;
};

}  // namespace velloran::descriptions
