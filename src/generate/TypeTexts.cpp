/*
 * Spells stored Firebird column, domain and parameter types as declared SQL text. DeclaredType
 * looks the field type code up in kTypeSpellings, lets BaseText add the digits, length or sub type
 * that the entry's Shape calls for, then appends array bounds and, for columns only, the COMPUTED
 * BY source or an identity clause with its sequence options. CharacterSetText supplies the
 * CHARACTER SET and COLLATE clauses separately, and only for character and text blob types. The
 * remaining functions turn keywords, sources, index states and parameter kinds into the short
 * texts that the pages show.
 */
#include "generate/TypeTexts.h"

#include "catalog/FieldTypes.h"
#include "catalog/Metadata.h"
#include "generate/HtmlFrame.h"

#include <QRegularExpression>
#include <QStringList>

namespace velloran::generate {

namespace {

using namespace catalog;

// How the digits, length or sub type of a stored type are spelled after its name.
enum class Shape {
    Plain,   // the name alone
    Exact,   // NUMERIC(p, s)/DECIMAL(p, s) by sub type or scale, else the name
    Scaled,  // NUMERIC(p, s) when scaled (dialect 1 keeps NUMERIC in a double), else the name
    Chars,   // the name and the length in characters; BINARY/VARBINARY on Firebird 4
    Blob,    // BLOB SUB_TYPE TEXT or BLOB SUB_TYPE n
};

// One table entry: the code it matches, the keyword, how sizes are spelled, and the alternative
// names used by exact and binary types.
struct TypeSpelling {
    int fieldType;
    const char* name;
    Shape shape;
    int defaultPrecision;    // for an exact type whose RDB$FIELD_PRECISION is null
    const char* binaryName;  // Chars declared BINARY/VARBINARY (Firebird 4 and later)
};

// Stored type codes as Firebird's isql -x spells the declared types.
constexpr TypeSpelling kTypeSpellings[] = {
    {kFieldSmallint, "SMALLINT", Shape::Exact, 4, nullptr},
    {kFieldInteger, "INTEGER", Shape::Exact, 9, nullptr},
    {kFieldInt64, "BIGINT", Shape::Exact, 18, nullptr},
    {kFieldInt128, "INT128", Shape::Exact, 38, nullptr},
    {kFieldQuad, "QUAD", Shape::Exact, 18, nullptr},
    {kFieldFloat, "FLOAT", Shape::Plain, 0, nullptr},
    {kFieldDFloat, "DOUBLE PRECISION", Shape::Scaled, 15, nullptr},
    {kFieldDouble, "DOUBLE PRECISION", Shape::Scaled, 15, nullptr},
    {kFieldDecFloat16, "DECFLOAT(16)", Shape::Plain, 0, nullptr},
    {kFieldDecFloat34, "DECFLOAT(34)", Shape::Plain, 0, nullptr},
    {kFieldDate, "DATE", Shape::Plain, 0, nullptr},
    {kFieldTime, "TIME", Shape::Plain, 0, nullptr},
    {kFieldTimestamp, "TIMESTAMP", Shape::Plain, 0, nullptr},
    {kFieldTimeTz, "TIME WITH TIME ZONE", Shape::Plain, 0, nullptr},
    {kFieldTimestampTz, "TIMESTAMP WITH TIME ZONE", Shape::Plain, 0, nullptr},
    {kFieldBoolean, "BOOLEAN", Shape::Plain, 0, nullptr},
    {kFieldBooleanInterBase, "BOOLEAN", Shape::Plain, 0, nullptr},
    {kFieldChar, "CHAR", Shape::Chars, 0, "BINARY"},
    {kFieldVarchar, "VARCHAR", Shape::Chars, 0, "VARBINARY"},
    {kFieldCstring, "CSTRING", Shape::Chars, 0, nullptr},
    {kFieldBlob, "BLOB", Shape::Blob, 0, nullptr},
    {kFieldBlobId, "BLOB_ID", Shape::Plain, 0, nullptr},
};

// A string is treated as binary only when its character set id equals this value, in addition to
// the conditions in IsBinaryString.
constexpr int kOctetsCharsetId = 1;
// The sub type of an OCTETS string declared BINARY or VARBINARY; CHAR(n) CHARACTER SET OCTETS
// has 0.
constexpr int kSubTypeBinaryString = 1;

// Linear search that returns the first entry with a matching code. An unknown code gives nullptr,
// which makes DeclaredType and CharacterSetText return empty strings.
const TypeSpelling* SpellingOf(int fieldType) {
    for (const TypeSpelling& spelling : kTypeSpellings)
        if (spelling.fieldType == fieldType) return &spelling;
    return nullptr;
}

// Scale is stored as a negative number and shown negated. An INTEGER with null precision and scale
// -2 gives "NUMERIC(9, 2)" through its default precision of 9.
QString ExactText(const char* name, const TypeFacts& type, int defaultPrecision) {
    const int precision = type.precision > 0 ? type.precision : defaultPrecision;
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(name)).arg(precision).arg(-type.scale);
}

// All four conditions must hold, so an OCTETS CHAR with sub type 0 is still spelled CHAR.
bool IsBinaryString(const TypeSpelling& spelling, const TypeFacts& type) {
    return spelling.binaryName && type.binaryTypes && type.charsetId == kOctetsCharsetId &&
           type.subType == kSubTypeBinaryString;
}

// The type's name with its digits, length or sub type.
QString BaseText(const TypeSpelling& spelling, const TypeFacts& type) {
    const QLatin1String name(spelling.name);
    switch (spelling.shape) {
        case Shape::Plain:
            return name;
        case Shape::Exact:
            // DECIMAL is tested first. NUMERIC is used for the numeric sub type or for any
            // negative scale, and an unscaled integer keeps its plain name.
            if (type.subType == kSubTypeDecimal)
                return ExactText("DECIMAL", type, spelling.defaultPrecision);
            if (type.subType == kSubTypeNumeric || type.scale < 0)
                return ExactText("NUMERIC", type, spelling.defaultPrecision);
            return name;
        case Shape::Scaled:
            // A DOUBLE PRECISION with scale -2 reads as NUMERIC(15, 2).
            return type.scale < 0 ? ExactText("NUMERIC", type, spelling.defaultPrecision) : name;
        case Shape::Chars: {
            // The length in characters is preferred; when it is not positive, the stored length is
            // used.
            const int length = type.charLength > 0 ? type.charLength : type.length;
            const bool binary = IsBinaryString(spelling, type);
            return QStringLiteral("%1(%2)")
                .arg(binary ? QLatin1String(spelling.binaryName) : name)
                .arg(length);
        }
        case Shape::Blob:
            // The text sub type gets its keyword, and any other sub type is shown as a number, for
            // example BLOB SUB_TYPE 0.
            return type.subType == kSubTypeText
                       ? QStringLiteral("BLOB SUB_TYPE TEXT")
                       : QStringLiteral("BLOB SUB_TYPE %1").arg(type.subType);
    }
    // Reached only if shape holds a value outside the listed enumerators.
    return name;
}

QString BoundsText(const std::vector<ArrayBounds>& dimensions) {
    QStringList bounds;
    for (const ArrayBounds& b : dimensions)
        bounds << (b.lower == 1 ? QString::number(b.upper)
                                : QStringLiteral("%1:%2").arg(b.lower).arg(b.upper));
    return QLatin1Char('[') + bounds.join(QLatin1String(", ")) + QLatin1Char(']');
}

bool HasCharacterSet(const TypeSpelling& spelling, const TypeFacts& type) {
    // Character types always take a character set clause; among blobs, only the text sub type
    // does.
    if (spelling.shape == Shape::Chars) return true;
    return spelling.shape == Shape::Blob && type.subType == kSubTypeText;
}

}  // namespace

QString SqlSecurityText(const std::optional<bool>& definer) {
    // An unset flag gives an empty string, so no SQL SECURITY clause is shown.
    if (!definer) return QString();
    return *definer ? QStringLiteral("DEFINER") : QStringLiteral("INVOKER");
}

QString SequenceOptions(const catalog::SequenceSteps& steps) {
    // Unset values count as the defaults 0 and 1. Start 100 with increment 1 gives "START WITH
    // 100", and the defaults alone give an empty string.
    const qint64 start = steps.start.value_or(0);
    const qint64 increment = steps.increment.value_or(1);
    if (start == 0 && increment == 1) return QString();
    QStringList options;
    if (start != 0) options << QStringLiteral("START WITH %1").arg(start);
    if (increment != 1) options << QStringLiteral("INCREMENT %1").arg(increment);
    return options.join(QLatin1Char(' '));
}

QString DeclaredType(const TypeFacts& type, TypeUse use) {
    const TypeSpelling* spelling = SpellingOf(type.fieldType);
    if (!spelling) return QString();
    QString text = BaseText(*spelling, type);
    // Diagrams take the base text alone, without spaces after commas, so NUMERIC(9, 2) becomes
    // NUMERIC(9,2); no bounds or clauses are added.
    if (use == TypeUse::Diagram) return text.replace(QLatin1String(", "), QLatin1String(","));
    if (!type.dimensions.empty()) text += BoundsText(type.dimensions);
    // A computed column returns here, so it never gets an identity clause.
    if (use == TypeUse::Column && type.computedSource)
        return text + QLatin1String(" COMPUTED BY ") + *type.computedSource;
    // Values at or above kIdentityByDefault read as BY DEFAULT and kIdentityAlways reads as
    // ALWAYS; any other value, or any use other than Column, returns the text unchanged.
    if (use == TypeUse::Column && type.identityType >= kIdentityByDefault)
        text += QLatin1String(" GENERATED BY DEFAULT AS IDENTITY");
    else if (use == TypeUse::Column && type.identityType == kIdentityAlways)
        text += QLatin1String(" GENERATED ALWAYS AS IDENTITY");
    else
        return text;
    const QString options = SequenceOptions({type.identityStart, type.identityIncrement});
    // Options follow in parentheses only when they differ from the defaults, for example "
    // GENERATED BY DEFAULT AS IDENTITY (START WITH 100)".
    return options.isEmpty() ? text : text + QLatin1String(" (") + options + QLatin1Char(')');
}

QString CharacterSetText(const TypeFacts& type) {
    const TypeSpelling* spelling = SpellingOf(type.fieldType);
    // Non-character types, binary strings and computed columns take no clauses at all.
    if (!spelling || !HasCharacterSet(*spelling, type) || IsBinaryString(*spelling, type) ||
        type.computedSource)
        return QString();
    QStringList clauses;
    // The character set is left out when it is flagged as the database's own; a collation is shown
    // whenever one is named.
    if (!type.charsetName.isEmpty() && !type.databaseCharset)
        clauses << QLatin1String("CHARACTER SET ") + type.charsetName;
    if (!type.collationName.isEmpty()) clauses << QLatin1String("COLLATE ") + type.collationName;
    return clauses.join(QLatin1Char(' '));
}

QString ColumnTypeText(const ColumnRow& column) {
    return DeclaredType(column.type, TypeUse::Column);
}

QString DomainTypeText(const DomainRow& row) {
    // A domain row that was not found gives an empty string.
    return row.found ? DeclaredType(row.type, TypeUse::Domain) : QString();
}

QString StripKeyword(const QString& source, const QString& keyword) {
    QString text = source;
    // The first case-insensitive occurrence is removed wherever it stands, so "default 0" with
    // keyword DEFAULT gives "0".
    const int at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at >= 0) text.remove(at, keyword.size());
    return TrimBlanks(text);
}

QString OneLine(const QString& source) {
    // Blanks and tabs before a break and any whitespace after it collapse into one blank, so "a
    // \r\n   b" becomes "a b".
    static const QRegularExpression kBreak(QStringLiteral("[ \t]*(\r\n|\r|\n)\\s*"));
    return TrimBlanks(QString(source).replace(kBreak, QStringLiteral(" ")));
}

QString IndexOrderAndState(bool descending, bool active) {
    QString text;
    // Both notes can apply at once: " (descending) (inactive)".
    if (descending) text += QLatin1String(" (descending)");
    if (!active) text += QLatin1String(" (inactive)");
    return text;
}

QString ParamKindText(int paramType) {
    switch (paramType) {
        case ptInput:
            return QStringLiteral("IN");
        case ptOutput:
            return QStringLiteral("OUT");
        case ptInputOutput:
            return QStringLiteral("IN/OUT");
        case ptResult:
            return QStringLiteral("RES");
        default:
            // Any unlisted kind gives an empty string.
            return QString();
    }
}

QString ParamTypeText(const ParamRow& param) {
    return DeclaredType(param.type, TypeUse::Parameter);
}

}  // namespace velloran::generate
