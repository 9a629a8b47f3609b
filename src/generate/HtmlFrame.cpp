/*
 * Shared helpers for the HTML and SQL writers: the built-in stylesheet lines, reading a user CSS
 * file as lines, testing for the blank cell value, filling line patterns and trimming blanks.
 * FormatLine is the one most callers use, once for each line they write, so it makes one pass over
 * the pattern and copies literal text in runs.
 */
#include "generate/HtmlFrame.h"

#include "common/Error.h"
#include "descriptions/Markup.h"
#include "descriptions/RegularFile.h"

#include <QFile>
#include <QRegularExpression>

namespace velloran::generate {

const QStringList& DefaultCssLines() {
    // A function-local static is built once, on the first call, and every caller gets a reference
    // to that one list.
    static const QStringList kLines = {
        QStringLiteral("body {background-color: #A6CAF0;}"),
        QStringLiteral("h3 {font-size: 10pt; font-family: Tahoma,sans-serif; color: black; "
                       "margin-bottom: 0}"),
        QStringLiteral("table {font-size: 8pt; font-family: Tahoma,sans-serif; color: black;}"),
        QStringLiteral("tr {height: 10px}"),
        QStringLiteral("td {border-style: solid; border-color: black; background-color: white}"),
        QStringLiteral("td.title {background-color: black; color: white; font-weight: bold}"),
        QStringLiteral("td.subtitle {background-color: #FFFBF0 }"),
        QStringLiteral("td.scope {background-color: #F3F3F3 }"),
        QStringLiteral("td.header {background-color: silver; color: black}"),
        QStringLiteral("td.cell {}"),
        QStringLiteral("td.footer {background-color: #FFFBF0 }"),
    };
    return kLines;
}

bool ReadCssLines(const QString& path, QStringList& lines, QString* failure) {
    QString text;
    // ReadRegularFile reports a failure by throwing Error; here that becomes a false return with
    // its message. Exceptions of any other type pass on to the caller.
    try {
        text = QString::fromUtf8(descriptions::ReadRegularFile(path, descriptions::kMaxCssFileBytes,
                                                               QStringLiteral("CSS file")));
    } catch (const Error& e) {
        if (failure) *failure = e.message();
        return false;
    }
    // A byte order mark decodes to U+FEFF; removing it keeps it out of the first line.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // "\r\n" is listed first so a CR LF pair counts as one break: "a\r\nb" splits into "a" and
    // "b", with no empty line between them.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList read = text.split(kBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (!read.isEmpty() && read.last().isEmpty()) read.removeLast();
    // lines is set only here, so on a failure the caller's list is left as it was.
    lines = read;
    return true;
}

bool IsBlank(const QString& formatted) {
    return formatted.compare(descriptions::kBlank, Qt::CaseInsensitive) == 0;
}

QString FormatLine(const QString& pattern, const QStringList& args) {
    // Literal text goes over in runs, not character by character: a large run formats
    // over a million lines.
    qsizetype argumentSize = 0;
    for (const QString& arg : args) argumentSize += arg.size();
    QString result;
    result.reserve(pattern.size() + argumentSize);
    const QChar* text = pattern.constData();
    const qsizetype size = pattern.size();
    qsizetype literal = 0;  // start of the literal text not yet copied
    int next = 0;
    // The loop stops one character short of the end, so a "%" as the last character has no
    // conversion letter and is copied by the final append as literal text.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (text[i] != QLatin1Char('%')) continue;
        const QChar conversion = text[i + 1];
        // "%%": the literal run up to and including the first "%" is copied, and the second "%" is
        // skipped.
        if (conversion == QLatin1Char('%')) {
            result.append(text + literal, i + 1 - literal);
            ++i;
            literal = i + 1;
            continue;
        }
        if (conversion == QLatin1Char('s') || conversion == QLatin1Char('d')) {
            result.append(text + literal, i - literal);
            // QStringList::value gives an empty string past the end, so a pattern with more slots
            // than arguments fills the extra slots with nothing.
            result += args.value(next++);
            ++i;
            literal = i + 1;
            continue;
        }
        // Explicit index: digits, a colon, then the conversion letter.
        qsizetype j = i + 1;
        while (j < size && text[j].isDigit()) ++j;
        // Only digits followed by ":s" or ":d" count as an index; in "%5x" the "%" falls through
        // and stays as literal text.
        if (j > i + 1 && j + 1 < size && text[j] == QLatin1Char(':') &&
            (text[j + 1] == QLatin1Char('s') || text[j + 1] == QLatin1Char('d'))) {
            const int index = QStringView(text + i + 1, j - i - 1).toInt();
            result.append(text + literal, i - literal);
            result += args.value(index);
            // Numbering goes on from the index: "%1:s %s" with arguments a, b, c gives "b c".
            next = index + 1;
            // i now points at the conversion letter, and the loop's ++i moves past it.
            i = j + 1;
            literal = i + 1;
        }
        // Any other "%" stays in the literal text.
    }
    // Copies the tail after the last conversion; for a pattern with no "%" this is the whole
    // pattern.
    result.append(text + literal, size - literal);
    return result;
}

// Each end moves inward over code points up to U+0020; text made only of such characters comes
// back empty.
QString TrimBlanks(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

}  // namespace velloran::generate
