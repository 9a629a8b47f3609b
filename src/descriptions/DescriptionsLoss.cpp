/*
 * Counts what replacing a descriptions file would lose by parsing the old bytes and the new lines
 * with DescriptionsText and comparing, key by key, each section of the old text with the new.
 * text() renders the nonzero counts as an English list.
 */
#include "descriptions/DescriptionsLoss.h"

#include "descriptions/DescriptionsText.h"

namespace velloran::descriptions {
namespace {

QString Counted(int n, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

}  // namespace

QString DescriptionsLoss::text() const {
    QStringList parts;
    if (sections) parts << Counted(sections, "section", "sections");
    if (descriptions) parts << Counted(descriptions, "description", "descriptions");
    if (notes) parts << Counted(notes, "note/scope/footnote", "notes/scopes/footnotes");
    if (checkMarks) parts << Counted(checkMarks, "check mark", "check marks");
    // No counts give an empty string and one count gives just that part; otherwise parts are
    // joined with commas and "and". Example: sections 2 and checkMarks 3 give "2 sections and 3
    // check marks".
    if (parts.size() <= 1) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(", ") + " and " + last;
}

DescriptionsLoss CompareDescriptions(const QByteArray& oldFile, const QStringList& newLines) {
    const DescriptionsText before(oldFile);
    // Every line break reads alike, so the join need not be the one the save writes.
    const DescriptionsText after = ParseDescriptions(newLines.join(QLatin1Char('\n')));
    DescriptionsLoss loss;
    for (const QString& section : before.sectionNames()) {
        // A section without keys reads as missing, so there is nothing in it to lose.
        if (!before.hasSection(section)) continue;
        if (!after.hasSection(section)) ++loss.sections;
        // sectionNames() and keys() return case-folded names, so the lowercase literals below
        // match "_Checked" or "_Note" in any case.
        for (const QString& key : before.keys(section)) {
            const QString was = before.value(section, key, QString());
            const QString now = after.value(section, key, QString());
            if (key == QLatin1String("_checked")) {
                // This uses a plain "0" text test, and any change counts. Example: "1" becoming
                // "yes" counts as a lost check mark.
                if (was != QLatin1String("0") && !was.isEmpty() && now != was) ++loss.checkMarks;
            } else if (!was.isEmpty() && now.isEmpty()) {
                if (key == QLatin1String("_note") || key == QLatin1String("_scope") ||
                    key.startsWith(QLatin1String("_footnote")))
                    ++loss.notes;
                else
                    ++loss.descriptions;
            }
        }
    }
    return loss;
}

}  // namespace velloran::descriptions
