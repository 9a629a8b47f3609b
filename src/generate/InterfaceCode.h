#pragma once

#include <QString>
#include <QStringList>

namespace velloran::generate {

// DatabaseFileBase reduces a database field ("server:path", a path or an alias) to
// its file name without extension: the text after the last "\", "/" or ":", less
// the text from its last "." on. The interface code and the save commands name
// things after it.
QString DatabaseFileBase(const QString& databaseField);

// NewGUIDString: a fresh GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGUIDString();

// PascalTypeOf: the Pascal type of a column of the given data type ordinal.
QString PascalTypeOf(int dataType);

// The interface declaration of one table, written in three steps around its columns.
// Opening: the comment, interface and GUID lines.
void AddInterfaceOpening(QStringList& code, const QString& databaseName, const QString& table);
// Column: getter and setter into code, the property line into pl.
void AddInterfaceColumn(QStringList& code, QStringList& pl, const QString& column,
                        const QString& pascalType);
// Closing: an empty line, the properties, the end line and an empty line.
void AddInterfaceClosing(QStringList& code, const QStringList& pl);

}  // namespace velloran::generate
