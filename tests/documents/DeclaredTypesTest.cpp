// Every declared type of Firebird 3, documented by velloran-doc and compared with what
// Firebird's own isql -x writes for the same database.

#include "DocumentSupport.h"
#include "IsqlTypes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace velloran::testing;

namespace {

const QString kDatabase = QStringLiteral(VELLORAN_TESTDATA_DIR "/declared_types.fdb");

// Runs isql-fb -x with a UTF8 connection. A timeout (60 s) or a nonzero exit returns an empty
// string, so the size check below fails and prints an empty key list.
QString IsqlExtract(const QString& database) {
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {"-x", "-ch", "UTF8", database});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) return QString();
    return QString::fromUtf8(isql.readAllStandardOutput());
}

// Writes schema.json, including domains, and requires each type isql declares to appear under the
// same key, both sides passed through TypeTokens before comparing.
TEST(DeclaredTypes, EveryTypeReadsAsIsqlWritesIt) {
    QTemporaryDir out;
    const DocRun r = VelloranDoc({"--database", kDatabase, "--all", "--domains", "--format", "json",
                                  "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QMap<QString, QString> documented =
        DocumentedTypes(ReadAll(QDir(out.path()).filePath("schema.json")));
    const QMap<QString, QString> isql = IsqlDeclaredTypes(IsqlExtract(kDatabase));
    // Every domain, column, parameter and result of the fixture.
    ASSERT_EQ(isql.size(), 66) << QStringList(isql.keys()).join(", ").toStdString();
    for (auto it = isql.constBegin(); it != isql.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString() + ": isql writes " + it.value().toStdString());
        ASSERT_TRUE(documented.contains(it.key()));
        EXPECT_EQ(TypeTokens(documented.value(it.key())), TypeTokens(it.value()))
            << documented.value(it.key()).toStdString();
    }
}

// The two VARCHAR members carry a span whose title names their non-default character set and
// collation. CHANGING and NOTES expect the bare type with no span.
TEST(DeclaredTypes, TypeCellsNameCharacterSetsOtherThanTheDatabases) {
    QTemporaryDir out;
    const DocRun r = VelloranDoc({"--database", kDatabase, "--all", "--output", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString html =
        QString::fromUtf8(ReadAll(QDir(out.path()).filePath("declared_types.html")));
    struct Case {
        const char* member;
        const char* cell;  // the Type cell's content
    };
    const std::vector<Case> cases = {
        {"LATIN",
         R"(<span title="CHARACTER SET WIN1252 COLLATE PXW_INTL">VARCHAR(20)</span></td>)"},
        {"RAW_BYTES", R"(<span title="CHARACTER SET OCTETS">VARCHAR(10)</span></td>)"},
        {"CHANGING", ">VARCHAR(20)</td>"},
        {"NOTES", ">BLOB SUB_TYPE TEXT</td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const qsizetype at = html.indexOf(QStringLiteral(">%1</td>").arg(c.member));
        ASSERT_GE(at, 0);
        // The +5 skips the five characters of "</td>": next lands just after the member's cell,
        // and end just after the following one.
        const qsizetype next = html.indexOf(QStringLiteral("</td>"), at + 1) + 5;
        const qsizetype end = html.indexOf(QStringLiteral("</td>"), next) + 5;
        // Taking mid(next, end - next) yields the whole Type cell. endsWith ignores the opening td
        // and its attributes and checks only the content and the closing tag.
        EXPECT_TRUE(html.mid(next, end - next).endsWith(QString::fromUtf8(c.cell)))
            << html.mid(next, end - next).toStdString();
    }
}

}  // namespace
