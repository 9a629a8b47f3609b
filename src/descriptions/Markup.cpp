/*
 * Converts description markup to an HTML fragment, to plain text and to an SQL literal, and
 * converts catalogue text into markup. MarkupPieces is the one reader: it uses ReadEscape and
 * LinkAt to split markup into written text, escaped text and link names. FormatDescription and
 * DescriptionText walk those pieces; FormatDescription decides for each kind whether to keep HTML,
 * escape it or build an anchor. CatalogueMarkup is the inverse of that reader for catalogue text,
 * and QuoteSQLString runs DescriptionText, then SqlLiteral. The converters that read or write
 * markup first call PlainText, so text without markup characters skips the scan.
 */
#include "descriptions/Markup.h"

#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"

#include <optional>
#include <utility>

namespace velloran::descriptions {

namespace {

const QString kLinkMark = QStringLiteral("@@");

// Requires i + 1 to be in range, so an "@" at the end of the text is never a mark.
bool LinkMarkAt(const QString& text, qsizetype i) {
    return i + 1 < text.size() && text.at(i) == QLatin1Char('@') &&
           text.at(i + 1) == QLatin1Char('@');
}

// Whether text holds none of the characters that start the markup (a backslash, the "@" of a
// link) nor a line break, nor with html the characters of HTML. Most descriptions hold none
// and go as they are: a large run formats each column's twice, and searching them for the
// markup cost more than the rest of the row.
bool PlainText(const QString& text, bool html = false) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('@') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r') || (html && (c == QLatin1Char('<') || c == QLatin1Char('&'))))
            return false;
    }
    return true;
}

// Reads the escape at i (a backslash) into out; the number of characters it takes.
qsizetype ReadEscape(const QString& markup, qsizetype i, QString& out) {
    // A backslash at the end of the markup sees a null QChar, matches nothing, and falls through
    // to the lone-backslash case, which takes one character.
    const QChar next = i + 1 < markup.size() ? markup.at(i + 1) : QChar();
    if (next == QLatin1Char('n') || next == QLatin1Char('N')) {
        out += QLatin1Char('\n');
        return 2;
    }
    if (next == QLatin1Char('r')) {
        out += QLatin1Char('\r');
        return 2;
    }
    if (next == QLatin1Char('\\') || next == QLatin1Char('<') || next == QLatin1Char('&')) {
        out += next;
        return 2;
    }
    // The mark is tested at i + 1, so "\@@" consumes three characters and yields "@@" as plain
    // text.
    if (LinkMarkAt(markup, i + 1)) {
        out += kLinkMark;
        return 3;
    }
    out += QLatin1Char('\\');
    return 1;
}

// The link opened at open: its name and the index after its closing mark, or nothing.
std::optional<std::pair<QString, qsizetype>> LinkAt(const QString& markup, qsizetype open) {
    QString name;
    qsizetype i = open + kLinkMark.size();
    while (i < markup.size()) {
        // The first unescaped "@@" closes the link; an empty name, as in "@@@@", yields nothing,
        // so the caller treats the opening mark as text.
        if (LinkMarkAt(markup, i))
            return name.isEmpty() ? std::nullopt
                                  : std::optional(std::pair(name, i + kLinkMark.size()));
        // Escapes inside a name are decoded into the name, so a "\@@" inside a name does not close
        // the link.
        if (markup.at(i) == QLatin1Char('\\')) {
            i += ReadEscape(markup, i, name);
        } else {
            name += markup.at(i);
            ++i;
        }
    }
    return std::nullopt;
}

// The double quote is not escaped here; FormatDescription adds that only for link names.
QString HtmlEscaped(const QString& text) {
    QString html;
    html.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            html += QLatin1String("&amp;");
        } else if (c == QLatin1Char('<')) {
            html += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            html += QLatin1String("&gt;");
        } else {
            html += c;
        }
    }
    return html;
}

// Line breaks as "<br/>": CR LF, LF and CR each one.
QString BreaksAsHtml(const QString& text) {
    QString html;
    html.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // For CR LF the CR is dropped and the LF gives the break, so "a\r\nb" becomes "a<br/>b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            html += QLatin1String("<br/>");
        else
            html += c;
    }
    return html;
}

}  // namespace

QString CatalogueMarkup(const QString& text) {
    if (PlainText(text, true)) return text;
    QString markup;
    markup.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('<') || c == QLatin1Char('&')) {
            markup += QLatin1Char('\\');
            markup += c;
        } else if (c == QLatin1Char('\n')) {
            markup += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            markup += QLatin1String("\\r");
        } else if (LinkMarkAt(text, i)) {
            markup += QLatin1String("\\@@");
            ++i;
        } else {
            markup += c;
        }
    }
    return markup;
}

std::vector<MarkupPiece> MarkupPieces(const QString& markup) {
    std::vector<MarkupPiece> pieces;
    // Plain markup becomes one Written piece, or no piece at all when it is empty.
    if (PlainText(markup)) {
        if (!markup.isEmpty()) pieces.push_back({markup});
        return pieces;
    }
    // Characters go one by one onto the last piece when it is of their kind.
    const auto add = [&pieces](MarkupPiece::Kind kind, const auto& text) {
        // Link pieces never merge, so two adjacent links stay two separate pieces.
        if (pieces.empty() || pieces.back().kind != kind || kind == MarkupPiece::Link)
            pieces.push_back({QString(), kind});
        pieces.back().text += text;
    };
    // Once an "@@" finds no closing one, no later one can.
    bool linksLeft = true;
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup.at(i);
        if (c == QLatin1Char('\\')) {
            QString escaped;
            // A lone backslash yields "\" with taken == 1; "\n" yields an LF with taken == 2.
            const qsizetype taken = ReadEscape(markup, i, escaped);
            // A lone backslash is written text; an escape is text to show.
            add(taken == 1 ? MarkupPiece::Written : MarkupPiece::Escaped, escaped);
            i += taken;
            continue;
        }
        if (linksLeft && LinkMarkAt(markup, i)) {
            if (const auto link = LinkAt(markup, i)) {
                add(MarkupPiece::Link, link->first);
                i = link->second;
                continue;
            }
            // A later "@@" anywhere, escaped or not, keeps the link check on; the unclosed opening
            // mark itself becomes written text.
            linksLeft = markup.indexOf(kLinkMark, i + kLinkMark.size()) >= 0;
            add(MarkupPiece::Written, kLinkMark);
            i += kLinkMark.size();
            continue;
        }
        add(MarkupPiece::Written, c);
        ++i;
    }
    return pieces;
}

QString FormatDescription(const QString& markup, const IsSection& isSection) {
    if (markup.isEmpty()) return kBlank;
    if (PlainText(markup)) return markup;
    QString html;
    for (const MarkupPiece& piece : MarkupPieces(markup)) {
        // Written text keeps any HTML it holds; only its line breaks change.
        if (piece.kind == MarkupPiece::Written) {
            html += BreaksAsHtml(piece.text);
            continue;
        }
        if (piece.kind == MarkupPiece::Escaped) {
            // Escaping comes before the breaks are converted, so the "<" of "<br/>" is not
            // escaped.
            html += BreaksAsHtml(HtmlEscaped(piece.text));
            continue;
        }
        // isSection gets the raw name, while the anchor uses the escaped name with quotes as
        // "&quot;" for the href. For example, a link "T<1" to an existing section gives <a
        // href="#T&lt;1">T&lt;1</a>.
        const QString name =
            HtmlEscaped(piece.text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
        html += isSection(piece.text) ? QLatin1String("<a href=\"#") + name + QLatin1String("\">") +
                                            name + QLatin1String("</a>")
                                      : name;
    }
    return html;
}

QString QuoteSQLString(const QString& markup) {
    return SqlLiteral(DescriptionText(markup));
}

QString SqlLiteral(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        // For example, "a\rb" returns _UTF8 x'610D62' and ignores any quote doubling.
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) {
            return QLatin1String("_UTF8 x'") +
                   QString::fromLatin1(text.toUtf8().toHex().toUpper()) + QLatin1Char('\'');
        }
        // DEL (0x7f) counts as non-ASCII too, so it takes the _UTF8 prefix.
        if (c.unicode() >= 0x7f) ascii = false;
    }
    // "it's" becomes 'it''s'.
    QString quoted = QLatin1Char('\'') +
                     QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
                     QLatin1Char('\'');
    return ascii ? quoted : QLatin1String("_UTF8 ") + quoted;
}

QString DescriptionText(const QString& markup) {
    if (PlainText(markup)) return markup;
    QString plain;
    // Each piece's text is already decoded: escapes as characters, a lone backslash as itself, a
    // link as its name.
    for (const MarkupPiece& piece : MarkupPieces(markup)) plain += piece.text;
    return plain;
}

void AddTemplateSection(QStringList& lines, const QString& name, const QString& description) {
    lines << QLatin1Char('[') + name + QLatin1Char(']')
          << QStringLiteral("_Description=") + description << QStringLiteral("_Note=")
          << QStringLiteral("_Scope=") << QStringLiteral("_FootNote=")
          << QStringLiteral("_Checked=0");
}

QString ObjectDescription(const DescriptionsFile* file, const DescriptionList& dl,
                          DescribedKind kind, const QString& name, const QString& section) {
    // The file is looked up under section when one is given, otherwise under name.
    QString description = ReadTemplateValue(file, section.isEmpty() ? name : section,
                                            QStringLiteral("_Description"), QString());
    if (description.isEmpty()) {
        // The list is searched by kind and name even when a section is given; when neither source
        // has a text, the result is empty.
        if (const auto entry = dl.find(kind, name)) description = *entry;
    }
    return description;
}

}  // namespace velloran::descriptions
