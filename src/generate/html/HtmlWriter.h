#pragma once

#include "catalog/Kinds.h"
#include "catalog/Model.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velloran::generate {

struct RenderContext;

// The HTML writer: every name, anchor, link and attribute value of the document, and the
// opening and closing of the document, its sections and its tables, are written here.
// Attribute values are always quoted and escaped; markup of fixed text stays with its kind.

// Text or attribute value: &, <, > and " escaped. Names and every other catalogue text may
// hold any of them.
QString HtmlName(const QString& name);
// A description as HTML: one from the catalogue as escaped text, one from the descriptions
// file as its markup (its HTML kept); links only to sections the document holds.
QString DescriptionHtml(const RenderContext& ctx, const catalog::Described& description);
// Markup of the descriptions file (a note, scope or footnote) as HTML.
QString MarkupHtml(const RenderContext& ctx, const QString& markup);
// ` name="value"`, the value escaped.
QString HtmlAttribute(QLatin1String name, const QString& value);
// The anchor of a section, named by the whole name and showing it.
QString HtmlAnchor(const QString& name);
// The anchor named anchor, showing text.
QString HtmlAnchor(const QString& anchor, const QString& text);
// An in-document link to the section anchored at target.
QString HtmlLink(const QString& target, const QString& text);
// A link to the object's section when the run documents it, else its name as text.
QString SectionReference(const RenderContext& ctx, catalog::Kind kind, const QString& name);

// Opens the document: its head with the style sheet's lines, then the body.
void OpenDocument(QStringList& lines, const QStringList& css);
// Closes the body and the document.
void CloseDocument(QStringList& lines);

// What the heading of a section shows: description, note and scope already formatted
// ("&nbsp;" when absent).
struct SectionHeading {
    QString name;              // as stored: the anchor and the title
    std::optional<int> count;  // of columns, parameters or routines, shown after the name
    QString description, note, scope;
};
// The heading of a section with these texts (markup, formatted here).
SectionHeading HeadingOf(const RenderContext& ctx, const QString& name,
                         const catalog::SectionTexts& texts,
                         std::optional<int> count = std::nullopt);
// Opens a section: its heading, then a table of the note and the scope when either is given.
// A section whose name alone does not tell it apart is given its own anchor.
void OpenSection(QStringList& lines, const SectionHeading& heading,
                 const QString& anchor = QString());
// Closes a section: the footnote (already formatted) when given, then a break.
void CloseSection(QStringList& lines, const QString& footnote);
// The first row's top border of the table under a heading: "1px" when note and scope are
// both blank (no table above it), else "0".
QString HeaderTopBorder(const SectionHeading& heading);

// Opens a table of the document (all have the same frame) and closes it.
void OpenTable(QStringList& lines);
void CloseTable(QStringList& lines);

// "*" for a mark, else a blank.
QString MarkOrBlank(bool mark);

}  // namespace velloran::generate
