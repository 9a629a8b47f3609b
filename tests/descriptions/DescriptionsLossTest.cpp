/*
 * Checks CompareDescriptions against the reader. For each case the old bytes go to a temporary
 * before.ini and the new lines to after.ini through WriteTextFile. A DescriptionsFile then reads
 * the same section and key from both files, and the loss text must match the case. Holding the
 * reader's two results beside the expected loss text pins the header, duplicate-key and case rules
 * down for the reader and the loss count at once.
 */
#include "descriptions/DescriptionsLoss.h"

#include "descriptions/DescriptionsFile.h"
#include "session/TextFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

// The loss check counts a value as lost exactly when the reader no longer finds it: each case
// reads one key from the file as it stands and from the file the save would write instead.
TEST(DescriptionsLoss, CountsWhatTheReaderWouldNoLongerFind) {
    // One row per rule. oldFile is raw bytes, so a multi-byte character reaches the reader exactly
    // as stored, while newLines holds one entry per line of the text the save would write.
    struct Case {
        const char* name;
        QByteArray oldFile;
        QStringList newLines;
        QString section;
        QString key;
        QString readBefore;  // what the reader finds in oldFile
        QString readAfter;   // and in the file of newLines
        QString lost;        // the loss text, empty when nothing is lost
    };
    // A worked count from the "each kind" case: B vanishes whole (1 section) while A stays, so its
    // lost values are counted apart. A's _Description, COL and B's _Description make 3
    // descriptions, _Scope and _Footnote2 make 2 notes, and _Checked going from 1 to 0 is 1 check
    // mark.
    const std::vector<Case> cases = {
        {"a header followed by a comment opens its section",
         "[A]\n_Description=a\n[T] ; note\n_Description=t\n",
         {"[A]", "_Description=a"},
         "T",
         "_Description",
         "t",
         "",
         "1 section and 1 description"},
        {"a header without its closing bracket opens its section",
         "[A]\n_Description=a\n[T\n_Description=t\n",
         {"[A]", "_Description=a"},
         "T",
         "_Description",
         "t",
         "",
         "1 section and 1 description"},
        {"the first line of a key given twice in the file wins",
         "[T]\n_Description=Lands\n_Description=\n",
         {"[T]", "_Description="},
         "T",
         "_Description",
         "Lands",
         "",
         "1 description"},
        {"the first line of a key given twice in the new text wins",
         "[T]\n_Checked=1\n",
         {"[T]", "_Checked=0", "_Checked=1"},
         "T",
         "_Checked",
         "1",
         "0",
         "1 check mark"},
        {"a no-break space is a value, not a blank",
         "[T]\n_Note=\xC2\xA0\n",
         {"[T]", "_Note="},
         "T",
         "_Note",
         QString(QChar(0xA0)),
         "",
         "1 note/scope/footnote"},
        {"names match without regard to case",
         "[country]\n_description=Lands\n",
         {"[COUNTRY]", "_Description=Lands"},
         "Country",
         "_DESCRIPTION",
         "Lands",
         "Lands",
         ""},
        {"names fold case rather than upper-case",
         "[Stra\xC3\x9F"
         "e]\nNAME=Road\n",
         {"[STRASSE]", "NAME=Road"},
         QString::fromUtf8("Stra\xC3\x9F"
                           "e"),
         "NAME",
         "Road",
         "",
         "1 section and 1 description"},
        {"each kind of value is counted",
         "[A]\n_Checked=1\n_Description=a\n_Scope=s\n_Footnote2=f\nCOL=c\n[B]\n_Description=b\n",
         {"[A]", "_Checked=0"},
         "A",
         "_Footnote2",
         "f",
         "",
         "1 section, 3 descriptions, 2 notes/scopes/footnotes and 1 check mark"},
        {"a section without keys has nothing to lose",
         "[T]\n; only a comment\n[U]\n_Description=u\n",
         {"[U]", "_Description=u"},
         "T",
         "_Description",
         "",
         "",
         ""},
    };
    // Both paths are reused by every case. Truncate below makes sure a shorter oldFile leaves no
    // bytes of an earlier case behind.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = dir.filePath(QStringLiteral("before.ini"));
    const QString after = dir.filePath(QStringLiteral("after.ini"));
    for (const Case& c : cases) {
        // One loop runs all cases, so the case name is attached to any failure inside it.
        SCOPED_TRACE(c.name);
        QFile file(before);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Checking the byte count catches a short write, which would make the reader see a
        // different file than CompareDescriptions is given.
        ASSERT_EQ(file.write(c.oldFile), c.oldFile.size());
        file.close();
        session::WriteTextFile(after, c.newLines);

        // With an empty default a missing key and an empty value read alike. The "section without
        // keys" case relies on that and expects empty from both files.
        EXPECT_EQ(DescriptionsFile(before).value(c.section, c.key, QString()), c.readBefore);
        EXPECT_EQ(DescriptionsFile(after).value(c.section, c.key, QString()), c.readAfter);
        // CompareDescriptions takes the old bytes and new lines directly rather than the files, so
        // the files only show what the reader finds.
        EXPECT_EQ(CompareDescriptions(c.oldFile, c.newLines).text(), c.lost);
    }
}

}  // namespace
}  // namespace velloran::descriptions
