// Catalogue comments that hold markup characters, line breaks of every kind, HTML, quotes and
// letters beyond ASCII come back exactly: through the comment script (applied by isql to the
// schema without comments) and through the descriptions text saved as the file, and they show
// in the HTML as text, read by an HTML5 parser.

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

const QString kFixture = QStringLiteral(VELLORAN_TESTDATA_DIR "/round_trip.fdb");
const QString kFixtureSql = QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fixtures/round_trip.sql");

class RoundTrip : public CommentedFixture {
protected:
    RoundTrip() : CommentedFixture(kFixture, kFixtureSql) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CommentedFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "full"));
    }
    // Documents db into the folder out, with the descriptions file when given.
    void Document(const QString& db, const QString& out, const QString& descriptions = {}) {
        QStringList args = {"--database", db,         "--domains", "--indices",
                            "--all",      "--output", path(out)};
        if (!descriptions.isEmpty()) args << "--descriptions" << descriptions;
        const DocRun r = VelloranDoc(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // A written file of the run into folder out, by the database's base name and extension.
    QString written(const QString& out, const QString& base, const char* ext) const {
        return path(out + QLatin1Char('/') + base + QLatin1Char('.') + QLatin1String(ext));
    }
};

TEST_F(RoundTrip, TheFixtureHoldsTheAwkwardTexts) {
    const QMap<QString, QByteArray> comments = CommentsOf(path("full.fdb"));
    struct Case {
        const char* key;
        QByteArray stored;
    };
    const std::vector<Case> cases = {
        {"column|PATHS|TMP", "C:\\temp\\new"},
        {"column|PATHS|BREAKS", "Line one\r\nLine two"},
        {"column|PATHS|LONE_CR", "Before\rafter"},
        {"column|PATHS|TAIL_BREAK", "Ends with a line break\n"},
        {"column|PATHS|X", "See @@X@@ and @@PATHS@@"},
        {"column|PATHS|WORLD", QStringLiteral("Grüße, Žluťoučký kůň, 😀").toUtf8()},
        {"domain|D_PAST|", "Before today: (VALUE<CURRENT_DATE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(comments.value(QString::fromLatin1(c.key)), c.stored);
    }
}

TEST_F(RoundTrip, CommentScriptStoresEveryCommentExactly) {
    const QMap<QString, QByteArray> intended = CommentsOf(path("full.fdb"));
    for (const char* charset : {"UTF8", "NONE"}) {
        SCOPED_TRACE(charset);
        const QString db = Applied(written("full", "full", "sql"), QString::fromLatin1(charset),
                                   QStringLiteral("scripted_%1.fdb").arg(charset));
        ExpectSameComments(CommentsOf(db), intended);
    }
}

// The descriptions text saved as the file of the schema without comments gives the same
// descriptions text and comment script, and the script stores the original comments.
TEST_F(RoundTrip, DescriptionsTextSavedAsTheFileComesBackExactly) {
    const QString file = path("saved.ini");
    ASSERT_TRUE(QFile::copy(written("full", "full", "ini"), file));
    ASSERT_NO_FATAL_FAILURE(Document(path("bare.fdb"), "from_file", file));
    for (const char* ext : {"ini", "sql"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(ReadAll(written("from_file", "bare", ext)),
                  ReadAll(written("full", "full", ext)));
    }
    const QString db = Applied(written("from_file", "bare", "sql"), QStringLiteral("UTF8"),
                               QStringLiteral("from_file.fdb"));
    ExpectSameComments(CommentsOf(db), CommentsOf(path("full.fdb")));
}

// Catalogue texts show as text in the HTML, from the catalogue and from the saved file alike;
// a description the user writes into the file keeps its HTML and its links.
TEST_F(RoundTrip, HtmlShowsCatalogueTextsAsText) {
    QByteArray saved = ReadAll(written("full", "full", "ini"));
    const QByteArray seq = "[G_SEQ]\r\n_Description=Counts \\<b>bold\\</b>\r\n_Note=";
    ASSERT_TRUE(saved.contains(seq));
    saved.replace(seq, seq + "A <i>user</i> note on @@PATHS@@ and @@NOWHERE@@");
    QFile file(path("saved.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved);
    file.close();
    ASSERT_NO_FATAL_FAILURE(Document(path("bare.fdb"), "from_file", file.fileName()));

    struct Case {
        const char* name;
        QString html;
        QStringList extraTags;  // besides those of the document's frame
    };
    const std::vector<Case> cases = {
        {"from the catalogue", written("full", "full", "html"), {}},
        {"from the saved file", written("from_file", "bare", "html"), {"i"}},
    };
    const QStringList frameTags = {"a", "body", "br", "h3", "table", "tbody", "td", "tr"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject parsed = ParsedHtml(c.html);
        EXPECT_EQ(parsed["errors"].toInt(-1), 0);
        QStringList tags;
        for (const QJsonValue& tag : parsed["tags"].toArray()) tags << tag.toString();
        QStringList expectedTags = frameTags + c.extraTags;
        expectedTags.sort();
        EXPECT_EQ(tags, expectedTags);
        QStringList names;
        for (const QJsonValue& name : parsed["names"].toArray()) names << name.toString();
        for (const QJsonValue& href : parsed["hrefs"].toArray())
            EXPECT_TRUE(names.contains(href.toString().mid(1))) << href.toString().toStdString();
        QStringList texts;
        for (const QJsonValue& text : parsed["texts"].toArray()) texts << text.toString();
        for (const char* shown :
             {"C:\\temp\\new", "Line one\nLine two", "Before\nafter", "<script>alert(1)</script>",
              "a<b c>d & e", "It's 'quoted'", "Ends with a line break\n", "See @@X@@ and @@PATHS@@",
              "\\@@ and \\\\ and \\< &amp;", "In: @@P_ECHO@@", "(VALUE < CURRENT_DATE)",
              "Odd <value> & more", "E_ODD - Raised on \"odd\" values"}) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("Grüße, Žluťoučký kůň, 😀")));
        EXPECT_TRUE(texts.contains(QStringLiteral("D_PAST - Before today: (VALUE<CURRENT_DATE)")));
        EXPECT_TRUE(texts.contains(QStringLiteral("G_SEQ - Counts <b>bold</b>")));
    }
    const QJsonObject fromFile = ParsedHtml(written("from_file", "bare", "html"));
    QStringList texts;
    for (const QJsonValue& text : fromFile["texts"].toArray()) texts << text.toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("A user note on PATHS and NOWHERE")));
    EXPECT_TRUE(fromFile["hrefs"].toArray().contains(QStringLiteral("#PATHS")));
    EXPECT_FALSE(fromFile["hrefs"].toArray().contains(QStringLiteral("#NOWHERE")));
}

}  // namespace
