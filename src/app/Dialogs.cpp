/*
 * Builds the window's real Dialogs, each a lambda over a Qt message box, file dialog or the
 * desktop services, with the message boxes titled by the application's name.
 */
#include "app/Dialogs.h"

#include "app/ApplyDescriptionsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace velloran::app {

Dialogs Dialogs::standard() {
    Dialogs d;
    d.error = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QApplication::applicationName(), text);
    };
    // The dialog lives on this lambda's stack and owns the layout, browser and buttons, so all of
    // them go when exec() returns.
    d.showText = [](QWidget* parent, const QString& title, const QString& markdown) {
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* browser = new QTextBrowser(&dialog);
        browser->setMarkdown(markdown);
        // Links in the help open in the desktop's browser instead of replacing the text shown in
        // the dialog.
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        // The Close button is a reject role, so it and Escape both end the dialog through
        // reject().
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
    // No is the default button, and any answer other than Yes, such as closing the box, gives
    // false.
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
        // No proposed path, so the dialog starts in its own default folder; cancelling gives an
        // empty text.
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    d.chooseFolder = [](QWidget* parent, const QString& proposed) {
        return QFileDialog::getExistingDirectory(parent, QString(), proposed);
    };
    d.confirmChanges = ConfirmDescriptionChanges;
    d.openInEditor = [](const QString& path) {
        // The result is openUrl's on a file URL, so false when no program took the path.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return d;
}

}  // namespace velloran::app
