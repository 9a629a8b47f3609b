#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct RenderContext;

// DatabaseFileBase reduces a database field ("server:path", a path or an alias) to
// its file name without extension: the text after the last "\", "/" or ":", less
// the text from its last "." on. The interface code and the save commands name
// things after it.
QString DatabaseFileBase(const QString& databaseField);

// NewGUIDString: a fresh GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGUIDString();

// PascalTypeOf: the Pascal type of a column of the given data type ordinal.
QString PascalTypeOf(int dataType);

// PascalIdentifier: name spelled with what a Pascal identifier may hold (ASCII letters,
// digits and "_"): a letter beyond ASCII becomes ASCII letters (accents dropped; ß "ss",
// Æ "AE", Ø "O", ...; Cyrillic and Greek as ICAO Doc 9303 writes them), any other character
// "_", and "_" goes before a leading digit or stands for an empty name. Reserved words are
// kept: they are escaped where they stand alone (see IsPascalReservedWord).
QString PascalIdentifier(const QString& name);

// IsPascalReservedWord: whether identifier, in any letter case, is reserved in Free Pascal's
// Delphi mode or in Delphi, so that a declaration naming it alone needs "&" before it.
bool IsPascalReservedWord(const QString& identifier);

// PascalMemberIdentifiers: per column name, in order, the identifier X that its getter Get_X,
// setter Set_X and property X are named by. X is PascalIdentifier(name); ignoring letter
// case no two of the members are named alike: names that are identifiers already are served
// first, then the others, each in column order, and an X that is taken gets "_2", "_3", ...
QStringList PascalMemberIdentifiers(const QStringList& columns);

// InterfaceIdentifiers: per table, "I" followed by the table's PascalIdentifier (without the
// "_" before a leading digit), distinct ignoring letter case from each other and from the
// System types the declarations name, by the rule of PascalMemberIdentifiers.
QHash<QString, QString> InterfaceIdentifiers(const QStringList& tables);

// Writes a table's interface declaration, a getter, a setter and a property per column, the
// interface named by ctx.interfaceNames (else by the table's name alone); a line whose
// identifier is not the catalogue's name ends with that name in a comment. Nothing for the
// other kinds.
void RenderInterfaceCode(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

}  // namespace velloran::generate
