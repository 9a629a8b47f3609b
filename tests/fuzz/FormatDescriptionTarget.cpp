#include "FuzzTargets.h"
#include "descriptions/Markup.h"

namespace velloran::fuzz {

namespace {

const QString kAnchorOpen = QStringLiteral("<a href=\"#");

// Regular expressions refuse text with lone surrogates, so the checks parse by hand.

// Replaces one link whose name holds no "<" or ">" by its name; false when there is none.
bool UnwrapLink(QString& html) {
    for (qsizetype open = html.indexOf(kAnchorOpen); open >= 0;
         open = html.indexOf(kAnchorOpen, open + 1)) {
        const qsizetype nameStart = open + kAnchorOpen.size();
        const qsizetype nameEnd = html.indexOf(QStringLiteral("\">"), nameStart);
        if (nameEnd < 0) return false;
        const QString name = html.mid(nameStart, nameEnd - nameStart);
        const QString rest = name + QStringLiteral("</a>");
        if (html.mid(nameEnd + 2, rest.size()) != rest) continue;
        html.replace(open, nameEnd + 2 + rest.size() - open, name);
        return true;
    }
    return false;
}

// Every line break (CR LF, LF, CR) as one LF.
QString OneKindOfBreak(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

// FormatDescription never loses text: for an input without HTML characters, the output read
// back (links as their names, "<br/>" as a line break) is the input's DescriptionText. And
// every text carried in by CatalogueMarkup reads back as itself, with no link.
int FuzzFormatDescription(const uint8_t* data, size_t size) {
    const QString text = TextFrom(data, size);
    const QString html = descriptions::FormatDescription(text, [](const QString&) { return true; });
    const std::string detail = "input: " + Printable(text) + "\noutput: " + Printable(html);

    if (text.isEmpty()) {
        FUZZ_CHECK(html == QStringLiteral("&nbsp;"), detail);
        return 0;
    }
    bool htmlCharacters = false;
    for (const QChar c : text)
        htmlCharacters = htmlCharacters || QStringLiteral("<>&\"").contains(c);
    if (!htmlCharacters) {
        QString readBack = html;
        while (UnwrapLink(readBack)) {
        }
        readBack.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
        const QString expected = OneKindOfBreak(descriptions::DescriptionText(text));
        FUZZ_CHECK(readBack == expected, detail + "\nread back: " + Printable(readBack));
    }

    const QString markup = descriptions::CatalogueMarkup(text);
    FUZZ_CHECK(descriptions::DescriptionText(markup) == text,
               detail + "\ncarried: " + Printable(markup));
    for (const descriptions::MarkupPiece& piece : descriptions::MarkupPieces(markup))
        FUZZ_CHECK(!piece.isLink(), detail + "\ncarried: " + Printable(markup));
    return 0;
}

}  // namespace velloran::fuzz
