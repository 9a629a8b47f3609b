/*
 * Builds the saved file by parsing the file on disk, the page as last generated and the page as
 * edited, each as a DescriptionsDocument. The page's edits are carried into the file's document
 * first; the tree's check states are written afterwards as "_Checked". Sections whose "_Checked"
 * the user typed on the page are found by comparing the page with the generated text, never with
 * the merged document, and the check states pass them by.
 */
#include "descriptions/DescriptionsMerge.h"

#include "descriptions/DescriptionsDocument.h"

#include <QSet>

namespace velloran::descriptions {

namespace {

const QString kChecked = QStringLiteral("_Checked");

bool isCheckedKey(const QString& key) {
    return key.compare(kChecked, Qt::CaseInsensitive) == 0;
}

// The sections whose "_Checked" the user typed into the page: the tree's states leave them be.
QSet<QString> typedChecks(const DescriptionsDocument& generated,
                          const DescriptionsDocument& page) {
    QSet<QString> typed;
    for (const QString& section : page.sections()) {
        const std::optional<QString> now = page.value(section, kChecked);
        // A missing generated value differs too, so a "_Checked" line the generated text lacks
        // counts as typed; values compare as text, so "1" against "yes" also counts.
        if (now && generated.value(section, kChecked) != now) typed.insert(section.toCaseFolded());
    }
    return typed;
}

// Carries the page's edits into the document.
void applyPage(DescriptionsDocument& document, const DescriptionsDocument& generated,
               const DescriptionsDocument& page) {
    for (const QString& section : page.sections()) {
        if (!document.hasSection(section)) {
            // A section the file lacks is copied whole, comments and blank lines included.
            document.appendSection(page.sectionLines(section));
            continue;
        }
        for (const QString& key : page.keys(section)) {
            // keys() lists only keys that have a key line, so the value is present.
            const QString now = *page.value(section, key);
            const std::optional<QString> written = generated.value(section, key);
            const std::optional<QString> held = document.value(section, key);
            const bool edited = !written || *written != now;
            // The Create's own values (empty notes, "_Checked=0") never replace the file's.
            if (held ? edited && *held != now : !isCheckedKey(key) || edited)
                document.setValue(section, key, now);
        }
    }
}

void applyChecks(DescriptionsDocument& document, const std::vector<SectionCheck>& checks,
                 const QSet<QString>& typedChecks) {
    for (const SectionCheck& check : checks) {
        if (typedChecks.contains(check.section.toCaseFolded())) continue;
        const std::optional<QString> held = document.value(check.section, kChecked);
        // A value such as "yes" that already says so stays as written.
        if (IsCheckedValue(held.value_or(QString())) == check.checked) continue;
        if (!check.checked && !document.hasSection(check.section)) continue;
        // setValue appends a "[section]" header when the section is missing.
        document.setValue(check.section, kChecked,
                          check.checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

}  // namespace

QStringList MergeDescriptions(const DescriptionsEdit& edit) {
    const DescriptionsDocument page(edit.page);
    const DescriptionsDocument generated(edit.generated);
    if (edit.file.isEmpty()) {
        // Without a file the page itself is the base, so applyPage has nothing to merge into.
        DescriptionsDocument document = page;
        applyChecks(document, edit.checks, typedChecks(generated, page));
        return document.lines();
    }
    DescriptionsDocument document = DescriptionsDocument::fromBytes(edit.file);
    applyPage(document, generated, page);
    applyChecks(document, edit.checks, typedChecks(generated, page));
    return document.lines();
}

}  // namespace velloran::descriptions
