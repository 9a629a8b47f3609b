#include "app/SimpleCrypt.h"

#include "common/Error.h"

#include <cstdint>

namespace velloran::app {
namespace {

// The key sequence is a linear congruential generator (full period modulo 2^32 with this
// multiplier and addend) fed with every stored unit, so equal characters scramble differently.
// Carries only move upwards, so the units depend on the key's masked low bits alone.
constexpr uint32_t kStartKey = 0x9E3779B9u;
constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kAddend = 1013904223u;
constexpr qsizetype kMaxPlainLength = 256;

// Unsigned 32-bit arithmetic wraps modulo 2^32 by itself.
uint32_t NextKey(uint32_t key, char16_t storedUnit) {
    return (key + storedUnit) * kMultiplier + kAddend;
}

char16_t KeyBits(uint32_t key) {
    return static_cast<char16_t>(key & kCryptKeyMask);
}

}  // namespace

QString EncryptString(const QString& text) {
    if (text.size() > kMaxPlainLength)
        throw velloran::Error(QStringLiteral("Cannot encrypt string longer than 256 chars."));
    QString result(text.size(), Qt::Uninitialized);
    uint32_t key = kStartKey;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = static_cast<char16_t>(text.at(i).unicode() ^ KeyBits(key));
        if (unit == kCryptReservedUnit) unit = kCryptSubstituteUnit;
        result[i] = QChar(unit);
        key = NextKey(key, unit);
    }
    return result;
}

QString DecryptString(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    uint32_t key = kStartKey;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t stored = text.at(i).unicode();
        const char16_t unit = stored == kCryptSubstituteUnit ? kCryptReservedUnit : stored;
        result[i] = QChar(static_cast<char16_t>(unit ^ KeyBits(key)));
        key = NextKey(key, stored);
    }
    return result;
}

}  // namespace velloran::app
