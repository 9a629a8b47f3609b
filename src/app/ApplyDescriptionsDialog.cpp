/*
 * Shows a modal confirmation that lists each pending description change in a read-only
 * three-column table of target, the catalogue's text and the file's text, and reports the user's
 * answer. The table is filled once in the constructor from the changes given and is not updated
 * afterwards. ConfirmDescriptionChanges builds the dialog on the stack and runs it with exec, so
 * the answer is known when it returns.
 */
#include "app/ApplyDescriptionsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velloran::app {

namespace {

// Every cell can be selected but not edited. With none set, the cell shows "(none)" in gray and
// has no tip, so an empty text is not taken for a missing row.
QTableWidgetItem* Cell(const QString& text, bool none = false) {
    auto* item = new QTableWidgetItem(none ? QStringLiteral("(none)") : text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The cell shows the first line; the whole text is at hand as its tip.
    if (!none) item->setToolTip(text);
    if (none) item->setForeground(Qt::gray);
    return item;
}

}  // namespace

ApplyDescriptionsDialog::ApplyDescriptionsDialog(
    const std::vector<session::DescriptionChange>& changes, const QString& file, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(int(changes.size()), 3, this)) {
    setWindowTitle(QStringLiteral("Apply Descriptions to Database"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("%1 description(s) of %2 differ from the catalogue. Applying stores "
                       "them all in one transaction (or, if one fails, none).")
            .arg(changes.size())
            .arg(QDir::toNativeSeparators(file)),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Object"), QStringLiteral("Catalogue"), QStringLiteral("File")});
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows keep the order of changes. Only the catalogue column marks an empty text as "(none)",
    // so an empty text from the file shows as a blank cell.
    for (int row = 0; row < int(changes.size()); ++row) {
        const session::DescriptionChange& change = changes[size_t(row)];
        m_table->setItem(row, 0, Cell(change.target));
        m_table->setItem(row, 1, Cell(change.stored, change.stored.isEmpty()));
        m_table->setItem(row, 2, Cell(change.wanted));
    }
    // The object names keep their full width, and the two texts share the space that is left.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Apply has AcceptRole, so clicking it emits accepted and the dialog ends with Accepted.
    // Cancel and Esc reject.
    QPushButton* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    // Changing the database takes a deliberate choice: Enter cancels.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    // A push button in a dialog normally becomes the default once it has focus. Without this,
    // Enter could apply after the user tabbed to Apply.
    apply->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 420);
}

bool ConfirmDescriptionChanges(QWidget* parent,
                               const std::vector<session::DescriptionChange>& changes,
                               const QString& file) {
    ApplyDescriptionsDialog dialog(changes, file, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace velloran::app
