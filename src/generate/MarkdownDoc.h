#pragma once

#include "generate/Formats.h"
#include "generate/SchemaModel.h"

#include <QString>
#include <vector>

namespace velloran::generate {

// RenderMarkdown renders the model as a folder of GitHub-flavoured Markdown:
// README.md (database facts, one table per kind linking to every page, a Mermaid
// erDiagram of the tables) and one page per object under domains/, tables/,
// procedures/, generators/, triggers/, functions/, packages/ and exceptions/ (each
// table page with a diagram of its neighbours; a package's page holds its routines).
// Paths are relative to the folder ("/" separated); texts are UTF-8 with LF line ends.
std::vector<RenderedFile> RenderMarkdown(const SchemaModel& model);

// The file name (without ".md") of an object's page: upper-case ASCII letters
// folded to lower case, ASCII digits, "_" and "$" kept, every other byte of the
// UTF-8 name written "-xx" (lower-case hex); so two names never share a file, even
// on file systems that ignore case. Windows device names get "--"; long names end
// in a hash.
QString MarkdownFileName(const QString& name);

// Escapes text for Markdown inline content (table cells included).
QString MarkdownEscape(const QString& text);

// The longest diagram text Mermaid draws (its default maxTextSize); a longer diagram is
// left out of the page with a note saying so.
constexpr qsizetype kMermaidMaxText = 50000;

// Mermaid erDiagram text (without the code fence) of the given tables of the model
// and the foreign keys between them; with all columns or only key columns.
QString MermaidDiagram(const SchemaModel& model, const std::vector<const ObjectModel*>& tables,
                       const ObjectModel* detailed);

}  // namespace velloran::generate
