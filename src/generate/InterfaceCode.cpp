/*
 * Helpers for writing Pascal interface declarations of tables: a base name taken from the database
 * field, a map from data type ordinals to Pascal types, and three writers that must be called in
 * order, opening once, column once for each column, closing once. Between those calls the property
 * lines collect in pl. Closing writes them after every getter and setter, so all the properties
 * come at the end of the interface.
 */
#include "generate/InterfaceCode.h"

#include "catalog/TypeRules.h"
#include "generate/HtmlFrame.h"

#include <QStringBuilder>
#include <QUuid>
#include <algorithm>

namespace velloran::generate {

QString DatabaseFileBase(const QString& databaseField) {
    // cut starts at -1, so with no separator mid(0) keeps the whole field. For
    // "srv:C:\db\Main.fdb" the last separator is the "\" before "Main.fdb", and the result is
    // "Main".
    int cut = -1;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, static_cast<int>(databaseField.lastIndexOf(separator)));
    QString name = databaseField.mid(cut + 1);
    // Only the last dot is cut: "a.b.fdb" gives "a.b", and ".fdb" gives an empty name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name;
}

QString NewGUIDString() {
    // Each call makes a new random UUID; WithBraces and toUpper give the braced upper-case form.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString PascalTypeOf(int dataType) {
    using namespace catalog;
    // Several ordinals share one Pascal type: the unsigned 32- and 64-bit types map to Integer and
    // Int64, and every decimal and money type maps to double. Any ordinal not listed becomes
    // Variant.
    switch (dataType) {
        case dtSByte:
            return QStringLiteral("ShortInt");
        case dtInt16:
            return QStringLiteral("SmallInt");
        case dtInt32:
        case dtUInt32:
            return QStringLiteral("Integer");
        case dtInt64:
        case dtUInt64:
            return QStringLiteral("Int64");
        case dtByte:
            return QStringLiteral("Byte");
        case dtUInt16:
            return QStringLiteral("Word");
        case dtSingle:
            return QStringLiteral("single");
        case dtDouble:
        case dtExtended:
        case dtCurrency:
        case dtBCD:
        case dtFmtBCD:
            return QStringLiteral("double");
        case dtDateTime:
        case dtTime:
        case dtDate:
        case dtDateTimeStamp:
            return QStringLiteral("TDateTime");
        case dtAnsiString:
        case dtWideString:
        case dtByteString:
        case dtMemo:
        case dtWideMemo:
            return QStringLiteral("string");
        case dtBlob:
            return QStringLiteral("TBytes");
        case dtBoolean:
            return QStringLiteral("Boolean");
        default:
            return QStringLiteral("Variant");
    }
}

void AddInterfaceOpening(QStringList& code, const QString& databaseName, const QString& table) {
    code << FormatLine(QStringLiteral("  // *** %s.%s ***"), {databaseName, table});
    code << FormatLine(QStringLiteral("  I%s = interface"), {table});
    // A fresh GUID on every call, so the code for the same table differs from one run to the next.
    code << FormatLine(QStringLiteral("  ['%s']"), {NewGUIDString()});
}

void AddInterfaceColumn(QStringList& code, QStringList& pl, const QString& column,
                        const QString& pascalType) {
    // Built whole rather than from patterns: a large run writes three per column.
    code << (QLatin1String("    function Get_") % column % QLatin1String(": ") % pascalType %
             QLatin1Char(';'));
    code << (QLatin1String("    procedure Set_") % column % QLatin1String("(const Value: ") %
             pascalType % QLatin1String(");"));
    // The property line goes to pl rather than code and names the Get_ and Set_ methods written
    // just above.
    pl << (QLatin1String("    property ") % column % QLatin1String(": ") % pascalType %
           QLatin1String(" read Get_") % column % QLatin1String(" write Set_") % column %
           QLatin1Char(';'));
}

void AddInterfaceClosing(QStringList& code, const QStringList& pl) {
    // The empty line separates the getter and setter lines from the property block that follows.
    code << QString();
    code << pl;
    code << QStringLiteral("  end;");
    code << QString();
}

}  // namespace velloran::generate
