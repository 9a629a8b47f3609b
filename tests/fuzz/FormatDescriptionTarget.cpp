#include "FuzzTargets.h"
#include "descriptions/Markup.h"

namespace velloran::fuzz {

namespace {

const QString kLinkMark = QStringLiteral("@@");
const QString kLineBreakMark = QStringLiteral("\\n");
const QString kAnchorOpen = QStringLiteral("<a href=\"#");

// Regular expressions refuse text with lone surrogates, so the checks parse by hand.

bool LineBreakMarkAt(const QString& text, qsizetype i) {
    return text.at(i) == QLatin1Char('\\') && i + 1 < text.size() &&
           (text.at(i + 1) == QLatin1Char('n') || text.at(i + 1) == QLatin1Char('N'));
}

// The pieces of text between the marks, in order. A run of at-signs counts as marks whole: of
// an odd run, the at-sign left over may stay on either side of a link.
QStringList PiecesBetweenMarks(const QString& text) {
    QStringList pieces;
    QString piece;
    auto endPiece = [&] {
        if (!piece.isEmpty()) pieces << piece;
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.mid(i, 2) == kLinkMark) {
            endPiece();
            while (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('@')) ++i;
        } else if (LineBreakMarkAt(text, i)) {
            endPiece();
            ++i;
        } else {
            piece += text.at(i);
        }
    }
    endPiece();
    return pieces;
}

// Replaces one link whose name holds no "<" or ">" by its name; false when there is none.
bool UnwrapInnermostLink(QString& html) {
    for (qsizetype open = html.indexOf(kAnchorOpen); open >= 0;
         open = html.indexOf(kAnchorOpen, open + 1)) {
        const qsizetype nameStart = open + kAnchorOpen.size();
        const qsizetype nameEnd = html.indexOf(QStringLiteral("\">"), nameStart);
        if (nameEnd < 0) return false;
        const QString name = html.mid(nameStart, nameEnd - nameStart);
        if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>'))) continue;
        const QString rest = name + QStringLiteral("</a>");
        if (html.mid(nameEnd + 2, rest.size()) != rest) continue;
        html.replace(open, nameEnd + 2 + rest.size() - open, name);
        return true;
    }
    return false;
}

// The output read back as plain text: line breaks back to "\n", every link back to its name
// (innermost first: a link name may hold an earlier link), all "@@" gone.
QString PlainText(QString html) {
    html.replace(QStringLiteral("<br/>"), kLineBreakMark);
    while (UnwrapInnermostLink(html)) {
    }
    return html.remove(kLinkMark);
}

}  // namespace

// FormatDescription never loses text: every piece of the input between marks is in the
// output (link names may change letter case to their first spelling), and for an input
// without HTML brackets the output reads back as the input without its marks.
int FuzzFormatDescription(const uint8_t* data, size_t size) {
    const QString text = TextFrom(data, size);
    const QString html = descriptions::FormatDescription(text);
    const std::string detail = "input: " + Printable(text) + "\noutput: " + Printable(html);

    if (text.isEmpty()) {
        FUZZ_CHECK(html == QStringLiteral("&nbsp;"), detail);
        return 0;
    }
    if (!text.contains(kLinkMark)) {
        QString expected = text;
        expected.replace(kLineBreakMark, QStringLiteral("<br/>"), Qt::CaseInsensitive);
        FUZZ_CHECK(html == expected, detail);
    }
    for (const QString& piece : PiecesBetweenMarks(text))
        FUZZ_CHECK(html.contains(piece, Qt::CaseInsensitive),
                   detail + "\nlost: " + Printable(piece));

    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>'))) {
        QString plain = text;
        plain.replace(kLineBreakMark, kLineBreakMark, Qt::CaseInsensitive);
        plain.remove(kLinkMark);
        const QString readBack = PlainText(html);
        FUZZ_CHECK(readBack.compare(plain, Qt::CaseInsensitive) == 0,
                   detail + "\nread back: " + Printable(readBack));
    }
    return 0;
}

}  // namespace velloran::fuzz
