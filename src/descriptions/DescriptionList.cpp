#include "descriptions/DescriptionList.h"

namespace velloran::descriptions {

namespace {

// A separator no catalogue name holds, so kind and names cannot run into each other.
QString KeyOf(DescribedKind kind, const QString& object, const QString& member) {
    const QChar separator(0x1F);
    return QString::number(static_cast<int>(kind)) + separator + object + separator + member;
}

}  // namespace

void DescriptionList::clear() {
    m_lines.clear();
    m_first.clear();
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& text) {
    add(kind, object, QString(), text);
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& member,
                          const QString& text) {
    const QString key = KeyOf(kind, object, member);
    const QString name = member.isEmpty() ? object : object + QLatin1Char('.') + member;
    if (!m_first.contains(key))
        m_first.insert(key,
                       Entry{static_cast<int>(m_lines.size()), static_cast<int>(name.size()) + 1});
    m_lines.append(name + QLatin1Char('=') + text);
}

std::optional<QString> DescriptionList::find(DescribedKind kind, const QString& object,
                                             const QString& member) const {
    const auto it = m_first.constFind(KeyOf(kind, object, member));
    if (it == m_first.constEnd()) return std::nullopt;
    // The whole name is matched, so a name holding "=" still yields its own text.
    return m_lines.at(it->line).mid(it->textStart);
}

}  // namespace velloran::descriptions
