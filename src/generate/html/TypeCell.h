#pragma once

#include "catalog/TypeRules.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"

#include <QString>

namespace velloran::generate {

// A declared type as the content of a Type cell: the text as isql writes it, the character
// set and collation (where not the defaults) as the title that a reader hovering sees, so
// that the cell's text stays the declaration.
inline QString HtmlTypeText(const QString& type, const catalog::TypeFacts& facts) {
    const QString charset = CharacterSetText(facts);
    if (charset.isEmpty()) return HtmlName(type);
    return QLatin1String("<span") + HtmlAttribute(QLatin1String("title"), charset) +
           QLatin1Char('>') + HtmlName(type) + QLatin1String("</span>");
}

}  // namespace velloran::generate
