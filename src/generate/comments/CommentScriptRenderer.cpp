#include "generate/comments/CommentScriptRenderer.h"

#include "catalog/Kinds.h"
#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

#include <QStringBuilder>

namespace velloran::generate {

namespace {

void AddComment(const CommentSink& lines, const QString& word, const QString& identifier,
                const catalog::Described& description) {
    if (description.isEmpty()) return;
    lines(word + QLatin1Char(' ') + identifier, description);
}

void AddTableComments(const CommentSink& lines, const catalog::Object& object,
                      const catalog::ReservedWords& words) {
    const catalog::Relation& relation = object.as<catalog::Relation>();
    // Firebird refuses COMMENT ON TABLE for a view, and isql stops the script there.
    AddComment(lines,
               relation.isView ? QStringLiteral("VIEW")
                               : catalog::FactsOf(catalog::Kind::Table).commentWord,
               catalog::QualifiedIdentifier(object.schema, object.name, words),
               object.texts.description);
    QString tableIdentifier;  // the table's name in the comments, made at the first one
    for (const catalog::Column& column : relation.columns) {
        if (column.description.isEmpty()) continue;
        if (tableIdentifier.isNull())
            tableIdentifier = catalog::QualifiedIdentifier(object.schema, object.name, words);
        lines(QLatin1String("COLUMN ") % tableIdentifier % QLatin1Char('.') %
                  catalog::SqlIdentifier(column.facts.name, words),
              column.description);
    }
    // Index names are the database's (Firebird 6: the schema's), not the table's: the
    // statement names the index without its table.
    for (const catalog::Index& index : relation.indices) {
        AddComment(lines, QStringLiteral("INDEX"),
                   catalog::QualifiedIdentifier(object.schema, index.facts.name, words),
                   index.description);
    }
}

// parameterWord: "PARAMETER" for a procedure's, "FUNCTION PARAMETER" or "PROCEDURE
// PARAMETER" for a routine's.
void AddParameterComments(const CommentSink& lines, const QString& parameterWord,
                          const QString& identifier,
                          const std::vector<catalog::Parameter>& parameters,
                          const catalog::ReservedWords& words) {
    for (const catalog::Parameter& parameter : parameters) {
        AddComment(
            lines, parameterWord,
            identifier + QLatin1Char('.') + catalog::SqlIdentifier(parameter.facts.name, words),
            parameter.description);
    }
}

// The SQL name of a routine: [SCHEMA.][PACKAGE.]NAME, each part an identifier.
QString RoutineIdentifier(const QString& schema, const catalog::RoutineRow& routine,
                          const catalog::ReservedWords& words) {
    const QString name = catalog::SqlIdentifier(routine.name, words);
    return routine.packageName.isEmpty()
               ? catalog::QualifiedIdentifier(schema, routine.name, words)
               : catalog::QualifiedIdentifier(schema, routine.packageName, words) +
                     QLatin1Char('.') + name;
}

void AddRoutineComments(const CommentSink& lines, const QString& schema,
                        const catalog::Routine& routine, const catalog::ReservedWords& words) {
    const catalog::Kind kind =
        routine.facts.isFunction ? catalog::Kind::Function : catalog::Kind::Procedure;
    const QString& kindWord = catalog::FactsOf(kind).commentWord;
    const QString identifier = RoutineIdentifier(schema, routine.facts, words);
    AddComment(lines, kindWord, identifier, routine.texts.description);
    // An external function's arguments have no names to comment on.
    if (routine.facts.legacy) return;
    AddParameterComments(lines, kindWord + QStringLiteral(" PARAMETER"), identifier,
                         routine.arguments, words);
}

}  // namespace

void RenderDatabaseComment(const catalog::Database& database, QStringList& lines) {
    if (database.description.isEmpty()) return;
    lines << QLatin1String("COMMENT ON DATABASE IS ") +
                 descriptions::QuoteSQLString(database.description.text) + QLatin1Char(';');
}

void RenderComments(const RenderContext& ctx, const catalog::Object& object, QStringList& lines) {
    ForEachComment(
        object,
        [&lines](const QString& target, const catalog::Described& text) {
            // Built whole rather than from a pattern: a large run writes one per column.
            lines << (QLatin1String("COMMENT ON ") % target % QLatin1String(" IS ") %
                      descriptions::QuoteSQLString(text.text) % QLatin1Char(';'));
        },
        ctx.reservedWords);
}

void ForEachComment(const catalog::Object& object, const CommentSink& lines,
                    const catalog::ReservedWords& words) {
    switch (object.kind()) {
        case catalog::Kind::Table:
            AddTableComments(lines, object, words);
            return;
        case catalog::Kind::Function:
            AddRoutineComments(lines, object.schema, object.as<catalog::Function>().routine, words);
            return;
        default:
            break;
    }
    const QString identifier = catalog::QualifiedIdentifier(object.schema, object.name, words);
    AddComment(lines, catalog::FactsOf(object.kind()).commentWord, identifier,
               object.texts.description);
    if (object.kind() == catalog::Kind::Procedure) {
        const catalog::Procedure& procedure = object.as<catalog::Procedure>();
        // With a function of the same name, Firebird refuses the plain form of a parameter
        // both have as ambiguous; the plain form stays elsewhere, as servers before
        // Firebird 3 know no other.
        AddParameterComments(lines,
                             procedure.functionNamesake ? QStringLiteral("PROCEDURE PARAMETER")
                                                        : QStringLiteral("PARAMETER"),
                             identifier, procedure.parameters, words);
    } else if (object.kind() == catalog::Kind::Package) {
        for (const catalog::Routine& routine : object.as<catalog::Package>().routines)
            AddRoutineComments(lines, object.schema, routine, words);
    }
}

}  // namespace velloran::generate
