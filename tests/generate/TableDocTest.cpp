/*
 * Drives DocumentObject for tables and views through DocFixture. It checks the HTML column table
 * with its PK, FK, UNQ and NOT NULL marks, the optional Domain column and indices table, the
 * descriptions section, the COMMENT ON statements and the generated Pascal interface. Local
 * helpers build column rows, pull cell texts out of the HTML, and mask the GUID line so the code
 * can be compared. The fixture's fdc, includeDomains, includeIndices and fda settings decide which
 * parts appear and which catalogue queries run.
 */
#include "TestSupport.h"
#include "generate/GenerationRun.h"
#include "generate/TypeTexts.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace velloran::testing {
namespace {

using catalog::ColumnRow;
using catalog::ForeignKeyColumnRow;
using catalog::ForeignKeyRow;
using catalog::IndexRow;

// Default column attributes. Passing 0 instead makes the column NOT NULL, as ID shows with its *
// in the NOT NULL column.
constexpr int kNullable = catalog::caAllowNull;

// Builds a ColumnRow whose type text comes from TypeNamed. Precision, scale and length only matter
// for sized types.
ColumnRow Column(QString name, QString typeName, int dataType, int attributes = kNullable,
                 int precision = 0, int scale = 0, int length = 0) {
    ColumnRow row;
    row.name = std::move(name);
    row.type = TypeNamed(typeName, precision, scale, length);
    row.dataType = dataType;
    row.attributes = attributes;
    return row;
}

// The cell contents of each data row of the column table.
std::vector<QStringList> FieldRows(const QStringList& html) {
    // Captures the inner text of a td that sits on one line. A line that does not match gives an
    // empty capture.
    static const QRegularExpression kCell(QStringLiteral("^<td[^>]*>(.*)</td>$"));
    std::vector<QStringList> rows;
    // Only lines between a cell-class row and its </tr> are collected, so header, subtitle and
    // footer rows are skipped. Index table rows also use class "cell", so they appear after the
    // column rows.
    bool inRow = false;
    for (const QString& line : html) {
        if (line == QLatin1String("<tr class=\"cell\">")) {
            rows.emplace_back();
            inRow = true;
        } else if (line == QLatin1String("</tr>")) {
            inRow = false;
        } else if (inRow) {
            // rows.back() always exists here, because inRow only becomes true after emplace_back.
            rows.back() << kCell.match(line).captured(1);
        }
    }
    return rows;
}

QStringList WithoutGuid(QStringList code) {
    // Matches a line of two spaces plus ['{…}'] with a GUID in upper-case hex groups of 8-4-4-4-12
    // digits.
    static const QRegularExpression kGuidLine(QStringLiteral(
        "^  \\['\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}'\\]$"));
    for (QString& line : code) {
        // The line is replaced, so the expected code does not depend on the GUID's value.
        if (kGuidLine.match(line).hasMatch()) line = QStringLiteral("  [GUID]");
    }
    return code;
}

// ORDERS: primary key ID, unique CODE, foreign key CUST_ID to CUSTOMER, and a
// two-column secondary index.
void AddOrders(DocFixture& f) {
    auto& c = f.catalog;
    const QString t = QStringLiteral("ORDERS");
    // ID has attributes 0 and is the only NOT NULL column. CODE is VARCHAR(10) and TOTAL is
    // NUMERIC(15, 2).
    c.columns[t] = {Column("ID", "INTEGER", catalog::dtInt32, 0),
                    Column("CODE", "VARCHAR", catalog::dtAnsiString, kNullable, 0, 0, 10),
                    Column("CUST_ID", "INTEGER", catalog::dtInt32),
                    Column("TOTAL", "NUMERIC", catalog::dtFmtBCD, kNullable, 15, 2)};
    c.primaryKeys[t] = {QStringLiteral("ID")};
    // The third field selects the Type text in the indices table: 2 gives Primary Key, 1 gives
    // Unique, 0 gives Secondary. This holds for the server-named RDB$FOREIGN5 as well.
    c.indexRows[t] = {{"PK_ORDERS", t, 2},
                      {"UQ_ORDERS_CODE", t, 1},
                      {"IX_ORDERS_CUST_TOTAL", t, 0},
                      {"RDB$FOREIGN5", t, 0}};
    c.indexColumnNames[QStringLiteral("PK_ORDERS")] = {QStringLiteral("ID")};
    c.indexColumnNames[QStringLiteral("UQ_ORDERS_CODE")] = {QStringLiteral("CODE")};
    c.indexColumnNames[QStringLiteral("IX_ORDERS_CUST_TOTAL")] = {QStringLiteral("CUST_ID"),
                                                                  QStringLiteral("TOTAL")};
    c.indexColumnNames[QStringLiteral("RDB$FOREIGN5")] = {QStringLiteral("CUST_ID")};
    // CUST_ID refers to CUSTOMER.ID. In the HTML this gives the FK mark on CUST_ID and a Foreign
    // row in the indices table.
    c.foreignKeyRows[t] = {{"FK_ORD_CUST", t, "CUSTOMER"}};
    c.foreignKeyColumnRows[QStringLiteral("FK_ORD_CUST")] = {{"CUST_ID", "ID"}};
    // RDB$1 is a server-named domain, so it is shown as plain text. D_CODE and D_MONEY become
    // links once the test documents them.
    c.columnDomains[QStringLiteral("ORDERS.ID")] = QStringLiteral("RDB$1");
    c.columnDomains[QStringLiteral("ORDERS.CODE")] = QStringLiteral("D_CODE");
    c.columnDomains[QStringLiteral("ORDERS.TOTAL")] = QStringLiteral("D_MONEY");
    // CODE's text in the file takes precedence, so this catalogue text never appears.
    c.columnDescriptions[QStringLiteral("ORDERS.CODE")] = QStringLiteral("Not asked for");
    // An empty catalogue answer leaves the cell as &nbsp; and gives no COMMENT statement.
    c.columnDescriptions[QStringLiteral("ORDERS.CUST_ID")] = QString();
    // The newline becomes <br/> in the HTML and \n in the descriptions file, and stays raw in the
    // SQL.
    c.columnDescriptions[QStringLiteral("ORDERS.TOTAL")] = QStringLiteral("Sum\nwith tax");
}

TEST(TableDoc, FullTableBlock) {
    DocFixture f;
    AddOrders(f);
    // With a nonzero fdc and includeDomains set, the Domain column is shown, as DomainColumnRule
    // also checks.
    f.fdc = 2;
    f.includeDomains = true;
    f.includeIndices = true;
    f.writeDescriptions(
        QStringLiteral("[ORDERS]\n_Description=Orders of @@CUSTOMER@@\nCODE=Order code\n"));
    // Documenting the two user domains and CUSTOMER turns their names into links.
    f.document(catalog::Kind::Domain, QStringLiteral("D_CODE"));
    f.document(catalog::Kind::Domain, QStringLiteral("D_MONEY"));
    f.document(catalog::Kind::Table, QStringLiteral("CUSTOMER"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("ORDERS"), out);

    // The heading shows the column count (4). ID gets PK and NOT NULL, CODE gets UNQ, CUST_ID gets
    // FK, and TOTAL gets no mark. The subtitle "Indices (5)" counts the four indices plus the
    // foreign key. Only the last row of each table gets a bottom border.
    const QStringList expectedHtml = Lines({
        R"(<h3 class=""><a name="ORDERS">ORDERS</a>&nbsp;(4) - Orders of <a href="#CUSTOMER">CUSTOMER</a></h3>)",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td align="center" width="20" class="header" style="border-width: 1px 0 0 1px;">PK</td>)",
        R"(<td align="center" width="20" class="header" style="border-width: 1px 0 0 1px;">FK</td>)",
        R"(<td align="center" width="20" class="header" style="border-width: 1px 0 0 1px;">UNQ</td>)",
        R"(<td align="center" width="30" class="header" style="border-width: 1px 0 0 1px;">NOT NULL</td>)",
        R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Field</td>)",
        R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Type</td>)",
        R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Domain</td>)",
        R"(<td class="header" style="border-width: 1px 1px 0 1px;">Description</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">*</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">*</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">ID</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">INTEGER</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">RDB$1</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">&nbsp;</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">*</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">CODE</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">VARCHAR(10)</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;"><a href="#D_CODE">D_CODE</a></td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">Order code</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">*</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">CUST_ID</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">INTEGER</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">&nbsp;</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">&nbsp;</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">&nbsp;</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">TOTAL</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">NUMERIC(15, 2)</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;"><a href="#D_MONEY">D_MONEY</a></td>)",
        R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">Sum<br/>with tax</td>)",
        "</tr>",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="subtitle"><td class="subtitle" style="border-width: 0px 1px 1px 1px;">Indices (5)</td></tr>)",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td width="80" class="header" style="border-width: 0 0 0 1px;">Type</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Name</td>)",
        R"(<td class="header" style="border-width: 0 1px 0 1px;">Fields</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">Primary Key</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">PK_ORDERS</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">ID</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">Unique</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">UQ_ORDERS_CODE</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">CODE</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">Secondary</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">IX_ORDERS_CUST_TOTAL</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">CUST_ID,TOTAL</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">Secondary</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">RDB$FOREIGN5</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">CUST_ID</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">Foreign</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">FK_ORD_CUST</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">CUST_ID-><a href="#CUSTOMER">CUSTOMER</a>.ID</td>)",
        "</tr>",
        "</table>",
        "<br/>",
        "",
    });
    EXPECT_TRUE(SameLines(out.html, expectedHtml));

    // Every column gets a line, blank ones included. _Description keeps the @@ markup exactly as
    // the file had it.
    EXPECT_TRUE(SameLines(
        out.descriptions,
        Lines({"[ORDERS]", "_Description=Orders of @@CUSTOMER@@", "_Note=", "_Scope=", "_FootNote=",
               "_Checked=0", "ID=", "CODE=Order code", "CUST_ID=", "TOTAL=Sum\\nwith tax", ""})));
    // Only the table and the columns with a non-empty description get statements, in column order,
    // with the @@ markers stripped.
    EXPECT_TRUE(
        SameLines(out.sql, {QStringLiteral("COMMENT ON TABLE ORDERS IS 'Orders of CUSTOMER';"),
                            QStringLiteral("COMMENT ON COLUMN ORDERS.CODE IS 'Order code';"),
                            QStringLiteral("COMMENT ON COLUMN ORDERS.TOTAL IS 'Sum\nwith tax';")}));
    EXPECT_TRUE(SameLines(
        WithoutGuid(out.code),
        Lines({"  // *** Shop.ORDERS ***", "  IORDERS = interface", "  [GUID]",
               "    function Get_ID: Integer;", "    procedure Set_ID(const Value: Integer);",
               "    function Get_CODE: string;", "    procedure Set_CODE(const Value: string);",
               "    function Get_CUST_ID: Integer;",
               "    procedure Set_CUST_ID(const Value: Integer);",
               "    function Get_TOTAL: double;", "    procedure Set_TOTAL(const Value: double);",
               "", "    property ID: Integer read Get_ID write Set_ID;",
               "    property CODE: string read Get_CODE write Set_CODE;",
               "    property CUST_ID: Integer read Get_CUST_ID write Set_CUST_ID;",
               "    property TOTAL: double read Get_TOTAL write Set_TOTAL;", "  end;", ""})));
}

TEST(TableDoc, KeyAndFlagMarks) {
    DocFixture f;
    const QString t = QStringLiteral("T");
    f.catalog.columns[t] = {Column("ORDER", "INTEGER", 4, 0), Column("id", "INTEGER", 4),
                            Column("My Col", "INTEGER", 4),   Column("IDX", "INTEGER", 4),
                            Column("REF", "INTEGER", 4),      Column("U1", "INTEGER", 4)};
    // Primary key names come as identifiers: quoted for reserved words and lower case.
    f.catalog.primaryKeys[t] = {QStringLiteral("\"ORDER\""), QStringLiteral("\"id\""),
                                QStringLiteral("\"My Col\"")};
    // UQ_T spans two columns, and each of its columns still gets the UNQ mark.
    f.catalog.indexRows[t] = {{"PK_T", t, 2}, {"UQ_T", t, 1}};
    f.catalog.indexColumnNames[QStringLiteral("PK_T")] = {
        QStringLiteral("ORDER"), QStringLiteral("id"), QStringLiteral("My Col")};
    f.catalog.indexColumnNames[QStringLiteral("UQ_T")] = {QStringLiteral("U1"),
                                                          QStringLiteral("REF")};
    f.catalog.foreignKeyRows[t] = {{"FK_T", t, "P"}};
    // REF is both a foreign key column and part of the unique index, so it gets both marks.
    f.catalog.foreignKeyColumnRows[QStringLiteral("FK_T")] = {{"REF", "ID"}};
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, t, out);

    struct Expected {
        const char* column;
        const char* pk;
        const char* fk;
        const char* unq;
        const char* notNull;
    };
    const std::vector<Expected> expected = {
        {"ORDER", "*", "&nbsp;", "&nbsp;", "*"},
        {"id", "*", "&nbsp;", "&nbsp;", "&nbsp;"},
        {"My Col", "*", "&nbsp;", "&nbsp;", "&nbsp;"},
        {"IDX", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;"},
        {"REF", "&nbsp;", "*", "*", "&nbsp;"},
        {"U1", "&nbsp;", "&nbsp;", "*", "&nbsp;"},
    };
    // Exactly six rows are expected, so this assertion relies on the fixture's defaults leaving
    // out the indices table.
    const std::vector<QStringList> rows = FieldRows(out.html);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.column);
        // Cell 4 is the Field name. Cells 0 to 3 hold the PK, FK, UNQ and NOT NULL marks.
        EXPECT_EQ(rows[i].value(4), QString::fromUtf8(e.column));
        EXPECT_EQ(rows[i].value(0), QString::fromUtf8(e.pk));
        EXPECT_EQ(rows[i].value(1), QString::fromUtf8(e.fk));
        EXPECT_EQ(rows[i].value(2), QString::fromUtf8(e.unq));
        EXPECT_EQ(rows[i].value(3), QString::fromUtf8(e.notNull));
    }
}

TEST(TableDoc, DomainColumnRule) {
    struct Case {
        const char* name;
        int fdc;
        bool includeDomains;
        QString domain;
        bool documented;       // the run documents the domain
        QString expectedCell;  // empty: no Domain column at all
    };
    // The last case checks that a domain name with a space and an equals sign ends up inside the
    // quoted href as it stands.
    const std::vector<Case> cases = {
        {"no user domains hides the column", 0, true, "D_CODE", true, ""},
        {"switch off hides the column", 3, false, "D_CODE", true, ""},
        {"documented user domain is a link", 3, true, "D_CODE", true,
         R"(<a href="#D_CODE">D_CODE</a>)"},
        {"undocumented user domain is plain", 3, true, "D_CODE", false, "D_CODE"},
        {"server domain is plain", 3, true, "RDB$12", false, "RDB$12"},
        {"no domain row is a blank", 3, true, "", false, "&nbsp;"},
        {"odd domain name stays inside the quoted link", 3, true, "D onfocus=alert(1)", true,
         R"x(<a href="#D onfocus=alert(1)">D onfocus=alert(1)</a>)x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.fdc = c.fdc;
        f.includeDomains = c.includeDomains;
        f.catalog.columns[QStringLiteral("T")] = {
            Column("CODE", "CHAR", catalog::dtAnsiString, 0, 0, 0, 3)};
        // Without a domain row the cell falls back to &nbsp;.
        if (!c.domain.isEmpty()) f.catalog.columnDomains[QStringLiteral("T.CODE")] = c.domain;
        if (c.documented) f.document(catalog::Kind::Domain, c.domain);
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), out);

        const bool shown = !c.expectedCell.isEmpty();
        EXPECT_EQ(
            out.html.contains(QStringLiteral("<td width=\"150\" class=\"header\" "
                                             "style=\"border-width: 1px 0 0 1px;\">Domain</td>")),
            shown);
        // The domain query runs only when the column is shown. With a single table column that
        // means exactly one query.
        EXPECT_EQ(f.catalog.callCount(QStringLiteral("columnDomain")), shown ? 1 : 0);
        const std::vector<QStringList> rows = FieldRows(out.html);
        ASSERT_EQ(rows.size(), 1u);
        // The Domain cell is index 6, after the four marks, Field and Type. Hiding the column
        // leaves 7 cells.
        ASSERT_EQ(rows[0].size(), shown ? 8 : 7);
        if (shown) {
            EXPECT_EQ(rows[0][6], c.expectedCell);
        }
    }
}

// A relation with no columns still gets the heading with (0), the header row and an empty
// interface. Scope is the first row of its table here, so its top border is 1px.
TEST(TableDoc, EmptyColumnQueryClosesTableAfterHeader) {
    DocFixture f;
    f.writeDescriptions(QStringLiteral("[V_EMPTY]\n_Scope=Reports\n"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("V_EMPTY"), out);

    const QStringList expected = Lines({
        R"(<h3 class=""><a name="V_EMPTY">V_EMPTY</a>&nbsp;(0)&nbsp;</h3>)",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="scope"><td class="scope" style="border-width: 1px 1px 1px 1px;">Reports</td></tr>)",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td align="center" width="20" class="header" style="border-width: 0 0 0 1px;">PK</td>)",
        R"(<td align="center" width="20" class="header" style="border-width: 0 0 0 1px;">FK</td>)",
        R"(<td align="center" width="20" class="header" style="border-width: 0 0 0 1px;">UNQ</td>)",
        R"(<td align="center" width="30" class="header" style="border-width: 0 0 0 1px;">NOT NULL</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Field</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Type</td>)",
        R"(<td class="header" style="border-width: 0 1px 0 1px;">Description</td>)",
        "</tr>",
        "</table>",
        "<br/>",
        "",
    });
    EXPECT_TRUE(SameLines(out.html, expected));
    EXPECT_TRUE(SameLines(WithoutGuid(out.code),
                          Lines({"  // *** Shop.V_EMPTY ***", "  IV_EMPTY = interface", "  [GUID]",
                                 "", "  end;", ""})));
    // Seven lines: the section name, the five underscore keys and the trailing empty line, with no
    // column lines.
    EXPECT_EQ(out.descriptions.size(), 7);
}

TEST(TableDoc, IndexEntries) {
    struct Case {
        const char* name;
        std::vector<IndexRow> indices;
        std::map<QString, QStringList> indexColumns;
        std::vector<ForeignKeyRow> keys;
        std::map<QString, std::vector<ForeignKeyColumnRow>> keyColumns;
        bool includeIndices;
        std::vector<QStringList> expectedRows;  // kind, name, fields
    };
    // Index columns are joined with a comma and no space. Foreign key pairs are joined with <br/>,
    // and only the documented table P becomes a link.
    const std::vector<Case> cases = {
        {"nothing gives no indices table", {}, {}, {}, {}, true, {}},
        {"switch off hides the table", {{"PK_T", "T", 2}}, {{"PK_T", {"A"}}}, {}, {}, false, {}},
        {"two-column index joined without blank",
         {{"IX_T", "T", 0}},
         {{"IX_T", {"A", "B"}}},
         {},
         {},
         true,
         {{"Secondary", "IX_T", "A,B"}}},
        {"expression index has empty fields",
         {{"IX_EXPR", "T", 0}},
         {{"IX_EXPR", {""}}},
         {},
         {},
         true,
         {{"Secondary", "IX_EXPR", ""}}},
        {"two-column foreign key",
         {},
         {},
         {{"FK_T_P", "T", "P"}},
         {{"FK_T_P", {{"A", "X"}, {"B", "Y"}}}},
         true,
         {{"Foreign", "FK_T_P", R"(A-><a href="#P">P</a>.X<br/>B-><a href="#P">P</a>.Y)"}}},
        {"foreign key to an undocumented table names it plainly",
         {},
         {},
         {{"FK_T_Q", "T", "Q (old)"}},
         {{"FK_T_Q", {{"A", "X"}}}},
         true,
         {{"Foreign", "FK_T_Q", "A->Q (old).X"}}},
        {"foreign key without columns",
         {},
         {},
         {{"FK_ODD", "T", "P"}},
         {},
         true,
         {{"Foreign", "FK_ODD", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.includeIndices = c.includeIndices;
        // The two columns give the first two FieldRows, so index rows start at index 2.
        f.catalog.columns[QStringLiteral("T")] = {Column("A", "INTEGER", 4),
                                                  Column("B", "INTEGER", 4)};
        f.catalog.indexRows[QStringLiteral("T")] = c.indices;
        f.catalog.indexColumnNames = c.indexColumns;
        f.catalog.foreignKeyRows[QStringLiteral("T")] = c.keys;
        f.catalog.foreignKeyColumnRows = c.keyColumns;
        // P is documented and Q is not, which decides between a link and a plain name in the
        // foreign key rows.
        f.document(catalog::Kind::Table, QStringLiteral("P"));
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), out);

        const std::vector<QStringList> rows = FieldRows(out.html);
        ASSERT_EQ(rows.size(), 2 + c.expectedRows.size());
        for (size_t i = 0; i < c.expectedRows.size(); ++i)
            EXPECT_EQ(rows[2 + i], c.expectedRows[i]);
        // The count in the subtitle equals the number of index rows, foreign keys included.
        const QString subtitle =
            QStringLiteral(
                "<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 0px 1px 1px "
                "1px;\">Indices (%1)</td></tr>")
                .arg(c.expectedRows.size());
        // When there are no entries or the switch is off, no indices subtitle appears.
        EXPECT_EQ(out.html.contains(subtitle), !c.expectedRows.empty());
    }
}

TEST(TableDoc, ColumnTypeText) {
    struct Case {
        const char* name;
        ColumnRow column;
        QString expected;
    };
    // A dtInt64 column reads BIGINT whatever its type name says. The identity clause is kept
    // whole. Both memo kinds show BLOB SUB_TYPE TEXT.
    const std::vector<Case> cases = {
        {"numeric(9,2) stored as integer", Column("C", "DECIMAL", catalog::dtBCD, 0, 9, 2),
         "DECIMAL(9, 2)"},
        {"numeric(15,2) in 64 bits", Column("C", "NUMERIC", catalog::dtFmtBCD, 0, 15, 2),
         "NUMERIC(15, 2)"},
        {"varchar", Column("C", "VARCHAR", catalog::dtWideString, 0, 0, 0, 40), "VARCHAR(40)"},
        {"octets char", Column("C", "CHAR", catalog::dtByteString, 0, 0, 0, 16), "CHAR(16)"},
        {"text blob", Column("C", "BLOB SUB_TYPE 1", catalog::dtMemo), "BLOB SUB_TYPE TEXT"},
        {"text blob over utf8", Column("C", "BLOB SUB_TYPE 1", catalog::dtWideMemo),
         "BLOB SUB_TYPE TEXT"},
        {"bigint", Column("C", "NUMERIC", catalog::dtInt64), "BIGINT"},
        {"identity", Column("C", "INTEGER GENERATED BY DEFAULT AS IDENTITY", catalog::dtInt32),
         "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::ColumnTypeText(c.column), c.expected);
    }
}

TEST(TableDoc, CommentStatementsQuoteNamesOnlyWhereNeeded) {
    DocFixture f;
    // The name contains a double quote, a semicolon and spaces, which exercises quoting in every
    // output.
    const QString t = QStringLiteral("my \"x\"; drop");
    f.catalog.columns[t] = {Column("ORDER", "INTEGER", 4), Column("PLAIN_COL", "INTEGER", 4)};
    f.dl.add(descriptions::DescribedKind::Relation, t, QStringLiteral("Odd table"));
    f.catalog.columnDescriptions[t + QStringLiteral(".ORDER")] = QStringLiteral("Reserved");
    f.catalog.columnDescriptions[t + QStringLiteral(".PLAIN_COL")] = QStringLiteral("Plain");
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Table, t, out);

    // Inside the double quotes each " is doubled. ORDER is quoted as a reserved word, and
    // PLAIN_COL stays bare.
    EXPECT_TRUE(SameLines(
        out.sql,
        {QStringLiteral("COMMENT ON TABLE \"my \"\"x\"\"; drop\" IS 'Odd table';"),
         QStringLiteral("COMMENT ON COLUMN \"my \"\"x\"\"; drop\".\"ORDER\" IS 'Reserved';"),
         QStringLiteral("COMMENT ON COLUMN \"my \"\"x\"\"; drop\".PLAIN_COL IS 'Plain';")}));
    // The HTML escapes the name (a bare quote would end the anchor's attribute); the
    // descriptions file keeps it as it stands, the code names a Pascal identifier after it
    // and keeps it in a comment.
    EXPECT_EQ(out.html.value(0),
              QStringLiteral("<h3 class=\"\"><a name=\"my &quot;x&quot;; drop\">my "
                             "&quot;x&quot;; drop</a>&nbsp;(2) - Odd table</h3>"));
    EXPECT_EQ(out.descriptions.value(0), QStringLiteral("[my \"x\"; drop]"));
    // Each character that cannot appear in a Pascal identifier becomes "_". For example, "my
    // \"x\"; drop" gives my, then _ for the space and _ for the quote, then x, then three _ for
    // the quote, the semicolon and the space, then drop: my__x___drop.
    EXPECT_EQ(out.code.value(1),
              QStringLiteral("  Imy__x___drop = interface // \"my \"\"x\"\"; drop\""));
}

TEST(TableDoc, ViewsAreCommentedAsViews) {
    struct Case {
        const char* name;
        bool view;
        QString statement;
    };
    const std::vector<Case> cases = {
        {"table", false, QStringLiteral("COMMENT ON TABLE REL IS 'Described';")},
        {"view", true, QStringLiteral("COMMENT ON VIEW REL IS 'Described';")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.catalog.columns[QStringLiteral("REL")] = {Column("ID", "INTEGER", 4)};
        // Listing the relation in views switches the statement to COMMENT ON VIEW.
        if (c.view) f.catalog.views << QStringLiteral("REL");
        f.dl.add(descriptions::DescribedKind::Relation, QStringLiteral("REL"),
                 QStringLiteral("Described"));
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("REL"), out);
        EXPECT_EQ(out.sql.value(0), c.statement);
    }
}

TEST(TableDoc, CatalogueColumnDescriptionsOnlyWithFda) {
    struct Case {
        const char* name;
        bool fda;
        QString ini;
        int expectedQueries;
        QString expectedCell;
    };
    // fda gates the catalogue query. Text from the file takes precedence even though the catalogue
    // is still asked once.
    const std::vector<Case> cases = {
        {"fda off reads no catalogue description", false, "", 0, "&nbsp;"},
        {"fda on asks the catalogue", true, "", 1, "From catalogue"},
        {"file wins over the catalogue", true, "[T]\nA=From file\n", 1, "From file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.fda = c.fda;
        if (!c.ini.isEmpty()) f.writeDescriptions(c.ini);
        f.catalog.columns[QStringLiteral("T")] = {Column("A", "INTEGER", 4)};
        f.catalog.columnDescriptions[QStringLiteral("T.A")] = QStringLiteral("From catalogue");
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Table, QStringLiteral("T"), out);
        EXPECT_EQ(f.catalog.callCount(QStringLiteral("columnDescription")), c.expectedQueries);
        // The last cell of the first row is the Description cell.
        EXPECT_EQ(FieldRows(out.html).at(0).last(), c.expectedCell);
    }
}

}  // namespace
}  // namespace velloran::testing
