#include "generate/TypeTexts.h"

#include "catalog/FieldTypes.h"
#include "catalog/Metadata.h"
#include "generate/HtmlFrame.h"

#include <QRegularExpression>

namespace velloran::generate {

QString ColumnTypeText(const catalog::ColumnRow& column) {
    switch (column.dataType) {
        case catalog::dtBCD:
        case catalog::dtFmtBCD:
            return FormatLine(QStringLiteral("%s(%d,%d)"),
                              {column.typeName, QString::number(column.precision),
                               QString::number(column.scale)});
        case catalog::dtAnsiString:
        case catalog::dtWideString:
        case catalog::dtByteString:
            return FormatLine(QStringLiteral("%s(%d)"),
                              {column.typeName, QString::number(column.length)});
        case catalog::dtMemo:
            return column.typeName + QStringLiteral(" (TEXT)");
        default:
            return column.typeName;
    }
}

QString DomainTypeText(const catalog::DomainRow& row) {
    using namespace catalog;
    if (!row.found) return QString();
    switch (row.fieldType) {
        case kFieldSmallint:
            return QStringLiteral("SMALLINT");
        case kFieldInteger:
            return QStringLiteral("INTEGER");
        case kFieldQuad:
            return QStringLiteral("QUAD");
        case kFieldFloat:
            return QStringLiteral("FLOAT");
        case kFieldDate:
            return QStringLiteral("DATE");
        case kFieldTime:
            return QStringLiteral("TIME");
        case kFieldChar:
            return FormatLine(QStringLiteral("CHAR(%d)"), {QString::number(row.fieldLength)});
        case kFieldInt64:
            return QStringLiteral("BIGINT");
        case kFieldBoolean:
            return QStringLiteral("BOOLEAN");
        case kFieldDecFloat16:
            return QStringLiteral("DECFLOAT(16)");
        case kFieldDecFloat34:
            return QStringLiteral("DECFLOAT(34)");
        // Like BIGINT, the storage type also of NUMERIC/DECIMAL domains of its range.
        case kFieldInt128:
            return QStringLiteral("INT128");
        case kFieldDouble:
            return QStringLiteral("DOUBLE PRECISION");
        case kFieldTimeTz:
            return QStringLiteral("TIME WITH TIME ZONE");
        case kFieldTimestampTz:
            return QStringLiteral("TIMESTAMP WITH TIME ZONE");
        case kFieldTimestamp:
            return QStringLiteral("TIMESTAMP");
        case kFieldVarchar:
            return FormatLine(QStringLiteral("VARCHAR(%d)"), {QString::number(row.fieldLength)});
        case kFieldCstring:
            return QStringLiteral("CSTRING");
        case kFieldBlobId:
            return QStringLiteral("BLOB_ID");
        case kFieldBlob:
            return FormatLine(QStringLiteral("BLOB SUB_TYPE %d"), {QString::number(row.subType)});
        default:
            return QString();
    }
}

QString StripKeyword(const QString& source, const QString& keyword) {
    QString text = source;
    const int at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at >= 0) text.remove(at, keyword.size());
    return TrimBlanks(text);
}

QString OneLine(const QString& source) {
    static const QRegularExpression kBreak(QStringLiteral("[ \t]*(\r\n|\r|\n)\\s*"));
    return TrimBlanks(QString(source).replace(kBreak, QStringLiteral(" ")));
}

QString IndexOrderAndState(bool descending, bool active) {
    QString text;
    if (descending) text += QLatin1String(" (descending)");
    if (!active) text += QLatin1String(" (inactive)");
    return text;
}

QString ParamKindText(int paramType) {
    switch (paramType) {
        case catalog::ptInput:
            return QStringLiteral("IN");
        case catalog::ptOutput:
            return QStringLiteral("OUT");
        case catalog::ptInputOutput:
            return QStringLiteral("IN/OUT");
        case catalog::ptResult:
            return QStringLiteral("RES");
        default:
            return QString();
    }
}

QString ParamTypeText(const catalog::ParamRow& param) {
    switch (param.dataType) {
        case catalog::dtBCD:
            return FormatLine(
                QStringLiteral("%s(%d,%d)"),
                {param.typeName, QString::number(param.precision), QString::number(param.scale)});
        case catalog::dtAnsiString:
        case catalog::dtWideString:
        case catalog::dtByteString:
            return FormatLine(QStringLiteral("%s(%d)"),
                              {param.typeName, QString::number(param.length)});
        case catalog::dtMemo:
            return param.typeName + QStringLiteral(" (TEXT)");
        default:
            return param.typeName;
    }
}

}  // namespace velloran::generate
