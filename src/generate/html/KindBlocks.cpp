/*
 * Writes the table shapes several kinds share: property tables of captions and values,
 * preformatted source blocks, the database's facts and yes/no text. Each function opens and closes
 * its own table. Callers stack them under a section and pass the first row's top border, so that
 * adjacent tables do not draw a double line.
 */
#include "generate/html/KindBlocks.h"

#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/html/HtmlWriter.h"

#include <QRegularExpression>

namespace velloran::generate {

void AddPropertyTable(QStringList& lines, const QString& topBorder,
                      const std::vector<Property>& rows) {
    OpenTable(lines);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only the first row takes the caller's top border, and only the last row closes the
        // bottom. For example, three rows with topBorder "0" get tops 0, 1px, 1px and bottoms 0,
        // 0, 1px.
        const QString top = i == 0 ? topBorder : QStringLiteral("1px");
        const QString bottom = i + 1 == rows.size() ? QStringLiteral("1px") : QStringLiteral("0");
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << FormatLine(QStringLiteral("<td width=\"80\" class=\"header\" "
                                           "style=\"border-width: %s 0 %s 1px;\">%s</td>"),
                            {top, bottom, rows[i].first});
        lines << FormatLine(
            QStringLiteral("<td class=\"cell\" style=\"border-width: %s 1px %s 1px;\">%s</td>"),
            {top, bottom, rows[i].second.isEmpty() ? descriptions::kBlank : rows[i].second});
        lines << QStringLiteral("</tr>");
    }
    CloseTable(lines);
}

void AddSourceBlock(QStringList& lines, const QString& caption, const QString& text) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    // CRLF is tried before CR or LF, so a Windows line break counts as one break and not two.
    QStringList source = text.split(kBreak);
    // Blank lines around the text (the catalogue keeps the line break after AS) go.
    while (!source.isEmpty() && TrimBlanks(source.first()).isEmpty()) source.removeFirst();
    while (!source.isEmpty() && TrimBlanks(source.last()).isEmpty()) source.removeLast();
    // A text that is empty or all blank writes no table and no subtitle.
    if (source.isEmpty()) return;
    OpenTable(lines);
    lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                       "style=\"border-width: 0px 1px 1px 1px;\">%s</td></tr>"),
                        {caption});
    QStringList escaped;
    for (const QString& line : source) {
        QString kept = line;
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        escaped << HtmlName(kept);
    }
    // The row's opening tags go onto the first line and its closing tags onto the last, so the pre
    // block holds no extra empty lines. The list cannot be empty here.
    escaped.first().prepend(QStringLiteral(
        "<tr class=\"cell\"><td class=\"cell\" style=\"border-width: 0 1px 1px 1px;\"><pre>"));
    escaped.last().append(QStringLiteral("</pre></td></tr>"));
    lines << escaped;
    CloseTable(lines);
}

QString YesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

void AddDatabaseFacts(QStringList& lines, const QString& sqlSecurity) {
    if (sqlSecurity.isEmpty()) return;
    AddPropertyTable(lines, QStringLiteral("1px"),
                     {{QStringLiteral("Default SQL Security"), sqlSecurity}});
    lines << QStringLiteral("<br/>");
}

}  // namespace velloran::generate
