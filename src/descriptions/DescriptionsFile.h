#pragma once

#include "descriptions/DescriptionsText.h"

#include <QString>
#include <memory>

namespace velloran::descriptions {

// DescriptionsFile is the user's INI descriptions file, read as it stands on disk:
// every lookup checks the file's modification time and size and re-parses it only
// when either changed (or when the last parse came within two seconds of the file's
// time stamp, too close for the stamp to be trusted). Its text reads by the rules of
// DescriptionsText (the save commands write UTF-8 without BOM). A missing file reads as an
// empty one. A lookup in a file that exists but cannot be read (a folder, a FIFO, a device, no
// permission, over kMaxDescriptionsFileBytes) throws Error naming the reason.
class DescriptionsFile {
public:
    explicit DescriptionsFile(QString path);
    ~DescriptionsFile();
    DescriptionsFile(DescriptionsFile&&) noexcept;
    DescriptionsFile& operator=(DescriptionsFile&&) noexcept;

    const QString& path() const { return m_path; }

    // The value of key in section, or defaultValue when the file, section or key is missing. A
    // section PUBLIC.NAME that the file lacks reads as NAME (files from before schemas).
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;

    // True when the file holds a section of this name with at least one key.
    bool hasSection(const QString& section) const;

private:
    friend std::unique_ptr<DescriptionsFile> OpenDescriptionsFile(const QString& path);
    struct Parsed;
    Parsed& current() const;

    QString m_path;
    mutable std::unique_ptr<Parsed> m_parsed;
};

// The descriptions file at path, read once: null when no file of that name exists; a file
// that cannot be read throws Error (as a lookup would).
std::unique_ptr<DescriptionsFile> OpenDescriptionsFile(const QString& path);

// ReadTemplateValue: the value from the open file (may be null), where an empty
// answer reads as the default.
QString ReadTemplateValue(const DescriptionsFile* file, const QString& section, const QString& key,
                          const QString& defaultValue);

}  // namespace velloran::descriptions
