#include "FaultSupport.h"
#include "PrivateServer.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectCatalog.h"
#include "descriptions/DescriptionList.h"
#include "generate/GenerationRun.h"
#include "generate/HtmlFrame.h"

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
        m_path = QDir(m_server.dataDir()).filePath(QStringLiteral("many.fdb"));
        ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_many")), m_path));
    }

    catalog::ConnectionParams Params() const {
        return catalog::SetConnectionParams(catalog::DatabaseString(m_server.server(), m_path),
                                            QStringLiteral("SYSDBA"), 3, QStringLiteral("UTF8"),
                                            m_server.password());
    }

    // Connect as the window does: attach, probe, list, then check every object.
    void Connect(catalog::FirebirdConnection& db) {
        db.attach(Params());
        m_fda = catalog::ProbeDescriptions(db);
        m_fdc = catalog::ListObjects(db, m_fda, nullptr, m_tree, m_dl);
        CheckAll(m_tree);
    }

    generate::RunInput Input(catalog::CatalogReader& reader) {
        generate::RunInput input;
        input.tree = &m_tree;
        input.catalog = &reader;
        input.dl = &m_dl;
        input.fda = m_fda;
        input.fdc = m_fdc;
        input.includeDomains = true;
        input.includeIndices = true;
        input.databaseField = m_path;
        input.cssLines = generate::DefaultCssLines();
        return input;
    }

    PrivateServer m_server;
    QString m_path;
    catalog::ObjectTree m_tree;
    descriptions::DescriptionList m_dl;
    bool m_fda = false;
    int m_fdc = 0;
};

}  // namespace

// The server goes away after some objects: the run ends with the connection's error, what
// was written stays, and once the server is back the same connection object connects again
// and documents everything.
TEST_F(ServerStop, StoppedInTheMiddleOfARun) {
    constexpr int kStopAfter = 20;  // the domain and 19 of the 150 tables
    catalog::FirebirdConnection db;
    ASSERT_NO_THROW(Connect(db));
    const int total = generate::CheckedObjectCount(m_tree);
    ASSERT_EQ(total, 153);

    generate::Outputs out;
    QString message;
    {
        auto reader = catalog::MakeFirebirdCatalogReader(db);
        generate::RunInput input = Input(*reader);
        input.progress = [&](int done, int) {
            if (done == kStopAfter) m_server.stop();
        };
        try {
            generate::RunGeneration(input, out);
            ADD_FAILURE() << "the run went on without its server";
        } catch (const catalog::FirebirdError& e) {
            message = e.message();
        }
    }
    EXPECT_TRUE(message.contains(QStringLiteral("connection"), Qt::CaseInsensitive))
        << message.toStdString();
    EXPECT_FALSE(message.contains(m_server.password())) << "the message shows the password";

    // Everything documented before the stop is kept, the unfinished document stays open.
    EXPECT_EQ(CountPrefixed(out.html, QStringLiteral("<h3 ")), kStopAfter);
    EXPECT_TRUE(
        out.html.contains(QStringLiteral("<h3 class=\"\"><a name=\"MANY_019\">MANY_019</a>"
                                         "&nbsp;(4) - Table number 19</h3>")));
    EXPECT_NE(out.html.last(), QStringLiteral("</body></html>"));
    EXPECT_EQ(CountPrefixed(out.descriptions, QStringLiteral("[")), kStopAfter);
    EXPECT_EQ(CountPrefixed(out.code, QStringLiteral("  IMANY_")), kStopAfter - 1);
    EXPECT_EQ(CountPrefixed(out.sql, QStringLiteral("COMMENT ON TABLE ")), kStopAfter - 1);

    // No server: a new attachment fails with a clear message, the old one closes quietly.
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
    ASSERT_NO_THROW(Connect(db));
    generate::Outputs again;
    {
        auto reader = catalog::MakeFirebirdCatalogReader(db);
        ASSERT_NO_THROW(generate::RunGeneration(Input(*reader), again));
    }
    EXPECT_EQ(CountPrefixed(again.html, QStringLiteral("<h3 ")), total);
    EXPECT_EQ(again.html.last(), QStringLiteral("</body></html>"));
    EXPECT_EQ(again.html.mid(0, out.html.size()), out.html);
}
