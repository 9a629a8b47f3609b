/*
 * Checks that the documentation tool's generated interface code compiles with fpc. For each
 * fixture database, the test runs the tool at VELLORAN_DOC_PATH with --all into a temporary folder
 * and reads the .pas file named after the database. It then checks how many interface declarations
 * the file has and that every property has a matching Get_ function. Last, it wraps the text in a
 * unit with AsUnit, writes it as vpas.pas, and runs fpc there. Execute starts each program and
 * returns its exit code and merged output.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    // Stays -1 when the process ends by crashing rather than exiting normally, so a crash fails
    // the exit-code assertions.
    int exitCode = -1;
    QString output;
};

ToolRun Execute(const QString& program, const QStringList& args,
                const QString& folder = QString()) {
    QProcess p;
    // Merges stderr into stdout, so output carries both streams in order for the failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    // Waits up to 120 seconds; the returned bool is ignored and the exit status decides.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// The interface code wrapped in a unit, as a Delphi-mode program would hold it.
QByteArray AsUnit(const QByteArray& code) {
    // The unit name vpas matches the file vpas.pas written by the test. CRLF line endings and an
    // empty implementation section frame the interface text.
    return "unit vpas;\r\n{$mode delphi}\r\ninterface\r\nuses SysUtils;\r\n" + code +
           "\r\n\r\nimplementation\r\nend.\r\n";
}

}  // namespace

// Free Pascal compiles the interface code of each fixture whole, whatever its names.
TEST(InterfaceCodeCompile, FreePascalCompilesEveryFixture) {
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "no fpc: scripts/setup-packages.sh installs fp-compiler";
    struct Case {
        const char* database;
        QStringList options;
        int interfaces;  // the fixture's tables and views
    };
    const Case cases[] = {
        {"employee", {"--charset", "NONE"}, 11},
        {"kinds", {}, 4},
        {"odd_names", {}, 5},
        {"pascal_names", {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        QTemporaryDir out;  // fpc writes its .o and .ppu files beside the unit
        // Each case name selects the fixture file, e.g. "kinds" gives kinds.fdb in the test-data
        // folder.
        const QString database = QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(c.database);
        const ToolRun doc = Execute(
            QStringLiteral(VELLORAN_DOC_PATH),
            QStringList{"--database", database, "--all", "--output", out.path()} << c.options);
        ASSERT_EQ(doc.exitCode, 0) << doc.output.toStdString();
        QFile code(QDir(out.path()).filePath(QStringLiteral("%1.pas").arg(c.database)));
        ASSERT_TRUE(code.open(QIODevice::ReadOnly));
        const QByteArray text = code.readAll();
        // Each table or view should produce exactly one " = interface" declaration.
        EXPECT_EQ(text.count(" = interface"), c.interfaces);
        // The four-space indent limits both counts to member lines, so every property must have
        // exactly one getter.
        EXPECT_EQ(text.count("    property "), text.count("    function Get_"));
        QFile unit(QDir(out.path()).filePath(QStringLiteral("vpas.pas")));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write(AsUnit(text));
        unit.close();
        // -vew limits messages to errors and warnings, and -l- drops the banner. Running inside
        // out.path keeps the compiled files in the temporary folder.
        const ToolRun compile = Execute(fpc, {"-Mdelphi", "-vew", "-l-", "vpas.pas"}, out.path());
        EXPECT_EQ(compile.exitCode, 0) << compile.output.toStdString();
    }
}
