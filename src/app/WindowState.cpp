/*
 * Moves the window's kept values between StoredSettings and the controls, and keeps the combo
 * boxes' item lists. SetComboItems and ShowRecent rebuild a box but keep the text typed. That is
 * why ApplySettings fills every list before it sets the stored texts: set earlier, those texts
 * would be replaced by what the boxes showed. CollectSettings reads the same controls back, so the
 * two change together.
 */
#include "app/WindowState.h"

#include "catalog/ConnectionParams.h"
#include "controls/OnOffSwitch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSplitter>

namespace velloran::app {

QStringList ComboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Adding items to an empty box selects the first one; index -1 drops that selection so that the
// saved text, not the first item, shows.
void SetComboItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void AddToRecent(QComboBox* box) {
    QStringList items = ComboItems(box);
    AppendRecent(items, box->currentText());
    // The box is rebuilt only when the list's length changed, so a text already listed leaves the
    // box and its selection untouched.
    if (items.size() != box->count()) SetComboItems(box, items);
}

void ShowRecent(QComboBox* database, const QList<RecentConnection>& recent) {
    const QString text = database->currentText();
    database->clear();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const RecentConnection& c = recent.at(i);
        // The item's data is its row in recent, so a chosen item leads back to its entry even when
        // two entries share a database name; an empty server shows as "this machine", e.g.
        // "SYSDBA@this machine (UTF8)".
        database->addItem(c.database, int(i));
        database->setItemData(int(i),
                              QStringLiteral("%1@%2 (%3)").arg(
                                  c.user, c.server.isEmpty() ? QStringLiteral("this machine")
                                                             : c.server,
                                  c.charset),
                              Qt::ToolTipRole);
    }
    database->setCurrentIndex(-1);
    database->setEditText(text);
}

void FillFromRecent(const RecentConnection& entry, WindowControls& c) {
    c.server->setEditText(entry.server);
    c.database->setEditText(entry.database);
    // An entry without a user keeps the user already in the field; a charset the list lacks
    // (findText gives -1) keeps the current one.
    if (!entry.user.isEmpty()) c.user->setText(entry.user);
    const int charset = c.charset->findText(entry.charset, Qt::MatchFixedString);
    if (charset >= 0) c.charset->setCurrentIndex(charset);
}

void ApplySettings(const StoredSettings& s, QMainWindow* window, WindowControls& c) {
    c.user->setText(s.userName);
    if (!s.olderPassword.isEmpty()) c.password->setText(s.olderPassword);
    // Unlike FillFromRecent, a stored charset or dialect the list lacks gives index -1, which
    // leaves no item chosen.
    c.charset->setCurrentIndex(c.charset->findText(s.charset, Qt::MatchFixedString));
    c.dialect->setCurrentIndex(c.dialect->findText(QString::number(s.dialect)));
    SetComboItems(c.server, ComboItems(c.server) + s.servers);
    SetComboItems(c.css, ComboItems(c.css) + s.cssFiles);
    SetComboItems(c.descriptions, ComboItems(c.descriptions) + s.templates);
    ShowRecent(c.database, s.connections);
    c.server->setEditText(s.server);
    c.database->setEditText(s.database);
    c.descriptions->setEditText(s.descriptionsFile);
    c.css->setEditText(s.cssFile);
    c.domains->setChecked(s.includeDomains);
    c.indices->setChecked(s.includeIndices);
    c.sources->setChecked(s.includeSources);
    // Shape and splitter are restored only when stored, so a first run keeps the layout's own.
    if (!s.geometry.isEmpty()) window->restoreGeometry(s.geometry);
    if (!s.splitter.isEmpty()) c.splitter->restoreState(s.splitter);
}

StoredSettings CollectSettings(const QMainWindow* window, const WindowControls& c,
                               const QList<RecentConnection>& recent) {
    StoredSettings s;
    s.charset = c.charset->currentText();
    s.userName = c.user->text();
    // Throws Error when the dialect field holds no integer, before any setting is collected.
    s.dialect = catalog::DialectFromText(c.dialect->currentText());
    s.servers = ComboItems(c.server);
    // Older versions read the databases alone.
    for (const RecentConnection& entry : recent) AppendRecent(s.databases, entry.database);
    s.cssFiles = ComboItems(c.css);
    s.templates = ComboItems(c.descriptions);
    s.server = c.server->currentText();
    s.database = c.database->currentText();
    s.descriptionsFile = c.descriptions->currentText();
    s.cssFile = c.css->currentText();
    s.includeDomains = c.domains->checked();
    s.includeIndices = c.indices->checked();
    s.includeSources = c.sources->checked();
    s.geometry = window->saveGeometry();
    s.splitter = c.splitter->saveState();
    s.connections = recent;
    return s;
}

}  // namespace velloran::app
