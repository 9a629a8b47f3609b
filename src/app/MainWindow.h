#pragma once

#include "app/PasswordStore.h"
#include "session/DocumentationSession.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;

namespace velloran::generate {
struct ModelFormat;
}

namespace velloran::controls {
class TRoundOnOffSwitch;
}

namespace velloran::app {

class ObjectTreeView;
class OutputPane;
class PreviewPage;
class RunController;
class RunStatus;
struct RunOutcome;
struct CreatedTexts;

// Dialogs are the window's message boxes and file pickers; tests replace them
// so that nothing blocks.
struct Dialogs {
    std::function<void(QWidget*, const QString&)> error;
    // A longer text in Markdown (the help), with its title.
    std::function<void(QWidget*, const QString& title, const QString& markdown)> showText;
    std::function<void(QWidget*, const QString&)> warning;
    std::function<void(QWidget*, const QString&)> information;
    // A yes/no question; true for yes.
    std::function<bool(QWidget*, const QString&)> question;
    // Returns the chosen path or an empty text when cancelled.
    std::function<QString(QWidget*, const QString& proposed, const QString& filter)> saveFile;
    std::function<QString(QWidget*, const QString& filter)> openFile;
    // Returns the chosen folder or an empty text when cancelled.
    std::function<QString(QWidget*, const QString& proposed)> chooseFolder;
    // Opens the file in the desktop's program for its type; false when none could.
    std::function<bool(const QString& path)> openInEditor;

    static Dialogs standard();
};

// MainWindow is the program's one window: it wires the controls to the core
// services (connection, object listing, generation) and shows their results.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Dialogs dialogs = Dialogs::standard(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Commands, public so that tests drive them like the buttons do.
    void bConnectClick();
    void bDBInfoClick();
    void bRefreshClick();
    void bStartClick();
    void bSaveClick();
    void bSaveDescClick();
    void bSaveCodeClick();
    void bSaveSQLClick();
    void bCopyClick();
    // An entry of the Export menu: saves the checked objects in format.
    void exportClick(const generate::ModelFormat& format);
    // Saves the page shown (the Preview saves its HTML source).
    void saveCurrentPage();
    void showUsage();
    void showAbout();
    void bEditCSSClick();
    void bEditDescClick();
    void eDBExit();
    void eDblClick(QComboBox* box);

    void RefreshObjects();

    // Opens a database named on the command line (a local file or server:path): fills
    // the fields, takes the database's own dialect and connects; createAll then checks
    // every object and runs Create. Failures show the Connect error box.
    void openDatabase(const QString& argument, bool createAll);
    // Whether a run (Connect, Refresh or Create with its pane fill and preview) is
    // in work; the commands that would disturb it are disabled meanwhile.
    bool isBusy() const { return m_busy; }
    // Handles events until the run in work, if any, has ended (for tests and benchmarks).
    void waitForRun();
    // Asks the Create in work to stop after the object in hand.
    void cancelRun();

    // Controls, for tests; the menu commands are found by their object names.
    QToolButton* exportButton() const { return m_bExport; }
    QComboBox* eServer() const { return m_eServer; }
    QComboBox* eDB() const { return m_eDB; }
    QComboBox* eCSS() const { return m_eCSS; }
    QComboBox* eTemp() const { return m_eTemp; }
    QLineEdit* eUser() const { return m_eUser; }
    QLineEdit* ePwd() const { return m_ePwd; }
    QComboBox* cbDialect() const { return m_cbDialect; }
    QComboBox* cbCharset() const { return m_cbCharset; }
    controls::TRoundOnOffSwitch* cbxDom() const { return m_cbxDom; }
    controls::TRoundOnOffSwitch* cbxIdx() const { return m_cbxIdx; }
    controls::TRoundOnOffSwitch* cbxSrc() const { return m_cbxSrc; }
    ObjectTreeView* tree() const { return m_treeView; }
    QLabel* pDesc() const { return m_pDesc; }
    QTabWidget* pcOut() const { return m_pcOut; }
    OutputPane* memo() const { return m_memo; }
    OutputPane* templatePane() const { return m_template; }
    OutputPane* code() const { return m_code; }
    OutputPane* sql() const { return m_sql; }
    PreviewPage* preview() const { return m_preview; }
    RunStatus* runStatus() const { return m_runStatus; }
    session::DocumentationSession& documentationSession() { return m_session; }
    const catalog::ObjectTree& objectTree() const { return m_session.tree(); }
    catalog::FirebirdConnection& connection() { return m_session.connection(); }
    const QStringList& cssLines() const { return m_cssLines; }
    // The options of the next Create, as the switches and fields give them.
    generate::RunOptions runOptions() const;

signals:
    // The worker of a Create ended (before the panes are filled and the preview loads).
    void runFinished();
    // The run ended and its results are shown.
    void idle();

private:
    // What a refresh keeps of the window around the listing.
    struct RefreshPlan {
        QString descriptionsPath;
        bool hadSelection = false;
        QString selected;
    };
    void FormCreate();
    void buildLayout();
    QWidget* buildToolPanel();
    QWidget* buildLeftPanel();
    QWidget* buildOutputPages();
    void buildMenus();
    // Enter in a connection field connects, after the leaving of the Database field.
    void connectOnEnter(QLineEdit* field);
    // Removes an entry of a recent list (Delete on it in the open list) and saves the lists.
    void removeRecent(QComboBox* box, int row);
    void LoadSet();
    void SaveSet();
    // Moves a password an older version kept in the settings file into the secret store (or
    // drops it when there is none) and removes it from the file.
    void moveOlderPassword(const QString& user, const QString& password);
    // Fills the Password field from the secret store for the connection the fields name.
    void recallPassword();
    void rememberPassword();
    // Shows what a command did in the status bar; the first report after the secret store
    // was found missing says so once.
    void report(const QString& text);
    void setUpCss();
    void clearPanes();
    void checkDatabaseField() const;
    bool adoptDatabaseDialect();
    catalog::ConnectionParams connectionParams() const;
    void setPanes(const generate::Outputs& out);
    // Fills the four panes in steps, then calls then.
    void fillPanes(const std::shared_ptr<const CreatedTexts>& texts, std::function<void()> then);
    RefreshPlan prepareRefresh();
    void finishRefresh(const RefreshPlan& plan, bool listed);
    // Starts job on the worker with the busy state; done runs on this thread after it.
    void startRun(const QString& text, bool cancellable, std::function<void()> job,
                  std::function<void(const RunOutcome&)> done);
    void setBusy(bool busy);
    // Leaves the busy state with a status text, then shows failure (if any) in the error box.
    void endRun(const QString& status, const QString& failure);
    void reportConnected();
    void finishCreate(const std::shared_ptr<const CreatedTexts>& texts, const RunOutcome& outcome);
    void toggleNode(int node);
    void TreeChange(QTreeWidgetItem* item);
    void TreeDblClick();
    void pcOutChange(int index);
    bool saveLines(const QStringList& lines, const QString& path);
    // Asks before text typed into a page is replaced; true when nothing is edited or the
    // user lets it go.
    bool confirmDiscard();
    bool keepPreviousDescriptions(const QString& path, const QStringList& lines);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Turns to a page as the program, not the user: the user's turn to Preview loads it.
    void showPage(int index);
    QString proposedName(const QString& extension) const;
    void editFile(const QString& path);
    void saveWithDialog(OutputPane* pane, const QString& extension, const QString& filter);
    QToolButton* buildModelExportButton(QWidget* parent);
    // Runs a command with the wait cursor; failures go to the error box.
    void command(const std::function<void()>& body);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

    Dialogs m_dialogs;
    session::DocumentationSession m_session;
    PasswordStore m_passwords;
    bool m_toldNoStore = false;
    QString m_css;
    QStringList m_cssLines;
    bool m_programTabChange = false;
    bool m_previewShownOnce = false;
    int m_paneFills = 0;  // numbers the pane fills; a later one or a clear stops the one before
    QString m_dbTextOnEntry;
    QList<QAction*> m_runActions;  // the menu commands a run disables
    bool m_busy = false;
    RunController* m_run = nullptr;
    RunStatus* m_runStatus = nullptr;
    QToolButton* m_bExport = nullptr;
    QElapsedTimer m_createClock;

    QComboBox* m_eServer = nullptr;
    QComboBox* m_eDB = nullptr;
    QToolButton* m_bDBInfo = nullptr;
    QLineEdit* m_eUser = nullptr;
    QLineEdit* m_ePwd = nullptr;
    QComboBox* m_cbDialect = nullptr;
    QComboBox* m_cbCharset = nullptr;
    QPushButton* m_bConnect = nullptr;
    QComboBox* m_eCSS = nullptr;
    QToolButton* m_bEditCSS = nullptr;
    QComboBox* m_eTemp = nullptr;
    QToolButton* m_bEditDesc = nullptr;
    controls::TRoundOnOffSwitch* m_cbxDom = nullptr;
    controls::TRoundOnOffSwitch* m_cbxIdx = nullptr;
    controls::TRoundOnOffSwitch* m_cbxSrc = nullptr;
    ObjectTreeView* m_treeView = nullptr;
    QLabel* m_pDesc = nullptr;
    QPushButton* m_bRefresh = nullptr;
    QPushButton* m_bStart = nullptr;
    QTabWidget* m_pcOut = nullptr;
    OutputPane* m_memo = nullptr;
    OutputPane* m_template = nullptr;
    OutputPane* m_code = nullptr;
    OutputPane* m_sql = nullptr;
    PreviewPage* m_preview = nullptr;
};

}  // namespace velloran::app
