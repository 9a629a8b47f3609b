#include "descriptions/DescriptionsFile.h"

#include "common/Error.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

const QString kDefault = QStringLiteral("<default>");

#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSanitizerSlowdown = 3;  // sanitized builds run the same code several times slower
#else
constexpr qint64 kSanitizerSlowdown = 1;
#endif

// A guard against hangs (a quadratic parse of a 100 MB file takes minutes), not a speed
// target: the lookup speed itself is measured outside the tests (about 0.3 s here).
constexpr qint64 kLookupLimitMs = 20000 * kSanitizerSlowdown;

struct Lookup {
    QString section;
    QString key;
    QString expected;
};

struct LargeFileCase {
    const char* name;
    std::function<QByteArray()> content;
    std::vector<Lookup> lookups;
    const char* failure = nullptr;  // each lookup fails with this part of the message
};

QByteArray Sections(int count, const QByteArray& filler) {
    QByteArray bytes;
    bytes.reserve(count * (filler.size() + 64));
    for (int i = 0; i < count; ++i) {
        bytes += "[TABLE_" + QByteArray::number(i) + "]\r\n_Description=Table " +
                 QByteArray::number(i) + "\r\nCOLUMN=" + filler + "\r\n\r\n";
    }
    return bytes;
}

class DescriptionsFileSize : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Written and dated a minute back, as a file saved earlier is.
    QString write(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("big%1.ini").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        const std::filesystem::path fsPath(QFile::encodeName(path).toStdString());
        std::filesystem::last_write_time(
            fsPath, std::filesystem::last_write_time(fsPath) - std::chrono::minutes(1));
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

// Huge files, huge lines and foreign bytes read without a crash, each lookup (the first one
// parses the file) within the limit, and with the values the reader's rules give.
TEST_F(DescriptionsFileSize, LargeAndOddFilesReadQuickly) {
    const QByteArray megabyte(1 << 20, 'm');
    // A value is read whole: values were cut at 2,047 units, a loss the comment script then
    // wrote into the catalogue.
    const QString whole = QString(1 << 20, QLatin1Char('m'));
    const std::vector<LargeFileCase> cases = {
        {"100 MB of sections",
         [] { return Sections(100 * 1024 * 1024 / 1100, QByteArray(1024, 'c')); },
         {{"TABLE_0", "_Description", "Table 0"},
          {"table_47000", "_DESCRIPTION", "Table 47000"},
          {"TABLE_95324", "_Description", "Table 95324"},
          {"TABLE_95325", "_Description", kDefault},
          {"TABLE_12", "COLUMN", QString(1024, QLatin1Char('c'))}}},
        {"100 MB in one section",
         [] {
             QByteArray bytes = "[T]\nFIRST=1\n";
             for (int i = 0; i < 1024 * 1024; ++i)
                 bytes += "K" + QByteArray::number(i) + "=" + QByteArray(88, 'v') + "\n";
             return bytes + "LAST=2\n";
         },
         {{"T", "FIRST", "1"},
          {"T", "K1048575", QString(88, QLatin1Char('v'))},
          {"T", "LAST", "2"},
          {"T", "MISSING", kDefault}}},
        {"a line of 1 MB as a value",
         [&] { return "[T]\nK=" + megabyte + "\nL=after\n"; },
         {{"T", "K", whole}, {"T", "L", "after"}}},
        {"a line of 1 MB as a key",
         [&] { return "[T]\n" + megabyte + "=v\nL=after\n"; },
         {{"T", QString::fromLatin1(megabyte), "v"}, {"T", "L", "after"}}},
        {"a line of 1 MB as a section name",
         [&] { return "[" + megabyte + "]\nK=v\n[U]\nL=after\n"; },
         {{QString::fromLatin1(megabyte), "K", "v"}, {"U", "L", "after"}}},
        {"a line of 1 MB without an equals sign",
         [&] { return "[T]\n" + megabyte + "\nL=after\n"; },
         {{"T", "L", "after"}}},
        {"a line of 1 MB of multi-byte letters read whole",
         [] {
             QByteArray ae;
             for (int i = 0; i < 512 * 1024; ++i) ae += "\xC3\xA4";
             return "[T]\nK=" + ae + "\n";
         },
         {{"T", "K", QString(512 * 1024, QChar(0xE4))}}},
        {"Latin-1 letters read as replacement characters, ASCII names still match",
         [] {
             return QByteArray(
                 "[T]\nK=Gr\xF6\xDF"
                 "e\n[\xC4rger]\nL=x\n[U]\nM=caf\xE9\n");
         },
         {{"T", "K",
           QString::fromUtf8("Gr\xEF\xBF\xBD\xEF\xBF\xBD"
                             "e")},
          {QString::fromUtf8("\xC3\x84rger"), "L", kDefault},
          {"U", "M", QString::fromUtf8("caf\xEF\xBF\xBD")}}},
        {"NUL bytes in names and values",
         [] { return QByteArray("[A\0B]\nK\0=v\0w\n[T]\nL=after\n", 25); },
         {{"T", "L", kDefault}},
         "is not an INI text: it holds binary data."},
        {"16 MB of NUL bytes",
         [] { return QByteArray(16 << 20, '\0') + "\n[T]\nK=v\n"; },
         {{"T", "K", kDefault}},
         "is not an INI text: it holds binary data."},
        {"16 MB of line ends",
         [] { return QByteArray(16 << 20, '\n') + "[T]\nK=v\n"; },
         {{"T", "K", "v"}}},
        {"16 MB of open brackets",
         [] { return QByteArray(16 << 20, '[') + "\n[T]\nK=v\n"; },
         {{"T", "K", "v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DescriptionsFile file(write(c.content()));
        for (const Lookup& lookup : c.lookups) {
            SCOPED_TRACE(lookup.section.left(40).toStdString() + " / " +
                         lookup.key.left(40).toStdString());
            QElapsedTimer timer;
            timer.start();
            QString value = kDefault;
            try {
                value = file.value(lookup.section, lookup.key, kDefault);
                EXPECT_FALSE(c.failure) << "read";
            } catch (const velloran::Error& e) {
                ASSERT_TRUE(c.failure) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QLatin1String(c.failure)))
                    << e.message().toStdString();
            }
            EXPECT_LT(timer.elapsed(), kLookupLimitMs);
            EXPECT_EQ(value, lookup.expected);
        }
    }
}

// A file saved a moment ago is parsed again at each lookup until its time stamp can be
// trusted; even then a lookup of a 100 MB file stays within the limit.
TEST_F(DescriptionsFileSize, FreshHugeFileStaysQuick) {
    const QString path = m_dir.filePath(QStringLiteral("fresh.ini"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Sections(100 * 1024 * 1024 / 1100, QByteArray(1024, 'c')));
    }
    const DescriptionsFile file(path);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(file.value(QStringLiteral("TABLE_9"), QStringLiteral("_Description"), kDefault),
                  QStringLiteral("Table 9"));
        EXPECT_LT(timer.elapsed(), kLookupLimitMs);
    }
}

}  // namespace
}  // namespace velloran::descriptions
