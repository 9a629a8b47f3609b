/*
 * Tests the description markup. FormatDescription turns stored text into HTML, DescriptionText
 * into plain text and QuoteSQLString into one SQL string literal, while CatalogueMarkup carries a
 * catalogue comment into markup that reads back unchanged. The markup rules are the backslash
 * escapes and @@NAME@@ links, which become anchors only when the section predicate accepts the
 * name. Further tests cover AddTemplateSection's skeleton lines and ObjectDescription, which
 * prefers a non-empty value from the descriptions file and otherwise falls back to the
 * DescriptionList entry of the same kind.
 */
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "descriptions/Markup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

// Shared by the table-driven tests below; what input and expected hold (markup, HTML, plain text
// or SQL) depends on the test using it.
struct MarkupCase {
    const char* name;
    QString input;
    QString expected;
};

// Sections the link tests' document holds.
bool IsSection(const QString& name) {
    // Names match exactly, so "ab" and "Customer" are not sections though "AB" and "CUSTOMER" are.
    // "@a" and "a<b" test names with a leading at-sign and with an HTML character.
    return QStringList{"CUSTOMER", "A", "B", "AB", "@a", "a<b"}.contains(name);
}

TEST(FormatDescription, ConvertsMarkupToHtml) {
    // Marks pair from the left. In "@@A@@B@@" the second mark closes the link to A and the third
    // has no partner, so it stays as text. In "@@A@@@@" the link to A is followed by a lone "@@".
    // An empty pair, as in four at-signs, is no link at all.
    const std::vector<MarkupCase> cases = {
        {"empty text is the blank value", "", "&nbsp;"},
        {"plain text and HTML pass unchanged", "A <b>bold</b> & plain text",
         "A <b>bold</b> & plain text"},
        {"small and capital n break lines", "one\\ntwo\\Nthree", "one<br/>two<br/>three"},
        {"CR LF is one break, a lone CR another", "a\\r\\nb\\rc", "a<br/>b<br/>c"},
        {"a link", "see @@CUSTOMER@@.", "see <a href=\"#CUSTOMER\">CUSTOMER</a>."},
        {"a link to no section is its name", "see @@NOWHERE@@.", "see NOWHERE."},
        {"links are matched exactly", "@@Customer@@ or @@CUSTOMER@@",
         "Customer or <a href=\"#CUSTOMER\">CUSTOMER</a>"},
        {"two different links", "@@A@@ and @@B@@", "<a href=\"#A\">A</a> and <a href=\"#B\">B</a>"},
        {"four at-signs are text", "x@@@@y", "x@@@@y"},
        {"a single mark stays", "mail me @@ home", "mail me @@ home"},
        {"three marks around two names", "@@A@@B@@", "<a href=\"#A\">A</a>B@@"},
        {"six at-signs are text", "@@@@@@", "@@@@@@"},
        {"a link followed by a lone mark", "@@A@@@@", "<a href=\"#A\">A</a>@@"},
        {"a name starting with an at-sign", "@@@a@@", "<a href=\"#@a\">@a</a>"},
        {"names that are substrings of each other", "@@AB@@ @@A@@ @@ab@@",
         "<a href=\"#AB\">AB</a> <a href=\"#A\">A</a> ab"},
        {"a link's name is escaped", "@@a<b@@ @@x\"y@@", "<a href=\"#a&lt;b\">a&lt;b</a> x&quot;y"},
        {"an escaped mark opens no link", "\\@@CUSTOMER\\@@", "@@CUSTOMER@@"},
        {"an escaped backslash", "C:\\\\temp\\\\new", "C:\\temp\\new"},
        {"a lone backslash stays", "C:\\temp \\@ \\", "C:\\temp \\@ \\"},
        {"a backslash then n after an escaped one", "\\\\n", "\\n"},
        {"escaped HTML characters show as text", "\\<b>A\\&amp; <i>B</i>",
         "&lt;b>A&amp;amp; <i>B</i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDescription(c.input, IsSection), c.expected);
    }
}

// Every text over a small alphabet of marks must come out (no endless loop) with no link
// left half made, and reads back through CatalogueMarkup as itself.
TEST(FormatDescription, EndsAndLeavesNoLinkOnAllShortTexts) {
    // Each symbol starts or continues some markup. Lengths 1 to 7 over six symbols make 6 + 36 +
    // ... + 279936 = 335922 texts.
    const QString alphabet = QStringLiteral("@aA\\nr");
    const int kMaxLength = 7;
    // Matches one complete anchor. Link names are HTML-escaped, so no '<' can fall inside one.
    const QRegularExpression anchor(QStringLiteral("<a href=\"#[^\"]*\">[^<]*</a>"));
    std::vector<int> digits;
    for (int length = 1; length <= kMaxLength; ++length) {
        digits.assign(static_cast<size_t>(length), 0);
        for (;;) {
            QString text;
            for (int d : digits) text += alphabet.at(d);
            // Accepting every name turns each @@...@@ pair into a link, the case most likely to
            // leave an anchor half made.
            const QString html = FormatDescription(text, [](const QString&) { return true; });
            ASSERT_FALSE(QString(html).remove(anchor).contains(QStringLiteral("<a ")))
                << "input: " << text.toStdString() << " output: " << html.toStdString();
            // DescriptionText of an arbitrary input need not equal the input. What must hold is
            // that this plain text, carried through CatalogueMarkup and read back, is unchanged.
            const QString plain = DescriptionText(text);
            ASSERT_EQ(DescriptionText(CatalogueMarkup(plain)), plain)
                << "input: " << text.toStdString();
            // digits counts in base six with the lowest digit first. Each step raises digits[0]; a
            // digit reaching six resets to zero and carries into the next. For length 2, {5,0} is
            // followed by {0,1}, and a carry past the last digit ends the length.
            size_t i = 0;
            while (i < digits.size() && ++digits[i] == alphabet.size()) digits[i++] = 0;
            if (i == digits.size()) break;
        }
    }
}

// A catalogue text carried into the file reads back as exactly itself, holds no line
// break that could start a section or a key, and never makes a link.
TEST(CatalogueMarkup, ReadsBackAsTheExactText) {
    // Every backslash is doubled and every "@@" gets a backslash in front, so a backslash followed
    // by two at-signs becomes three backslashes and the marks. Line breaks become \r and \n
    // escapes, and '<' and '&' are escaped while '>' is left as it is.
    const std::vector<MarkupCase> cases = {
        {"no markup", "plain", "plain"},
        {"one CR LF pair", "first\r\nsecond", "first\\r\\nsecond"},
        {"pairs in a row", "\r\n\r\n", "\\r\\n\\r\\n"},
        {"a lone LF", "first\nsecond", "first\\nsecond"},
        {"a lone CR", "first\rsecond", "first\\rsecond"},
        {"LF CR", "a\n\rb", "a\\n\\rb"},
        {"a spoofed section stays one line", "Line one\nLine two\n[CUSTOMER]\n_Description=spoofed",
         "Line one\\nLine two\\n[CUSTOMER]\\n_Description=spoofed"},
        {"a path with backslash-n", "C:\\temp\\new", "C:\\\\temp\\\\new"},
        {"link marks", "@@X@@", "\\@@X\\@@"},
        {"three at-signs", "a@@@b", "a\\@@@b"},
        {"a backslash before the marks", "\\@@", "\\\\\\@@"},
        {"a trailing line break", "end\n", "end\\n"},
        {"HTML characters", "<script>alert(1)</script> a<b c>d &amp;",
         "\\<script>alert(1)\\</script> a\\<b c>d \\&amp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks four things: the exact markup, that it reads back as the input, that no CR or LF
        // is left (one could start a section or a key in the file), and that no piece parses as a
        // link.
        const QString markup = CatalogueMarkup(c.input);
        EXPECT_EQ(markup.toStdString(), c.expected.toStdString());
        EXPECT_EQ(DescriptionText(markup).toStdString(), c.input.toStdString());
        EXPECT_FALSE(markup.contains(QLatin1Char('\n')) || markup.contains(QLatin1Char('\r')));
        for (const MarkupPiece& piece : MarkupPieces(markup)) EXPECT_FALSE(piece.isLink());
    }
}

TEST(QuoteSQLString, MakesOneStringLiteral) {
    // Any character outside ASCII brings the _UTF8 introducer. Once a CR appears, the whole value
    // goes as a hex literal of its UTF-8 bytes instead, as "a\r\nb" gives x'610D0A62' for a, CR,
    // LF and b. A plain LF or a tab stays inside the quotes.
    const std::vector<MarkupCase> cases = {
        {"plain text is quoted", "Customer master", "'Customer master'"},
        {"single quotes are doubled", "It's 'here'", "'It''s ''here'''"},
        {"link marks go, names stay", "see @@CUSTOMER@@ and @@ORDERS@@",
         "'see CUSTOMER and ORDERS'"},
        {"small and capital n become LF", "one\\ntwo\\Nthree", "'one\ntwo\nthree'"},
        {"an escaped mark stays", "a\\@@b", "'a@@b'"},
        {"an odd at-sign stays", "@@@", "'@@@'"},
        {"quotes inside a link", "@@O'Brien@@", "'O''Brien'"},
        {"escaped backslashes", "C:\\\\temp\\\\new", "'C:\\temp\\new'"},
        {"non-ASCII gets the UTF8 introducer", "f\u00fcr \u20ac \U0001F600's",
         "_UTF8 'f\u00fcr \u20ac \U0001F600''s'"},
        {"a CR goes as hex", "a\\r\\nb", "_UTF8 x'610D0A62'"},
        {"a CR with non-ASCII as hex of its UTF-8", "\u00fc\\r", "_UTF8 x'C3BC0D'"},
        {"a tab stays in the literal", "a\tb", "'a\tb'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteSQLString(c.input).toStdString(), c.expected.toStdString());
    }
}

TEST(DescriptionText, ShowsTheMarkupAsText) {
    // A backslash before a character that is no escape, as in "\x", keeps its backslash, and links
    // leave only their names.
    const std::vector<MarkupCase> cases = {
        {"plain text stays", "It's <plain> & here", "It's <plain> & here"},
        {"links show their names", "see @@CUSTOMER@@ and @@ORDERS@@", "see CUSTOMER and ORDERS"},
        {"small and capital n break the line", "one\\ntwo\\Nthree", "one\ntwo\nthree"},
        {"a CR", "a\\r\\nb", "a\r\nb"},
        {"escapes", "\\\\ \\@@ \\x", "\\ @@ \\x"},
        {"empty stays empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescriptionText(c.input), c.expected);
    }
}

// Carried into the markup, a catalogue text shows in the HTML as text.
TEST(CatalogueMarkup, ShowsAsTextInTheHtml) {
    // The catalogue's '<' and '&' show as &lt; and &amp;. @@A@@ stays text even though A is a
    // section, because CatalogueMarkup escaped its marks.
    const std::vector<MarkupCase> cases = {
        {"empty is the blank value", "", "&nbsp;"},
        {"markup characters are escaped", "<script>alert(1)</script> a<b c>d & @@A@@ C:\\new",
         "&lt;script>alert(1)&lt;/script> a&lt;b c>d &amp; @@A@@ C:\\new"},
        {"line breaks of every kind", "a\r\nb\nc\rd", "a<br/>b<br/>c<br/>d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDescription(CatalogueMarkup(c.input), IsSection), c.expected);
    }
}

// The description is written exactly as given, markup included. The other keys start empty with
// _Checked=0, after any lines already in the list.
TEST(AddTemplateSection, AppendsSixSkeletonLines) {
    QStringList lines = {QStringLiteral("; earlier")};
    AddTemplateSection(lines, QStringLiteral("CUSTOMER"),
                       QStringLiteral("Buyers\\nsee @@ORDERS@@"));
    const QStringList expected = {
        "; earlier",  "[CUSTOMER]", "_Description=Buyers\\nsee @@ORDERS@@", "_Note=", "_Scope=",
        "_FootNote=", "_Checked=0",
    };
    EXPECT_EQ(lines, expected);
}

// Before each test, writes db.ini with CR LF line ends. CUSTOMER has a description, and ORDERS has
// an empty one beside a note, so the fallback cases can tell an empty value from a missing
// section.
class ObjectDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[CUSTOMER]\r\n_Description=From the file\r\n"
            "[ORDERS]\r\n_Description=\r\n_Note=no description here\r\n");
    }
    // The file sits in the fixture's own temporary folder, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString path() const { return m_dir.filePath(QStringLiteral("db.ini")); }

    QTemporaryDir m_dir;
};

TEST_F(ObjectDescriptionTest, FileFirstThenCatalogue) {
    DescriptionsFile file(path());
    // COUNTRY is listed under two kinds, so a lookup has to pick by kind as well as by name.
    DescriptionList dl;
    dl.add(DescribedKind::Relation, QStringLiteral("CUSTOMER"),
           QStringLiteral("From the catalogue"));
    dl.add(DescribedKind::Relation, QStringLiteral("ORDERS"),
           QStringLiteral("Orders\\nfrom the catalogue"));
    dl.add(DescribedKind::Relation, QStringLiteral("COUNTRY"), QStringLiteral("Countries"));
    dl.add(DescribedKind::Generator, QStringLiteral("COUNTRY"), QStringLiteral("Country numbers"));

    // A null file stands for no descriptions file, leaving the list as the only source. kind
    // defaults to Relation, so only two cases set it.
    struct Case {
        const char* name;
        const DescriptionsFile* file;
        QString object;
        QString expected;
        DescribedKind kind = DescribedKind::Relation;
    };
    // ORDERS has a note but an empty _Description and still falls back, so only a non-empty
    // description in the file wins. The list's text is returned with its markup untouched, "\n"
    // included.
    const std::vector<Case> cases = {
        {"the file wins", &file, "CUSTOMER", "From the file"},
        {"section names match without case", &file, "customer", "From the file"},
        {"an empty value falls back to dl", &file, "ORDERS", "Orders\\nfrom the catalogue"},
        {"no section falls back to dl", &file, "COUNTRY", "Countries"},
        {"dl answers by kind", nullptr, "COUNTRY", "Country numbers", DescribedKind::Generator},
        {"dl names match exactly", nullptr, "Country", ""},
        {"no dl entry of that kind", nullptr, "CUSTOMER", "", DescribedKind::Domain},
        {"no file uses dl", nullptr, "CUSTOMER", "From the catalogue"},
        {"neither gives an empty description", &file, "EMPLOYEE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectDescription(c.file, dl, c.kind, c.object), c.expected);
    }
}

}  // namespace
}  // namespace velloran::descriptions
