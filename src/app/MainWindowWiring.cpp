// The window's controls wired to its commands, and the fields' own behaviour: Enter connects,
// a double-click picks a file, Delete drops a recent entry, leaving the Database field
// proposes its descriptions file.
#include "app/MainWindow.h"

#include "app/DescriptionsEditor.h"
#include "app/FileNames.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/RunController.h"
#include "app/RunStatus.h"
#include "app/WindowState.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/Formats.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolButton>

namespace velloran::app {

namespace {

// The file dialog's filter of a field that names a file.
QString FilterForTag(int tag) {
    // Any tag other than the CSS and descriptions tags, including none, gets the database filter.
    switch (tag) {
        case kTagCss:
            return QStringLiteral("CSS (*.css)");
        case kTagDescriptions:
            return QStringLiteral("Templates (*.ini)");
        default:
            return QStringLiteral("Interbase/Firebird (*.gdb *.fdb)");
    }
}

}  // namespace

void MainWindow::wire() {
    const WindowControls& c = m_ui;
    // Cancel on the status bar and the runner's progress both pass through the run status.
    connect(c.runStatus, &RunStatus::cancelRequested, this, [this] { cancelRun(); });
    connect(m_run, &RunController::progressed, c.runStatus, &RunStatus::progress);
    connect(c.connect, &QPushButton::clicked, this, [this] { bConnectClick(); });
    connect(c.databaseInfo, &QToolButton::clicked, this, [this] { bDBInfoClick(); });
    connect(c.editCss, &QToolButton::clicked, this, [this] { bEditCSSClick(); });
    connect(c.editDescriptions, &QToolButton::clicked, this, [this] { bEditDescClick(); });
    // Picking from the Database list fills the connection from the recent entry in that row.
    connect(c.database, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { pickRecent(row); });
    // Enter in any of the four connection fields connects; see connectOnEnter.
    for (QLineEdit* field : {c.server->lineEdit(), c.database->lineEdit(), c.user, c.password})
        connectOnEnter(field);
    // Double-clicks on these line edits open a file dialog in eventFilter; the Server field is
    // watched for none.
    for (QComboBox* box : {c.database, c.css, c.descriptions})
        box->lineEdit()->installEventFilter(this);
    // Delete in each drop-down list removes that recent entry.
    for (QComboBox* box : {c.server, c.database, c.css, c.descriptions})
        box->view()->installEventFilter(this);
    // The Database box itself is watched for focus, as the comment in eventFilter explains.
    c.database->installEventFilter(this);
    c.tree->installEventFilter(this);

    connect(c.refresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(c.create, &QPushButton::clicked, this, [this] { bStartClick(); });
    // The i-th menu action is tied to the i-th entry of ModelFormats, so the menu must hold its
    // formats in that order and no more actions than there are formats.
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
    // A row is grey only when the session has a descriptions file, the node has a section name and
    // the file lacks that section.
    c.tree->setUndescribedTest([this](int node) {
        // A run may be reading or replacing the file; the disabled tree shows no grey then.
        if (m_busy) return false;
        const descriptions::DescriptionsFile* file = m_session->descriptionsFile();
        const QString section = m_session->descriptionsSection(node);
        return file && !section.isEmpty() && !file->hasSection(section);
    });

    // The editor writes into the Descriptions page; bSaveDescClick flushes it before saving.
    c.editor->attachPage(c.descriptionsPane);
    connect(c.html->button(), &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(c.descriptionsPane->button(), &QPushButton::clicked, this, [this] { bSaveDescClick(); });
    connect(c.code->button(), &QPushButton::clicked, this, [this] { bSaveCodeClick(); });
    connect(c.sql->button(), &QPushButton::clicked, this, [this] { bSaveSQLClick(); });
    // Every connection the preview made to its copy button is removed, so bCopyClick is the only
    // handler.
    disconnect(c.preview->copyButton(), nullptr, nullptr, nullptr);
    connect(c.preview->copyButton(), &QPushButton::clicked, this, [this] { bCopyClick(); });
    connect(c.pages, &QTabWidget::currentChanged, this, [this](int i) { pcOutChange(i); });
    for (int i = 0; i < c.pages->count(); ++i) {
        // Example: page 0 gets Alt+1 and page 2 gets Alt+3.
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] { m_ui.pages->setCurrentIndex(i); });
    }

    // Menu actions are found by object name; an action whose name is not in this table stays
    // unconnected.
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
    // Every other event, including status tips with text, goes to the base class.
    return QMainWindow::event(event);
}

void MainWindow::connectOnEnter(QLineEdit* field) {
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // A changed Database field first updates the descriptions file and the password, so
        // Connect uses them.
        if (m_ui.database->currentText() != m_dbTextOnEntry) {
            m_dbTextOnEntry = m_ui.database->currentText();
            eDBExit();
        }
        bConnectClick();
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Non-key events give 0, which matches no key tested below.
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
        // The text on entry is kept so that leaving without a change does nothing.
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
    // Delete in a list removes its row; a double-click in a file field other than Server opens the
    // file dialog. Both are consumed.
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
    // Events not handled above go on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::bEditCSSClick() {
    editFile(m_ui.css->currentText().trimmed());
}

void MainWindow::bEditDescClick() {
    editFile(m_ui.descriptions->currentText().trimmed());
}

// Hands the file to the desktop's program for its type; a click must never end silently.
void MainWindow::editFile(const QString& path) {
    // An empty field does nothing.
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile())
        return m_dialogs.error(this, QStringLiteral("Cannot edit '%1': the file does not exist.")
                                         .arg(NativePath(path)));
    if (!m_dialogs.openInEditor(path))
        m_dialogs.error(this, QStringLiteral("Cannot edit '%1': no program is registered for "
                                             "this type of file. Register one in the "
                                             "desktop's settings or open the file yourself.")
                                  .arg(NativePath(path)));
}

void MainWindow::eDblClick(QComboBox* box) {
    // The box's "tag" property chooses the dialog's filter.
    const QString chosen = m_dialogs.openFile(this, FilterForTag(box->property("tag").toInt()));
    if (chosen.isEmpty()) return;
    // The choice is shown as an absolute path in the platform's separators.
    box->setEditText(NativePath(QFileInfo(chosen).absoluteFilePath()));
    // A newly chosen database also updates its descriptions file and its password.
    if (box == m_ui.database) eDBExit();
}

void MainWindow::removeRecent(QComboBox* box, int row) {
    // Rows outside the list, such as -1 with no current row, do nothing.
    if (row < 0 || row >= box->count()) return;
    if (box == m_ui.database) {
        // Database rows carry their index in m_recent as item data, so the entry is removed there
        // and the list is shown again from it.
        const int entry = box->itemData(row).toInt();
        if (entry >= 0 && entry < m_recent.size()) m_recent.removeAt(entry);
        ShowRecent(box, m_recent);
    } else {
        const QString text = box->currentText();
        box->removeItem(row);
        // Removing the row may change the edit text, so the text typed before is put back.
        box->setEditText(text);
    }
    // The shortened lists are written to the settings at once.
    SaveSet();
}

void MainWindow::eDBExit() {
    const QString db = m_ui.database->currentText();
    // An empty Database field also empties the Desc. file field.
    if (db.isEmpty()) return m_ui.descriptions->setEditText(QString());
    const QString ini = WithExtension(db, QStringLiteral(".ini"));
    // The companion .ini replaces whatever the field held when it exists, and clears the field
    // when it does not.
    m_ui.descriptions->setEditText(QFileInfo(ini).isFile() ? ini : QString());
    recallPassword();
}

// A recent connection picked from the list fills every field it holds.
void MainWindow::pickRecent(int row) {
    const int entry = m_ui.database->itemData(row).toInt();
    // An item with no valid entry index changes no field, but the steps below still run.
    if (entry >= 0 && entry < m_recent.size()) FillFromRecent(m_recent.at(entry), m_ui);
    // The new text is recorded so a later focus-out or Enter does not run eDBExit again.
    m_dbTextOnEntry = m_ui.database->currentText();
    eDBExit();
}

}  // namespace velloran::app
