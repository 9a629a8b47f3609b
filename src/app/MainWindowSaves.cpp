// The window's save commands: a page to a file, the Descriptions page merged into the file it
// replaces, the Export formats through the runner, and the descriptions file's differences
// stored into the database.
#include "app/MainWindow.h"

#include "app/BackupCopy.h"
#include "app/DescriptionsEditor.h"
#include "app/DocumentRun.h"
#include "app/FileNames.h"
#include "app/OutputPane.h"
#include "app/RunController.h"
#include "app/RunStatus.h"
#include "descriptions/DescriptionsLoss.h"
#include "descriptions/DescriptionsMerge.h"
#include "descriptions/DescriptionsText.h"
#include "descriptions/RegularFile.h"
#include "generate/Formats.h"
#include "generate/code/InterfaceCode.h"
#include "session/DescriptionChanges.h"
#include "session/TextFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace velloran::app {

// The Descriptions page goes through the merging save, Code and SQL through the dialog save, and
// any other page falls through to the HTML save, which returns early when the HTML pane is empty.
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

// Save names follow the connected database, or the field before any Connect.
QString MainWindow::proposedName(const QString& extension) const {
    // An empty m_connected.database means no Connect has succeeded yet, so the Database field's
    // text is used instead.
    const QString database =
        m_connected.database.isEmpty() ? m_ui.database->currentText() : m_connected.database;
    // exportClick passes an empty extension here and uses only the folder of the result.
    const QString name = generate::DatabaseFileBase(database) + extension;
    // The dialog opens beside the database when that folder is on this machine.
    const QFileInfo db(database);
    // An empty, relative or missing-folder database gives a bare file name with no folder.
    if (!database.isEmpty() && db.isAbsolute() && db.absoluteDir().exists())
        return db.absoluteDir().filePath(name);
    return name;
}

bool MainWindow::saveLines(const QStringList& lines, const QString& path) {
    // saved becomes true only when WriteTextFile returns; if it throws inside command, saved stays
    // false and no Saved report is made.
    bool saved = false;
    command([&] {
        session::WriteTextFile(path, lines);
        saved = true;
    });
    if (saved) report(QStringLiteral("Saved: %1").arg(NativePath(path)));
    return saved;
}

void MainWindow::bSaveClick() {
    // Busy runs and an empty HTML pane leave nothing to save.
    if (m_busy || m_ui.html->isEmpty()) return;
    const QString chosen = m_dialogs.saveFile(this, proposedName(QStringLiteral(".html")),
                                              QStringLiteral("HTML (*.htm *.html)"));
    if (chosen.isEmpty()) return;
    // WithExtension makes sure the name ends in .html; the pane is marked saved only after a
    // successful write, so a failed write keeps it marked as edited.
    if (saveLines(m_ui.html->lines(), WithExtension(chosen, QStringLiteral(".html"))))
        m_ui.html->markSaved();
}

void MainWindow::saveWithDialog(OutputPane* pane, const QString& extension, const QString& filter) {
    if (m_busy || !m_session->isOpen()) return;
    const QString chosen = m_dialogs.saveFile(this, proposedName(extension), filter);
    if (chosen.isEmpty()) return;
    // Given the Descriptions page, the previous file is compared with the page's lines as they
    // stand and is backed up before the write; declining stops the save.
    if (pane == m_ui.descriptionsPane && !keepPreviousDescriptions(chosen, pane->lines())) return;
    if (saveLines(pane->lines(), chosen)) pane->markSaved();
}

void MainWindow::bSaveDescClick() {
    if (m_busy || !m_session->isOpen()) return;
    // The editor's pending edits are flushed into the page first, so the merge reads the latest
    // text.
    m_ui.editor->flush();
    const QString chosen = m_dialogs.saveFile(this, proposedName(".ini"),
                                              QStringLiteral("Descriptions (*.ini);;All files (*)"));
    if (chosen.isEmpty()) return;
    QStringList lines;
    // The merge may throw; lines then stays empty and the check below ends the save.
    command([&] { lines = mergedDescriptions(chosen); });
    // The order is merge, then ask and back up the old file, then write; any step that fails stops
    // the later ones.
    if (lines.isEmpty() || !keepPreviousDescriptions(chosen, lines)) return;
    if (!saveLines(lines, chosen)) return;
    m_ui.descriptionsPane->markSaved();
    // The file beside the database (or the first one saved) is the one the next Refresh reads.
    if (m_ui.descriptions->currentText().trimmed().isEmpty() ||
        SamePath(chosen, companionDescriptions()))
        m_ui.descriptions->setEditText(chosen);
}

QStringList MainWindow::mergedDescriptions(const QString& path) const {
    // A path that does not exist leaves edit.file as constructed, and the merge starts from it
    // alone.
    descriptions::DescriptionsEdit edit;
    // A file that cannot be read is never replaced: its reason stops the save.
    if (QFileInfo::exists(path))
        edit.file = descriptions::ReadRegularFile(path, descriptions::kMaxDescriptionsFileBytes,
                                                  QStringLiteral("Descriptions file"));
    // Nor is a file of another kind chosen by mistake, which would merge as no section at all.
    if (const QString notText = descriptions::WhyNotIniText(edit.file); !notText.isEmpty())
        throw velloran::Error(QStringLiteral("'%1' is not a descriptions file (%2); it was not "
                                             "replaced. Save the descriptions under another name.")
                                  .arg(NativePath(path), notText));
    // The merge gets the generated descriptions, the page's lines and the tree's check states.
    edit.generated = m_createdDescriptions;
    edit.page = m_ui.descriptionsPane->lines();
    edit.checks = m_session->checkStates();
    return descriptions::MergeDescriptions(edit);
}

QString MainWindow::companionDescriptions() const {
    const QString db = m_ui.database->currentText().trimmed();
    // Example: "C:\data\shop.fdb" would give the same path with ".ini"; an empty field gives an
    // empty string.
    return db.isEmpty() ? QString() : WithExtension(db, QStringLiteral(".ini"));
}

void MainWindow::useCompanionDescriptions() {
    const QString ini = companionDescriptions();
    // The field is filled only when it is empty and the companion is an existing file, so a path
    // typed by hand is never replaced.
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
    // A path with no existing file has nothing to lose, so the save goes on.
    if (!QFileInfo(path).isFile()) return true;
    QFile previous(path);
    if (!previous.open(QIODevice::ReadOnly)) return true;  // the write reports it
    const QByteArray bytes = previous.readAll();
    previous.close();
    // Compares the old file's bytes with the new lines and counts what the old file holds that the
    // new one does not.
    descriptions::DescriptionsLoss loss = descriptions::CompareDescriptions(bytes, lines);
    loss.checkMarks = 0;  // the tree's states, as the user set them
    const QString backup = path + QStringLiteral(".bak");
    // The question is asked only when something would be lost and a question callback is set;
    // without the callback the save goes on without asking.
    if (loss.any() && m_dialogs.question &&
        !m_dialogs.question(this, QStringLiteral("'%1' holds %2 that the new descriptions do "
                                                 "not. Replace it? The previous file is kept "
                                                 "as '%3'.")
                                      .arg(NativePath(path), loss.text(), NativePath(backup))))
        return false;
    // The old file is backed up whenever it could be read, lost values or not, with its own
    // permissions; an empty failure text means the copy was written.
    const QString failure = WriteBackupCopy(backup, bytes, previous.permissions());
    if (failure.isEmpty()) return true;
    m_dialogs.error(this, QStringLiteral("Cannot keep the previous descriptions as '%1' "
                                         "(%2); '%3' was not replaced.")
                              .arg(NativePath(backup), failure, NativePath(path)));
    return false;
}

void MainWindow::exportClick(const generate::ModelFormat& format) {
    // An export needs an open session, no run in progress and at least one checked object.
    if (m_busy || !m_session->isOpen() || m_session->checkedObjectCount() == 0) return;
    const QFileInfo proposed(proposedName(QString()));
    // Folder formats pick a folder starting at the proposed folder; file formats propose the
    // format's file name in that folder.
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
            // Only a run that was neither cancelled nor failed reports the chosen path as saved.
            const bool saved = !outcome.cancelled && outcome.failure.isEmpty();
            endRun(outcome.cancelled ? QStringLiteral("Cancelled: nothing was saved") : QString(),
                   outcome.failure);
            if (saved) report(QStringLiteral("Saved: %1").arg(NativePath(chosen)));
        },
        m_connected.server);
}

void MainWindow::applyDescriptionsClick() {
    if (m_busy || !m_session->isOpen()) return;
    const QString path = m_ui.descriptions->currentText().trimmed();
    // An empty field and a missing file each get their own message, and nothing is started.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return m_dialogs.error(
            this, path.isEmpty() ? QStringLiteral("No descriptions file is named in Desc. file.")
                                 : QStringLiteral("The descriptions file \"%1\" does not exist.")
                                       .arg(NativePath(path)));
    // What goes to the database is the file: edits of the page count once saved.
    if (m_ui.descriptionsPane->isEdited() && m_dialogs.question &&
        !m_dialogs.question(this, QStringLiteral("The Descriptions page holds changes that were "
                                                 "not saved; the file is applied without them. "
                                                 "Go on?")))
        return;
    // A velloran::Error from prepareRefresh is shown and nothing is started.
    RefreshPlan plan;
    try {
        plan = prepareRefresh();
    } catch (const velloran::Error& e) {
        return m_dialogs.error(this, e.message());
    }
    plan.descriptionsPath = path;
    auto session = m_session;
    // The comparing job fills this list on the run and the completion reads it, so both hold the
    // same shared list.
    auto changes = std::make_shared<std::vector<session::DescriptionChange>>();
    startRun(
        QStringLiteral("Comparing the descriptions ..."),
        [session, path, changes] { *changes = session::CompareDescriptions(*session, path); },
        [this, session, path, plan, changes](const RunOutcome& outcome) {
            if (outcome.abandoned) dropSession();
            // Abandoned, cancelled or failed comparisons end here without asking anything.
            if (outcome.abandoned || outcome.cancelled || !outcome.failure.isEmpty())
                return endRun(outcome.cancelled ? QStringLiteral("Cancelled") : QString(),
                              outcome.failure);
            if (changes->empty()) {
                endRun(QString(), QString());
                return report(QStringLiteral("Nothing to apply: the catalogue holds every "
                                             "description of the file"));
            }
            // The run status is ended and the window unbusied before the confirm dialog, so the
            // dialog is not shown over a busy window.
            m_ui.runStatus->end(QString());
            setBusy(false);
            // A missing confirmChanges callback counts as a refusal.
            if (!m_dialogs.confirmChanges || !m_dialogs.confirmChanges(this, *changes, path)) {
                report(QStringLiteral("Descriptions not applied"));
                // No second run starts, so idle is emitted here directly.
                return emit idle();
            }
            // The count is taken before the second run, for the report once it ends.
            const int count = int(changes->size());
            startRun(
                QStringLiteral("Applying the descriptions ..."),
                [session, path, changes] { session::ApplyDescriptions(*session, *changes, path); },
                [this, plan, count](const RunOutcome& outcome) {
                    // finishRefresh runs on the kept session whether or not the apply succeeded,
                    // and is told which.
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
