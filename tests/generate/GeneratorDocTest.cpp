/*
 * Checks generate::DocumentObject for generators, where each call writes one section into an
 * Outputs value. In html the section is a heading plus a two-cell Value table; descriptions gets a
 * stub section; sql gets a COMMENT ON SEQUENCE line only when a description exists. DocFixture
 * supplies the catalog, description list and context, and each test sets generatorValues before
 * the call.
 */
#include "TestSupport.h"
#include "generate/GenerationRun.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::testing {
namespace {

TEST(GeneratorDoc, PlainGeneratorBlock) {
    DocFixture f;
    f.catalog.generatorValues[QStringLiteral("GEN_ORDER")] = 145;
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Generator, QStringLiteral("GEN_ORDER"),
                             out);

    EXPECT_TRUE(SameLines(
        out.html,
        Lines({R"(<h3 class=""><a name="GEN_ORDER">GEN_ORDER</a>&nbsp;</h3>)",
               R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
               R"(<tr class="header">)",
               R"(<td width="40" class="header" style="border-width: 1px 0 1px 1px;">Value</td>)",
               R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">145</td>)", "</tr>",
               "</table>", "<br/>", ""})));
    // With no descriptions file, every field is empty and _Checked is 0.
    EXPECT_TRUE(SameLines(out.descriptions, Lines({"[GEN_ORDER]", "_Description=", "_Note=",
                                                   "_Scope=", "_FootNote=", "_Checked=0", ""})));
    // With no description there is no SQL, and a generator adds nothing to the code output.
    EXPECT_TRUE(out.sql.isEmpty());
    EXPECT_TRUE(out.code.isEmpty());
}

TEST(GeneratorDoc, DescribedGeneratorWithNote) {
    DocFixture f;
    // The _Note from the file becomes a subtitle row above the value table, and the value rows
    // then start with a top border of 0.
    f.writeDescriptions(QStringLiteral("[GEN_X]\n_Note=Used by triggers\n"));
    f.dl.add(descriptions::DescribedKind::Generator, QStringLiteral("GEN_X"),
             QStringLiteral("It's the key source"));
    f.catalog.generatorValues[QStringLiteral("GEN_X")] = 7;
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Generator, QStringLiteral("GEN_X"), out);

    EXPECT_TRUE(SameLines(
        out.html,
        Lines(
            {R"(<h3 class=""><a name="GEN_X">GEN_X</a> - It's the key source</h3>)",
             R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
             R"(<tr class="subtitle"><td class="subtitle" style="border-width: 1px 1px 1px 1px;">Used by triggers</td></tr>)",
             "</table>", R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
             R"(<tr class="header">)",
             R"(<td width="40" class="header" style="border-width: 0 0 1px 1px;">Value</td>)",
             R"(<td class="cell" style="border-width: 0 1px 1px 1px;">7</td>)", "</tr>", "</table>",
             "<br/>", ""})));
    // The apostrophe is doubled inside the SQL literal ("It's" becomes "It''s") but is written
    // unchanged in the HTML heading.
    EXPECT_EQ(out.sql,
              QStringList{QStringLiteral("COMMENT ON SEQUENCE GEN_X IS 'It''s the key source';")});
}

TEST(GeneratorDoc, ValueCell) {
    struct Case {
        const char* name;
        std::optional<qint64> value;
        QString expected;
    };
    // The full qint64 range is printed exactly, and a stored std::nullopt prints a fixed text
    // instead of a number.
    const std::vector<Case> cases = {
        {"beyond 32 bits", Q_INT64_C(4294967296), "4294967296"},
        {"negative", -15, "-15"},
        {"largest", std::numeric_limits<qint64>::max(), "9223372036854775807"},
        {"smallest", std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {"zero", 0, "0"},
        {"unreadable", std::nullopt, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.catalog.generatorValues[QStringLiteral("G")] = c.value;
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Generator, QStringLiteral("G"), out);
        EXPECT_EQ(out.html.value(4),
                  QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">") +
                      c.expected + QStringLiteral("</td>"));
        // The block is complete either way.
        EXPECT_EQ(out.html.value(7), QStringLiteral("<br/>"));
    }
}

}  // namespace
}  // namespace velloran::testing
