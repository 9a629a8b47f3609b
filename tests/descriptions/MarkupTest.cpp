#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "descriptions/Markup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

struct MarkupCase {
    const char* name;
    QString input;
    QString expected;
};

TEST(FormatDescription, ConvertsMarkupToHtml) {
    const std::vector<MarkupCase> cases = {
        {"empty text is the blank value", "", "&nbsp;"},
        {"plain text and HTML pass unchanged", "A <b>bold</b> & plain text",
         "A <b>bold</b> & plain text"},
        {"small and capital n break lines", "one\\ntwo\\Nthree", "one<br/>two<br/>three"},
        {"a link", "see @@CUSTOMER@@.", "see <a href=\"#CUSTOMER\">CUSTOMER</a>."},
        {"links differing in case are spelled like the first", "@@Customer@@ or @@CUSTOMER@@",
         "<a href=\"#Customer\">Customer</a> or <a href=\"#Customer\">Customer</a>"},
        {"two different links", "@@A@@ and @@B@@", "<a href=\"#A\">A</a> and <a href=\"#B\">B</a>"},
        {"four at-signs are an empty anchor", "x@@@@y", "x<a href=\"#\"></a>y"},
        {"a single mark stays", "mail me @@ home", "mail me @@ home"},
        {"three marks around two names", "@@A@@B@@", "<a href=\"#A\">A</a>B@@"},
        {"a line break inside a link name", "@@A\\nB@@", "<a href=\"#A<br/>B\">A<br/>B</a>"},
        {"six at-signs", "@@@@@@", "<a href=\"#\"></a>@@"},
        {"a link followed by a lone mark", "@@a@@@@", "<a href=\"#a\">a</a>@@"},
        {"a name starting with an at-sign", "@@@a@@", "<a href=\"#@a\">@a</a>"},
        {"names that are substrings of each other", "@@AB@@ @@A@@ @@ab@@",
         "<a href=\"#AB\">AB</a> <a href=\"#A\">A</a> <a href=\"#AB\">AB</a>"},
        {"marks split by a backslash stay", "\\@@n", "\\@@n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDescription(c.input), c.expected);
    }
}

// Every text over a small alphabet of marks must come out (no endless loop) with no pair
// of "@@" left that could still form a link.
TEST(FormatDescription, EndsAndLeavesNoLinkOnAllShortTexts) {
    const QString alphabet = QStringLiteral("@aA\\n");
    const int kMaxLength = 7;
    std::vector<int> digits;
    for (int length = 1; length <= kMaxLength; ++length) {
        digits.assign(static_cast<size_t>(length), 0);
        for (;;) {
            QString text;
            for (int d : digits) text += alphabet.at(d);
            const QString html = FormatDescription(text);
            const qsizetype first = html.indexOf(QStringLiteral("@@"));
            ASSERT_TRUE(first < 0 || html.indexOf(QStringLiteral("@@"), first + 2) < 0)
                << "input: " << text.toStdString() << " output: " << html.toStdString();
            size_t i = 0;
            while (i < digits.size() && ++digits[i] == alphabet.size()) digits[i++] = 0;
            if (i == digits.size()) break;
        }
    }
}

TEST(QuoteSQLString, MakesOneStringLiteral) {
    const std::vector<MarkupCase> cases = {
        {"plain text is quoted", "Customer master", "'Customer master'"},
        {"single quotes are doubled", "It's 'here'", "'It''s ''here'''"},
        {"link marks go, names stay", "see @@CUSTOMER@@ and @@ORDERS@@",
         "'see CUSTOMER and ORDERS'"},
        {"small and capital n become CR LF", "one\\ntwo\\Nthree", "'one\r\ntwo\r\nthree'"},
        {"marks go before line breaks", "a\\@@nb", "'a\r\nb'"},
        {"an odd at-sign stays", "@@@", "'@'"},
        {"quotes inside a link", "@@O'Brien@@", "'O''Brien'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteSQLString(c.input), c.expected);
    }
}

TEST(DescriptionText, ShowsTheMarkupAsText) {
    const std::vector<MarkupCase> cases = {
        {"plain text stays", "It's <plain> & here", "It's <plain> & here"},
        {"links show their names", "see @@CUSTOMER@@ and @@ORDERS@@", "see CUSTOMER and ORDERS"},
        {"small and capital n break the line", "one\\ntwo\\Nthree", "one\ntwo\nthree"},
        {"marks go before line breaks", "a\\@@nb", "a\nb"},
        {"empty stays empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescriptionText(c.input), c.expected);
    }
}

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
    QString path() const { return m_dir.filePath(QStringLiteral("db.ini")); }

    QTemporaryDir m_dir;
};

TEST_F(ObjectDescriptionTest, FileFirstThenCatalogue) {
    DescriptionsFile file(path());
    DescriptionList dl;
    dl.add(DescribedKind::Relation, QStringLiteral("CUSTOMER"),
           QStringLiteral("From the catalogue"));
    dl.add(DescribedKind::Relation, QStringLiteral("ORDERS"),
           QStringLiteral("Orders\\nfrom the catalogue"));
    dl.add(DescribedKind::Relation, QStringLiteral("COUNTRY"), QStringLiteral("Countries"));
    dl.add(DescribedKind::Generator, QStringLiteral("COUNTRY"), QStringLiteral("Country numbers"));

    struct Case {
        const char* name;
        const DescriptionsFile* file;
        QString object;
        QString expected;
        DescribedKind kind = DescribedKind::Relation;
    };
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
