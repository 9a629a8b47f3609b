#pragma once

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

// Writes a table's interface declaration, a getter, a setter and a property per column;
// nothing for the other kinds.
void RenderInterfaceCode(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines);

}  // namespace velloran::generate
