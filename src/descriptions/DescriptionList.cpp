#include "descriptions/DescriptionList.h"

namespace velloran::descriptions {

void DescriptionList::clear() {
    m_entries.clear();
    m_first.clear();
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& text) {
    add(kind, object, QString(), text);
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& member,
                          const QString& text) {
    // One lookup: a new key gets a default entry, filled in here.
    Entry& first = m_first[Key{kind, object, member}];
    if (first.index < 0) first.index = static_cast<int>(m_entries.size());
    m_entries.append({object, member, text});
}

std::optional<QString> DescriptionList::find(DescribedKind kind, const QString& object,
                                             const QString& member) const {
    const auto it = m_first.constFind(Key{kind, object, member});
    if (it == m_first.constEnd() || it->index < 0) return std::nullopt;
    return m_entries.at(it->index).text;
}

QStringList DescriptionList::lines() const {
    QStringList lines;
    lines.reserve(m_entries.size());
    for (const Added& entry : m_entries) {
        lines << (entry.member.isEmpty()
                      ? entry.object + QLatin1Char('=') + entry.text
                      : entry.object + QLatin1Char('.') + entry.member + QLatin1Char('=') +
                            entry.text);
    }
    return lines;
}

}  // namespace velloran::descriptions
