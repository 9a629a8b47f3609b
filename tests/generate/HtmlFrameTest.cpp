/*
 * Tests two helpers from generate. FormatLine fills %s and %N:s conversions from a list of
 * strings. ReadCssLines replaces a line list with a CSS file's lines; on any failure it returns
 * false, leaves the list untouched and can report the reason through an optional out string.
 */
#include "TestSupport.h"
#include "descriptions/RegularFile.h"
#include "generate/HtmlFrame.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velloran::testing {
namespace {

TEST(HtmlFrame, FormatLineFollowsDelphiIndexing) {
    struct Case {
        const char* name;
        QString pattern;
        QStringList args;
        QString expected;
    };
    // After "%0:s", the next plain %s continues with the argument after index 0, so the pattern
    // yields N, N, X, D. A "%" that starts no conversion stays literal, "%%" gives one "%", and
    // inserted arguments are never scanned again.
    const std::vector<Case> cases = {
        {"sequential", "%s.%s", {"A", "B"}, "A.B"},
        {"index repeats then continues",
         "<a name=\"%0:s\">%0:s</a>%s%s",
         {"N", "X", "D"},
         "<a name=\"N\">N</a>XD"},
        {"index one takes the second", "%s|%1:s", {"E", "K"}, "E|K"},
        {"percent not a conversion stays", "width=\"100%\" %d", {"7"}, "width=\"100%\" 7"},
        {"arguments are not rescanned", "%s-%s", {"%s", "%1:s"}, "%s-%1:s"},
        {"doubled percent", "100%% %s", {"x"}, "100% x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::FormatLine(c.pattern, c.args), c.expected);
    }
}

TEST(HtmlFrame, CssFileLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("style.css"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixed CRLF and LF endings: carriage returns are dropped, the blank line is kept, and the
    // final line break adds no empty line.
    file.write("body {}\r\ntd {}\n\r\nh3 {}\r\n");
    file.close();

    // The old contents are replaced, not appended to.
    QStringList lines = {QStringLiteral("old")};
    EXPECT_TRUE(generate::ReadCssLines(path, lines));
    EXPECT_TRUE(SameLines(lines, Lines({"body {}", "td {}", "", "h3 {}"})));

    QStringList kept = {QStringLiteral("kept")};
    EXPECT_FALSE(generate::ReadCssLines(dir.filePath(QStringLiteral("missing.css")), kept));
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
}

// Only a regular file is read, at once and with the reason: a FIFO without a writer or an
// endless device is never waited on or read until memory runs out.
TEST(HtmlFrame, CssFilesThatCannotBeReadKeepTheLines) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.css"));
    // mkfifo makes this test POSIX-only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.css"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing makes a file one byte over the limit without writing its contents.
        ASSERT_TRUE(file.resize(descriptions::kMaxCssFileBytes + 1));
    }
    struct Case {
        const char* name;
        QString path;
        QString reason;
    };
    // A folder and a missing file report the system's error text, while the other three cases
    // report ReadCssLines' own reasons.
    const std::vector<Case> cases = {
        {"a folder", dir.path(), "Is a directory"},
        {"a FIFO", fifo, "it is not a regular file"},
        {"an endless device", "/dev/zero", "it is not a regular file"},
        {"a missing file", dir.filePath(QStringLiteral("missing.css")),
         "No such file or directory"},
        {"a file over the size limit", huge, "it is larger than 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept = {QStringLiteral("kept")};
        QString failure;
        EXPECT_FALSE(generate::ReadCssLines(c.path, kept, &failure));
        EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
        // The exact wording is checked, with the path in quotes and a full stop after the reason.
        EXPECT_EQ(failure,
                  QStringLiteral("CSS file \"%1\" cannot be read: %2.").arg(c.path, c.reason));
    }
}

}  // namespace
}  // namespace velloran::testing
