/*
 * Builds the lines of the descriptions file: a template section per object with its description,
 * then one "name=description" line per column, parameter or argument, and a blank line closing
 * each section. A package's routines follow the package's own section, each in a section of its
 * own. AddIndexKeys gathers the keys of described indices table by table, and
 * RenderDatabaseSection writes them all later in the one database section, so every table's keys
 * must be gathered before that call.
 */
#include "generate/descriptions/DescriptionsRenderer.h"

#include "catalog/Model.h"
#include "descriptions/DatabaseSection.h"
#include "descriptions/Markup.h"

#include <QStringBuilder>

namespace velloran::generate {

namespace {

// Written even when the description is empty, so every member gets its key.
void AddMemberLine(QStringList& lines, const QString& name, const QString& description) {
    lines << (name % QLatin1Char('=') % description);
}

void AddParameterLines(QStringList& lines, const std::vector<catalog::Parameter>& parameters) {
    for (const catalog::Parameter& parameter : parameters)
        AddMemberLine(lines, parameter.facts.name, parameter.description.text);
}

// Each routine gets its own section, titled by routine.section, apart from the package's own
// lines.
void AddRoutineSection(QStringList& lines, const catalog::Routine& routine) {
    descriptions::AddTemplateSection(lines, routine.section, routine.texts.description.text);
    // An external function's arguments have no names to describe.
    if (!routine.facts.legacy) AddParameterLines(lines, routine.arguments);
    // Closes the routine's section.
    lines << QString();
}

}  // namespace

void RenderDescriptions(const RenderContext&, const catalog::Object& object, QStringList& lines) {
    // A standalone function takes the routine path, which closes its own section, so the generic
    // path below is skipped.
    if (object.kind() == catalog::Kind::Function) {
        AddRoutineSection(lines, object.as<catalog::Function>().routine);
        return;
    }
    descriptions::AddTemplateSection(lines, object.shownName(), object.texts.description.text);
    if (object.kind() == catalog::Kind::Table) {
        for (const catalog::Column& column : object.as<catalog::Relation>().columns)
            AddMemberLine(lines, column.facts.name, column.description.text);
    } else if (object.kind() == catalog::Kind::Procedure) {
        AddParameterLines(lines, object.as<catalog::Procedure>().parameters);
    }
    // Closes the object's own section before a package's routine sections, which close themselves.
    lines << QString();
    if (object.kind() == catalog::Kind::Package) {
        for (const catalog::Routine& routine : object.as<catalog::Package>().routines)
            AddRoutineSection(lines, routine);
    }
}

void AddIndexKeys(const catalog::Object& object, QStringList& keys) {
    if (object.kind() != catalog::Kind::Table) return;
    // Whether the table's comment line is written yet; a table with no described index writes
    // nothing at all.
    bool named = false;
    for (const catalog::Index& index : object.as<catalog::Relation>().indices) {
        if (index.description.isEmpty()) continue;
        // A comment, which every reader skips: the user sees whose indices follow.
        if (!named) keys << QLatin1String("; ") + object.shownName();
        named = true;
        // The key is qualified by the table's schema, not by the table's name.
        AddMemberLine(
            keys, descriptions::IndexKey(catalog::QualifiedName(object.schema, index.facts.name)),
            index.description.text);
    }
}

void RenderDatabaseSection(const catalog::Database& database, const QStringList& indexKeys,
                           QStringList& lines) {
    // With neither a description nor index keys, the section is left out entirely.
    if (database.description.isEmpty() && indexKeys.isEmpty()) return;
    lines << (QLatin1Char('[') % descriptions::kDatabaseSection % QLatin1Char(']'));
    // Written even when empty, if only index keys fill the section.
    lines << (QLatin1String("_Description=") % database.description.text);
    lines << indexKeys;
    lines << QString();
}

}  // namespace velloran::generate
