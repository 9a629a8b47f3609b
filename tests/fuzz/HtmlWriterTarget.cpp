#include "FuzzTargets.h"
#include "descriptions/Markup.h"
#include "generate/RenderContext.h"
#include "generate/html/HtmlWriter.h"

#include <QStringList>
#include <cstring>
#include <vector>

namespace velloran::fuzz {

namespace {

// What the tokenizer of an HTML parser sees: elements with their attributes, and the
// text between them, character references decoded.
struct Element {
    QString name;
    bool end = false;
    std::vector<std::pair<QString, QString>> attributes;
    QString textBefore;  // the text since the previous tag
};

bool AsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool Space(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Decodes the character references the writer uses; any other "&name;" or "&#...;" would be
// decoded by a browser, so it is reported as markup.
QString Decoded(const QString& raw, const std::string& detail) {
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != QLatin1Char('&')) {
            text += raw.at(i);
            continue;
        }
        static const std::pair<const char*, const char*> kKnown[] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
        bool known = false;
        for (const auto& [ref, ch] : kKnown) {
            if (raw.mid(i).startsWith(QLatin1String(ref))) {
                text += QString::fromUtf8(ch);
                i += qsizetype(std::strlen(ref)) - 1;
                known = true;
                break;
            }
        }
        if (known) continue;
        const bool reference =
            i + 1 < raw.size() && (raw.at(i + 1) == QLatin1Char('#') || AsciiLetter(raw.at(i + 1)));
        FUZZ_CHECK(!reference, detail + "\nan unescaped character reference at " +
                                   std::to_string(i));
        text += raw.at(i);
    }
    return text;
}

std::vector<Element> Tokens(const QString& html, const std::string& detail) {
    std::vector<Element> elements;
    QString text;
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        const QChar next = i + 1 < html.size() ? html.at(i + 1) : QChar();
        const QChar after = i + 2 < html.size() ? html.at(i + 2) : QChar();
        if (c == QLatin1Char('<') && next == QLatin1Char('!')) {
            // A doctype or comment, written by the writer only.
            const qsizetype close = html.indexOf(QLatin1Char('>'), i);
            FUZZ_CHECK(close > 0, detail + "\nan unclosed <!");
            i = close + 1;
            continue;
        }
        const bool end = c == QLatin1Char('<') && next == QLatin1Char('/') && AsciiLetter(after);
        if (c != QLatin1Char('<') || !(end || AsciiLetter(next))) {
            text += c;
            ++i;
            continue;
        }
        Element e;
        e.end = end;
        e.textBefore = Decoded(text, detail);
        text.clear();
        i += end ? 2 : 1;
        while (i < html.size() && !Space(html.at(i)) && html.at(i) != QLatin1Char('/') &&
               html.at(i) != QLatin1Char('>'))
            e.name += html.at(i++).toLower();
        for (;;) {
            while (i < html.size() && (Space(html.at(i)) || html.at(i) == QLatin1Char('/'))) ++i;
            FUZZ_CHECK(i < html.size(), detail + "\nan unclosed tag " + e.name.toStdString());
            if (html.at(i) == QLatin1Char('>')) {
                ++i;
                break;
            }
            QString name;
            while (i < html.size() && !Space(html.at(i)) && html.at(i) != QLatin1Char('/') &&
                   html.at(i) != QLatin1Char('>') &&
                   (name.isEmpty() || html.at(i) != QLatin1Char('=')))
                name += html.at(i++).toLower();
            while (i < html.size() && Space(html.at(i))) ++i;
            QString value;
            if (i < html.size() && html.at(i) == QLatin1Char('=')) {
                ++i;
                while (i < html.size() && Space(html.at(i))) ++i;
                // The writer quotes every value with '"'; anything else is taken as a browser
                // would, unquoted up to a blank or '>'.
                if (i < html.size() && html.at(i) == QLatin1Char('"')) {
                    const qsizetype close = html.indexOf(QLatin1Char('"'), i + 1);
                    FUZZ_CHECK(close > 0, detail + "\nan unclosed attribute value");
                    value = html.mid(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    while (i < html.size() && !Space(html.at(i)) && html.at(i) != QLatin1Char('>'))
                        value += html.at(i++);
                }
            }
            e.attributes.emplace_back(name, Decoded(value, detail));
        }
        elements.push_back(std::move(e));
    }
    FUZZ_CHECK(Decoded(text, detail).trimmed().isEmpty(), detail + "\ntext after the last tag");
    return elements;
}

// The markup without what a text may add on purpose: its line breaks.
QStringList Skeleton(const std::vector<Element>& elements) {
    QStringList skeleton;
    for (const Element& e : elements) {
        if (e.name == QLatin1String("br")) continue;
        QString tag = (e.end ? QStringLiteral("/") : QString()) + e.name;
        for (const auto& [name, value] : e.attributes) tag += QLatin1Char(' ') + name;
        skeleton << tag;
    }
    return skeleton;
}

QString Render(const QString& text) {
    generate::RenderContext ctx;
    // The text names a documented table, so that links to it are made too.
    ctx.documented[size_t(catalog::Kind::Table)].insert(text);
    const QString markup = descriptions::CatalogueMarkup(text);
    const catalog::Described described{markup, catalog::TextSource::Catalogue};
    catalog::SectionTexts texts;
    texts.description = described;
    QStringList lines;
    generate::OpenDocument(lines, {QStringLiteral("td { color: black; }")});
    generate::OpenSection(lines, generate::HeadingOf(ctx, text, texts, 3), text);
    lines << QStringLiteral("<p>") + generate::HtmlName(text) + QStringLiteral("</p>");
    lines << QStringLiteral("<p") + generate::HtmlAttribute(QLatin1String("title"), text) +
                 QStringLiteral(">") + generate::HtmlAnchor(text) + QStringLiteral("</p>");
    lines << QStringLiteral("<p>") + generate::HtmlAnchor(text, text) +
                 generate::HtmlLink(text, text) +
                 generate::SectionReference(ctx, catalog::Kind::Table, text) +
                 QStringLiteral("</p>");
    lines << QStringLiteral("<div>") + generate::DescriptionHtml(ctx, described) +
                 QStringLiteral("</div>");
    generate::CloseSection(lines, generate::DescriptionHtml(ctx, described));
    generate::CloseDocument(lines);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Catalogue text written through the HTML writer never becomes markup: the document has
// the elements and attributes it has for a plain name (line breaks aside), and every
// attribute value and text that carries the name reads back as the name.
int FuzzHtmlWriter(const uint8_t* data, size_t size) {
    QString text = TextFrom(data, size);
    if (text.isEmpty()) return 0;
    const QString html = Render(text);
    const std::string detail = "input: " + Printable(text) + "\noutput: " + Printable(html);
    const std::vector<Element> elements = Tokens(html, detail);
    static const QStringList plain = Skeleton(Tokens(Render(QStringLiteral("NAME")), "plain"));
    const QStringList skeleton = Skeleton(elements);
    FUZZ_CHECK(skeleton == plain, detail + "\nskeleton: " + skeleton.join(' ').toStdString());
    int anchors = 0, titles = 0, shown = 0;
    for (size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        for (const auto& [name, value] : e.attributes) {
            if (name == QLatin1String("name") && e.name == QLatin1String("a")) {
                FUZZ_CHECK(value == text, detail + "\nanchor: " + Printable(value));
                ++anchors;
            } else if (name == QLatin1String("href")) {
                FUZZ_CHECK(value == QLatin1Char('#') + text, detail + "\nhref: " + Printable(value));
            } else if (name == QLatin1String("title")) {
                FUZZ_CHECK(value == text, detail + "\ntitle: " + Printable(value));
                ++titles;
            }
        }
        // The text of every link and of the plain paragraph is the name itself.
        if (e.end && (e.name == QLatin1String("a") || e.name == QLatin1String("p")) &&
            !e.textBefore.isEmpty()) {
            FUZZ_CHECK(e.textBefore == text, detail + "\ntext: " + Printable(e.textBefore));
            ++shown;
        }
    }
    FUZZ_CHECK(anchors >= 3 && titles == 1 && shown >= 4, detail + "\nthe name is missing");
    return 0;
}

}  // namespace velloran::fuzz
