#pragma once

#include <QString>

namespace velloran::app {

// Scrambler parameters shared by both directions; stored credentials are readable only with
// these same values. Scrambling hides the text from a casual look, it is not encryption.

// Only the key's four lowest bits change a code unit, so only units 0x0000-0x000F can turn
// into the reserved unit and only 0xFDD0-0xFDDF can turn into the substitute.
inline constexpr char16_t kCryptKeyMask = 0x000F;
// A NUL cannot be held by a registry or INI string value, so the scrambled text never holds it.
inline constexpr char16_t kCryptReservedUnit = 0x0000;
// A noncharacter, like every unit that differs from it in the key mask's bits alone, so the
// one unit that does not read back (the one whose scrambling yields the substitute itself)
// never occurs in real text.
inline constexpr char16_t kCryptSubstituteUnit = 0xFDD0;

// EncryptString scrambles a text of at most 256 UTF-16 code units into one of the same length
// that never holds kCryptReservedUnit; throws velloran::Error for a longer text.
QString EncryptString(const QString& text);

// DecryptString unscrambles a text of any length made by EncryptString.
QString DecryptString(const QString& text);

}  // namespace velloran::app
