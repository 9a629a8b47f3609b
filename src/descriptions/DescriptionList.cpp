#include "descriptions/DescriptionList.h"

namespace velloran::descriptions {

void DescriptionList::clear() {
    m_lines.clear();
    m_first.clear();
}

void DescriptionList::add(const QString& name, const QString& text) {
    const QString folded = name.toCaseFolded();
    if (!m_first.contains(folded))
        m_first.insert(folded,
                       Entry{static_cast<int>(m_lines.size()), static_cast<int>(name.size()) + 1});
    m_lines.append(name + QLatin1Char('=') + text);
}

std::optional<QString> DescriptionList::find(const QString& name) const {
    const auto it = m_first.constFind(name.toCaseFolded());
    if (it == m_first.constEnd()) return std::nullopt;
    // The whole name is matched, so a name holding "=" still yields its own text.
    return m_lines.at(it->line).mid(it->textStart);
}

QString CrLfToMarkup(const QString& text) {
    QString markup = text;
    return markup.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
}

}  // namespace velloran::descriptions
