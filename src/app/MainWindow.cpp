#include "app/MainWindow.h"

#include "app/BackupCopy.h"
#include "app/CssLocation.h"
#include "app/DatabaseArgument.h"
#include "app/DescriptionsEditor.h"
#include "app/DocumentRun.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/RunController.h"
#include "app/RunStatus.h"
#include "app/WaitCursor.h"
#include "app/WindowState.h"
#include "catalog/ClientVersion.h"
#include "controls/OnOffSwitch.h"
#include "descriptions/DescriptionsLoss.h"
#include "descriptions/DescriptionsMerge.h"
#include "descriptions/RegularFile.h"
#include "descriptions/Markup.h"
#include "descriptions/DescriptionsText.h"
#include "generate/Formats.h"
#include "generate/code/InterfaceCode.h"
#include "generate/HtmlFrame.h"
#include "session/DescriptionChanges.h"
#include "session/TextFiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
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

QString FilterForTag(int tag) {
    switch (tag) {
        case kTagCss:
            return QStringLiteral("CSS (*.css)");
        case kTagDescriptions:
            return QStringLiteral("Templates (*.ini)");
        default:
            return QStringLiteral("Interbase/Firebird (*.gdb *.fdb)");
    }
}

// Replaces the extension of the file-name part (after the last separator) or appends one.
bool SamePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString WithExtension(const QString& path, const QString& extension) {
    const int sep =
        std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')});
    const int dot = path.lastIndexOf('.');
    return (dot > sep ? path.left(dot) : path) + extension;
}

// The README's section on the window, without its pictures.
QString UsageText() {
    QFile file(QStringLiteral(":/README.md"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## The window"));
    if (start < 0) return text;
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    QStringList lines = text.mid(start + 1, end < 0 ? -1 : end - start - 1).split('\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("![")); });
    return lines.join('\n');
}

// Objects are the children of the groups (a package's routines go with their package).
int ObjectCount(const catalog::ObjectTree& tree) {
    int count = 0;
    for (const int group : tree.groups()) count += int(tree.node(group).children.size());
    return count;
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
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

void MainWindow::wire() {
    const WindowControls& c = m_ui;
    connect(c.runStatus, &RunStatus::cancelRequested, this, [this] { cancelRun(); });
    connect(m_run, &RunController::progressed, c.runStatus, &RunStatus::progress);
    connect(c.connect, &QPushButton::clicked, this, [this] { bConnectClick(); });
    connect(c.databaseInfo, &QToolButton::clicked, this, [this] { bDBInfoClick(); });
    connect(c.editCss, &QToolButton::clicked, this, [this] { bEditCSSClick(); });
    connect(c.editDescriptions, &QToolButton::clicked, this, [this] { bEditDescClick(); });
    connect(c.database, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { pickRecent(row); });
    for (QLineEdit* field : {c.server->lineEdit(), c.database->lineEdit(), c.user, c.password})
        connectOnEnter(field);
    for (QComboBox* box : {c.database, c.css, c.descriptions})
        box->lineEdit()->installEventFilter(this);
    for (QComboBox* box : {c.server, c.database, c.css, c.descriptions})
        box->view()->installEventFilter(this);
    c.database->installEventFilter(this);
    c.tree->installEventFilter(this);

    connect(c.refresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(c.create, &QPushButton::clicked, this, [this] { bStartClick(); });
    const QList<QAction*> formats = c.exportButton->menu()->actions();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const generate::ModelFormat* format = &generate::ModelFormats()[size_t(i)];
        connect(formats[i], &QAction::triggered, this, [this, format] { exportClick(*format); });
    }
    connect(c.tree, &ObjectTreeView::toggleRequested, this, [this](int n) { toggleNode(n); });
    connect(c.tree, &ObjectTreeView::groupCheckRequested, this, &MainWindow::checkGroup);
    connect(c.tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeChange(item); });
    connect(c.tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDblClick(); });
    c.tree->setUndescribedTest([this](int node) {
        // A run may be reading or replacing the file; the disabled tree shows no grey then.
        if (m_busy) return false;
        const descriptions::DescriptionsFile* file = m_session->descriptionsFile();
        const QString section = m_session->descriptionsSection(node);
        return file && !section.isEmpty() && !file->hasSection(section);
    });

    c.editor->attachPage(c.descriptionsPane);
    connect(c.html->button(), &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(c.descriptionsPane->button(), &QPushButton::clicked, this, [this] { bSaveDescClick(); });
    connect(c.code->button(), &QPushButton::clicked, this, [this] { bSaveCodeClick(); });
    connect(c.sql->button(), &QPushButton::clicked, this, [this] { bSaveSQLClick(); });
    disconnect(c.preview->copyButton(), nullptr, nullptr, nullptr);
    connect(c.preview->copyButton(), &QPushButton::clicked, this, [this] { bCopyClick(); });
    connect(c.pages, &QTabWidget::currentChanged, this, [this](int i) { pcOutChange(i); });
    for (int i = 0; i < c.pages->count(); ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] { m_ui.pages->setCurrentIndex(i); });
    }

    const std::pair<const char*, void (MainWindow::*)()> commands[] = {
        {"actionConnect", &MainWindow::bConnectClick},
        {"actionDatabaseInformation", &MainWindow::bDBInfoClick},
        {"actionRefresh", &MainWindow::bRefreshClick},
        {"actionDisconnect", &MainWindow::disconnectClick},
        {"actionCreate", &MainWindow::bStartClick},
        {"actionApplyDescriptions", &MainWindow::applyDescriptionsClick},
        {"actionSave", &MainWindow::saveCurrentPage},
        {"actionSaveHtml", &MainWindow::bSaveClick},
        {"actionSaveDescriptions", &MainWindow::bSaveDescClick},
        {"actionSaveCode", &MainWindow::bSaveCodeClick},
        {"actionSaveSql", &MainWindow::bSaveSQLClick},
        {"actionCopy", &MainWindow::bCopyClick},
        {"actionUsage", &MainWindow::showUsage},
        {"actionAbout", &MainWindow::showAbout},
    };
    for (QAction* action : c.actions)
        for (const auto& [name, slot] : commands)
            if (action->objectName() == QLatin1String(name))
                connect(action, &QAction::triggered, this, slot);
    connect(c.quit, &QAction::triggered, this, &QWidget::close);
}

bool MainWindow::event(QEvent* event) {
    // Menus clear the status bar with their empty tips; the last report stays instead.
    if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
        return true;
    return QMainWindow::event(event);
}

void MainWindow::connectOnEnter(QLineEdit* field) {
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (m_ui.database->currentText() != m_dbTextOnEntry) {
            m_dbTextOnEntry = m_ui.database->currentText();
            eDBExit();
        }
        bConnectClick();
    });
}

void MainWindow::saveCurrentPage() {
    QWidget* page = m_ui.pages->currentWidget();
    if (page == m_ui.descriptionsPane)
        bSaveDescClick();
    else if (page == m_ui.code)
        bSaveCodeClick();
    else if (page == m_ui.sql)
        bSaveSQLClick();
    else
        bSaveClick();
}

void MainWindow::showUsage() {
    if (m_dialogs.showText)
        m_dialogs.showText(this, QStringLiteral("Velloran: the window"), UsageText());
}

void MainWindow::showAbout() {
    m_dialogs.information(
        this, QStringLiteral("Velloran %1\n\nDocuments Firebird databases from their system "
                             "catalogue.\n\nFirebird client library %2\nQt %3\n\n%4")
                  .arg(QStringLiteral(VELLORAN_VERSION), catalog::ClientLibraryVersion(),
                       QString::fromLatin1(qVersion()), QStringLiteral(VELLORAN_LEGAL_COPYRIGHT)));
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

void MainWindow::LoadSet() {
    // Values not read before a failure keep what the controls show.
    StoredSettings s = CollectSettings(this, m_ui, m_recent);
    const auto apply = [&] {
        m_recent = s.connections;
        ApplySettings(s, this, m_ui);
        m_dbTextOnEntry = s.database;
        moveOlderPassword(s.userName, s.olderPassword);
    };
    try {
        Settings settings;
        settings.LoadSet(s);
        const QString paneFontText = settings.paneFont();
        QFont paneFont;
        if (paneFontText.isEmpty() || !paneFont.fromString(paneFontText)) paneFont = QFont(QString());
        OutputPane::setFontOverride(paneFont);
    } catch (...) {
        apply();
        throw;
    }
    apply();
    recallPassword();
}

// A recent connection picked from the list fills every field it holds.
void MainWindow::pickRecent(int row) {
    const int entry = m_ui.database->itemData(row).toInt();
    if (entry >= 0 && entry < m_recent.size()) FillFromRecent(m_recent.at(entry), m_ui);
    m_dbTextOnEntry = m_ui.database->currentText();
    eDBExit();
}

void MainWindow::moveOlderPassword(const QString& user, const QString& password) {
    if (password.isEmpty()) return;
    // The older file kept one password whatever the database: it is found for any database
    // until a connection keeps its own.
    m_passwords.write(PasswordStore::AnyDatabaseKey(user), password, this, [this](bool kept) {
        if (!kept)
            report(QStringLiteral("The password an older version kept in the settings file was "
                                  "removed from it"));
    });
    try {
        Settings().ForgetPassword();
    } catch (const velloran::Error&) {
        // Like SaveSet: an unsafe or unwritable store is left as it is; the next save retries.
    }
}

// The answer fills the field only when it still shows what the store was asked for.
void MainWindow::recallPassword() {
    const QString user = m_ui.user->text();
    const QString key =
        PasswordStore::Key(m_ui.server->currentText(), m_ui.database->currentText(), user);
    const QString typed = m_ui.password->text();
    const auto fill = [this, key, typed](const QString& password) {
        if (m_ui.password->text() != typed ||
            PasswordStore::Key(m_ui.server->currentText(), m_ui.database->currentText(),
                               m_ui.user->text()) != key)
            return;
        m_ui.password->setText(password);
    };
    m_passwords.read(key, this, [this, user, fill](std::optional<QString> password) {
        if (password) return fill(*password);
        m_passwords.read(PasswordStore::AnyDatabaseKey(user), this,
                         [fill](std::optional<QString> any) {
                             if (any) fill(*any);
                         });
    });
}

void MainWindow::rememberPassword() {
    if (m_ui.password->text().isEmpty()) return;
    m_passwords.write(PasswordStore::Key(m_connected.server, m_connected.database, m_connected.user),
                      m_ui.password->text(), this);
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

void MainWindow::SaveSet() {
    StoredSettings s;
    try {
        s = CollectSettings(this, m_ui, m_recent);
    } catch (const velloran::Error&) {
        return;  // a dialect field that is no number: nothing is kept of this run
    }
    try {
        Settings().SaveSet(s);
    } catch (const SettingsUnsafeError& e) {
        // The values stay in the window; the user is told why they are not kept.
        m_dialogs.warning(this, e.message());
    } catch (const SettingsWriteError&) {
        // A store that cannot be written is skipped without a message; the
        // connection and the lists in the window stay as they are.
    }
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

void MainWindow::waitForRun() {
    if (!m_busy) return;
    QEventLoop loop;
    connect(this, &MainWindow::idle, &loop, &QEventLoop::quit);
    loop.exec();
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

// Save names follow the connected database, or the field before any Connect.
QString MainWindow::proposedName(const QString& extension) const {
    const QString database =
        m_connected.database.isEmpty() ? m_ui.database->currentText() : m_connected.database;
    const QString name = generate::DatabaseFileBase(database) + extension;
    // The dialog opens beside the database when that folder is on this machine.
    const QFileInfo db(database);
    if (!database.isEmpty() && db.isAbsolute() && db.absoluteDir().exists())
        return db.absoluteDir().filePath(name);
    return name;
}

bool MainWindow::saveLines(const QStringList& lines, const QString& path) {
    bool saved = false;
    command([&] {
        session::WriteTextFile(path, lines);
        saved = true;
    });
    if (saved) report(QStringLiteral("Saved: %1").arg(Native(path)));
    return saved;
}

void MainWindow::bSaveClick() {
    if (m_busy || m_ui.html->isEmpty()) return;
    const QString chosen = m_dialogs.saveFile(this, proposedName(QStringLiteral(".html")),
                                              QStringLiteral("HTML (*.htm *.html)"));
    if (chosen.isEmpty()) return;
    if (saveLines(m_ui.html->lines(), WithExtension(chosen, QStringLiteral(".html"))))
        m_ui.html->markSaved();
}

void MainWindow::saveWithDialog(OutputPane* pane, const QString& extension, const QString& filter) {
    if (m_busy || !m_session->isOpen()) return;
    const QString chosen = m_dialogs.saveFile(this, proposedName(extension), filter);
    if (chosen.isEmpty()) return;
    if (pane == m_ui.descriptionsPane && !keepPreviousDescriptions(chosen, pane->lines())) return;
    if (saveLines(pane->lines(), chosen)) pane->markSaved();
}

void MainWindow::bSaveDescClick() {
    if (m_busy || !m_session->isOpen()) return;
    m_ui.editor->flush();
    const QString chosen = m_dialogs.saveFile(this, proposedName(".ini"),
                                              QStringLiteral("Descriptions (*.ini);;All files (*)"));
    if (chosen.isEmpty()) return;
    QStringList lines;
    command([&] { lines = mergedDescriptions(chosen); });
    if (lines.isEmpty() || !keepPreviousDescriptions(chosen, lines)) return;
    if (!saveLines(lines, chosen)) return;
    m_ui.descriptionsPane->markSaved();
    // The file beside the database (or the first one saved) is the one the next Refresh reads.
    if (m_ui.descriptions->currentText().trimmed().isEmpty() ||
        SamePath(chosen, companionDescriptions()))
        m_ui.descriptions->setEditText(chosen);
}

QStringList MainWindow::mergedDescriptions(const QString& path) const {
    descriptions::DescriptionsEdit edit;
    // A file that cannot be read is never replaced: its reason stops the save.
    if (QFileInfo::exists(path))
        edit.file = descriptions::ReadRegularFile(path, descriptions::kMaxDescriptionsFileBytes,
                                                  QStringLiteral("Descriptions file"));
    // Nor is a file of another kind chosen by mistake, which would merge as no section at all.
    if (const QString notText = descriptions::WhyNotIniText(edit.file); !notText.isEmpty())
        throw velloran::Error(QStringLiteral("'%1' is not a descriptions file (%2); it was not "
                                             "replaced. Save the descriptions under another name.")
                                  .arg(Native(path), notText));
    edit.generated = m_createdDescriptions;
    edit.page = m_ui.descriptionsPane->lines();
    edit.checks = m_session->checkStates();
    return descriptions::MergeDescriptions(edit);
}

QString MainWindow::companionDescriptions() const {
    const QString db = m_ui.database->currentText().trimmed();
    return db.isEmpty() ? QString() : WithExtension(db, QStringLiteral(".ini"));
}

void MainWindow::useCompanionDescriptions() {
    const QString ini = companionDescriptions();
    if (m_ui.descriptions->currentText().trimmed().isEmpty() && !ini.isEmpty() &&
        QFileInfo(ini).isFile())
        m_ui.descriptions->setEditText(ini);
}

void MainWindow::bSaveCodeClick() {
    saveWithDialog(m_ui.code, ".pas", QStringLiteral("Pascal units (*.pas);;All files (*)"));
}

void MainWindow::bSaveSQLClick() {
    saveWithDialog(m_ui.sql, ".sql", QStringLiteral("SQL scripts (*.sql);;All files (*)"));
}

// A save keeps what the file held, so only values cleared on the page would go: replacing
// a filled-in file then asks with what, and the previous file stays as NAME.bak.
bool MainWindow::keepPreviousDescriptions(const QString& path, const QStringList& lines) {
    if (!QFileInfo(path).isFile()) return true;
    QFile previous(path);
    if (!previous.open(QIODevice::ReadOnly)) return true;  // the write reports it
    const QByteArray bytes = previous.readAll();
    previous.close();
    descriptions::DescriptionsLoss loss = descriptions::CompareDescriptions(bytes, lines);
    loss.checkMarks = 0;  // the tree's states, as the user set them
    const QString backup = path + QStringLiteral(".bak");
    if (loss.any() && m_dialogs.question &&
        !m_dialogs.question(this, QStringLiteral("'%1' holds %2 that the new descriptions do "
                                                 "not. Replace it? The previous file is kept "
                                                 "as '%3'.")
                                      .arg(Native(path), loss.text(), Native(backup))))
        return false;
    const QString failure = WriteBackupCopy(backup, bytes, previous.permissions());
    if (failure.isEmpty()) return true;
    m_dialogs.error(this, QStringLiteral("Cannot keep the previous descriptions as '%1' "
                                         "(%2); '%3' was not replaced.")
                              .arg(Native(backup), failure, Native(path)));
    return false;
}

void MainWindow::exportClick(const generate::ModelFormat& format) {
    if (m_busy || !m_session->isOpen() || m_session->checkedObjectCount() == 0) return;
    const QFileInfo proposed(proposedName(QString()));
    const QString chosen =
        format.writesFolder()
            ? m_dialogs.chooseFolder(this, proposed.path())
            : m_dialogs.saveFile(this, proposed.dir().filePath(QString::fromUtf8(format.fileName)),
                                 QString::fromUtf8(format.fileFilter));
    if (chosen.isEmpty()) return;
    startRun(
        QStringLiteral("Exporting ..."),
        ExportJob(m_session, &format, runOptions(), chosen),
        [this, chosen](const RunOutcome& outcome) {
            if (outcome.abandoned) dropSession();
            const bool saved = !outcome.cancelled && outcome.failure.isEmpty();
            endRun(outcome.cancelled ? QStringLiteral("Cancelled: nothing was saved") : QString(),
                   outcome.failure);
            if (saved) report(QStringLiteral("Saved: %1").arg(Native(chosen)));
        },
        m_connected.server);
}

void MainWindow::bCopyClick() {
    if (m_busy) return;
    m_ui.preview->copyToClipboard();
}

void MainWindow::bEditCSSClick() {
    editFile(m_ui.css->currentText().trimmed());
}

void MainWindow::bEditDescClick() {
    editFile(m_ui.descriptions->currentText().trimmed());
}

// Hands the file to the desktop's program for its type; a click must never end silently.
void MainWindow::editFile(const QString& path) {
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile())
        return m_dialogs.error(this, QStringLiteral("Cannot edit '%1': the file does not exist.")
                                         .arg(Native(path)));
    if (!m_dialogs.openInEditor(path))
        m_dialogs.error(this, QStringLiteral("Cannot edit '%1': no program is registered for "
                                             "this type of file. Register one in the "
                                             "desktop's settings or open the file yourself.")
                                  .arg(Native(path)));
}

void MainWindow::eDblClick(QComboBox* box) {
    const QString chosen = m_dialogs.openFile(this, FilterForTag(box->property("tag").toInt()));
    if (chosen.isEmpty()) return;
    box->setEditText(Native(QFileInfo(chosen).absoluteFilePath()));
    if (box == m_ui.database) eDBExit();
}

void MainWindow::removeRecent(QComboBox* box, int row) {
    if (row < 0 || row >= box->count()) return;
    if (box == m_ui.database) {
        const int entry = box->itemData(row).toInt();
        if (entry >= 0 && entry < m_recent.size()) m_recent.removeAt(entry);
        ShowRecent(box, m_recent);
    } else {
        const QString text = box->currentText();
        box->removeItem(row);
        box->setEditText(text);
    }
    SaveSet();
}

void MainWindow::eDBExit() {
    const QString db = m_ui.database->currentText();
    if (db.isEmpty()) return m_ui.descriptions->setEditText(QString());
    const QString ini = WithExtension(db, QStringLiteral(".ini"));
    m_ui.descriptions->setEditText(QFileInfo(ini).isFile() ? ini : QString());
    recallPassword();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto key = [event] {
        return event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    };
    // Return on a tree item goes to it in the preview, as a double-click does.
    if (watched == m_ui.tree && (key() == Qt::Key_Return || key() == Qt::Key_Enter)) {
        TreeDblClick();
        return true;
    }
    // The combo box holds the focus of its line edit (its focus proxy) and hands focus
    // events to it by a direct call, so the leaving is watched on the box itself.
    if (watched == m_ui.database) {
        if (event->type() == QEvent::FocusIn) {
            m_dbTextOnEntry = m_ui.database->currentText();
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                   m_ui.database->currentText() != m_dbTextOnEntry) {
            // Only a changed database replaces a descriptions file the user picked by hand.
            m_dbTextOnEntry = m_ui.database->currentText();
            eDBExit();
        }
    }
    for (QComboBox* box : {m_ui.server, m_ui.database, m_ui.css, m_ui.descriptions}) {
        if (watched == box->view() && key() == Qt::Key_Delete) {
            removeRecent(box, box->view()->currentIndex().row());
            return true;
        }
        if (watched == box->lineEdit() && box != m_ui.server &&
            event->type() == QEvent::MouseButtonDblClick) {
            eDblClick(box);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::applyDescriptionsClick() {
    if (m_busy || !m_session->isOpen()) return;
    const QString path = m_ui.descriptions->currentText().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return m_dialogs.error(
            this, path.isEmpty() ? QStringLiteral("No descriptions file is named in Desc. file.")
                                 : QStringLiteral("The descriptions file \"%1\" does not exist.")
                                       .arg(Native(path)));
    // What goes to the database is the file: edits of the page count once saved.
    if (m_ui.descriptionsPane->isEdited() && m_dialogs.question &&
        !m_dialogs.question(this, QStringLiteral("The Descriptions page holds changes that were "
                                                 "not saved; the file is applied without them. "
                                                 "Go on?")))
        return;
    RefreshPlan plan;
    try {
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        return m_dialogs.error(this, e.message());
    }
    plan.descriptionsPath = path;
    auto session = m_session;
    auto changes = std::make_shared<std::vector<session::DescriptionChange>>();
    startRun(
        QStringLiteral("Comparing the descriptions ..."),
        [session, path, changes] { *changes = session::CompareDescriptions(*session, path); },
        [this, session, path, plan, changes](const RunOutcome& outcome) {
            if (outcome.abandoned) dropSession();
            if (outcome.abandoned || outcome.cancelled || !outcome.failure.isEmpty())
                return endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(),
                              outcome.failure);
            if (changes->empty()) {
                endRun(QString(), QString());
                return report(QStringLiteral("Nothing to apply: the catalogue holds every "
                                             "description of the file"));
            }
            m_ui.runStatus->end(QString());
            setBusy(false);
            if (!m_dialogs.confirmChanges || !m_dialogs.confirmChanges(this, *changes, path)) {
                report(QStringLiteral("Descriptions not applied"));
                return emit idle();
            }
            const int count = int(changes->size());
            startRun(
                QStringLiteral("Applying the descriptions ..."),
                [session, path, changes] { session::ApplyDescriptions(*session, *changes, path); },
                [this, plan, count](const RunOutcome& outcome) {
                    const bool applied = outcome.failure.isEmpty() && !outcome.cancelled;
                    if (outcome.abandoned) dropSession();
                    else finishRefresh(plan, applied);
                    endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(),
                           outcome.failure);
                    if (applied && !outcome.abandoned)
                        report(QStringLiteral("Applied %1 description(s) to the database")
                                   .arg(count));
                },
                m_connected.server);
        },
        m_connected.server);
}

}  // namespace velloran::app
