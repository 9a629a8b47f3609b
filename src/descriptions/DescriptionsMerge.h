#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::descriptions {

// An object's check state as the tree holds it, by its section in the descriptions file.
struct SectionCheck {
    QString section;
    bool checked = false;
};

// What a save of the Descriptions page merges into the file it replaces.
struct DescriptionsEdit {
    QByteArray file;         // the file as it stands (empty when there is none)
    QStringList generated;   // the page as the last Create wrote it
    QStringList page;        // the page as it is now, with the user's edits
    std::vector<SectionCheck> checks;  // the tree's objects
};

// MergeDescriptions is the file a save writes: every line of the file as it stands
// (sections of objects not in the page or no longer in the database, notes, check flags,
// comments and unknown keys in place), each value of the page that differs from what the
// Create wrote (an edit), keys and sections the file lacks, and the tree's check states as
// "_Checked" (an object that is unchecked and has no section gets none). Without a file the
// page is written as it is, with the check states.
QStringList MergeDescriptions(const DescriptionsEdit& edit);

}  // namespace velloran::descriptions
