#include "app/MainWindow.h"

#include "app/CssLocation.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/RunController.h"
#include "app/RunStatus.h"
#include "app/Settings.h"
#include "app/WaitCursor.h"
#include "catalog/ClientVersion.h"
#include "catalog/ObjectCatalog.h"
#include "controls/OnOffSwitch.h"
#include "descriptions/DescriptionsLoss.h"
#include "descriptions/Markup.h"
#include "generate/Formats.h"
#include "generate/HtmlFrame.h"
#include "generate/code/InterfaceCode.h"
#include "session/FolderLock.h"
#include "session/ModelFiles.h"
#include "session/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void InitAppResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velloran::app {

// What a Create hands to the window: the four panes' texts as the editors take them
// and the document as the preview loads it, all made on the worker, so that the
// window's thread only passes bytes on.
struct CreatedTexts {
    QByteArray html, descriptions, code, sql;  // lines joined by LF
    PreviewPage::Prepared preview;
};

namespace {

const QStringList kCharsets = {
    "ASCII",   "BIG_5",     "CP943C",    "CYRL",        "DOS437",   "DOS850",  "DOS852",
    "DOS857",  "DOS860",    "DOS861",    "DOS863",      "DOS865",   "DOS866",  "EUCJ_0208",
    "GB_2312", "GBK",       "ISO8859_1", "ISO8859_2",   "KSC_5601", "NEXT",    "NONE",
    "OCTETS",  "SJIS_0208", "TIS620",    "UNICODE_FSS", "UTF8",     "WIN1250", "WIN1251",
    "WIN1252", "WIN1253",   "WIN1254"};

const QString kNothingToDo = QStringLiteral("Nothing to do. No object checked.");

QByteArray JoinUtf8(const QStringList& lines, const char* separator) {
    return lines.join(QLatin1String(separator)).toUtf8();
}

// Tags of the path boxes tell the shared picker which filter to offer.
constexpr int kTagDatabase = 0;
constexpr int kTagCss = 1;
constexpr int kTagDescriptions = 2;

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
QString WithExtension(const QString& path, const QString& extension) {
    const int sep =
        std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')});
    const int dot = path.lastIndexOf('.');
    return (dot > sep ? path.left(dot) : path) + extension;
}

QComboBox* PathBox(QWidget* parent, int tag, const QString& hint) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setProperty("tag", tag);
    box->setToolTip(hint);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// A field's caption; its mnemonic (the letter after &) moves the focus to the field.
QLabel* FieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QIcon PencilIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
}

QIcon InfoIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

QStringList ComboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

void SetComboItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A switch's caption: a click on it toggles the switch, as a check box's text does.
class SwitchLabel : public QLabel {
public:
    SwitchLabel(const QString& text, controls::TCustomOnOffSwitch* target, QWidget* parent)
        : QLabel(text, parent), m_target(target) {
        setBuddy(target);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_target->setFocus(Qt::MouseFocusReason);
            m_target->setChecked(!m_target->checked());
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    controls::TCustomOnOffSwitch* m_target;
};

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

// Appends the trimmed text of a path box to its list when new (case-insensitive).
void AddToRecent(QComboBox* box) {
    QStringList items = ComboItems(box);
    const int before = items.size();
    AppendRecent(items, box->currentText());
    if (items.size() != before) {
        const QString text = box->currentText();
        box->addItem(items.last());
        box->setEditText(text);
    }
}

// Objects are the children of the groups (a package's routines go with their package).
int ObjectCount(const catalog::ObjectTree& tree, bool checkedOnly) {
    int count = 0;
    for (const int group : tree.groups())
        for (const int child : tree.node(group).children)
            if (!checkedOnly || tree.node(child).state == catalog::kChecked) ++count;
    return count;
}

}  // namespace

Dialogs Dialogs::standard() {
    Dialogs d;
    d.error = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QApplication::applicationName(), text);
    };
    d.showText = [](QWidget* parent, const QString& title, const QString& markdown) {
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* browser = new QTextBrowser(&dialog);
        browser->setMarkdown(markdown);
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.resize(640, 560);
        dialog.exec();
    };
    d.warning = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QApplication::applicationName(), text);
    };
    d.information = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QApplication::applicationName(), text);
    };
    d.question = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, QApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    d.saveFile = [](QWidget* parent, const QString& proposed, const QString& filter) {
        // The dialog asks before overwriting an existing file.
        return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
    };
    d.openFile = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    d.chooseFolder = [](QWidget* parent, const QString& proposed) {
        return QFileDialog::getExistingDirectory(parent, QString(), proposed);
    };
    d.openInEditor = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return d;
}

MainWindow::MainWindow(Dialogs dialogs, QWidget* parent)
    : QMainWindow(parent),
      m_dialogs(std::move(dialogs)),
      m_passwords(QCoreApplication::applicationName()) {
    InitAppResources();
    m_run = new RunController(this);
    buildLayout();
    FormCreate();
}

MainWindow::~MainWindow() {
    // The worker uses the session, which goes before the controller would.
    m_run->stopAndWait();
}

void MainWindow::FormCreate() {
    m_pcOut->setCurrentIndex(0);
    try {
        try {
            LoadSet();
        } catch (const SettingsUnsafeError& e) {
            m_dialogs.warning(this, e.message());  // the window starts with its own values
        }
        setUpCss();
    } catch (const velloran::Error& e) {
        m_dialogs.error(this, e.message());
    }
}

void MainWindow::buildLayout() {
    setWindowTitle(QStringLiteral("Velloran for Interbase/Firebird"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolPanel());
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->addWidget(buildLeftPanel());
    splitter->addWidget(buildOutputPages());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({291, 1016 - 291});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    buildMenus();

    // Reports take the left of the status bar; the copyright keeps its own section.
    auto* legal = new QLabel(QStringLiteral(VELLORAN_LEGAL_COPYRIGHT), this);
    m_runStatus = new RunStatus(this);
    statusBar()->addPermanentWidget(m_runStatus);
    statusBar()->addPermanentWidget(legal);
    connect(m_runStatus, &RunStatus::cancelRequested, this, [this] { cancelRun(); });
    connect(m_run, &RunController::progressed, m_runStatus, &RunStatus::progress);

    resize(1016, 680 + statusBar()->sizeHint().height());
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* MainWindow::buildToolPanel() {
    auto* panel = new QWidget(this);
    panel->setFixedHeight(124);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);

    auto* icon = new QLabel(panel);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/velloran.svg"))
                        .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignLeft);

    m_eServer = PathBox(panel, -1, QString());
    m_eServer->setEditText(QStringLiteral("localhost"));
    m_eDB = PathBox(panel, kTagDatabase, QStringLiteral("Double-click to browse for file"));
    m_bDBInfo = new QToolButton(panel);
    m_bDBInfo->setIcon(InfoIcon());
    m_bDBInfo->setToolTip(QStringLiteral("Database Information"));
    m_bConnect = new QPushButton(QStringLiteral("Co&nnect"), panel);
    m_bConnect->setToolTip(QStringLiteral("Establishes connection to specified database."));
    grid->addWidget(FieldLabel(QStringLiteral("&Server:"), m_eServer, panel), 0, 1);
    grid->addWidget(m_eServer, 0, 2);
    grid->addWidget(FieldLabel(QStringLiteral("&Database:"), m_eDB, panel), 0, 3);
    grid->addWidget(m_eDB, 0, 4, 1, 3);
    grid->addWidget(m_bDBInfo, 0, 7);
    grid->addWidget(m_bConnect, 0, 9, Qt::AlignRight);

    m_eUser = new QLineEdit(QStringLiteral("SYSDBA"), panel);
    m_ePwd = new QLineEdit(catalog::DefaultPassword(), panel);
    m_ePwd->setEchoMode(QLineEdit::Password);
    m_cbDialect = new QComboBox(panel);
    m_cbDialect->addItems({QStringLiteral("1"), QStringLiteral("3")});
    m_cbCharset = new QComboBox(panel);
    m_cbCharset->addItems(kCharsets);
    m_cbCharset->setMaxVisibleItems(35);
    m_cbCharset->setCurrentText(QStringLiteral("WIN1250"));
    grid->addWidget(FieldLabel(QStringLiteral("&Username:"), m_eUser, panel), 1, 1);
    grid->addWidget(m_eUser, 1, 2);
    grid->addWidget(FieldLabel(QStringLiteral("&Password:"), m_ePwd, panel), 1, 3);
    grid->addWidget(m_ePwd, 1, 4);
    grid->addWidget(FieldLabel(QStringLiteral("Dia&lect:"), m_cbDialect, panel), 1, 5);
    grid->addWidget(m_cbDialect, 1, 6);
    grid->addWidget(FieldLabel(QStringLiteral("Ch&arset:"), m_cbCharset, panel), 1, 7);
    grid->addWidget(m_cbCharset, 1, 8);

    grid->addWidget(Line(panel), 2, 0, 1, 10);
    m_eCSS = PathBox(panel, kTagCss,
                     QStringLiteral("File containing CSS specifications (colors, fonts etc.) \n"
                                    "for HTML documentation creation.\n"
                                    "Double-click to browse for file."));
    m_bEditCSS = new QToolButton(panel);
    m_bEditCSS->setIcon(PencilIcon());
    m_bEditCSS->setToolTip(QStringLiteral("Edit CSS file"));
    m_eTemp = PathBox(panel, kTagDescriptions,
                      QStringLiteral("File containing objects and their fields/arguments "
                                     "descriptions \nused for structure documentation "
                                     "creation.\nDouble-click to browse for file."));
    m_bEditDesc = new QToolButton(panel);
    m_bEditDesc->setIcon(PencilIcon());
    m_bEditDesc->setToolTip(QStringLiteral("Edit Description file"));
    // The two path fields share what the window grows by, as Database and Password do above.
    auto* paths = new QHBoxLayout();
    paths->addWidget(m_eCSS, 1);
    paths->addWidget(m_bEditCSS);
    paths->addSpacing(12);
    paths->addWidget(FieldLabel(QStringLiteral("Desc. f&ile:"), m_eTemp, panel));
    paths->addWidget(m_eTemp, 1);
    paths->addWidget(m_bEditDesc);
    grid->addWidget(FieldLabel(QStringLiteral("&CSS file:"), m_eCSS, panel), 3, 1);
    grid->addLayout(paths, 3, 2, 1, 8);

    grid->addWidget(Line(panel), 4, 0, 1, 10);
    auto* switches = new QHBoxLayout();
    const QString domHint = QStringLiteral(
        "Includes domain names into table documentation (only if any domain is defined)");
    const QString idxHint =
        QStringLiteral("Includes indices, foreign keys and checks into table documentation");
    auto makeSwitch = [&](const QString& caption, const QString& hint) {
        auto* sw = new controls::TRoundOnOffSwitch(panel);
        auto* label = new SwitchLabel(caption, sw, panel);
        label->setToolTip(hint);
        label->setCursor(Qt::PointingHandCursor);
        sw->setFixedSize(50, 20);
        sw->setToolTip(hint);
        sw->setCursor(Qt::PointingHandCursor);
        switches->addWidget(label);
        switches->addSpacing(4);
        switches->addWidget(sw);
        switches->addSpacing(24);
        return sw;
    };
    m_cbxDom = makeSwitch(QStringLiteral("Include D&omains in Tables"), domHint);
    m_cbxIdx = makeSwitch(QStringLiteral("Include Indices in Ta&bles"), idxHint);
    m_cbxSrc = makeSwitch(QStringLiteral("Include Sou&rces in Tables"),
                          QStringLiteral("Includes triggers into table and SQL source into view "
                                         "documentation"));
    switches->addStretch(1);
    grid->addLayout(switches, 5, 1, 1, 9);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 2);

    for (QWidget* w : std::initializer_list<QWidget*>{m_bDBInfo, m_bConnect, m_bEditCSS,
                                                      m_bEditDesc, m_cbDialect, m_cbCharset})
        w->setCursor(Qt::PointingHandCursor);

    connect(m_bConnect, &QPushButton::clicked, this, [this] { bConnectClick(); });
    connect(m_bDBInfo, &QToolButton::clicked, this, [this] { bDBInfoClick(); });
    connect(m_bEditCSS, &QToolButton::clicked, this, [this] { bEditCSSClick(); });
    connect(m_bEditDesc, &QToolButton::clicked, this, [this] { bEditDescClick(); });
    connect(m_eDB, QOverload<int>::of(&QComboBox::activated), this, [this] { eDBExit(); });
    for (QLineEdit* field : {m_eServer->lineEdit(), m_eDB->lineEdit(), m_eUser, m_ePwd})
        connectOnEnter(field);
    for (QComboBox* box : {m_eDB, m_eCSS, m_eTemp}) box->lineEdit()->installEventFilter(this);
    for (QComboBox* box : {m_eServer, m_eDB, m_eCSS, m_eTemp})
        box->view()->installEventFilter(this);
    m_eDB->installEventFilter(this);
    return panel;
}

QWidget* MainWindow::buildLeftPanel() {
    auto* panel = new QWidget(this);
    panel->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* header = new QLabel(QStringLiteral(" Database Objects"), panel);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    m_treeView = new ObjectTreeView(panel);
    layout->addWidget(m_treeView, 1);
    m_pDesc = new QLabel(panel);
    m_pDesc->setTextFormat(Qt::PlainText);
    m_pDesc->setMinimumHeight(23);
    m_pDesc->setFrameShape(QFrame::Panel);
    m_pDesc->setFrameShadow(QFrame::Sunken);
    m_pDesc->setToolTip(QStringLiteral("Object description (taken from template)"));
    layout->addWidget(m_pDesc);

    auto* strip = new QHBoxLayout();
    m_bRefresh = new QPushButton(QStringLiteral("Refresh"), panel);
    m_bRefresh->setToolTip(QStringLiteral("Refresh data"));
    m_bStart = new QPushButton(QStringLiteral("Create"), panel);
    m_bStart->setToolTip(QStringLiteral(
        "Creates HTML structure documentation for selected objects. \nIt can be copied and "
        "pasted e.g. to Microsoft Word.\nDescriptions for selected objects are created as "
        "well."));
    m_bRefresh->setCursor(Qt::PointingHandCursor);
    m_bStart->setCursor(Qt::PointingHandCursor);
    strip->addWidget(m_bRefresh);
    strip->addStretch(1);
    strip->addWidget(buildModelExportButton(panel));
    strip->addWidget(m_bStart);
    layout->addLayout(strip);

    connect(m_bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(m_bStart, &QPushButton::clicked, this, [this] { bStartClick(); });
    connect(m_treeView, &ObjectTreeView::toggleRequested, this, [this](int n) { toggleNode(n); });
    connect(m_treeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeChange(item); });
    connect(m_treeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDblClick(); });
    m_treeView->setUndescribedTest([this](int node) {
        // A run may be reading or replacing the file; the disabled tree shows no grey then.
        if (m_busy) return false;
        const descriptions::DescriptionsFile* file = m_session.descriptionsFile();
        const QString section = m_session.descriptionsSection(node);
        return file && !section.isEmpty() && !file->hasSection(section);
    });
    return panel;
}

QWidget* MainWindow::buildOutputPages() {
    m_pcOut = new QTabWidget(this);
    m_pcOut->tabBar()->setCursor(Qt::PointingHandCursor);
    // Every page caption stays whole: the window's minimum width takes them all.
    m_pcOut->tabBar()->setUsesScrollButtons(false);
    m_pcOut->tabBar()->setElideMode(Qt::ElideNone);
    m_memo = new OutputPane(OutputPane::Kind::Html, QStringLiteral("Save..."),
                            QStringLiteral("Saves HTML source code to file."), m_pcOut);
    m_preview = new PreviewPage(m_pcOut);
    m_template = new OutputPane(OutputPane::Kind::Ini, QStringLiteral("Save..."),
                                QStringLiteral("Saves descriptions to file."), m_pcOut);
    m_code = new OutputPane(OutputPane::Kind::Pascal, QStringLiteral("Save..."),
                            QStringLiteral("Saves code to file."), m_pcOut);
    m_sql = new OutputPane(OutputPane::Kind::Sql, QStringLiteral("Save..."),
                           QStringLiteral("Saves SQL to file."), m_pcOut);
    m_pcOut->addTab(m_memo, QStringLiteral(" Source "));
    m_pcOut->addTab(m_preview, QStringLiteral(" Preview "));
    m_pcOut->addTab(m_template, QStringLiteral(" Descriptions "));
    m_pcOut->addTab(m_code, QStringLiteral(" Code "));
    m_pcOut->addTab(m_sql, QStringLiteral(" SQL "));

    connect(m_memo->button(), &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(m_template->button(), &QPushButton::clicked, this, [this] { bSaveDescClick(); });
    connect(m_code->button(), &QPushButton::clicked, this, [this] { bSaveCodeClick(); });
    connect(m_sql->button(), &QPushButton::clicked, this, [this] { bSaveSQLClick(); });
    disconnect(m_preview->copyButton(), nullptr, nullptr, nullptr);
    connect(m_preview->copyButton(), &QPushButton::clicked, this, [this] { bCopyClick(); });
    connect(m_pcOut, &QTabWidget::currentChanged, this, [this](int i) { pcOutChange(i); });
    return m_pcOut;
}

void MainWindow::buildMenus() {
    auto add = [this](QMenu* menu, const char* name, const QString& text,
                      const QList<QKeySequence>& keys, void (MainWindow::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, "actionConnect", QStringLiteral("&Connect"), {}, &MainWindow::bConnectClick);
    add(file, "actionDatabaseInformation", QStringLiteral("Database &Information"), {},
        &MainWindow::bDBInfoClick);
    add(file, "actionRefresh", QStringLiteral("&Refresh"), {QKeySequence(Qt::Key_F5)},
        &MainWindow::bRefreshClick);
    add(file, "actionCreate", QStringLiteral("Cr&eate"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        &MainWindow::bStartClick);
    file->addSeparator();
    add(file, "actionSave", QStringLiteral("&Save Page..."), {QKeySequence(Qt::CTRL | Qt::Key_S)},
        &MainWindow::saveCurrentPage);
    add(file, "actionSaveHtml", QStringLiteral("Save &HTML..."), {}, &MainWindow::bSaveClick);
    add(file, "actionSaveDescriptions", QStringLiteral("Save &Descriptions..."), {},
        &MainWindow::bSaveDescClick);
    add(file, "actionSaveCode", QStringLiteral("Save C&ode..."), {}, &MainWindow::bSaveCodeClick);
    add(file, "actionSaveSql", QStringLiteral("Save S&QL..."), {}, &MainWindow::bSaveSQLClick);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("actionQuit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, "actionCopy", QStringLiteral("&Copy to Clipboard"), {}, &MainWindow::bCopyClick);
    // The commands of File and Edit wait for a run; Quit and Help stay at hand.
    for (const QMenu* menu : {file, edit}) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action != quit) m_runActions << action;
        }
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "actionUsage", QStringLiteral("&Usage"), {QKeySequence(Qt::Key_F1)},
        &MainWindow::showUsage);
    add(help, "actionAbout", QStringLiteral("&About Velloran"), {}, &MainWindow::showAbout)
        ->setMenuRole(QAction::AboutRole);
}

bool MainWindow::event(QEvent* event) {
    // Menus clear the status bar with their empty tips; the last report stays instead.
    if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
        return true;
    return QMainWindow::event(event);
}

void MainWindow::connectOnEnter(QLineEdit* field) {
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (m_eDB->currentText() != m_dbTextOnEntry) {
            m_dbTextOnEntry = m_eDB->currentText();
            eDBExit();
        }
        bConnectClick();
    });
}

void MainWindow::saveCurrentPage() {
    QWidget* page = m_pcOut->currentWidget();
    if (page == m_template)
        bSaveDescClick();
    else if (page == m_code)
        bSaveCodeClick();
    else if (page == m_sql)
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
    StoredSettings s;
    s.userName = m_eUser->text();
    s.charset = m_cbCharset->currentText();
    s.dialect = m_cbDialect->currentText().toInt();
    auto apply = [&] {
        m_eUser->setText(s.userName);
        if (!s.olderPassword.isEmpty()) m_ePwd->setText(s.olderPassword);
        m_cbCharset->setCurrentIndex(m_cbCharset->findText(s.charset, Qt::MatchFixedString));
        m_cbDialect->setCurrentIndex(m_cbDialect->findText(QString::number(s.dialect)));
        SetComboItems(m_eServer, ComboItems(m_eServer) + s.servers);
        SetComboItems(m_eDB, ComboItems(m_eDB) + s.databases);
        SetComboItems(m_eCSS, ComboItems(m_eCSS) + s.cssFiles);
        SetComboItems(m_eTemp, ComboItems(m_eTemp) + s.templates);
    };
    try {
        Settings().LoadSet(s);
    } catch (...) {
        apply();
        moveOlderPassword(s.userName, s.olderPassword);
        throw;
    }
    apply();
    moveOlderPassword(s.userName, s.olderPassword);
}

void MainWindow::moveOlderPassword(const QString& user, const QString& password) {
    if (password.isEmpty()) return;
    // The older file kept one password whatever the database: it is found for any database
    // until a connection keeps its own.
    if (!m_passwords.write(PasswordStore::AnyDatabaseKey(user), password))
        report(
            QStringLiteral("The password an older version kept in the settings file was "
                           "removed from it"));
    try {
        Settings().ForgetPassword();
    } catch (const velloran::Error&) {
        // Like SaveSet: an unsafe or unwritable store is left as it is; the next save retries.
    }
}

void MainWindow::recallPassword() {
    const QString user = m_eUser->text();
    std::optional<QString> password =
        m_passwords.read(PasswordStore::Key(m_eServer->currentText(), m_eDB->currentText(), user));
    if (!password) password = m_passwords.read(PasswordStore::AnyDatabaseKey(user));
    if (password) m_ePwd->setText(*password);
}

void MainWindow::rememberPassword() {
    if (m_ePwd->text().isEmpty()) return;
    m_passwords.write(
        PasswordStore::Key(m_eServer->currentText(), m_eDB->currentText(), m_eUser->text()),
        m_ePwd->text());
}

void MainWindow::report(const QString& text) {
    QString shown = text;
    if (!m_passwords.reachable() && !m_toldNoStore) {
        m_toldNoStore = true;
        shown += QStringLiteral(
            "; passwords are not remembered: no secret store (Secret Service) "
            "answers");
    }
    statusBar()->showMessage(shown);
}

void MainWindow::SaveSet() {
    StoredSettings s;
    s.charset = m_cbCharset->currentText();
    s.userName = m_eUser->text();
    s.dialect = catalog::DialectFromText(m_cbDialect->currentText());
    s.servers = ComboItems(m_eServer);
    s.databases = ComboItems(m_eDB);
    s.cssFiles = ComboItems(m_eCSS);
    s.templates = ComboItems(m_eTemp);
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

static QString ProgramCssPath() {
    return app::DefaultCssPath(QCoreApplication::applicationFilePath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

void MainWindow::setUpCss() {
    const QString path = ProgramCssPath();
    m_eCSS->setEditText(path);
    AddToRecent(m_eCSS);
    m_css = path;
    generate::ReadCssLines(m_css, m_cssLines);
    if (m_cssLines.isEmpty()) {
        m_cssLines = generate::DefaultCssLines();
        // One line each, every line ended by CR LF.
        session::WriteTextFile(m_css, m_cssLines + QStringList{QString()});
    }
}

void MainWindow::clearPanes() {
    ++m_paneFills;  // a fill under way stops
    m_memo->clear();
    m_template->clear();
    m_code->clear();
    m_sql->clear();
}

void MainWindow::checkDatabaseField() const {
    if (m_eDB->currentText().trimmed().isEmpty())
        throw velloran::Error(QStringLiteral(
            "Enter a database file (or pick one with a double-click on the Database field), "
            "then connect."));
}

bool MainWindow::confirmDiscard() {
    QStringList edited;
    for (OutputPane* pane : {m_memo, m_template, m_code, m_sql})
        if (pane->isEdited()) edited << m_pcOut->tabText(m_pcOut->indexOf(pane)).trimmed();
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
        const int page = m_pcOut->currentIndex();
        if (page == 1) return;
        const QPointer<QWidget> focus = QApplication::focusWidget();
        showPage(1);
        showPage(page);
        if (focus) focus->setFocus();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::bConnectClick() {
    if (m_busy || !confirmDiscard()) return;
    RefreshPlan plan;
    catalog::ConnectionParams params;
    try {
        checkDatabaseField();
        params = connectionParams();
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        m_dialogs.error(this, e.message());
        return;
    }
    clearPanes();
    showPage(0);
    startRun(
        QStringLiteral("Connecting ..."), false, [this, params] { m_session.connect(params); },
        [this, plan](const RunOutcome& connected) {
            if (!connected.failure.isEmpty()) return endRun(QString(), connected.failure);
            try {
                for (QComboBox* box : {m_eServer, m_eDB, m_eCSS, m_eTemp}) AddToRecent(box);
                SaveSet();
            } catch (const std::exception& e) {
                m_session.close();
                const auto* error = dynamic_cast<const velloran::Error*>(&e);
                return endRun(QString(),
                              error ? error->message() : QString::fromLocal8Bit(e.what()));
            }
            startRun(
                QStringLiteral("Reading the catalogue ..."), false,
                [this, plan] { m_session.refresh(plan.descriptionsPath); },
                [this, plan](const RunOutcome& listed) {
                    finishRefresh(plan, listed.failure.isEmpty());
                    if (!listed.failure.isEmpty()) m_session.close();
                    endRun(QString(), listed.failure);
                    if (listed.failure.isEmpty()) reportConnected();
                });
        });
}

// After a Connect's listing: the password is remembered and the status bar says what
// was found.
void MainWindow::reportConnected() {
    command([this] {
        rememberPassword();
        QString text =
            QStringLiteral("Connected: %1 objects").arg(ObjectCount(m_session.tree(), false));
        // A dialect other than the database's changes how its SQL reads: say so once.
        const int own = catalog::ReadDatabaseInfo(m_session.connection()).dialect;
        const int chosen = catalog::DialectFromText(m_cbDialect->currentText());
        if (own > 0 && own != chosen)
            text += QStringLiteral("; warning: dialect %1 differs from the database's dialect %2")
                        .arg(chosen)
                        .arg(own);
        report(text);
    });
}

void MainWindow::openDatabase(const QString& argument, bool createAll) {
    if (m_busy) return;
    const QString text = argument.trimmed();
    static const QRegularExpression kRemote(QStringLiteral("^([^/\\\\:]{2,}):(.+)$"));
    const QRegularExpressionMatch remote = kRemote.match(text);
    if (!QFileInfo::exists(text) && remote.hasMatch()) {
        m_eServer->setEditText(remote.captured(1));
        m_eDB->setEditText(remote.captured(2));
    } else {
        // A plain path is opened by the embedded engine, which needs no server.
        m_eServer->setEditText(QString());
        m_eDB->setEditText(text.isEmpty() ? text : QFileInfo(text).absoluteFilePath());
    }
    eDBExit();
    m_dbTextOnEntry = m_eDB->currentText();
    if (!adoptDatabaseDialect()) return;
    bConnectClick();
    // Create needs the listing that the connection's run ends with.
    waitForRun();
    if (!createAll || !m_session.isOpen()) return;
    m_session.selectAll();
    m_treeView->refreshStates(m_session.tree());
    bStartClick();
}

bool MainWindow::adoptDatabaseDialect() {
    bool read = false;
    command([this, &read] {
        checkDatabaseField();
        catalog::FirebirdConnection& db = m_session.connection();
        if (db.isOpen()) db.detach();
        db.attach(connectionParams());
        struct DetachAfter {
            catalog::FirebirdConnection& db;
            ~DetachAfter() { db.detach(); }
        } detachAfter{db};
        const int dialect = catalog::ReadDatabaseInfo(db).dialect;
        const int index = m_cbDialect->findText(QString::number(dialect));
        if (index >= 0) m_cbDialect->setCurrentIndex(index);
        read = true;
    });
    return read;
}

catalog::ConnectionParams MainWindow::connectionParams() const {
    const uint8_t dialect = catalog::DialectFromText(m_cbDialect->currentText());
    return catalog::SetConnectionParams(
        catalog::DatabaseString(m_eServer->currentText(), m_eDB->currentText()), m_eUser->text(),
        dialect, m_cbCharset->currentText(), m_ePwd->text());
}

void MainWindow::bDBInfoClick() {
    if (m_busy) return;
    if (m_eDB->currentText().isEmpty()) return;
    command([this] {
        catalog::FirebirdConnection& db = m_session.connection();
        const bool wasOpen = db.isOpen();
        // Without a connection the information is read through a short one.
        if (!wasOpen) db.attach(connectionParams());
        struct CloseAfter {
            catalog::FirebirdConnection& db;
            bool close;
            ~CloseAfter() {
                if (close) db.detach();
            }
        } closeAfter{db, !wasOpen};
        const QString text = catalog::FormatDatabaseInfo(catalog::ReadDatabaseInfo(db));
        QApplication::restoreOverrideCursor();
        m_dialogs.information(this, text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

MainWindow::RefreshPlan MainWindow::prepareRefresh() {
    m_css = m_eCSS->currentText();
    if (!QFileInfo::exists(m_css)) m_css = ProgramCssPath();
    generate::ReadCssLines(m_css, m_cssLines);

    // A missing file means none; one that exists but cannot be read fails the refresh.
    RefreshPlan plan;
    plan.descriptionsPath = m_eTemp->currentText();
    plan.hadSelection = m_treeView->currentItem() != nullptr;
    if (plan.hadSelection) plan.selected = m_treeView->currentItem()->text(0);
    return plan;
}

// The tree shows what the session holds, also after a failed listing; the selection
// comes back after a complete one.
void MainWindow::finishRefresh(const RefreshPlan& plan, bool listed) {
    m_treeView->rebuild(m_session.tree());
    if (listed && plan.hadSelection) {
        const int node = m_session.tree().FindGroupNode(plan.selected, false);
        QTreeWidgetItem* item = m_treeView->itemForNode(node);
        m_treeView->setCurrentItem(item);
        if (item) m_treeView->scrollToItem(item);
    }
}

void MainWindow::RefreshObjects() {
    const RefreshPlan plan = prepareRefresh();
    try {
        m_session.refresh(plan.descriptionsPath);
    } catch (...) {
        finishRefresh(plan, false);
        throw;
    }
    finishRefresh(plan, true);
}

void MainWindow::bRefreshClick() {
    if (!m_session.isOpen() || m_busy) return;
    RefreshPlan plan;
    try {
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        m_dialogs.error(this, e.message());
        return;
    }
    startRun(
        QStringLiteral("Reading the catalogue ..."), false,
        [this, plan] { m_session.refresh(plan.descriptionsPath); },
        [this, plan](const RunOutcome& outcome) {
            finishRefresh(plan, outcome.failure.isEmpty());
            if (outcome.failure.isEmpty()) m_treeView->setFocus();
            endRun(QString(), outcome.failure);
        });
}

void MainWindow::bStartClick() {
    if (m_busy || !confirmDiscard()) return;
    clearPanes();
    m_preview->clearPage();
    if (m_session.tree().nodeCount() <= 3) return;
    if (m_session.tree().checkedCount() == 0) {
        m_dialogs.warning(this, kNothingToDo);
        return;
    }
    showPage(0);
    m_preview->showLoading();
    try {
        if (QFileInfo::exists(m_css)) generate::ReadCssLines(m_css, m_cssLines);
    } catch (const velloran::Error& e) {
        m_preview->clearPage();
        m_dialogs.error(this, e.message());
        return;
    }
    m_createClock.start();
    const generate::RunOptions options = runOptions();
    const QStringList names = generate::CheckedObjectNames(m_session.tree());
    auto texts = std::make_shared<CreatedTexts>();
    startRun(
        QStringLiteral("Documenting ..."), true,
        [this, options, names, texts] {
            generate::MemorySink out;
            // The panes keep everything written before a failure or a Cancel.
            const auto keepPanes = [&out, &texts] {
                const generate::Outputs& lines = out.lines();
                texts->html = JoinUtf8(lines.html, "\n");
                texts->descriptions = JoinUtf8(lines.descriptions, "\n");
                texts->code = JoinUtf8(lines.code, "\n");
                texts->sql = JoinUtf8(lines.sql, "\n");
            };
            try {
                m_run->report(0, names.size(), names.value(0));
                m_session.document(options, out, [this, &names](int done, int total) {
                    // Between objects: the place where a Cancel takes effect.
                    m_run->checkpoint();
                    m_run->report(done, total, names.value(done));
                });
            } catch (...) {
                keepPanes();
                throw;
            }
            keepPanes();
            texts->preview = PreviewPage::prepare(out.lines().html);
        },
        [this, texts](const RunOutcome& outcome) { finishCreate(texts, outcome); });
}

void MainWindow::finishCreate(const std::shared_ptr<const CreatedTexts>& texts,
                              const RunOutcome& outcome) {
    emit runFinished();
    const bool succeeded = !outcome.cancelled && outcome.failure.isEmpty();
    // The engine reads and shows the document while the panes fill: the Preview page
    // comes up at once, with the document's beginning as soon as it is in.
    if (succeeded) {
        m_preview->startPreview(texts->preview);
        showPage(1);
    }
    m_runStatus->begin(QStringLiteral("Filling the panes ..."), false);
    auto finish = [this, outcome, succeeded] {
        if (succeeded) {
            m_memo->updateStatus();
            m_template->updateStatus();
            m_runStatus->begin(QStringLiteral("Loading preview ..."), false);
            // The run ends once the document shows; a long one goes on filling in.
            m_preview->waitForFirstScreen();
        } else {
            m_preview->clearPage();
        }
        if (QTreeWidgetItem* item = m_treeView->currentItem())
            m_preview->ScrollToAnchor(item->text(0));
        endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(), outcome.failure);
        if (succeeded)
            report(QStringLiteral("Created: %1 objects in %2 s")
                       .arg(ObjectCount(m_session.tree(), true))
                       .arg(static_cast<double>(m_createClock.elapsed()) / 1000.0, 0, 'f', 1));
    };
    // The panes begin on the next turn: bringing up the Preview page took this one.
    QTimer::singleShot(0, this, [this, texts, finish] { fillPanes(texts, finish); });
}

namespace {

// Fills the panes one after the other: steps of all four in one turn of the event loop
// would hold the window four times as long. Each pane's "filled" starts the next; the
// connection keeps the fill alive. A fill that cleared panes stopped is not wanted any more.
struct PaneFill : std::enable_shared_from_this<PaneFill> {
    QObject* context = nullptr;
    std::function<bool()> wanted;
    std::vector<std::pair<OutputPane*, QByteArray>> panes;
    size_t next = 0;
    std::function<void()> then;
    QMetaObject::Connection connection;

    void advance() {
        const std::shared_ptr<PaneFill> self = shared_from_this();
        QObject::disconnect(connection);
        if (!wanted()) return;
        if (next == panes.size()) {
            then();
            return;
        }
        OutputPane* pane = panes[next].first;
        const QByteArray text = panes[next].second;
        ++next;
        connection =
            QObject::connect(pane, &OutputPane::filled, context, [self] { self->advance(); });
        pane->fillInSteps(text);
    }
};

}  // namespace

void MainWindow::fillPanes(const std::shared_ptr<const CreatedTexts>& texts,
                           std::function<void()> then) {
    auto fill = std::make_shared<PaneFill>();
    fill->context = this;
    const int number = ++m_paneFills;
    fill->wanted = [this, number] { return m_paneFills == number; };
    fill->panes = {{m_memo, texts->html},
                   {m_template, texts->descriptions},
                   {m_code, texts->code},
                   {m_sql, texts->sql}};
    fill->then = std::move(then);
    fill->advance();
}

void MainWindow::startRun(const QString& text, bool cancellable, std::function<void()> job,
                          std::function<void(const RunOutcome&)> done) {
    setBusy(true);
    m_runStatus->begin(text, cancellable);
    m_run->start(std::move(job), std::move(done));
}

void MainWindow::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_bConnect, m_bRefresh, m_bStart, m_bDBInfo, m_bExport, m_treeView, m_memo->button(),
             m_template->button(), m_code->button(), m_sql->button(), m_preview->copyButton()})
        control->setEnabled(!busy);
    for (QAction* action : std::as_const(m_runActions)) action->setEnabled(!busy);
}

void MainWindow::endRun(const QString& status, const QString& failure) {
    m_runStatus->end(status);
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
    if (m_run->isRunning()) m_run->cancel();
}

generate::RunOptions MainWindow::runOptions() const {
    generate::RunOptions options;
    options.includeDomains = m_cbxDom->checked();
    options.includeIndices = m_cbxIdx->checked();
    options.includeSources = m_cbxSrc->checked();
    options.databaseField = m_eDB->currentText();
    options.cssLines = m_cssLines;
    return options;
}

void MainWindow::setPanes(const generate::Outputs& out) {
    m_memo->setLines(out.html);
    m_template->setLines(out.descriptions);
    m_code->setLines(out.code);
    m_sql->setLines(out.sql);
}

void MainWindow::toggleNode(int node) {
    m_session.toggle(node);
    m_treeView->refreshStates(m_session.tree());
}

void MainWindow::TreeChange(QTreeWidgetItem* item) {
    if (!item) return;
    const QString d = m_session.objectDescription(ObjectTreeView::nodeId(item));
    // Shown as text; the hint keeps the markup as written in the file.
    QString text = descriptions::DescriptionText(d);
    text.replace(QLatin1Char('\n'), QStringLiteral("\n "));
    m_pDesc->setText(QStringLiteral(" ") + text);
    m_pDesc->setToolTip(d);
}

void MainWindow::TreeDblClick() {
    if (QTreeWidgetItem* item = m_treeView->currentItem()) m_preview->ScrollToAnchor(item->text(0));
}

void MainWindow::showPage(int index) {
    m_programTabChange = true;
    m_pcOut->setCurrentIndex(index);
    m_programTabChange = false;
}

void MainWindow::pcOutChange(int index) {
    // While a run is in work the preview says that the document is on its way.
    if (m_programTabChange || index != 1 || m_busy) return;
    m_preview->Preview(m_memo->lines());
}

QString MainWindow::proposedName(const QString& extension) const {
    const QString name = generate::DatabaseFileBase(m_eDB->currentText()) + extension;
    // The dialog opens beside the database when that folder is on this machine.
    const QFileInfo db(m_eDB->currentText());
    if (!m_eDB->currentText().isEmpty() && db.isAbsolute() && db.absoluteDir().exists())
        return db.absoluteDir().filePath(name);
    return name;
}

bool MainWindow::saveLines(const QStringList& lines, const QString& path) {
    bool saved = false;
    command([&] {
        session::WriteTextFile(path, lines);
        saved = true;
    });
    if (saved) report(QStringLiteral("Saved: %1").arg(QDir::toNativeSeparators(path)));
    return saved;
}

void MainWindow::bSaveClick() {
    if (m_busy) return;
    const QString proposed = proposedName(QStringLiteral(".html"));
    if (m_memo->isEmpty()) return;
    const QString chosen =
        m_dialogs.saveFile(this, proposed, QStringLiteral("HTML (*.htm *.html)"));
    if (chosen.isEmpty()) return;
    if (saveLines(m_memo->lines(), WithExtension(chosen, QStringLiteral(".html"))))
        m_memo->markSaved();
}

void MainWindow::saveWithDialog(OutputPane* pane, const QString& extension, const QString& filter) {
    const QString proposed = proposedName(extension);
    if (!m_session.isOpen()) return;
    const QString chosen = m_dialogs.saveFile(this, proposed, filter);
    if (chosen.isEmpty()) return;
    if (saveLines(pane->lines(), chosen)) pane->markSaved();
}

void MainWindow::bSaveDescClick() {
    if (m_busy) return;
    const QString proposed = proposedName(QStringLiteral(".ini"));
    if (!m_session.isOpen()) return;
    const QString chosen =
        m_dialogs.saveFile(this, proposed, QStringLiteral("Descriptions (*.ini);;All files (*)"));
    if (chosen.isEmpty()) return;
    const QStringList lines = m_template->lines();
    if (!keepPreviousDescriptions(chosen, lines)) return;
    if (saveLines(lines, chosen)) m_template->markSaved();
}

// A regenerated page holds only the checked objects with empty notes: replacing a
// filled-in file asks with what would go, and the previous file stays as NAME.bak.
bool MainWindow::keepPreviousDescriptions(const QString& path, const QStringList& lines) {
    if (!QFileInfo(path).isFile()) return true;
    QFile previous(path);
    if (!previous.open(QIODevice::ReadOnly)) return true;  // the write reports it
    const QByteArray bytes = previous.readAll();
    previous.close();
    const descriptions::DescriptionsLoss loss = descriptions::CompareDescriptions(bytes, lines);
    const QString native = QDir::toNativeSeparators(path);
    const QString backup = path + QStringLiteral(".bak");
    if (loss.any() && m_dialogs.question &&
        !m_dialogs.question(this, QStringLiteral("'%1' holds %2 that the new descriptions do "
                                                 "not. Replace it? The previous file is kept "
                                                 "as '%3'.")
                                      .arg(native, loss.text(), QDir::toNativeSeparators(backup))))
        return false;
    QFile::remove(backup);
    QFile copy(backup);
    const QFile::Permissions mode = previous.permissions();
    bool kept = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode);
    if (kept) kept = copy.write(bytes) == bytes.size() && copy.flush();
    const QString reason = copy.errorString();
    copy.close();
    if (kept) kept = copy.error() == QFileDevice::NoError && QFile::setPermissions(backup, mode);
    if (!kept) {
        QFile::remove(backup);
        m_dialogs.error(this, QStringLiteral("Cannot keep the previous descriptions as '%1' "
                                             "(%2); '%3' was not replaced.")
                                  .arg(QDir::toNativeSeparators(backup), reason, native));
        return false;
    }
    return true;
}

void MainWindow::bSaveCodeClick() {
    if (m_busy) return;
    saveWithDialog(m_code, ".pas", QStringLiteral("Pascal units (*.pas);;All files (*)"));
}

void MainWindow::bSaveSQLClick() {
    if (m_busy) return;
    saveWithDialog(m_sql, ".sql", QStringLiteral("SQL scripts (*.sql);;All files (*)"));
}

QToolButton* MainWindow::buildModelExportButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    m_bExport = button;
    button->setText(QStringLiteral("Export"));
    QStringList captions;
    auto* menu = new QMenu(button);
    for (const generate::ModelFormat& format : generate::ModelFormats()) {
        captions << QString::fromUtf8(format.caption);
        menu->addAction(QString::fromUtf8(format.saveAction), this,
                        [this, &format] { exportClick(format); });
    }
    button->setToolTip(
        QStringLiteral("Saves the checked objects as %1.").arg(generate::Alternatives(captions)));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

void MainWindow::exportClick(const generate::ModelFormat& format) {
    if (m_busy || !m_session.isOpen() || m_session.checkedObjectCount() == 0) return;
    const QFileInfo proposed(proposedName(QString()));
    const QString chosen =
        format.writesFolder()
            ? m_dialogs.chooseFolder(this, proposed.path())
            : m_dialogs.saveFile(this, proposed.dir().filePath(QString::fromUtf8(format.fileName)),
                                 QString::fromUtf8(format.fileFilter));
    if (chosen.isEmpty()) return;
    bool saved = false;
    command([&] {
        const QString folder = format.writesFolder() ? chosen : QFileInfo(chosen).path();
        if (format.writesFolder()) session::MakeFolder(folder);
        // A folder another run is writing fails at once: the window never waits for it.
        const session::FolderLock lock(folder, std::chrono::milliseconds(0));
        session::SaveModelFormat(m_session, format, runOptions(), chosen);
        saved = true;
    });
    if (saved) report(QStringLiteral("Saved: %1").arg(QDir::toNativeSeparators(chosen)));
}

void MainWindow::bCopyClick() {
    if (m_busy) return;
    m_preview->copyToClipboard();
}

void MainWindow::bEditCSSClick() {
    editFile(m_eCSS->currentText().trimmed());
}

void MainWindow::bEditDescClick() {
    editFile(m_eTemp->currentText().trimmed());
}

// Hands the file to the desktop's program for its type; a click must never end silently.
void MainWindow::editFile(const QString& path) {
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile()) {
        m_dialogs.error(this, QStringLiteral("Cannot edit '%1': the file does not exist.")
                                  .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!m_dialogs.openInEditor(path))
        m_dialogs.error(this, QStringLiteral("Cannot edit '%1': no program is registered for "
                                             "this type of file. Register one in the "
                                             "desktop's settings or open the file yourself.")
                                  .arg(QDir::toNativeSeparators(path)));
}

void MainWindow::eDblClick(QComboBox* box) {
    const QString chosen = m_dialogs.openFile(this, FilterForTag(box->property("tag").toInt()));
    if (chosen.isEmpty()) return;
    box->setEditText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
    if (box == m_eDB) eDBExit();
}

void MainWindow::removeRecent(QComboBox* box, int row) {
    if (row < 0 || row >= box->count()) return;
    const QString text = box->currentText();
    box->removeItem(row);
    box->setEditText(text);
    SaveSet();
}

void MainWindow::eDBExit() {
    const QString db = m_eDB->currentText();
    if (db.isEmpty()) {
        m_eTemp->setEditText(QString());
        return;
    }
    const QString ini = WithExtension(db, QStringLiteral(".ini"));
    m_eTemp->setEditText(QFileInfo(ini).isFile() ? ini : QString());
    recallPassword();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The combo box holds the focus of its line edit (its focus proxy) and hands focus
    // events to it by a direct call, so the leaving is watched on the box itself.
    if (watched == m_eDB) {
        if (event->type() == QEvent::FocusIn) {
            m_dbTextOnEntry = m_eDB->currentText();
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                   m_eDB->currentText() != m_dbTextOnEntry) {
            // Only a changed database replaces a descriptions file the user picked by hand.
            m_dbTextOnEntry = m_eDB->currentText();
            eDBExit();
        }
    }
    for (QComboBox* box : {m_eServer, m_eDB, m_eCSS, m_eTemp}) {
        if (watched != box->view() || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
            continue;
        removeRecent(box, box->view()->currentIndex().row());
        return true;
    }
    for (QComboBox* box : {m_eDB, m_eCSS, m_eTemp}) {
        if (watched != box->lineEdit()) continue;
        if (event->type() == QEvent::MouseButtonDblClick) {
            eDblClick(box);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace velloran::app
