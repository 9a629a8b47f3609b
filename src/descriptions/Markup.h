#pragma once

#include "catalog/Kinds.h"

#include <QString>
#include <QStringList>

namespace velloran::descriptions {

using catalog::DescribedKind;

class DescriptionsFile;
class DescriptionList;

// The blank value: what FormatDescription yields for an empty text.
inline const QString kBlank = QStringLiteral("&nbsp;");

// FormatDescription turns description markup into an HTML fragment:
// "\n" (n or N) -> "<br/>", "@@name@@" -> an in-document link, "" -> "&nbsp;".
QString FormatDescription(const QString& text);

// QuoteSQLString turns a non-empty markup text into one SQL string literal:
// "@@" removed, "\n" -> CR LF, single quotes doubled, enclosed in single quotes.
QString QuoteSQLString(const QString& text);

// DescriptionText turns description markup into plain text: "@@" removed (a link shows as
// its name), "\n" (n or N) -> a line break.
QString DescriptionText(const QString& text);

// AddTemplateSection appends the six skeleton lines of an object's section.
void AddTemplateSection(QStringList& lines, const QString& name, const QString& description);

// The object description rule: the file's "_Description" of the object's section (section, or
// the name when section is empty), else the dl entry of the object of that kind.
QString ObjectDescription(const DescriptionsFile* file, const DescriptionList& dl,
                          DescribedKind kind, const QString& name,
                          const QString& section = QString());

}  // namespace velloran::descriptions
