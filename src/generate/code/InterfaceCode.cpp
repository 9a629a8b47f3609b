#include "generate/code/InterfaceCode.h"

#include "catalog/Model.h"
#include "catalog/TypeRules.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

#include <QSet>
#include <QStringBuilder>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

// Free Pascal 3.2.2's reserved words in Delphi mode (each one refused by fpc -Mdelphi as a
// property name), with Delphi's "inline" and the visibility words that Delphi reserves
// inside class and interface declarations.
const char kReservedWords[] =
    "and array as asm automated begin bitpacked case class const constructor destructor "
    "dispinterface div do downto else end except exports file finalization finally for "
    "function goto if implementation in inherited initialization inline interface is label "
    "library mod nil not object of or otherwise packed private procedure program property "
    "protected public published raise record repeat resourcestring set shl shr string then "
    "threadvar to try type unit until uses var while with xor";

// Capital letters and their ASCII spelling, for the letters whose decomposition holds no
// ASCII letter (the others lose their accents only).
const char kTransliterations[] =
    // Latin
    "Æ=AE Ð=D Ø=O Þ=TH ß=SS Đ=D Ħ=H Ł=L Ŋ=NG Œ=OE Ŧ=T ẞ=SS "
    // Cyrillic, as ICAO Doc 9303 writes it in passports (the soft sign left out)
    "А=A Б=B В=V Г=G Д=D Е=E Ж=ZH З=Z И=I К=K Л=L М=M Н=N О=O П=P Р=R С=S Т=T У=U Ф=F "
    "Х=KH Ц=TS Ч=CH Ш=SH Щ=SHCH Ъ=IE Ы=Y Ь= Э=E Ю=IU Я=IA Ђ=D Є=IE Ѕ=DZ І=I Ј=J Љ=LJ Њ=NJ "
    "Ћ=C Џ=DZ Ґ=G "
    // Greek, as ICAO Doc 9303 writes it
    "Α=A Β=V Γ=G Δ=D Ε=E Ζ=Z Η=I Θ=TH Ι=I Κ=K Λ=L Μ=M Ν=N Ξ=X Ο=O Π=P Ρ=R Σ=S Τ=T Υ=Y Φ=F "
    "Χ=CH Ψ=PS Ω=O";

// Free Pascal refuses longer identifiers; room is left for "Get_" and a number.
constexpr int kMaxIdentifier = 240;

// The System types that start with "I" as an interface does, which an interface named
// alike would hide from the declarations after it.
const char* const kSystemTypes[] = {"IInterface", "IUnknown", "Integer", "Int64"};

bool IsAsciiIdentifierChar(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           c == U'_';
}

// A letter's ASCII spelling in its own letter case, or nullopt for a character that has none.
std::optional<QString> AsciiLetters(char32_t c) {
    static const QHash<char32_t, QString> kByCapital = [] {
        QHash<char32_t, QString> byCapital;
        for (const QString& pair : QString::fromUtf8(kTransliterations).split(QLatin1Char(' '))) {
            const QList<uint> chars = pair.toUcs4();
            byCapital.insert(chars.front(), pair.mid(pair.indexOf(QLatin1Char('=')) + 1));
        }
        return byCapital;
    }();
    const char32_t capital = QChar::toUpper(c);
    if (capital < 0x80 && IsAsciiIdentifierChar(capital))  // such as the dotless i
        return QString(QChar(QChar::isLower(c) ? QChar::toLower(capital) : capital));
    const auto found = kByCapital.constFind(capital);
    if (found == kByCapital.constEnd()) return std::nullopt;
    return QChar::isUpper(c) ? *found : found->toLower();
}

// What a character beyond ASCII becomes: its decomposition without the marks, each part
// spelled in ASCII, or "_" when no part has an ASCII spelling.
QString AsciiFor(char32_t c) {
    QString ascii;
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    for (const char32_t part : decomposed.toUcs4()) {
        if (QChar::isMark(part)) continue;
        if (part < 0x80) {
            ascii += IsAsciiIdentifierChar(part) ? QChar(part) : QLatin1Char('_');
        } else if (const std::optional<QString> letters = AsciiLetters(part)) {
            ascii += *letters;
        }
    }
    return ascii.isEmpty() && !QChar::isMark(c) ? QStringLiteral("_") : ascii;
}

// The name's characters spelled as PascalIdentifier spells them, nothing put before.
QString IdentifierChars(const QString& name) {
    QString id;
    id.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (c < 0x80)
            id += IsAsciiIdentifierChar(c) ? QChar(c) : QLatin1Char('_');
        else
            id += AsciiFor(c);
    }
    id.truncate(kMaxIdentifier);
    return id;
}

// Identifiers compared as Pascal compares them, ignoring letter case.
class TakenIdentifiers {
public:
    explicit TakenIdentifiers(QStringList prefixes) : m_prefixes(std::move(prefixes)) {}

    void take(const QString& identifier) { m_taken.insert(identifier.toUpper()); }

    // base, or base with the first "_N" (N from 2) whose names, with every prefix, are free;
    // these are taken then.
    QString claim(const QString& base) {
        QString id = base;
        for (int n = 2; !isFree(id); ++n) id = base % QLatin1Char('_') % QString::number(n);
        for (const QString& prefix : m_prefixes) take(prefix + id);
        return id;
    }

private:
    bool isFree(const QString& id) const {
        return std::none_of(m_prefixes.begin(), m_prefixes.end(), [&](const QString& prefix) {
            return m_taken.contains((prefix + id).toUpper());
        });
    }

    QStringList m_prefixes;
    QSet<QString> m_taken;
};

// Claims an identifier per base, in order: first the bases that are their names unchanged,
// then the others, so that a name that is an identifier already keeps it.
QStringList ClaimAll(TakenIdentifiers& taken, const QStringList& bases,
                     const std::vector<bool>& unchanged) {
    QStringList ids = bases;
    for (const bool keptFirst : {true, false}) {
        for (int i = 0; i < bases.size(); ++i) {
            if (unchanged[i] == keptFirst) ids[i] = taken.claim(bases[i]);
        }
    }
    return ids;
}

}  // namespace

QString PascalIdentifier(const QString& name) {
    const QString id = IdentifierChars(name);
    if (id.isEmpty() || id.front().isDigit()) return QLatin1Char('_') + id;
    return id;
}

bool IsPascalReservedWord(const QString& identifier) {
    static const QSet<QString> kWords = [] {
        const QStringList words = QString::fromLatin1(kReservedWords).split(QLatin1Char(' '));
        return QSet<QString>(words.begin(), words.end());
    }();
    return kWords.contains(identifier.toLower());
}

QStringList PascalMemberIdentifiers(const QStringList& columns) {
    TakenIdentifiers taken({QString(), QStringLiteral("Get_"), QStringLiteral("Set_")});
    QStringList bases;
    std::vector<bool> unchanged;
    for (const QString& column : columns) {
        bases << PascalIdentifier(column);
        unchanged.push_back(bases.back() == column);
    }
    return ClaimAll(taken, bases, unchanged);
}

QHash<QString, QString> InterfaceIdentifiers(const QStringList& tables) {
    TakenIdentifiers taken({QString()});
    for (const char* type : kSystemTypes) taken.take(QString::fromLatin1(type));
    QStringList bases;
    std::vector<bool> unchanged;
    for (const QString& table : tables) {
        bases << QLatin1Char('I') + IdentifierChars(table);
        unchanged.push_back(bases.back().mid(1) == table);
    }
    const QStringList ids = ClaimAll(taken, bases, unchanged);
    QHash<QString, QString> byTable;
    for (int i = 0; i < tables.size(); ++i) byTable.insert(tables[i], ids[i]);
    return byTable;
}

namespace {

// "&" before a reserved word, which makes it an identifier where it stands alone.
QString Escaped(const QString& identifier) {
    return IsPascalReservedWord(identifier) ? QLatin1Char('&') + identifier : identifier;
}

// The catalogue's name in a comment after a line whose identifier differs from it, quoted
// as SQL quotes it; kept on the line.
QString NameNote(const QString& identifier, const QString& name) {
    if (identifier == name) return QString();
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    for (QChar& c : quoted) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return QLatin1String(" // \"") % quoted % QLatin1Char('"');
}

void AddOpening(QStringList& code, const QString& databaseName, const QString& table,
                const QString& interfaceName) {
    code << FormatLine(QStringLiteral("  // *** %s.%s ***"), {databaseName, table});
    code << (QLatin1String("  ") % Escaped(interfaceName) % QLatin1String(" = interface") %
             NameNote(interfaceName.mid(1), table));
    code << FormatLine(QStringLiteral("  ['%s']"), {NewGUIDString()});
}

// Getter and setter into code, the property line into properties.
void AddColumn(QStringList& code, QStringList& properties, const QString& column, const QString& id,
               const QString& pascalType) {
    const QString note = NameNote(id, column);
    // Built whole rather than from patterns: a large run writes three per column.
    code << (QLatin1String("    function Get_") % id % QLatin1String(": ") % pascalType %
             QLatin1Char(';') % note);
    code << (QLatin1String("    procedure Set_") % id % QLatin1String("(const Value: ") %
             pascalType % QLatin1String(");") % note);
    properties << (QLatin1String("    property ") % Escaped(id) % QLatin1String(": ") % pascalType %
                   QLatin1String(" read Get_") % id % QLatin1String(" write Set_") % id %
                   QLatin1Char(';') % note);
}

}  // namespace

void RenderInterfaceCode(const RenderContext& ctx, const catalog::Object& object,
                         QStringList& lines) {
    if (object.kind() != catalog::Kind::Table) return;
    QString interfaceName = ctx.interfaceNames.value(object.shownName());
    if (interfaceName.isEmpty())
        interfaceName = InterfaceIdentifiers({object.shownName()})[object.shownName()];
    AddOpening(lines, DatabaseFileBase(ctx.options.databaseField), object.shownName(),
               interfaceName);
    const std::vector<catalog::Column>& columns = object.as<catalog::Relation>().columns;
    QStringList names;
    for (const catalog::Column& column : columns) names << column.facts.name;
    const QStringList ids = PascalMemberIdentifiers(names);
    QStringList properties;
    for (size_t i = 0; i < columns.size(); ++i) {
        AddColumn(lines, properties, names[int(i)], ids[int(i)],
                  PascalTypeOf(columns[i].facts.dataType));
    }
    lines << QString();
    lines << properties;
    lines << QStringLiteral("  end;");
    lines << QString();
}

}  // namespace velloran::generate
