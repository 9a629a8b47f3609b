#pragma once

#include "app/Dialogs.h"
#include "app/ObjectTreeView.h"
#include "app/PasswordStore.h"
#include "app/Settings.h"
#include "app/WindowLayout.h"
#include "session/DocumentationSession.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <chrono>
#include <functional>
#include <memory>

class QTreeWidgetItem;

namespace velloran::generate {
struct ModelFormat;
}

namespace velloran::app {

class RunController;
struct RunOutcome;
struct CreatedTexts;

// MainWindow is the program's one window: it wires the controls to the core services
// (connection, object listing, generation) and shows their results. Everything that waits
// (a server, the catalogue, a document, a file export) runs through one RunController, off the
// window's thread, with the busy state, progress and Cancel in the status bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Dialogs dialogs = Dialogs::standard(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Commands, public so that tests drive them like the buttons do.
    void bConnectClick();
    void bDBInfoClick();
    void bRefreshClick();
    // Releases the database (and the embedded engine's lock on its file); the pages stay.
    void disconnectClick();
    void bStartClick();
    // Stores the descriptions of the Desc. file that differ from the catalogue, after showing
    // them, through the window's connection; the tree shows the catalogue again afterwards.
    void applyDescriptionsClick();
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

    // Opens a database named on the command line (a local file, server:path or
    // server/port:path): fills the fields and connects, taking the database's own dialect;
    // createAll then checks every object and runs Create. Failures show the Connect error box.
    void openDatabase(const QString& argument, bool createAll);
    // Whether a run is in work; the commands that would disturb it are disabled meanwhile.
    bool isBusy() const { return m_busy; }
    // Stops the run in work: at its next step, or by giving it up when it does not get there.
    void cancelRun();

    // Controls, for tests; the menu commands are found by their object names.
    QToolButton* exportButton() const { return m_ui.exportButton; }
    QComboBox* eServer() const { return m_ui.server; }
    QComboBox* eDB() const { return m_ui.database; }
    QComboBox* eCSS() const { return m_ui.css; }
    QComboBox* eTemp() const { return m_ui.descriptions; }
    QLineEdit* eUser() const { return m_ui.user; }
    QLineEdit* ePwd() const { return m_ui.password; }
    QComboBox* cbDialect() const { return m_ui.dialect; }
    QComboBox* cbCharset() const { return m_ui.charset; }
    controls::TRoundOnOffSwitch* cbxDom() const { return m_ui.domains; }
    controls::TRoundOnOffSwitch* cbxIdx() const { return m_ui.indices; }
    controls::TRoundOnOffSwitch* cbxSrc() const { return m_ui.sources; }
    ObjectTreeView* tree() const { return m_ui.tree; }
    QLabel* pDesc() const { return m_ui.description; }
    QTabWidget* pcOut() const { return m_ui.pages; }
    OutputPane* memo() const { return m_ui.html; }
    OutputPane* templatePane() const { return m_ui.descriptionsPane; }
    OutputPane* code() const { return m_ui.code; }
    OutputPane* sql() const { return m_ui.sql; }
    PreviewPage* preview() const { return m_ui.preview; }
    RunStatus* runStatus() const { return m_ui.runStatus; }
    QSplitter* splitter() const { return m_ui.splitter; }
    session::DocumentationSession& documentationSession() { return *m_session; }
    const catalog::ObjectTree& objectTree() const { return m_session->tree(); }
    catalog::FirebirdConnection& connection() { return m_session->connection(); }
    const QStringList& cssLines() const { return m_cssLines; }
    // The database the session is connected to (server and path), empty when none.
    const RecentConnection& connected() const { return m_connected; }
    // The options of the next Create, as the switches and fields give them.
    generate::RunOptions runOptions() const;
    // Seconds a job waits for a server before it says there was no answer.
    void setAnswerTimeout(std::chrono::seconds timeout) { m_answerTimeout = timeout; }

signals:
    // The worker of a Create ended (before the panes are filled and the preview loads).
    void runFinished();
    // The run ended and its results are shown.
    void idle();

private:
    struct RefreshPlan {
        QString descriptionsPath;
        bool hadSelection = false;
        QString selected;
    };
    void wire();
    void connectOnEnter(QLineEdit* field);
    void removeRecent(QComboBox* box, int row);
    void pickRecent(int row);
    void LoadSet();
    void SaveSet();
    void moveOlderPassword(const QString& user, const QString& password);
    void recallPassword();
    void rememberPassword();
    void report(const QString& text);
    void clearPanes();
    void checkDatabaseField() const;
    catalog::ConnectionParams connectionParams() const;
    // Gives up a session a worker may still use: the window starts over without a connection.
    void dropSession();
    void updateTitle();
    RefreshPlan prepareRefresh();
    void finishRefresh(const RefreshPlan& plan, bool listed);
    void fillPanes(const std::shared_ptr<const CreatedTexts>& texts, std::function<void()> then);
    // Starts job on the worker with the busy state and Cancel; done runs on this thread after
    // it. A job waiting on a server is given up after the answer timeout.
    void startRun(const QString& text, std::function<void()> job,
                  std::function<void(const RunOutcome&)> done, const QString& server = QString());
    void setBusy(bool busy);
    void updateCommands();
    // Leaves the busy state with a status text, then shows failure (if any) in the error box.
    void endRun(const QString& status, const QString& failure);
    void finishConnect(const RefreshPlan& plan, const RunOutcome& outcome, int dialect);
    void finishCreate(const std::shared_ptr<CreatedTexts>& texts, const RunOutcome& outcome);
    void toggleNode(int node);
    void checkGroup(int group, ObjectTreeView::GroupPick pick);
    void TreeChange(QTreeWidgetItem* item);
    void TreeDblClick();
    void pcOutChange(int index);
    bool saveLines(const QStringList& lines, const QString& path);
    bool confirmDiscard();
    bool keepPreviousDescriptions(const QString& path, const QStringList& lines);
    // The file a save of the Descriptions page to path writes: the file there merged with
    // the page's edits and the tree's check states.
    QStringList mergedDescriptions(const QString& path) const;
    // NAME.ini beside the database the Database field names (empty without one).
    QString companionDescriptions() const;
    // An empty Desc. file field takes NAME.ini when that file exists.
    void useCompanionDescriptions();
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void showPage(int index);
    QString proposedName(const QString& extension) const;
    void editFile(const QString& path);
    void saveWithDialog(OutputPane* pane, const QString& extension, const QString& filter);
    void command(const std::function<void()>& body);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

    Dialogs m_dialogs;
    WindowControls m_ui;
    std::shared_ptr<session::DocumentationSession> m_session;
    RecentConnection m_connected;
    QList<RecentConnection> m_recent;
    PasswordStore m_passwords;
    bool m_toldNoStore = false;
    QString m_css;
    QStringList m_cssLines;
    bool m_programTabChange = false;
    bool m_previewShownOnce = false;
    bool m_createAfterConnect = false;
    QStringList m_createdDescriptions;  // the Descriptions page as the last Create wrote it
    int m_paneFills = 0;  // numbers the pane fills; a later one or a clear stops the one before
    QString m_dbTextOnEntry;
    bool m_busy = false;
    RunController* m_run = nullptr;
    QElapsedTimer m_createClock;
    std::chrono::seconds m_answerTimeout{catalog::kDefaultConnectTimeout};
};

}  // namespace velloran::app
