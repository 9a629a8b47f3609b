/*
 * Checks how DescriptionsFile and DescriptionsText read INI-style text. Sections and keys match
 * without regard to case, and blanks, BOMs and the three kinds of line end are dropped. The first
 * value of a key wins, and invalid UTF-8 becomes replacement characters. The tests also cover how
 * a file is read from disk. A missing file reads as empty. Every lookup reflects the file as it
 * now is, and a file stamped in the future is parsed only once. OpenDescriptionsFile and value
 * throw velloran::Error with a set message for files that cannot be read or are not INI text.
 * ReadTemplateValue gives its default for empty answers.
 */
#include "descriptions/DescriptionsFile.h"

#include "common/Error.h"
#include "descriptions/RegularFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include "QtPrint.h"

namespace velloran::descriptions {
namespace {

class DescriptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("db.ini")); }

    // Truncating lets every case reuse the one db.ini path. An ASSERT failure here only leaves
    // this helper, so the calling test goes on.
    void write(const QByteArray& bytes) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

struct LookupCase {
    const char* name;
    QByteArray content;
    QString section;
    QString key;
    // The test passes kDefault as the default, so a lookup that finds nothing must return it
    // unchanged.
    QString expected;  // "<default>" when the default must come back
};

const QString kDefault = QStringLiteral("<default>");

TEST_F(DescriptionsFileTest, ReadsValues) {
    // 2100 units is past the old cut at 2047, so any truncation shows up as a mismatch.
    const QString longValue(2100, QLatin1Char('x'));
    // The 2046 ASCII units put the two-unit pair at units 2047 and 2048, which is exactly where
    // the old cut would split it.
    const QString pairAtTheOldCut =
        QString(2046, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<LookupCase> cases = {
        {"sections and keys match without case", "[Customer]\r\n_description=Buyers\r\n",
         "CUSTOMER", "_Description", "Buyers"},
        {"non-ASCII names match without case",
         "[\xC3\x84rger]\nK\xC3\x9CNDE=Gr\xC3\xB6\xC3\x9F"
         "e\n",
         QString::fromUtf8("\xC3\xA4rger"), QString::fromUtf8("k\xC3\xBCnde"),
         QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                           "e")},
        {"blanks around key and value are dropped", "[T]\n \t KEY  =  two  words \t \n", "T", "KEY",
         "two  words"},
        {"blanks around the section name are dropped", "  [ T ]  \nK=v\n", "T", "K", "v"},
        {"the value is the text after the first equals sign", "[T]\nK=a=b==\n", "T", "K", "a=b=="},
        {"an empty value reads as empty", "[T]\nK=\n", "T", "K", ""},
        {"quotes stay part of the value", "[T]\nK=\"quoted\"\n", "T", "K", "\"quoted\""},
        // Values were cut at 2,047 units, and the comment script then wrote the cut text into
        // the catalogue: a value is read whole now.
        {"a 2100-character value is read whole", "[T]\nK=" + longValue.toUtf8() + "\n", "T", "K",
         longValue},
        {"a pair across unit 2047 is read whole", "[T]\nK=" + pairAtTheOldCut.toUtf8() + "zz\n",
         "T", "K", pairAtTheOldCut + "zz"},
        {"a missing section gives the default", "[T]\nK=v\n", "U", "K", kDefault},
        {"a missing key gives the default", "[T]\nK=v\n", "T", "L", kDefault},
        {"lines without an equals sign are skipped", "[T]\nno value here\nK=v\n", "T",
         "no value here", kDefault},
        {"comment lines are skipped", "[T]\n;K=commented\nK=real\n", "T", "K", "real"},
        {"keys before the first section belong nowhere", "K=loose\n[T]\nL=v\n", "T", "K", kDefault},
        {"the first line of a key wins", "[T]\nK=first\nK=second\n", "T", "K", "first"},
        {"a repeated section adds keys", "[T]\nK=1\n[U]\nK=u\n[t]\nK=2\nL=3\n", "T", "L", "3"},
        {"a repeated section keeps the first value", "[T]\nK=1\n[U]\nK=u\n[t]\nK=2\n", "T", "K",
         "1"},
        {"the last bracket closes a section name", "[A]B]\nK=v\n", "A]B", "K", "v"},
        {"CR LF line ends", "[T]\r\nA=1\r\nK=v\r\n", "T", "K", "v"},
        {"LF line ends", "[T]\nA=1\nK=v\n", "T", "K", "v"},
        {"CR line ends", "[T]\rA=1\rK=v\r", "T", "K", "v"},
        {"mixed line ends", "[T]\r\n\r\rA=1\n\rK=v", "T", "K", "v"},
        {"a leading BOM is skipped", "\xEF\xBB\xBF[T]\nK=v\n", "T", "K", "v"},
        {"blanks behind a BOM that opens a value are dropped", "[T]\nK=\xEF\xBB\xBF x\n", "T", "K",
         "x"},
        {"blanks behind a BOM that opens a key are dropped", "[T]\n\xEF\xBB\xBF \tK=v\n", "T", "K",
         "v"},
        {"blanks behind a BOM that opens a section name are dropped", "[\xEF\xBB\xBF  T]\nK=v\n",
         "T", "K", "v"},
        {"blanks behind a BOM that opens the file are dropped", "\xEF\xBB\xBF  [T]\nK=v\n", "T",
         "K", "v"},
        {"UTF-8 is decoded", "[T]\nK=caf\xC3\xA9\n", "T", "K", QString::fromUtf8("caf\xC3\xA9")},
        {"invalid UTF-8 is replaced", "[T]\nK=caf\xE9!\n", "T", "K",
         QString::fromUtf8("caf\xEF\xBF\xBD!")},
        {"invalid UTF-8 leaves later lines intact", "[T]\nA=\xFF\xFE\xC0\nK=v\n", "T", "K", "v"},
        {"an empty file", "", "T", "K", kDefault},
    };
    // Each case rewrites the same file and builds a new DescriptionsFile, so no parse carries over
    // from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.content);
        const DescriptionsFile file(path());
        EXPECT_EQ(file.value(c.section, c.key, kDefault), c.expected);
    }
}

// The parser takes NUL bytes as characters and reads on (a file holding them is refused as
// binary data before it is parsed; the pane's text and the fuzzer's bytes still reach it).
TEST(DescriptionsTextParse, NulBytesAreCharacters) {
    // The explicit length of 14 keeps the NUL byte and the bytes after it. Without it, QByteArray
    // would stop at the NUL.
    const DescriptionsText text(QByteArray("[T]\nK=a\0b\nL=v\n", 14));
    EXPECT_EQ(text.value(QStringLiteral("T"), QStringLiteral("K"), kDefault),
              QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_EQ(text.value(QStringLiteral("T"), QStringLiteral("L"), kDefault), QStringLiteral("v"));
}

TEST_F(DescriptionsFileTest, HasSectionOnlyWithKeys) {
    // Empty has no lines and Commented has only skipped lines, so neither counts as a section.
    // Full counts with a key whose value is empty. Later counts because the repeated, lower-case
    // [later] adds K to it.
    write("[Empty]\n\n[Commented]\n;K=v\nno key\n[Full]\nK=\n[Later]\n[later]\nK=v\n");
    const DescriptionsFile file(path());
    struct Case {
        const char* section;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"Empty", false}, {"Commented", false}, {"Full", true},
        {"FULL", true},   {"Later", true},      {"Missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(file.hasSection(QString::fromLatin1(c.section)), c.expected);
    }
}

TEST_F(DescriptionsFileTest, MissingFileReadsAsEmpty) {
    // A path that does not exist is not an error for lookups: it acts as an empty file.
    const DescriptionsFile file(m_dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(file.value(QStringLiteral("T"), QStringLiteral("K"), kDefault), kDefault);
    EXPECT_FALSE(file.hasSection(QStringLiteral("T")));

    // OpenDescriptionsFile reports a missing file with a null pointer rather than an exception.
    EXPECT_EQ(OpenDescriptionsFile(m_dir.filePath(QStringLiteral("none.ini"))), nullptr);

    // A DescriptionsFile with an empty name also reads as empty.
    const DescriptionsFile unnamed{QString()};
    EXPECT_EQ(unnamed.value(QStringLiteral("T"), QStringLiteral("K"), kDefault), kDefault);
}

// One DescriptionsFile lives through the create, rewrite and remove steps, so each lookup must
// look at the disk again.
TEST_F(DescriptionsFileTest, EveryLookupSeesTheFileOnDisk) {
    const DescriptionsFile file(path());
    const QString t = QStringLiteral("T"), k = QStringLiteral("K");
    EXPECT_EQ(file.value(t, k, kDefault), kDefault) << "before the file exists";

    write("[T]\nK=first\n");
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("first")) << "after it was created";

    write("[T]\nK=second\n");
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("second")) << "new size";

    // Same size and, as on a file system with a coarse clock, the same time stamp.
    const auto stamp = std::filesystem::last_write_time(path().toStdString());
    // "third!" keeps the 13 bytes of "second", and the stamp is then put back. The lookup must
    // still see the new text, so a matching size and recent stamp do not keep the old parse.
    write("[T]\nK=third!\n");
    std::filesystem::last_write_time(path().toStdString(), stamp);
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("third!")) << "same size and time";

    // Once the file is removed, both value and hasSection must drop what was read earlier.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(file.value(t, k, kDefault), kDefault) << "after it was removed";
    EXPECT_FALSE(file.hasSection(t));
}

// A file stamped in the future is parsed once, not at every lookup; a real change is seen.
TEST_F(DescriptionsFileTest, FileStampedInTheFutureIsReadOnce) {
    namespace fs = std::filesystem;
    // encodeName gives the path in the local file-name encoding that std::filesystem expects.
    const fs::path fsPath(QFile::encodeName(path()).toStdString());
    const auto future = fs::file_time_type::clock::now() + std::chrono::hours(24 * 365);
    write("[T]\nK=first\n");
    fs::last_write_time(fsPath, future);
    const DescriptionsFile file(path());
    const QString t = QStringLiteral("T"), k = QStringLiteral("K");
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("first"));

    // Same size and stamp: the parse stands.
    write("[T]\nK=again\n");
    fs::last_write_time(fsPath, future);
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("first")) << "re-read at a lookup";

    // "changed" is 7 bytes, so the change in size alone must trigger a new parse.
    write("[T]\nK=changed\n");
    fs::last_write_time(fsPath, future);
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("changed")) << "new size";
    // "written" is also 7 bytes, but this write is not re-stamped, so the file gets the current
    // time. The changed stamp alone must trigger a new parse.
    write("[T]\nK=written\n");
    EXPECT_EQ(file.value(t, k, kDefault), QStringLiteral("written")) << "written now";
}

// Runs as another user while it lives, so that a root test process meets file permissions.
class NotRoot {
public:
    // The switch happens only when it is asked for, the process is root and seteuid succeeds.
    // m_switched records this, so the destructor restores root only after a real switch.
    explicit NotRoot(bool wanted)
        : m_switched(wanted && ::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~NotRoot() {
        if (m_switched) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }

private:
    bool m_switched;
};

// A name that is not a readable regular file fails at opening and at lookups with the reason,
// at once (a FIFO without a writer or an endless device is never waited on).
TEST_F(DescriptionsFileTest, FilesThatCannotBeReadFailWithTheReason) {
    struct Case {
        const char* name;
        std::function<QString()> make;  // gives the path
        QString reason;
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { return m_dir.path(); }, "Is a directory"},
        {"a FIFO",
         [&] {
             const QString fifo = m_dir.filePath(QStringLiteral("fifo.ini"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             return fifo;
         },
         "it is not a regular file"},
        {"an endless device", [] { return QStringLiteral("/dev/zero"); },
         "it is not a regular file"},
        {"a file without read permission",
         [&] {
             // The file is written before its permissions are cleared, and this runs before
             // NotRoot switches users, so the write is not refused.
             write("[T]\nK=v\n");
             EXPECT_TRUE(QFile::setPermissions(path(), {}));
             return path();
         },
         "Permission denied"},
        {"a file over the size limit",
         [&] {
             const QString huge = m_dir.filePath(QStringLiteral("huge.ini"));
             QFile file(huge);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             // Just one byte over kMaxDescriptionsFileBytes, which the expected reason names as
             // 256 MB.
             EXPECT_TRUE(file.resize(kMaxDescriptionsFileBytes + 1));  // sparse
             return huge;
         },
         "it is larger than 256 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.make();
        const QString expected =
            QStringLiteral("Descriptions file \"%1\" cannot be read: %2.").arg(name, c.reason);
        // Only the permission case switches users, since a root process can read a file whatever
        // its permission bits.
        NotRoot notRoot(c.reason == QLatin1String("Permission denied"));
        try {
            OpenDescriptionsFile(name);
            ADD_FAILURE() << "opened";
        } catch (const velloran::Error& e) {
            EXPECT_EQ(e.message(), expected);
        }
        const DescriptionsFile file(name);
        try {
            file.value(QStringLiteral("T"), QStringLiteral("K"), kDefault);
            ADD_FAILURE() << "looked up";
        } catch (const velloran::Error& e) {
            EXPECT_EQ(e.message(), expected);
        }
    }
}

// A file of another kind given by mistake (a database, a picture, a schema.json, a UTF-16
// export) fails with what it is, and is left as it was; text that merely looks odd still reads.
TEST_F(DescriptionsFileTest, FilesThatAreNoIniTextFailWithWhatTheyHold) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;  // empty: reads as INI text
    };
    // The explicit length of 16 keeps the NUL bytes in the signature.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QByteArray controls(200, 'a');
    for (int i = 0; i < 200; i += 50) controls[i] = '\x01';  // 2 in 100: data
    QByteArray fewControls(1000, 'a');
    // One escape in 1000 bytes must still read as text, while four control bytes in 200 are
    // refused as data.
    fewControls[10] = '\x1b';  // an escape in a description: text
    const std::vector<Case> cases = {
        {"a picture", png, "it holds binary data"},
        {"a NUL byte in a value", QByteArray("[T]\nK=a\0b\nL=v\n", 14), "it holds binary data"},
        {"a database page", QByteArray("\x01\0\x39\x30", 4) + QByteArray(4092, '\0'),
         "it holds binary data"},
        {"control characters", controls, "it holds binary data"},
        {"UTF-16 with its byte order mark", QByteArray("\xFF\xFE[\0T\0]\0", 8),
         "it is UTF-16 text; save it as UTF-8"},
        {"a JSON object", "\xEF\xBB\xBF\r\n  {\"format\": 1, \"objects\": []}\n",
         "it holds JSON"},
        {"a JSON array over lines", "[\n  {\"name\": \"T\"}\n]\n", "it holds JSON"},
        {"a JSON array on one line", "[{\"name\":\"T\"}]", "it holds JSON"},
        {"a JSON array of strings", "[\"T\", \"U\"]\n", "it holds JSON"},
        {"an empty file", "", ""},
        {"comments only", "; nothing yet\r\n", ""},
        {"a section with a BOM", "\xEF\xBB\xBF[T]\r\nK=v\r\n", ""},
        {"a section named with a digit", "[1X] ; note\nK=v\n", ""},
        {"Latin-1 bytes", "[T]\nK=caf\xE9\n", ""},
        {"an escape now and then", QByteArray("[T]\nK=") + fewControls, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        // For text that must be accepted, only opening is checked: it must not throw.
        if (c.reason.isEmpty()) {
            EXPECT_NO_THROW(OpenDescriptionsFile(path()));
            continue;
        }
        const QString expected =
            QStringLiteral("Descriptions file \"%1\" is not an INI text: %2. Nothing was read "
                           "from it.")
                .arg(path(), c.reason);
        try {
            OpenDescriptionsFile(path());
            ADD_FAILURE() << "opened";
        } catch (const velloran::Error& e) {
            EXPECT_EQ(e.message(), expected);
        }
        // Reading the bytes back shows that a refused file is left exactly as it was written.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

TEST_F(DescriptionsFileTest, ReadTemplateValueGivesTheDefaultForEmptyAnswers) {
    // Blanks holds only spaces and a tab, which trim to an empty value.
    write("[T]\nFilled=yes\nEmpty=\nBlanks=   \t \n");
    const DescriptionsFile file(path());
    struct Case {
        const char* name;
        const DescriptionsFile* file;
        QString key;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"a value", &file, "Filled", "yes"},
        {"an empty value", &file, "Empty", "0"},
        {"a value of blanks only", &file, "Blanks", "0"},
        {"a missing key", &file, "Missing", "0"},
        {"no open file", nullptr, "Filled", "0"},
    };
    // Empty values, values of blanks only, missing keys and a null file pointer must all return
    // the default "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadTemplateValue(c.file, QStringLiteral("T"), c.key, QStringLiteral("0")),
                  c.expected);
    }
}

}  // namespace
}  // namespace velloran::descriptions
