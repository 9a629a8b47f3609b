/*
 * Renders a stored or external function. AddRoutineSection writes the descriptions section, the
 * COMMENT ON statements and the HTML argument table, and leaves the properties and source to its
 * caller. RenderFunction follows that table with the entry point and module of an external
 * function, or with the deterministic flag and source of one the catalogue found, and then the
 * footer. RoutineIdentifier builds the SQL name used in the comments.
 */
#include "generate/FunctionDoc.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/KindBlocks.h"
#include "generate/ProcedureDoc.h"
#include "generate/RenderContext.h"

namespace velloran::generate {

// Routine NAME in package PKG gives the identifier of PKG, a dot, and the identifier of NAME;
// without a package, it gives just the name.
QString RoutineIdentifier(const catalog::RoutineRow& routine) {
    const QString name = catalog::SqlIdentifier(routine.name);
    return routine.packageName.isEmpty()
               ? name
               : catalog::SqlIdentifier(routine.packageName) + QLatin1Char('.') + name;
}

void AddRoutineSection(const catalog::Routine& routine, Outputs& out) {
    const QString& section = routine.section;
    const catalog::RoutineRow& facts = routine.facts;
    const QString& d = routine.texts.description.text;
    descriptions::AddTemplateSection(out.descriptions, section, d);
    const QString kindWord =
        facts.isFunction ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
    const QString identifier = RoutineIdentifier(facts);
    if (!d.isEmpty()) {
        out.sql << FormatLine(QStringLiteral("COMMENT ON %s %s IS %s;"),
                              {kindWord, identifier, descriptions::QuoteSQLString(d)});
    }
    const int count = static_cast<int>(routine.arguments.size());
    // rows counts the argument rows plus the return row. With 2 arguments and a return, rows is 3,
    // so only the return row is last. Without a return, rows is 2, so the argument at i == 1 is
    // last.
    const int rows = count + (facts.returns ? 1 : 0);
    AddParamsHeader(
        out.html,
        FormatLine(QStringLiteral("%s (%d)"), {TitleName(section), QString::number(count)}),
        descriptions::FormatDescription(d), descriptions::FormatDescription(routine.texts.note),
        descriptions::FormatDescription(routine.texts.scope));
    for (int i = 0; i < count; ++i) {
        const catalog::ParamRow& param = routine.arguments[i].facts;
        const QString& c = routine.arguments[i].description.text;
        AddParamRow(out.html, ParamKindText(param.paramType), HtmlName(param.name),
                    ParamTypeText(param), descriptions::FormatDescription(c), i == rows - 1);
        // An external function's arguments have no names to write or comment on.
        if (facts.legacy) continue;
        // For a non-external function, one name=text line is written per argument, even when the
        // text is empty.
        out.descriptions << FormatLine(QStringLiteral("%s=%s"), {param.name, c});
        if (!c.isEmpty()) {
            out.sql << FormatLine(QStringLiteral("COMMENT ON %s PARAMETER %s.%s IS %s;"),
                                  {kindWord, identifier, catalog::SqlIdentifier(param.name),
                                   descriptions::QuoteSQLString(c)});
        }
    }
    if (facts.returns) {
        // The return row is always the last row, with the fixed caption Return and a blank
        // description.
        AddParamRow(out.html, ParamKindText(catalog::ptResult), QStringLiteral("Return"),
                    ParamTypeText(*facts.returns), descriptions::kBlank, true);
    }
    // With no rows, no row is marked last to end the table, so it is closed here instead.
    if (rows == 0) out.html << QStringLiteral("</table>");
}

void RenderFunction(const RenderContext&, const catalog::Object& object, Outputs& out) {
    const catalog::Routine& routine = object.as<catalog::Function>().routine;
    const catalog::RoutineRow& facts = routine.facts;
    AddRoutineSection(routine, out);
    // Under an empty argument table (its header row has no lower border) the
    // properties draw the line.
    const QString top =
        routine.arguments.empty() && !facts.returns ? QStringLiteral("1px") : QStringLiteral("0");
    // The external check comes first. A non-external function the catalogue did not find gets
    // neither a property table nor a source.
    if (facts.legacy) {
        AddPropertyTable(out.html, top,
                         {{QStringLiteral("Entry point"), HtmlName(facts.entryPoint)},
                          {QStringLiteral("Module"), HtmlName(facts.moduleName)}});
    } else if (facts.found) {
        AddPropertyTable(out.html, top,
                         {{QStringLiteral("Deterministic"), YesNo(facts.deterministic)}});
        AddSourceBlock(out.html, QStringLiteral("Source"), facts.source);
    }
    AddFooterBlock(out.html, descriptions::FormatDescription(object.texts.footnote));
    // The empty line ends this function's descriptions section.
    out.descriptions << QString();
}

}  // namespace velloran::generate
