#include "descriptions/Markup.h"

#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"

namespace velloran::descriptions {

namespace {

const QString kLineBreakMark = QStringLiteral("\\n");
const QString kLinkMark = QStringLiteral("@@");

QString anchorFor(const QString& name) {
    return QStringLiteral("<a href=\"#") + name + QStringLiteral("\">") + name +
           QStringLiteral("</a>");
}

// Whether text holds none of the characters that start the markup (the backslash of a line
// break, the "@" of a link) or, with quote, a quote. Most descriptions hold none and go as
// they are: a large run formats each column's twice, and searching them for the markup
// cost more than the rest of the row.
bool PlainText(const QString& text, bool quote) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('@') || (quote && c == QLatin1Char('\'')))
            return false;
    }
    return true;
}

}  // namespace

QString FormatDescription(const QString& text) {
    if (text.isEmpty()) return kBlank;
    if (PlainText(text, false)) return text;
    QString html = text;
    html.replace(kLineBreakMark, QStringLiteral("<br/>"), Qt::CaseInsensitive);
    for (;;) {
        const qsizetype open = html.indexOf(kLinkMark);
        if (open < 0) break;
        const qsizetype close = html.indexOf(kLinkMark, open + kLinkMark.size());
        if (close < 0) break;
        const QString name = html.mid(open + kLinkMark.size(), close - open - kLinkMark.size());
        const qsizetype before = html.size();
        // The first link matches itself, and an anchor is always longer than its link, so an
        // unchanged size means no progress: stop rather than loop.
        html.replace(kLinkMark + name + kLinkMark, anchorFor(name), Qt::CaseInsensitive);
        if (html.size() == before) break;
    }
    return html;
}

QString QuoteSQLString(const QString& text) {
    if (PlainText(text, true)) return QLatin1Char('\'') + text + QLatin1Char('\'');
    QString sql = text;
    // Link marks go first, so "\@@n" becomes a line break.
    sql.remove(kLinkMark);
    sql.replace(kLineBreakMark, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    sql.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + sql + QLatin1Char('\'');
}

QString DescriptionText(const QString& text) {
    QString plain = text;
    plain.remove(kLinkMark);
    plain.replace(kLineBreakMark, QStringLiteral("\n"), Qt::CaseInsensitive);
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
    QString description = ReadTemplateValue(file, section.isEmpty() ? name : section,
                                            QStringLiteral("_Description"), QString());
    if (description.isEmpty()) {
        if (const auto entry = dl.find(kind, name)) description = *entry;
    }
    return description;
}

}  // namespace velloran::descriptions
