#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velloran::descriptions {

// What replacing a descriptions file by a new text would drop: sections the new text
// lacks, and filled-in values it leaves empty or changes (check marks).
struct DescriptionsLoss {
    int sections = 0;
    int descriptions = 0;  // _Description and column/argument descriptions
    int notes = 0;         // _Note, _Scope, _Footnote...
    int checkMarks = 0;    // _Checked=1 not kept

    bool any() const { return sections + descriptions + notes + checkMarks > 0; }
    // "2 sections, 5 descriptions, 1 note/scope/footnote and 3 check marks".
    QString text() const;
};

// Compares the bytes of a descriptions file with the lines that would replace it, both read
// as DescriptionsText, so that only what a lookup would no longer find counts.
DescriptionsLoss CompareDescriptions(const QByteArray& oldFile, const QStringList& newLines);

}  // namespace velloran::descriptions
