// Outputs of an ordinary Firebird 3 database on which they used to go wrong: views, a table
// and a sequence of one name, a domain named like a column, columns differing in case only,
// names with a double quote, comments beyond the Basic Multilingual Plane.

#include "DocumentSupport.h"
#include "catalog/ConnectionParams.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kFixture = QStringLiteral(VELLORAN_TESTDATA_DIR "/output_faults.fdb");

// Document must run first in each test, since it fills m_db, m_text and m_html, which path, Marks
// and the checks read. A second call copies the fixture afresh and overwrites the outputs in the
// same temporary folder.
class OutputFaults : public ::testing::Test {
protected:
    // Documents every object of a copy of the fixture over the given connection charset.
    void Document(const QString& charset) {
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("output_faults.fdb"));
        // QFile::copy does not overwrite an existing file, so without this removal every later
        // call (the charset loop) would fail its copy.
        QFile::remove(m_db);
        ASSERT_TRUE(QFile::copy(kFixture, m_db));
        // The HTML, SQL and INI outputs land directly in the temporary folder, where path() looks
        // for them as output_faults.<ext>.
        const DocRun r = VelloranDoc({"--database", m_db, "--charset", charset, "--domains",
                                      "--indices", "--all", "--output", m_dir.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The whole text of each output, keyed by extension, so a case can look for substrings
        // that span lines, such as the "\r\n" inside the expected INI sections.
        for (const char* ext : {"html", "sql", "ini"})
            m_text[ext] = QString::fromUtf8(ReadAll(path(ext)));
        // The HTML again as lines, the form RowsAfterHeading reads for Marks.
        m_html = ReadLines(path("html"));
    }
    QString path(const char* ext) const {
        return m_dir.filePath(QStringLiteral("output_faults.%1").arg(QLatin1String(ext)));
    }
    // PK, FK, UNQ and NOT NULL marks of a column as four letters ("P--N"), by its name cell.
    QString Marks(const QString& tableAnchor, const QString& column) const {
        // The row is matched by its fifth cell with an exact, case-sensitive compare, so PAIR's
        // "A" and "a" are different rows; rows of fewer than five cells are skipped.
        for (const QStringList& cells : RowsAfterHeading(m_html, tableAnchor)) {
            if (cells.size() < 5 || cells[4] != column) continue;
            QString marks;
            // Cells 0 to 3 map to these letters in order. For example, cells "*", "", "", "*", "a"
            // give "P--N".
            const char letters[] = "PFUN";
            for (int i = 0; i < 4; ++i)
                marks +=
                    cells[i] == QLatin1String("*") ? QLatin1Char(letters[i]) : QLatin1Char('-');
            return marks;
        }
        // Reached when no row under the heading has this name, which keeps a missing row apart
        // from a row without marks.
        return QStringLiteral("<no row>");
    }

    QTemporaryDir m_dir;
    QString m_db;
    std::map<std::string, QString> m_text;
    QStringList m_html;
};

TEST_F(OutputFaults, EachCaseComesOutRight) {
    ASSERT_NO_FATAL_FAILURE(Document(QStringLiteral("UTF8")));
    struct Case {
        const char* name;
        const char* output;  // html, sql or ini
        QStringList present;
        QStringList absent;
    };
    // Each case names one output and lists substrings that must occur in it and substrings that
    // must not.
    const std::vector<Case> cases = {
        {"a view is commented as a view",
         "sql",
         {"COMMENT ON VIEW V_SAME IS 'A view';",
          "COMMENT ON COLUMN V_SAME.ID IS 'The view''s column';"},
         {"COMMENT ON TABLE V_SAME"}},
        {"a table and a sequence of one name keep their own comments",
         "sql",
         {"COMMENT ON TABLE SAME IS 'The table SAME';",
          "COMMENT ON SEQUENCE SAME IS 'The sequence SAME';"},
         {"COMMENT ON SEQUENCE SAME IS 'The table SAME';"}},
        {"a domain named like a column lends it no comment",
         "sql",
         {"COMMENT ON DOMAIN \"PAIR.A\" IS 'The domain named like a column';"},
         {"COMMENT ON COLUMN PAIR.A IS"}},
        {"descriptions file sections keep their names",
         "ini",
         {"[SAME]\r\n_Description=The table SAME\r\n",
          "[SAME]\r\n_Description=The sequence SAME\r\n",
          "[PAIR.A]\r\n_Description=The domain named like a column\r\n",
          "[PAIR]\r\n_Description=Columns that differ in case only\r\n",
          "_Checked=0\r\nA=\r\na=\r\nB=\r\nb=\r\n"},
         {}},
        {"characters beyond the BMP survive in every output",
         "html",
         {"Smile 😀, CJK 𠀋, Czech ž", "Key 🔑"},
         {"\uFFFD"}},
        {"characters beyond the BMP survive in the script",
         "sql",
         {"COMMENT ON TABLE EMOJI IS _UTF8 'Smile 😀, CJK 𠀋, Czech ž';",
          "COMMENT ON COLUMN EMOJI.ID IS _UTF8 'Key 🔑';"},
         {}},
        {"characters beyond the BMP survive in the descriptions file",
         "ini",
         {"_Description=Smile 😀, CJK 𠀋, Czech ž", "ID=Key 🔑"},
         {}},
        {"names are escaped in anchors, cells and links",
         "html",
         {"<h3 class=\"\"><a name=\"Q&quot;T\">Q&quot;T</a>&nbsp;(2)", ">c&quot;d</td>",
          ">e&lt;f&gt;&amp;</td>", ">FK &quot;x&quot;</td>",
          ">e&lt;f&gt;&amp;-><a href=\"#Q&quot;T\">Q&quot;T</a>.c&quot;d</td>",
          "<a name=\"PAIR.A\">PAIR.A</a>"},
         {"<a name=\"Q\"T\">", ">e<f>&</td>"}},
        {"the head declares UTF-8",
         "html",
         {"<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
          "charset=utf-8\">\r\n<style type=\"text/css\">"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // operator[] on the map yields an empty string for an extension Document did not read, so
        // its present checks would fail rather than crash.
        const QString& text = m_text[c.output];
        for (const QString& s : c.present) EXPECT_TRUE(text.contains(s)) << s.toStdString();
        for (const QString& s : c.absent) EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
}

TEST_F(OutputFaults, KeyMarksCompareColumnNamesExactly) {
    ASSERT_NO_FATAL_FAILURE(Document(QStringLiteral("UTF8")));
    struct Case {
        const char* name;
        QString table;  // anchor as written
        QString column;
        QString marks;  // PK, FK, UNQ, NOT NULL
    };
    const std::vector<Case> cases = {
        {"upper-case A carries only its own unique key", "PAIR", "A", "--UN"},
        {"lower-case a carries only its own primary key", "PAIR", "a", "P--N"},
        {"upper-case B has no key", "PAIR", "B", "----"},
        {"lower-case b carries only its own foreign key", "PAIR", "b", "-F--"},
        {"a reserved word as key column", "ORDER", "ORDER", "P--N"},
        {"a lower-case unique column", "ORDER", "value", "--UN"},
        {"a lower-case key column", "lower", "id", "P--N"},
        {"escaped names still match their keys", "Q&quot;T", "c&quot;d", "P--N"},
        {"escaped names still match their foreign keys", "Q&quot;T", "e&lt;f&gt;&amp;", "-F--"},
    };
    // schema.json marks the same columns (its names are not escaped).
    const DocRun r = VelloranDoc({"--database", m_db, "--all", "--format", "json", "--output",
                                  m_dir.filePath(QStringLiteral("json"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray objects =
        QJsonDocument::fromJson(ReadAll(m_dir.filePath(QStringLiteral("json/schema.json"))))
            .object()
            .value(QStringLiteral("objects"))
            .toArray();
    // The parameters are taken by value because they are unescaped in place: HTML anchors and
    // cells carry entities, schema.json raw names. "&amp;" is replaced last so that "&amp;lt;"
    // stays "&lt;"; for example, "e&lt;f&gt;&amp;" becomes "e<f>&".
    const auto jsonMarks = [&](QString table, QString column) {
        for (QString* name : {&table, &column})
            name->replace("&quot;", "\"")
                .replace("&lt;", "<")
                .replace("&gt;", ">")
                .replace("&amp;", "&");
        for (const QJsonValue& object : objects) {
            if (object[QStringLiteral("name")].toString() != table) continue;
            for (const QJsonValue& col : object[QStringLiteral("columns")].toArray()) {
                if (col[QStringLiteral("name")].toString() != column) continue;
                QString marks;
                for (const char* key : {"primaryKey", "foreignKey", "unique", "notNull"})
                    marks += col[QLatin1String(key)].toBool() ? QChar(key[0]).toUpper() : '-';
                return marks;
            }
        }
        // A different text from Marks' "<no row>", so a failure shows which output lacked the
        // column.
        return QStringLiteral("<no column>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Marks(c.table, c.column), c.marks);
        EXPECT_EQ(jsonMarks(c.table, c.column), c.marks) << "schema.json";
    }
}

// Over connections of other character sets the comments beyond the BMP still survive, short
// ones (read as text) and long ones (read as blobs): the stored UTF-8 is decoded by us, not
// converted by the server.
TEST_F(OutputFaults, CommentsBeyondTheBmpSurviveEveryConnectionCharset) {
    // Each charset redocuments a fresh copy, so m_text holds only that connection's outputs when
    // it is checked.
    for (const char* charset : {"UTF8", "NONE", "WIN1250", "UNICODE_FSS"}) {
        SCOPED_TRACE(charset);
        ASSERT_NO_FATAL_FAILURE(Document(QString::fromLatin1(charset)));
        for (const char* ext : {"html", "sql", "ini"}) {
            SCOPED_TRACE(ext);
            EXPECT_TRUE(m_text[ext].contains(QStringLiteral("Smile 😀, CJK 𠀋, Czech ž")));
            EXPECT_TRUE(m_text[ext].contains(QStringLiteral("Key 🔑")));
            EXPECT_TRUE(m_text[ext].contains(QStringLiteral("xxxx 😀 end")));
        }
    }
}

// The whole comment script runs through isql without an error and leaves every comment as it
// was: the sequence keeps its own, the view takes COMMENT ON VIEW.
TEST_F(OutputFaults, CommentScriptAppliesAndChangesNoComment) {
    ASSERT_NO_FATAL_FAILURE(Document(QStringLiteral("UTF8")));
    catalog::FirebirdConnection db;
    db.attach(Embedded(m_db));
    // The stored comments as raw bytes, keyed like "generator|SAME|", taken after documenting and
    // before the script runs. The connection is closed before isql opens the same file and
    // reopened afterwards.
    const QMap<QString, QByteArray> before = StoredComments(db);
    db.detach();
    // These guards make sure the fixture really holds a sequence comment and a comment beyond the
    // BMP, so that an unchanged result below means something; the second one compares UTF-8 bytes.
    ASSERT_EQ(before.value("generator|SAME|"), QByteArray("The sequence SAME"));
    ASSERT_EQ(before.value("relation|EMOJI|"), QStringLiteral("Smile 😀, CJK 𠀋, Czech ž").toUtf8());

    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The script is applied to the very database it came from; -b stops at the first error. Every
    // comment it sets must therefore equal what is already stored.
    isql.start(QStringLiteral("isql-fb"), {"-q", "-b", "-ch", "UTF8", "-i", path("sql"), m_db});
    ASSERT_TRUE(isql.waitForFinished(120000));
    // EXPECT rather than ASSERT, so the comments are still compared when isql reports an error.
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();

    db.attach(Embedded(m_db));
    ExpectSameComments(StoredComments(db), before);
}

}  // namespace
