#pragma once

#include "catalog/Kinds.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace velloran::descriptions {

using catalog::DescribedKind;

class DescriptionsFile;
class DescriptionList;

// A description in the descriptions file is markup, read by one rule:
//   \n or \N   a line break (LF)
//   \r         a carriage return (CR); a catalogue's CR LF is written "\r\n"
//   \\         one backslash
//   \@@        the two characters "@@", which open no link
//   \< and \&  the characters "<" and "&" as text (in the HTML "&lt;" and "&amp;")
//   @@name@@   a link to the section "name", shown as the name; an "@@" without a closing one,
//              or closing at once ("@@@@"), is text
// Any other backslash is itself ("C:\temp" reads as written); every other character is
// itself, and in the HTML a description of the file may hold HTML on purpose. A text from
// the catalogue is carried into the file by CatalogueMarkup, so that read back by this rule
// it gives its exact characters, shows as text in the HTML and never makes a link. Files
// written before the rule read the same unless they hold a backslash before r, a backslash,
// "@@", "<" or "&".

// The blank value: what FormatDescription yields for an empty text.
inline const QString kBlank = QStringLiteral("&nbsp;");

// CatalogueMarkup turns a catalogue text into markup that reads back as exactly that text.
QString CatalogueMarkup(const QString& text);

// One piece of markup as read: text as written (which the HTML takes as HTML), text of
// escapes (which it shows as text), or a link's name.
struct MarkupPiece {
    enum Kind { Written, Escaped, Link };
    QString text;
    Kind kind = Written;
    bool isLink() const { return kind == Link; }
};
// The pieces of markup in order; adjacent text of one kind comes as one piece.
std::vector<MarkupPiece> MarkupPieces(const QString& markup);

// Whether a link's name names a section of the document.
using IsSection = std::function<bool(const QString& name)>;

// FormatDescription turns markup into an HTML fragment: the text as written (its HTML kept),
// escaped characters as text, line breaks (CR LF, LF or CR) as "<br/>", a link to a section
// the document holds as an anchor, any other link as its name, "" as "&nbsp;". Link names are
// escaped.
QString FormatDescription(const QString& markup, const IsSection& isSection);

// QuoteSQLString turns a non-empty markup text into one SQL string literal of its
// DescriptionText (SqlLiteral).
QString QuoteSQLString(const QString& markup);

// SqlLiteral: a literal that isql stores as exactly text, whatever the connection's character
// set: 'text' for printable ASCII (LF and tab allowed), _UTF8 'text' for other printable
// text, and _UTF8 x'...' (its UTF-8 in hex) for text with a CR or another control character,
// which isql's reading of a script would change. Quotes are doubled.
QString SqlLiteral(const QString& text);

// DescriptionText turns markup into plain text: links show as their names.
QString DescriptionText(const QString& markup);

// AddTemplateSection appends the six skeleton lines of an object's section.
void AddTemplateSection(QStringList& lines, const QString& name, const QString& description);

// The object description rule: the file's "_Description" of the object's section (section, or
// the name when section is empty), else the dl entry of the object of that kind.
QString ObjectDescription(const DescriptionsFile* file, const DescriptionList& dl,
                          DescribedKind kind, const QString& name,
                          const QString& section = QString());

}  // namespace velloran::descriptions
