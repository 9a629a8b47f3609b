/*
 * Checks the Pascal interface text that generation writes for a table, and the helpers behind it,
 * using a DocFixture catalog instead of a database. Each test either fills column rows and runs
 * generate::DocumentObject, or calls one naming or typing helper directly. The expected code is a
 * heading comment, the interface line, a GUID line at index 2, a getter and setter per column, a
 * blank line, a property per column, the end line and an empty line. Tests drop index 2 before
 * comparing because a new GUID is written on every run.
 */
#include "TestSupport.h"
#include "generate/GenerationRun.h"
#include "generate/code/InterfaceCode.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace velloran::testing {
namespace {

// Builds a nullable column row whose type is named by typeName, with length as its only nonzero
// size, so Column("NAME", "VARCHAR", dtAnsiString, 30) gives a VARCHAR of 30; dataType is what the
// Pascal type is chosen from.
catalog::ColumnRow Column(const char* name, const char* typeName, int dataType, int length = 0) {
    catalog::ColumnRow row;
    row.name = QString::fromUtf8(name);
    row.type = TypeNamed(QString::fromUtf8(typeName), 0, 0, length);
    row.dataType = dataType;
    row.attributes = catalog::caAllowNull;
    return row;
}

// A GUID in registry form: braces around groups of 8, 4, 4, 4 and 12 uppercase hex digits, 38
// characters in all.
const QRegularExpression kGuid(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

TEST(InterfaceCode, DeclarationOfTwoColumns) {
    DocFixture f;
    f.databaseField = QStringLiteral("C:\\Data\\Shop.fdb");
    f.catalog.columns[QStringLiteral("CUSTOMER")] = {
        Column("ID", "INTEGER", catalog::dtInt32),
        Column("NAME", "VARCHAR", catalog::dtAnsiString, 30)};
    generate::Outputs out;
    // Shop in the expected heading comes from the database field, with the folder and the .fdb
    // extension cut off.
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("CUSTOMER"), out);

    // Eleven fixed lines plus the GUID: heading, interface line, GUID, two getter and setter
    // pairs, a blank, two properties, end and a trailing empty line.
    ASSERT_EQ(out.code.size(), 12);
    const QString guidLine = out.code[2];
    ASSERT_TRUE(guidLine.startsWith(QStringLiteral("  ['")) &&
                guidLine.endsWith(QStringLiteral("']")));
    // mid(4, size - 6) drops the four characters "  ['" in front and the two characters "']"
    // behind, leaving only the braced GUID for the pattern.
    EXPECT_TRUE(kGuid.match(guidLine.mid(4, guidLine.size() - 6)).hasMatch())
        << guidLine.toStdString();
    // The GUID line is removed from a copy so every other line can be compared exactly.
    QStringList rest = out.code;
    rest.removeAt(2);
    EXPECT_TRUE(SameLines(
        rest,
        Lines({"  // *** Shop.CUSTOMER ***", "  ICUSTOMER = interface",
               "    function Get_ID: Integer;", "    procedure Set_ID(const Value: Integer);",
               "    function Get_NAME: string;", "    procedure Set_NAME(const Value: string);", "",
               "    property ID: Integer read Get_ID write Set_ID;",
               "    property NAME: string read Get_NAME write Set_NAME;", "  end;", ""})));
}

TEST(InterfaceCode, GuidsAreFreshAndInRegistryForm) {
    const QString first = generate::NewGUIDString();
    const QString second = generate::NewGUIDString();
    // 36 characters of hex digits and dashes plus the two braces.
    EXPECT_EQ(first.size(), 38);
    EXPECT_TRUE(kGuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(kGuid.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);

    // Two runs over one table write two different GUIDs.
    DocFixture f;
    generate::Outputs one;
    generate::Outputs two;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), one);
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), two);
    // QStringList::value gives an empty string past the end, so if neither run wrote a line at
    // index 2 the values would be equal and the check would fail.
    EXPECT_NE(one.code.value(2), two.code.value(2));
}

TEST(InterfaceCode, DatabaseFileBase) {
    struct Case {
        const char* name;
        QString field;
        QString expected;
    };
    // The expected bases require a server prefix, the folder in Windows or Unix form, and only the
    // last extension to be removed, while a bare alias passes through and an empty field stays
    // empty.
    const std::vector<Case> cases = {
        {"windows path", "C:\\Data\\Shop.fdb", "Shop"},
        {"server and windows path", "server:C:\\Data\\Shop.fdb", "Shop"},
        {"unix path", "/data/shop.fdb", "shop"},
        {"server and unix path", "localhost:/var/db/employee.fdb", "employee"},
        {"alias", "employee", "employee"},
        {"server and alias", "db.example.com:sales", "sales"},
        {"only the last extension goes", "/data/shop.2024.fdb", "shop.2024"},
        {"dot in a folder name only", "/data.d/shop", "shop"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags each failure with the case name, since one loop runs every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::DatabaseFileBase(c.field), c.expected);
    }
}

TEST(InterfaceCode, PascalTypes) {
    struct Case {
        int dataType;
        const char* expected;
    };
    // Several codes share one Pascal type: unsigned 32 and 64 bit reuse Integer and Int64,
    // currency and both BCD kinds give double, date, timestamp and time give TDateTime, and the
    // string and memo kinds give string. The last group expects codes with no mapping of their
    // own, including the raw numbers 20, 22 and 29, to fall to Variant.
    const std::vector<Case> cases = {
        {catalog::dtInt16, "SmallInt"},
        {catalog::dtInt32, "Integer"},
        {catalog::dtUInt32, "Integer"},
        {catalog::dtInt64, "Int64"},
        {catalog::dtUInt64, "Int64"},
        {catalog::dtSByte, "ShortInt"},
        {catalog::dtByte, "Byte"},
        {catalog::dtUInt16, "Word"},
        {catalog::dtSingle, "single"},
        {catalog::dtCurrency, "double"},
        {catalog::dtBCD, "double"},
        {catalog::dtFmtBCD, "double"},
        {catalog::dtDate, "TDateTime"},
        {catalog::dtDateTimeStamp, "TDateTime"},
        {catalog::dtTime, "TDateTime"},
        {catalog::dtAnsiString, "string"},
        {catalog::dtByteString, "string"},
        {catalog::dtMemo, "string"},
        {catalog::dtBlob, "TBytes"},
        // Types without a row of their own get a type of their own, never the previous column's.
        {catalog::dtBoolean, "Boolean"},
        {catalog::dtWideMemo, "string"},
        {catalog::dtUnknown, "Variant"},
        {20, "Variant"},
        {22, "Variant"},
        {29, "Variant"},
        {catalog::dtObject, "Variant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        EXPECT_EQ(generate::PascalTypeOf(c.dataType), QString::fromUtf8(c.expected));
    }
}

TEST(InterfaceCode, TypeIsNotCarriedOverFromThePreviousColumn) {
    DocFixture f;
    f.catalog.columns[QStringLiteral("T")] = {Column("WHEN", "TIMESTAMP", catalog::dtDateTimeStamp),
                                              Column("FLAG", "BOOLEAN", catalog::dtBoolean)};
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), out);
    // Index 5 is the FLAG getter: 0 is the heading, 1 the interface line, 2 the GUID, 3 and 4 the
    // WHEN getter and setter. A timestamp column just before must not leave TDateTime on the
    // Boolean one.
    EXPECT_EQ(out.code.value(5), QStringLiteral("    function Get_FLAG: Boolean;"));
}

TEST(InterfaceCode, PascalIdentifiers) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Each character that cannot stand in an identifier becomes one underscore, a leading digit
    // gets an underscore in front, and an empty name becomes a lone underscore. Marked Latin
    // letters, ligatures, Cyrillic and Greek are spelled in ASCII, such as ß as ss and Щ as SHCH,
    // while characters with no spelling, like the two Chinese ones, give one underscore each. The
    // emoji takes two UTF-16 units yet yields a single underscore.
    const std::vector<Case> cases = {
        {"ID", "ID"},
        {"lower Case", "lower_Case"},
        {"UNIT", "UNIT"},  // escaped where it stands alone
        {"A B", "A_B"},
        {"A$B", "A_B"},
        {"TMP$PERF_LOG", "TMP_PERF_LOG"},
        {"col;semi", "col_semi"},
        {"x\"y", "x_y"},
        {"1ST", "_1ST"},
        {"", "_"},
        {"Größe", "Grosse"},
        {"Účty a žlutý kůň", "Ucty_a_zluty_kun"},
        {"Æsir Łódź Øre ıi", "AEsir_Lodz_Ore_ii"},
        {"ﬁle", "file"},
        {"Клиенты", "Klienty"},
        {"ЩУКА Объём", "SHCHUKA_Obieem"},
        {"Σοφία", "Sofia"},
        {"中文", "__"},
        {"😀X", "_X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::PascalIdentifier(QString::fromUtf8(c.name)), c.expected);
    }
}

TEST(InterfaceCode, ReservedWords) {
    struct Case {
        const char* word;
        bool reserved;
    };
    // Reserved words are matched without regard to letter case and only as whole words, so UNITS
    // and Get_UNIT are ordinary, and an empty string is not reserved.
    const std::vector<Case> cases = {
        {"UNIT", true},
        {"unit", true},
        {"Begin", true},
        {"BITPACKED", true},
        {"OTHERWISE", true},
        {"INLINE", true},
        {"PUBLISHED", true},
        {"XOR", true},
        // Directives and predefined names are identifiers in a declaration.
        {"READ", false},
        {"WRITE", false},
        {"INDEX", false},
        {"DEFAULT", false},
        {"OPERATOR", false},
        {"ON", false},
        {"OUT", false},
        {"SELF", false},
        {"Get_UNIT", false},
        {"UNITS", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(generate::IsPascalReservedWord(QString::fromUtf8(c.word)), c.reserved);
    }
}

// Identifiers that Pascal would take for one, ignoring letter case, are made distinct.
TEST(InterfaceCode, DistinctIdentifiers) {
    // Each case runs one list of names through both member naming and interface naming, where two
    // names clash if they match ignoring letter case.
    struct Case {
        const char* name;
        QStringList names;
        QStringList members;     // as columns of one table
        QStringList interfaces;  // as tables of one run
    };
    // A name that already is an identifier keeps it, and names changed to reach it take _2, _3 in
    // list order, as A$B and A B do against A_B. Among identifiers the first keeps its spelling,
    // so a stays and A becomes A_2; in the next case a takes a_2 before the name A_2 is reached,
    // so that one moves on to A_2_2.
    const std::vector<Case> cases = {
        {"distinct", {"ID", "NAME"}, {"ID", "NAME"}, {"IID", "INAME"}},
        {"an identifier already keeps it", {"A B", "A_B"}, {"A_B_2", "A_B"}, {"IA_B_2", "IA_B"}},
        {"three for one",
         {"A$B", "A B", "A_B"},
         {"A_B_2", "A_B_3", "A_B"},
         {"IA_B_2", "IA_B_3", "IA_B"}},
        {"letter case", {"a", "A"}, {"a", "A_2"}, {"Ia", "IA_2"}},
        {"the next number is free",
         {"A", "a", "A_2"},
         {"A", "a_2", "A_2_2"},
         {"IA", "Ia_2", "IA_2_2"}},
        {"a getter's name", {"A", "GET_A"}, {"A", "GET_A_2"}, {"IA", "IGET_A"}},
        {"a setter's name, first", {"set_a", "A"}, {"set_a", "A_2"}, {"Iset_a", "IA"}},
        {"a leading digit", {"1ST", "_1ST"}, {"_1ST_2", "_1ST"}, {"I1ST", "I_1ST"}},
        {"System types",
         {"NTEGER", "NT64", "UNKNOWN"},
         {"NTEGER", "NT64", "UNKNOWN"},
         {"INTEGER_2", "INT64_2", "IUNKNOWN_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Members must also avoid the Get_ and Set_ methods of the others, so GET_A clashes with
        // A's getter and A, after set_a, with set_a; a leading digit is kept out by an underscore,
        // giving _1ST_2 against _1ST.
        EXPECT_EQ(generate::PascalMemberIdentifiers(c.names), c.members);
        const QHash<QString, QString> interfaces = generate::InterfaceIdentifiers(c.names);
        for (int i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(interfaces.value(c.names[i]), c.interfaces[i]) << c.names[i].toStdString();
    }
}

TEST(InterfaceCode, NamesThatAreNoIdentifiers) {
    DocFixture f;
    // The space turns this table into ORDER_ITEMS, so its interface name IORDER_ITEMS is contested
    // by the table documented next.
    const QString table = QStringLiteral("ORDER ITEMS");
    f.catalog.columns[table] = {Column("UNIT", "VARCHAR", catalog::dtAnsiString, 10),
                                Column("BEGIN", "INTEGER", catalog::dtInt32),
                                Column("A B", "INTEGER", catalog::dtInt32),
                                Column("A$B", "INTEGER", catalog::dtInt32),
                                Column("Größe", "INTEGER", catalog::dtInt32),
                                Column("1ST", "INTEGER", catalog::dtInt32),
                                Column("a", "INTEGER", catalog::dtInt32),
                                Column("A", "INTEGER", catalog::dtInt32),
                                Column("x\"y", "INTEGER", catalog::dtInt32)};
    // Documented beside it, ORDER_ITEMS keeps the name both would have.
    f.document(catalog::Kind::Table, table);
    f.document(catalog::Kind::Table, QStringLiteral("ORDER_ITEMS"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, table, out);
    QStringList lines = out.code;
    lines.removeAt(2);  // the GUID
    // Each declaration whose identifier differs from the column name carries the original in a
    // trailing comment, in double quotes with inner quotes doubled, so x"y gives "x""y". UNIT and
    // BEGIN stay bare inside the method names, where the Get_ and Set_ prefix makes them ordinary
    // words, and get & only in the property. Column a keeps its name and the later A becomes A_2.
    EXPECT_TRUE(SameLines(
        lines, Lines({"  // *** Shop.ORDER ITEMS ***",
                      "  IORDER_ITEMS_2 = interface // \"ORDER ITEMS\"",
                      "    function Get_UNIT: string;",
                      "    procedure Set_UNIT(const Value: string);",
                      "    function Get_BEGIN: Integer;",
                      "    procedure Set_BEGIN(const Value: Integer);",
                      "    function Get_A_B: Integer; // \"A B\"",
                      "    procedure Set_A_B(const Value: Integer); // \"A B\"",
                      "    function Get_A_B_2: Integer; // \"A$B\"",
                      "    procedure Set_A_B_2(const Value: Integer); // \"A$B\"",
                      "    function Get_Grosse: Integer; // \"Größe\"",
                      "    procedure Set_Grosse(const Value: Integer); // \"Größe\"",
                      "    function Get__1ST: Integer; // \"1ST\"",
                      "    procedure Set__1ST(const Value: Integer); // \"1ST\"",
                      "    function Get_a: Integer;",
                      "    procedure Set_a(const Value: Integer);",
                      "    function Get_A_2: Integer; // \"A\"",
                      "    procedure Set_A_2(const Value: Integer); // \"A\"",
                      "    function Get_x_y: Integer; // \"x\"\"y\"",
                      "    procedure Set_x_y(const Value: Integer); // \"x\"\"y\"",
                      "",
                      "    property &UNIT: string read Get_UNIT write Set_UNIT;",
                      "    property &BEGIN: Integer read Get_BEGIN write Set_BEGIN;",
                      "    property A_B: Integer read Get_A_B write Set_A_B; // \"A B\"",
                      "    property A_B_2: Integer read Get_A_B_2 write Set_A_B_2; // \"A$B\"",
                      "    property Grosse: Integer read Get_Grosse write Set_Grosse; // \"Größe\"",
                      "    property _1ST: Integer read Get__1ST write Set__1ST; // \"1ST\"",
                      "    property a: Integer read Get_a write Set_a;",
                      "    property A_2: Integer read Get_A_2 write Set_A_2; // \"A\"",
                      "    property x_y: Integer read Get_x_y write Set_x_y; // \"x\"\"y\"",
                      "  end;",
                      ""})));
}

TEST(InterfaceCode, ReservedInterfaceNameIsEscaped) {
    DocFixture f;
    f.catalog.columns[QStringLiteral("N")] = {Column("ID", "INTEGER", catalog::dtInt32)};
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("N"), out);
    // Table N gives the interface name IN, which is reserved, so the interface line writes it as
    // &IN.
    EXPECT_EQ(out.code.value(1), QStringLiteral("  &IN = interface"));
}

}  // namespace
}  // namespace velloran::testing
