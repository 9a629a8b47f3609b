#include "descriptions/DescriptionList.h"

namespace velloran::descriptions {

void DescriptionList::clear() {
    m_lines.clear();
    m_first.clear();
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& text) {
    add(kind, object, QString(), text);
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& member,
                          const QString& text) {
    const qsizetype nameSize = member.isEmpty() ? object.size() : object.size() + 1 + member.size();
    // One lookup: a new key gets a default entry, filled in here.
    Entry& first = m_first[Key{kind, object, member}];
    if (first.line < 0) first = {static_cast<int>(m_lines.size()), static_cast<int>(nameSize) + 1};
    QString line;
    line.reserve(nameSize + 1 + text.size());
    line += object;
    if (!member.isEmpty()) {
        line += QLatin1Char('.');
        line += member;
    }
    line += QLatin1Char('=');
    line += text;
    m_lines.append(std::move(line));
}

std::optional<QString> DescriptionList::find(DescribedKind kind, const QString& object,
                                             const QString& member) const {
    const auto it = m_first.constFind(Key{kind, object, member});
    if (it == m_first.constEnd()) return std::nullopt;
    // The whole name is matched, so a name holding "=" still yields its own text.
    return m_lines.at(it->line).mid(it->textStart);
}

}  // namespace velloran::descriptions
