/*
 * Checks the HTML building blocks. OpenSection writes a heading, plus an optional note and scope
 * table, from a SectionHeading. CloseSection writes an optional footer and the closing break.
 * OpenDocument writes the head around the CSS lines. HtmlAnchor, HtmlLink, HtmlAttribute and
 * SectionReference quote and escape names. As the cases show, a SectionHeading holds a name, an
 * optional count, a description, a note and a scope, and "&nbsp;" stands for an empty text.
 */
#include "TestSupport.h"
#include "generate/RenderContext.h"
#include "generate/html/HtmlWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace velloran::testing {
namespace {

using generate::CloseSection;
using generate::OpenDocument;
using generate::OpenSection;
using generate::SectionHeading;

// The value that marks description, note or scope as absent.
const QString kBlank = QStringLiteral("&nbsp;");

TEST(HtmlWriter, SectionOpening) {
    struct Case {
        const char* name;
        SectionHeading heading;
        QStringList expected;
    };
    // A count adds "&nbsp;(N)" after the anchor, a description adds " - text", and a missing
    // description ends the heading with the blank text. A note and a scope each add a row to one
    // table, and the second row's top border is 0px. An uppercase "&NBSP;" also counts as absent
    // and is written as it is.
    const std::vector<Case> cases = {
        {"bare name, nothing else",
         {"CUSTOMER", std::nullopt, kBlank, kBlank, kBlank},
         Lines({R"(<h3 class=""><a name="CUSTOMER">CUSTOMER</a>&nbsp;</h3>)"})},
        {"count and description",
         {"ORDERS", 12, "Orders of <b>customers</b>", kBlank, kBlank},
         Lines(
             {R"(<h3 class=""><a name="ORDERS">ORDERS</a>&nbsp;(12) - Orders of <b>customers</b></h3>)"})},
        {"count without description",
         {"EMPTY_PROC", 0, kBlank, kBlank, kBlank},
         Lines({R"(<h3 class=""><a name="EMPTY_PROC">EMPTY_PROC</a>&nbsp;(0)&nbsp;</h3>)"})},
        {"description reading &NBSP; counts as absent",
         {"T", std::nullopt, "&NBSP;", kBlank, kBlank},
         Lines({R"(<h3 class=""><a name="T">T</a>&NBSP;</h3>)"})},
        {"note only",
         {"T", std::nullopt, kBlank, "A note", kBlank},
         Lines(
             {R"(<h3 class=""><a name="T">T</a>&nbsp;</h3>)",
              R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
              R"(<tr class="subtitle"><td class="subtitle" style="border-width: 1px 1px 1px 1px;">A note</td></tr>)",
              "</table>"})},
        {"scope only is the first row",
         {"T", std::nullopt, "Desc", kBlank, "Sales"},
         Lines(
             {R"(<h3 class=""><a name="T">T</a> - Desc</h3>)",
              R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
              R"(<tr class="scope"><td class="scope" style="border-width: 1px 1px 1px 1px;">Sales</td></tr>)",
              "</table>"})},
        {"note above scope",
         {"T", 2, kBlank, "N", "S"},
         Lines(
             {R"(<h3 class=""><a name="T">T</a>&nbsp;(2)&nbsp;</h3>)",
              R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
              R"(<tr class="subtitle"><td class="subtitle" style="border-width: 1px 1px 1px 1px;">N</td></tr>)",
              R"(<tr class="scope"><td class="scope" style="border-width: 0px 1px 1px 1px;">S</td></tr>)",
              "</table>"})},
        {"a name with a parenthesis is anchored whole",
         {"Price (EUR)", 3, kBlank, kBlank, kBlank},
         Lines({R"x(<h3 class=""><a name="Price (EUR)">Price (EUR)</a>&nbsp;(3)&nbsp;</h3>)x"})},
        {"leading blanks stay in the anchor",
         {"  Padded (x)", std::nullopt, kBlank, kBlank, kBlank},
         Lines({R"x(<h3 class=""><a name="  Padded (x)">  Padded (x)</a>&nbsp;</h3>)x"})},
        {"a hostile name stays inside the quoted anchor",
         {R"x(X" autofocus onfocus="alert(1))x", 1, kBlank, kBlank, kBlank},
         Lines({R"x(<h3 class=""><a name="X&quot; autofocus onfocus=&quot;alert(1)">)x"
                R"x(X&quot; autofocus onfocus=&quot;alert(1)</a>&nbsp;(1)&nbsp;</h3>)x"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        OpenSection(lines, c.heading);
        EXPECT_TRUE(SameLines(lines, c.expected));
    }
}

TEST(HtmlWriter, SectionClosing) {
    QStringList without;
    // An absent footer writes only the break and an empty line.
    CloseSection(without, QStringLiteral("&nbsp;"));
    EXPECT_TRUE(SameLines(without, Lines({"<br/>", ""})));

    QStringList with;
    // A footer gets its own table, with a top border of 0, before the break.
    CloseSection(with, QStringLiteral("See <a href=\"#T\">T</a>"));
    EXPECT_TRUE(SameLines(
        with,
        Lines(
            {R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
             R"(<tr class="footer"><td class="footer" style="border-width: 0 1px 1px 1px;">See <a href="#T">T</a></td></tr>)",
             "</table>", "<br/>", ""})));
}

TEST(HtmlWriter, HeadDeclaresUtf8AndCarriesCssLinesUnchanged) {
    QStringList lines;
    // CSS lines are copied unchanged, leading blanks included.
    OpenDocument(lines, {QStringLiteral("body {color: red;}"), QStringLiteral("  td.cell {}")});
    EXPECT_TRUE(SameLines(
        lines, Lines({R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN"><html><head>)",
                      R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)",
                      R"(<style type="text/css"><!--)", "body {color: red;}", "  td.cell {}",
                      "--> </style>", "</head><body>", ""})));
}

TEST(HtmlWriter, AnchorsAndLinksQuoteAndEscapeTheWholeName) {
    struct Case {
        const char* name;
        QString target;
        QString anchor, link;
    };
    const std::vector<Case> cases = {
        {"plain", "ORDERS", R"(<a name="ORDERS">ORDERS</a>)", R"(<a href="#ORDERS">ORDERS</a>)"},
        {"blank and attribute", "A onfocus=alert(1)",
         R"x(<a name="A onfocus=alert(1)">A onfocus=alert(1)</a>)x",
         R"x(<a href="#A onfocus=alert(1)">A onfocus=alert(1)</a>)x"},
        {"quote ends nothing", R"(Q" x=")", R"(<a name="Q&quot; x=&quot;">Q&quot; x=&quot;</a>)",
         R"(<a href="#Q&quot; x=&quot;">Q&quot; x=&quot;</a>)"},
        {"markup characters", "<b>&", R"(<a name="&lt;b&gt;&amp;">&lt;b&gt;&amp;</a>)",
         R"(<a href="#&lt;b&gt;&amp;">&lt;b&gt;&amp;</a>)"},
    };
    // The same name is both target and text, so escaping is checked in the attribute and in the
    // element content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::HtmlAnchor(c.target), c.anchor);
        EXPECT_EQ(generate::HtmlLink(c.target, c.target), c.link);
    }
    // HtmlAttribute adds a leading space and escapes quotes in the value.
    EXPECT_EQ(generate::HtmlAttribute(QLatin1String("title"), QStringLiteral("a\"b")),
              QStringLiteral(" title=\"a&quot;b\""));
}

TEST(HtmlWriter, SectionReferencesLinkOnlyToDocumentedObjects) {
    generate::RenderContext ctx;
    // documented is indexed by the kind cast to size_t, with one name set per kind.
    ctx.documented[static_cast<size_t>(catalog::Kind::Table)].insert(QStringLiteral("Price (EUR)"));
    struct Case {
        const char* name;
        catalog::Kind kind;
        QString object;
        QString expected;
    };
    // A link is made only when the kind and the whole name match a documented entry; any other
    // name is escaped as plain text, and an empty name gives an empty string.
    const std::vector<Case> cases = {
        {"documented table", catalog::Kind::Table, "Price (EUR)",
         R"x(<a href="#Price (EUR)">Price (EUR)</a>)x"},
        {"same text before the parenthesis", catalog::Kind::Table, "Price (USD)", "Price (USD)"},
        {"same name, other kind", catalog::Kind::Domain, "Price (EUR)", "Price (EUR)"},
        {"undocumented, escaped", catalog::Kind::Table, "A<B", "A&lt;B"},
        {"no name", catalog::Kind::Table, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::SectionReference(ctx, c.kind, c.object), c.expected);
    }
}

}  // namespace
}  // namespace velloran::testing
