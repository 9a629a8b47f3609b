/*
 * Fills in the descriptions of crawled objects and their members. A non-empty value from the
 * descriptions file comes first, the catalogue is the fallback, and the source that won is
 * recorded. sectionTexts handles an object's own section, whose note, scope and footnote come only
 * from the file. member handles single keys such as columns, parameters, indices and the database
 * description. resolve picks the section name, applies sectionTexts, then goes by kind to the
 * members. m_dl is a reference, so the list must outlive the Resolver.
 */
#include "descriptions/Resolver.h"

#include "descriptions/DatabaseSection.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "descriptions/Markup.h"

namespace velloran::descriptions {

using catalog::Described;
using catalog::TextSource;

catalog::SectionTexts Resolver::sectionTexts(DescribedKind kind, const QString& name,
                                             const QString& section) const {
    catalog::SectionTexts texts;
    // Every key is read from section; name serves only the list lookup.
    const auto value = [&](const QString& key) {
        return ReadTemplateValue(m_file, section, key, QString());
    };
    const QString fromFile = value(QStringLiteral("_Description"));
    if (!fromFile.isEmpty()) {
        texts.description = {fromFile, TextSource::File};
    } else if (const auto fromList = m_dl.find(kind, name); fromList && !fromList->isEmpty()) {
        texts.description = {*fromList, TextSource::Catalogue};
    }
    texts.note = value(QStringLiteral("_Note"));
    texts.scope = value(QStringLiteral("_Scope"));
    texts.footnote = value(QStringLiteral("_FootNote"));
    return texts;
}

Described Resolver::member(const QString& section, const QString& name,
                           const std::optional<QString>& fromCatalogue) const {
    const QString fromFile = ReadTemplateValue(m_file, section, name, QString());
    // An empty file value counts as missing.
    if (!fromFile.isEmpty()) return {fromFile, TextSource::File};
    // Catalogue member texts are used only when m_fda is set; they are converted to markup so that
    // they read back exactly and never form a link.
    if (m_fda && fromCatalogue && !fromCatalogue->isEmpty())
        return {CatalogueMarkup(*fromCatalogue), TextSource::Catalogue};
    return {};
}

void Resolver::resolveRoutine(catalog::Routine& routine) const {
    for (catalog::Parameter& argument : routine.arguments)
        argument.description =
            member(routine.section, argument.facts.name, argument.catalogDescription);
}

void Resolver::resolve(catalog::Object& object) const {
    const catalog::Kind kind = object.kind();
    // A stored function's section may be qualified (FunctionSection); the catalogue's
    // descriptions go by kind and name.
    const QString shown = object.shownName();
    // Every kind other than Function uses the shown name as its section.
    const QString& section =
        kind == catalog::Kind::Function ? object.as<catalog::Function>().routine.section : shown;
    object.texts = sectionTexts(catalog::FactsOf(kind).described, shown, section);
    switch (kind) {
        case catalog::Kind::Table: {
            catalog::Relation& relation = object.as<catalog::Relation>();
            for (catalog::Column& column : relation.columns)
                column.description = member(shown, column.facts.name, column.catalogDescription);
            for (catalog::Index& index : relation.indices) {
                // The key is built from the schema-qualified index name.
                index.description =
                    member(kDatabaseSection,
                           IndexKey(catalog::QualifiedName(object.schema, index.facts.name)),
                           index.facts.description);
                // A file written before schemas names an index of PUBLIC alone.
                if (index.description.source != TextSource::File &&
                    object.schema == QLatin1String("PUBLIC")) {
                    // This unqualified key is read only when the qualified key gave no file value,
                    // and it overrides any catalogue text.
                    const QString plain = ReadTemplateValue(m_file, kDatabaseSection,
                                                            IndexKey(index.facts.name), QString());
                    if (!plain.isEmpty()) index.description = {plain, TextSource::File};
                }
            }
            break;
        }
        case catalog::Kind::Procedure:
            for (catalog::Parameter& parameter : object.as<catalog::Procedure>().parameters)
                parameter.description =
                    member(shown, parameter.facts.name, parameter.catalogDescription);
            break;
        case catalog::Kind::Function: {
            catalog::Routine& routine = object.as<catalog::Function>().routine;
            // The function's section texts were already resolved above, so only its arguments
            // remain.
            routine.texts = object.texts;
            resolveRoutine(routine);
            break;
        }
        case catalog::Kind::Package:
            for (catalog::Routine& routine : object.as<catalog::Package>().routines) {
                // A packaged routine's section serves as both the lookup name and the section.
                routine.texts =
                    sectionTexts(DescribedKind::PackagedRoutine, routine.section, routine.section);
                resolveRoutine(routine);
            }
            break;
        // Other kinds get only their section texts.
        default:
            break;
    }
}

void Resolver::resolve(catalog::Database& database) const {
    database.description =
        member(kDatabaseSection, QStringLiteral("_Description"), database.catalogDescription);
}

}  // namespace velloran::descriptions
