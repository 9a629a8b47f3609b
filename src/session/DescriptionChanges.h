#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::session {

class DocumentationSession;

// DescriptionChange is one description the descriptions file gives that the catalogue
// stores otherwise (or not at all).
struct DescriptionChange {
    QString target;  // as COMMENT ON names it: "TABLE T", "COLUMN T.C"
    QString stored;  // the catalogue's text, empty for none
    QString wanted;  // the file's text (markup read as text)

    // The COMMENT ON statement that stores wanted, its literal in ASCII whatever the
    // connection's character set.
    QString statement() const;
};

// The descriptions of the file at path (which must exist) that differ from the catalogue's,
// over every object the session lists, in listing order.
std::vector<DescriptionChange> CompareDescriptions(DocumentationSession& session,
                                                   const QString& path);

// Stores the changes through the session's attachment in one transaction: all of them, or
// (on the first failure) none, with the server's message; a user without the rights gets a
// message that says so. Afterwards the session lists the catalogue again.
void ApplyDescriptions(DocumentationSession& session, const std::vector<DescriptionChange>& changes,
                       const QString& path);

}  // namespace velloran::session
