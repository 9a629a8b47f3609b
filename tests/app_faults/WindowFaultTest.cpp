/*
 * Drives a real MainWindow through faults that settings files, descriptions files, the database
 * server and the file system can cause, and checks that each is reported through the error dialog
 * while panes, settings and files stay intact. Every test goes through the WindowFaults fixture:
 * SetUp wipes the settings folder and routes Qt's log into Logged(), start() builds and shows a
 * window whose dialogs only record into m_captured, and connectTo() fills the connection fields
 * and waits for Connect. Tests then usually call checkEverything() before a Create run, wait with
 * WaitForRun and compare m_captured, the panes and the bytes on disk with what they expect.
 * TearDown destroys the window before it restores the previous message handler.
 */
#include "FaultSupport.h"
#include "PrivateServer.h"
#include "ScratchFileSystem.h"
#include "app/MainWindow.h"
#include "WindowRun.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/PreviewWebPage.h"
#include "app/RunStatus.h"
#include "app/Settings.h"
#include "catalog/ConnectionParams.h"
#include "session/TextFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWebEngineScript>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>

using namespace velloran;
using namespace velloran::app;
using namespace velloran::testing;

namespace {

// Sample database used by most tests; the tests that empty a database or stop its server first
// copy it, or a fixture, to a place of their own.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");
// Key prefix under which the settings file keeps its values in INI form; SetRaw callers and the
// Pwd write append a key name to it, which is why it ends with a slash.
const QString kSettingsGroup = QStringLiteral("Software/" VELLORAN_COMPANY_NAME "/VLN/ZEZA/");

// What the fake dialogs record: the texts of error and warning boxes, and the path the save dialog
// will answer with.
struct Captured {
    QStringList errors, warnings;
    QString saveAnswer;
};

// Builds dialog callbacks that show nothing: errors and warnings are appended to c, every question
// is answered yes, the open dialog returns an empty path and saveFile returns c.saveAnswer as it
// is at call time, so a test sets it before clicking Save. The lambdas hold a reference to c,
// which must outlive the window; the fixture passes its own m_captured member.
Dialogs TestDialogs(Captured& c) {
    Dialogs d;
    d.error = [&c](QWidget*, const QString& t) { c.errors << t; };
    d.warning = [&c](QWidget*, const QString& t) { c.warnings << t; };
    d.information = [](QWidget*, const QString&) {};
    d.saveFile = [&c](QWidget*, const QString&, const QString&) { return c.saveAnswer; };
    d.question = [](QWidget*, const QString&) { return true; };
    d.openFile = [](QWidget*, const QString&) { return QString(); };
    d.openInEditor = [](const QString&) { return true; };
    return d;
}

// Every message the program logs through Qt while a test runs.
QStringList& Logged() {
    // A function-local static, so it lives for the whole test program; SetUp clears it before each
    // test.
    static QStringList messages;
    return messages;
}

// Installed as the Qt message handler in SetUp; keeps only the text, dropping type and context, so
// expectNoPasswordLogged sees debug, warning and critical output alike.
void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    Logged() << message;
}

// Path of the file a default-constructed Settings uses; the tests delete, damage and inspect this
// file directly.
QString SettingsFile() {
    return Settings().fileName();
}

// Returns the permission bits of path, including the set-user-ID, set-group-ID and sticky bits the
// 07777 mask keeps, or -1 when stat fails; a file readable and writable by its owner only gives
// 0600, which is 384.
int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Newlines put each captured error on its own line when a failed expectation prints them.
QString Joined(const QStringList& list) {
    return list.join(QStringLiteral("\n"));
}

class WindowFaults : public ::testing::Test {
protected:
    // Each test starts with no settings folder at all and an empty log; the handler that was in
    // place is kept for TearDown.
    void SetUp() override {
        QDir(QFileInfo(SettingsFile()).absolutePath()).removeRecursively();
        Logged().clear();
        m_previousHandler = qInstallMessageHandler(CaptureMessage);
    }
    // The window goes first, while CaptureMessage is still installed, so anything it logs while
    // being destroyed still lands in Logged() rather than in the previous handler.
    void TearDown() override {
        m_window.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    // The new window is built before the assignment destroys any earlier one, and the wait for
    // exposure makes key clicks and visibility checks act on a shown window. The window reads the
    // settings file as it is built, which is why DamagedSettingsAtStartUp damages the file before
    // calling this.
    MainWindow& start() {
        m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // Fills every field Connect reads, with user SYSDBA, dialect 3 and UTF8 fixed, and blocks
    // until the run ends; an omitted descriptions argument leaves that field empty. Errors land in
    // m_captured, which callers clear beforehand when they count them.
    void connectTo(const QString& server, const QString& database, const QString& password,
                   const QString& descriptions = QString()) {
        MainWindow& w = *m_window;
        w.eServer()->setEditText(server);
        w.eDB()->setEditText(database);
        w.eUser()->setText(QStringLiteral("SYSDBA"));
        w.ePwd()->setText(password);
        w.cbDialect()->setCurrentText(QStringLiteral("3"));
        w.cbCharset()->setCurrentText(QStringLiteral("UTF8"));
        w.eTemp()->setEditText(descriptions);
        w.bConnectClick();
        WaitForRun(w);
    }

    // Checks every object by toggling each group that has children.
    void checkEverything() {
        // Space on the current item toggles its check, so a group already checked is skipped or
        // the key press would clear it; groups with no children are skipped as well.
        ObjectTreeView* tree = m_window->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = tree->topLevelItem(i);
            if (group->childCount() == 0) continue;
            const int node = ObjectTreeView::nodeId(group);
            if (m_window->objectTree().node(node).state == catalog::kChecked) continue;
            tree->setCurrentItem(group);
            QTest::keyClick(tree, Qt::Key_Space);
        }
        tree->setCurrentItem(nullptr);
    }

    // Scans both the Qt log and the error boxes' texts, reporting each message that holds the
    // password.
    void expectNoPasswordLogged(const QString& password) {
        for (const QString& message : Logged() + m_captured.errors)
            EXPECT_FALSE(message.contains(password)) << message.toStdString();
    }

    // Reassigned, never replaced, between cases, so the references held by the window's dialogs
    // stay valid.
    Captured m_captured;
    std::unique_ptr<MainWindow> m_window;
    // Handler that was installed before SetUp; restored in TearDown.
    QtMessageHandler m_previousHandler = nullptr;
};

// One way of damaging the settings file and what the window must show afterwards: the start-up
// errors, the user, password, charset and dialect fields, and the server list in order.
struct DamagedSettingsCase {
    const char* name;
    // Receives the settings file path; its folder exists and is empty when this is called.
    std::function<void(const QString& path)> damage;
    QStringList errors;  // shown at start-up
    QString user, password, charset, dialect;
    QStringList servers;
};

// Writes a complete settings file through Settings, then adds a Pwd key in the older stored form,
// so each damage case starts from a file that also carries an older password.
void SaveGoodSettings(const QString& path) {
    StoredSettings values;
    values.userName = QStringLiteral("ADMIN");
    values.charset = QStringLiteral("UTF8");
    values.dialect = 3;
    values.servers = {QStringLiteral("srv1"), QStringLiteral("srv2")};
    Settings(path).SaveSet(values);
    // "pw" as older versions scrambled it into the file.
    QSettings store(path, QSettings::IniFormat);
    store.setValue(kSettingsGroup + "Pwd", QStringLiteral("0079007e"));
}

// Starts from a good file and overwrites one key with a QVariant of a type the window does not
// expect; QSettings keeps the variant's type with the value in the INI text, so a QByteArray or
// QStringList reads back as that type rather than as a string.
void SetRaw(const QString& path, const QString& key, const QVariant& value) {
    SaveGoodSettings(path);
    QSettings store(path, QSettings::IniFormat);
    store.setValue(key, value);
}

// The fixed seed makes every run write the same bytes, so a failure can be repeated; each
// generated value is cut to its low byte.
QByteArray RandomBytes(int size) {
    std::mt19937 random(8);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace

// A damaged settings file never stops the window: a value of the wrong kind is named in the
// start-up error, anything else starts with what can be read and the defaults for the rest;
// the next Connect writes a sound file again, readable by its owner only.
TEST_F(WindowFaults, DamagedSettingsAtStartUp) {
    // The window's default password, expected wherever the file gives no usable one.
    const QString pw = catalog::DefaultPassword();
    const std::vector<DamagedSettingsCase> cases = {
        {"cut short in the password",
         [](const QString& p) {
             // The cut keeps the file up to four bytes into the Pwd value: indexOf finds the key,
             // the four characters of "Pwd=" follow, then four more, eight in all.
             SaveGoodSettings(p);
             const QByteArray whole = ReadBytes(p);
             WriteBytes(p, whole.left(whole.indexOf("Pwd=") + 8));
         },
         {},
         "SYSDBA",
         "p",
         "UTF8",
         "3",
         {"srv1", "srv2"}},
        {"random bytes",
         [](const QString& p) { WriteBytes(p, RandomBytes(8192)); },
         {},
         "SYSDBA",
         pw,
         "UTF8",
         "3",
         {}},
        {"NUL bytes",
         [](const QString& p) { WriteBytes(p, QByteArray(4096, '\0')); },
         {},
         "SYSDBA",
         pw,
         "UTF8",
         "3",
         {}},
        {"an empty file",
         [](const QString& p) { WriteBytes(p, QByteArray()); },
         {},
         "SYSDBA",
         pw,
         "UTF8",
         "3",
         {}},
        // The store cannot be opened: the fields keep what the window shows at first.
        {"a folder in place of the file",
         [](const QString& p) { QDir().mkpath(p); },
         {},
         "SYSDBA",
         pw,
         "UTF8",
         "3",
         {}},
        {"dialect as text",
         [](const QString& p) { SetRaw(p, kSettingsGroup + "SQLDialect", QStringLiteral("abc")); },
         {"Invalid data type for 'SQLDialect'"},
         "ADMIN",
         "pw",
         "UTF8",
         "3",
         {}},
        {"charset as a list",
         [](const QString& p) {
             // Written as a list rather than a single string; the expected user stays ADMIN, so
             // the rest of the file is still read.
             SetRaw(p, kSettingsGroup + "Charset", QStringList{"UTF8", "NONE"});
         },
         {"Invalid data type for 'Charset'"},
         "ADMIN",
         "pw",
         "UTF8",
         "3",
         {}},
        {"user name as bytes",
         [](const QString& p) { SetRaw(p, kSettingsGroup + "Username", QByteArray("\x01\x02")); },
         {"Invalid data type for 'Username'"},
         "SYSDBA",
         pw,
         "UTF8",
         "3",
         {}},
        {"second server as bytes",
         [](const QString& p) { SetRaw(p, kSettingsGroup + "MRU/Server2", QByteArray("s")); },
         {"Invalid data type for 'Server2'"},
         "ADMIN",
         "pw",
         "UTF8",
         "3",
         {"srv1"}},
    };
    // Each case rebuilds the settings folder from nothing, damages the file, then starts a fresh
    // window; start() builds the new window before its assignment destroys the previous case's
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = SettingsFile();
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        c.damage(path);
        // Errors from the previous case's Connect are dropped before the new window reads the
        // file.
        m_captured = Captured();

        MainWindow& w = start();
        EXPECT_EQ(m_captured.errors, c.errors);
        EXPECT_EQ(w.eUser()->text(), c.user);
        EXPECT_EQ(w.ePwd()->text(), c.password);
        EXPECT_EQ(w.cbCharset()->currentText(), c.charset);
        EXPECT_EQ(w.cbDialect()->currentText(), c.dialect);
        QStringList servers;
        // The server combo's items in order, compared whole so both missing and extra entries
        // fail.
        for (int i = 0; i < w.eServer()->count(); ++i) servers << w.eServer()->itemText(i);
        EXPECT_EQ(servers, c.servers);

        if (QFileInfo(path).isDir()) continue;  // nothing can be saved there
        // From here on only the errors of the Connect below are checked.
        m_captured.errors.clear();
        // Connects with whatever password the window loaded; this Connect writes the settings file
        // again.
        connectTo(QString(), kSample, w.ePwd()->text());
        EXPECT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
        // The rewritten file must be readable and writable by its owner only.
        EXPECT_EQ(Mode(path), 0600);
        // An older version's password goes to the secret store, never back to the file.
        EXPECT_FALSE(ReadBytes(path).contains("Pwd=")) << "the older password is still there";
        StoredSettings reread;
        // Reading the rewritten file back must not throw and must give dialect 3 whatever the
        // damage was.
        EXPECT_NO_THROW(Settings(path).LoadSet(reread));
        EXPECT_EQ(reread.dialect, 3);
    }
}

// A save that the file system refuses shows the system's reason, keeps the pane as it was
// and leaves the previous file byte for byte, with no temporary file left behind.
TEST_F(WindowFaults, FailedSavesKeepThePaneAndThePreviousFile) {
    // QTemporaryDir removes the folder and the descriptions file when the test ends.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("employee.ini"));
    ASSERT_TRUE(WriteBytes(ini, "[COUNTRY]\r\n_Description=Countries\r\n"));  // for the SQL
    MainWindow& w = start();
    // Connecting with this descriptions file gives the COUNTRY table a description, so the SQL
    // pane has lines to save.
    connectTo(QString(), kSample, QStringLiteral("unused"), ini);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    // Every object is checked so Create fills the panes before the saves are tried.
    checkEverything();
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();

    // One save command: the pane it writes, the handler that saves it, and the file name the save
    // dialog answers with inside the scratch file system.
    struct Save {
        const char* name;
        OutputPane* pane;
        std::function<void()> click;
        QString file;
    };
    const Save saves[] = {
        {"HTML", w.memo(), [&] { w.bSaveClick(); }, "employee.html"},
        {"descriptions", w.templatePane(), [&] { w.bSaveDescClick(); }, "employee.ini"},
        {"code", w.code(), [&] { w.bSaveCodeClick(); }, "employee.pas"},
        {"SQL", w.sql(), [&] { w.bSaveSQLClick(); }, "employee.sql"},
    };
    // Content already at each target; after the refused save the target must still hold exactly
    // these bytes.
    const QByteArray previous = "[EMPLOYEE]\r\n_Description=Written by hand\r\n\xC3\xA9t\xC3\xA9";
    // Every kind of write trouble is tried against every pane, each pair on a new
    // ScratchFileSystem so nothing carries over from the previous pair.
    for (const WriteTrouble& trouble : WriteTroubles()) {
        for (const Save& save : saves) {
            SCOPED_TRACE(std::string(trouble.name) + ", " + save.name);
            ScratchFileSystem fs(64);
            // Without a scratch file system the test fails on CI and is skipped elsewhere.
            if (!fs.unavailable().isEmpty()) {
                if (qEnvironmentVariableIsSet("CI")) FAIL() << fs.unavailable().toStdString();
                GTEST_SKIP() << fs.unavailable().toStdString();
            }
            // The target exists before the trouble is caused, so there is a previous file the save
            // could damage.
            const QString target = fs.filePath(save.file);
            ASSERT_TRUE(WriteBytes(target, previous));
            ASSERT_TRUE(trouble.cause(fs));
            // Snapshot taken with the trouble in place and before the click, to show the save
            // leaves the pane untouched.
            const QStringList before = save.pane->lines();
            ASSERT_FALSE(before.isEmpty());
            // A pane whose joined text is no larger than trouble.fits is skipped without
            // assertions; only larger text is tried against this trouble.
            if (session::JoinLines(before).size() <= trouble.fits) continue;
            m_captured.errors.clear();
            // The save dialog answers with the target path, so the click writes straight to it.
            m_captured.saveAnswer = target;

            save.click();

            // Exactly one error box, which must name the target path and contain one of the
            // reasons the trouble lists.
            ASSERT_EQ(m_captured.errors.size(), 1);
            EXPECT_TRUE(m_captured.errors[0].contains(target))
                << m_captured.errors[0].toStdString();
            EXPECT_TRUE(
                std::any_of(trouble.reasons.begin(), trouble.reasons.end(),
                            [&](const QString& r) { return m_captured.errors[0].contains(r); }))
                << m_captured.errors[0].toStdString();
            EXPECT_EQ(save.pane->lines(), before);
            EXPECT_EQ(ReadBytes(target), previous);
            // Only the target is left in the scratch file system: no temporary or backup file
            // stays beside it.
            EXPECT_EQ(fs.files(), QStringList{save.file});
        }
    }
}

// A descriptions file that is no INI text (a database, a picture, a schema.json, a UTF-16
// export): Connect says what it holds and reads nothing from it; the Descriptions page is
// never saved over it; the file stays as it was, with no copy beside it.
TEST_F(WindowFaults, DescriptionsFileOfAnotherKindIsNamedAndKept) {
    // Bytes written as the descriptions file, and the reason the error must give for them.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // The first 8192 bytes of the sample database serve as a binary file; it is opened read-only
    // and never changed.
    QFile database(kSample);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // The UTF-16 bytes carry an explicit length of 8 because they hold NUL bytes, where a
    // QByteArray built from a plain C string would stop at the first one.
    const std::vector<Case> cases = {
        {"a database", database.read(8192), "it holds binary data"},
        {"a schema.json", "{\n  \"format\": 1,\n  \"objects\": []\n}\n", "it holds JSON"},
        {"UTF-16", QByteArray("\xFF\xFE[\0T\0]\0", 8), "it is UTF-16 text; save it as UTF-8"},
    };
    // One window serves all cases; each case starts with a Connect of its own.
    MainWindow& w = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so the folder listing at the end can only hold this case's file.
        QTemporaryDir dir;
        const QString wrong = dir.filePath(QStringLiteral("employee.ini"));
        ASSERT_TRUE(WriteBytes(wrong, c.bytes));
        m_captured.errors.clear();

        // Connecting with the wrong file must give one error naming its path and reason, and leave
        // its bytes unchanged.
        connectTo(QString(), kSample, QStringLiteral("unused"), wrong);
        ASSERT_EQ(m_captured.errors.size(), 1);
        EXPECT_TRUE(m_captured.errors[0].contains(wrong)) << m_captured.errors[0].toStdString();
        EXPECT_TRUE(m_captured.errors[0].contains("is not an INI text: " + c.reason))
            << m_captured.errors[0].toStdString();
        EXPECT_EQ(ReadBytes(wrong), c.bytes);

        // Connected without it, the page made is not saved over it either.
        m_captured.errors.clear();
        // Connecting without a descriptions file gives a clean connection, so Create can build a
        // Descriptions page to save.
        connectTo(QString(), kSample, QStringLiteral("unused"));
        ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
        checkEverything();
        w.bStartClick();
        WaitForRun(w);
        ASSERT_FALSE(w.templatePane()->lines().isEmpty());
        // The save dialog points at the non-INI file; the save must refuse, give the reason again
        // and say the file was not replaced.
        m_captured.saveAnswer = wrong;
        w.bSaveDescClick();
        ASSERT_EQ(m_captured.errors.size(), 1);
        EXPECT_TRUE(m_captured.errors[0].contains(c.reason)) << m_captured.errors[0].toStdString();
        EXPECT_TRUE(m_captured.errors[0].contains("was not replaced"))
            << m_captured.errors[0].toStdString();
        EXPECT_EQ(ReadBytes(wrong), c.bytes);
        // The folder holds only the file it started with, so the refused save left no copy or
        // temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"employee.ini"});
    }
}

// The server goes away between Connect and Create: the run ends with the connection's
// message, the panes keep what was written, and once the server is back Connect and Create
// work again. No password shows in a message, a log line or the settings file.
TEST_F(WindowFaults, ServerStoppedBetweenConnectAndCreate) {
    // A database server private to this test, stopped and started again below; when it cannot
    // start, the test fails on CI and is skipped elsewhere.
    PrivateServer server;
    QString why;
    if (!server.start(&why)) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    // The fixture database is copied into the server's data folder, where the server can open it.
    const QString path = QDir(server.dataDir()).filePath(QStringLiteral("many.fdb"));
    ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_many")), path));
    MainWindow& w = start();

    // Built from the right password, so it starts with it: any message holding the wrong one also
    // holds the right one.
    const QString wrong = server.password() + QStringLiteral("-Wr0ng");
    // A refused login must give one error mentioning the password and leave the connection closed.
    connectTo(server.server(), path, wrong);
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains(QStringLiteral("password")))
        << m_captured.errors[0].toStdString();
    EXPECT_FALSE(w.connection().isOpen());

    m_captured.errors.clear();
    // Connecting with the right password writes the settings file, which must be owner-only and
    // must not hold that password as UTF-8.
    connectTo(server.server(), path, server.password());
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    EXPECT_EQ(Mode(SettingsFile()), 0600);
    EXPECT_FALSE(ReadBytes(SettingsFile()).contains(server.password().toUtf8()));
    checkEverything();

    // The server stops after the tree is checked and before Create, so the run starts on a
    // connection whose server is gone.
    server.stop();
    w.bStartClick();
    WaitForRun(w);
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains(QStringLiteral("connection"), Qt::CaseInsensitive))
        << m_captured.errors[0].toStdString();
    // The HTML pane keeps what was written before the failure, from the page head to a closing
    // comment that begins with "Failed after".
    const QStringList html = w.memo()->lines();
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.first().startsWith(QStringLiteral("<!DOCTYPE HTML")));
    EXPECT_TRUE(html.last().startsWith(QStringLiteral("<!-- Failed after ")))
        << html.last().toStdString();
    // The descriptions pane keeps its header line and the code pane holds only its first line.
    EXPECT_EQ(w.templatePane()->lines().value(0), QStringLiteral("; use \\n for line break"));
    EXPECT_EQ(w.code()->lines(), QStringList{QStringLiteral("type")});
    // The output tabs stay visible on tab 0, while a run that completes leaves tab 1 current, as
    // the cancel test shows.
    EXPECT_TRUE(w.pcOut()->isVisible());
    EXPECT_EQ(w.pcOut()->currentIndex(), 0);

    // With the server back, Connect with the fields as they stand, without refilling them, must
    // succeed and empty the HTML pane.
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    m_captured.errors.clear();
    w.bConnectClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    EXPECT_TRUE(w.memo()->isEmpty());
    checkEverything();
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    // A full run over the fixture writes 153 object headings and ends the page with its closing
    // tags.
    EXPECT_EQ(CountPrefixed(w.memo()->lines(), QStringLiteral("<h3 ")), 153);
    EXPECT_EQ(w.memo()->lines().last(), QStringLiteral("</body></html>"));

    // Both passwords are checked against the Qt log, the error boxes and the server's own log.
    expectNoPasswordLogged(server.password());
    expectNoPasswordLogged(wrong);
    EXPECT_FALSE(ReadBytes(server.logPath()).contains(server.password().toUtf8()));
    EXPECT_FALSE(ReadBytes(server.logPath()).contains(wrong.toUtf8()));
}

// The database file is damaged between Connect and Create: the run ends with the engine's
// message naming the file, the panes keep the page head, and the next Connect says so too.
TEST_F(WindowFaults, DatabaseFileEmptiedBetweenConnectAndCreate) {
    // A copy, so it can be truncated without touching the sample.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emp.fdb"));
    ASSERT_TRUE(QFile::copy(kSample, path));
    MainWindow& w = start();
    connectTo(QString(), path, QStringLiteral("unused"));
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    checkEverything();

    // Truncates the copy to zero bytes while the window is connected to it.
    ASSERT_TRUE(QFile(path).resize(0));
    w.bStartClick();
    WaitForRun(w);
    // The run's one error must carry the engine's I/O error and the file path, and the HTML pane
    // keeps its page head.
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains(QStringLiteral("I/O error")))
        << m_captured.errors[0].toStdString();
    EXPECT_TRUE(m_captured.errors[0].contains(path)) << m_captured.errors[0].toStdString();
    EXPECT_TRUE(w.memo()->lines().value(0).startsWith(QStringLiteral("<!DOCTYPE HTML")));

    m_captured.errors.clear();
    // Connecting again to the emptied file must fail with the path named and no open connection.
    w.bConnectClick();
    WaitForRun(w);
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains(path)) << m_captured.errors[0].toStdString();
    EXPECT_FALSE(w.connection().isOpen());
}

// Create runs off the window's thread: meanwhile the commands that would disturb it are
// off and the status bar shows the progress and Cancel. Esc stops the run between
// objects like a failure does, but with "Cancelled" and no error box; Create then runs
// through again.
TEST_F(WindowFaults, CreateRunsInTheBackgroundAndEscCancelsIt) {
    // The fixture's 153 objects make the run long enough for Esc to land before it ends, as the
    // heading count below expects fewer than 153.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.fdb"));
    ASSERT_TRUE(QFile::copy(FixtureDatabase(QStringLiteral("faults_many")), path));
    MainWindow& w = start();
    connectTo(QString(), path, QStringLiteral("unused"));
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    checkEverything();
    // Held before the run so its visibility can be checked during and after it.
    QPushButton* cancel = w.runStatus()->cancelButton();

    // bStartClick returns while the run goes on off the window's thread, so isBusy is already
    // true.
    w.bStartClick();
    ASSERT_TRUE(w.isBusy());
    // Esc only asks the run to stop between objects; until WaitForRun lets the event loop turn,
    // the controls and commands below are expected to stay off.
    QTest::keyClick(&w, Qt::Key_Escape);
    struct Control {
        const char* name;
        QWidget* widget;
    };
    // Controls that must be disabled while the run goes on and enabled again after it.
    const Control controls[] = {
        {"tree", w.tree()},
        {"save HTML", w.memo()->button()},
        {"save SQL", w.sql()->button()},
        {"copy", w.preview()->copyButton()},
        {"export", w.exportButton()},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.widget->isEnabled());
    }
    // The menus' commands wait for the run too; Help stays at hand.
    const char* const runActions[] = {"actionConnect", "actionRefresh", "actionCreate",
                                      "actionSave", "actionCopy"};
    // A missing action reads as disabled, so it passes the "off" checks but fails the About check
    // and the "on" checks after the run.
    const auto actionEnabled = [&](const char* name) {
        QAction* action = w.findChild<QAction*>(QLatin1String(name));
        return action ? action->isEnabled() : false;
    };
    for (const char* name : runActions) EXPECT_FALSE(actionEnabled(name)) << name;
    EXPECT_TRUE(actionEnabled("actionAbout"));
    EXPECT_TRUE(w.runStatus()->bar()->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    // A second Create while one runs does nothing.
    w.bStartClick();
    WaitForRun(w);

    // Cancelling shows no error box.
    EXPECT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    // The status says how much of the document the pages hold; the document says so too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Cancelled: the pages hold \\d+ of 153 objects$"))
                    .match(w.runStatus()->label()->text())
                    .hasMatch())
        << w.runStatus()->label()->text().toStdString();
    // The progress bar and Cancel hide once the run has ended.
    EXPECT_FALSE(w.runStatus()->bar()->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    const QStringList html = w.memo()->lines();
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.first().startsWith(QStringLiteral("<!DOCTYPE HTML")));
    EXPECT_TRUE(html.last().startsWith(QStringLiteral("<!-- Cancelled after ")))
        << html.last().toStdString();
    // Fewer than 153 headings shows the run stopped early; the output tabs stay on tab 0.
    EXPECT_LT(CountPrefixed(html, QStringLiteral("<h3 ")), 153);
    EXPECT_EQ(w.pcOut()->currentIndex(), 0);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.widget->isEnabled());
    }
    for (const char* name : runActions) EXPECT_TRUE(actionEnabled(name)) << name;

    // A Create after the cancel runs through all 153 objects, switches to tab 1 and clears the
    // status text.
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    EXPECT_EQ(CountPrefixed(w.memo()->lines(), QStringLiteral("<h3 ")), 153);
    EXPECT_EQ(w.memo()->lines().last(), QStringLiteral("</body></html>"));
    EXPECT_EQ(w.pcOut()->currentIndex(), 1);
    EXPECT_TRUE(w.runStatus()->label()->text().isEmpty());
}

// Descriptions reach the document unescaped; the preview still runs none of their scripts.
TEST_F(WindowFaults, PreviewRunsNoScriptOfADescription) {
    // Descriptions carrying script in several forms, a script element, image and SVG event
    // handlers and a javascript: frame, each of which would set the page title to HACKED if it
    // ran.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("employee.ini"));
    ASSERT_TRUE(WriteBytes(
        ini,
        "[EMPLOYEE]\r\n"
        "_Description=<script>document.title='HACKED'</script>Staff\r\n"
        "_Note=<img src=\"x\" onerror=\"document.title='HACKED'\">\r\n"
        "_FootNote=<svg onload=\"document.title='HACKED'\"></svg>\r\n"
        "_Checked=1\r\n"
        "EMP_NO=<iframe src=\"javascript:parent.document.title='HACKED'\"></iframe>\r\n"));
    MainWindow& w = start();
    // No checkEverything here: the ini's _Checked=1 is what brings EMPLOYEE into the run, as the
    // assertion on the HTML below requires.
    connectTo(QString(), kSample, QStringLiteral("unused"), ini);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << Joined(m_captured.errors).toStdString();
    // The description reaches the HTML source unescaped, so the preview is actually handed the
    // script.
    ASSERT_TRUE(w.memo()->lines().join(QString()).contains(
        QStringLiteral("<script>document.title='HACKED'</script>Staff")));

    bool answered = false;
    QString title;
    // Reads the title in the application's isolated world, which shares the page's DOM but none of
    // its scripts, so the value is whatever any page script left.
    w.preview()->page()->runJavaScript(QStringLiteral("document.title"),
                                       QWebEngineScript::ApplicationWorld,
                                       [&](const QVariant& value) {
                                           answered = true;
                                           title = value.toString();
                                       });
    QTest::qWait(500);  // time for any script that would run
    // The callback arrives through the event loop; up to 30 seconds are allowed for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    // Both the title read by the script and the one the page reports must differ from the injected
    // value.
    EXPECT_NE(title, QStringLiteral("HACKED"));
    EXPECT_NE(w.preview()->page()->title(), QStringLiteral("HACKED"));
}
