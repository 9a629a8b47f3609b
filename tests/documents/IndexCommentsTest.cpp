// Comments on indices and the database's own comment reach every output from the catalogue
// and from the descriptions file, come back exactly through the comment script applied by
// isql, and live in a section of the descriptions file that no object's section or key can
// be taken for.

#include "DocumentSupport.h"
#include "descriptions/DatabaseSection.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kFixture = QStringLiteral(VELLORAN_TESTDATA_DIR "/index_comments.fdb");
const QString kFixtureSql =
    QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fixtures/index_comments.sql");

// The fixture's comments as stored and as the descriptions file's markup writes them.
const QString kDatabaseText = QStringLiteral("Příručka skladu\r\nverze 2 — für €");
const QString kDatabaseMarkup = QStringLiteral("Příručka skladu\\r\\nverze 2 — für €");
const QString kPrice = QStringLiteral("Most <expensive> first & @@ITEMS@@");
const QString kUpper = QStringLiteral("Názvy bez ohledu na velikost");
const QString kKey = QStringLiteral("The key's index");

class IndexComments : public CommentedFixture {
protected:
    IndexComments() : CommentedFixture(kFixture, kFixtureSql) {}
    // Runs velloran-doc on db into the folder out with the extra arguments (the four texts
    // when they name no format).
    void Document(const QString& db, const QString& out, const QStringList& extra = {}) {
        const DocRun r = VelloranDoc(
            QStringList{"--database", db, "--indices", "--all", "--output", path(out)} + extra);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QString written(const QString& out, const QString& file) const {
        return path(out + QLatin1Char('/') + file);
    }
    QString WrittenText(const QString& out, const QString& file) const {
        return QString::fromUtf8(ReadAll(written(out, file)));
    }
};

TEST_F(IndexComments, TheFixtureHoldsThemAsStored) {
    const QMap<QString, QByteArray> comments = CommentsOf(path("full.fdb"));
    EXPECT_EQ(comments.value("database||"), kDatabaseText.toUtf8());
    EXPECT_EQ(comments.value("index|PK_ITEMS|"), kKey.toUtf8());
    EXPECT_EQ(comments.value("index|IX_ITEMS_UPPER|"), kUpper.toUtf8());
    EXPECT_EQ(comments.value("index|IX_ITEMS_NAME|"), QByteArray("<null>"));
}

TEST_F(IndexComments, TheCommentScriptStoresExactlyThoseComments) {
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "full"));
    const QString script = WrittenText("full", "full.sql");
    // The database's comment comes first, right after the script's character set.
    EXPECT_TRUE(script.startsWith("SET NAMES UTF8;\nCOMMENT ON DATABASE IS _UTF8 x'") ||
                script.startsWith("SET NAMES UTF8;\r\nCOMMENT ON DATABASE IS _UTF8 x'"))
        << script.toStdString();
    EXPECT_TRUE(script.contains("COMMENT ON INDEX PK_ITEMS IS 'The key''s index';"));
    EXPECT_FALSE(script.contains("IX_ITEMS_NAME"));
    const QMap<QString, QByteArray> intended = CommentsOf(path("full.fdb"));
    for (const char* charset : {"UTF8", "NONE"}) {
        SCOPED_TRACE(charset);
        const QString db = Applied(written("full", "full.sql"), QString::fromLatin1(charset),
                                   QStringLiteral("scripted_%1.fdb").arg(charset));
        ExpectSameComments(CommentsOf(db), intended);
    }
}

TEST_F(IndexComments, EveryFormatShowsThem) {
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "full"));
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "json", {"--format", "json"}));
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "md", {"--format", "markdown"}));

    // The HTML as a browser reads it: the database's block, then the index listing, whose
    // column of descriptions only the table with index comments has.
    const QJsonObject parsed = ParsedHtml(written("full", "full.html"));
    EXPECT_EQ(parsed["errors"].toInt(-1), 0);
    QStringList texts;
    for (const QJsonValue& text : parsed["texts"].toArray()) texts << text.toString();
    const qsizetype database = texts.indexOf(QStringLiteral("Database"));
    ASSERT_GE(database, 0);
    EXPECT_EQ(texts.value(database + 1), QStringLiteral("Příručka skladu\nverze 2 — für €"));
    EXPECT_LT(database, texts.indexOf(QStringLiteral("ITEMS\u00a0(3) - Stock items")));
    for (const QString& shown : {kKey, kPrice, kUpper})
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    const QString html = WrittenText("full", "full.html");
    EXPECT_EQ(html.count("style=\"border-width: 0 1px 0 1px;\">Description</td>"), 1);

    // JSON: the texts as markup, from the catalogue; nothing for an index without.
    const QJsonObject root =
        QJsonDocument::fromJson(ReadAll(written("json", "schema.json"))).object();
    const QJsonObject databaseDescription = root["database"]["description"].toObject();
    EXPECT_EQ(databaseDescription["text"].toString(), kDatabaseMarkup);
    EXPECT_EQ(databaseDescription["source"].toString(), "catalogue");
    QMap<QString, QString> indexTexts;
    for (const QJsonValue& object : root["objects"].toArray()) {
        for (const QJsonValue& index : object["indices"].toArray())
            indexTexts.insert(index["name"].toString(),
                              index["description"]["text"].toString("<none>"));
    }
    EXPECT_EQ(indexTexts.value("PK_ITEMS"), kKey);
    EXPECT_EQ(indexTexts.value("IX_ITEMS_PRICE"),
              QStringLiteral("Most \\<expensive> first \\& \\@@ITEMS\\@@"));
    EXPECT_EQ(indexTexts.value("IX_ITEMS_UPPER"), kUpper);
    EXPECT_EQ(indexTexts.value("IX_ITEMS_NAME"), "<none>");

    // Markdown: the database's comment under its heading, the index comments in a column.
    const QString readme = WrittenText("md", "README.md");
    EXPECT_TRUE(readme.startsWith("# full\n\nPříručka skladu<br>verze 2 — für €\n\n"))
        << readme.toStdString();
    const QString items = WrittenText("md", "tables/items.md");
    EXPECT_TRUE(items.contains("| Kind | Name | Columns | Description |"));
    EXPECT_TRUE(
        items.contains(QStringLiteral("| secondary | IX_ITEMS_UPPER | COMPUTED BY "
                                      "(upper(NAME)) | Názvy bez ohledu na velikost |")))
        << items.toStdString();
    EXPECT_TRUE(WrittenText("md", "tables/plain.md").contains("| Kind | Name | Columns |\n"));

    // The descriptions text: the database's section closes it.
    const QString ini = WrittenText("full", "full.ini");
    const QString section = QLatin1Char('[') + descriptions::kDatabaseSection +
                            QStringLiteral("]\r\n_Description=") + kDatabaseMarkup +
                            QStringLiteral("\r\n; ITEMS\r\n@PK_ITEMS=") + kKey;
    EXPECT_TRUE(ini.contains(section)) << ini.toStdString();
}

TEST_F(IndexComments, CoverageCountsTheDatabaseAndTheIndicesTheUserNamed) {
    const DocRun r = VelloranDoc({"coverage", path("full.fdb"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QMap<QString, QJsonObject> kinds;
    for (const QJsonValue& kind : QJsonDocument::fromJson(r.out.toUtf8())["kinds"].toArray())
        kinds.insert(kind["kind"].toString(), kind.toObject());
    EXPECT_EQ(kinds["Database"]["described"].toInt(), 1);
    EXPECT_EQ(kinds["Database"]["total"].toInt(), 1);
    // PLAIN's primary key and foreign key indices bear the server's names: not counted.
    EXPECT_EQ(kinds["Indices"]["described"].toInt(), 3);
    EXPECT_EQ(kinds["Indices"]["missing"].toArray(),
              (QJsonArray{"IX_DB", "IX_ITEMS_NAME", "IX_PLAIN_ITEM"}));
}

TEST_F(IndexComments, DiffReportsChangedIndexAndDatabaseComments) {
    const DocRun r = VelloranDoc({"diff", path("bare.fdb"), path("full.fdb")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("~ database description: \"\" -> \"") +
                                  QString(kDatabaseMarkup).replace("\\", "\\\\") +
                                  QLatin1Char('"'));
    EXPECT_TRUE(lines.contains("~ index ITEMS.PK_ITEMS description: \"\" -> \"The key's index\""))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("IX_ITEMS_NAME"));
}

// The text saved as the descriptions file of the schema without comments gives the same
// descriptions text and script, which stores the original comments; the file's texts win
// over the catalogue's.
TEST_F(IndexComments, TheDescriptionsFileRoundTripsAndComesFirst) {
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "full"));
    const QString file = path("saved.ini");
    ASSERT_TRUE(QFile::copy(written("full", "full.ini"), file));
    ASSERT_NO_FATAL_FAILURE(Document(path("bare.fdb"), "from_file", {"--descriptions", file}));
    EXPECT_EQ(ReadAll(written("from_file", "bare.ini")), ReadAll(written("full", "full.ini")));
    EXPECT_EQ(ReadAll(written("from_file", "bare.sql")), ReadAll(written("full", "full.sql")));
    const QString db = Applied(written("from_file", "bare.sql"), QStringLiteral("UTF8"),
                               QStringLiteral("from_file.fdb"));
    ExpectSameComments(CommentsOf(db), CommentsOf(path("full.fdb")));

    QByteArray edited = ReadAll(file);
    edited.replace(kDatabaseMarkup.toUtf8(), "From the file");
    edited.replace("@PK_ITEMS=The key's index", "@pk_items=Its own\r\n@IX_ITEMS_NAME=By name");
    // Without its line, an index takes the catalogue's text.
    edited.replace(QStringLiteral("@IX_ITEMS_UPPER=%1\r\n").arg(kUpper).toUtf8(), "");
    ASSERT_TRUE(WriteBytes(file, edited));
    ASSERT_NO_FATAL_FAILURE(
        Document(path("full.fdb"), "edited", {"--descriptions", file, "--format", "json"}));
    const QJsonObject root =
        QJsonDocument::fromJson(ReadAll(written("edited", "schema.json"))).object();
    EXPECT_EQ(root["database"]["description"]["text"].toString(), "From the file");
    EXPECT_EQ(root["database"]["description"]["source"].toString(), "file");
    QMap<QString, QJsonObject> indices;
    for (const QJsonValue& object : root["objects"].toArray()) {
        for (const QJsonValue& index : object["indices"].toArray())
            indices.insert(index["name"].toString(), index["description"].toObject());
    }
    EXPECT_EQ(indices["PK_ITEMS"]["text"].toString(), "Its own");
    EXPECT_EQ(indices["PK_ITEMS"]["source"].toString(), "file");
    EXPECT_EQ(indices["IX_ITEMS_NAME"]["text"].toString(), "By name");
    EXPECT_EQ(indices["IX_ITEMS_UPPER"]["source"].toString(), "catalogue");
}

// A file of the form written before: a table named DATABASE with a column named like an
// index key and one named like the reserved key. Its texts stay the table's and columns';
// the database's and the indices' come from the catalogue as without the file. A run over
// the schema without comments writes no section of the database.
TEST_F(IndexComments, AFileWithoutTheDatabaseSectionReadsAsBefore) {
    const QString file = path("today.ini");
    ASSERT_TRUE(WriteBytes(file,
                           "[DATABASE]\r\n_Description=A table\r\n@IX_DB=A column\r\n"
                           "_DESCRIPTION=\r\n\r\n[ITEMS]\r\nNAME=Its name\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        Document(path("full.fdb"), "today", {"--descriptions", file, "--format", "json"}));
    ASSERT_NO_FATAL_FAILURE(Document(path("full.fdb"), "none", {"--format", "json"}));
    const QJsonObject withFile =
        QJsonDocument::fromJson(ReadAll(written("today", "schema.json"))).object();
    const QJsonObject without =
        QJsonDocument::fromJson(ReadAll(written("none", "schema.json"))).object();
    EXPECT_EQ(withFile["database"], without["database"]);
    for (const QJsonValue& object : withFile["objects"].toArray()) {
        const QString name = object["name"].toString();
        SCOPED_TRACE(name.toStdString());
        for (const QJsonValue& other : without["objects"].toArray()) {
            if (other["name"].toString() == name) {
                EXPECT_EQ(object["indices"], other["indices"]);
            }
        }
        if (name != QLatin1String("DATABASE")) continue;
        EXPECT_EQ(object["description"]["text"].toString(), "A table");
        EXPECT_EQ(object["columns"][0]["description"]["text"].toString(), "A column");
    }

    ASSERT_NO_FATAL_FAILURE(Document(path("bare.fdb"), "bare"));
    EXPECT_FALSE(WrittenText("bare", "bare.ini").contains(descriptions::kDatabaseSection));
    EXPECT_FALSE(WrittenText("bare", "bare.sql").contains("COMMENT ON"));
}

// The section's name is longer than Firebird takes for any name, so no object owns it.
TEST_F(IndexComments, FirebirdRefusesTheSectionsNameAsAName) {
    const QString script = path("long.sql");
    ASSERT_TRUE(WriteBytes(script, QStringLiteral("create table \"%1\" (ID integer);\n")
                                       .arg(descriptions::kDatabaseSection)
                                       .toUtf8()));
    const QString error = Isql({"-q", "-bail", "-ch", "UTF8", "-i", script, path("bare.fdb")});
    EXPECT_TRUE(error.contains("Name longer than database column size")) << error.toStdString();
    EXPECT_GT(descriptions::kDatabaseSection.size(), 63);  // Firebird 4 and later: 63 characters
    EXPECT_FALSE(descriptions::kDatabaseSection.contains(QLatin1Char('.')));
}

}  // namespace
