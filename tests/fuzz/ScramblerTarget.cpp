#include "FuzzTargets.h"
#include "app/SimpleCrypt.h"
#include "common/Error.h"

namespace velloran::fuzz {

namespace {

using app::kCryptKeyMask;
using app::kCryptReservedUnit;
using app::kCryptSubstituteUnit;

// The units whose scrambling can give the substitute unit itself: those that differ from it
// in the key mask's bits alone. Only they may fail to read back.
bool NearSubstitute(QChar unit) {
    return (unit.unicode() | kCryptKeyMask) == (kCryptSubstituteUnit | kCryptKeyMask);
}

}  // namespace

// The scrambler never yields the reserved unit, keeps the length, and reads back every
// unit except one near the substitute that scrambled to the substitute, which reads back as
// the reserved unit XOR the same key bits. Texts over 256 units are refused.
int FuzzScrambler(const uint8_t* data, size_t size) {
    const QString text = TextFrom(data, size);
    const std::string detail = "input: " + Printable(text);

    FUZZ_CHECK(app::DecryptString(text).size() == text.size(), detail);
    if (text.size() > 256) {
        try {
            app::EncryptString(text);
            Fail("a text over 256 units is refused", detail);
        } catch (const velloran::Error& e) {
            FUZZ_CHECK(
                e.message() == QStringLiteral("Cannot encrypt string longer than 256 chars."),
                detail);
        }
        return 0;
    }

    const QString scrambled = app::EncryptString(text);
    const QString read = app::DecryptString(scrambled);
    const std::string all =
        detail + "\nscrambled: " + Printable(scrambled) + "\nread back: " + Printable(read);
    FUZZ_CHECK(scrambled.size() == text.size() && read.size() == text.size(), all);
    FUZZ_CHECK(!scrambled.contains(QChar(kCryptReservedUnit)), all);
    bool anyNear = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        anyNear = anyNear || NearSubstitute(text.at(i));
        if (read.at(i) == text.at(i)) continue;
        const char16_t keyBits = text.at(i).unicode() ^ kCryptSubstituteUnit;
        FUZZ_CHECK(NearSubstitute(text.at(i)) && scrambled.at(i) == QChar(kCryptSubstituteUnit) &&
                       read.at(i) == QChar(char16_t(kCryptReservedUnit ^ keyBits)),
                   all + "\nat unit " + std::to_string(i));
    }
    if (!anyNear) FUZZ_CHECK(read == text, all);
    return 0;
}

}  // namespace velloran::fuzz
