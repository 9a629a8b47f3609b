#pragma once

#include <QString>

namespace velloran::descriptions {

// The descriptions file's section of the database itself: its "_Description" is the
// database's comment, and a key "@NAME" holds the description of the index NAME. Firebird
// takes almost any character in a quoted name, so the section is told apart by its length:
// no object's name has more than 63 characters, and it holds neither "." nor the word
// FUNCTION that the sections of routines have. Its keys cannot clash either: the reserved
// keys start with "_", every index key with "@".
inline const QString kDatabaseSection =
    QStringLiteral("DATABASE: the database itself and its indices (no object can bear this name)");

// The key of an index's description in kDatabaseSection; an index of a Firebird 6 schema is
// named SCHEMA.NAME, as its schema's own.
inline QString IndexKey(const QString& index) {
    return QLatin1Char('@') + index;
}

}  // namespace velloran::descriptions
