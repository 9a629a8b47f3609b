/*
 * Builds the main window's widgets and menus and records each control in a WindowControls value
 * that BuildWindowLayout returns to the caller. BuildWindowLayout stacks the tool panel above a
 * horizontal splitter that holds the object panel and the output pages, then adds the menus, the
 * keyboard focus chain and the status bar. The helper builders fill the shared WindowControls by
 * reference, so they must run before the focus chain, which reads the pointers they store. No
 * signal is connected here; the caller wires the returned controls and actions.
 */
#include "app/WindowLayout.h"

#include "app/DescriptionsEditor.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/RunStatus.h"
#include "app/WindowPlacement.h"
#include "catalog/ConnectionParams.h"
#include "controls/OnOffSwitch.h"
#include "generate/Formats.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velloran::app {

// The charset names, ended by nullptr so the loop in BuildToolPanel can stop without a count. The
// list holds 31 names, fewer than the 35 visible items set on the combo box, so it opens without a
// scroll bar.
const char* const kCharsets[] = {
    "ASCII",   "BIG_5",     "CP943C",    "CYRL",        "DOS437",   "DOS850",  "DOS852",
    "DOS857",  "DOS860",    "DOS861",    "DOS863",      "DOS865",   "DOS866",  "EUCJ_0208",
    "GB_2312", "GBK",       "ISO8859_1", "ISO8859_2",   "KSC_5601", "NEXT",    "NONE",
    "OCTETS",  "SJIS_0208", "TIS620",    "UNICODE_FSS", "UTF8",     "WIN1250", "WIN1251",
    "WIN1252", "WIN1253",   "WIN1254",   nullptr};

namespace {

// An editable path box whose typed text is never added as a list item (NoInsert), so only the
// caller decides what the list holds. The tag is kept as the dynamic property "tag"; the server
// box gets -1.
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

// A sunken horizontal rule that separates the tool panel's rows.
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

// A switch's caption: a click on it toggles the switch, as a check box's text does.
class SwitchLabel : public QLabel {
public:
    // Making the switch the label's buddy lets the label's mnemonic move the focus to the switch.
    SwitchLabel(const QString& text, controls::TCustomOnOffSwitch* target, QWidget* parent)
        : QLabel(text, parent), m_target(target) {
        setBuddy(target);
    }

protected:
    // Toggling only when the left button is released inside the label lets a press that is dragged
    // off the label cancel itself. The switch takes focus first, as a clicked check box would. The
    // base handler still runs, so QLabel's own release handling is kept.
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

// Lays the panel out on a ten-column grid (0–9). Row 0 holds the icon (spanning rows 0 and 1),
// server, database (columns 4–6), the info button (column 7) and Connect (column 9). Row 1 holds
// user, password, dialect and charset; rows 2 and 4 are rules, row 3 the path fields and row 5 the
// switches. The fixed height of 124 keeps the splitter below it from stealing or giving height.
QWidget* BuildToolPanel(QWidget* window, WindowControls& c) {
    auto* panel = new QWidget(window);
    panel->setFixedHeight(124);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);

    auto* icon = new QLabel(panel);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/velloran.svg"))
                        .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignLeft);

    // Every control is stored in `c` as it is made, so later steps can refer to it through `c`.
    c.server = PathBox(panel, -1, QString());
    c.database = PathBox(panel, kTagDatabase, QStringLiteral("Double-click to browse for file"));
    c.databaseInfo = new QToolButton(panel);
    c.databaseInfo->setIcon(InfoIcon());
    c.databaseInfo->setToolTip(QStringLiteral("Database Information"));
    c.connect = new QPushButton(QStringLiteral("Co&nnect"), panel);
    c.connect->setToolTip(QStringLiteral("Establishes connection to specified database."));
    grid->addWidget(FieldLabel(QStringLiteral("&Server:"), c.server, panel), 0, 1);
    grid->addWidget(c.server, 0, 2);
    grid->addWidget(FieldLabel(QStringLiteral("&Database:"), c.database, panel), 0, 3);
    grid->addWidget(c.database, 0, 4, 1, 3);
    grid->addWidget(c.databaseInfo, 0, 7);
    grid->addWidget(c.connect, 0, 9, Qt::AlignRight);

    // The user and password fields start with "SYSDBA" and catalog::DefaultPassword() until the
    // caller fills in stored values.
    c.user = new QLineEdit(QStringLiteral("SYSDBA"), panel);
    c.password = new QLineEdit(catalog::DefaultPassword(), panel);
    c.password->setEchoMode(QLineEdit::Password);
    c.dialect = new QComboBox(panel);
    c.dialect->addItems({QStringLiteral("1"), QStringLiteral("3")});
    // The dialect starts at "3" and the charset at "UTF8", the same defaults that
    // Settings::LoadSet uses for missing values.
    c.dialect->setCurrentText(QStringLiteral("3"));
    c.charset = new QComboBox(panel);
    for (const char* const* name = kCharsets; *name; ++name)
        c.charset->addItem(QString::fromLatin1(*name));
    c.charset->setMaxVisibleItems(35);
    c.charset->setCurrentText(QStringLiteral("UTF8"));
    grid->addWidget(FieldLabel(QStringLiteral("&Username:"), c.user, panel), 1, 1);
    grid->addWidget(c.user, 1, 2);
    grid->addWidget(FieldLabel(QStringLiteral("&Password:"), c.password, panel), 1, 3);
    grid->addWidget(c.password, 1, 4);
    grid->addWidget(FieldLabel(QStringLiteral("Dia&lect:"), c.dialect, panel), 1, 5);
    grid->addWidget(c.dialect, 1, 6);
    grid->addWidget(FieldLabel(QStringLiteral("Charse&t:"), c.charset, panel), 1, 7);
    grid->addWidget(c.charset, 1, 8);

    grid->addWidget(Line(panel), 2, 0, 1, 10);
    c.css = PathBox(panel, kTagCss,
                    QStringLiteral("File containing CSS specifications (colors, fonts etc.) \n"
                                   "for HTML documentation creation.\n"
                                   "Double-click to browse for file."));
    c.editCss = new QToolButton(panel);
    c.editCss->setIcon(PencilIcon());
    c.editCss->setToolTip(QStringLiteral("Edit CSS file"));
    c.descriptions = PathBox(panel, kTagDescriptions,
                             QStringLiteral("File containing objects and their fields/arguments "
                                            "descriptions \nused for structure documentation "
                                            "creation.\nDouble-click to browse for file."));
    c.editDescriptions = new QToolButton(panel);
    c.editDescriptions->setIcon(PencilIcon());
    c.editDescriptions->setToolTip(QStringLiteral("Edit Description file"));
    // The two path fields share what the window grows by, as Database and Password do above.
    auto* paths = new QHBoxLayout();
    paths->addWidget(c.css, 1);
    paths->addWidget(c.editCss);
    paths->addSpacing(12);
    paths->addWidget(FieldLabel(QStringLiteral("Desc. f&ile:"), c.descriptions, panel));
    paths->addWidget(c.descriptions, 1);
    paths->addWidget(c.editDescriptions);
    grid->addWidget(FieldLabel(QStringLiteral("&CSS file:"), c.css, panel), 3, 1);
    grid->addLayout(paths, 3, 2, 1, 8);

    grid->addWidget(Line(panel), 4, 0, 1, 10);
    auto* switches = new QHBoxLayout();
    // Each switch gets a clickable caption followed by 4 px of space, the 50×20 switch and then 24
    // px before the next pair. The caption and the switch share one tooltip and the pointing-hand
    // cursor. The lambda captures `panel` and `switches` by reference, so it must only be called
    // while both are alive, which is inside this function.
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
    c.domains = makeSwitch(
        QStringLiteral("Include Do&mains in Tables"),
        QStringLiteral(
            "Includes domain names into table documentation (only if any domain is defined)"));
    c.indices = makeSwitch(
        QStringLiteral("Include Indices in Ta&bles"),
        QStringLiteral("Includes indices, foreign keys and checks into table documentation"));
    c.sources = makeSwitch(QStringLiteral("Include S&ources in Tables"),
                           QStringLiteral("Includes triggers into table and SQL source into "
                                          "view documentation"));
    switches->addStretch(1);
    grid->addLayout(switches, 5, 1, 1, 9);
    // Column 4 (database and password) grows twice as fast as column 2 (server and user). For
    // example, 90 extra pixels go 30 to the server column and 60 to the database column.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 2);

    for (QWidget* w : std::initializer_list<QWidget*>{c.databaseInfo, c.connect, c.editCss,
                                                      c.editDescriptions, c.dialect, c.charset})
        w->setCursor(Qt::PointingHandCursor);
    return panel;
}

// One menu action is added per generate::ModelFormats() entry, in that order, and the tooltip
// names every format's caption as generate::Alternatives phrases them. InstantPopup makes a click
// open the menu instead of firing a default action. The menu is parented to the button, so the
// button owns it.
QToolButton* BuildModelExportButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("E&xport"));
    QStringList captions;
    auto* menu = new QMenu(button);
    for (const generate::ModelFormat& format : generate::ModelFormats()) {
        captions << QString::fromUtf8(format.caption);
        menu->addAction(QString::fromUtf8(format.saveAction));
    }
    button->setToolTip(
        QStringLiteral("Saves the checked objects as %1.").arg(generate::Alternatives(captions)));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

// The header's mnemonic J moves the focus to the tree. The tree's own filter field sits between
// the header and the tree. The tree gets stretch 1, so it alone takes the panel's spare height.
QWidget* BuildLeftPanel(QWidget* window, WindowControls& c) {
    auto* panel = new QWidget(window);
    panel->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    c.tree = new ObjectTreeView(panel);
    auto* header = new QLabel(QStringLiteral(" Database Ob&jects"), panel);
    header->setBuddy(c.tree);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);
    layout->addWidget(c.tree->createFilterField(panel));
    layout->addWidget(c.tree, 1);

    c.description = new QLabel(panel);
    // Plain text keeps a description containing markup from being rendered as rich text.
    c.description->setTextFormat(Qt::PlainText);
    c.description->setMinimumHeight(23);
    c.description->setFrameShape(QFrame::Panel);
    c.description->setFrameShadow(QFrame::Sunken);
    c.description->setToolTip(QStringLiteral("Object description (taken from template)"));
    layout->addWidget(c.description);

    auto* strip = new QHBoxLayout();
    c.refresh = new QPushButton(QStringLiteral("&Refresh"), panel);
    c.refresh->setToolTip(QStringLiteral("Refresh data"));
    c.create = new QPushButton(QStringLiteral("Cre&ate"), panel);
    c.create->setToolTip(QStringLiteral(
        "Creates HTML structure documentation for selected objects. \nIt can be copied and "
        "pasted e.g. to Microsoft Word.\nDescriptions for selected objects are created as "
        "well."));
    c.refresh->setCursor(Qt::PointingHandCursor);
    c.create->setCursor(Qt::PointingHandCursor);
    c.exportButton = BuildModelExportButton(panel);
    // The stretch pushes Export and Create to the right edge, while Refresh stays at the left.
    strip->addWidget(c.refresh);
    strip->addStretch(1);
    strip->addWidget(c.exportButton);
    strip->addWidget(c.create);
    layout->addLayout(strip);
    return panel;
}

// The pages are added in a fixed order (Source, Preview, Descriptions, Code, SQL, Editor), so tab
// indices 0–5 follow it. The Alt+1 to Alt+6 tooltips below count from that order.
QTabWidget* BuildOutputPages(QWidget* window, WindowControls& c) {
    auto* pages = new QTabWidget(window);
    c.pages = pages;
    pages->tabBar()->setCursor(Qt::PointingHandCursor);
    // Every page caption stays whole: the window's minimum width takes them all.
    pages->tabBar()->setUsesScrollButtons(false);
    pages->tabBar()->setElideMode(Qt::ElideNone);
    c.html = new OutputPane(OutputPane::Kind::Html, QStringLiteral("Save..."),
                            QStringLiteral("Saves HTML source code to file."), pages);
    c.preview = new PreviewPage(pages);
    c.descriptionsPane = new OutputPane(OutputPane::Kind::Ini, QStringLiteral("Save..."),
                                        QStringLiteral("Saves descriptions to file."), pages);
    c.code = new OutputPane(OutputPane::Kind::Pascal, QStringLiteral("Save..."),
                            QStringLiteral("Saves code to file."), pages);
    c.sql = new OutputPane(OutputPane::Kind::Sql, QStringLiteral("Save..."),
                           QStringLiteral("Saves SQL to file."), pages);
    pages->addTab(c.html, QStringLiteral(" Source "));
    pages->addTab(c.preview, QStringLiteral(" Preview "));
    pages->addTab(c.descriptionsPane, QStringLiteral(" Descriptions "));
    pages->addTab(c.code, QStringLiteral(" Code "));
    pages->addTab(c.sql, QStringLiteral(" SQL "));
    c.editor = new DescriptionsEditor(pages);
    pages->addTab(c.editor, QStringLiteral(" Editor "));
    // Every letter of the captions is some field's mnemonic already: Alt with the page's
    // number turns to it.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabToolTip(i, QStringLiteral("Alt+%1").arg(i + 1));
    return pages;
}

void BuildMenus(QMainWindow* window, WindowControls& c) {
    // Every action made through this helper is collected in c.actions, including the Help ones. An
    // action gets an object name, so callers can find it by name, and its shortcuts only when
    // given any.
    auto add = [&c](QMenu* menu, const char* name, const QString& text,
                    const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        c.actions << action;
        return action;
    };
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    add(file, "actionConnect", QStringLiteral("&Connect"));
    add(file, "actionDatabaseInformation", QStringLiteral("Database &Information"));
    add(file, "actionRefresh", QStringLiteral("&Refresh"), {QKeySequence(Qt::Key_F5)});
    add(file, "actionDisconnect", QStringLiteral("&Disconnect"));
    // Both keys are bound because Qt reports the main Return key and the keypad Enter key as
    // different keys.
    add(file, "actionCreate", QStringLiteral("Cr&eate"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    add(file, "actionApplyDescriptions", QStringLiteral("&Apply Descriptions to Database..."));
    file->addSeparator();
    add(file, "actionSave", QStringLiteral("&Save Page..."), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    add(file, "actionSaveHtml", QStringLiteral("Save &HTML..."));
    add(file, "actionSaveDescriptions", QStringLiteral("Save &Descriptions..."));
    add(file, "actionSaveCode", QStringLiteral("Save C&ode..."));
    add(file, "actionSaveSql", QStringLiteral("Save S&QL..."));
    file->addSeparator();
    c.quit = add(file, "actionQuit", QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // The Quit and About roles let Qt move these actions into the application menu on platforms
    // that have one.
    c.quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = window->menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, "actionCopy", QStringLiteral("&Copy to Clipboard"));
    // This runs after File and Edit are built and before Help is, so c.runActions holds every File
    // and Edit action except Quit and never a Help action. Moving the Help menu above this loop
    // would add its actions to the list.
    for (const QMenu* menu : {file, edit})
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action != c.quit) c.runActions << action;

    QMenu* help = window->menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "actionUsage", QStringLiteral("&Usage"), {QKeySequence(Qt::Key_F1)});
    add(help, "actionAbout", QStringLiteral("&About Velloran"))->setMenuRole(QAction::AboutRole);
}

}  // namespace

// The window font, 11-pixel Tahoma, is set on the main window, so every child built below inherits
// it unless it sets its own.
WindowControls BuildWindowLayout(QMainWindow* window) {
    WindowControls c;
    window->setWindowTitle(QStringLiteral("Velloran for Interbase/Firebird"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window->setFont(font);

    auto* central = new QWidget(window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panels are created with the window as parent, then reparented by the layout and the
    // splitter that take them.
    layout->addWidget(BuildToolPanel(window, c));
    c.splitter = new QSplitter(Qt::Horizontal, central);
    c.splitter->addWidget(BuildLeftPanel(window, c));
    c.splitter->addWidget(BuildOutputPages(window, c));
    // Only the output pages (index 1) take extra width when the window is resized, so the object
    // panel keeps its width.
    c.splitter->setStretchFactor(1, 1);
    // The starting widths are 291 for the object panel and 725 for the pages, adding up to the
    // 1016-pixel width requested from FitToScreen below.
    c.splitter->setSizes({291, 1016 - 291});
    layout->addWidget(c.splitter, 1);
    window->setCentralWidget(central);
    BuildMenus(window, c);

    // Connection first, then the switches of the next Create, then the work below.
    QWidget* order[] = {c.server, c.database, c.user,    c.password,     c.connect,
                        c.dialect, c.charset, c.databaseInfo, c.css,    c.editCss,
                        c.descriptions, c.editDescriptions, c.domains, c.indices, c.sources,
                        c.tree,   c.refresh,  c.exportButton, c.create, c.pages};
    // Each call links one widget to the next, so the 20 entries make 19 links, from the server box
    // through to the page widget.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    // Reports take the left of the status bar; the copyright keeps its own section.
    auto* legal = new QLabel(QStringLiteral(VELLORAN_LEGAL_COPYRIGHT), window);
    c.runStatus = new RunStatus(window);
    window->statusBar()->addPermanentWidget(c.runStatus);
    window->statusBar()->addPermanentWidget(legal);

    // The requested height adds the status bar's size hint to 680, so the area above the status
    // bar gets 680 pixels however tall the bar is drawn.
    FitToScreen(window, QSize(1016, 680 + window->statusBar()->sizeHint().height()));
    return c;
}

}  // namespace velloran::app
