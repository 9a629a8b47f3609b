#include "generate/code/InterfaceCode.h"

#include "catalog/Model.h"
#include "catalog/TypeRules.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

#include <QStringBuilder>
#include <QUuid>
#include <algorithm>

namespace velloran::generate {

QString DatabaseFileBase(const QString& databaseField) {
    int cut = -1;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, static_cast<int>(databaseField.lastIndexOf(separator)));
    QString name = databaseField.mid(cut + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name;
}

QString NewGUIDString() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString PascalTypeOf(int dataType) {
    using namespace catalog;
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

namespace {

void AddOpening(QStringList& code, const QString& databaseName, const QString& table) {
    code << FormatLine(QStringLiteral("  // *** %s.%s ***"), {databaseName, table});
    code << FormatLine(QStringLiteral("  I%s = interface"), {table});
    code << FormatLine(QStringLiteral("  ['%s']"), {NewGUIDString()});
}

// Getter and setter into code, the property line into properties.
void AddColumn(QStringList& code, QStringList& properties, const QString& column,
               const QString& pascalType) {
    // Built whole rather than from patterns: a large run writes three per column.
    code << (QLatin1String("    function Get_") % column % QLatin1String(": ") % pascalType %
             QLatin1Char(';'));
    code << (QLatin1String("    procedure Set_") % column % QLatin1String("(const Value: ") %
             pascalType % QLatin1String(");"));
    properties << (QLatin1String("    property ") % column % QLatin1String(": ") % pascalType %
                   QLatin1String(" read Get_") % column % QLatin1String(" write Set_") % column %
                   QLatin1Char(';'));
}

}  // namespace

void RenderInterfaceCode(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    if (object.kind() != catalog::Kind::Table) return;
    AddOpening(lines, DatabaseFileBase(ctx.options.databaseField), object.name);
    QStringList properties;
    for (const catalog::Column& column : object.as<catalog::Relation>().columns)
        AddColumn(lines, properties, column.facts.name, PascalTypeOf(column.facts.dataType));
    lines << QString();
    lines << properties;
    lines << QStringLiteral("  end;");
    lines << QString();
}

}  // namespace velloran::generate
