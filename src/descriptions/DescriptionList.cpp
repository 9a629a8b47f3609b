/*
 * Keeps description lines in the order they were added, with a lookup from each kind and object,
 * optionally with a member, to the first line added under it. Object descriptions are indexed in
 * m_first. Member descriptions are indexed in m_members, keyed first by kind and object and then
 * by member name. Both lookups hold positions in m_entries. lines() writes every added entry,
 * repeats included, while find returns only the first text for each key.
 */
#include "descriptions/DescriptionList.h"

namespace velloran::descriptions {

void DescriptionList::clear() {
    m_entries.clear();
    m_first.clear();
    m_members.clear();
}

DescriptionList::Entry& DescriptionList::slot(DescribedKind kind, const QString& object,
                                              const QString& member) {
    // An empty member stands for the object's own description. operator[] inserts a default entry
    // for a new key, which add then fills in.
    if (member.isEmpty()) return m_first[Key{kind, object}];
    return m_members[Key{kind, object}][member];
}

const DescriptionList::Entry* DescriptionList::findSlot(DescribedKind kind, const QString& object,
                                                        const QString& member) const {
    // A lookup that never inserts. The returned pointer lives inside the hash and stays valid only
    // until the hash next changes.
    if (member.isEmpty()) {
        const auto it = m_first.constFind(Key{kind, object});
        return it == m_first.constEnd() ? nullptr : &it.value();
    }
    const auto members = m_members.constFind(Key{kind, object});
    if (members == m_members.constEnd()) return nullptr;
    const auto it = members->constFind(member);
    return it == members->constEnd() ? nullptr : &it.value();
}

void DescriptionList::forget(DescribedKind kind, const QString& object, const QString& member) {
    // Only the lookup is dropped. The lines stay in m_entries, so lines() still writes them, and a
    // later add for the same key points at its new line.
    if (member.isEmpty()) {
        m_first.remove(Key{kind, object});
        return;
    }
    const auto members = m_members.find(Key{kind, object});
    if (members == m_members.end()) return;
    members->remove(member);
    // An emptied member table is erased, so m_members never keeps an empty map.
    if (members->isEmpty()) m_members.erase(members);
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& text) {
    add(kind, object, QString(), text);
}

void DescriptionList::add(DescribedKind kind, const QString& object, const QString& member,
                          const QString& text) {
    // One lookup: a new key gets a default entry, filled in here.
    Entry& first = slot(kind, object, member);
    // Only a still-negative index is set, so the first text added under a key stays the one find
    // returns. Example: adding "a" and then "b" for table T, column C makes find return "a", while
    // lines gives "T.C=a" and "T.C=b".
    if (first.index < 0) first.index = static_cast<int>(m_entries.size());
    m_entries.append({object, member, text});
}

std::optional<QString> DescriptionList::find(DescribedKind kind, const QString& object,
                                             const QString& member) const {
    const Entry* first = findSlot(kind, object, member);
    // Unknown keys and entries never given an index both yield no value.
    if (!first || first->index < 0) return std::nullopt;
    return m_entries.at(first->index).text;
}

QStringList DescriptionList::lines() const {
    QStringList lines;
    lines.reserve(m_entries.size());
    for (const Added& entry : m_entries) {
        // The kind is not written; each line reads object=text or object.member=text.
        lines << (entry.member.isEmpty()
                      ? entry.object + QLatin1Char('=') + entry.text
                      : entry.object + QLatin1Char('.') + entry.member + QLatin1Char('=') +
                            entry.text);
    }
    return lines;
}

}  // namespace velloran::descriptions
