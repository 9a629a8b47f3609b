// A procedure and a stored function of one name (CALC, both with parameters X and A), beside a
// procedure and a function with names of their own: two sections, two anchors, two sections of
// the descriptions file, and a comment script that isql applies to a copy without comments.

#include "DocumentSupport.h"
#include "catalog/ConnectionParams.h"
#include "descriptions/DescriptionsFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kFixture = QStringLiteral(VELLORAN_TESTDATA_DIR "/namesakes.fdb");

// Runs isql-fb on the script file against the database, stopping at the first error; its
// output when it fails.
QString ApplyScript(const QString& script, const QString& database) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {"-q", "-bail", "-ch", "UTF8", "-user", "SYSDBA", "-i", script, database});
    if (!isql.waitForFinished(120000)) return QStringLiteral("isql did not finish");
    if (isql.exitCode() == 0) return QString();
    return QStringLiteral("isql failed: ") + QString::fromUtf8(isql.readAll());
}

class Namesakes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("namesakes.fdb"));
        ASSERT_TRUE(QFile::copy(kFixture, m_db));
    }
    // Documents the copy with the options given into a folder of its own.
    void Document(const QStringList& options) {
        m_out = m_dir.filePath(QStringLiteral("out%1").arg(++m_runs));
        const DocRun r = VelloranDoc(QStringList{"--database", m_db, "--output", m_out} << options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        m_html = ReadLines(path("html"));
    }
    QString path(const char* ext) const {
        return QDir(m_out).filePath(QStringLiteral("namesakes.%1").arg(QLatin1String(ext)));
    }
    // The anchors of the section headings, in order, each as "anchor=shown name".
    QStringList Headings() const {
        static const QRegularExpression kHeading(
            QStringLiteral("^<h3 class=\"\"><a name=\"([^\"]*)\">([^<]*)</a>"));
        QStringList headings;
        for (const QString& line : m_html) {
            const QRegularExpressionMatch m = kHeading.match(line);
            if (m.hasMatch()) headings << m.captured(1) + QLatin1Char('=') + m.captured(2);
        }
        return headings;
    }
    // The name cells of the parameter rows under the heading anchored at anchor.
    QStringList ParameterNames(const QString& anchor) const {
        QStringList names;
        for (const QStringList& cells : RowsAfterHeading(m_html, anchor))
            names << (cells.size() > 1 ? cells[1] : QStringLiteral("<short row>"));
        return names;
    }

    QTemporaryDir m_dir;
    QString m_db, m_out;
    QStringList m_html;
    int m_runs = 0;
};

}  // namespace

// The procedure keeps the plain anchor and the plain section; the function of its name is
// anchored and filed as FUNCTION CALC; names of their own stay plain.
TEST_F(Namesakes, ProcedureAndFunctionAreTwoSections) {
    ASSERT_NO_FATAL_FAILURE(Document({"--all"}));
    EXPECT_EQ(Headings(),
              QStringList({"CALC=CALC", "ONLY_P=ONLY_P", "FUNCTION CALC=CALC", "ONLY_F=ONLY_F"}));
    struct Section {
        const char* anchor;
        QStringList parameters;
    };
    const Section sections[] = {
        {"CALC", {"X", "A", "Y"}},
        {"FUNCTION CALC", {"A", "X", "Return"}},
        {"ONLY_P", {"X"}},
        {"ONLY_F", {"A", "Return"}},
    };
    for (const Section& s : sections) {
        SCOPED_TRACE(s.anchor);
        EXPECT_EQ(ParameterNames(QString::fromLatin1(s.anchor)), s.parameters);
    }

    const QStringList ini = ReadLines(path("ini"));
    EXPECT_EQ(ini.filter(QRegularExpression(QStringLiteral("^\\["))),
              QStringList({"[CALC]", "[ONLY_P]", "[FUNCTION CALC]", "[ONLY_F]"}));
    const descriptions::DescriptionsFile file(path("ini"));
    struct Entry {
        const char* section;
        const char* key;
        QString value;
    };
    const Entry entries[] = {
        {"CALC", "_Description", "The procedure CALC"},
        {"CALC", "X", "Procedure input X"},
        {"CALC", "A", "Procedure input A, größer"},
        {"CALC", "Y", "Procedure output Y"},
        {"FUNCTION CALC", "_Description", "The function CALC"},
        {"FUNCTION CALC", "A", "Function argument A"},
        {"FUNCTION CALC", "X", "Function argument X, €"},
        {"ONLY_F", "A", "Only function A"},
        {"ONLY_P", "X", "Only procedure X"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.section) + " / " + e.key);
        EXPECT_EQ(file.value(e.section, e.key, QStringLiteral("<missing>")), e.value);
    }
    EXPECT_EQ(file.value("FUNCTION CALC", "Y", "<missing>"), QStringLiteral("<missing>"));
}

// A descriptions file tells the two apart by their sections, its links reach each, and its
// _Checked keys select each on its own: the function alone keeps the plain anchor, being the
// only CALC there.
TEST_F(Namesakes, DescriptionsFileSectionsReachTheirOwnObject) {
    const QString ini = m_dir.filePath(QStringLiteral("namesakes.ini"));
    ASSERT_TRUE(WriteBytes(ini,
                           "[CALC]\r\n_Description=From the file: procedure\r\nX=Proc X\r\n"
                           "_Checked=0\r\n"
                           "[FUNCTION CALC]\r\n_Description=From the file: function\r\n"
                           "X=Func X\r\n_Checked=1\r\n"
                           "[ONLY_P]\r\n_Description=See @@CALC@@ and @@FUNCTION CALC@@\r\n"));
    ASSERT_NO_FATAL_FAILURE(Document({"--descriptions", ini, "--all"}));
    const QString sql = QString::fromUtf8(ReadAll(path("sql")));
    for (const char* line : {"COMMENT ON PROCEDURE CALC IS 'From the file: procedure';",
                             "COMMENT ON PROCEDURE PARAMETER CALC.X IS 'Proc X';",
                             "COMMENT ON FUNCTION CALC IS 'From the file: function';",
                             "COMMENT ON FUNCTION PARAMETER CALC.X IS 'Func X';"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(sql.contains(QString::fromUtf8(line)));
    }
    EXPECT_EQ(RowsAfterHeading(m_html, "CALC").at(0).at(3), QStringLiteral("Proc X"));
    EXPECT_EQ(RowsAfterHeading(m_html, "FUNCTION CALC").at(1).at(3), QStringLiteral("Func X"));
    // A link by the plain name leads to the procedure; the function's is its qualified anchor.
    const QStringList onlyP = m_html.filter(QStringLiteral("<a name=\"ONLY_P\">"));
    ASSERT_EQ(onlyP.size(), 1);
    EXPECT_TRUE(onlyP[0].contains(QStringLiteral("<a href=\"#CALC\">")));
    EXPECT_TRUE(onlyP[0].contains(QStringLiteral("<a href=\"#FUNCTION CALC\">")));
    EXPECT_EQ(Headings(),
              QStringList({"CALC=CALC", "ONLY_P=ONLY_P", "FUNCTION CALC=CALC", "ONLY_F=ONLY_F"}));

    ASSERT_NO_FATAL_FAILURE(Document({"--descriptions", ini, "--checked"}));
    EXPECT_EQ(Headings(), QStringList({"CALC=CALC"}));
    EXPECT_EQ(ParameterNames("CALC"), QStringList({"A", "X", "Return"}));
    EXPECT_TRUE(ReadLines(path("ini")).contains(QStringLiteral("[FUNCTION CALC]")));
}

// The whole comment script runs through isql -bail on a copy without comments and sets every
// comment of the original, as stored bytes: the pair's parameters take PROCEDURE PARAMETER and
// FUNCTION PARAMETER, the procedure with a name of its own the plain PARAMETER.
TEST_F(Namesakes, CommentScriptSetsEveryCommentOnACopyWithout) {
    ASSERT_NO_FATAL_FAILURE(Document({"--all"}));
    const QStringList script = ReadLines(path("sql"));
    EXPECT_EQ(script.filter(QRegularExpression(QStringLiteral("^COMMENT ON PARAMETER "))),
              QStringList({"COMMENT ON PARAMETER ONLY_P.X IS 'Only procedure X';"}));

    QString bare = QString::fromUtf8(ReadAll(VELLORAN_SOURCE_DIR "/tests/fixtures/namesakes.sql"));
    bare.remove(QRegularExpression(QStringLiteral("^comment on [^\\n]*\\n"),
                                   QRegularExpression::MultilineOption));
    const QString target = m_dir.filePath(QStringLiteral("bare.fdb"));
    bare.replace(QStringLiteral("@DB@"), target);
    const QString bareScript = m_dir.filePath(QStringLiteral("bare.sql"));
    ASSERT_TRUE(WriteBytes(bareScript, bare.toUtf8()));
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(QStringLiteral("isql-fb"), {"-q", "-b", "-ch", "UTF8", "-i", bareScript});
    ASSERT_TRUE(build.waitForFinished(120000));
    ASSERT_EQ(build.exitCode(), 0) << build.readAll().toStdString();

    catalog::FirebirdConnection db;
    db.attach(Embedded(m_db));
    const QMap<QString, QByteArray> intended = StoredComments(db);
    db.detach();
    for (const char* key : {"parameter|CALC|X", "argument|CALC|X", "parameter|CALC|A",
                            "argument|CALC|A", "procedure|CALC|", "function|CALC|"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(intended.value(QString::fromLatin1(key), "<null>"), QByteArray("<null>"));
    }
    const QString error = ApplyScript(path("sql"), target);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    db.attach(Embedded(target));
    ExpectSameComments(StoredComments(db), intended);
}
