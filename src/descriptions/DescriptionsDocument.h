#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velloran::descriptions {

// DescriptionsDocument is a descriptions file as lines that can be changed in place: every
// line it holds (comments, unknown keys, blank lines, their order) stays as written, and a
// value read or set is the one DescriptionsText reads (sections and keys without regard to
// case, repeated sections merged, the first line of a key winning).
class DescriptionsDocument {
public:
    DescriptionsDocument() = default;
    explicit DescriptionsDocument(const QStringList& lines);
    // The bytes of a file, decoded as DescriptionsText decodes them.
    static DescriptionsDocument fromBytes(const QByteArray& utf8);

    QStringList lines() const;
    bool isEmpty() const { return m_blocks.empty(); }

    // Each section's name as its first header writes it, once, in the order of the file.
    QStringList sections() const;
    // True when a header of this name is in the document (with or without keys).
    bool hasSection(const QString& section) const;
    // Each key of the section as its first line writes it, once, in file order.
    QStringList keys(const QString& section) const;
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Puts value on the key's first line in the section; a key the section lacks goes after
    // its last key line, and a missing section is appended.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Appends lines (a header first) as a section of their own, after a blank line.
    void appendSection(const QStringList& sectionLines);
    // The header and body lines of every header of the section, trailing blank lines dropped.
    QStringList sectionLines(const QString& section) const;

private:
    // The lines under one header (the first block may have none: lines before any section).
    struct Block {
        QString folded;  // the section's case-folded name; empty for the opening lines
        bool header = false;
        QStringList lines;  // the header first when there is one
    };
    struct KeyPlace {
        int block = -1;
        int line = -1;
    };
    void addLine(const QString& line);
    std::optional<KeyPlace> find(const QString& folded, const QString& key) const;
    void appendBlock(Block block);

    std::vector<Block> m_blocks;
    QHash<QString, std::vector<int>> m_sections;  // folded name -> its blocks in order
};

// The name a header line opens (trimmed, as written), or nothing for another line.
std::optional<QString> SectionHeaderName(const QString& line);
// The key and value of a key line (both trimmed), or nothing for another line.
std::optional<std::pair<QString, QString>> KeyLine(const QString& line);
// Whether a "_Checked" value checks its object: any value but "0" and "".
bool IsCheckedValue(const QString& value);

}  // namespace velloran::descriptions
