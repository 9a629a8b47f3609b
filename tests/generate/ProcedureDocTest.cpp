/*
 * Drives DocumentObject for procedures and functions through DocFixture and compares its four
 * outputs: the HTML block, the descriptions section, the COMMENT ON statements and the code lines,
 * which stay empty for procedures. Further tests call ParamKindText and ParamTypeText directly.
 * Others pin the naming rule for a procedure and a function that share one name, the order in
 * which parameter descriptions are looked up, and when identifiers in the SQL get double quotes.
 */
#include "TestSupport.h"
#include "generate/GenerationRun.h"
#include "generate/TypeTexts.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

namespace velloran::testing {
namespace {

// Builds a ParamRow whose type text comes from TypeNamed. Precision, scale and length default to
// zero for types that carry no size.
catalog::ParamRow Param(const char* name, const char* typeName, int paramType, int dataType,
                        int precision = 0, int scale = 0, int length = 0) {
    catalog::ParamRow row;
    row.name = QString::fromUtf8(name);
    row.type = TypeNamed(QString::fromUtf8(typeName), precision, scale, length);
    row.paramType = paramType;
    row.dataType = dataType;
    return row;
}

TEST(ProcedureDoc, FullProcedureBlock) {
    DocFixture f;
    const QString p = QStringLiteral("ADD_ORDER");
    // The last row is the output DECIMAL(9, 2). Only that row gets a bottom border in the expected
    // HTML.
    f.catalog.params[p] = {Param("A", "INTEGER", catalog::ptInput, catalog::dtInt32),
                           Param("B", "VARCHAR", catalog::ptInput, catalog::dtAnsiString, 0, 0, 20),
                           Param("R", "DECIMAL", catalog::ptOutput, catalog::dtBCD, 9, 2)};
    // In the HTML, @@ORDERS@@ becomes a link to the ORDERS section, and in the SQL it becomes
    // plain text. _FootNote fills the footer table below the parameters.
    f.writeDescriptions(
        QStringLiteral("[ADD_ORDER]\nA=First @@ORDERS@@ key\n_FootNote=Since 2.0\n"));
    // The link leads to a section of the document.
    f.document(catalog::Kind::Table, QStringLiteral("ORDERS"));
    // The procedure's own description comes from dl, not from the file.
    f.dl.add(descriptions::DescribedKind::Procedure, p, QStringLiteral("Adds an order"));
    // R has no line in the file, so its text comes from the catalogue. The apostrophe is there to
    // test SQL quoting.
    f.catalog.parameterDescriptions[QStringLiteral("ADD_ORDER.R")] =
        QStringLiteral("Result's total");
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Procedure, p, out);

    // The heading shows the parameter count (3) and the description. B has no description, so its
    // cell holds &nbsp;. Only the last row closes the table with a bottom border of 1px.
    const QStringList expectedHtml = Lines({
        R"(<h3 class=""><a name="ADD_ORDER">ADD_ORDER</a>&nbsp;(3) - Adds an order</h3>)",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td align="center" width="40" class="header" style="border-width: 1px 0 0 1px;">Kind</td>)",
        R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Name</td>)",
        R"(<td width="150" class="header" style="border-width: 1px 0 0 1px;">Type</td>)",
        R"(<td class="header" style="border-width: 1px 1px 0 1px;">Description</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">IN</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">A</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">INTEGER</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">First <a href="#ORDERS">ORDERS</a> key</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 0 1px;">IN</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">B</td>)",
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">VARCHAR(20)</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 0 1px;">&nbsp;</td>)",
        "</tr>",
        R"(<tr class="cell">)",
        R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">OUT</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">R</td>)",
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">DECIMAL(9, 2)</td>)",
        R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">Result's total</td>)",
        "</tr>",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="footer"><td class="footer" style="border-width: 0 1px 1px 1px;">Since 2.0</td></tr>)",
        "</table>",
        "<br/>",
        "",
    });
    EXPECT_TRUE(SameLines(out.html, expectedHtml));
    // Every parameter gets a line, even B with an empty text. R's catalogue text is written back
    // into the section.
    EXPECT_TRUE(SameLines(out.descriptions,
                          Lines({"[ADD_ORDER]", "_Description=Adds an order",
                                 "_Note=", "_Scope=", "_FootNote=", "_Checked=0",
                                 "A=First @@ORDERS@@ key", "B=", "R=Result's total", ""})));
    // The @@ markers are stripped and the single quote in R's text is doubled. B has no text, so
    // it gets no COMMENT statement.
    EXPECT_TRUE(SameLines(
        out.sql, {QStringLiteral("COMMENT ON PROCEDURE ADD_ORDER IS 'Adds an order';"),
                  QStringLiteral("COMMENT ON PARAMETER ADD_ORDER.A IS 'First ORDERS key';"),
                  QStringLiteral("COMMENT ON PARAMETER ADD_ORDER.R IS 'Result''s total';")}));
    EXPECT_TRUE(out.code.isEmpty());
}

// A procedure and a function of one name: the procedure keeps its name as anchor and section
// and qualifies its parameters' comments; the function takes the section FUNCTION CALC, and
// that anchor when the run documents the procedure too. Names of their own stay plain.
TEST(ProcedureDoc, NamesakesAreTwoObjects) {
    struct Case {
        const char* name;
        catalog::Kind kind;
        const char* object;
        bool namesake;
        bool procedureDocumented;
        const char* heading;       // the start of the first HTML line
        const char* section;       // the descriptions section written and read
        const char* parameterSql;  // the comment of parameter X
    };
    // Only the function of a pair whose procedure is documented in the same run takes "FUNCTION
    // CALC" as its anchor. Any function of a pair reads and writes the "[FUNCTION CALC]" section,
    // and a lone function keeps "[CALC]".
    const Case cases[] = {
        {"procedure of a pair", catalog::Kind::Procedure, "CALC", true, true,
         R"(<h3 class=""><a name="CALC">CALC</a>)", "[CALC]",
         "COMMENT ON PROCEDURE PARAMETER CALC.X IS 'X of CALC';"},
        {"procedure alone", catalog::Kind::Procedure, "CALC", false, true,
         R"(<h3 class=""><a name="CALC">CALC</a>)", "[CALC]",
         "COMMENT ON PARAMETER CALC.X IS 'X of CALC';"},
        {"function of a pair beside its procedure", catalog::Kind::Function, "CALC", true, true,
         R"(<h3 class=""><a name="FUNCTION CALC">CALC</a>)", "[FUNCTION CALC]",
         "COMMENT ON FUNCTION PARAMETER CALC.X IS 'X of FUNCTION CALC';"},
        {"function of a pair documented alone", catalog::Kind::Function, "CALC", true, false,
         R"(<h3 class=""><a name="CALC">CALC</a>)", "[FUNCTION CALC]",
         "COMMENT ON FUNCTION PARAMETER CALC.X IS 'X of FUNCTION CALC';"},
        {"function alone", catalog::Kind::Function, "CALC", false, false,
         R"(<h3 class=""><a name="CALC">CALC</a>)", "[CALC]",
         "COMMENT ON FUNCTION PARAMETER CALC.X IS 'X of CALC';"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        const QString name = QString::fromLatin1(c.object);
        // The same row X serves both as the procedure's parameter and as the function's single
        // argument.
        const catalog::ParamRow x = Param("X", "INTEGER", catalog::ptInput, catalog::dtInt32);
        f.catalog.params[name] = {x};
        catalog::RoutineRow function;
        function.found = true;
        function.name = name;
        function.isFunction = true;
        function.arguments = {{x, std::nullopt}};
        f.catalog.routines[name] = function;
        // Marks CALC as the name of both a procedure and a function.
        if (c.namesake) f.catalog.namesakes.insert(name);
        // Decides whether the run documents the procedure too, which moves the function's anchor
        // away from the plain name.
        if (c.procedureDocumented) f.document(catalog::Kind::Procedure, name);
        // Both sections carry a different X text, so the parameter's SQL comment shows which
        // section was read.
        f.writeDescriptions(
            QStringLiteral("[CALC]\nX=X of CALC\n[FUNCTION CALC]\nX=X of FUNCTION CALC\n"));
        generate::Outputs out;
        generate::DocumentObject(f.context(), c.kind, name, out);
        // The assertions make first() valid on the lines below.
        ASSERT_FALSE(out.html.isEmpty());
        EXPECT_TRUE(out.html.first().startsWith(QString::fromUtf8(c.heading)))
            << out.html.first().toStdString();
        ASSERT_FALSE(out.descriptions.isEmpty());
        EXPECT_EQ(out.descriptions.first(), QString::fromLatin1(c.section));
        EXPECT_TRUE(out.sql.contains(QString::fromUtf8(c.parameterSql)))
            << out.sql.join('\n').toStdString();
    }
}

// With no parameters and no description, the heading shows (0) followed by a bare &nbsp;. Note and
// scope form their own table above the parameter header. Because of that table, the header cells
// drop their top border (0 0 0 1px) and the table closes right after the header row.
TEST(ProcedureDoc, NoParametersClosesTableAfterHeader) {
    DocFixture f;
    f.writeDescriptions(QStringLiteral("[NOP]\n_Note=Does nothing\n_Scope=Tests\n"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Procedure, QStringLiteral("NOP"), out);

    const QStringList expected = Lines({
        R"(<h3 class=""><a name="NOP">NOP</a>&nbsp;(0)&nbsp;</h3>)",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="subtitle"><td class="subtitle" style="border-width: 1px 1px 1px 1px;">Does nothing</td></tr>)",
        R"(<tr class="scope"><td class="scope" style="border-width: 0px 1px 1px 1px;">Tests</td></tr>)",
        "</table>",
        R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
        R"(<tr class="header">)",
        R"(<td align="center" width="40" class="header" style="border-width: 0 0 0 1px;">Kind</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Name</td>)",
        R"(<td width="150" class="header" style="border-width: 0 0 0 1px;">Type</td>)",
        R"(<td class="header" style="border-width: 0 1px 0 1px;">Description</td>)",
        "</tr>",
        "</table>",
        "<br/>",
        "",
    });
    EXPECT_TRUE(SameLines(out.html, expected));
    EXPECT_TRUE(SameLines(
        out.descriptions,
        Lines({"[NOP]", "_Description=", "_Note=", "_Scope=", "_FootNote=", "_Checked=0", ""})));
    // The object has no description and no parameters, so no SQL is written.
    EXPECT_TRUE(out.sql.isEmpty());
}

// Parameter kinds map to IN, OUT, IN/OUT or RES, and an unknown kind maps to an empty string.
// String types add their length and BCD types add "(precision, scale)". "BLOB SUB_TYPE 1" is shown
// as "BLOB SUB_TYPE TEXT".
TEST(ProcedureDoc, KindAndTypeTexts) {
    struct Case {
        const char* name;
        catalog::ParamRow param;
        QString kind, type;
    };
    const std::vector<Case> cases = {
        {"input varchar", Param("P", "VARCHAR", catalog::ptInput, catalog::dtWideString, 0, 0, 20),
         "IN", "VARCHAR(20)"},
        {"output numeric(9,2)", Param("P", "DECIMAL", catalog::ptOutput, catalog::dtBCD, 9, 2),
         "OUT", "DECIMAL(9, 2)"},
        {"numeric(15,2) in 64 bits shows precision and scale",
         Param("P", "NUMERIC", catalog::ptInput, catalog::dtFmtBCD, 15, 2), "IN", "NUMERIC(15, 2)"},
        {"in/out", Param("P", "INTEGER", catalog::ptInputOutput, catalog::dtInt32), "IN/OUT",
         "INTEGER"},
        {"function result", Param("Result", "INTEGER", catalog::ptResult, catalog::dtInt32), "RES",
         "INTEGER"},
        {"unknown kind", Param("P", "INTEGER", catalog::ptUnknown, catalog::dtInt32), "",
         "INTEGER"},
        {"text blob", Param("P", "BLOB SUB_TYPE 1", catalog::ptInput, catalog::dtMemo), "IN",
         "BLOB SUB_TYPE TEXT"},
        {"octets char", Param("P", "CHAR", catalog::ptInput, catalog::dtByteString, 0, 0, 8), "IN",
         "CHAR(8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate::ParamKindText(c.param.paramType), c.kind);
        EXPECT_EQ(generate::ParamTypeText(c.param), c.type);
    }
}

TEST(ProcedureDoc, ParameterDescriptionSources) {
    struct Case {
        const char* name;
        bool fda;
        QString ini;
        int expectedQueries;
        QString expectedLine;
    };
    // The catalogue is asked whenever fda is on, even when the file already has text. An empty
    // line in the file still falls back to the catalogue.
    const std::vector<Case> cases = {
        {"file wins over catalogue", true, "[P]\nX=From file\n", 1, "X=From file"},
        {"catalogue when file is silent", true, "[P]\nX=\n", 1, "X=From catalogue"},
        {"no catalogue without fda", false, "", 0, "X="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.fda = c.fda;
        if (!c.ini.isEmpty()) f.writeDescriptions(c.ini);
        f.catalog.params[QStringLiteral("P")] = {
            Param("X", "INTEGER", catalog::ptOutput, catalog::dtInt32)};
        f.catalog.parameterDescriptions[QStringLiteral("P.X")] = QStringLiteral("From catalogue");
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Procedure, QStringLiteral("P"), out);
        EXPECT_EQ(f.catalog.callCount(QStringLiteral("parameterDescription")), c.expectedQueries);
        // Index 6 is the first parameter line, after "[P]", _Description, _Note, _Scope, _FootNote
        // and _Checked.
        EXPECT_EQ(out.descriptions.value(6), c.expectedLine);
    }
}

// The procedure name contains a space and ORDER is a reserved word, so both get double quotes.
// AMOUNT stays bare.
TEST(ProcedureDoc, CommentOnParameterQuotesOnlyOddNames) {
    DocFixture f;
    const QString p = QStringLiteral("Get Total");
    f.catalog.params[p] = {Param("ORDER", "INTEGER", catalog::ptInput, catalog::dtInt32),
                           Param("AMOUNT", "INTEGER", catalog::ptOutput, catalog::dtInt32)};
    f.writeDescriptions(
        QStringLiteral("[Get Total]\n_Description=Sums\nORDER=Which\nAMOUNT=How much\n"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Procedure, p, out);
    EXPECT_TRUE(SameLines(
        out.sql, {QStringLiteral("COMMENT ON PROCEDURE \"Get Total\" IS 'Sums';"),
                  QStringLiteral("COMMENT ON PARAMETER \"Get Total\".\"ORDER\" IS 'Which';"),
                  QStringLiteral("COMMENT ON PARAMETER \"Get Total\".AMOUNT IS 'How much';")}));
    // The descriptions file keeps the parameter name unquoted.
    EXPECT_EQ(out.descriptions.value(6), QStringLiteral("ORDER=Which"));
}

}  // namespace
}  // namespace velloran::testing
