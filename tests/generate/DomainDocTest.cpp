/*
 * Tests how one domain is documented: DocumentObject on a DocFixture fills the HTML, descriptions
 * skeleton, SQL comment and code outputs, and each is compared line by line with expected text.
 * Row builds the catalogue row a case needs, and the fixture's descriptions file and dl entries
 * supply the texts whose precedence is checked. Smaller cases test DomainTypeText and StripKeyword
 * directly. The last two cover a domain without a row and a query that fails.
 */
#include "TestSupport.h"
#include "generate/GenerationRun.h"
#include "generate/TypeTexts.h"

#include <gtest/gtest.h>

namespace velloran::testing {
namespace {

using catalog::DomainRow;

// Builds a found catalogue row. Length goes into both length and charLength, so Row(37, 160) reads
// as VARCHAR(160) whichever of them the type text uses. A nullFlag of 1 is what makes the NOT NULL
// cell show '*'.
DomainRow Row(int fieldType, int length = 0, int subType = 0, QString check = {},
              QString defaultSource = {}, int nullFlag = 0) {
    DomainRow row;
    row.found = true;
    row.type.fieldType = fieldType;
    row.type.length = length;
    row.type.charLength = length;
    row.type.subType = subType;
    row.validationSource = std::move(check);
    row.defaultSource = std::move(defaultSource);
    row.nullFlag = nullFlag;
    return row;
}

// The header row as drawn when nothing stands above it, with top borders of 1px. Under a note's
// subtitle table the same row has top borders of 0, as the second test expects.
const QStringList kHeaderTop1px = Lines(
    {R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)", R"(<tr class="header">)",
     R"(<td align="center" width="30" class="header" style="border-width: 1px 0 0 1px;">NOT NULL</td>)",
     R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Type</td>)",
     R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Check</td>)",
     R"(<td class="header" style="border-width: 1px 1px 0 1px;">Default</td>)", "</tr>"});

TEST(DomainDoc, PlainDomainBlock) {
    DocFixture f;
    f.catalog.domainRows[QStringLiteral("D_ID")] = Row(8);
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Domain, QStringLiteral("D_ID"), out);

    // With no description the heading ends in &nbsp; instead of ' - text', and every empty cell
    // holds &nbsp;.
    const QStringList expected =
        Lines({R"(<h3 class=""><a name="D_ID">D_ID</a>&nbsp;</h3>)"}) + kHeaderTop1px +
        Lines(
            {R"(<tr class="cell">)",
             R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
             R"(<td class="cell" style="border-width: 1px 0 1px 1px;">INTEGER</td>)",
             R"(<td class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
             R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">&nbsp;</td>)", "</tr>",
             "</table>", "<br/>", ""});
    EXPECT_TRUE(SameLines(out.html, expected));
    // The skeleton lists all five keys, empty, with _Checked=0.
    EXPECT_TRUE(SameLines(
        out.descriptions,
        Lines({"[D_ID]", "_Description=", "_Note=", "_Scope=", "_FootNote=", "_Checked=0", ""})));
    // There is no description, so no COMMENT ON statement is written.
    EXPECT_TRUE(out.sql.isEmpty());
    EXPECT_TRUE(out.code.isEmpty());
}

TEST(DomainDoc, DescribedNotNullDomainWithNoteCheckAndDefault) {
    DocFixture f;
    // The doubled backslash puts the two characters \n into the file, and these become <br/> in
    // the HTML; @@T@@ becomes a link to T.
    f.writeDescriptions(QStringLiteral("[D_NAME]\n_Note=Short\\nname\n_FootNote=See @@T@@\n"));
    // The link leads to a section of the document.
    f.document(catalog::Kind::Table, QStringLiteral("T"));
    f.dl.add(descriptions::DescribedKind::Domain, QStringLiteral("D_NAME"),
             QStringLiteral("It's the name\\nof a thing"));
    // Traced: type 37 with length 40 gives VARCHAR(40). The check loses its CR, LF, blanks, tab
    // and keyword, and its < and > become entities. The default loses DEFAULT, leaving 'none', and
    // nullFlag 1 gives '*'.
    f.catalog.domainRows[QStringLiteral("D_NAME")] =
        Row(37, 40, 0, QStringLiteral("\r\n  CHECK (VALUE <> '')\t"),
            QStringLiteral("DEFAULT 'none'"), 1);
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Domain, QStringLiteral("D_NAME"), out);

    const QStringList expected = Lines({
        R"(<h3 class=""><a name="D_NAME">D_NAME</a> - It's the name<br/>of a thing</h3>)",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="subtitle"><td class="subtitle" style="border-width: 1px 1px 1px 1px;">Short<br/>name</td></tr>)",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td align="center" width="30" class="header" style="border-width: 0 0 0 1px;">NOT NULL</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Type</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Check</td>)",
        R"(<td class="header" style="border-width: 0 1px 0 1px;">Default</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">*</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">VARCHAR(40)</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">(VALUE &lt;&gt; '')</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">'none'</td>)",
        "</tr>",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="footer"><td class="footer" style="border-width: 0 1px 1px 1px;">See <a href="#T">T</a></td></tr>)",
        "</table>",
        "<br/>",
        "",
    });
    EXPECT_TRUE(SameLines(out.html, expected));
    // Notes and footnotes are not carried into the skeleton; the description is.
    EXPECT_TRUE(
        SameLines(out.descriptions, Lines({"[D_NAME]", "_Description=It's the name\\nof a thing",
                                           "_Note=", "_Scope=", "_FootNote=", "_Checked=0", ""})));
    // In the SQL the apostrophe is doubled and the \n marker becomes a real line break inside the
    // literal.
    EXPECT_TRUE(SameLines(
        out.sql, {QStringLiteral("COMMENT ON DOMAIN D_NAME IS 'It''s the name\nof a thing';")}));
}

// Sets the precedence of the heading and SQL description: a non-empty _Description in the file
// wins, while an empty value or no section for the domain falls back to the dl text.
TEST(DomainDoc, FileDescriptionWinsOverCatalogue) {
    struct Case {
        const char* name;
        QString ini;
        QString expectedDescription;
    };
    const std::vector<Case> cases = {
        {"file value wins", "[D_AMOUNT]\n_Description=From file\n", "From file"},
        {"empty file value falls back to dl", "[D_AMOUNT]\n_Description=\n", "From catalogue"},
        {"no section falls back to dl", "[OTHER]\n_Description=x\n", "From catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.writeDescriptions(c.ini);
        f.dl.add(descriptions::DescribedKind::Domain, QStringLiteral("D_AMOUNT"),
                 QStringLiteral("From catalogue"));
        f.catalog.domainRows[QStringLiteral("D_AMOUNT")] = Row(16);
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Domain, QStringLiteral("D_AMOUNT"),
                                 out);
        EXPECT_EQ(out.html.value(0),
                  QStringLiteral("<h3 class=\"\"><a name=\"D_AMOUNT\">D_AMOUNT</a> - ") +
                      c.expectedDescription + QStringLiteral("</h3>"));
        EXPECT_EQ(out.sql, QStringList{QStringLiteral("COMMENT ON DOMAIN D_AMOUNT IS '") +
                                       c.expectedDescription + QStringLiteral("';")});
    }
}

// Type codes as the table maps them. CHAR, VARCHAR and CSTRING show the length as given, and
// DECFLOAT turns length 8 into 16 digits and 16 into 34. A blob with subType 1 reads TEXT and one
// with subType 0 reads SUB_TYPE 0. An unknown code gives empty text.
TEST(DomainDoc, TypeText) {
    struct Case {
        const char* name;
        DomainRow row;
        QString expected;
    };
    // Left as constructed, without Row's settings, for the case of no catalogue row.
    DomainRow missing;
    const std::vector<Case> cases = {
        {"smallint", Row(7), "SMALLINT"},
        {"integer", Row(8), "INTEGER"},
        {"quad", Row(9), "QUAD"},
        {"float", Row(10), "FLOAT"},
        {"d_float", Row(11), "DOUBLE PRECISION"},
        {"date", Row(12), "DATE"},
        {"time", Row(13), "TIME"},
        {"char in characters", Row(14, 12), "CHAR(12)"},
        {"bigint", Row(16), "BIGINT"},
        {"double", Row(27), "DOUBLE PRECISION"},
        {"timestamp", Row(35), "TIMESTAMP"},
        {"varchar", Row(37, 160), "VARCHAR(160)"},
        {"cstring", Row(40, 10), "CSTRING(10)"},
        {"blob id", Row(45), "BLOB_ID"},
        {"text blob", Row(261, 8, 1), "BLOB SUB_TYPE TEXT"},
        {"binary blob", Row(261, 8, 0), "BLOB SUB_TYPE 0"},
        {"boolean", Row(23), "BOOLEAN"},
        {"decfloat(16)", Row(24, 8), "DECFLOAT(16)"},
        {"decfloat(34)", Row(25, 16), "DECFLOAT(34)"},
        {"int128", Row(26, 16), "INT128"},
        {"time with time zone", Row(28, 8), "TIME WITH TIME ZONE"},
        {"timestamp with time zone", Row(29, 12), "TIMESTAMP WITH TIME ZONE"},
        {"code of no type", Row(30), ""},
        {"no row", missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::DomainTypeText(c.row), c.expected);
    }
}

// StripKeyword drops a leading keyword in any letter case and trims blanks and control characters
// at both ends. The same word later in the text, as in 'default', stays.
TEST(DomainDoc, CheckAndDefaultLoseOnlyTheirFirstKeyword) {
    struct Case {
        const char* name;
        QString source, keyword, expected;
    };
    const std::vector<Case> cases = {
        {"check condition", "CHECK (VALUE > 0)", "check", "(VALUE > 0)"},
        {"lower-case keyword", "check (value in ('check', 'x'))", "check",
         "(value in ('check', 'x'))"},
        {"default number", "DEFAULT 0", "default", "0"},
        {"default text naming the keyword", "DEFAULT 'default'", "default", "'default'"},
        {"blanks and control characters", "\r\n\tDefault\t 'N' \r\n", "default", "'N'"},
        {"no keyword", "  (VALUE IS NOT NULL) ", "check", "(VALUE IS NOT NULL)"},
        {"empty", "", "check", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::StripKeyword(c.source, c.keyword), c.expected);
    }
}

TEST(DomainDoc, DroppedDomainStillGetsItsBlock) {
    DocFixture f;
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Domain, QStringLiteral("D_GONE"), out);
    const QStringList row = out.html.mid(8, 7);
    EXPECT_TRUE(SameLines(
        row,
        Lines(
            {R"(<tr class="cell">)",
             R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
             R"(<td class="cell" style="border-width: 1px 0 1px 1px;"></td>)",
             R"(<td class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
             R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">&nbsp;</td>)", "</tr>",
             "</table>"})));
}

// The object is read whole before any of it is written: a failed read leaves no half section.
TEST(DomainDoc, FailingQueryWritesNothingOfTheObject) {
    DocFixture f;
    f.dl.add(descriptions::DescribedKind::Domain, QStringLiteral("D_X"),
             QStringLiteral("Described"));
    // failOn makes the fixture catalogue throw FirebirdError on this domain's query. The dl
    // description would otherwise give a heading and a COMMENT ON line, so the empty outputs show
    // that nothing was written first.
    f.catalog.failOn = QStringLiteral("domain D_X");
    generate::Outputs out;
    EXPECT_THROW(
        generate::DocumentObject(f.context(), catalog::Kind::Domain, QStringLiteral("D_X"), out),
        catalog::FirebirdError);
    EXPECT_TRUE(out.html.isEmpty());
    EXPECT_TRUE(out.descriptions.isEmpty());
    EXPECT_TRUE(out.sql.isEmpty());
}

}  // namespace
}  // namespace velloran::testing
