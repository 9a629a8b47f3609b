/*
 * Checks ParseDatabaseArgument, which splits a command-line database name into a server part and a
 * path as Firebird clients read it. Each case gives the text and a fixed answer for the
 * file-exists callback, then compares the server and path that come back. Local names come back
 * absolute against the current directory. A local file that exists is taken as a file even when
 * its name holds a colon.
 */
#include "app/DatabaseArgument.h"

#include <gtest/gtest.h>
#include <QDir>

using velloran::app::ParseDatabaseArgument;

namespace {

// One row of the table: the input text, what the exists-callback answers for it, and the expected
// server and path. An empty server means a local file.
struct ArgumentCase {
    const char* name;
    QString text;
    bool existsLocally;
    QString server;
    QString path;
};

// `velloran DATABASE` as Firebird's clients read the name.
TEST(DatabaseArgument, ServerPortAndLocalForms) {
    // Expected local paths are built from the current directory, because relative names come back
    // made absolute. On this platform that includes a drive-letter name such as C:/data/x.fdb.
    const QString cwd = QDir::currentPath();
    const std::vector<ArgumentCase> cases = {
        {"server and path", "db.example.com:/data/x.fdb", false, "db.example.com", "/data/x.fdb"},
        {"host/port form", "127.0.0.1/3058:/data/x.fdb", false, "127.0.0.1/3058", "/data/x.fdb"},
        {"host/service form", "srv/gds_db:employee", false, "srv/gds_db", "employee"},
        {"an alias on a server", "localhost:employee", false, "localhost", "employee"},
        {"blanks around", "  srv:/d.fdb\t", false, "srv", "/d.fdb"},
        {"a Windows path on a server", "srv:C:\\data\\x.fdb", false, "srv", "C:\\data\\x.fdb"},
        {"a drive letter is no server", "C:/data/x.fdb", false, "", cwd + "/C:/data/x.fdb"},
        {"a plain absolute path", "/data/x.fdb", false, "", "/data/x.fdb"},
        {"a relative path is made absolute", "sub/x.fdb", false, "", cwd + "/sub/x.fdb"},
        {"a separator before the colon is a path", "/data/a:b.fdb", false, "", "/data/a:b.fdb"},
        {"an existing file with a colon is that file", "ab:c.fdb", true, "", cwd + "/ab:c.fdb"},
        {"nothing", "  ", false, "", ""},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda ignores the path it is given and returns the case's flag. The case alone thus
        // decides whether the text names an existing local file.
        const auto parsed =
            ParseDatabaseArgument(c.text, [&c](const QString&) { return c.existsLocally; });
        EXPECT_EQ(parsed.server.toStdString(), c.server.toStdString());
        EXPECT_EQ(parsed.path.toStdString(), c.path.toStdString());
    }
}

}  // namespace
