/*
 * Renders a whole document for one domain and four tables whose names hold blanks, "=",
 * parentheses and leading blanks. It then parses the HTML with an external Python script to see
 * what a browser would take from it. ParseHtml writes the lines to a temporary file, runs
 * html_elements.py on it and reads back a JSON object of anchors, links and attribute names. The
 * test checks that no name adds an attribute, that each section is anchored once at its full name,
 * and that links exist only for objects that are documented.
 */
#include "TestSupport.h"
#include "catalog/ObjectTree.h"
#include "generate/GenerationRun.h"

#include "TypeNamed.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

namespace velloran::testing {
namespace {

// The blanks and "=" would turn into extra attributes if a name were written unquoted or with its
// quotes unescaped.
const QString kHostileTable = QStringLiteral("T autofocus onfocus=alert(1)");
const QString kHostileDomain = QStringLiteral("D autofocus onfocus=alert(2)");
const QString kEuro = QStringLiteral("Price (EUR)");
const QString kDollar = QStringLiteral("Price (USD)");
// The leading blanks must survive in the anchor and in any link to it.
const QString kPadded = QStringLiteral("  Padded (x)");

// A nullable INTEGER column with the given name.
catalog::ColumnRow Column(const char* name) {
    catalog::ColumnRow row;
    row.name = QString::fromUtf8(name);
    row.type = TypeNamed(QStringLiteral("INTEGER"));
    row.dataType = catalog::dtInt32;
    row.attributes = catalog::caAllowNull;
    return row;
}

// What a browser takes from the document: anchors, link targets and attribute names.
struct Parsed {
    QStringList anchors, links, attributes;
};

// A value that is not an array gives an empty list.
QStringList Strings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& value : array.toArray()) list << value.toString();
    return list;
}

Parsed ParseHtml(const QStringList& html) {
    // The directory and the file are removed when dir goes out of scope, after the script has
    // finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write the document";
    file.write(html.join(QLatin1Char('\n')).toUtf8());
    file.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(VELLORAN_SOURCE_DIR "/tests/generate/html_elements.py"), path});
    // On a timeout after 60 seconds or a nonzero exit, the script's stderr is reported and an
    // empty Parsed is returned, so later checks fail instead of crashing.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "html_elements.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not valid JSON gives an empty object, and therefore empty lists.
    const QJsonObject parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    return {Strings(parsed.value("anchors")), Strings(parsed.value("links")),
            Strings(parsed.value("attributes"))};
}

// Tables and a domain whose names hold blanks, "=", "(" and leading blanks; "Price (EUR)"
// refers to a documented table and domain and to an undocumented table and domain.
const generate::Outputs& Document(FakeCatalog& catalog, catalog::ObjectTree& tree,
                                  generate::MemorySink& sink) {
    // Captions are given directly here rather than through GroupWord.
    const int domains = tree.addGroup(catalog::Kind::Domain, QStringLiteral("Domains (1) "));
    tree.addChild(domains, kHostileDomain, catalog::kChecked);
    const int tables = tree.addGroup(catalog::Kind::Table, QStringLiteral("Tables (4) "));
    for (const QString& table : {kEuro, kDollar, kHostileTable, kPadded})
        tree.addChild(tables, table, catalog::kChecked);
    catalog.domainRows[kHostileDomain] =
        catalog::DomainRow{true, TypeNamed(QStringLiteral("INTEGER")), {}, {}, 0};
    catalog.columns[kEuro] = {Column("AMOUNT"), Column("CURRENCY")};
    // AMOUNT uses the documented domain, while CURRENCY names D_ABSENT, a domain that is not in
    // the tree.
    catalog.columnDomains[kEuro + QStringLiteral(".AMOUNT")] = kHostileDomain;
    catalog.columnDomains[kEuro + QStringLiteral(".CURRENCY")] = QStringLiteral("D_ABSENT");
    // One foreign key points to a documented table and one to ABSENT, which is not documented.
    catalog.foreignKeyRows[kEuro] = {{"FK_HOSTILE", kEuro, kHostileTable},
                                     {"FK_ABSENT", kEuro, "ABSENT"}};
    catalog.foreignKeyColumnRows[QStringLiteral("FK_HOSTILE")] = {{"AMOUNT", "ID"}};
    catalog.foreignKeyColumnRows[QStringLiteral("FK_ABSENT")] = {{"CURRENCY", "CODE"}};
    catalog.columns[kDollar] = {Column("AMOUNT")};
    catalog.columnDomains[kDollar + QStringLiteral(".AMOUNT")] = kHostileDomain;
    catalog.columns[kHostileTable] = {Column("ID")};
    catalog.columns[kPadded] = {Column("ID")};

    descriptions::DescriptionList dl;
    generate::RunOptions options;
    options.includeDomains = true;
    options.includeIndices = true;
    options.cssLines = {QStringLiteral("td.cell {}")};
    const generate::DocContext ctx{catalog, nullptr, dl, true, 1, options};
    // No progress callback is passed here.
    generate::RunGeneration(ctx, tree, sink);
    return sink.lines();
}

TEST(HtmlDocument, OddNamesStayInsideQuotedAttributesAndLinksLeadToSections) {
    FakeCatalog catalog;
    catalog::ObjectTree tree;
    generate::MemorySink sink;
    const generate::Outputs& out = Document(catalog, tree, sink);
    const Parsed parsed = ParseHtml(out.html);

    // No name adds an attribute of its own to any element.
    const QSet<QString> allowed = {"align", "border",  "cellpadding", "cellspacing",
                                   "class", "content", "href",        "http-equiv",
                                   "name",  "style",   "type",        "width"};
    for (const QString& attribute : parsed.attributes)
        EXPECT_TRUE(allowed.contains(attribute)) << attribute.toStdString();

    // Every section is anchored at its whole name, each name once.
    EXPECT_EQ(parsed.anchors,
              QStringList({kHostileDomain, kEuro, kDollar, kHostileTable, kPadded}));

    // Every link leads to a section of the document; the undocumented ones are text.
    for (const QString& link : parsed.links) {
        SCOPED_TRACE(link.toStdString());
        ASSERT_TRUE(link.startsWith(QLatin1Char('#')));
        EXPECT_TRUE(parsed.anchors.contains(link.mid(1)));
    }
    // Three links in document order: the EUR table's AMOUNT domain, the FK_HOSTILE target table
    // and the USD table's AMOUNT domain.
    EXPECT_EQ(parsed.links,
              QStringList({QLatin1Char('#') + kHostileDomain, QLatin1Char('#') + kHostileTable,
                           QLatin1Char('#') + kHostileDomain}));
    const QString html = out.html.join(QLatin1Char('\n'));
    // A domain that is not documented appears as plain cell text.
    EXPECT_TRUE(html.contains(QLatin1String(">D_ABSENT</td>")));
    // A foreign key to an undocumented table is written as text in the form column->table.column.
    EXPECT_TRUE(html.contains(QLatin1String(">CURRENCY->ABSENT.CODE</td>")));
}

}  // namespace
}  // namespace velloran::testing
