#include "FaultSupport.h"
#include "PrivateServer.h"
#include "generate/HtmlFrame.h"
#include "session/DocumentationSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

using namespace velloran;
using namespace velloran::testing;

namespace {

struct HarmCase {
    const char* name;
    std::function<void(const QString& path)> harm;
    // Part of the message the run ends with; none when the open attachment still reads the
    // database as it was (the engine keeps the file open, so a removed or replaced file is
    // gone for new attachments only).
    std::optional<QString> runMessage;
};

void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);  // the same file, not a new one under the old name
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(bytes);
}

const std::vector<HarmCase>& Harms() {
    static const std::vector<HarmCase> kCases = {
        {"removed", [](const QString& p) { QFile::remove(p); }, std::nullopt},
        {"replaced by another file",
         [](const QString& p) {
             QFile::remove(p);
             WriteBytes(p, QByteArray(64 * 1024, 'x'));
         },
         std::nullopt},
        {"cut short", [](const QString& p) { QFile(p).resize(4096); }, "I/O error"},
        {"emptied", [](const QString& p) { QFile(p).resize(0); }, "I/O error"},
        {"overwritten with garbage",
         [](const QString& p) { Overwrite(p, QByteArray(QFileInfo(p).size(), 'x')); }, "corrupt"},
        {"overwritten by another database",
         [](const QString& p) { Overwrite(p, ReadBytes(FixtureDatabase("employee"))); }, "corrupt"},
    };
    return kCases;
}

// Connects, lists and checks every object, harms the file, then runs: the run either reads
// on through the open attachment or ends with the engine's message naming the file; either
// way nothing crashes, what was written stays, and the connection closes quietly.
void RunWithHarm(const HarmCase& c, const catalog::ConnectionParams& params, const QString& path) {
    session::DocumentationSession doc;
    ASSERT_NO_THROW(doc.open(params, QString()));
    doc.selectAll();
    const int total = doc.checkedObjectCount();

    c.harm(path);

    generate::RunOptions options;
    options.cssLines = generate::DefaultCssLines();
    generate::MemorySink sink;
    const generate::Outputs& out = sink.lines();
    QString message;
    try {
        doc.document(options, sink);
    } catch (const velloran::Error& e) {
        message = e.message();
    }
    if (c.runMessage) {
        EXPECT_TRUE(message.contains(*c.runMessage)) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_LT(CountPrefixed(out.html, QStringLiteral("<h3 ")), total);
        EXPECT_TRUE(out.html.value(0).startsWith(QStringLiteral("<!DOCTYPE HTML")));
        EXPECT_EQ(out.descriptions.value(0), QStringLiteral("; use \\n for line break"));
    } else {
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(CountPrefixed(out.html, QStringLiteral("<h3 ")), total);
    }
    doc.close();
    EXPECT_FALSE(doc.isOpen());
}

}  // namespace

TEST(DatabaseGone, BetweenConnectAndCreateWithTheEmbeddedEngine) {
    for (const HarmCase& c : Harms()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.fdb"));
        ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_many")), path));
        const auto params = catalog::SetConnectionParams(
            catalog::DatabaseString(QString(), path), QStringLiteral("SYSDBA"), 3,
            QStringLiteral("UTF8"), QStringLiteral("unused"));
        RunWithHarm(c, params, path);

        // The next Connect says what is wrong with the file, unless it is a database again.
        session::DocumentationSession next;
        try {
            next.connect(params);
        } catch (const velloran::Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}

TEST(DatabaseGone, BetweenConnectAndCreateOnAServer) {
    PrivateServer server;
    QString why;
    if (!server.start(&why)) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    int n = 0;
    for (const HarmCase& c : Harms()) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(server.dataDir()).filePath(QStringLiteral("gone%1.fdb").arg(++n));
        ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_many")), path));
        RunWithHarm(c,
                    catalog::SetConnectionParams(catalog::DatabaseString(server.server(), path),
                                                 QStringLiteral("SYSDBA"), 3,
                                                 QStringLiteral("UTF8"), server.password()),
                    path);
    }
    // The server survived every damaged file.
    EXPECT_TRUE(server.running());
}
