#pragma once

#include "catalog/Kinds.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velloran::descriptions {

using catalog::DescribedKind;

namespace detail {
// An entry as added, its line made only when asked for: a large run adds one per
// column, to a list that serves as its cache of descriptions.
struct AddedDescription {
    QString object;
    QString member;
    QString text;
};
}  // namespace detail

}  // namespace velloran::descriptions

// Moved as bytes: the list of a large run grows in place instead of moving its entries.
Q_DECLARE_TYPEINFO(velloran::descriptions::detail::AddedDescription, Q_RELOCATABLE_TYPE);

namespace velloran::descriptions {

// DescriptionList is `dl`: catalogue descriptions, line breaks stored as the markup
// "\n", looked up by kind and exact name (an object, or an object and its member),
// so that every object keeps its own.
class DescriptionList {
public:
    void clear();
    // Adds the entry of an object (member empty) or of a member of an object; an
    // earlier entry of the same kind and names keeps winning lookups.
    void add(DescribedKind kind, const QString& object, const QString& text);
    void add(DescribedKind kind, const QString& object, const QString& member, const QString& text);
    std::optional<QString> find(DescribedKind kind, const QString& object,
                                const QString& member = QString()) const;
    // The text of the entry, or else read()'s, added as an entry (one lookup for both).
    // A read that throws adds nothing.
    template <typename Read>
    QString findOrAdd(DescribedKind kind, const QString& object, const QString& member,
                      const Read& read) {
        Entry& first = slot(kind, object, member);
        if (first.index >= 0) return m_entries.at(first.index).text;
        QString text;
        try {
            text = read();
        } catch (...) {
            forget(kind, object, member);
            throw;
        }
        first.index = static_cast<int>(m_entries.size());
        m_entries.append({object, member, text});
        return text;
    }
    // The entries as "name=text" or "object.member=text" lines, in the order added.
    QStringList lines() const;
    int size() const { return static_cast<int>(m_entries.size()); }

private:
    using Added = detail::AddedDescription;
    struct Entry {
        int index = -1;  // in m_entries
    };
    // Kind and name as they are: a large run looks up every column, and a key built as
    // one string cost more than the lookup.
    struct Key {
        DescribedKind kind;
        QString object;
        bool operator==(const Key& other) const {
            return kind == other.kind && object == other.object;
        }
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, static_cast<int>(key.kind), key.object);
    }
    // The entry of the names, added as absent (index -1) when there is none.
    Entry& slot(DescribedKind kind, const QString& object, const QString& member);
    const Entry* findSlot(DescribedKind kind, const QString& object, const QString& member) const;
    void forget(DescribedKind kind, const QString& object, const QString& member);

    QList<Added> m_entries;     // shared by copies until one adds
    QHash<Key, Entry> m_first;  // the first entry of each object
    // The first entry of each member, by object: a run adds one per column, and one table
    // of them all grew slower than small ones per object (it rehashed every name so far).
    QHash<Key, QHash<QString, Entry>> m_members;
};

}  // namespace velloran::descriptions
