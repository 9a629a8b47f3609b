/*
 * Drives the main window through its public controls and slots inside a real Qt event loop. Each
 * fixture test builds a fresh MainWindow whose dialogs are callbacks: they record what would have
 * been shown and return canned answers. Most tests connect to a sample Firebird database through
 * the embedded engine, then check the object tree, the output panes, the status bar, written files
 * and stored settings. The Window fixture deletes the settings folder and the style sheet beside
 * the test program first, so every test starts as a first run. SecretStoreWindow adds a Secret
 * Service session and skips or fails without one. The Program tests start the real executable
 * offscreen to check signals and shutdown.
 */
#include "app/ApplyDescriptionsDialog.h"
#include "app/DescriptionsEditor.h"
#include "app/MainWindow.h"
#include "WindowRun.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PasswordStore.h"
#include "app/PreviewPage.h"
#include "app/RunStatus.h"

#include <Qsci/qsciscintilla.h>
#include "../catalog/TestDatabases.h"
#include "app/Settings.h"
#include "catalog/ConnectionParams.h"
#include "controls/OnOffSwitch.h"
#include "descriptions/DescriptionsFile.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUndoStack>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velloran;
using namespace velloran::app;

namespace {

// Tests that write descriptions into the database, or that need another process to attach, first
// copy this file into a temporary folder and use the copy.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");

// What the window showed or asked instead of blocking on a dialog.
struct Captured {
    QStringList errors, warnings, infos;
    QStringList proposed;  // names proposed by the save dialog
    // Returned by both the save-file and the choose-folder callbacks. A Markdown export's folder
    // is therefore set the same way as a file name.
    QString saveAnswer;
    QString openAnswer;
    QStringList edited;
    // Returned by openInEditor. False makes the window report that no program handles the file's
    // type.
    bool editorFound = true;
    QStringList questions;
    // The answer to every yes/no question. It is true by default, so commands that ask go on
    // unless a test says no.
    bool questionAnswer = true;
    QStringList shownTexts;  // title, then text
    // The rows of the Apply Descriptions dialog (object, catalogue, file), and its answer.
    QList<QStringList> changeRows;
    bool applyAnswer = true;
};

// Every callback captures c by reference, so c must outlive the window holding them. Each call
// appends what it was given to a list and returns the stored answer, so no test ever blocks on a
// modal dialog.
Dialogs TestDialogs(Captured& c) {
    Dialogs d;
    d.error = [&c](QWidget*, const QString& t) { c.errors << t; };
    d.warning = [&c](QWidget*, const QString& t) { c.warnings << t; };
    d.showText = [&c](QWidget*, const QString& title, const QString& t) {
        c.shownTexts << title << t;
    };
    d.information = [&c](QWidget*, const QString& t) { c.infos << t; };
    d.saveFile = [&c](QWidget*, const QString& proposed, const QString&) {
        c.proposed << proposed;
        return c.saveAnswer;
    };
    d.question = [&c](QWidget*, const QString& t) {
        c.questions << t;
        return c.questionAnswer;
    };
    d.openFile = [&c](QWidget*, const QString&) { return c.openAnswer; };
    // The folder chooser records into proposed as well, so one list covers file and folder saves
    // alike.
    d.chooseFolder = [&c](QWidget*, const QString& proposed) {
        c.proposed << proposed;
        return c.saveAnswer;
    };
    // The real dialog, answered as soon as it shows.
    d.confirmChanges = [&c](QWidget* parent, const std::vector<session::DescriptionChange>& changes,
                            const QString& file) {
        // The table is read right after construction and before exec. The rows are therefore
        // recorded whether the test then accepts or rejects.
        ApplyDescriptionsDialog dialog(changes, file, parent);
        for (int row = 0; row < dialog.table()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < dialog.table()->columnCount(); ++column)
                cells << dialog.table()->item(row, column)->text();
            c.changeRows << cells;
        }
        // A zero-delay timer fires inside exec's own event loop. The dialog is shown for real and
        // then closed with the test's answer, and exec's result reports it.
        QTimer::singleShot(0, &dialog, c.applyAnswer ? &QDialog::accept : &QDialog::reject);
        return dialog.exec() == QDialog::Accepted;
    };
    d.openInEditor = [&c](const QString& path) {
        c.edited << path;
        return c.editorFound;
    };
    return d;
}

// The file beside the test executable: its path with .css appended. With no shipped copy under a
// share folder, this is where the window keeps its style sheet.
QString CssPath() {
    return QCoreApplication::applicationFilePath() + ".css";
}

// SetUp removes this folder recursively, so XDG_CONFIG_HOME must name a scratch location whenever
// these tests run.
QString SettingsFolder() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/" VELLORAN_COMPANY_NAME;
}

// Returns an empty array for a file that cannot be opened. A check on an absent file therefore
// compares against empty content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates no folders; the parent must exist. On a failed open, ASSERT_TRUE only returns from this
// helper.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The secret store answers later; the tests wait for it.
std::optional<QString> StoreRead(PasswordStore& store, const QString& key) {
    QObject context;
    // The outer optional is empty while no answer has come. An empty inner optional means the
    // store answered that it holds no password for the key.
    std::optional<std::optional<QString>> got;
    store.read(key, &context, [&got](std::optional<QString> p) { got = p; });
    (void)QTest::qWaitFor([&got] { return got.has_value(); }, 12000);
    return got.value_or(std::nullopt);
}

// Taking an rvalue lets callers pass a temporary store. It returns false both when the store
// answers false and when no answer comes within 12 s. The fixtures use this to notice a missing
// Secret Service.
bool StoreRemove(PasswordStore&& store, const QString& key) {
    QObject context;
    std::optional<bool> got;
    store.remove(key, &context, [&got](bool gone) { got = gone; });
    (void)QTest::qWaitFor([&got] { return got.has_value(); }, 12000);
    return got.value_or(false);
}

// std::move only casts, and the other overload binds a reference. The caller's store is used in
// place and stays usable.
bool StoreRemove(PasswordStore& store, const QString& key) {
    return StoreRemove(std::move(store), key);
}

class Window : public ::testing::Test {
protected:
    // The window reads the settings and looks for the style sheet while it is built. Both are
    // cleared before construction, or a previous test's recent lists and style sheet would carry
    // over.
    void SetUp() override {
        QDir(SettingsFolder()).removeRecursively();
        QFile::remove(CssPath());
        m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
        m_window->show();
        // The focus, grab and mouse tests below need a mapped window. A window that is only shown
        // may not be exposed yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Connects to the sample database through the embedded engine.
    void connectSample(const QString& descriptions = QString()) {
        // Server is left empty so the Database field names a local file, and charset NONE is used.
        // The descriptions field gets the argument, and an empty argument clears it. On a captured
        // error the ASSERT only returns from this helper, so a failed connect still lets the
        // calling test run on.
        MainWindow& w = *m_window;
        w.eServer()->setEditText(QString());
        w.eDB()->setEditText(kSample);
        w.cbDialect()->setCurrentText("3");
        w.cbCharset()->setCurrentText("NONE");
        w.eTemp()->setEditText(descriptions);
        // The Connect runs in the background. The errors are read only after WaitForRun has
        // returned.
        w.bConnectClick();
        WaitForRun(w);
        ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    }

    QTreeWidgetItem* item(const QString& name) {
        // Group captions carry their count and a trailing blank, as in "Tables (11) ", so callers
        // pass them exactly so. Null is returned when no row matches, which callers check with
        // ASSERT_NE.
        const auto found = m_window->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    int state(const QString& name) {
        // Reads the state from the window's object model, not from the widget. A missing name
        // gives -99, which equals no check state, so the comparison fails visibly.
        const int node = m_window->objectTree().FindGroupNode(name, false);
        return node < 0 ? -99 : m_window->objectTree().node(node).state;
    }

    void clickOn(QTreeWidgetItem* it, bool onBox) {
        ObjectTreeView* tree = m_window->tree();
        // Scrolling first keeps the target inside the viewport, since the click uses viewport
        // coordinates.
        tree->scrollToItem(it);
        const QRect box = tree->stateImageRect(it);
        const QRect row = tree->visualItemRect(it);
        // With onBox false, the click lands 20 pixels right of the check box on the row's middle,
        // on the caption. That selects the row without touching the box.
        const QPoint at = onBox ? box.center() : QPoint(box.right() + 20, row.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    // Declared before m_window, so it is destroyed after the window. The window's dialog callbacks
    // keep references into it.
    Captured m_captured;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace

TEST_F(Window, FirstStartShowsTheDefaultsAndCreatesTheCssFile) {
    MainWindow& w = *m_window;
    EXPECT_EQ(w.windowTitle(), "Velloran for Interbase/Firebird");
    EXPECT_EQ(w.eUser()->text(), "SYSDBA");
    // No password is built in; one comes only from the user's defaults file.
    EXPECT_EQ(w.ePwd()->text(), QString());
    // The defaults file is written after the window exists. The next check thus shows that
    // DefaultPassword reads the file at each call, and removing the file brings back the empty
    // default.
    const QString defaults = SettingsFolder() + "/defaults.ini";
    QDir().mkpath(SettingsFolder());
    WriteFile(defaults, "[General]\nDefaultPassword=from the defaults file\n");
    EXPECT_EQ(catalog::DefaultPassword(), "from the defaults file");
    QFile::remove(defaults);
    EXPECT_EQ(catalog::DefaultPassword(), QString());
    // A fresh profile starts with what new databases use.
    EXPECT_EQ(w.cbCharset()->currentText(), "UTF8");
    EXPECT_EQ(w.cbDialect()->currentText(), "3");
    EXPECT_EQ(w.pcOut()->currentIndex(), 0);
    EXPECT_EQ(w.cbCharset()->count(), 31);
    EXPECT_TRUE(m_captured.errors.isEmpty());

    EXPECT_EQ(w.eCSS()->currentText(), CssPath());
    // Eleven lines, each ended by CR LF, split into twelve parts; the last part is empty.
    const QStringList css = QString::fromUtf8(ReadAll(CssPath())).split("\r\n");
    ASSERT_EQ(css.size(), 12);  // eleven lines, each ended by CR LF
    EXPECT_EQ(css[0], "body {background-color: #A6CAF0;}");
    EXPECT_EQ(css[10], "td.footer {background-color: #FFFBF0 }");

    // A second start after a Connect finds the path in its recent list already.
    connectSample();
    // A second window built on the same settings shows what the Connect stored. It finds the CSS
    // path already in its list and starts with the connection's NONE charset instead of the
    // first-start UTF8.
    MainWindow second(TestDialogs(m_captured));
    EXPECT_EQ(second.eCSS()->count(), 1);
    EXPECT_EQ(second.cbCharset()->currentText(), "NONE");
    EXPECT_EQ(second.cbDialect()->currentText(), "3");
}

TEST_F(Window, ConnectBuildsTheTreeAndSavesTheRecentLists) {
    MainWindow& w = *m_window;
    // The recent list compares paths ignoring letter case. The saved list below still holds the
    // path only once, in its original case.
    w.eCSS()->setEditText(CssPath().toUpper());  // present in other letter case: not added
    // The blanks around the descriptions path are trimmed before it is stored. A descriptions file
    // that does not exist is no Connect error.
    connectSample(QStringLiteral("  /no/such/file.ini  "));
    QStringList captions;
    for (int i = 0; i < w.tree()->topLevelItemCount(); ++i)
        captions << w.tree()->topLevelItem(i)->text(0);
    // Each group caption ends with its count and a blank. Empty groups such as Packages (0) are
    // listed too, which makes eight top-level rows.
    EXPECT_EQ(captions, QStringList({"Domains (15) ", "Tables (11) ", "Stored Procedures (10) ",
                                     "Generators (2) ", "Triggers (4) ", "Stored Functions (0) ",
                                     "Packages (0) ", "Exceptions (5) "}));
    EXPECT_TRUE(w.documentationSession().descriptionsAvailable());
    EXPECT_EQ(w.documentationSession().domainCount(), 15);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(w.tree()->topLevelItem(i)->font(0).bold());

    // StoredSettings is read straight from the settings file. The lists show what the Connect
    // saved, and servers stays empty because the Server field was empty.
    StoredSettings saved;
    Settings().LoadSet(saved);
    EXPECT_EQ(saved.databases, QStringList({kSample}));
    EXPECT_EQ(saved.templates, QStringList({"/no/such/file.ini"}));
    EXPECT_EQ(saved.cssFiles, QStringList({CssPath()}));
    EXPECT_TRUE(saved.servers.isEmpty());
    EXPECT_EQ(saved.charset, "NONE");
    EXPECT_EQ(saved.dialect, 3);
}

TEST_F(Window, FailingConnectShowsTheMessageAndSavesNothing) {
    MainWindow& w = *m_window;
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText("/no/such/database.fdb");
    w.cbDialect()->setCurrentText("3");
    w.bConnectClick();
    WaitForRun(w);
    // A single error message comes back, holding the engine's I/O error text for the missing file.
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains("I/O error")) << m_captured.errors[0].toStdString();
    EXPECT_TRUE(w.memo()->isEmpty());
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(w.connection().isOpen());
    EXPECT_EQ(w.eDB()->count(), 0);
    // A failed Connect writes no settings file at all, so its database joins no recent list
    // either.
    EXPECT_FALSE(QFile::exists(Settings().fileName()));
}

TEST_F(Window, ConnectGoesOnWhenTheSettingsCannotBeWritten) {
    // A file where the settings folder should be: the store cannot be written.
    WriteFile(SettingsFolder(), "not a folder");
    connectSample();
    EXPECT_TRUE(m_window->connection().isOpen());
    EXPECT_EQ(m_window->tree()->topLevelItemCount(), 8);
    // Removed at the end, so later tests find no file at the folder's path.
    QFile::remove(SettingsFolder());
}

struct LongCredentialCase {
    const char* name;
    QString user;
    QString password;
    QStringList errors;
};

// The client refuses an over-long user name before anything is saved; the password is not
// scrambled into the settings file any more, so a long one no longer stops the Connect.
TEST_F(Window, LongCredentialsAtConnect) {
    // An empty errors list means the Connect must succeed. The user name of 257 characters is
    // refused with the client's limit of 31 in the message. The password of the same length goes
    // through.
    const std::vector<LongCredentialCase> cases = {
        {"user name of 257", QString(257, 'x'), QStringLiteral("pw"),
         {"Login name too long (257 characters, maximum allowed 31)"}},
        {"password of 257", QStringLiteral("SYSDBA"), QString(257, 'x'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& w = *m_window;
        m_captured.errors.clear();
        w.eUser()->setText(c.user);
        w.ePwd()->setText(c.password);
        w.eServer()->setEditText(QString());
        w.eDB()->setEditText(kSample);
        w.cbDialect()->setCurrentText("3");
        w.bConnectClick();
        WaitForRun(w);
        EXPECT_EQ(m_captured.errors.join("\n").toStdString(), c.errors.join("\n").toStdString());
        EXPECT_EQ(w.connection().isOpen(), c.errors.isEmpty());
        EXPECT_EQ(w.tree()->topLevelItemCount(), c.errors.isEmpty() ? 8 : 0);
        // Neither over-long value may reach the settings file, whether the Connect failed or not.
        EXPECT_FALSE(ReadAll(Settings().fileName()).contains(QByteArray(257, 'x')));
    }
    // The successful case stored its password under an empty server, the sample and SYSDBA, and it
    // is removed here. The result is ignored, so a desktop without a Secret Service does not fail
    // this test.
    StoreRemove(PasswordStore(QCoreApplication::applicationName()),
                PasswordStore::Key(QString(), kSample, "SYSDBA"));
}

const char kNoSecretStore[] =
    "No Secret Service answers on the session bus; run the tests through "
    "scripts/with-secret-service.sh (as scripts/test.sh does).";

// The tests' own entries (the service is the test program's name), gone before and after.
class SecretStoreWindow : public Window {
protected:
    void SetUp() override {
        // Outside CI a desktop without a Secret Service skips; CI must have one.
        if (!StoreRemove(m_store, QStringLiteral("probe"))) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << kNoSecretStore;
            GTEST_SKIP() << kNoSecretStore;
        }
        // The entries are removed before the window is built, so the window cannot pick up a stale
        // password at start.
        forget();
        Window::SetUp();
    }
    void TearDown() override { forget(); }
    void forget() {
        // Removes the sample's own key and the any-database keys of both users these tests use.
        // Keys that do not exist are simply not found.
        for (const QString& key : {m_sampleKey, PasswordStore::AnyDatabaseKey("ADMIN"),
                                   PasswordStore::AnyDatabaseKey("SYSDBA")})
            StoreRemove(m_store, key);
    }
    void restart() {
        // Unlike SetUp, this keeps the settings folder. The new window thus starts from what the
        // previous one saved.
        m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Types the sample's path into the Database field and leaves it, as a user does.
    void enterSample() {
        MainWindow& w = *m_window;
        w.activateWindow();
        // Typing reaches the field only in an active window. The waits let activation and the
        // focus change settle before the keys are sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.eServer()->setEditText(QString());
        w.eDB()->setEditText(QString());
        w.eDB()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.eDB()->hasFocus(); }, 2000));
        QTest::keyClicks(w.eDB(), kSample);
        // Tab leaves the field, which runs its exit handling; that is where the password lookup
        // starts.
        QTest::keyClick(w.eDB(), Qt::Key_Tab);
    }

    PasswordStore m_store{QCoreApplication::applicationName()};
    const QString m_sampleKey = PasswordStore::Key(QString(), kSample, "SYSDBA");
};

// A connection's password goes to the secret store under server, database and user, never
// to the settings file, and comes back when that database is entered again.
TEST_F(SecretStoreWindow, PasswordsRoundTripThroughTheSecretStore) {
    // Mixes non-ASCII letters with quote, equals and semicolon characters, which have meaning in
    // INI syntax. Only a verbatim round trip through the store passes.
    const QString password = QStringLiteral("s3cret Ä密=;\"");
    m_window->ePwd()->setText(password);
    connectSample();
    EXPECT_EQ(StoreRead(m_store, m_sampleKey), std::optional<QString>(password));
    const QByteArray settings = ReadAll(Settings().fileName());
    EXPECT_FALSE(settings.isEmpty());
    EXPECT_FALSE(settings.contains("Pwd"));
    // 47 is the number of objects the sample database holds.
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "Connected: 47 objects");

    // A restart brings the connection back, its password from the store a moment later.
    restart();
    EXPECT_EQ(m_window->eDB()->currentText(), kSample);
    // The password arrives some time after the restart, so the field is polled for up to 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->ePwd()->text() == password; }, 5000));
    m_window->ePwd()->clear();
    m_window->eDB()->setEditText(QString());
    m_window->eUser()->setText("SYSDBA");
    // The field is cleared and the database entered again. This shows that leaving the Database
    // field asks the store too, not only start-up.
    enterSample();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->ePwd()->text() == password; }, 5000));

    // Another user of the same database has no password kept.
    restart();
    enterSample();  // the entry of the recent list: its user is SYSDBA
    m_window->eUser()->setText("OTHER");
    m_window->ePwd()->setText("typed");
    // The user was changed to OTHER, so the lookup uses a key that holds nothing.
    m_window->eDBExit();
    // A fixed wait instead of a poll, because the expected result is that nothing changes.
    QTest::qWait(300);  // time for an answer the store should not give
    EXPECT_EQ(m_window->ePwd()->text(), "typed");
}

// A password an older version scrambled into the settings file moves to the secret store
// (found for any database of that user until a connection keeps its own) and leaves the file.
TEST_F(SecretStoreWindow, OlderPasswordMovesFromTheFileToTheSecretStore) {
    StoredSettings older;
    older.userName = "ADMIN";
    older.charset = "UTF8";
    older.dialect = 3;
    older.databases = {kSample};
    // SaveSet writes the ordinary settings. The older value is then added by hand, under the key
    // an older version used, through a second QSettings on the same file.
    Settings().SaveSet(older);
    {
        // The braces end this QSettings before restart, and its destructor writes the value to the
        // file before the new window reads it.
        QSettings raw(Settings().fileName(), QSettings::IniFormat);
        raw.setValue("Software/" VELLORAN_COMPANY_NAME "/VLN/ZEZA/Pwd", "0079007e");  // "pw"
    }
    restart();
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    EXPECT_EQ(m_window->eUser()->text(), "ADMIN");
    // The value from the file fills the Password field at start. It also leaves the file and is
    // stored under the user's any-database key.
    EXPECT_EQ(m_window->ePwd()->text(), "pw");
    EXPECT_FALSE(ReadAll(Settings().fileName()).contains("Pwd"));
    EXPECT_EQ(StoreRead(m_store, PasswordStore::AnyDatabaseKey("ADMIN")), std::optional<QString>("pw"));
    StoredSettings reread;
    Settings().LoadSet(reread);
    // Moving the password rewrites the settings file, and the other stored values must come
    // through unchanged.
    EXPECT_EQ(reread.databases, older.databases);
    EXPECT_EQ(reread.charset, "UTF8");

    restart();
    // After a second restart the field first holds the default password. Only leaving the Database
    // field brings the any-database password.
    EXPECT_EQ(m_window->ePwd()->text(), catalog::DefaultPassword());
    enterSample();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->ePwd()->text() == "pw"; }, 5000));
}

TEST_F(Window, DatabaseInformationConnectsOnlyForItsDuration) {
    MainWindow& w = *m_window;
    w.eDB()->setEditText(QString());
    // With an empty Database field the command shows no information and no error.
    w.bDBInfoClick();
    EXPECT_TRUE(m_captured.infos.isEmpty());

    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(kSample);
    w.cbDialect()->setCurrentText("3");
    w.bDBInfoClick();
    WaitForRun(w);
    ASSERT_EQ(m_captured.infos.size(), 1);
    // The report has eight lines separated by CR LF. First come four fixed values, then the server
    // version, the file, the page count with its size, and the creation time. The varying parts
    // are matched by prefix or pattern.
    const QStringList lines = m_captured.infos[0].split("\r\n");
    ASSERT_EQ(lines.size(), 8) << m_captured.infos[0].toStdString();
    EXPECT_EQ(lines.mid(0, 4).join("|"),
              "SQL Dialect: 3|Charset: NONE|ODS: 12.0|Page Size: 8192 B");
    EXPECT_TRUE(lines[4].startsWith("Server Version: 3.")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "File: " + kSample);
    // A whole page count followed by the size in MB with one decimal in parentheses.
    EXPECT_TRUE(QRegularExpression("^Pages: \\d+ \\(\\d+\\.\\d MB\\)$").match(lines[6]).hasMatch())
        << lines[6].toStdString();
    EXPECT_TRUE(QRegularExpression("^Created: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d").match(lines[7]).hasMatch())
        << lines[7].toStdString();
    // The information used an attachment of its own, which is closed again afterwards.
    EXPECT_FALSE(w.connection().isOpen());

    // Once connected, the information is the connected database's, whatever the field says.
    connectSample();
    // The field names a missing file. The report must still come from the open connection, with no
    // error about the field.
    w.eDB()->setEditText("/no/such/other.fdb");
    w.bDBInfoClick();
    WaitForRun(w);
    ASSERT_EQ(m_captured.infos.size(), 2);
    EXPECT_TRUE(m_captured.infos[1].contains("File: " + kSample)) << m_captured.infos[1].toStdString();
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    EXPECT_TRUE(w.connection().isOpen());
}

TEST_F(Window, TreeTogglesByBoxClickAndSpaceOnly) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("employee.ini");
    // In the descriptions file, \n is the line-break markup. The strip shows a real break and
    // starts each line with a blank, while the tooltip keeps the raw text.
    WriteFile(ini, "[EMPLOYEE]\r\n_Description=Staff\\nand more\r\n[SALES]\r\n");
    connectSample(ini);
    MainWindow& w = *m_window;
    w.tree()->expandAll();

    QTreeWidgetItem* employee = item("EMPLOYEE");
    ASSERT_NE(employee, nullptr);
    // A click beside the box only makes the row current and must leave its state as it was.
    clickOn(employee, false);
    EXPECT_EQ(w.tree()->currentItem(), employee);
    EXPECT_EQ(state("EMPLOYEE"), catalog::kUnchecked);
    EXPECT_EQ(w.pDesc()->text(), " Staff\n and more");  // as text; the hint keeps the markup
    EXPECT_EQ(w.pDesc()->toolTip(), "Staff\\nand more");

    clickOn(employee, true);
    EXPECT_EQ(state("EMPLOYEE"), catalog::kChecked);
    // Checking one table makes its group partly checked, both in the window's model and in the
    // view's own check state.
    EXPECT_EQ(state("Tables (11) "), catalog::kPartiallyChecked);
    EXPECT_EQ(ObjectTreeView::checkState(item("Tables (11) ")), Qt::PartiallyChecked);

    struct Key {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // With Shift, Ctrl or Alt held, Space leaves EMPLOYEE checked. Only the plain Space at the end
    // unchecks it, and that also takes the group back to unchecked.
    const Key keys[] = {{"Shift+Space", Qt::ShiftModifier, catalog::kChecked},
                        {"Ctrl+Space", Qt::ControlModifier, catalog::kChecked},
                        {"Alt+Space", Qt::AltModifier, catalog::kChecked},
                        {"Space", Qt::NoModifier, catalog::kUnchecked}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(w.tree(), Qt::Key_Space, k.modifiers);
        EXPECT_EQ(state("EMPLOYEE"), k.expected);
    }
    EXPECT_EQ(state("Tables (11) "), catalog::kUnchecked);

    // A group's box checks every object of the group.
    clickOn(item("Generators (2) "), true);
    EXPECT_EQ(state("CUST_NO_GEN"), catalog::kChecked);
    EXPECT_EQ(state("EMP_NO_GEN"), catalog::kChecked);
    EXPECT_EQ(w.pDesc()->text(), " ");
    EXPECT_EQ(w.pDesc()->toolTip(), "");
}

TEST_F(Window, ObjectsWithoutASectionAreDrawnGrey) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("employee.ini");
    // EMPLOYEE's section holds a key, SALES has a section without keys, and DEPARTMENT has no
    // section. That gives one black caption and two grey ones.
    WriteFile(ini, "[EMPLOYEE]\r\n_Note=x\r\n[SALES]\r\n");
    connectSample(ini);
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    // A group row is made current and the focus moved away. The measured rows are then not
    // highlighted and their text sits on the plain background.
    w.tree()->setCurrentItem(item("Domains (15) "));
    w.eUser()->setFocus();  // Connect leaves the focus in the tree; the rows' text is measured without
    // The darkest pixel of a row's text: black text is near 0, grey text 128.
    auto darkest = [&](const QString& name) {
        QTreeWidgetItem* it = item(name);
        w.tree()->scrollToItem(it);
        QApplication::processEvents();
        const QImage image = w.tree()->viewport()->grab().toImage();
        QRect text = w.tree()->visualItemRect(it);
        // Starts four pixels right of the check box and scans at most 80 pixels. The box stays out
        // of the sample and only the caption's first letters are measured.
        text.setLeft(w.tree()->stateImageRect(it).right() + 4);
        int minimum = 255;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x < std::min(text.right(), text.left() + 80); ++x)
                minimum = std::min(minimum, qGray(image.pixel(x, y)));
        return minimum;
    };
    // Below 90 counts as black and 120 or more as grey, which leaves room for anti-aliased edges.
    EXPECT_LT(darkest("EMPLOYEE"), 90);
    EXPECT_GE(darkest("SALES"), 120);  // a section without keys counts as none
    EXPECT_GE(darkest("DEPARTMENT"), 120);
}

TEST_F(Window, CreateNeedsACatalogueAndACheckedObject) {
    MainWindow& w = *m_window;
    // Without a connection Create shows nothing at all.
    w.bStartClick();
    WaitForRun(w);
    EXPECT_TRUE(m_captured.warnings.isEmpty());

    connectSample();
    // Connected with nothing checked, Create warns once and leaves the HTML and descriptions panes
    // empty.
    w.bStartClick();
    WaitForRun(w);
    EXPECT_EQ(m_captured.warnings, QStringList({"Nothing to do. No object checked."}));
    EXPECT_TRUE(w.memo()->isEmpty());
    EXPECT_TRUE(w.templatePane()->isEmpty());
}

TEST_F(Window, CreateFillsTheFourPanesAndShowsThePreview) {
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("EMPLOYEE"), true);
    clickOn(item("EMP_NO_GEN"), true);
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    // memo holds the generated HTML. EMPLOYEE's heading carries its anchor and its column count,
    // 11, in parentheses.
    const QStringList html = w.memo()->lines();
    EXPECT_TRUE(
        html.contains("<h3 class=\"\"><a name=\"EMPLOYEE\">EMPLOYEE</a>&nbsp;(11)&nbsp;</h3>"));
    EXPECT_EQ(html.last(), "</body></html>");
    EXPECT_EQ(w.templatePane()->lines().first(), "; use \\n for line break");
    EXPECT_EQ(w.code()->lines().first(), "type");
    // The SQL pane holds only the SET NAMES line. It names UTF8 even though the connection used
    // NONE.
    EXPECT_EQ(w.sql()->lines(), QStringList({"SET NAMES UTF8;"}));
    // Create switches the output to the preview tab at index 1, and the pane's status label shows
    // the cursor line.
    EXPECT_EQ(w.pcOut()->currentIndex(), 1);
    EXPECT_TRUE(w.pcOut()->isVisible());
    EXPECT_TRUE(w.memo()->statusLabel()->text().startsWith("Line: "));
}

TEST_F(Window, SourcesSwitchAddsTheTablesTriggersAndNewKindsAreDocumented) {
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("EMPLOYEE"), true);
    clickOn(item("SET_EMP_NO"), true);
    // Alongside the table, a trigger and another object are checked, so the document covers more
    // than tables.
    clickOn(item("UNKNOWN_EMP_ID"), true);
    // The sources switch is off by default. Then no table gets a Triggers section, yet the checked
    // trigger and the other object still get anchors of their own.
    EXPECT_FALSE(w.cbxSrc()->checked());
    w.bStartClick();
    WaitForRun(w);
    const QString off = w.memo()->lines().join('\n');
    EXPECT_FALSE(off.contains("Triggers ("));
    EXPECT_TRUE(off.contains(R"(<a name="SET_EMP_NO">)"));
    EXPECT_TRUE(off.contains(R"(<a name="UNKNOWN_EMP_ID">)"));

    // With the switch on, Create adds a Triggers section for EMPLOYEE that lists its two triggers.
    w.cbxSrc()->setChecked(true);
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    const QString on = w.memo()->lines().join('\n');
    EXPECT_TRUE(on.contains("Triggers (2)"));
    // The checked trigger is linked, the other named only.
    EXPECT_TRUE(on.contains(R"(<a href="#SET_EMP_NO">SET_EMP_NO</a>)"));
    EXPECT_TRUE(on.contains(R"(1px;">SAVE_SALARY_CHANGE</td>)"));
}

TEST_F(Window, SaveCommandsNameAndWriteTheFiles) {
    QTemporaryDir dir;
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    w.bStartClick();
    WaitForRun(w);

    struct Case {
        const char* name;
        std::function<void()> save;
        QString chosen;
        QString written;
        QString proposed;
    };
    // Each case sets the file the dialog returns, then checks the name the dialog proposed and the
    // file actually written. The HTML save forces .html: "report.htm" and "report" both become
    // "report.html", and "my.report" becomes "my.html". The other saves keep the chosen name as it
    // is.
    const Case cases[] = {
        {"html .htm", [&] { w.bSaveClick(); }, "report.htm", "report.html", "employee.html"},
        {"html no extension", [&] { w.bSaveClick(); }, "report", "report.html", "employee.html"},
        {"html other extension", [&] { w.bSaveClick(); }, "my.report", "my.html", "employee.html"},
        {"sql as chosen", [&] { w.bSaveSQLClick(); }, "comments", "comments", "employee.sql"},
        {"descriptions", [&] { w.bSaveDescClick(); }, "d.ini", "d.ini", "employee.ini"},
        {"code", [&] { w.bSaveCodeClick(); }, "c.txt", "c.txt", "employee.pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured.proposed.clear();
        m_captured.saveAnswer = dir.filePath(c.chosen);
        c.save();
        // Exactly one dialog per save: a second proposal would mean the command asked twice.
        ASSERT_EQ(m_captured.proposed.size(), 1);
        EXPECT_TRUE(m_captured.proposed[0].endsWith(c.proposed))
            << m_captured.proposed[0].toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written)));
    }
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();

    // Byte for byte: CR LF between lines, none after the last.
    EXPECT_EQ(ReadAll(dir.filePath("report.html")), w.memo()->lines().join("\r\n").toUtf8());
    // The descriptions file reads back with the reader, with the tree's tick.
    descriptions::DescriptionsFile saved(dir.filePath("d.ini"));
    EXPECT_TRUE(saved.hasSection("COUNTRY"));
    // The section and key are asked for in other letter case than written, so the reader matches
    // both ignoring case.
    EXPECT_EQ(saved.value("country", "_checked", "?"), "1");

    // A failed write shows the error, keeps the pane and the old file.
    WriteFile(dir.filePath("blocker"), "x");
    m_captured.saveAnswer = dir.filePath("blocker/sub.ini");
    const QStringList before = w.templatePane()->lines();
    w.bSaveDescClick();
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains("blocker/sub.ini"))
        << m_captured.errors[0].toStdString();
    EXPECT_EQ(w.templatePane()->lines(), before);

    // Without a connection the descriptions, code and SQL saves do nothing.
    w.connection().detach();
    // With the connection detached, the descriptions and SQL saves open no dialog at all.
    m_captured.proposed.clear();
    w.bSaveDescClick();
    w.bSaveSQLClick();
    EXPECT_TRUE(m_captured.proposed.isEmpty());
}

// Separators are skipped, so the expected lists name commands only.
QStringList ActionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

TEST_F(Window, MenuBarHoldsTheCommands) {
    QStringList menus;
    for (QAction* action : m_window->menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Help"}));
    const auto menu = [&](int i) { return m_window->menuBar()->actions().at(i)->menu(); };
    EXPECT_EQ(ActionTexts(menu(0)),
              QStringList({"&Connect", "Database &Information", "&Refresh", "&Disconnect", "Cr&eate",
                           "&Apply Descriptions to Database...", "&Save Page...", "Save &HTML...", "Save &Descriptions...",
                           "Save C&ode...", "Save S&QL...", "&Quit"}));
    EXPECT_EQ(ActionTexts(menu(1)), QStringList({"&Copy to Clipboard"}));
    EXPECT_EQ(ActionTexts(menu(2)), QStringList({"&Usage", "&About Velloran"}));

    // The About text must name the program's version, the client library, and the Qt version that
    // qVersion reports at run time.
    m_window->findChild<QAction*>("actionAbout")->trigger();
    ASSERT_EQ(m_captured.infos.size(), 1);
    const QString about = m_captured.infos.first();
    for (const QString& fact : {QStringLiteral("Velloran " VELLORAN_VERSION),
                                QStringLiteral("Firebird client library 3.0"),
                                QStringLiteral("Qt ") + qVersion()})
        EXPECT_TRUE(about.contains(fact)) << fact.toStdString() << " in " << about.toStdString();
}

const QString kNoStoreNote = QStringLiteral(
    "; passwords are not remembered: no secret store (Secret Service) answers");

// The status bar's report without the note on a missing secret store (said once).
QString Report(const MainWindow& w) {
    // remove works on the copy returned by currentMessage, so the bar's own text stays as it is.
    return w.statusBar()->currentMessage().remove(kNoStoreNote);
}

// Chooses the entry of the Export menu with this text, as a click on it does.
void ChooseExport(MainWindow& w, const QString& text) {
    for (QAction* action : w.exportButton()->menu()->actions()) {
        if (action->text() != text) continue;
        action->trigger();
        // Returning the void call ends the loop at the first matching entry. Leaving the loop
        // without a match records a failure.
        return WaitForRun(w);
    }
    ADD_FAILURE() << "no Export entry " << text.toStdString();
}

// before puts the focus where the key will be pressed. done is polled until it returns true, or
// until 3 s have passed.
struct KeyCase {
    const char* name;
    std::function<void(MainWindow&)> before;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(MainWindow&, const Captured&)> done;
};

// The standard keys work wherever the focus is, a text page included.
TEST_F(Window, ShortcutsRunTheirCommands) {
    QTemporaryDir dir;
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    m_captured.saveAnswer = dir.filePath("saved");
    // page(pane) gives a setup that shows the pane and focuses it. The key is then pressed inside
    // that text page.
    const auto page = [](OutputPane* pane) {
        return [pane](MainWindow& win) {
            win.pcOut()->setCurrentWidget(pane);
            pane->setFocus();
        };
    };
    // Passes when exactly one name was proposed and it ends as given. This shows which save the
    // key chose.
    const auto proposed = [](const char* ending) {
        return [ending](MainWindow&, const Captured& c) {
            return c.proposed.size() == 1 && c.proposed.first().endsWith(ending);
        };
    };
    // The cases run in order on one window. F5's setup writes the descriptions file that Refresh
    // reads, and Ctrl+Q comes last because it hides the window.
    const std::vector<KeyCase> cases = {
        {"Ctrl+Return creates", [](MainWindow& win) { win.tree()->setFocus(); }, Qt::Key_Return,
         Qt::ControlModifier, [](MainWindow& win, const Captured&) {
             return !win.memo()->isEmpty() && win.statusBar()->currentMessage().startsWith(
                                                  "Created: 1 objects in ");
         }},
        {"Ctrl+S on the Source page saves the HTML", page(w.memo()), Qt::Key_S,
         Qt::ControlModifier, proposed("employee.html")},
        {"Ctrl+S on the Descriptions page", page(w.templatePane()), Qt::Key_S,
         Qt::ControlModifier, proposed("employee.ini")},
        {"Ctrl+S on the Code page", page(w.code()), Qt::Key_S, Qt::ControlModifier,
         proposed("employee.pas")},
        {"Ctrl+S on the SQL page", page(w.sql()), Qt::Key_S, Qt::ControlModifier,
         proposed("employee.sql")},
        {"F5 refreshes with the descriptions file",
         [&](MainWindow& win) {
             WriteFile(dir.filePath("d.ini"), "[COUNTRY]\r\n_Description=Lands\r\n");
             win.eTemp()->setEditText(dir.filePath("d.ini"));
             win.tree()->setFocus();
         },
         Qt::Key_F5, Qt::NoModifier,
         [](MainWindow& win, const Captured&) {
             // Passes once COUNTRY's description in the session equals the file's text, which
             // shows that Refresh read the file again.
             return win.documentationSession().objectDescription(
                        win.objectTree().FindGroupNode("COUNTRY", false)) == "Lands";
         }},
        {"F1 shows the window's usage", [](MainWindow& win) { win.eUser()->setFocus(); },
         Qt::Key_F1, Qt::NoModifier,
         [](MainWindow&, const Captured& c) {
             // The shown usage text must be the window's section, mention the --create option, and
             // hold no image markup.
             return c.shownTexts.size() == 2 && c.shownTexts[1].startsWith("## The window") &&
                    c.shownTexts[1].contains("--create") && !c.shownTexts[1].contains("![");
         }},
        {"Alt+D goes to the Database field", [](MainWindow& win) { win.tree()->setFocus(); },
         Qt::Key_D, Qt::AltModifier,
         [](MainWindow& win, const Captured&) { return win.eDB()->hasFocus(); }},
        {"Alt+P goes to the Password field", [](MainWindow& win) { win.tree()->setFocus(); },
         Qt::Key_P, Qt::AltModifier,
         [](MainWindow& win, const Captured&) { return win.ePwd()->hasFocus(); }},
        {"Ctrl+Q closes the window", page(w.sql()), Qt::Key_Q, Qt::ControlModifier,
         [](MainWindow& win, const Captured&) { return !win.isVisible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured.proposed.clear();
        c.before(w);
        // The key goes to whichever widget has the focus, as a real key press would.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // key is stored as int and cast back to Qt::Key for keyClick.
        QTest::keyClick(focus, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(w, m_captured); }, 3000));
    }
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
}

// Enter in a connection field connects, after the Database field's leaving has proposed
// its descriptions file.
TEST_F(Window, EnterInAConnectionFieldConnects) {
    QTemporaryDir dir;
    // The copy and its ini file sit side by side in a fresh folder, so leaving the Database field
    // can find the descriptions file.
    QFile::copy(kSample, dir.filePath("emp.fdb"));
    WriteFile(dir.filePath("emp.ini"), "[COUNTRY]\r\n");
    MainWindow& w = *m_window;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.eServer()->setEditText(QString());
    w.cbDialect()->setCurrentText("3");
    // A descriptions path from another database is entered first. The check below then shows that
    // the one found beside the typed database replaced it before the Connect ran.
    w.eTemp()->setEditText("/other/database.ini");
    w.eDB()->setFocus();
    QTest::keyClicks(w.eDB(), dir.filePath("emp.fdb"));
    QTest::keyClick(w.eDB(), Qt::Key_Return);
    WaitForRun(w);
    EXPECT_TRUE(w.connection().isOpen());
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));
    // Report drops the note about a missing secret store, so the test passes with or without one.
    EXPECT_EQ(Report(w).toStdString(), "Connected: 47 objects");

    // Each round detaches first, so every Enter makes a new attachment. Key_Enter is the keypad
    // key, unlike the Return pressed in the Database field above.
    for (QWidget* field : std::initializer_list<QWidget*>{w.eServer(), w.eUser(), w.ePwd()}) {
        SCOPED_TRACE(field->metaObject()->className());
        w.statusBar()->clearMessage();
        w.connection().detach();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Enter);
        WaitForRun(w);
        EXPECT_TRUE(w.connection().isOpen());
        EXPECT_EQ(Report(w).toStdString(), "Connected: 47 objects");
    }
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
}

// Connect, Create and the saves say what they did; the copyright keeps its own section.
// Without a secret store the first report says once that passwords are not remembered.
TEST_F(Window, StatusBarReportsWhatHappened) {
    QTemporaryDir dir;
    MainWindow& w = *m_window;
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(kSample);
    w.cbCharset()->setCurrentText("NONE");
    // Dialect 1 is entered although the sample uses dialect 3, to show that the field is corrected
    // after the Connect.
    w.cbDialect()->setCurrentText("1");
    w.bConnectClick();
    WaitForRun(w);
    // Probing after the first Connect decides whether that Connect's report must carry the note.
    const bool noStore = !StoreRemove(PasswordStore(QCoreApplication::applicationName()), "probe");
    // The database's own dialect replaces the field's.
    EXPECT_EQ(w.cbDialect()->currentText(), "3");
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString(),
              "Connected: 47 objects" + (noStore ? kNoStoreNote.toStdString() : std::string()));
    connectSample();
    // The second Connect reports without the note.
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString(), "Connected: 47 objects");

    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    clickOn(item("EMPLOYEE"), true);
    w.bStartClick();
    WaitForRun(w);
    // Create reports the object count and the elapsed time in seconds with one decimal.
    EXPECT_TRUE(QRegularExpression("^Created: 2 objects in \\d+\\.\\d s$")
                    .match(w.statusBar()->currentMessage())
                    .hasMatch())
        << w.statusBar()->currentMessage().toStdString();

    m_captured.saveAnswer = dir.filePath("out.sql");
    w.bSaveSQLClick();
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString(),
              ("Saved: " + dir.filePath("out.sql")).toStdString());
    // A menu passing over its commands (empty tips) leaves the report.
    QStatusTipEvent emptyTip{QString()};
    QApplication::sendEvent(w.menuBar()->actions().first()->menu(), &emptyTip);
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString(),
              ("Saved: " + dir.filePath("out.sql")).toStdString());

    const QList<QLabel*> labels = w.statusBar()->findChildren<QLabel*>();
    const auto legal = std::find_if(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == VELLORAN_LEGAL_COPYRIGHT;
    });
    ASSERT_NE(legal, labels.end());
    EXPECT_TRUE((*legal)->isVisible());
}

// The widget that has the keyboard, as the user sees it: a combo box for its line edit.
QWidget* Focused() {
    QWidget* focus = QApplication::focusWidget();
    // Walks up from the focus widget, so an inner child of a combo box or of the text editor
    // counts as that field.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QsciScintilla*>(w)) return w;
    return focus;
}

// Tab goes through the fields in reading order and leaves a text page like any other field;
// Ctrl+Tab indents in the page instead.
TEST_F(Window, TabGoesThroughTheFieldsAndLeavesTheTextPages) {
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    w.bStartClick();
    WaitForRun(w);
    w.pcOut()->setCurrentWidget(w.memo());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.eServer()->setFocus();
    QList<QWidget*> visited = {Focused()};
    // At most 40 Tab presses. The loop stops when the focus comes back to the first field, so
    // visited holds one full round.
    for (int i = 0; i < 40 && visited.size() < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (Focused() == visited.first()) break;
        visited << Focused();
    }
    // visited may hold more widgets than these. Only their order is checked: each is searched from
    // the previous one's position on, so a field reached out of order fails.
    const QList<QWidget*> expected = {
        w.eServer(),       w.eDB(),  w.eUser(),          w.ePwd(), w.cbDialect(),
        w.cbCharset(),     w.eCSS(), w.eTemp(),          w.cbxDom(), w.cbxIdx(),
        w.cbxSrc(),        w.tree(), w.memo()->editor(), w.memo()->button()};
    qsizetype at = 0;
    for (QWidget* field : expected) {
        SCOPED_TRACE(field->metaObject()->className());
        const qsizetype found = visited.indexOf(field, at);
        ASSERT_GE(found, at) << "not reached in order";
        at = found;
    }

    // In the page: Tab leaves it untouched, Shift+Tab comes back, Ctrl+Tab indents.
    QsciScintilla* editor = w.memo()->editor();
    // The cursor goes to the top so that Ctrl+Tab below indents the first line.
    editor->setFocus();
    editor->setCursorPosition(0, 0);
    const QString text = editor->text();
    // A plain Tab leaves the page without inserting anything, and Shift+Tab then comes back to it.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_NE(Focused(), editor);
    EXPECT_EQ(editor->text(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), editor);
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), editor);
    // Ctrl+Tab puts one tab width of blanks before the first line, so the page indents with
    // spaces.
    EXPECT_EQ(editor->text(), QString(editor->tabWidth(), ' ') + text);
    EXPECT_EQ(w.pcOut()->currentWidget(), w.memo());  // not the next page
}

QImage Shot(QWidget* widget) {
    return widget->grab().toImage();
}

// A click on a switch's caption toggles it; the switch and the tree show where the keyboard is.
TEST_F(Window, SwitchCaptionsToggleAndFocusIsVisible) {
    MainWindow& w = *m_window;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Each switch must have a label whose buddy it is. Two clicks on that label toggle the switch
    // and back.
    for (controls::TRoundOnOffSwitch* sw : {w.cbxDom(), w.cbxIdx(), w.cbxSrc()}) {
        SCOPED_TRACE(sw->toolTip().toStdString());
        QLabel* caption = nullptr;
        for (QLabel* label : w.findChildren<QLabel*>())
            if (label->buddy() == sw) caption = label;
        ASSERT_NE(caption, nullptr);
        const bool before = sw->checked();
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
        EXPECT_EQ(sw->checked(), !before);
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
        EXPECT_EQ(sw->checked(), before);
    }
    // Screenshots are taken with the focus elsewhere and with it on the widget. The pixel at x 1,
    // halfway down, must change. Its blue and red must be near the palette's highlight colour,
    // with the two differences summing under 120.
    for (QWidget* widget : std::initializer_list<QWidget*>{w.cbxIdx(), w.tree()}) {
        SCOPED_TRACE(widget->metaObject()->className());
        w.eUser()->setFocus();
        const QImage unfocused = Shot(widget);
        widget->setFocus();
        ASSERT_TRUE(widget->hasFocus());
        const QImage focused = Shot(widget);
        // The frame: the left border column changes to the highlight colour.
        const QColor highlight = widget->palette().color(QPalette::Highlight);
        const int y = focused.height() / 2;
        EXPECT_NE(focused.pixelColor(1, y), unfocused.pixelColor(1, y));
        const QColor border = focused.pixelColor(1, y);
        EXPECT_LT(std::abs(border.blue() - highlight.blue()) +
                      std::abs(border.red() - highlight.red()),
                  120);
    }
}

// At its smallest the window still shows every caption whole, and the Desc. file field grows
// with the Password field.
TEST_F(Window, SmallestWindowCutsNoCaptionAndPathFieldsGrow) {
    MainWindow& w = *m_window;
    // 200 by 150 lies below the window's minimum, so the window keeps at least its minimum size
    // hint.
    w.resize(200, 150);
    QTest::qWait(50);
    EXPECT_GE(w.width(), w.minimumSizeHint().width());
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&w)) continue;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Only buttons and labels with text that do not wrap must get their full minimum size; a
        // wrapping label may grow taller instead.
        if ((!label || label->text().isEmpty() || label->wordWrap()) && !button) continue;
        if (label && label->parentWidget() == w.statusBar() &&
            label->text() != VELLORAN_LEGAL_COPYRIGHT)
            continue;  // the status bar's own message label
        SCOPED_TRACE((label ? label->text() : button->text()).toStdString());
        const QSize need = label ? label->minimumSizeHint() : button->minimumSizeHint();
        EXPECT_GE(widget->width(), need.width());
        EXPECT_GE(widget->height(), need.height());
    }
    QTabBar* tabs = w.pcOut()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)));
        // Every tab lies inside the bar and is at least as wide as its caption's text.
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
    }

    const int password = w.ePwd()->width();
    const int descriptions = w.eTemp()->width();
    w.resize(w.width() + 400, w.height());
    QTest::qWait(50);
    EXPECT_GT(w.ePwd()->width(), password);
    // Widening the window by 400 pixels must widen the Password field. The descriptions field must
    // gain at least half of what the Password field gained.
    EXPECT_GE(w.eTemp()->width() - descriptions, (w.ePwd()->width() - password) / 2);
}

// The recent connections are one list of whole entries, the latest first: picking one fills
// every connection field, Delete on a highlighted one removes it, also from the settings.
TEST_F(Window, RecentConnectionsAreWholeEntries) {
    StoredSettings older;
    // Two older connections: one on a server given with a port and charset WIN1250, and one local.
    older.connections = {{"db.example.com/3051", "/old/one.fdb", "ADMIN", "WIN1250"},
                         {"", "/old/two.fdb", "SYSDBA", "NONE"}};
    Settings().SaveSet(older);
    // The window is built again after SaveSet, because the one from SetUp read the settings before
    // they existed.
    m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    connectSample();
    MainWindow& w = *m_window;
    const auto items = [&w] {
        QStringList texts;
        for (int i = 0; i < w.eDB()->count(); ++i) texts << w.eDB()->itemText(i);
        return texts;
    };
    // The latest Connect comes first, followed by the older entries in their saved order.
    EXPECT_EQ(items(), QStringList({kSample, "/old/one.fdb", "/old/two.fdb"}));

    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.eDB()->showPopup();
    QAbstractItemView* list = w.eDB()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    // Delete on row 2 removes /old/two.fdb. The current text stays on the sample.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(items(), QStringList({kSample, "/old/one.fdb"}));
    EXPECT_EQ(w.eDB()->currentText(), kSample);
    list->setCurrentIndex(list->model()->index(1, 0));
    // Return on row 1 picks the whole entry, which fills server, database, user and charset
    // together.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w.eServer()->currentText(), "db.example.com/3051");
    EXPECT_EQ(w.eDB()->currentText(), "/old/one.fdb");
    EXPECT_EQ(w.eUser()->text(), "ADMIN");
    EXPECT_EQ(w.cbCharset()->currentText(), "WIN1250");
    StoredSettings saved;
    Settings().LoadSet(saved);
    ASSERT_EQ(saved.connections.size(), 2);
    // The settings hold the sample first and the older entry that is left, so the deleted entry is
    // gone from them as well.
    EXPECT_EQ(saved.connections[0], (RecentConnection{"", kSample, "SYSDBA", "NONE"}));
    EXPECT_EQ(saved.connections[1], older.connections[0]);
}

// The strip under the tree shows the description as text; its hint keeps the markup.
TEST_F(Window, DescriptionStripShowsText) {
    QTemporaryDir dir;
    const QString markup = "Lands\\nsee @@CUSTOMER@@";
    WriteFile(dir.filePath("d.ini"), ("[COUNTRY]\r\n_Description=" + markup + "\r\n").toUtf8());
    connectSample(dir.filePath("d.ini"));
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    w.tree()->setCurrentItem(item("COUNTRY"));
    // The @@NAME@@ markup shows as the bare name, and each line of the strip starts with a blank.
    EXPECT_EQ(w.pDesc()->text().toStdString(), " Lands\n see CUSTOMER");
    EXPECT_EQ(w.pDesc()->toolTip(), markup);
    // The strip takes its new height some time later, so its height is polled until two lines fit.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.pDesc()->height() >= 2 * w.pDesc()->fontMetrics().lineSpacing(); }, 2000))
        << "both lines fit: " << w.pDesc()->height();
}

TEST_F(Window, DatabaseFieldProposesTheDescriptionsFile) {
    QTemporaryDir dir;
    MainWindow& w = *m_window;
    const QString db = dir.filePath("emp.fdb");
    w.eTemp()->setEditText("/some/other.ini");
    w.eDB()->setEditText(db);
    // Leaving the field looks for NAME.ini beside the database. With no such file the descriptions
    // field is cleared, even though it held a path of its own.
    w.eDBExit();
    EXPECT_EQ(w.eTemp()->currentText(), "");
    WriteFile(dir.filePath("emp.ini"), "[X]\r\n");
    // The same database with the file now present fills in the path.
    w.eDBExit();
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));
    w.eDB()->setEditText(QString());
    w.eDBExit();
    EXPECT_EQ(w.eTemp()->currentText(), "");

    // The picker fills the database field and then derives the descriptions file.
    m_captured.openAnswer = db;
    // eDblClick opens the picker through openFile. Its answer fills the Database field, and then
    // the descriptions path is found as before.
    w.eDblClick(w.eDB());
    EXPECT_EQ(w.eDB()->currentText(), db);
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));

    const QString css = dir.filePath("style.css");
    WriteFile(css, "body {}\r\n");
    // The CSS path with blanks around it goes to the editor trimmed. The blank descriptions field
    // opens nothing and reports nothing, so edited holds the CSS file alone.
    w.eCSS()->setEditText("  " + css + " ");
    w.bEditCSSClick();
    w.eTemp()->setEditText("   ");
    w.bEditDescClick();
    EXPECT_EQ(m_captured.edited, QStringList({css}));
    EXPECT_TRUE(m_captured.errors.isEmpty());
}

TEST_F(Window, GroupMenuChecksByDescriptionAndRefreshKeepsTicks) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("employee.ini");
    WriteFile(ini, "[EMPLOYEE]\r\n_Description=Staff\r\n[SALES]\r\n_Description=Orders\r\n"
                   "[JOB]\r\n_Note=no description\r\n");
    connectSample(ini);
    MainWindow& w = *m_window;
    QTreeWidgetItem* tables = item("Tables (11) ");
    ASSERT_NE(tables, nullptr);
    // checked() captures tables by reference. Assigning tables again after the Refresh points the
    // lambda at the rebuilt group.
    const auto checked = [&] {
        QStringList names;
        for (int i = 0; i < tables->childCount(); ++i)
            if (ObjectTreeView::checkState(tables->child(i)) == Qt::Checked)
                names << tables->child(i)->text(0);
        return names;
    };
    struct Case {
        const char* action;  // the menu entry's object name
        QStringList checked;
        Qt::CheckState group;
    };
    // The entries are found by object name. groupCheck0 checks all eleven tables, groupCheck2 only
    // those with a description (EMPLOYEE and SALES), and groupCheck1 none. groupCheck3 below
    // checks the nine without one.
    const std::vector<Case> cases = {
        {"groupCheck0", {}, Qt::Checked},
        {"groupCheck2", {"EMPLOYEE", "SALES"}, Qt::PartiallyChecked},
        {"groupCheck1", {}, Qt::Unchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The menu of an object's row is its group's.
        QMenu* menu = w.tree()->groupMenu(item("COUNTRY"));
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Each menu is asked for anew and deleted once its entry has run.
        delete menu;
        if (c.group == Qt::Checked)
            EXPECT_EQ(checked().size(), 11);
        else
            EXPECT_EQ(checked(), c.checked);
        EXPECT_EQ(ObjectTreeView::checkState(tables), c.group);
    }
    QMenu* menu = w.tree()->groupMenu(tables);
    menu->findChild<QAction*>("groupCheck3")->trigger();
    delete menu;
    EXPECT_EQ(checked().size(), 9);
    EXPECT_FALSE(checked().contains("EMPLOYEE"));
    EXPECT_TRUE(checked().contains("JOB")) << "a note is no description";

    // A tick of the user outweighs the file's flag after a Refresh.
    w.bRefreshClick();
    WaitForRun(w);
    tables = item("Tables (11) ");
    EXPECT_EQ(checked().size(), 9);
    // After the Refresh, SALES stays unchecked and JOB stays checked, as the menu left them.
    EXPECT_EQ(state("SALES"), catalog::kUnchecked);
    EXPECT_EQ(state("JOB"), catalog::kChecked);
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
}

// Another program attaches the file only after Disconnect: the embedded engine locks it.
TEST_F(Window, DisconnectReleasesTheDatabaseAndKeepsTheTicksForTheNextConnect) {
    QTemporaryDir dir;
    const QString db = dir.filePath("emp.fdb");
    ASSERT_TRUE(QFile::copy(kSample, db));
    // isql-fb runs one query on the copied file in batch mode. An exit code of 0 within 30 s
    // counts as another process attaching.
    const auto otherProgramAttaches = [&] {
        QProcess isql;
        isql.start("isql-fb", {"-q", "-b", db});
        isql.write("select 1 from rdb$database;\n");
        isql.closeWriteChannel();
        return isql.waitForFinished(30000) && isql.exitCode() == 0;
    };
    MainWindow& w = *m_window;
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(db);
    w.eTemp()->setEditText(QString());
    w.bConnectClick();
    WaitForRun(w);
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    // While the window is connected, the embedded engine holds the file, so the other process
    // fails.
    EXPECT_FALSE(otherProgramAttaches());

    m_window->findChild<QAction*>("actionDisconnect")->trigger();
    WaitForRun(w);
    EXPECT_FALSE(w.connection().isOpen());
    // Disconnect also empties the tree.
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(otherProgramAttaches());

    w.bConnectClick();
    WaitForRun(w);
    EXPECT_EQ(state("COUNTRY"), catalog::kChecked) << "the tick waited for the same database";
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    // Detaching at the end releases the copy before the temporary folder is removed.
    w.connection().detach();
}

TEST_F(Window, DescriptionsBesideTheDatabaseServeAfterTheSaveAndOnConnect) {
    QTemporaryDir dir;
    const QString db = dir.filePath("emp.fdb");
    ASSERT_TRUE(QFile::copy(kSample, db));
    MainWindow& w = *m_window;
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(db);
    w.eTemp()->setEditText(QString());
    w.bConnectClick();
    WaitForRun(w);
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    w.bStartClick();
    WaitForRun(w);

    m_captured.saveAnswer = dir.filePath("emp.ini");
    w.bSaveDescClick();
    // Saving the descriptions also puts the saved file into the descriptions field.
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));
    // The ticked COUNTRY is written with _Checked=1.
    EXPECT_EQ(descriptions::DescriptionsFile(dir.filePath("emp.ini")).value("COUNTRY", "_Checked", ""),
              "1");

    // An empty field takes the file beside the database on Connect, and its check flags (after
    // another database, whose ticks are not these).
    connectSample();
    w.eDB()->setEditText(db);
    w.eTemp()->setEditText(QString());
    w.bConnectClick();
    WaitForRun(w);
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));
    EXPECT_EQ(state("COUNTRY"), catalog::kChecked);
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    w.connection().detach();
}

using velloran::testing::StoredDescription;

TEST_F(Window, ApplyDescriptionsShowsTheDifferencesAndStoresThemOnceConfirmed) {
    QTemporaryDir dir;
    const QString db = dir.filePath("emp.fdb");
    ASSERT_TRUE(QFile::copy(kSample, db));
    // The copy is made readable and writable by its owner, so the descriptions can be stored into
    // it.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    const QString ini = dir.filePath("emp.ini");
    WriteFile(ini, "[COUNTRY]\r\n_Description=L\xC3\xA4nder\r\n_Note=a note stays a note\r\n"
                   "[EMPLOYEE]\r\nLAST_NAME=Family name\\nsecond line\r\n");
    MainWindow& w = *m_window;
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(db);
    w.cbCharset()->setCurrentText("NONE");
    w.eTemp()->setEditText(ini);
    w.bConnectClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    QAction* apply = w.findChild<QAction*>("actionApplyDescriptions");
    ASSERT_TRUE(apply);
    // The confirmation rows read: object, the catalogue's current text ((none) when there is
    // none), and the file's text. The file's \n markup arrives as a real line break, and the note
    // is not listed because a note is no description.
    const QList<QStringList> rows = {
        {"TABLE COUNTRY", "(none)", QString::fromUtf8("L\xC3\xA4nder")},
        {"COLUMN EMPLOYEE.LAST_NAME", "(none)", "Family name\nsecond line"},
    };

    // A rejected dialog leaves the catalogue untouched, so the stored description reads as null.
    m_captured.applyAnswer = false;
    apply->trigger();
    WaitForRun(w);
    EXPECT_EQ(m_captured.changeRows, rows);
    EXPECT_EQ(StoredDescription(w.connection(), "COUNTRY"), "<null>") << "cancelled";

    m_captured.changeRows.clear();
    m_captured.applyAnswer = true;
    apply->trigger();
    WaitForRun(w);
    EXPECT_EQ(m_captured.changeRows, rows);
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    EXPECT_EQ(StoredDescription(w.connection(), "COUNTRY"), "L\xC3\xA4nder");
    EXPECT_EQ(StoredDescription(w.connection(), "EMPLOYEE", "LAST_NAME"),
              "Family name\nsecond line");
    EXPECT_EQ(Report(w), "Applied 2 description(s) to the database");
    // The window reads the catalogue again after applying. Its descriptions then hold the new
    // text, and the tree is rebuilt.
    EXPECT_EQ(w.documentationSession()
                  .catalogDescriptions()
                  .find(descriptions::DescribedKind::Relation, "COUNTRY")
                  .value_or("<none>"),
              QString::fromUtf8("L\xC3\xA4nder"))
        << "the catalogue is read again";
    EXPECT_TRUE(item("COUNTRY")) << "the tree is back";

    m_captured.changeRows.clear();
    // A third run finds no difference, so no dialog opens and the report says so.
    apply->trigger();
    WaitForRun(w);
    EXPECT_TRUE(m_captured.changeRows.isEmpty()) << "nothing to ask";
    EXPECT_EQ(Report(w), "Nothing to apply: the catalogue holds every description of the file");
    w.connection().detach();
}

// The form over the Descriptions page: a table's and a column's description typed there go
// to the page and, saved, into the file, which keeps what the page never showed.
TEST_F(Window, EditorEditsGoThroughThePageIntoTheFileAndTheNextDocument) {
    QTemporaryDir dir;
    const QString db = dir.filePath("emp.fdb");
    ASSERT_TRUE(QFile::copy(kSample, db));
    const QString ini = dir.filePath("emp.ini");
    // The file holds things the page never shows: a comment, a note, an unknown key, a _Scope, and
    // an unticked section. The save must keep all of them.
    WriteFile(ini, "; kept by hand\r\n"
                   "[COUNTRY]\r\n_Description=Countries\r\n_Note=Keep this note\r\n_Checked=1\r\n"
                   "Owner=unknown key\r\n"
                   "[EMPLOYEE]\r\n_Scope=HR only\r\n_Checked=1\r\nFIRST_NAME=Given name\r\n"
                   "[PROJECT]\r\n_Description=Unticked project section\r\n_Checked=0\r\n");
    // The lambda reads the member m_window when it is called, so it also serves the window built
    // after the reset.
    auto connectAndCreate = [&] {
        MainWindow& w = *m_window;
        w.eServer()->setEditText(QString());
        w.eDB()->setEditText(db);
        w.cbCharset()->setCurrentText("NONE");
        w.eTemp()->setEditText(ini);
        w.bConnectClick();
        WaitForRun(w);
        w.bStartClick();
        WaitForRun(w);
        ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    };
    connectAndCreate();
    MainWindow& w = *m_window;
    DescriptionsEditor* editor = w.findChild<DescriptionsEditor*>("descriptionsEditor");
    ASSERT_TRUE(editor);
    w.pcOut()->setCurrentWidget(editor);
    w.tree()->expandAll();
    w.tree()->setCurrentItem(item("EMPLOYEE"));
    ASSERT_EQ(editor->heading()->text(), "EMPLOYEE");
    // Where each text comes from.
    EXPECT_EQ(editor->field("_Scope")->text(), "HR only");
    EXPECT_EQ(editor->fieldSource("_Scope")->text(), "file");
    // The em dash marks a field that has no text from any source.
    EXPECT_EQ(editor->fieldSource("_Description")->text(), "\u2014");
    QTableWidget* members = editor->members();
    int lastName = -1, firstName = -1;
    for (int row = 0; row < members->rowCount(); ++row) {
        if (members->item(row, 0)->text() == "LAST_NAME") lastName = row;
        if (members->item(row, 0)->text() == "FIRST_NAME") firstName = row;
    }
    ASSERT_GE(lastName, 0);
    ASSERT_GE(firstName, 0);
    // FIRST_NAME's row shows its text from the file, and file as its source.
    EXPECT_EQ(members->item(firstName, 1)->text(), "Given name");
    EXPECT_EQ(members->item(firstName, 2)->text(), "file");

    // Typed like a user: the table's description, then a column's in its cell.
    editor->field("_Description")->setFocus();
    // Typing marks the field's source as edited and renders the text into the preview.
    QTest::keyClicks(editor->field("_Description"), "Staff, see @@DEPARTMENT@@");
    EXPECT_EQ(editor->fieldSource("_Description")->text(), "edited");
    EXPECT_TRUE(editor->preview()->toHtml().contains("Staff, see")) << "rendered";
    // Setting the cell's text counts as a second step. The undos then take back the cell first and
    // the typing second.
    members->item(lastName, 1)->setText("Family name");
    EXPECT_EQ(members->item(lastName, 2)->text(), "edited");
    EXPECT_EQ(editor->undoStack()->count(), 2) << "the typing is one step";
    editor->undoStack()->undo();
    EXPECT_EQ(members->item(lastName, 1)->text(), "");
    editor->undoStack()->undo();
    EXPECT_EQ(editor->field("_Description")->text(), "");
    editor->undoStack()->redo();
    editor->undoStack()->redo();
    EXPECT_EQ(editor->field("_Description")->text(), "Staff, see @@DEPARTMENT@@");
    EXPECT_EQ(members->item(lastName, 1)->text(), "Family name");

    // The page shows the same state, and counts as edited.
    w.pcOut()->setCurrentWidget(w.templatePane());
    const QStringList page = w.templatePane()->lines();
    // The form writes into the Descriptions page. The page holds the same lines and is marked as
    // edited, so leaving it unsaved would be asked about.
    EXPECT_TRUE(page.contains("_Description=Staff, see @@DEPARTMENT@@"));
    EXPECT_TRUE(page.contains("LAST_NAME=Family name"));
    EXPECT_TRUE(w.templatePane()->isEdited());

    m_captured.saveAnswer = ini;
    w.bSaveDescClick();
    ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    w.connection().detach();

    // A new window, connected again: the document has the texts, the file all it held.
    m_window.reset();
    m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    connectAndCreate();
    const QString html = m_window->memo()->lines().join('\n');
    // DEPARTMENT is not documented: its link is its name.
    EXPECT_TRUE(html.contains("Staff, see DEPARTMENT")) << "the table's description";
    EXPECT_TRUE(html.contains("Family name")) << "the column's description";
    EXPECT_TRUE(html.contains("Given name"));
    const QByteArray file = ReadAll(ini);
    // Each of these lines was in the file before and never on the page. The merge keeps them.
    for (const char* kept : {"; kept by hand", "_Note=Keep this note", "Owner=unknown key",
                             "_Scope=HR only", "[PROJECT]\r\n_Description=Unticked project section",
                             "_Checked=0"})
        EXPECT_TRUE(file.contains(kept)) << kept << "\n" << file.toStdString();
    m_window->connection().detach();
}

TEST_F(Window, LeavingTheDatabaseFieldProposesTheDescriptionsFile) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("emp.ini"), "[X]\r\n");
    MainWindow& w = *m_window;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.eTemp()->setEditText("/some/employee.ini");
    w.eDB()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.eDB()->hasFocus(); }, 2000));
    QTest::keyClicks(w.eDB(), dir.filePath("emp.fdb"));
    // Leaving the field with Tab runs the exit handling, which replaces the descriptions path with
    // the one found beside the typed database.
    QTest::keyClick(w.eDB(), Qt::Key_Tab);
    EXPECT_FALSE(w.eDB()->hasFocus());
    EXPECT_EQ(w.eTemp()->currentText(), dir.filePath("emp.ini"));

    // Entering and leaving without a change keeps a descriptions file picked by hand.
    w.eTemp()->setEditText("/my/own.ini");
    // Moving the focus in and out without typing leaves a hand-picked file alone.
    w.eDB()->setFocus();
    w.eUser()->setFocus();
    EXPECT_EQ(w.eTemp()->currentText(), "/my/own.ini");
}

TEST_F(Window, EditingWithoutAProgramSaysSoNamingTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("employee.ini");
    WriteFile(ini, "[X]\r\n");
    MainWindow& w = *m_window;
    struct Case {
        const char* name;
        QString path;
        bool editorFound;
        const char* expected;
    };
    // Each error must name the file. No program is registered when openInEditor answers false, and
    // a missing file is reported as such.
    const Case cases[] = {
        {"no program for the type", ini, false, "no program is registered"},
        {"missing file", dir.filePath("missing.ini"), true, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured.errors.clear();
        m_captured.editorFound = c.editorFound;
        w.eTemp()->setEditText(c.path);
        w.bEditDescClick();
        ASSERT_EQ(m_captured.errors.size(), 1);
        EXPECT_TRUE(m_captured.errors[0].contains(c.path)) << m_captured.errors[0].toStdString();
        EXPECT_TRUE(m_captured.errors[0].contains(c.expected))
            << m_captured.errors[0].toStdString();
    }
}

TEST_F(Window, DatabaseNamedOnTheCommandLineIsDocumented) {
    MainWindow& w = *m_window;
    w.cbDialect()->setCurrentText("1");
    // With true, openDatabase both connects and creates the document, as a database named at start
    // does.
    w.openDatabase(kSample, true);
    WaitForRun(w);
    EXPECT_FALSE(w.isBusy());
    ASSERT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
    EXPECT_EQ(w.eServer()->currentText(), "");
    EXPECT_EQ(w.eDB()->currentText(), kSample);
    // The database's own dialect replaces the 1 entered above.
    EXPECT_EQ(w.cbDialect()->currentText(), "3");  // the sample's own dialect
    EXPECT_TRUE(w.connection().isOpen());
    EXPECT_EQ(w.documentationSession().checkedObjectCount(),
              47);  // 38 of the first four kinds, 4 triggers, 5 exceptions
    EXPECT_TRUE(w.memo()->lines().contains(
        "<h3 class=\"\"><a name=\"EMPLOYEE\">EMPLOYEE</a>&nbsp;(11)&nbsp;</h3>"));
    EXPECT_EQ(w.pcOut()->currentIndex(), 1);
    // The preview shows the page as soon as its first anchor is in; the rest follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.preview()->anchorCount() >= 38; }, 30000))
        << w.preview()->anchorCount();

    // Only what a Connect keeps is stored.
    StoredSettings saved;
    // Only the database list is compared here. It holds the opened database just as after a
    // Connect.
    Settings().LoadSet(saved);
    EXPECT_EQ(saved.databases, QStringList({kSample}));
}

TEST_F(Window, BadDatabaseArgumentsShowTheConnectError) {
    MainWindow& w = *m_window;
    struct Case {
        const char* name;
        QString argument;
        const char* expected;
    };
    // An empty argument gets its own message. A missing file gets the engine's I/O error. Both
    // leave the connection closed and write no settings file.
    const Case cases[] = {
        {"missing file", "/no/such/database.fdb", "I/O error"},
        {"empty", "", "Enter a database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured.errors.clear();
        w.openDatabase(c.argument, true);
        WaitForRun(w);
        ASSERT_EQ(m_captured.errors.size(), 1);
        EXPECT_TRUE(m_captured.errors[0].contains(c.expected))
            << m_captured.errors[0].toStdString();
        EXPECT_FALSE(w.connection().isOpen());
        EXPECT_TRUE(w.memo()->isEmpty());
        EXPECT_FALSE(QFile::exists(Settings().fileName()));
    }
    // The window stays usable.
    m_captured.errors.clear();
    connectSample();
    EXPECT_EQ(w.tree()->topLevelItemCount(), 8);  // the window is still usable: every group listed
}

// SIGTERM and SIGINT close the window as its close button does, also after the client
// library installed its own handlers; the program then ends normally.
TEST(Program, TerminationSignalsCloseTheWindowAfterAnAttachment) {
    struct Case {
        const char* name;
        int signalNumber;
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform runs the window without a display. A fresh XDG_CONFIG_HOME keeps
        // the program away from the test's own settings.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        program.setProcessEnvironment(env);
        program.start(VELLORAN_PROGRAM, {kSample});
        ASSERT_TRUE(program.waitForStarted(10000));
        // The Connect's recent list shows that the engine has attached.
        const QString settings = config.path() + "/" VELLORAN_COMPANY_NAME "/velloran.ini";
        // The settings file names the sample only once the Connect has succeeded, so its
        // appearance marks the attachment. Up to 60 s are allowed.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ReadAll(settings).contains("employee.fdb"); }, 60000));
        // Every thread but the watcher, the engine's included, blocks the signals (one landing
        // in an engine thread can leave the engine's detach spinning for ever).
        const QString tasks = QStringLiteral("/proc/%1/task").arg(program.processId());
        // Each entry of /proc/PID/task is one thread of the program.
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_GT(threads.size(), 3);
        // SigBlk is a hex mask with bit n-1 set for signal n. On Linux, SIGHUP 1, SIGINT 2 and
        // SIGTERM 15 give 0x4003.
        const qulonglong mask =
            (1ULL << (SIGHUP - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
        QStringList receiving;
        for (const QString& thread : threads) {
            const QByteArray status = ReadAll(tasks + "/" + thread + "/status");
            const qsizetype at = status.indexOf("SigBlk:");
            if (at < 0) continue;  // the thread ended meanwhile
            // Skips the seven characters of "SigBlk:" and the whitespace after them, then reads
            // the 16 hex digits of the mask.
            const qulonglong blocked =
                status.mid(at + 7, 24).trimmed().left(16).toULongLong(nullptr, 16);
            if ((blocked & mask) != mask) receiving << thread;
        }
        // Exactly one thread may leave any of the three signals unblocked, and it must not be the
        // main thread, whose task id equals the process id.
        EXPECT_EQ(receiving.size(), 1) << receiving.join(", ").toStdString();
        EXPECT_FALSE(receiving.contains(QString::number(program.processId())))
            << "the main thread takes the signals";
        ::kill(static_cast<pid_t>(program.processId()), c.signalNumber);
        const bool ended = program.waitForFinished(20000);
        // A program still running after 20 s is killed, so the test leaves no process behind.
        if (!ended) program.kill();
        ASSERT_TRUE(ended);
        // A normal exit with code 0 shows that the signal closed the window and the program ended
        // on its own.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

TEST_F(Window, EditedPagesAreDiscardedOnlyAfterAQuestion) {
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    w.bStartClick();
    WaitForRun(w);
    ASSERT_TRUE(m_captured.questions.isEmpty());  // nothing typed yet

    QTest::keyClicks(w.templatePane()->editor(), "my note");
    QTest::keyClicks(w.sql()->editor(), "-- mine");
    const QStringList typed = w.templatePane()->lines();
    // Both edited pages are named in one question.
    const QString question =
        "The pages Descriptions, SQL hold changes that were not saved. Discard them?";
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"Create", [&] { w.bStartClick(); }},
        {"Connect", [&] { w.bConnectClick(); }},
        {"close", [&] { w.close(); }},
    };
    // With a no, each command asks once, keeps the typed text and keeps the window open. close is
    // tried last.
    m_captured.questionAnswer = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured.questions.clear();
        c.command();
        EXPECT_EQ(m_captured.questions, QStringList({question}));
        EXPECT_EQ(w.templatePane()->lines(), typed);
        EXPECT_TRUE(w.isVisible());
    }

    // A saved page counts as kept.
    QTemporaryDir dir;
    m_captured.saveAnswer = dir.filePath("c.sql");
    // Saving the SQL page clears its edited state, so the next question names the Descriptions
    // page alone.
    w.bSaveSQLClick();
    m_captured.questions.clear();
    w.bStartClick();
    EXPECT_EQ(m_captured.questions,
              QStringList({"The Descriptions page holds changes that were not saved. Discard "
                           "them?"}));

    m_captured.questionAnswer = true;
    m_captured.questions.clear();
    w.bStartClick();
    WaitForRun(w);
    EXPECT_EQ(m_captured.questions.size(), 1);
    // A yes lets Create make the page again, which drops the typed text and the edited mark.
    EXPECT_NE(w.templatePane()->lines(), typed);
    EXPECT_FALSE(w.templatePane()->isEdited());
}

TEST_F(Window, SavingOverAFilledInFileMergesAndKeepsABackup) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("employee.ini");
    const QByteArray filled =
        "; by hand\r\n[COUNTRY]\r\n_Checked=1\r\n_Description=Lands\r\n_Note=n\r\n"
        "_Scope=s\r\nReviewer=ann\r\nCURRENCY=Money\r\n[EMPLOYEE]\r\n_Description=Staff\r\n"
        "_Checked=1\r\n[GONE]\r\n_Description=old\r\n";
    WriteFile(ini, filled);
    // Owner read-write plus group read, so the backup can be checked for the same permissions.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    connectSample(ini);
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("EMPLOYEE"), true);  // unchecked: only COUNTRY is documented
    w.bStartClick();
    WaitForRun(w);
    m_captured.saveAnswer = ini;

    // The page holds COUNTRY alone, with an empty note and "_Checked=0": the file keeps
    // them, EMPLOYEE and GONE, and takes the tree's unticking of EMPLOYEE.
    m_captured.questionAnswer = false;
    w.bSaveDescClick();
    EXPECT_TRUE(m_captured.questions.isEmpty()) << m_captured.questions.join("\n").toStdString();
    EXPECT_EQ(ReadAll(ini + ".bak"), filled);
    // QFile permission flags. The mask 0x0777 keeps the user, group and other bits, and 0x0640 is
    // user read-write plus group read, as the file had.
    EXPECT_EQ(QFile::permissions(ini + ".bak") & 0x0777, 0x0640);
    const QByteArray merged = ReadAll(ini);
    // The hand-written comment and the unknown keys stay in order. EMPLOYEE takes _Checked=0 from
    // the tree, and GONE, which the database lacks, is kept.
    EXPECT_TRUE(merged.startsWith("; by hand\r\n[COUNTRY]\r\n_Checked=1\r\n_Description=Lands"
                                  "\r\n_Note=n\r\n_Scope=s\r\nReviewer=ann\r\nCURRENCY=Money\r\n"))
        << merged.toStdString();
    EXPECT_TRUE(merged.contains("[EMPLOYEE]\r\n_Description=Staff\r\n_Checked=0\r\n"))
        << merged.toStdString();
    EXPECT_TRUE(merged.contains("[GONE]\r\n_Description=old\r\n")) << merged.toStdString();
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();

    // A description cleared on the page would go: the save asks, and a no keeps the file.
    QStringList page = w.templatePane()->lines();
    // Emptying COUNTRY's description on the page would delete a description. The save then asks,
    // naming the count and the backup file.
    page.replaceInStrings(QRegularExpression("^_Description=Lands$"), "_Description=");
    w.templatePane()->setLines(page);
    w.bSaveDescClick();
    ASSERT_EQ(m_captured.questions.size(), 1);
    EXPECT_TRUE(m_captured.questions[0].contains(
        "holds 1 description that the new descriptions do not"))
        << m_captured.questions[0].toStdString();
    EXPECT_TRUE(m_captured.questions[0].contains(ini + ".bak"));
    // After the no, the file keeps the merged content of the first save.
    EXPECT_EQ(ReadAll(ini), merged);
}

TEST_F(Window, ExportSavesTheCheckedObjectsAsMarkdownAndSchemaJson) {
    QTemporaryDir dir;
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);

    EXPECT_EQ(w.exportButton()->toolTip().toStdString(),
              "Saves the checked objects as Markdown or schema JSON.");
    QStringList entries;
    for (QAction* action : w.exportButton()->menu()->actions()) entries << action->text();
    EXPECT_EQ(entries, QStringList({"Save as Markdown folder...", "Save schema JSON..."}));

    m_captured.saveAnswer = dir.filePath("docs");
    ChooseExport(w, "Save as Markdown folder...");
    // The Markdown export writes a README and a file per checked object in a folder per kind. The
    // unchecked EMPLOYEE gets none.
    EXPECT_TRUE(QFile::exists(dir.filePath("docs/README.md")));
    EXPECT_TRUE(QFile::exists(dir.filePath("docs/tables/country.md")));
    EXPECT_FALSE(QFile::exists(dir.filePath("docs/tables/employee.md")));
    EXPECT_EQ(Report(w).toStdString(), ("Saved: " + dir.filePath("docs")).toStdString());

    m_captured.proposed.clear();
    m_captured.saveAnswer = dir.filePath("s.json");
    ChooseExport(w, "Save schema JSON...");
    ASSERT_EQ(m_captured.proposed.size(), 1);
    // The JSON save proposes the name schema.json.
    EXPECT_TRUE(m_captured.proposed[0].endsWith("/schema.json"))
        << m_captured.proposed[0].toStdString();
    EXPECT_TRUE(ReadAll(dir.filePath("s.json")).contains("\"name\": \"COUNTRY\""));
    EXPECT_EQ(Report(w).toStdString(), ("Saved: " + dir.filePath("s.json")).toStdString());
    EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();

    // A failed write shows the error.
    WriteFile(dir.filePath("blocker"), "x");
    // A file stands where the folder should be, so the write fails and exactly one error is shown.
    m_captured.saveAnswer = dir.filePath("blocker/s.json");
    ChooseExport(w, "Save schema JSON...");
    EXPECT_EQ(m_captured.errors.size(), 1);
}

// An export into a folder another run is writing fails at once with a message and writes
// nothing: the window does not wait for the other run.
TEST_F(Window, ExportIntoAFolderInUseFailsAtOnce) {
    QTemporaryDir dir;
    connectSample();
    MainWindow& w = *m_window;
    w.tree()->expandAll();
    clickOn(item("COUNTRY"), true);
    // An exclusive flock on the target folder itself stands for another run writing into it. The
    // export must give up instead of waiting.
    const int held =
        ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    m_captured.saveAnswer = dir.path();
    QElapsedTimer timer;
    timer.start();
    ChooseExport(w, "Save as Markdown folder...");
    // Under 5 s shows that the export did not block on the lock.
    EXPECT_LT(timer.elapsed(), 5000);
    ::close(held);
    ASSERT_EQ(m_captured.errors.size(), 1);
    EXPECT_TRUE(m_captured.errors[0].contains(
        QStringLiteral(
            "Folder \"%1\" is being written by another run. Try again when it has ended.")
            .arg(dir.path())))
        << m_captured.errors[0].toStdString();
    // Nothing is written into the locked folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("README.md")));
}

namespace {

// A server that takes connections and never answers: a socket that listens and reads nothing
// (the system completes the handshakes itself).
class SilentServer {
public:
    SilentServer() {
        // Binds to port 0 on loopback, so the system picks a free port, which getsockname reads
        // back. The backlog of 16 lets the kernel complete the client's connects, while the test
        // never calls accept.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    // The Server field's text: Firebird's host/port form.
    QString server() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }

private:
    // The listening socket, closed by the destructor. Connections the kernel took end with it.
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace

// Every wait on a server ends at once on Cancel or on closing the window, and a server that
// never answers is named after the timeout; the window then works as before.
TEST_F(Window, WaitsOnASilentServerEndOnCancelCloseOrTimeout) {
    SilentServer silent;
    struct Wait {
        const char* name;
        void (MainWindow::*command)();
    };
    // Both commands attach to the server, so each must end alike on Cancel, on closing the window
    // and on the timeout.
    const Wait waits[] = {{"Connect", &MainWindow::bConnectClick},
                          {"Database Information", &MainWindow::bDBInfoClick}};
    enum class End { Cancel, Close, Timeout };
    for (const Wait& wait : waits) {
        for (const End end : {End::Cancel, End::Close, End::Timeout}) {
            SCOPED_TRACE(std::string(wait.name) + (end == End::Cancel  ? " cancelled"
                                                   : end == End::Close ? " closed"
                                                                       : " timed out"));
            m_captured.errors.clear();
            // The Close case destroys the window, so the next round builds a new one.
            if (!m_window) {
                m_window = std::make_unique<MainWindow>(TestDialogs(m_captured));
                m_window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
            }
            MainWindow& w = *m_window;
            // A one-second answer timeout keeps the Timeout case short.
            w.setAnswerTimeout(std::chrono::seconds(1));
            w.eServer()->setEditText(silent.server());
            w.eDB()->setEditText("/data/x.fdb");
            (w.*wait.command)();
            // After 300 ms the command must still be busy, which shows that it is waiting on the
            // silent server.
            QTest::qWait(300);
            ASSERT_TRUE(w.isBusy());
            QElapsedTimer clock;
            clock.start();
            if (end == End::Cancel) {
                QTest::mouseClick(w.runStatus()->cancelButton(), Qt::LeftButton);
                WaitForRun(w);
                // Cancel must end the run within a second, with no error and the label Cancelled.
                EXPECT_LT(clock.elapsed(), 1000);
                EXPECT_TRUE(m_captured.errors.isEmpty()) << m_captured.errors.join("\n").toStdString();
                EXPECT_EQ(w.runStatus()->label()->text(), "Cancelled");
            } else if (end == End::Close) {
                EXPECT_TRUE(w.close());
                m_window.reset();
                // The checks below need the window, which is now gone.
                EXPECT_LT(clock.elapsed(), 1000);
                continue;
            } else {
                WaitForRun(w);
                // The timeout of 1 s must end the run within 5 s with one message naming the
                // server and the limit.
                EXPECT_LT(clock.elapsed(), 5000);
                ASSERT_EQ(m_captured.errors.size(), 1);
                EXPECT_EQ(m_captured.errors[0].toStdString(),
                          ("No answer from " + silent.server() + " within 1 s.").toStdString());
            }
            EXPECT_FALSE(w.isBusy());
            EXPECT_FALSE(w.connection().isOpen());
            EXPECT_TRUE(w.findChild<QAction*>("actionConnect")->isEnabled());
        }
    }
    // The window is at the user's service again.
    m_captured.errors.clear();
    connectSample();
    EXPECT_EQ(m_window->tree()->topLevelItemCount(), 8);
}

// Closing the program while it waits for a silent server ends it at once, not when the
// client library gives up.
TEST(Program, EndsAtOnceWhileAConnectWaitsOnASilentServer) {
    SilentServer silent;
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", config.path());
    program.setProcessEnvironment(env);
    // The server:path form points the Connect at start-up to the silent server.
    program.start(VELLORAN_PROGRAM, {silent.server() + ":/data/x.fdb"});
    ASSERT_TRUE(program.waitForStarted(10000));
    QTest::qWait(3000);  // up, and the Connect 's attachment under way
    ASSERT_EQ(program.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(20000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    // Ending within a second shows that shutdown does not wait for the pending attachment.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
