#include "FaultSupport.h"
#include "ScratchFileSystem.h"
#include "common/Error.h"
#include "session/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace velloran;
using namespace velloran::testing;

// A write the file system refuses throws with the system's reason and keeps the previous file
// whole, whatever the size of the text: a small text that fits in a write buffer must fail as
// surely as a large one.
TEST(WriteTextFileFaults, RefusedWritesKeepThePreviousFile) {
    struct Text {
        const char* name;
        QStringList lines;
    };
    const Text texts[] = {
        {"one short line", {QStringLiteral("x")}},
        {"a few kilobytes", QStringList(100, QString(40, QLatin1Char('k')))},
        {"more than the file system holds", QStringList(4000, QString(40, QLatin1Char('m')))},
    };
    const QByteArray previous = "[T]\r\n_Description=hand-written\r\n";
    for (const WriteTrouble& trouble : WriteTroubles()) {
        for (const Text& text : texts) {
            SCOPED_TRACE(std::string(trouble.name) + ", " + text.name);
            if (session::JoinLines(text.lines).size() <= trouble.fits) continue;
            ScratchFileSystem fs(64);
            if (!fs.unavailable().isEmpty()) {
                if (qEnvironmentVariableIsSet("CI")) FAIL() << fs.unavailable().toStdString();
                GTEST_SKIP() << fs.unavailable().toStdString();
            }
            const QString path = fs.filePath(QStringLiteral("db.ini"));
            ASSERT_TRUE(WriteBytes(path, previous));
            ASSERT_TRUE(trouble.cause(fs));
            QString message;
            try {
                session::WriteTextFile(path, text.lines);
            } catch (const velloran::Error& e) {
                message = e.message();
            }
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write file \"") + path))
                << message.toStdString();
            EXPECT_TRUE(std::any_of(trouble.reasons.begin(), trouble.reasons.end(),
                                    [&](const QString& r) { return message.contains(r); }))
                << message.toStdString();
            EXPECT_EQ(ReadBytes(path), previous);
            EXPECT_EQ(fs.files(), QStringList{QStringLiteral("db.ini")});
        }
    }
}

// The on-disk form is the lines joined by CR LF as UTF-8, a lone surrogate written as "?":
// the form the files have always had, which the descriptions reader and the golden files
// expect.
TEST(TextFiles, OnDiskFormIsTheLinesJoinedAsUtf8) {
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"one line", {QStringLiteral("x")}},
        {"empty lines", {QString(), QString(), QStringLiteral("a"), QString()}},
        {"two-byte and three-byte letters", {QStringLiteral("Příliš"), QStringLiteral("€ ∑")}},
        {"a pair beyond the first plane", {QString(high) + low + QStringLiteral("!")}},
        {"lone surrogates at the ends of lines",
         {QStringLiteral("a") + high, QString(low) + QStringLiteral("b"), QString(low)}},
        {"a lone surrogate among many lines",
         QStringList(500, QStringLiteral("line é")) << QString(high) << QStringLiteral("end")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session::JoinLines(c.lines), c.lines.join(QStringLiteral("\r\n")).toUtf8());
    }
}
