#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velloran::descriptions {

// DescriptionList is `dl`: catalogue descriptions as "name=text" lines, line breaks
// stored as the markup "\n". A lookup takes the first entry whose name equals the
// given one without regard to case.
class DescriptionList {
public:
    void clear();
    // Appends "name=text"; an earlier entry of the same name keeps winning lookups.
    void add(const QString& name, const QString& text);
    std::optional<QString> find(const QString& name) const;
    const QStringList& lines() const { return m_lines; }
    int size() const { return m_lines.size(); }

private:
    struct Entry {
        int line;       // index in m_lines
        int textStart;  // where the text begins, after the name and "="
    };
    QStringList m_lines;
    QHash<QString, Entry> m_first;  // case-folded name -> its first line
};

// Replaces every CR LF pair by the two characters backslash and n; lone CR or LF stay.
QString CrLfToMarkup(const QString& text);

}  // namespace velloran::descriptions
