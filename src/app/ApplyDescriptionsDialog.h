#pragma once

#include "session/DescriptionChanges.h"

#include <QDialog>
#include <vector>

class QTableWidget;

namespace velloran::app {

// ApplyDescriptionsDialog shows the descriptions a file would store (object, the catalogue's
// text, the file's text) and asks whether to apply them; accepted means apply.
class ApplyDescriptionsDialog : public QDialog {
    Q_OBJECT
public:
    ApplyDescriptionsDialog(const std::vector<session::DescriptionChange>& changes,
                            const QString& file, QWidget* parent = nullptr);
    QTableWidget* table() const { return m_table; }

private:
    QTableWidget* m_table;
};

// Shows the dialog modally; true when the user chose to apply.
bool ConfirmDescriptionChanges(QWidget* parent,
                               const std::vector<session::DescriptionChange>& changes,
                               const QString& file);

}  // namespace velloran::app
