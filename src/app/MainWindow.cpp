#include "app/MainWindow.h"

#include "app/CssLocation.h"
#include "app/DatabaseArgument.h"
#include "app/DescriptionsEditor.h"
#include "app/DocumentRun.h"
#include "app/FileNames.h"
#include "app/HelpTexts.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/RunController.h"
#include "app/RunStatus.h"
#include "app/WaitCursor.h"
#include "app/WindowState.h"
#include "controls/OnOffSwitch.h"
#include "descriptions/RegularFile.h"
#include "descriptions/Markup.h"
#include "descriptions/RegularFile.h"
#include "generate/Formats.h"
#include "generate/code/InterfaceCode.h"
#include "generate/HtmlFrame.h"
#include "session/DescriptionChanges.h"
#include "session/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// Resources of a static library are registered by hand, outside any namespace.
static void InitAppResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velloran::app {

namespace {

const QString kNothingToDo = QStringLiteral("Nothing to do. No object checked.");

// Objects are the children of the groups (a package's routines go with their package).
int ObjectCount(const catalog::ObjectTree& tree) {
    int count = 0;
    for (const int group : tree.groups()) count += int(tree.node(group).children.size());
    return count;
}

// The descriptions file a Create read, for the editor's sources; none when it is unreadable.
QByteArray EditorFileBytes(const descriptions::DescriptionsFile* file) {
    if (!file) return {};
    try {
        return descriptions::ReadRegularFile(file->path(), descriptions::kMaxDescriptionsFileBytes,
                                             QStringLiteral("Descriptions file"));
    } catch (const velloran::Error&) {
        return {};
    }
}

}  // namespace

MainWindow::MainWindow(Dialogs dialogs, QWidget* parent)
    : QMainWindow(parent),
      m_dialogs(std::move(dialogs)),
      m_session(std::make_shared<session::DocumentationSession>()),
      m_passwords(QCoreApplication::applicationName()) {
    InitAppResources();
    m_run = new RunController(this);
    m_ui = BuildWindowLayout(this);
    wire();
    m_ui.pages->setCurrentIndex(kSourcePage);
    try {
        try {
            LoadSet();
        } catch (const SettingsUnsafeError& e) {
            m_dialogs.warning(this, e.message());  // the window starts with its own values
        }
        // The program's own file is always at hand; the one last used comes back.
        const QString restored = m_ui.css->currentText().trimmed();
        m_css = ProgramCssPath();
        m_ui.css->setEditText(m_css);
        AddToRecent(m_ui.css);
        if (!restored.isEmpty()) m_ui.css->setEditText(restored);
        m_cssLines = PrepareCssFile(m_css);
    } catch (const velloran::Error& e) {
        m_dialogs.error(this, e.message());
    }
    updateCommands();
}

MainWindow::~MainWindow() {
    // A worker still in a call goes on detached with the session it holds: nothing waits.
    m_run->abandon();
}

void MainWindow::showUsage() {
    if (m_dialogs.showText)
        m_dialogs.showText(this, QStringLiteral("Velloran: the window"), WindowUsageText());
}

void MainWindow::showAbout() {
    m_dialogs.information(this, AboutText());
}

void MainWindow::command(const std::function<void()>& body) {
    QString failure;
    {
        WaitCursor wait;
        try {
            body();
        } catch (const velloran::Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    if (!failure.isEmpty()) m_dialogs.error(this, failure);
}

void MainWindow::report(const QString& text) {
    QString shown = text;
    if (!m_passwords.reachable() && !m_toldNoStore) {
        m_toldNoStore = true;
        shown += QStringLiteral(
            "; passwords are not remembered: no secret store (Secret Service) answers");
    }
    statusBar()->showMessage(shown);
}

void MainWindow::clearPanes() {
    ++m_paneFills;  // a fill under way stops
    for (OutputPane* pane : {m_ui.html, m_ui.descriptionsPane, m_ui.code, m_ui.sql}) pane->clear();
    m_createdDescriptions.clear();
}

void MainWindow::checkDatabaseField() const {
    if (m_ui.database->currentText().trimmed().isEmpty())
        throw velloran::Error(QStringLiteral(
            "Enter a database file (or pick one with a double-click on the Database field), "
            "then connect."));
}

bool MainWindow::confirmDiscard() {
    m_ui.editor->flush();
    QStringList edited;
    for (OutputPane* pane : {m_ui.html, m_ui.descriptionsPane, m_ui.code, m_ui.sql})
        if (pane->isEdited()) edited << m_ui.pages->tabText(m_ui.pages->indexOf(pane)).trimmed();
    if (edited.isEmpty() || !m_dialogs.question) return true;
    const QString pages = edited.size() == 1
                              ? QStringLiteral("The %1 page holds").arg(edited.first())
                              : QStringLiteral("The pages %1 hold").arg(edited.join(", "));
    return m_dialogs.question(
        this, QStringLiteral("%1 changes that were not saved. Discard them?").arg(pages));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_previewShownOnce) return;
    m_previewShownOnce = true;
    // The web view's first show on screen takes long: done once the window is up, before the
    // user can do anything, it does not hold the window when a run brings up the Preview
    // page. Shown and hidden again in one turn, it never paints.
    QTimer::singleShot(0, this, [this] {
        const int page = m_ui.pages->currentIndex();
        if (page == kPreviewPage) return;
        const QPointer<QWidget> focus = QApplication::focusWidget();
        showPage(kPreviewPage);
        showPage(page);
        if (focus) focus->setFocus();
    });
}

// A run in work is given up (its worker ends on its own, or with the process): closing never
// waits for a server.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    m_run->abandon();
    SaveSet();
    QMainWindow::closeEvent(event);
}

catalog::ConnectionParams MainWindow::connectionParams() const {
    const uint8_t dialect = catalog::DialectFromText(m_ui.dialect->currentText());
    return catalog::SetConnectionParams(
        catalog::DatabaseString(m_ui.server->currentText(), m_ui.database->currentText()),
        m_ui.user->text(), dialect, m_ui.charset->currentText(), m_ui.password->text());
}

void MainWindow::startRun(const QString& text, std::function<void()> job,
                          std::function<void(const RunOutcome&)> done, const QString& server) {
    setBusy(true);
    m_ui.runStatus->begin(text, true);
    if (server.trimmed().isEmpty()) return m_run->start(std::move(job), std::move(done));
    // The client library ends a silent server's calls itself; this is for a call it does not.
    const auto limit = m_answerTimeout + std::chrono::seconds(2);
    m_run->start(std::move(job), std::move(done), limit,
                 QStringLiteral("No answer from %1 within %2 s.")
                     .arg(server.trimmed())
                     .arg(m_answerTimeout.count()));
}

void MainWindow::setBusy(bool busy) {
    m_busy = busy;
    updateCommands();
}

// Commands that need a connection, a checked object or a document are off without one.
void MainWindow::updateCommands() {
    const bool open = !m_busy && m_session->isOpen();
    const bool checked = open && m_session->checkedObjectCount() > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui.connect, m_ui.databaseInfo, m_ui.html->button(), m_ui.descriptionsPane->button(),
             m_ui.code->button(), m_ui.sql->button(), m_ui.preview->copyButton()})
        control->setEnabled(!m_busy);
    m_ui.tree->setEnabled(!m_busy);
    m_ui.refresh->setEnabled(open);
    m_ui.create->setEnabled(checked);
    m_ui.exportButton->setEnabled(checked);
    for (QAction* action : std::as_const(m_ui.runActions)) action->setEnabled(!m_busy);
}

void MainWindow::endRun(const QString& status, const QString& failure) {
    m_ui.runStatus->end(status);
    setBusy(false);
    if (!failure.isEmpty()) m_dialogs.error(this, failure);
    emit idle();
}

void MainWindow::cancelRun() {
    m_createAfterConnect = false;
    m_run->cancel();
}

void MainWindow::dropSession() {
    m_session = std::make_shared<session::DocumentationSession>();
    m_connected = RecentConnection();
    m_ui.tree->rebuild(m_session->tree());
    m_ui.description->clear();
    updateTitle();
}

void MainWindow::updateTitle() {
    const QString base = QStringLiteral("Velloran for Interbase/Firebird");
    if (m_connected.database.isEmpty()) return setWindowTitle(base);
    const QString db = QFileInfo(m_connected.database).fileName();
    const QString where = m_connected.server.isEmpty() ? QString() : m_connected.server + ':';
    setWindowTitle(QStringLiteral("%1 (%2%3) - %4").arg(db, where, m_connected.database, base));
}

void MainWindow::bConnectClick() {
    if (m_busy || !confirmDiscard()) return;
    RefreshPlan plan;
    catalog::ConnectionParams params;
    try {
        checkDatabaseField();
        params = connectionParams();
        useCompanionDescriptions();
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        m_dialogs.error(this, e.message());
        return;
    }
    clearPanes();
    m_ui.preview->clearPage();
    showPage(kSourcePage);
    statusBar()->clearMessage();
    // The connection before goes whatever the outcome; it is closed on the worker, as a server
    // that went away may hold the close.
    auto previous = std::exchange(m_session, std::make_shared<session::DocumentationSession>());
    dropSession();
    auto next = m_session;
    next->takeTicksFrom(*previous);
    auto dialect = std::make_shared<int>(0);
    startRun(
        QStringLiteral("Connecting ..."),
        ConnectJob(previous, next, params, plan.descriptionsPath, dialect),
        [this, plan, dialect](const RunOutcome& outcome) {
            finishConnect(plan, outcome, *dialect);
        },
        params.server());
}

void MainWindow::finishConnect(const RefreshPlan& plan, const RunOutcome& outcome, int dialect) {
    if (outcome.abandoned || outcome.cancelled || !outcome.failure.isEmpty()) {
        m_createAfterConnect = false;
        dropSession();
        return endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(),
                      outcome.failure);
    }
    const int index = m_ui.dialect->findText(QString::number(dialect));
    if (index >= 0) m_ui.dialect->setCurrentIndex(index);
    m_connected = {m_ui.server->currentText().trimmed(), m_ui.database->currentText().trimmed(),
                   m_ui.user->text().trimmed(), m_ui.charset->currentText()};
    RememberConnection(m_recent, m_connected);
    ShowRecent(m_ui.database, m_recent);
    for (QComboBox* box : {m_ui.server, m_ui.css, m_ui.descriptions}) AddToRecent(box);
    SaveSet();
    updateTitle();
    finishRefresh(plan, true);
    m_ui.runStatus->end(QString());
    setBusy(false);
    rememberPassword();
    m_ui.tree->setFocus();
    if (!m_ui.tree->currentItem() && m_ui.tree->topLevelItemCount() > 0)
        m_ui.tree->setCurrentItem(m_ui.tree->topLevelItem(0));
    report(QStringLiteral("Connected: %1 objects").arg(ObjectCount(m_session->tree())));
    // A Create the command line asked for follows in the same run, as far as idle() goes.
    if (std::exchange(m_createAfterConnect, false)) {
        m_session->selectAll();
        m_ui.tree->refreshStates(m_session->tree());
        updateCommands();
        bStartClick();
        if (m_busy) return;
    }
    emit idle();
}

void MainWindow::openDatabase(const QString& argument, bool createAll) {
    if (m_busy) return;
    const DatabaseArgument named = ParseDatabaseArgument(argument);
    m_ui.server->setEditText(named.server);
    m_ui.database->setEditText(named.path);
    eDBExit();
    m_dbTextOnEntry = m_ui.database->currentText();
    m_createAfterConnect = createAll;
    bConnectClick();
    if (!m_busy) m_createAfterConnect = false;
}

void MainWindow::bDBInfoClick() {
    if (m_busy) return;
    // Once connected, the information is the connected database's.
    std::shared_ptr<session::DocumentationSession> session;
    if (m_session->isOpen()) session = m_session;
    catalog::ConnectionParams params;
    if (!session) {
        if (m_ui.database->currentText().trimmed().isEmpty()) return;
        try {
            params = connectionParams();
        } catch (const velloran::Error& e) {
            return m_dialogs.error(this, e.message());
        }
    }
    auto text = std::make_shared<QString>();
    const QString server = session ? m_connected.server : params.server();
    startRun(
        QStringLiteral("Reading the database information ..."),
        InformationJob(session, params, text),
        [this, text, session](const RunOutcome& outcome) {
            if (outcome.abandoned && session) dropSession();
            endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(), outcome.failure);
            if (!text->isEmpty() && !outcome.abandoned) m_dialogs.information(this, *text);
        },
        server);
}

MainWindow::RefreshPlan MainWindow::prepareRefresh() {
    m_css = m_ui.css->currentText();
    if (!QFileInfo::exists(m_css)) m_css = ProgramCssPath();
    generate::ReadCssLines(m_css, m_cssLines);
    // A missing file means none; one that exists but cannot be read fails the refresh.
    RefreshPlan plan;
    plan.descriptionsPath = m_ui.descriptions->currentText();
    plan.hadSelection = m_ui.tree->currentItem() != nullptr;
    if (plan.hadSelection) plan.selected = m_ui.tree->currentItem()->text(0);
    return plan;
}

// The tree shows what the session holds; the selection comes back after a complete listing.
void MainWindow::finishRefresh(const RefreshPlan& plan, bool listed) {
    m_ui.tree->rebuild(m_session->tree());
    if (listed && plan.hadSelection) {
        const int node = m_session->tree().FindGroupNode(plan.selected, false);
        QTreeWidgetItem* item = m_ui.tree->itemForNode(node);
        m_ui.tree->setCurrentItem(item);
        if (item) m_ui.tree->scrollToItem(item);
    }
}

void MainWindow::disconnectClick() {
    if (m_busy || !m_session->isOpen()) return;
    const QString server = m_connected.server;
    auto previous = m_session;
    dropSession();
    m_session->takeTicksFrom(*previous);
    // Closed on the worker, as a Connect closes the connection before it.
    startRun(
        QStringLiteral("Disconnecting ..."), [previous]() mutable { previous.reset(); },
        [this](const RunOutcome& outcome) {
            endRun(QString(), outcome.failure);
            if (outcome.failure.isEmpty()) report(QStringLiteral("Disconnected"));
        },
        server);
}

void MainWindow::bRefreshClick() {
    if (!m_session->isOpen() || m_busy) return;
    RefreshPlan plan;
    try {
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        return m_dialogs.error(this, e.message());
    }
    auto session = m_session;
    startRun(
        QStringLiteral("Reading the catalogue ..."),
        [session, plan] { session->refresh(plan.descriptionsPath); },
        [this, plan](const RunOutcome& outcome) {
            if (outcome.abandoned) dropSession();
            else finishRefresh(plan, outcome.failure.isEmpty() && !outcome.cancelled);
            if (outcome.failure.isEmpty()) m_ui.tree->setFocus();
            endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(), outcome.failure);
        },
        m_connected.server);
}

void MainWindow::bStartClick() {
    if (m_busy || !confirmDiscard()) return;
    if (m_session->tree().nodeCount() <= 3) return;
    if (m_session->checkedObjectCount() == 0) return m_dialogs.warning(this, kNothingToDo);
    clearPanes();
    m_ui.preview->clearPage();
    statusBar()->clearMessage();
    showPage(kSourcePage);
    m_ui.preview->showLoading();
    try {
        if (QFileInfo::exists(m_css)) generate::ReadCssLines(m_css, m_cssLines);
    } catch (const velloran::Error& e) {
        m_ui.preview->clearPage();
        return m_dialogs.error(this, e.message());
    }
    m_createClock.start();
    const generate::RunOptions options = runOptions();
    const QStringList names = generate::CheckedObjectNames(m_session->tree());
    auto texts = std::make_shared<CreatedTexts>();
    texts->total = int(names.size());
    texts->htmlDocument = m_ui.html->newDocument();
    texts->descriptionsDocument = m_ui.descriptionsPane->newDocument();
    texts->codeDocument = m_ui.code->newDocument();
    texts->sqlDocument = m_ui.sql->newDocument();
    auto session = m_session;
    startRun(
        QStringLiteral("Documenting ..."),
        DocumentJob(session, options, names, texts),
        [this, texts](const RunOutcome& outcome) { finishCreate(texts, outcome); },
        m_connected.server);
}

void MainWindow::finishCreate(const std::shared_ptr<CreatedTexts>& texts,
                              const RunOutcome& outcome) {
    emit runFinished();
    if (outcome.abandoned) {
        // The worker still holds the session and writes into texts: neither is shown.
        dropSession();
        return endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(),
                      outcome.failure);
    }
    m_createdDescriptions = QString::fromUtf8(texts->descriptions).split(QLatin1Char('\n'));
    m_ui.editor->setOrigins(m_createdDescriptions, EditorFileBytes(m_session->descriptionsFile()));
    const bool succeeded = !outcome.cancelled && outcome.failure.isEmpty();
    // A document that stopped part way says so where it ends.
    if (!succeeded) texts->markIncomplete(outcome.cancelled);
    // The engine reads and shows the document while the panes fill: the Preview page
    // comes up at once, with the document's beginning as soon as it is in.
    if (succeeded) {
        m_ui.preview->startPreview(texts->preview);
        showPage(kPreviewPage);
    }
    m_ui.runStatus->begin(QStringLiteral("Filling the panes ..."), false);
    auto finish = [this, outcome, succeeded, texts] {
        if (succeeded) {
            m_ui.html->updateStatus();
            m_ui.descriptionsPane->updateStatus();
            m_ui.runStatus->begin(QStringLiteral("Loading preview ..."), false);
            // The run ends once the document shows; a long one goes on filling in.
            m_ui.preview->waitForFirstScreen();
        } else {
            m_ui.preview->clearPage();
        }
        if (QTreeWidgetItem* item = m_ui.tree->currentItem())
            m_ui.preview->ScrollToAnchor(item->text(0));
        endRun(outcome.cancelled ? QStringLiteral("Cancelled: the pages hold %1 of %2 objects")
                                       .arg(texts->done)
                                       .arg(texts->total)
                                 : QString(),
               outcome.failure);
        if (succeeded)
            report(QStringLiteral("Created: %1 objects in %2 s")
                       .arg(texts->total)
                       .arg(static_cast<double>(m_createClock.elapsed()) / 1000.0, 0, 'f', 1));
    };
    // The panes begin on the next turn: bringing up the Preview page took this one.
    QTimer::singleShot(0, this, [this, texts, finish] { fillPanes(texts, finish); });
}

// Steps of all four panes in one turn of the event loop would hold the window four times as
// long; a fill that cleared panes stopped is not wanted any more.
void MainWindow::fillPanes(const std::shared_ptr<const CreatedTexts>& texts,
                           std::function<void()> then) {
    const int number = ++m_paneFills;
    FillPanesInTurn(this,
                    {{m_ui.html, texts->html, texts->htmlDocument},
                     {m_ui.descriptionsPane, texts->descriptions, texts->descriptionsDocument},
                     {m_ui.code, texts->code, texts->codeDocument},
                     {m_ui.sql, texts->sql, texts->sqlDocument}},
                    [this, number] { return m_paneFills == number; }, std::move(then));
}

generate::RunOptions MainWindow::runOptions() const {
    generate::RunOptions options;
    options.includeDomains = m_ui.domains->checked();
    options.includeIndices = m_ui.indices->checked();
    options.includeSources = m_ui.sources->checked();
    // The connected database names the document, whatever the field shows since.
    options.databaseField =
        m_connected.database.isEmpty() ? m_ui.database->currentText() : m_connected.database;
    options.cssLines = m_cssLines;
    return options;
}

void MainWindow::checkGroup(int group, ObjectTreeView::GroupPick pick) {
    using Pick = ObjectTreeView::GroupPick;
    m_session->checkGroup(group, [this, pick](int node) {
        if (pick == Pick::All || pick == Pick::None) return pick == Pick::All;
        return m_session->objectDescription(node).isEmpty() == (pick == Pick::Undescribed);
    });
    m_ui.tree->refreshStates(m_session->tree());
}

void MainWindow::toggleNode(int node) {
    m_session->toggle(node);
    m_ui.tree->refreshStates(m_session->tree());
    updateCommands();
}

void MainWindow::TreeChange(QTreeWidgetItem* item) {
    if (!item) return;
    m_ui.editor->showSection(m_session->descriptionsSection(ObjectTreeView::nodeId(item)));
    const QString d = m_session->objectDescription(ObjectTreeView::nodeId(item));
    // Shown as text; the hint keeps the markup as written in the file.
    QString text = descriptions::DescriptionText(d);
    text.replace(QLatin1Char('\n'), QStringLiteral("\n "));
    m_ui.description->setText(QStringLiteral(" ") + text);
    m_ui.description->setToolTip(d);
}

void MainWindow::TreeDblClick() {
    if (QTreeWidgetItem* item = m_ui.tree->currentItem())
        m_ui.preview->ScrollToAnchor(item->text(0));
}

void MainWindow::showPage(int index) {
    m_programTabChange = true;
    m_ui.pages->setCurrentIndex(index);
    m_programTabChange = false;
}

void MainWindow::pcOutChange(int index) {
    if (index == kDescriptionsPage) m_ui.editor->flush();
    // While a run is in work the preview says that the document is on its way.
    if (m_programTabChange || index != kPreviewPage || m_busy) return;
    // The document shown is the HTML page's text unless that was edited since.
    if (!m_ui.html->isEdited() && m_ui.preview->hasDocument()) return;
    m_ui.preview->startPreview(PreviewPage::prepare(m_ui.html->utf8()));
}

void MainWindow::bCopyClick() {
    if (m_busy) return;
    m_ui.preview->copyToClipboard();
}

}  // namespace velloran::app
