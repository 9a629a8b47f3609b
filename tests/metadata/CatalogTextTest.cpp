#include "catalog/CatalogText.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran::catalog {
namespace {

// A lone LF that isql stored from a comment script used to reach the descriptions text raw:
// read back, the description ended there and a following "[NAME]" line became a section.
TEST(LineBreaksToMarkup, EveryLineBreakBecomesTheMarkup) {
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"one pair", "first\r\nsecond", "first\\nsecond"},
        {"pairs in a row", "\r\n\r\n", "\\n\\n"},
        {"a lone LF", "first\nsecond", "first\\nsecond"},
        {"a lone CR", "first\rsecond", "first\\nsecond"},
        {"LF CR is two breaks", "a\n\rb", "a\\n\\nb"},
        {"CR before a pair", "a\r\r\nb", "a\\n\\nb"},
        {"a spoofed section stays one line", "Line one\nLine two\n[CUSTOMER]\n_Description=spoofed",
         "Line one\\nLine two\\n[CUSTOMER]\\n_Description=spoofed"},
        {"no line break", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineBreaksToMarkup(c.input).toStdString(), c.expected.toStdString());
    }
}

}  // namespace
}  // namespace velloran::catalog
