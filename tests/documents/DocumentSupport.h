#pragma once

// Helpers of the document tests: they run velloran-doc as a user would and read what it
// wrote, and read a database's comments as the bytes stored.

#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

namespace velloran::testing {

struct DocRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline DocRun VelloranDoc(const QStringList& args, const QString& password = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELLORAN_DOC_PATH), args);
    p.waitForFinished(180000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QStringList ReadLines(const QString& path) {
    return QString::fromUtf8(ReadAll(path)).split(QStringLiteral("\r\n"));
}

// The cell texts of the data rows of the first table after the heading whose anchor is
// anchor (as written in the HTML, escaped), one list per row; empty when there is no such
// heading.
inline std::vector<QStringList> RowsAfterHeading(const QStringList& html, const QString& anchor) {
    static const QRegularExpression kCell(QStringLiteral("^<td[^>]*>(.*)</td>$"));
    std::vector<QStringList> rows;
    const QString heading = QStringLiteral("<a name=\"%1\">").arg(anchor);
    int i = 0;
    while (i < html.size() && !html[i].contains(heading)) ++i;
    bool inRow = false;
    for (++i; i < html.size() && html[i] != QLatin1String("</table>"); ++i) {
        if (html[i] == QLatin1String("<tr class=\"cell\">")) {
            rows.emplace_back();
            inRow = true;
        } else if (html[i] == QLatin1String("</tr>")) {
            inRow = false;
        } else if (inRow) {
            const QRegularExpressionMatch m = kCell.match(html[i]);
            if (m.hasMatch()) rows.back() << m.captured(1);
        }
    }
    // A title table (note, scope) ends before the column table: no rows came from it.
    return rows;
}

// Every comment of the user's objects, members and indices and the database's own, keyed
// "kind|object|member" ("database||"), read as the
// stored bytes so that no conversion of the server can hide a difference.
inline QMap<QString, QByteArray> StoredComments(catalog::FirebirdConnection& db) {
    struct Read {
        const char* kind;
        const char* sql;
    };
    const Read reads[] = {
        {"domain",
         "select RDB$FIELD_NAME, '', %1 from RDB$FIELDS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$FIELD_NAME not starting 'RDB$'"},
        {"relation",
         "select RDB$RELATION_NAME, '', %1 from RDB$RELATIONS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"column",
         "select f.RDB$RELATION_NAME, f.RDB$FIELD_NAME,"
         " cast(f.RDB$DESCRIPTION as varchar(8000) character set OCTETS) from RDB$RELATION_FIELDS f"
         " join RDB$RELATIONS r on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME"
         " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"},
        // Routines of a package are named PACKAGE.ROUTINE.
        {"procedure",
         "select coalesce(trim(RDB$PACKAGE_NAME) || '.', '') || RDB$PROCEDURE_NAME, '', %1"
         " from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"parameter",
         "select coalesce(trim(RDB$PACKAGE_NAME) || '.', '') || RDB$PROCEDURE_NAME,"
         " RDB$PARAMETER_NAME, %1 from RDB$PROCEDURE_PARAMETERS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"generator",
         "select RDB$GENERATOR_NAME, '', %1 from RDB$GENERATORS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"trigger",
         "select RDB$TRIGGER_NAME, '', %1 from RDB$TRIGGERS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"function",
         "select coalesce(trim(RDB$PACKAGE_NAME) || '.', '') || RDB$FUNCTION_NAME, '', %1"
         " from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"argument",
         "select coalesce(trim(RDB$PACKAGE_NAME) || '.', '') || RDB$FUNCTION_NAME,"
         " coalesce(RDB$ARGUMENT_NAME, ''), %1 from RDB$FUNCTION_ARGUMENTS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"package",
         "select RDB$PACKAGE_NAME, '', %1 from RDB$PACKAGES"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"exception",
         "select RDB$EXCEPTION_NAME, '', %1 from RDB$EXCEPTIONS"
         " where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"index",
         "select RDB$INDEX_NAME, '', %1 from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"},
        {"database", "select '', '', %1 from RDB$DATABASE"},
    };
    // OCTETS: the server copies the bytes without conversion (the fixtures' comments are short).
    const QString bytes =
        QStringLiteral("cast(RDB$DESCRIPTION as varchar(8000) character set OCTETS)");
    QMap<QString, QByteArray> all;
    for (const Read& read : reads) {
        QString sql = QString::fromLatin1(read.sql);
        sql.replace(QLatin1String("%1"), bytes);
        for (const auto& row : db.query(sql).rows) {
            all.insert(QStringLiteral("%1|%2|%3")
                           .arg(QLatin1String(read.kind), row[0].toString().trimmed(),
                                row[1].toString().trimmed()),
                       row[2].isValid() ? row[2].toByteArray() : QByteArray("<null>"));
        }
    }
    return all;
}

// The database file opened by the embedded engine.
inline catalog::ConnectionParams Embedded(const QString& path) {
    return catalog::SetConnectionParams(catalog::DatabaseString(QString(), path),
                                        QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                        QStringLiteral("unused"));
}

// StoredComments of a database file.
inline QMap<QString, QByteArray> CommentsOf(const QString& db) {
    catalog::FirebirdConnection connection;
    connection.attach(Embedded(db));
    return StoredComments(connection);
}

// Runs isql-fb with the arguments; its output when it fails, else empty.
inline QString Isql(const QStringList& args, const QByteArray& input = {}) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), args);
    isql.write(input);
    isql.closeWriteChannel();
    if (!isql.waitForFinished(120000)) return QStringLiteral("isql did not finish");
    const QString output = QString::fromUtf8(isql.readAll());
    return isql.exitCode() == 0 ? QString() : QStringLiteral("isql failed: ") + output;
}

// What an HTML5 parser finds in a document: see html_texts.py.
inline QJsonObject ParsedHtml(const QString& html) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELLORAN_SOURCE_DIR "/tests/documents/html_texts.py"), html});
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Compares two StoredComments results key by key, printing texts rather than bytes.
inline void ExpectSameComments(const QMap<QString, QByteArray>& actual,
                               const QMap<QString, QByteArray>& expected) {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(QString::fromUtf8(actual.value(it.key(), "<gone>")),
                  QString::fromUtf8(it.value()));
    }
    EXPECT_EQ(actual.keys(), expected.keys());
}

// A fixture database with comments, copied into a folder of the test's own as full.fdb,
// beside bare.fdb: the same schema without comments, its script run up to "-- The comments.".
class CommentedFixture : public ::testing::Test {
protected:
    CommentedFixture(QString fixture, QString fixtureSql)
        : m_fixture(std::move(fixture)), m_fixtureSql(std::move(fixtureSql)) {}
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFile::copy(m_fixture, path("full.fdb")));
        QString schema = QString::fromUtf8(ReadAll(m_fixtureSql));
        schema.truncate(schema.indexOf(QStringLiteral("-- The comments.")));
        ASSERT_FALSE(schema.isEmpty());
        schema.replace(QStringLiteral("@DB@"), path("bare.fdb"));
        const QString error = Isql({"-q", "-b", "-ch", "UTF8"}, schema.toUtf8());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A fresh copy of the schema without comments, with script applied by isql.
    QString Applied(const QString& script, const QString& charset, const QString& name) {
        const QString db = path(name);
        EXPECT_TRUE(QFile::copy(path("bare.fdb"), db));
        const QString error = Isql({"-q", "-bail", "-ch", charset, "-i", script, db});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return db;
    }

    QTemporaryDir m_dir;

private:
    QString m_fixture, m_fixtureSql;
};

}  // namespace velloran::testing

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
