// The window's kept state: settings and recent lists read and written, passwords recalled from
// and kept in the desktop's secret store.
#include "app/MainWindow.h"

#include "app/OutputPane.h"
#include "app/Settings.h"
#include "app/WindowState.h"

#include <QComboBox>
#include <QLineEdit>

namespace velloran::app {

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

}  // namespace velloran::app
