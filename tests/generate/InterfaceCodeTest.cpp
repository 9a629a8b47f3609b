#include "TestSupport.h"
#include "generate/GenerationRun.h"
#include "generate/code/InterfaceCode.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace velloran::testing {
namespace {

catalog::ColumnRow Column(const char* name, const char* typeName, int dataType, int length = 0) {
    catalog::ColumnRow row;
    row.name = QString::fromUtf8(name);
    row.type = TypeNamed(QString::fromUtf8(typeName), 0, 0, length);
    row.dataType = dataType;
    row.attributes = catalog::caAllowNull;
    return row;
}

const QRegularExpression kGuid(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

TEST(InterfaceCode, DeclarationOfTwoColumns) {
    DocFixture f;
    f.databaseField = QStringLiteral("C:\\Data\\Shop.fdb");
    f.catalog.columns[QStringLiteral("CUSTOMER")] = {
        Column("ID", "INTEGER", catalog::dtInt32),
        Column("NAME", "VARCHAR", catalog::dtAnsiString, 30)};
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("CUSTOMER"), out);

    ASSERT_EQ(out.code.size(), 12);
    const QString guidLine = out.code[2];
    ASSERT_TRUE(guidLine.startsWith(QStringLiteral("  ['")) &&
                guidLine.endsWith(QStringLiteral("']")));
    EXPECT_TRUE(kGuid.match(guidLine.mid(4, guidLine.size() - 6)).hasMatch())
        << guidLine.toStdString();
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
    EXPECT_NE(one.code.value(2), two.code.value(2));
}

TEST(InterfaceCode, DatabaseFileBase) {
    struct Case {
        const char* name;
        QString field;
        QString expected;
    };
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::DatabaseFileBase(c.field), c.expected);
    }
}

TEST(InterfaceCode, PascalTypes) {
    struct Case {
        int dataType;
        const char* expected;
    };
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
    EXPECT_EQ(out.code.value(5), QStringLiteral("    function Get_FLAG: Boolean;"));
}

}  // namespace
}  // namespace velloran::testing
