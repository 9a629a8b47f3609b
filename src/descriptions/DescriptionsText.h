#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace velloran::descriptions {

// DescriptionsText is the INI text of a descriptions file as the program reads it. Sections and
// keys match without regard to case; blanks around names and values are dropped; a value is read
// whole, however long (a cut value would reach the catalogue through the comment script). Decoded as UTF-8 (a leading BOM skipped); invalid bytes never
// fail. A line that opens with "[" names a section, up to its last "]". When a section name
// occurs twice, the sections merge and the first line of a key wins. Lines before the first
// section, comments (";") and lines without "=" hold no key.
class DescriptionsText {
public:
    // Parses utf8, the bytes of a file.
    explicit DescriptionsText(QByteArray utf8 = {});
    ~DescriptionsText();
    DescriptionsText(DescriptionsText&&) noexcept;
    DescriptionsText& operator=(DescriptionsText&&) noexcept;

    // The value of key in section, or defaultValue when the section or key is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;

    // True when the text holds a section of this name with at least one key.
    bool hasSection(const QString& section) const;

    // The case-folded name of each section, once, in the order of first appearance.
    QStringList sectionNames() const;

    // The case-folded name of each key of section, once.
    QStringList keys(const QString& section) const;

private:
    struct Index;
    std::unique_ptr<Index> m_index;
};

// text read as the descriptions file holding it (in UTF-8) would be.
DescriptionsText ParseDescriptions(const QString& text);

// Why bytes cannot be a descriptions file, as "it holds binary data", or empty when they read as
// INI text. Binary data (a zero byte, or many control characters), UTF-16 and JSON parse as INI
// text without a single key: read as one, such a file would give no description and a save
// would replace it.
QString WhyNotIniText(const QByteArray& bytes);

}  // namespace velloran::descriptions
