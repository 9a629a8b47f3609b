#include "FaultSupport.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/HtmlFrame.h"
#include "session/DocumentationSession.h"
#include "session/TextFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

using namespace velloran;
using namespace velloran::testing;

namespace {

const QString kLongTable = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123");
const QString kLongColumn = QStringLiteral("COLUMN_NAME_WITH_31_BYTES_ABCDE");
const QString kQuotedTable = QStringLiteral("Tab \"dq\" 'sq'; --c /*b*/");
const QString kAccentTable = QStringLiteral("Účty a žlutý kůň");
const QString kTrapTable = QStringLiteral("x\"; drop table VICTIM; --");
const QString kQuotedDomain = QStringLiteral("Dom \"dq\" 'sq'; --");
const QString kAccentDomain = QStringLiteral("DOMÉNA_ŽLUŤ");
const QString kProcedure = QStringLiteral("Proc \"dq\" 'sq'; --x");
const QString kGenerator = QStringLiteral("Gen 'sq' \"dq\"; --");

// The 32 KB description the fixture builds.
QString LongDescription() {
    QString text;
    for (int i = 0; i < 1024; ++i) text += QStringLiteral("Thirty-two bytes chunk of text. ");
    return text;
}

catalog::ConnectionParams Embedded(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(QString(), path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                        QStringLiteral("unused"));
}

// Every description of the user's objects and their members, keyed "kind|object|member".
QMap<QString, QString> Descriptions(catalog::FirebirdConnection& db) {
    struct Read {
        const char* kind;
        const char* sql;
    };
    const Read reads[] = {
        {"domain",
         "select RDB$FIELD_NAME, '', RDB$DESCRIPTION from RDB$FIELDS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$FIELD_NAME not starting 'RDB$'"},
        {"relation",
         "select RDB$RELATION_NAME, '', RDB$DESCRIPTION from RDB$RELATIONS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"column",
         "select f.RDB$RELATION_NAME, f.RDB$FIELD_NAME, f.RDB$DESCRIPTION"
         " from RDB$RELATION_FIELDS f join RDB$RELATIONS r"
         " on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME"
         " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"},
        {"procedure",
         "select RDB$PROCEDURE_NAME, '', RDB$DESCRIPTION from RDB$PROCEDURES"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"parameter",
         "select RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$DESCRIPTION"
         " from RDB$PROCEDURE_PARAMETERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"generator",
         "select RDB$GENERATOR_NAME, '', RDB$DESCRIPTION from RDB$GENERATORS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
    };
    QMap<QString, QString> all;
    for (const Read& read : reads) {
        for (const auto& row : db.query(QString::fromLatin1(read.sql)).rows) {
            all.insert(QStringLiteral("%1|%2|%3")
                           .arg(QLatin1String(read.kind), row[0].toString(), row[1].toString()),
                       row[2].isValid() ? row[2].toString() : QStringLiteral("<null>"));
        }
    }
    return all;
}

// What a read of the database must never change: its objects and its data.
QStringList Contents(catalog::FirebirdConnection& db) {
    QStringList facts;
    for (const auto& [key, value] : Descriptions(db).toStdMap()) facts << key;
    facts << QStringLiteral("VICTIM rows: %1")
                 .arg(
                     db.query(QStringLiteral("select count(*) from VICTIM")).rows[0][0].toString());
    facts << QStringLiteral("generator: %1")
                 .arg(db.query(QStringLiteral("select gen_id(\"Gen 'sq' \"\"dq\"\"; --\", 0)"
                                              " from RDB$DATABASE"))
                          .rows[0][0]
                          .toString());
    return facts;
}

struct RunResult {
    generate::Outputs out;
    QString error;
};

// Documents every object of the database, the descriptions file (may be empty) first.
RunResult DocumentAll(session::DocumentationSession& doc, const QString& descriptionsPath) {
    doc.refresh(descriptionsPath);
    doc.selectAll();
    generate::RunOptions options;
    options.includeDomains = true;
    options.includeIndices = true;
    options.databaseField = QStringLiteral("/data/odd_names.fdb");
    options.cssLines = generate::DefaultCssLines();
    generate::MemorySink sink;
    RunResult run;
    try {
        doc.document(options, sink);
    } catch (const velloran::Error& e) {
        run.error = e.message();
    }
    run.out = sink.lines();
    return run;
}

QJsonObject ParseHtml(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(VELLORAN_SOURCE_DIR "/tests/faults/html_counts.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "html_counts.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class OddNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("odd_names.fdb"));
        ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("odd_names")), m_path));
    }
    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace

// Names at the length limit, with quotes, blanks, semicolons, comment markers and letters
// beyond ASCII, and descriptions of 32 KB: the HTML parses into exactly the tables and rows
// the objects make, the descriptions file reads back, the script runs through isql and the
// database is unchanged by the read.
TEST_F(OddNames, OutputsStayWellFormed) {
    session::DocumentationSession doc;
    ASSERT_NO_THROW(doc.connect(Embedded(m_path)));
    const QStringList before = Contents(doc.connection());
    const RunResult run = DocumentAll(doc, QString());
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(Contents(doc.connection()), before);
    doc.close();

    // HTML. Per object one header table; the three tables with indices add two more each.
    // Rows: domains 2 x 2, the procedure 1 + 3 parameters, the generator 1, the tables
    // 1 + columns each (3, 5, 2, 1, 1), and the indices tables 2 + 1 per index or key.
    const QString html = m_dir.filePath(QStringLiteral("odd.html"));
    ASSERT_TRUE(WriteBytes(html, session::JoinLines(run.out.html)));
    const QJsonObject counts = ParseHtml(html);
    EXPECT_EQ(counts.value("h3").toInt(), 9);
    EXPECT_EQ(counts.value("table").toInt(), 9 + 2 * 3);
    EXPECT_EQ(counts.value("/table").toInt(), counts.value("table").toInt());
    EXPECT_EQ(counts.value("depth").toInt(), 1);
    EXPECT_EQ(counts.value("table").toInt(), CountPrefixed(run.out.html, "<table"));
    EXPECT_EQ(counts.value("tr").toInt(), CountPrefixed(run.out.html, "<tr"));
    EXPECT_EQ(counts.value("tr").toInt(), 4 + 4 + 1 + (4 + 6 + 3 + 2 + 2) + (3 + 5 + 3));

    // Descriptions file: every section and member reads back, the long texts whole (they were
    // cut at 2,047 units) but for the blank that ends them (blanks around a value drop).
    const QString ini = m_dir.filePath(QStringLiteral("odd.ini"));
    ASSERT_NO_THROW(session::WriteTextFile(ini, run.out.descriptions));
    const descriptions::DescriptionsFile file(ini);
    struct Entry {
        QString section, key, value;
    };
    const std::vector<Entry> entries = {
        {kLongTable, "_Description", LongDescription().trimmed()},
        {kLongTable, kLongColumn, LongDescription().trimmed()},
        {kQuotedTable, "_Description", "Quotes 'single' and \"double\"; /* not a comment */"},
        {kQuotedTable, "col;semi", "Key; -- still text"},
        {kQuotedTable, "col */ close", "Close"},
        {kQuotedTable, "col 'sq' \"dq\"", "Refers to the long table"},
        {kAccentTable, "Název", "Název účtu"},
        {kTrapTable, "_Description", "Harmless"},
        {kQuotedDomain, "_Description", "A domain; -- with 'quotes' and \"doubles\""},
        {kAccentDomain, "_Description", "Doména s háčky"},
        {kProcedure, "in 'sq'; --", "Input; 'quoted'"},
        {kProcedure, "out */ --", "Output"},
        {kGenerator, "_Description", "Sequence 'seven'"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE((e.section + " / " + e.key).toStdString());
        EXPECT_TRUE(file.hasSection(e.section));
        EXPECT_EQ(file.value(e.section, e.key, QStringLiteral("<missing>")), e.value);
    }

    // Interface code: one declaration per table.
    EXPECT_EQ(CountPrefixed(run.out.code, QStringLiteral("  I")), 5);

    // The comment script runs through isql on a copy and leaves the descriptions as they were.
    const QString copy = m_dir.filePath(QStringLiteral("copy.fdb"));
    ASSERT_TRUE(QFile::copy(m_path, copy));
    const QString script = m_dir.filePath(QStringLiteral("odd.sql"));
    ASSERT_NO_THROW(session::WriteTextFile(script, run.out.sql));
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), script, copy});
    ASSERT_TRUE(isql.waitForFinished(120000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();
    catalog::FirebirdConnection original, scripted;
    original.attach(Embedded(m_path));
    scripted.attach(Embedded(copy));
    EXPECT_EQ(Descriptions(scripted), Descriptions(original));
}

// The comment script of a database whose names carry quotes, semicolons and comment markers,
// with descriptions that try the same, runs through isql against a copy and sets exactly the
// intended descriptions: those of the descriptions file where it has one, the catalogue's
// elsewhere. No object, row or generator value changes.
TEST_F(OddNames, CommentScriptSetsExactlyTheIntendedDescriptions) {
    struct Intended {
        QString key;      // "kind|object|member" as Descriptions() names it
        QString section;  // in the descriptions file
        QString iniKey;
        QByteArray markup;  // as written in the file
        QString stored;     // what the database must hold afterwards
    };
    // The script writes a line break as CR LF inside the literal; isql, reading a script file,
    // keeps it as a line feed alone.
    const std::vector<Intended> intended = {
        {"domain|" + kQuotedDomain + "|", kQuotedDomain, "_Description",
         "It's'; drop table VICTIM; --", "It's'; drop table VICTIM; --"},
        {"relation|" + kQuotedTable + "|", kQuotedTable, "_Description",
         "'; commit; drop table VICTIM; /* and */ --\\nsecond line",
         "'; commit; drop table VICTIM; /* and */ --\nsecond line"},
        {"column|" + kQuotedTable + "|col;semi", kQuotedTable, "col;semi", "see @@VICTIM@@ ''';",
         "see VICTIM ''';"},
        {"column|" + kQuotedTable + "|col /* open", kQuotedTable, "col /* open",
         "*/ drop table VICTIM; /*", "*/ drop table VICTIM; /*"},
        {"column|" + kTrapTable + "|ID", kTrapTable, "ID", "\"; drop table VICTIM; --",
         "\"; drop table VICTIM; --"},
        {"relation|VICTIM|", "VICTIM", "_Description", "still here\\N'", "still here\n'"},
        {"procedure|" + kProcedure + "|", kProcedure, "_Description", "x'||'y", "x'||'y"},
        {"parameter|" + kProcedure + "|in \"dq\" /*", kProcedure, "in \"dq\" /*", "-- ' --",
         "-- ' --"},
        {"generator|" + kGenerator + "|", kGenerator, "_Description",
         "set generator \"Gen\" to 0; '", "set generator \"Gen\" to 0; '"},
    };
    QByteArray ini;
    for (const Intended& i : intended)
        ini += "[" + i.section.toUtf8() + "]\r\n" + i.iniKey.toUtf8() + "=" + i.markup + "\r\n";
    const QString iniPath = m_dir.filePath(QStringLiteral("intended.ini"));
    ASSERT_TRUE(WriteBytes(iniPath, ini));

    session::DocumentationSession doc;
    ASSERT_NO_THROW(doc.connect(Embedded(m_path)));
    const RunResult run = DocumentAll(doc, iniPath);
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    QMap<QString, QString> expected = Descriptions(doc.connection());
    const QStringList contents = Contents(doc.connection());
    doc.close();
    for (const Intended& i : intended) {
        ASSERT_TRUE(expected.contains(i.key)) << i.key.toStdString();
        expected[i.key] = i.stored;
    }

    const QString target = m_dir.filePath(QStringLiteral("target.fdb"));
    ASSERT_TRUE(QFile::copy(m_path, target));
    const QString script = m_dir.filePath(QStringLiteral("comments.sql"));
    ASSERT_NO_THROW(session::WriteTextFile(script, run.out.sql));
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), script, target});
    ASSERT_TRUE(isql.waitForFinished(120000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();

    catalog::FirebirdConnection after;
    ASSERT_NO_THROW(after.attach(Embedded(target)));
    const QMap<QString, QString> actual = Descriptions(after);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(actual.value(it.key(), QStringLiteral("<gone>")), it.value());
    }
    EXPECT_EQ(actual.keys(), expected.keys());
    EXPECT_EQ(Contents(after), contents);
}
