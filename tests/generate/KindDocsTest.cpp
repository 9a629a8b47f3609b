/*
 * Checks the HTML, description-file lines, SQL COMMENT statements and code that documenting one
 * trigger, function, package, exception or view writes, using a DocFixture catalog filled by hand.
 * Each test puts rows into f.catalog, adds descriptions through f.dl or a descriptions text, marks
 * other objects as documented so links can point at them, then calls generate::DocumentObject. The
 * Outputs lists are compared line by line or searched in the joined HTML. A description written as
 * @@NAME@@ of a documented object turns into a link in HTML and into the plain name in SQL, while
 * the description lines keep it as written.
 */
#include "TestSupport.h"
#include "catalog/ObjectKinds.h"
#include "catalog/ObjectTree.h"
#include "generate/GenerationRun.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

namespace velloran::testing {
namespace {

// Builds a parameter row typed like a column row, where paramType tells input, output or result
// and length is the only nonzero size.
catalog::ParamRow Param(const char* name, const char* typeName, int paramType, int dataType,
                        int length = 0) {
    catalog::ParamRow row;
    row.name = QString::fromUtf8(name);
    row.type = TypeNamed(QString::fromUtf8(typeName), 0, 0, length);
    row.paramType = paramType;
    row.dataType = dataType;
    return row;
}

// Builds a trigger row marked found and, unless told otherwise, active; type is the raw trigger
// type code from which the block writes its Fires text.
catalog::TriggerRow Trigger(const char* name, const char* table, qint64 type, int position,
                            bool active = true) {
    catalog::TriggerRow row;
    row.found = true;
    row.name = QString::fromUtf8(name);
    row.relationName = QString::fromUtf8(table);
    row.type = type;
    row.position = position;
    row.active = active;
    return row;
}

// The lines of html from the first that contains from up to the first after it that
// contains to, both included.
QStringList Slice(const QStringList& html, const QString& from, const QString& to) {
    QStringList slice;
    bool in = false;
    for (const QString& line : html) {
        // The starting line is taken even if it also contains to, because a stop needs more than
        // one line in the slice; with no from the slice is empty, and with no later to it runs to
        // the end.
        if (!in && line.contains(from)) in = true;
        if (!in) continue;
        slice << line;
        if (slice.size() > 1 && line.contains(to)) break;
    }
    return slice;
}

TEST(KindDocs, TriggerBlock) {
    DocFixture f;
    catalog::TriggerRow row = Trigger("ORDERS_BIU", "ORDERS", 17, 3);
    // One line ends in two spaces and the text ends in two blank lines; the expected block shows
    // both trimmed and the < escaped.
    row.source = QStringLiteral("as\nbegin\n  if (new.TOTAL < 0) then exit;  \nend\n\n");
    f.catalog.triggers[row.name] = row;
    f.dl.add(descriptions::DescribedKind::Trigger, row.name,
             QStringLiteral("Keeps totals & dates"));
    // ORDERS is documented, so the For cell links to its section.
    f.document(catalog::Kind::Table, QStringLiteral("ORDERS"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Trigger, row.name, out);

    // Only the last row of each table gets a bottom border of 1px, and the whole block ends with
    // <br/> and an empty line.
    EXPECT_TRUE(SameLines(
        out.html,
        Lines({
            R"(<h3 class=""><a name="ORDERS_BIU">ORDERS_BIU</a> - Keeps totals & dates</h3>)",
            R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
            R"(<tr class="cell">)",
            R"(<td width="80" class="header" style="border-width: 1px 0 0 1px;">For</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 0 1px;"><a href="#ORDERS">ORDERS</a></td>)",
            "</tr>",
            R"(<tr class="cell">)",
            R"(<td width="80" class="header" style="border-width: 1px 0 0 1px;">Fires</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 0 1px;">BEFORE INSERT OR UPDATE</td>)",
            "</tr>",
            R"(<tr class="cell">)",
            R"(<td width="80" class="header" style="border-width: 1px 0 0 1px;">Position</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 0 1px;">3</td>)",
            "</tr>",
            R"(<tr class="cell">)",
            R"(<td width="80" class="header" style="border-width: 1px 0 1px 1px;">State</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">active</td>)",
            "</tr>",
            "</table>",
            R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
            R"(<tr class="subtitle"><td class="subtitle" style="border-width: 0px 1px 1px 1px;">Source</td></tr>)",
            R"(<tr class="cell"><td class="cell" style="border-width: 0 1px 1px 1px;"><pre>as)",
            "begin",
            "  if (new.TOTAL &lt; 0) then exit;",
            "end</pre></td></tr>",
            "</table>",
            "<br/>",
            "",
        })));
    // The descriptions section names the object in brackets, then the fixed keys with the
    // description and empty defaults, and closes with an empty line.
    EXPECT_TRUE(
        SameLines(out.descriptions, Lines({"[ORDERS_BIU]", "_Description=Keeps totals & dates",
                                           "_Note=", "_Scope=", "_FootNote=", "_Checked=0", ""})));
    EXPECT_TRUE(
        SameLines(out.sql, Lines({"COMMENT ON TRIGGER ORDERS_BIU IS 'Keeps totals & dates';"})));
    // A trigger writes no interface code.
    EXPECT_TRUE(out.code.isEmpty());
}

TEST(KindDocs, TriggerTargetAndState) {
    struct Case {
        const char* name;
        catalog::TriggerRow row;
        const char* forCell;
        const char* firesCell;
        const char* stateCell;
    };
    // A documented table is linked, with & escaped in both href and text; a trigger with no table
    // shows database or DDL by its type; an undocumented table is named without a link; a cleared
    // active flag reads inactive.
    const Case cases[] = {
        {"table trigger links its table, quoted name escaped", Trigger("T1", "A&B", 2, 0),
         R"(<a href="#A&amp;B">A&amp;B</a>)", "AFTER INSERT", "active"},
        {"database trigger", Trigger("T2", "", 8192, 0), "database", "ON CONNECT", "active"},
        {"DDL trigger", Trigger("T3", "", 16395, 0), "DDL", "AFTER CREATE TABLE OR DROP TABLE",
         "active"},
        {"inactive trigger", Trigger("T4", "ORDERS", 3, 10, false),
         R"(<a href="#ORDERS">ORDERS</a>)", "BEFORE UPDATE", "inactive"},
        {"undocumented table is named without a link", Trigger("T5", "OTHER", 1, 0), "OTHER",
         "BEFORE INSERT", "active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.catalog.triggers[c.row.name] = c.row;
        f.document(catalog::Kind::Table, QStringLiteral("A&B"));
        f.document(catalog::Kind::Table, QStringLiteral("ORDERS"));
        generate::Outputs out;
        generate::DocumentObject(f.context(), catalog::Kind::Trigger, c.row.name, out);
        const QString html = out.html.join(QLatin1Char('\n'));
        for (const char* cell : {c.forCell, c.firesCell, c.stateCell}) {
            // Matching from the end of the style to </td> requires the cell to hold exactly the
            // expected text and nothing more.
            EXPECT_TRUE(
                html.contains(QStringLiteral("1px;\">%1</td>").arg(QString::fromUtf8(cell))))
                << cell;
        }
        // No source, no source block.
        EXPECT_FALSE(html.contains(QLatin1String("<pre>")));
    }
}

// A deterministic stored function with source, whose first argument has a description in the
// catalog and whose second has none, returning INTEGER.
catalog::RoutineRow NetFunction() {
    catalog::RoutineRow row;
    row.found = true;
    row.name = QStringLiteral("NET");
    row.isFunction = true;
    row.deterministic = true;
    row.source = QStringLiteral("begin\n  return GROSS * 100 / (100 + RATE);\nend");
    row.arguments = {
        {Param("GROSS", "DECIMAL", catalog::ptInput, catalog::dtBCD), QStringLiteral("Gross")},
        {Param("RATE", "VARCHAR", catalog::ptInput, catalog::dtAnsiString, 5), std::nullopt}};
    row.returns = Param("", "INTEGER", catalog::ptResult, catalog::dtInt32);
    return row;
}

TEST(KindDocs, StoredFunctionBlock) {
    DocFixture f;
    f.catalog.routines[QStringLiteral("NET")] = NetFunction();
    // The descriptions text gives the function a description that refers to TAX and gives RATE the
    // description the catalog lacks.
    f.writeDescriptions(QStringLiteral("[NET]\n_Description=Net of @@TAX@@\nRATE=Percent\n"));
    // The link leads to a section of the document.
    f.document(catalog::Kind::Table, QStringLiteral("TAX"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Function, QStringLiteral("NET"), out);

    // From RATE's name cell to the end of the argument table: the rest of RATE's row and the
    // return row.
    const QStringList rows = Slice(out.html, QStringLiteral(">RATE<"), QStringLiteral("</table>"));
    // The length shows as VARCHAR(5); the return row reads RES and Return, and its empty
    // description cell holds &nbsp;.
    EXPECT_TRUE(SameLines(
        rows,
        Lines({
            R"(<td class="cell" style="border-width: 1px 0 0 1px;">RATE</td>)",
            R"(<td class="cell" style="border-width: 1px 0 0 1px;">VARCHAR(5)</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 0 1px;">Percent</td>)",
            "</tr>",
            R"(<tr class="cell">)",
            R"(<td align="center" class="cell" style="border-width: 1px 0 1px 1px;">RES</td>)",
            R"(<td class="cell" style="border-width: 1px 0 1px 1px;">Return</td>)",
            R"(<td class="cell" style="border-width: 1px 0 1px 1px;">INTEGER</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">&nbsp;</td>)",
            "</tr>",
            "</table>",
        })));
    // (2) counts the arguments, and @@TAX@@ became a link because TAX is documented.
    EXPECT_EQ(
        out.html.first(),
        R"(<h3 class=""><a name="NET">NET</a>&nbsp;(2) - Net of <a href="#TAX">TAX</a></h3>)");
    const QString html = out.html.join(QLatin1Char('\n'));
    EXPECT_TRUE(html.contains(QLatin1String(">Deterministic</td>")));
    EXPECT_TRUE(html.contains(
        QLatin1String("<pre>begin\n  return GROSS * 100 / (100 + RATE);\nend</pre>")));
    // Each argument gets a line, GROSS with its catalog description and RATE with the one from the
    // descriptions text.
    EXPECT_TRUE(SameLines(out.descriptions, Lines({"[NET]", "_Description=Net of @@TAX@@",
                                                   "_Note=", "_Scope=", "_FootNote=", "_Checked=0",
                                                   "GROSS=Gross", "RATE=Percent", ""})));
    // In SQL the reference is written as the plain name TAX, and both parameters get a comment.
    EXPECT_TRUE(
        SameLines(out.sql, Lines({"COMMENT ON FUNCTION NET IS 'Net of TAX';",
                                  "COMMENT ON FUNCTION PARAMETER NET.GROSS IS 'Gross';",
                                  "COMMENT ON FUNCTION PARAMETER NET.RATE IS 'Percent';"})));
}

// A legacy function with an entry point and module and no source; deterministic is left unset.
TEST(KindDocs, ExternalFunctionShowsEntryPointNotSource) {
    DocFixture f;
    catalog::RoutineRow row;
    row.found = true;
    row.name = QStringLiteral("STR_LEN");
    row.isFunction = true;
    row.legacy = true;
    row.entryPoint = QStringLiteral("IB_UDF_strlen");
    row.moduleName = QStringLiteral("ib_udf");
    row.arguments = {
        {Param("$1", "VARCHAR", catalog::ptInput, catalog::dtAnsiString, 255), std::nullopt}};
    row.returns = Param("", "INTEGER", catalog::ptResult, catalog::dtInt32);
    f.catalog.routines[row.name] = row;
    f.dl.add(descriptions::DescribedKind::Function, row.name, QStringLiteral("Length"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Function, row.name, out);
    const QString html = out.html.join(QLatin1Char('\n'));
    EXPECT_TRUE(html.contains(QLatin1String(">IB_UDF_strlen</td>")));
    EXPECT_TRUE(html.contains(QLatin1String(">ib_udf</td>")));
    // Its only argument has no description anywhere.
    EXPECT_FALSE(html.contains(QLatin1String("Deterministic")));
    // Unnamed arguments get no descriptions line and no comment.
    EXPECT_TRUE(SameLines(out.descriptions, Lines({"[STR_LEN]", "_Description=Length", "_Note=",
                                                   "_Scope=", "_FootNote=", "_Checked=0", ""})));
    // Only the function itself gets a comment.
    EXPECT_TRUE(SameLines(out.sql, Lines({"COMMENT ON FUNCTION STR_LEN IS 'Length';"})));
}

TEST(KindDocs, PackageListsRoutinesAndWritesTheirSections) {
    DocFixture f;
    catalog::PackageRow package;
    package.found = true;
    package.headerSource =
        QStringLiteral("begin\n  procedure ADD_ORDER (C integer) returns (ID integer);\nend");
    package.routines = {{QStringLiteral("ADD_ORDER"), false}, {QStringLiteral("open"), true}};
    // The package header source is shown in its own block; the routine list names ADD_ORDER and
    // open.
    f.catalog.packages[QStringLiteral("BILLING")] = package;
    catalog::RoutineRow add;
    add.found = true;
    add.packageName = QStringLiteral("BILLING");
    add.name = QStringLiteral("ADD_ORDER");
    add.arguments = {
        {Param("C", "INTEGER", catalog::ptInput, catalog::dtInt32), QStringLiteral("Who")},
        {Param("ID", "INTEGER", catalog::ptOutput, catalog::dtInt32), std::nullopt}};
    // Packaged routines are keyed by package and routine name joined with a dot.
    f.catalog.routines[QStringLiteral("BILLING.ADD_ORDER")] = add;
    catalog::RoutineRow open;
    open.found = true;
    open.packageName = QStringLiteral("BILLING");
    open.name = QStringLiteral("open");
    open.isFunction = true;
    open.returns = Param("", "INTEGER", catalog::ptResult, catalog::dtInt32);
    f.catalog.routines[QStringLiteral("BILLING.open")] = open;
    f.dl.add(descriptions::DescribedKind::Package, QStringLiteral("BILLING"),
             QStringLiteral("Order entry"));
    // open's description comes only from the descriptions text and holds < and >.
    f.writeDescriptions(QStringLiteral("[BILLING.open]\n_Description=Open <total>\n"));
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Package, QStringLiteral("BILLING"), out);

    const QString html = out.html.join(QLatin1Char('\n'));
    // (2) counts the package's routines.
    EXPECT_TRUE(html.contains(QLatin1String(
        R"(<h3 class=""><a name="BILLING">BILLING</a>&nbsp;(2) - Order entry</h3>)")));
    // Each listed routine links to its own section; input arguments go in parentheses and output
    // arguments after RETURNS.
    EXPECT_TRUE(html.contains(QLatin1String(
        R"(1px;"><a href="#BILLING.ADD_ORDER">ADD_ORDER</a></td>)"
        "\n"
        R"(<td class="cell" style="border-width: 1px 0 0 1px;">(C INTEGER) RETURNS (ID INTEGER)</td>)")));
    // A function with no arguments shows empty parentheses and RETURNS with its result type, and
    // as the last row gets a bottom border.
    EXPECT_TRUE(html.contains(QLatin1String(
        R"(<a href="#BILLING.open">open</a></td>)"
        "\n"
        R"(<td class="cell" style="border-width: 1px 0 1px 1px;">() RETURNS INTEGER</td>)")));
    // The header source gets a block with the subtitle Header.
    EXPECT_TRUE(html.contains(QLatin1String(">Header</td></tr>")));
    // Each routine's section follows under its qualified name; ADD_ORDER has no description, so
    // its heading ends with &nbsp; and no dash.
    EXPECT_TRUE(html.contains(
        QLatin1String(R"(<a name="BILLING.ADD_ORDER">BILLING.ADD_ORDER</a>&nbsp;(2)&nbsp;</h3>)")));
    EXPECT_TRUE(html.contains(
        QLatin1String(R"(<a name="BILLING.open">BILLING.open</a>&nbsp;(0) - Open <total></h3>)")));
    // The package section comes first, then one section per routine in list order; ID= is written
    // though ID has no description.
    EXPECT_TRUE(SameLines(out.descriptions, Lines({"[BILLING]",
                                                   "_Description=Order entry",
                                                   "_Note=",
                                                   "_Scope=",
                                                   "_FootNote=",
                                                   "_Checked=0",
                                                   "",
                                                   "[BILLING.ADD_ORDER]",
                                                   "_Description=",
                                                   "_Note=",
                                                   "_Scope=",
                                                   "_FootNote=",
                                                   "_Checked=0",
                                                   "C=Who",
                                                   "ID=",
                                                   "",
                                                   "[BILLING.open]",
                                                   "_Description=Open <total>",
                                                   "_Note=",
                                                   "_Scope=",
                                                   "_FootNote=",
                                                   "_Checked=0",
                                                   ""})));
    // ADD_ORDER itself gets no comment since it has no description, and the lowercase routine name
    // open is quoted while the package name is not.
    EXPECT_TRUE(
        SameLines(out.sql, Lines({"COMMENT ON PACKAGE BILLING IS 'Order entry';",
                                  "COMMENT ON PROCEDURE PARAMETER BILLING.ADD_ORDER.C IS 'Who';",
                                  R"(COMMENT ON FUNCTION BILLING."open" IS 'Open <total>';)"})));
}

TEST(KindDocs, ExceptionEscapesNameAndMessage) {
    DocFixture f;
    catalog::ExceptionRow row;
    row.found = true;
    // The message holds >, double quotes and a newline, and the name holds & and parentheses.
    row.message = QStringLiteral("Total @1 > \"limit\"\nfor @2");
    const QString name = QStringLiteral("Out & (about)");
    f.catalog.exceptions[name] = row;
    generate::Outputs out;
    generate::DocumentObject(f.context(), catalog::Kind::Exception, name, out);
    // Name and message are escaped for HTML, the newline becomes <br/>, and with no description
    // the heading ends in &nbsp; without a dash.
    EXPECT_TRUE(SameLines(
        out.html,
        Lines({
            R"x(<h3 class=""><a name="Out &amp; (about)">Out &amp; (about)</a>&nbsp;</h3>)x",
            R"(<table width="100%" border="0" cellpadding="2" cellspacing="0">)",
            R"(<tr class="cell">)",
            R"(<td width="80" class="header" style="border-width: 1px 0 1px 1px;">Message</td>)",
            R"(<td class="cell" style="border-width: 1px 1px 1px 1px;">Total @1 &gt; &quot;limit&quot;<br/>for @2</td>)",
            "</tr>",
            "</table>",
            "<br/>",
            "",
        })));
    // Nothing is described, so no SQL is written.
    EXPECT_TRUE(out.sql.isEmpty());
}

TEST(KindDocs, TableSourcesOnlyWhenIncluded) {
    struct Case {
        const char* name;
        bool includeSources;
        bool triggerChecked;
        QStringList present;
        QStringList absent;
    };
    // With sources off, the triggers list and view source are neither read nor written; with them
    // on, a checked trigger is linked and an unchecked or inactive one is named as plain text.
    const Case cases[] = {
        {"without sources nothing is read or written", false, true, {}, {"Triggers (", "<pre>"}},
        {"checked trigger is linked, view source follows",
         true,
         true,
         {"Triggers (2)", R"(<a href="#V_BIU">V_BIU</a>)", ">OLD_ONE</td>", ">inactive</td>",
          "<pre>select ID from T</pre>"},
         {}},
        {"unchecked trigger is named without a link",
         true,
         false,
         {">V_BIU</td>"},
         {R"(href="#V_BIU")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        const QString view = QStringLiteral("V");
        f.catalog.views << view;
        // The aggregate fills name, attributes, dataType and type in that order.
        f.catalog.columns[view] = {catalog::ColumnRow{QStringLiteral("ID"), catalog::caAllowNull,
                                                      catalog::dtInt32,
                                                      TypeNamed(QStringLiteral("INTEGER"))}};
        // The leading newline of the view source is dropped, so the block starts with select.
        f.catalog.viewSources[view] = QStringLiteral("\nselect ID from T");
        f.catalog.triggersOfTable[view] = {Trigger("V_BIU", "V", 17, 0),
                                           Trigger("OLD_ONE", "V", 2, 1, false)};
        catalog::ObjectTree tree;
        // The group label ends in a space after the count, while the expected heading reads
        // Triggers (2) without it.
        const int group = tree.addGroup(catalog::Kind::Trigger, QStringLiteral("Triggers (2) "));
        tree.addChild(group, QStringLiteral("V_BIU"),
                      c.triggerChecked ? catalog::kChecked : catalog::kUnchecked);
        tree.addChild(group, QStringLiteral("OLD_ONE"), catalog::kUnchecked);
        generate::DocContext ctx = f.context();
        // The context copy carries the switch and the tree for this case alone.
        ctx.options.includeSources = c.includeSources;
        ctx.tree = &tree;
        generate::Outputs out;
        generate::DocumentObject(ctx, catalog::Kind::Table, view, out);
        const QString html = out.html.join(QLatin1Char('\n'));
        for (const QString& s : c.present) EXPECT_TRUE(html.contains(s)) << s.toStdString();
        for (const QString& s : c.absent) EXPECT_FALSE(html.contains(s)) << s.toStdString();
        if (!c.includeSources) {
            // With sources off the catalog must not even be asked for triggers or view source.
            EXPECT_EQ(f.catalog.callCount(QStringLiteral("tableTriggers")), 0);
            EXPECT_EQ(f.catalog.callCount(QStringLiteral("viewSource")), 0);
        }
        // Whether or not sources follow, the block ends with <br/> and an empty line.
        EXPECT_EQ(out.html.last(), QString());
        EXPECT_EQ(out.html[out.html.size() - 2], QStringLiteral("<br/>"));
    }
}

TEST(KindDocs, EscapingAndSourceLines) {
    // &, <, > and the double quote are escaped; the single quote is left.
    EXPECT_EQ(generate::HtmlName(QStringLiteral("a&b<c>\"d'")),
              QStringLiteral("a&amp;b&lt;c&gt;&quot;d'"));
    struct Case {
        const char* name;
        QString text;
        QStringList lines;  // after the subtitle line, before </table>
    };
    const QString open = QStringLiteral(
        "<tr class=\"cell\"><td class=\"cell\" style=\"border-width: 0 1px 1px 1px;\"><pre>");
    // Both CR LF and a lone CR end a line; trailing spaces are trimmed while leading ones stay;
    // blank lines are dropped at both ends and kept inside.
    const Case cases[] = {
        {"CR LF and lone CR both end lines",
         QStringLiteral("a\r\nb\rc"),
         {open + "a", "b", "c</pre></td></tr>"}},
        {"one line", QStringLiteral("  x < y  "), {open + "  x &lt; y</pre></td></tr>"}},
        {"inner blank lines stay",
         QStringLiteral("\n\na\n\nb\n\n"),
         {open + "a", "", "b</pre></td></tr>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        // AddSourceBlock appends the table line, the subtitle row, one line per source line with
        // the cell opening on the first and the closing tags on the last, then </table>.
        generate::AddSourceBlock(lines, QStringLiteral("Source"), c.text);
        ASSERT_GE(lines.size(), 3);
        // mid(2, size - 3) skips the table and subtitle lines and leaves out </table>.
        EXPECT_TRUE(SameLines(lines.mid(2, lines.size() - 3), c.lines));
        EXPECT_EQ(lines.last(), QStringLiteral("</table>"));
    }
    QStringList none;
    // Text of only spaces, tabs and newlines appends nothing, not even the table.
    generate::AddSourceBlock(none, QStringLiteral("Source"), QStringLiteral(" \n\t\n"));
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace
}  // namespace velloran::testing
