#include "app/SimpleCrypt.h"

#include "common/Error.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "QStringPrinter.h"

namespace velloran::app {
namespace {

// Units whose scrambling can yield the substitute itself and so may not read back.
bool NearSubstitute(char16_t unit) {
    return (unit | kCryptKeyMask) == (kCryptSubstituteUnit | kCryptKeyMask);
}

QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t u : units) text += QChar(u);
    return text;
}

struct CryptCase {
    const char* name;
    QString plain;
};

TEST(SimpleCrypt, ScramblesAndReadsBack) {
    const std::vector<CryptCase> cases = {
        {"empty text", QString()},
        {"default user", QStringLiteral("SYSDBA")},
        {"one repeated letter", QString(40, QLatin1Char('a'))},
        {"Czech", QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")},
        {"CJK and a surrogate pair", QStringLiteral("数据库密码 😀")},
        {"units that can scramble to the reserved unit",
         Units({0x0000, 0x0001, 0x0005, 0x000F, 0x0000, 0x0009})},
        {"lone surrogates", Units({0xD800, u'x', 0xDFFF, 0xDC00})},
        {"exactly 256 units", QString(256, QChar(0x017E))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString scrambled = EncryptString(c.plain);
        EXPECT_EQ(scrambled.size(), c.plain.size());
        EXPECT_FALSE(scrambled.contains(QChar(kCryptReservedUnit)));
        if (!c.plain.isEmpty()) {
            EXPECT_NE(scrambled, c.plain);
        }
        EXPECT_EQ(DecryptString(scrambled), c.plain);
    }
}

// Built unit by unit so that every unit scrambles to the reserved unit and is stored as the
// substitute: the key must go on with the stored unit on both sides.
TEST(SimpleCrypt, TextOfSubstitutesReadsBack) {
    QString plain;
    while (plain.size() < 256) {
        char16_t unit = 0;
        while (EncryptString(plain + QChar(unit)).back() != QChar(kCryptSubstituteUnit)) {
            ASSERT_LT(unit, kCryptKeyMask) << "no unit hits the reserved one at " << plain.size();
            ++unit;
        }
        plain += QChar(unit);
    }
    EXPECT_EQ(EncryptString(plain), QString(256, QChar(kCryptSubstituteUnit)));
    EXPECT_EQ(DecryptString(EncryptString(plain)), plain);
}

// Stored credentials must stay readable across versions: the parameters may not change.
TEST(SimpleCrypt, KeepsTheStoredFormat) {
    const QString plain = QStringLiteral("SYSDBA quartzfog Žluť");
    const QString stored = Units({0x005A, 0x005F, 0x0053, 0x0042, 0x0045, 0x004A, 0x0020,
                                  0x007E, 0x007D, 0x0061, 0x007E, 0x0075, 0x0077, 0x0065,
                                  0x0068, 0x0065, 0x002A, 0x017E, 0x0060, 0x007E, 0x0161});
    EXPECT_EQ(EncryptString(plain), stored);
    EXPECT_EQ(DecryptString(stored), plain);
}

TEST(SimpleCrypt, RefusesMoreThan256Units) {
    for (const qsizetype length : {257, 1000}) {
        SCOPED_TRACE(length);
        try {
            EncryptString(QString(length, QLatin1Char('x')));
            ADD_FAILURE() << "no error";
        } catch (const velloran::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot encrypt string longer than 256 chars."));
        }
    }
}

TEST(SimpleCrypt, UnscramblesTextsOfAnyLength) {
    const QString text(1000, QChar(0x4E2D));
    EXPECT_EQ(DecryptString(text).size(), 1000);
}

TEST(SimpleCrypt, RandomTextsReadBack) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> lengths(0, 256);
    std::uniform_int_distribution<int> units(0, 0xFFFF);
    for (int round = 0; round < 2000; ++round) {
        QString plain;
        const int length = lengths(random);
        while (plain.size() < length) {
            const auto unit = static_cast<char16_t>(units(random));
            if (!NearSubstitute(unit)) plain += QChar(unit);
        }
        const QString scrambled = EncryptString(plain);
        ASSERT_FALSE(scrambled.contains(QChar(kCryptReservedUnit))) << "round " << round;
        ASSERT_EQ(DecryptString(scrambled), plain) << "round " << round;
    }
}

// Of the units that differ from the substitute in the mask's bits alone, exactly one per
// position scrambles to the substitute; it reads back as the reserved unit XOR the same key
// bits. The units before it are not affected.
TEST(SimpleCrypt, OneUnitNearTheSubstituteDoesNotReadBack) {
    const std::vector<CryptCase> prefixes = {
        {"first position", QString()},
        {"after Latin text", QStringLiteral("SYSDBA")},
        {"after Czech text", QStringLiteral("žluťoučký")},
        {"last of 256 units", QString(255, QLatin1Char('q'))},
    };
    for (const auto& c : prefixes) {
        SCOPED_TRACE(c.name);
        int affected = 0;
        for (char16_t bits = 0; bits <= kCryptKeyMask; ++bits) {
            const auto unit = static_cast<char16_t>(kCryptSubstituteUnit ^ bits);
            const QString plain = c.plain + QChar(unit);
            const QString scrambled = EncryptString(plain);
            const QString read = DecryptString(scrambled);
            ASSERT_EQ(read.left(c.plain.size()), c.plain);
            if (scrambled.back() == QChar(kCryptSubstituteUnit)) {
                ++affected;
                EXPECT_EQ(read.back(), QChar(static_cast<char16_t>(kCryptReservedUnit ^ bits)));
            } else {
                EXPECT_EQ(read.back(), QChar(unit));
            }
        }
        EXPECT_EQ(affected, 1);
    }
}

}  // namespace
}  // namespace velloran::app
