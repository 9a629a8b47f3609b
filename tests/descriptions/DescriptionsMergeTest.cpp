/*
 * Tests MergeDescriptions, which combines the descriptions file on disk with the page the user
 * saved, and DescriptionsDocument, the line-keeping reader the merge results are checked against.
 * Each merge case passes the file bytes, kGenerated as the page the Create wrote, the page as
 * saved, and the tree's check states. The merged text must keep every line of the file and change
 * only what the saved page or the tree changed against the generated page. The document test feeds
 * one byte string that mixes line ends, a byte-order mark, comments and malformed lines. It checks
 * both what is read and that lines() returns every line.
 */
#include "descriptions/DescriptionsMerge.h"

#include "descriptions/DescriptionsDocument.h"

#include <gtest/gtest.h>

#include <vector>

#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

// Splits on LF alone, so a text ending in a line break gives a final empty entry. Joining the
// merged list with LF then reproduces the expected text's trailing line end.
QStringList Lines(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// A file filled in by hand: a comment, a note, a check flag, a key the program does not
// know, an object the page does not hold.
const char* const kFile =
    "; kept by hand\n"
    "[COUNTRY]\n"
    "_Description=Lands\n"
    "_Note=ISO names\n"
    "; the codes are ISO 3166\n"
    "_Checked=1\n"
    "Reviewer=ann\n"
    "COUNTRY=Name\n"
    "\n"
    "[JOB]\n"
    "_Description=Jobs\n"
    "_Checked=yes\n"
    "\n"
    "[GONE]\n"
    "_Description=Dropped table\n";

// The page a Create of COUNTRY writes: empty note, "_Checked=0".
const char* const kGenerated =
    "; use \\n for line break\n"
    "\n"
    "[COUNTRY]\n"
    "_Description=Lands\n"
    "_Note=\n"
    "_Scope=\n"
    "_FootNote=\n"
    "_Checked=0\n"
    "COUNTRY=Name\n"
    "CURRENCY=\n";

TEST(DescriptionsMerge, KeepsTheFileAndAddsTheEdits) {
    // merged is the whole expected file as one text. A failure therefore shows every line,
    // including comments and sections the page never touched.
    struct Case {
        const char* name;
        QByteArray file;
        const char* page;  // the page as saved; kGenerated is what the Create wrote
        // Worked through the tree case: COUNTRY false turns the file's _Checked=1 into 0, while
        // JOB true keeps _Checked=yes. GONE true gains _Checked=1 at its end, NEW false with no
        // section adds nothing, and TICKED true adds a new [TICKED] holding only _Checked=1.
        std::vector<SectionCheck> checks;
        const char* merged;
    };
    // In the first case the page equals kGenerated, so no existing value counts as edited. Only
    // keys the file lacks (_Scope, _FootNote, CURRENCY) are appended after COUNTRY's last line,
    // and the generated comment line is not copied in.
    const std::vector<Case> cases = {
        {"an unedited page keeps notes, flags, comments, unknown keys and other sections",
         kFile,
         kGenerated,
         {},
         "; kept by hand\n[COUNTRY]\n_Description=Lands\n_Note=ISO names\n"
         "; the codes are ISO 3166\n_Checked=1\nReviewer=ann\nCOUNTRY=Name\n_Scope=\n"
         "_FootNote=\nCURRENCY=\n\n[JOB]\n_Description=Jobs\n_Checked=yes\n\n"
         "[GONE]\n_Description=Dropped table\n"},
        {"edited values change in place; a note the page fills in replaces the file's",
         kFile,
         "[COUNTRY]\n_Description=Countries\n_Note=ISO 3166 names\n_Scope=\n_FootNote=\n"
         "_Checked=0\nCOUNTRY=Country name\nCURRENCY=\n",
         {},
         "; kept by hand\n[COUNTRY]\n_Description=Countries\n_Note=ISO 3166 names\n"
         "; the codes are ISO 3166\n_Checked=1\nReviewer=ann\nCOUNTRY=Country name\n_Scope=\n"
         "_FootNote=\nCURRENCY=\n\n[JOB]\n_Description=Jobs\n_Checked=yes\n\n"
         "[GONE]\n_Description=Dropped table\n"},
        {"a section the file lacks is added whole, before the file's last line end",
         kFile,
         "[COUNTRY]\n_Description=Lands\n_Note=\n_Scope=\n_FootNote=\n_Checked=0\n"
         "COUNTRY=Name\nCURRENCY=\n\n[SALES]\n_Description=Orders\n_Note=\n_Checked=0\n"
         "PO_NUMBER=Order number\n",
         {},
         "; kept by hand\n[COUNTRY]\n_Description=Lands\n_Note=ISO names\n"
         "; the codes are ISO 3166\n_Checked=1\nReviewer=ann\nCOUNTRY=Name\n_Scope=\n"
         "_FootNote=\nCURRENCY=\n\n[JOB]\n_Description=Jobs\n_Checked=yes\n\n"
         "[GONE]\n_Description=Dropped table\n\n[SALES]\n_Description=Orders\n_Note=\n"
         "_Checked=0\nPO_NUMBER=Order number\n"},
        {"sections and keys match without regard to case and keep the file's spelling",
         "[Country]\n_description=Lands\n",
         "[COUNTRY]\n_DESCRIPTION=Countries\n",
         {},
         "[Country]\n_description=Countries\n"},
        {"an edit of a key given twice goes to its first line, which the reader takes",
         "[T]\n_Description=first\n_Description=second\n[T]\n_Note=n\n",
         "[T]\n_Description=new\n_Note=n\n",
         {},
         "[T]\n_Description=new\n_Description=second\n[T]\n_Note=n\n"},
        {"the tree's states go into _Checked; a value that already says so stays",
         kFile,
         kGenerated,
         {{"COUNTRY", false}, {"JOB", true}, {"GONE", true}, {"NEW", false}, {"TICKED", true}},
         "; kept by hand\n[COUNTRY]\n_Description=Lands\n_Note=ISO names\n"
         "; the codes are ISO 3166\n_Checked=0\nReviewer=ann\nCOUNTRY=Name\n_Scope=\n"
         "_FootNote=\nCURRENCY=\n\n[JOB]\n_Description=Jobs\n_Checked=yes\n\n"
         "[GONE]\n_Description=Dropped table\n_Checked=1\n\n[TICKED]\n_Checked=1\n"},
        {"a check flag typed into the page wins over the tree",
         kFile,
         "[COUNTRY]\n_Checked=2\n",
         {{"COUNTRY", false}},
         "; kept by hand\n[COUNTRY]\n_Description=Lands\n_Note=ISO names\n"
         "; the codes are ISO 3166\n_Checked=2\nReviewer=ann\nCOUNTRY=Name\n\n[JOB]\n"
         "_Description=Jobs\n_Checked=yes\n\n[GONE]\n_Description=Dropped table\n"},
        {"without a file the page is written as it is, with the tree's states",
         "",
         kGenerated,
         {{"COUNTRY", true}},
         "; use \\n for line break\n\n[COUNTRY]\n_Description=Lands\n_Note=\n_Scope=\n"
         "_FootNote=\n_Checked=1\nCOUNTRY=Name\nCURRENCY=\n"},
    };
    for (const Case& c : cases) {
        // The generated page is kGenerated in every case. So when a saved page drops keys, as the
        // "_Checked=2" page does, they are not added, and a value differing from the generated one
        // counts as an edit that wins over the tree.
        const QStringList merged =
            MergeDescriptions({c.file, Lines(kGenerated), Lines(c.page), c.checks});
        // No scoped trace wraps this loop, so the case name is streamed with the message instead.
        EXPECT_EQ(merged.join(QLatin1Char('\n')), QString::fromUtf8(c.merged)) << c.name;
    }
}

// One byte string covers the reader's rules. The BOM is dropped, CR LF and a lone CR both end
// lines, and a header followed by a comment still opens [A]. Keys and values are trimmed, a line
// starting with ';' is a comment, and a line with nothing before '=' gives no key. A key before
// any header is in no section, and a later [a] joins A.
TEST(DescriptionsDocument, ReadsAsTheReaderDoes) {
    const DescriptionsDocument document = DescriptionsDocument::fromBytes(
        "\xEF\xBB\xBFlead=x\r\n[A] ; comment\r\n k = v \r; skipped=1\n=no key\n[a]\nk=later\n"
        "other=\xC2\xA0\n");
    // [a] matches A without regard to case, so one section is listed under the spelling seen
    // first.
    EXPECT_EQ(document.sections(), QStringList({"A"}));
    // Each key is listed once in first-seen order though k appears twice, and the lookup by "a"
    // finds section A.
    EXPECT_EQ(document.keys("a"), QStringList({"k", "other"}));
    // The key is matched without case, and the first of the duplicate lines wins, so "later" is
    // never returned. The blanks around " k = v " are trimmed away.
    EXPECT_EQ(document.value("A", "K"), QString("v"));
    // The no-break space survives trimming and is the whole value.
    EXPECT_EQ(document.value("A", "other"), QString(QChar(0xA0)));
    // The comment line yields no key, just as "lead=x", coming before any header, belongs to no
    // section.
    EXPECT_FALSE(document.value("A", "; skipped").has_value());
    EXPECT_FALSE(document.value("A", "lead").has_value());
    // Every line as written; the byte-order mark alone is gone.
    EXPECT_EQ(document.lines().join(QLatin1Char('\n')),
              QString::fromUtf8("lead=x\n[A] ; comment\n k = v \n; skipped=1\n=no key\n[a]\n"
                                "k=later\nother=\xC2\xA0\n"));
}

}  // namespace
}  // namespace velloran::descriptions
