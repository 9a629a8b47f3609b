/*
 * Exercises Settings, which keeps a StoredSettings in an INI file at a given path. It does so
 * through save-then-load round trips and through files written directly with QSettings or as raw
 * bytes. The cases check defaults, scrambled credentials, numbered MRU series, truncated and
 * garbage input, file modes and refusal of stores other users could plant. Each case works on its
 * own file in a QTemporaryDir, so no state passes between cases. LoadSet fills a StoredSettings
 * the caller already holds, and AppendRecent and RememberConnection are tested as plain list
 * edits.
 */
#include "app/Settings.h"

#include "app/SimpleCrypt.h"
#include "catalog/ConnectionParams.h"
#include "common/Error.h"

#include <gtest/gtest.h>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <vector>

#include "QStringPrinter.h"

namespace velloran::app {
namespace {

// The persisted layout: these names are read by every earlier version of the program.
const QString kGroup = QStringLiteral("Software/" VELLORAN_COMPANY_NAME "/VLN/ZEZA/");
// The MRU subgroup holds numbered keys such as Server1, Server2 and DB1 under kGroup; the series
// and limit tests write or look up these keys directly.
const QString kRecent = kGroup + QStringLiteral("MRU/");
// Passwords as older versions scrambled them into "Pwd".
const QString kOlderPw = QStringLiteral("0079007e");
// A longer password in the older stored form; TruncatedFileLoadsWhatRemains expects every cut of
// it to load as a prefix of the olderPassword set at its end, and the whole file to load that
// value in full.
const QString kOlderLongerSecret =
    QStringLiteral("0065006a006c0062006f00760021007a00630067007c00640074");

// Builds a QString unit by unit, so NUL, lone surrogates and other units a string literal could
// not spell go in unchanged; an empty list gives an empty string.
QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t u : units) text += QChar(u);
    return text;
}

// The result is whatever LoadSet leaves in values, so a caller can pass a starting state; with no
// argument it starts from a default StoredSettings.
StoredSettings Load(const QString& path, StoredSettings values = {}) {
    Settings(path).LoadSet(values);
    return values;
}

// Compares only the user, the older password, charset, dialect and the four lists; server,
// database, connections and the window fields are checked in
// LastConnectionAndRecentConnectionsLoadBack.
void ExpectSame(const StoredSettings& actual, const StoredSettings& expected) {
    EXPECT_EQ(actual.userName, expected.userName);
    EXPECT_EQ(actual.olderPassword, expected.olderPassword);
    EXPECT_EQ(actual.charset, expected.charset);
    EXPECT_EQ(actual.dialect, expected.dialect);
    EXPECT_EQ(actual.servers, expected.servers);
    EXPECT_EQ(actual.databases, expected.databases);
    EXPECT_EQ(actual.cssFiles, expected.cssFiles);
    EXPECT_EQ(actual.templates, expected.templates);
}

// What LoadSet gives for a missing or unreadable file: user SYSDBA, charset UTF8, dialect 3, and
// empty lists.
StoredSettings Defaults() {
    StoredSettings values;
    values.userName = QStringLiteral("SYSDBA");
    values.charset = QStringLiteral("UTF8");
    values.dialect = 3;
    return values;
}

// An ASSERT inside a void helper returns only from the helper, so a failed open or short write
// records a failure but the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one compare
// equal here.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes values of any kind straight into the store, bypassing Settings.
void WriteRaw(const QString& path, const std::vector<std::pair<QString, QVariant>>& values) {
    // QSettings merges with what the file already holds, so a test can save a valid file first and
    // then change one key; sync forces the write before status is checked.
    QSettings store(path, QSettings::IniFormat);
    for (const auto& [key, value] : values) store.setValue(key, value);
    store.sync();
    ASSERT_EQ(store.status(), QSettings::NoError);
}

// Returns the permission bits, including setuid, setgid and sticky (mask 07777), or -1 when stat
// fails, for example on a missing path; 0600 is owner read and write only.
int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Turns a velloran::Error into its message and a normal return into "no error", so a case compares
// a single string; any other exception type propagates and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const velloran::Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(Settings, FirstStartGivesDefaultsAndWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/velloran.ini"));
    StoredSettings values;
    values.userName = QStringLiteral("typed");
    values.servers = {QStringLiteral("localhost")};
    values.cssFiles = {QStringLiteral("/opt/velloran/velloran.css")};

    // No file exists, so scalar fields fall back to the defaults while the items already in the
    // lists stay; neither the file nor its config folder may be created by a load.
    Settings(path).LoadSet(values);

    StoredSettings expected = Defaults();
    expected.servers = values.servers;  // items the lists held stay, nothing is added
    expected.cssFiles = values.cssFiles;
    ExpectSame(values, expected);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
}

// saved goes through SaveSet and loaded is what LoadSet must give back; the two differ only where
// the load substitutes a default.
struct RoundTripCase {
    const char* name;
    StoredSettings saved;
    StoredSettings loaded;
};

TEST(Settings, SavedValuesLoadBack) {
    StoredSettings full;
    full.userName = QStringLiteral("ADMIN");
    full.charset = QStringLiteral("WIN1250");
    full.dialect = 3;
    full.servers = {QStringLiteral("localhost"), QStringLiteral("db.example.com/3051")};
    // These entries contain characters INI syntax treats specially: commas, semicolons, equals
    // signs, hash, brackets, quotes and backslashes. They also include the @ByteArray( prefix
    // QSettings uses for its own byte values, surrounding blanks, a tab and a newline. Each entry
    // must come back unchanged.
    full.databases = {
        QStringLiteral("/srv/db/employee.fdb"),    QStringLiteral("C:\\Data\\Účty, 2024\\účty.fdb"),
        QStringLiteral("/srv/a;b=c/#x [old].fdb"), QStringLiteral("\"quoted\" \\path\\"),
        QStringLiteral("@ByteArray(not bytes)"),   QStringLiteral("  padded  "),
        QStringLiteral("tab\tand\nnewline")};
    full.cssFiles = {QStringLiteral("/usr/share/velloran/velloran.css")};
    full.templates = {QStringLiteral("/srv/db/employee.ini"), QStringLiteral("日本語/説明.ini")};

    // An empty user is saved, but it loads as SYSDBA, the same default an absent user gets.
    StoredSettings emptyCredentials = full;
    emptyCredentials.userName.clear();
    StoredSettings emptyCredentialsLoaded = full;
    emptyCredentialsLoaded.userName = QStringLiteral("SYSDBA");

    // A lower-case charset and user with dialect 2 come back exactly as given; the load neither
    // upcases them nor replaces dialect 2.
    StoredSettings smallCharset;
    smallCharset.charset = QStringLiteral("win1250");
    smallCharset.dialect = 2;
    smallCharset.userName = QStringLiteral("sysdba");

    // An empty charset and dialect 0 count as unset and load as UTF8 and 3.
    StoredSettings noCharsetNoDialect = smallCharset;
    noCharsetNoDialect.charset.clear();
    noCharsetNoDialect.dialect = 0;
    StoredSettings noCharsetNoDialectLoaded = noCharsetNoDialect;
    noCharsetNoDialectLoaded.charset = QStringLiteral("UTF8");
    noCharsetNoDialectLoaded.dialect = 3;

    // Units no INI string can carry: NUL, controls, lone surrogates, a noncharacter.
    StoredSettings anyUnits;
    // Mixed scripts, an emoji and eight raw units are padded to 256 units in all, the longest user
    // the scrambler takes; LongCredentialStopsTheSave shows that 257 is refused.
    anyUnits.userName = QStringLiteral("Žluťoučký 数据 😀") +
                        Units({0x0000, 0x0001, 0xD800, u'p', 0xDFFF, 0xFFFF, 0x000A, u'='});
    // Appends letters by position: at length 30 the next letter is 'a' + 30 % 26 = 'e'. This
    // repeats until exactly 256 units.
    while (anyUnits.userName.size() < 256)
        anyUnits.userName += QLatin1Char(static_cast<char>('a' + anyUnits.userName.size() % 26));
    anyUnits.charset = QStringLiteral("UTF8");
    anyUnits.dialect = 3;

    const std::vector<RoundTripCase> cases = {
        {"every value and awkward list entries", full, full},
        {"an empty user reads as the default", emptyCredentials, emptyCredentialsLoaded},
        {"charset in small letters and dialect 2 as stored", smallCharset, smallCharset},
        {"empty charset and dialect 0 read as the defaults", noCharsetNoDialect,
         noCharsetNoDialectLoaded},
        {"a user name of any units, 256 long", anyUnits, anyUnits},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, case1.ini, case2.ini and on, so a key left by one case
        // cannot reach the next.
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        Settings(path).SaveSet(c.saved);
        ExpectSame(Load(path), c.loaded);
    }
}

TEST(Settings, CredentialsAreNotStoredPlain) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    StoredSettings values = Defaults();
    values.userName = QStringLiteral("ADMINISTRATOR");
    values.olderPassword = QStringLiteral("s3cretpassword");  // never written
    Settings(path).SaveSet(values);

    const QByteArray bytes = ReadFile(path);
    // Neither the user nor the password appears as plain bytes, and no Pwd key is written at all.
    EXPECT_FALSE(bytes.contains("ADMINISTRATOR"));
    EXPECT_FALSE(bytes.contains("s3cretpassword"));
    EXPECT_FALSE(bytes.contains("Pwd"));
    // Charset and dialect stay readable. The dialect is compared through toString, so a stored
    // number and stored text both match.
    QSettings store(path, QSettings::IniFormat);
    EXPECT_EQ(store.value(kGroup + QStringLiteral("Charset")), QVariant(QStringLiteral("UTF8")));
    EXPECT_EQ(store.value(kGroup + QStringLiteral("SQLDialect")).toString(), QStringLiteral("3"));
}

// remove is the call expected to take the older Pwd key out of the file.
struct OlderPasswordCase {
    const char* name;
    std::function<void(const QString& path)> remove;
};

// A password an older version left in the file is read so that it can be moved to the secret
// store, and goes from the file with the next save or ForgetPassword; nothing else changes.
TEST(Settings, OlderPasswordIsReadThenRemovedFromTheFile) {
    StoredSettings saved = Defaults();
    saved.userName = QStringLiteral("ADMIN");
    saved.charset = QStringLiteral("UTF8");
    saved.dialect = 3;
    saved.databases = {QStringLiteral("/srv/a.fdb")};
    const std::vector<OlderPasswordCase> cases = {
        {"ForgetPassword", [](const QString& path) { Settings(path).ForgetPassword(); }},
        {"SaveSet", [&](const QString& path) { Settings(path).SaveSet(saved); }},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        // Starts from a valid saved file and adds only Pwd in the older stored form, as an earlier
        // version would have left it.
        Settings(path).SaveSet(saved);
        WriteRaw(path, {{kGroup + "Pwd", kOlderPw}});
        StoredSettings older = saved;
        older.olderPassword = QStringLiteral("pw");
        // The older password loads into olderPassword alongside the other values, so it can be
        // moved elsewhere.
        ExpectSame(Load(path), older);

        // After the removing call the key is gone, the other values still load unchanged, and the
        // rewritten file keeps mode 0600.
        c.remove(path);
        EXPECT_FALSE(ReadFile(path).contains("Pwd"));
        ExpectSame(Load(path), saved);
        EXPECT_EQ(Mode(path), 0600);
    }
    // Without one, ForgetPassword neither touches nor creates a file.
    const QString plain = dir.filePath(QStringLiteral("plain.ini"));
    // This file is written without Pwd, so ForgetPassword has nothing to remove and the bytes must
    // match exactly afterwards.
    Settings(plain).SaveSet(saved);
    const QByteArray bytes = ReadFile(plain);
    Settings(plain).ForgetPassword();
    EXPECT_EQ(ReadFile(plain), bytes);
    // Neither the file nor its missing folder may appear after ForgetPassword.
    const QString missing = dir.filePath(QStringLiteral("missing/velloran.ini"));
    Settings(missing).ForgetPassword();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// stored is the raw key-value list written to the file; servers and databases are what the load
// must give for it.
struct SeriesCase {
    const char* name;
    std::vector<std::pair<QString, QVariant>> stored;
    QStringList servers;
    QStringList databases;
};

// A series is read Server1, Server2 and on, and it stops at the first key that is absent or empty.
// With keys 1, 2 and 4 present, only a and b load. The DB series is read on its own, wherever the
// Server series stopped.
TEST(Settings, SeriesEndAtTheFirstMissingOrEmptyValue) {
    const QString s1 = kRecent + QStringLiteral("Server1");
    const QString s2 = kRecent + QStringLiteral("Server2");
    const QString s3 = kRecent + QStringLiteral("Server3");
    const QString s4 = kRecent + QStringLiteral("Server4");
    const QString d1 = kRecent + QStringLiteral("DB1");
    const std::vector<SeriesCase> cases = {
        {"numbers 1, 2 and 4 give two",
         {{s1, "a"}, {s2, "b"}, {s4, "d"}, {d1, "x"}},
         {"a", "b"},
         {"x"}},
        {"an empty value ends the series",
         {{s1, "a"}, {s2, ""}, {s3, "c"}, {d1, "x"}},
         {"a"},
         {"x"}},
        {"no first value, no entries", {{s2, "b"}, {d1, "x"}}, {}, {"x"}},
        {"an empty series leaves the next one alone", {{d1, "x"}}, {}, {"x"}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        // Only these keys are written, so every other field comes from the defaults.
        WriteRaw(path, c.stored);
        const StoredSettings loaded = Load(path);
        EXPECT_EQ(loaded.servers, c.servers);
        EXPECT_EQ(loaded.databases, c.databases);
    }
}

// A list past 256 entries is written whole, read back cut to 256, and the next save of what
// was read drops the rest for good.
TEST(Settings, ReadsAtMost256EntriesOfASeries) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    StoredSettings values = Defaults();
    // 257 servers, one past the read limit.
    for (int i = 1; i <= 257; ++i) values.servers << QStringLiteral("server%1").arg(i);
    values.templates = {QStringLiteral("after the long series")};
    Settings(path).SaveSet(values);
    // The save writes all 257 entries, which the presence of Server257 shows.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(kRecent + QStringLiteral("Server257")),
              QVariant(QStringLiteral("server257")));

    // The load stops after Server256, yet the templates series written after it still loads, so
    // the cut does not end reading of the file.
    const StoredSettings loaded = Load(path);
    ASSERT_EQ(loaded.servers.size(), 256);
    EXPECT_EQ(loaded.servers.back(), QStringLiteral("server256"));
    EXPECT_EQ(loaded.templates, values.templates);

    // Saving the 256 entries that were read removes Server257, because a save replaces a series
    // instead of merging into it.
    Settings(path).SaveSet(loaded);
    EXPECT_FALSE(
        QSettings(path, QSettings::IniFormat).contains(kRecent + QStringLiteral("Server257")));
}

TEST(Settings, SaveReplacesTheRecentLists) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    StoredSettings first = Defaults();
    first.servers = {"a", "b", "c"};
    first.cssFiles = {"x.css"};
    Settings(path).SaveSet(first);
    StoredSettings second = Defaults();
    second.servers = {"z"};
    Settings(path).SaveSet(second);
    // After the shorter second save, servers b and c and x.css must all be gone from the file.
    ExpectSame(Load(path), second);
}

struct WrongKindCase {
    const char* name;
    QString key;
    QVariant value;
    std::string message;
    StoredSettings loaded;  // what was read before the failure
};

// Each case breaks one key of an otherwise valid file. The load throws an error naming that key.
// Fields read before the key hold the file's values, and the rest keep what they held before
// loading.
TEST(Settings, WrongKindFailsNamingTheValue) {
    StoredSettings saved;
    saved.userName = QStringLiteral("ADMIN");
    saved.charset = QStringLiteral("UTF8");
    saved.dialect = 3;
    saved.servers = {QStringLiteral("s1"), QStringLiteral("s2")};
    saved.databases = {QStringLiteral("d1")};

    StoredSettings before;  // the window's values before loading
    before.userName = QStringLiteral("before");
    before.olderPassword = QStringLiteral("before");
    before.charset = QStringLiteral("before");
    before.dialect = 99;

    // Builds the state after the first settings fields are read, in the order user, password,
    // charset, dialect. For example, upTo(3) has the file's user and charset, an empty password,
    // and dialect 99 left over from before. servers is given whole because the series stops at the
    // failing entry.
    auto upTo = [&](int settings, QStringList servers = {}) {
        StoredSettings v = before;
        if (settings > 0) v.userName = saved.userName;
        if (settings > 1) v.olderPassword.clear();  // none in the file
        if (settings > 2) v.charset = saved.charset;
        if (settings > 3) v.dialect = saved.dialect;
        v.servers = servers;
        return v;
    };
    // A dialect of 99999999999 fails like non-numeric text because it does not fit 32 bits. For
    // the second server, s1 has already been read when Server2 fails.
    const std::vector<WrongKindCase> cases = {
        {"dialect as text", kGroup + "SQLDialect", QStringLiteral("abc"),
         "Invalid data type for 'SQLDialect'", upTo(3)},
        {"dialect beyond 32 bits", kGroup + "SQLDialect", QStringLiteral("99999999999"),
         "Invalid data type for 'SQLDialect'", upTo(3)},
        {"dialect as a list", kGroup + "SQLDialect", QStringList{"1", "3"},
         "Invalid data type for 'SQLDialect'", upTo(3)},
        {"user name as bytes", kGroup + "Username", QByteArray("0041"),
         "Invalid data type for 'Username'", upTo(0)},
        {"password of no kind", kGroup + "Pwd", QVariant(), "Invalid data type for 'Pwd'", upTo(1)},
        {"charset as a list", kGroup + "Charset", QStringList{"UTF8", "NONE"},
         "Invalid data type for 'Charset'", upTo(2)},
        {"second server as bytes", kRecent + "Server2", QByteArray("s2"),
         "Invalid data type for 'Server2'", upTo(4, {"s1"})},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        // The valid file is saved first, so the one broken key is the only difference.
        Settings(path).SaveSet(saved);
        WriteRaw(path, {{c.key, c.value}});
        // values starts from before, so fields the load never reached still show before.
        StoredSettings values = before;
        EXPECT_EQ(ErrorOf([&] { Settings(path).LoadSet(values); }), c.message);
        ExpectSame(values, c.loaded);
    }
}

// True when loaded is the fallback or a prefix of saved; an empty loaded string is a prefix of
// anything, so it also passes.
bool DefaultOrPrefix(const QString& loaded, const QString& saved, const QString& fallback) {
    return loaded == fallback || saved.startsWith(loaded);
}

// Every loaded entry must be a prefix of the saved entry at the same index, with no extra entries.
// A cut file may lose trailing entries or shorten the last one, but it may not reorder or add
// entries.
bool PrefixList(const QStringList& loaded, const QStringList& saved) {
    if (loaded.size() > saved.size()) return false;
    for (qsizetype i = 0; i < loaded.size(); ++i)
        if (!saved.at(i).startsWith(loaded.at(i))) return false;
    return true;
}

// A file cut anywhere loads without an error: every value is whole, cut short or the default.
TEST(Settings, TruncatedFileLoadsWhatRemains) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    StoredSettings saved;
    saved.userName = QStringLiteral("ADMIN");
    saved.charset = QStringLiteral("WIN1250");
    saved.dialect = 3;
    // Twelve entries holding commas, quotes and spaces give many cut points that fall inside a
    // stored value.
    for (int i = 1; i <= 12; ++i) saved.servers << QStringLiteral("host%1, \"port\" 3050").arg(i);
    saved.databases = {QStringLiteral("C:\\db\\a.fdb"), QStringLiteral("/srv/b.fdb")};
    saved.cssFiles = {QStringLiteral("/srv/c.css")};
    saved.templates = {QStringLiteral("/srv/b.ini")};
    Settings(path).SaveSet(saved);
    WriteRaw(path, {{kGroup + "Pwd", kOlderLongerSecret}});  // as an older version left it
    const QByteArray whole = ReadFile(path);
    const StoredSettings defaults = Defaults();

    // Tries every prefix length: 0 is an empty file and whole.size() is the intact file.
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "cut at " << length);
        const QString cutPath = dir.filePath(QStringLiteral("cut%1.ini").arg(length));
        WriteFile(cutPath, whole.left(length));
        StoredSettings loaded;
        // ASSERT ends the test at the first cut that throws, since every cut must load without
        // error.
        ASSERT_EQ(ErrorOf([&] { Settings(cutPath).LoadSet(loaded); }), "no error");
        EXPECT_TRUE(DefaultOrPrefix(loaded.userName, saved.userName, defaults.userName));
        // The older password has no default, so it is either empty or a prefix of the full secret.
        EXPECT_TRUE(DefaultOrPrefix(loaded.olderPassword, QStringLiteral("longer secret"), {}));
        EXPECT_TRUE(DefaultOrPrefix(loaded.charset, saved.charset, defaults.charset));
        // Saved and default dialect are both 3 here, so this check only rejects any other number.
        EXPECT_TRUE(loaded.dialect == saved.dialect || loaded.dialect == defaults.dialect);
        EXPECT_TRUE(PrefixList(loaded.servers, saved.servers));
        EXPECT_TRUE(PrefixList(loaded.databases, saved.databases));
        EXPECT_TRUE(PrefixList(loaded.cssFiles, saved.cssFiles));
        EXPECT_TRUE(PrefixList(loaded.templates, saved.templates));
    }
    saved.olderPassword = QStringLiteral("longer secret");
    // The last file written is the uncut one, which must load every value whole, including the
    // older password.
    ExpectSame(Load(dir.filePath(QStringLiteral("cut%1.ini").arg(whole.size()))), saved);
}

struct GarbageCase {
    const char* name;
    QByteArray bytes;
};

// A fixed seed gives the same bytes on every run, so a failing case can be reproduced.
QByteArray RandomBytes(unsigned seed, int size) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Every case must load without error and give exactly the defaults.
TEST(Settings, GarbageFileLoadsTheDefaults) {
    QByteArray utf16;
    // Spreads each ASCII byte over two bytes with a zero high byte, which is UTF-16LE after the FF
    // FE byte order mark. The text names a real key, but in this form no value may be read from
    // it.
    for (const char c : QByteArray("[Software]\nVelloran\\VLN\\ZEZA\\SQLDialect=abc\n"))
        utf16.append(c).append('\0');
    const std::vector<GarbageCase> cases = {
        {"random bytes", RandomBytes(1, 4096)},
        {"more random bytes", RandomBytes(2, 300)},
        {"NUL bytes", QByteArray(64, '\0')},
        {"an open section", "["},
        {"a section without its bracket", "[Software\nVelloran\\VLN\\ZEZA\\Pwd"},
        {"equals signs alone", "=\n==\n=x\n"},
        {"an open quote", "[General]\nx=\"abc\n"},
        {"text in UTF-16", "\xff\xfe" + utf16},
        {"one long line", QByteArray(1 << 20, 'A')},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        WriteFile(path, c.bytes);
        StoredSettings loaded;
        ASSERT_EQ(ErrorOf([&] { Settings(path).LoadSet(loaded); }), "no error");
        ExpectSame(loaded, Defaults());
    }
}

// A file with an unclosed section header is kept as path.damaged, with its exact bytes and mode
// 0600, while the new values go to path.
TEST(Settings, SaveSetsADamagedFileAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    const QByteArray damaged = "[Software\nhalf a line\n";
    WriteFile(path, damaged);
    StoredSettings values = Defaults();
    values.servers = {QStringLiteral("localhost")};

    Settings(path).SaveSet(values);

    ExpectSame(Load(path), values);
    EXPECT_EQ(ReadFile(path + QStringLiteral(".damaged")), damaged);
    EXPECT_EQ(Mode(path + QStringLiteral(".damaged")), 0600);
}

struct PrivacyCase {
    const char* name;
    const char* file;            // relative to the test folder
    QStringList createdFolders;  // relative to the test folder
    int existingMode;            // -1: no file before saving
};

TEST(Settings, SavedFileIsReadableByItsOwnerOnly) {
    // A world-readable file of the same user is tightened to 0600 by the save, not refused; only
    // stores others can write are refused.
    const std::vector<PrivacyCase> cases = {
        {"new file in new folders", "new/deeper/velloran.ini", {"new", "new/deeper"}, -1},
        {"new file in an existing folder", "velloran.ini", {}, -1},
        {"existing file readable by all", "open.ini", {}, 0644},
    };
    const mode_t oldMask = ::umask(0);  // the most permissive umask must not leak through
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        if (c.existingMode >= 0) {
            WriteFile(path, "[General]\nother=1\n");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.existingMode), 0);
        }
        Settings(path).SaveSet(Defaults());
        EXPECT_EQ(Mode(path), 0600);
        // Each folder the save creates must be owner-only, 0700.
        for (const QString& folder : c.createdFolders) EXPECT_EQ(Mode(dir.filePath(folder)), 0700);
    }
    ::umask(oldMask);
}

struct PlantedStoreCase {
    const char* name;
    std::function<void(const QString& folder, const QString& file)> plant;
    QString reason;  // %1: the folder, %2: the file
};

// A store that another user could have planted or changed is neither read nor written, and the
// files it points at stay as they were.
TEST(Settings, RefusesAStoreOthersCouldPlant) {
    const QByteArray planted = "[General]\nplanted=1\n";
    const std::vector<PlantedStoreCase> cases = {
        {"a symbolic link to another file",
         [&](const QString& folder, const QString& file) {
             // The target is readable by all; the link makes the settings path point at it.
             WriteFile(folder + QStringLiteral("/target.ini"), planted);
             ASSERT_EQ(::chmod(QFile::encodeName(folder + "/target.ini").constData(), 0644), 0);
             ASSERT_TRUE(QFile::link(folder + QStringLiteral("/target.ini"), file));
         },
         "the settings file '%2' is a symbolic link"},
        {"a dangling symbolic link",
         [&](const QString& folder, const QString& file) {
             ASSERT_TRUE(QFile::link(folder + QStringLiteral("/target.ini"), file));
         },
         "the settings file '%2' is a symbolic link"},
        {"a file others can write",
         [&](const QString&, const QString& file) {
             WriteFile(file, planted);
             ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
         },
         "other users can write to the settings file '%2'"},
        {"a folder others can write",
         [&](const QString& folder, const QString&) {
             // Mode 01777 is world-writable with the sticky bit, and it is still refused.
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
         },
         "other users can write to the settings folder '%1'"},
        {"a file of another user",
         [&](const QString&, const QString& file) {
             WriteFile(file, planted);
             // Only root can give the file to uid and gid 65534; otherwise the case gets an empty
             // reason and is skipped below.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
             }
         },
         ::geteuid() == 0 ? "the settings file '%2' belongs to another user" : ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reason.isEmpty()) continue;  // needs root to give a file away
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("settings"));
        // The folder starts owner-only, so only the planted change makes the store unsafe.
        ASSERT_TRUE(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString file = folder + QStringLiteral("/velloran.ini");
        c.plant(folder, file);
        // The folder's entries, links and special files included, are recorded, so neither save
        // nor load may leave a temporary, lock or damaged file.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System);
        // %1 and %2 become native-separator paths, the form the error message uses.
        const QString reason = QString(c.reason)
                                   .replace(QLatin1String("%1"), QDir::toNativeSeparators(folder))
                                   .replace(QLatin1String("%2"), QDir::toNativeSeparators(file));
        StoredSettings values = Defaults();
        values.servers = {QStringLiteral("kept")};

        // Save and load fail with the same reason, each prefixed by the operation that was
        // refused.
        EXPECT_EQ(ErrorOf([&] { Settings(file).SaveSet(values); }),
                  ("The settings were not saved: " + reason + ".").toStdString());
        // loaded starts equal to values and must stay so: a refused load changes no field.
        StoredSettings loaded = values;
        EXPECT_EQ(ErrorOf([&] { Settings(file).LoadSet(loaded); }),
                  ("The settings were not read: " + reason + ".").toStdString());
        ExpectSame(loaded, values);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System), before);
        if (QFileInfo::exists(folder + QStringLiteral("/target.ini"))) {
            EXPECT_EQ(ReadFile(folder + QStringLiteral("/target.ini")), planted);
        }
        if (!QFileInfo(file).isSymLink() && QFileInfo::exists(file)) {
            EXPECT_EQ(ReadFile(file), planted);
        }
    }
}

// The old file stays whole until the new one is complete: it is replaced by a rename, so a
// second name of the old file still shows the old content.
TEST(Settings, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velloran.ini"));
    const QString oldName = dir.filePath(QStringLiteral("old.ini"));
    StoredSettings first = Defaults();
    first.userName = QStringLiteral("first");
    Settings(path).SaveSet(first);
    // A hard link gives the old file a second name. If the save wrote in place, both names would
    // show second, so "first" under old.ini means a new file replaced it by rename.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()),
              0);
    StoredSettings second = Defaults();
    second.userName = QStringLiteral("second");

    Settings(path).SaveSet(second);

    EXPECT_EQ(Load(path).userName, QStringLiteral("second"));
    EXPECT_EQ(Load(oldName).userName, QStringLiteral("first"));
    // No lock file may remain after the save.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

TEST(Settings, FailedWriteThrows) {
    QTemporaryDir dir;
    const QString folderInTheWay = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folderInTheWay));
    const QString fileInTheWay = dir.filePath(QStringLiteral("plain"));
    WriteFile(fileInTheWay, "x");
    const std::vector<std::pair<const char*, QString>> cases = {
        {"the file is a folder", folderInTheWay},
        {"a folder on the path is a file", fileInTheWay + QStringLiteral("/velloran.ini")},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        const std::string error = ErrorOf([&] { Settings(path).SaveSet(Defaults()); });
        // rfind at position 0 checks that the message starts with "Cannot ".
        EXPECT_EQ(error.rfind("Cannot ", 0), 0u) << error;
        // In the folder case indexOf is -1 and left(-1) keeps the whole path. In the second case
        // the check cuts back to the plain file that stands where a folder should be, so the
        // message names whichever path is in the way.
        EXPECT_NE(
            error.find(
                QDir::toNativeSeparators(path.left(path.indexOf("/velloran.ini"))).toStdString()),
            std::string::npos)
            << error;
    }
    EXPECT_EQ(Mode(folderInTheWay) & 0700, 0700);  // the folder in the way was left alone
}

struct LongCredentialCase {
    const char* name;
    QString userName;
    QString loadedUser;
};

// What comes before the failing value is written; the rest keeps its earlier saved value.
// (Passwords are not written: the secret store keeps them.)
TEST(Settings, LongCredentialStopsTheSave) {
    // 257 units, one more than the scrambler accepts according to the expected message.
    const QString tooLong(257, QLatin1Char('x'));
    const std::vector<LongCredentialCase> cases = {
        {"user name too long", tooLong, QStringLiteral("alice")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velloran.ini"));
        StoredSettings first;
        first.userName = QStringLiteral("alice");
        first.charset = QStringLiteral("UTF8");
        first.dialect = 3;
        first.servers = {QStringLiteral("s-a")};
        Settings(path).SaveSet(first);
        StoredSettings second;
        second.userName = c.userName;
        second.charset = QStringLiteral("WIN1250");
        second.dialect = 1;
        second.servers = {QStringLiteral("s-b")};

        EXPECT_EQ(ErrorOf([&] { Settings(path).SaveSet(second); }),
                  "Cannot encrypt string longer than 256 chars.");

        // Charset is written before the user fails, so it holds WIN1250. The user stays alice, and
        // dialect 1 and server s-b never reach the file, leaving 3 and s-a.
        StoredSettings expected = first;
        expected.charset = second.charset;
        expected.userName = c.loadedUser;
        ExpectSame(Load(path), expected);
        EXPECT_EQ(Mode(path), 0600);
    }
}

struct AppendCase {
    const char* name;
    QStringList list;
    QString text;
    QStringList expected;
};

// The text is trimmed and appended unless it is empty or already present, compared without letter
// case, including letters beyond ASCII.
TEST(AppendRecent, AppendsTrimmedNewEntriesOnly) {
    const QStringList list = {QStringLiteral("localhost"), QStringLiteral("/srv/Účty.fdb")};
    const std::vector<AppendCase> cases = {
        {"a new entry goes last", list, "db.example.com", list + QStringList{"db.example.com"}},
        {"blanks around are removed", list, "  db.example.com\t",
         list + QStringList{"db.example.com"}},
        {"blanks inside stay", list, " my host ", list + QStringList{"my host"}},
        {"an empty text adds nothing", list, "", list},
        {"blanks alone add nothing", list, " \t ", list},
        {"the same entry adds nothing", list, "localhost", list},
        {"other letter case adds nothing", list, "LocalHost", list},
        {"other letter case beyond ASCII adds nothing", list, QStringLiteral(" /SRV/účty.FDB "),
         list},
        {"an empty list takes the entry", {}, "x", {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList actual = c.list;
        AppendRecent(actual, c.text);
        EXPECT_EQ(actual, c.expected);
    }
}

}  // namespace
}  // namespace velloran::app

namespace velloran::app {
namespace {

// The last connection, the switches, the window's shape and the recent connections come back
// as saved; a file of an older version reads its databases as connections.
TEST(Settings, LastConnectionAndRecentConnectionsLoadBack) {
    QTemporaryDir dir;
    StoredSettings saved;
    saved.userName = QStringLiteral("ADMIN");
    saved.server = QStringLiteral("127.0.0.1/3058");
    saved.database = QStringLiteral("/data/Účty, 2024.fdb");
    saved.descriptionsFile = QStringLiteral("/data/účty.ini");
    saved.cssFile = QStringLiteral("/home/u/own.css");
    saved.includeDomains = true;
    saved.includeSources = true;
    // geometry and splitter are binary data with NUL bytes that must come back byte for byte.
    saved.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6);
    saved.splitter = QByteArray(1, '\0') + "rest";
    // Each entry is server, database, user and charset. The second has no server, a database path
    // with a comma and an equals sign, and a non-ASCII user.
    saved.connections = {{"srv", "/a.fdb", "ADMIN", "UTF8"}, {"", "/b,c=d.fdb", "Žluť", "NONE"}};
    const QString path = dir.filePath(QStringLiteral("v.ini"));
    Settings(path).SaveSet(saved);
    EXPECT_FALSE(ReadFile(path).contains("Žluť"));  // users are scrambled in the list too
    StoredSettings loaded;
    Settings(path).LoadSet(loaded);
    EXPECT_EQ(loaded.server, saved.server);
    EXPECT_EQ(loaded.database, saved.database);
    EXPECT_EQ(loaded.descriptionsFile, saved.descriptionsFile);
    EXPECT_EQ(loaded.cssFile, saved.cssFile);
    // includeIndices was left unset and must load as false while the other two switches load true.
    EXPECT_EQ(std::tuple(loaded.includeDomains, loaded.includeIndices, loaded.includeSources),
              std::tuple(true, false, true));
    EXPECT_EQ(loaded.geometry, saved.geometry);
    EXPECT_EQ(loaded.splitter, saved.splitter);
    EXPECT_EQ(loaded.connections, saved.connections);

    // An older-layout file has no connection list. Its MRU databases become connections, each with
    // server srv, the default user SYSDBA and the file's charset. DB2 comes first, so the higher
    // number is listed first.
    const QString older = dir.filePath(QStringLiteral("older.ini"));
    WriteFile(older, "[Software/" VELLORAN_COMPANY_NAME "/VLN/ZEZA]\nCharset=WIN1250\n"
                     "[Software/" VELLORAN_COMPANY_NAME "/VLN/ZEZA/MRU]\nServer1=srv\n"
                     "DB1=/first.fdb\nDB2=/second.fdb\n");
    StoredSettings migrated;
    Settings(older).LoadSet(migrated);
    const QList<RecentConnection> expected = {{"srv", "/second.fdb", "SYSDBA", "WIN1250"},
                                              {"srv", "/first.fdb", "SYSDBA", "WIN1250"}};
    EXPECT_EQ(migrated.connections, expected);
}

struct RememberCase {
    const char* name;
    QList<RecentConnection> list;
    RecentConnection entry;
    QList<RecentConnection> expected;
};

// RememberConnection trims the entry and ignores it when the database is blank. A case-insensitive
// match is replaced by the new spelling and moved first, while a different user makes a new entry.
// The list is capped at kMaxRecentConnections by dropping the last entry.
TEST(RememberConnection, PutsTheEntryFirstOnce) {
    const RecentConnection a{"srv", "/a.fdb", "SYSDBA", "UTF8"};
    const RecentConnection b{"", "/b.fdb", "SYSDBA", "NONE"};
    QList<RecentConnection> full;
    // Fills the list to exactly the limit, so adding a drops the last entry, the oldest; fullAfter
    // is that expected result.
    for (int i = 0; i < kMaxRecentConnections; ++i)
        full.append({"", QStringLiteral("/%1.fdb").arg(i), "U", "NONE"});
    QList<RecentConnection> fullAfter = full;
    fullAfter.removeLast();
    fullAfter.prepend(a);
    const std::vector<RememberCase> cases = {
        {"a new entry goes first", {a}, b, {b, a}},
        {"a known entry moves first", {a, b}, b, {b, a}},
        {"another letter case is the same entry, kept as now written", {a, b},
         {"SRV", "/A.fdb", "sysdba", "utf8"}, {{"SRV", "/A.fdb", "sysdba", "utf8"}, b}},
        {"another user is another entry", {a}, {"srv", "/a.fdb", "ADMIN", "UTF8"},
         {{"srv", "/a.fdb", "ADMIN", "UTF8"}, a}},
        {"blanks around go", {}, {" srv ", " /a.fdb\t", "SYSDBA ", "UTF8"}, {a}},
        {"no database, no entry", {a}, {"srv", "  ", "SYSDBA", "UTF8"}, {a}},
        {"the oldest goes beyond the limit", full, a, fullAfter},
    };
    for (const RememberCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<RecentConnection> list = c.list;
        RememberConnection(list, c.entry);
        EXPECT_EQ(list, c.expected);
    }
}

}  // namespace
}  // namespace velloran::app
