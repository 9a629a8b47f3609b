#include "FaultSupport.h"
#include "PrivateServer.h"
#include "catalog/Metadata.h"
#include "generate/HtmlFrame.h"
#include "session/DocumentationSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace velloran;
using namespace velloran::testing;

namespace {

class ServerStop : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!m_server.start(&why)) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
        m_path = QDir(m_server.dataDir()).filePath(QStringLiteral("batches.fdb"));
        ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_batches")), m_path));
    }

    catalog::ConnectionParams Params() const {
        return catalog::SetConnectionParams(catalog::DatabaseString(m_server.server(), m_path),
                                            QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                            m_server.password());
    }

    // Connect as the window does, then check every object.
    void Connect(session::DocumentationSession& doc) {
        doc.open(Params(), QString());
        doc.selectAll();
    }

    generate::RunOptions Options() const {
        generate::RunOptions options;
        options.includeDomains = true;
        options.includeIndices = true;
        options.databaseField = m_path;
        options.cssLines = generate::DefaultCssLines();
        return options;
    }

    PrivateServer m_server;
    QString m_path;
};

}  // namespace

// The server goes away after some objects: the run ends with the connection's error, what
// was written stays, and once the server is back the same connection object connects again
// and documents everything. The fixture has more tables than a read ahead over a server
// takes, and the procedure and generator after them are read once the last batch begins:
// stopped among the first tables, the run has certainly something left to ask.
TEST_F(ServerStop, StoppedInTheMiddleOfARun) {
    constexpr int kTables = 1100;
    ASSERT_GT(kTables, catalog::kRemoteReadAheadBatch) << "the run could read everything first";
    constexpr int kStopAfter = 20;  // the domain and 19 of the tables
    session::DocumentationSession doc;
    ASSERT_NO_THROW(Connect(doc));
    const int total = doc.checkedObjectCount();
    ASSERT_EQ(total, kTables + 3);

    generate::MemorySink sink;
    const generate::Outputs& out = sink.lines();
    QString message;
    try {
        doc.document(Options(), sink, [&](int done, int) {
            if (done == kStopAfter) m_server.stop();
        });
        ADD_FAILURE() << "the run went on without its server";
    } catch (const catalog::FirebirdError& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("connection"), Qt::CaseInsensitive))
        << message.toStdString();
    EXPECT_FALSE(message.contains(m_server.password())) << "the message shows the password";

    // Everything documented before the stop is kept, the unfinished document stays open.
    // Rows read ahead may carry the run a little past the stop, never to its end.
    const int documented = CountPrefixed(out.html, QStringLiteral("<h3 "));
    EXPECT_GE(documented, kStopAfter);
    EXPECT_LT(documented, total);
    EXPECT_TRUE(
        out.html.contains(QStringLiteral("<h3 class=\"\"><a name=\"MANY_0019\">MANY_0019</a>"
                                         "&nbsp;(4) - Table number 19</h3>")));
    EXPECT_NE(out.html.last(), QStringLiteral("</body></html>"));
    // The object the failure interrupted may have begun its descriptions section.
    const int sections = CountPrefixed(out.descriptions, QStringLiteral("["));
    EXPECT_GE(sections, documented);
    EXPECT_LE(sections, documented + 1);
    EXPECT_EQ(CountPrefixed(out.code, QStringLiteral("  IMANY_")), documented - 1);
    EXPECT_EQ(CountPrefixed(out.sql, QStringLiteral("COMMENT ON TABLE ")), documented - 1);

    // No server: a new attachment fails with a clear message, the old one closes quietly.
    catalog::FirebirdConnection& db = doc.connection();
    try {
        db.attach(Params());
        ADD_FAILURE() << "attached without a server";
    } catch (const catalog::FirebirdError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(m_server.password()));
    }
    EXPECT_FALSE(db.isOpen());

    QString why;
    ASSERT_TRUE(m_server.start(&why)) << why.toStdString();
    ASSERT_NO_THROW(Connect(doc));
    generate::MemorySink againSink;
    ASSERT_NO_THROW(doc.document(Options(), againSink));
    const generate::Outputs& again = againSink.lines();
    EXPECT_EQ(CountPrefixed(again.html, QStringLiteral("<h3 ")), total);
    EXPECT_EQ(again.html.last(), QStringLiteral("</body></html>"));
    EXPECT_EQ(again.html.mid(0, out.html.size()), out.html);
}
