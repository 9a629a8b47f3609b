#pragma once

#include "descriptions/DescriptionsDocument.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QTextBrowser;
class QTimer;
class QToolButton;
class QUndoStack;

namespace velloran::app {

class OutputPane;

// DescriptionsEditor is a form over the Descriptions page for one object: its description,
// note, scope and footnote, a table of its members (columns, parameters, a package's
// routines) with their descriptions, where each text comes from, and the description
// rendered as the document shows it. Edits change a DescriptionsDocument of the page's lines
// (undone and redone through a QUndoStack) and the page is written from it, so that the
// page, its save and the question about unsaved edits see them as typed there.
class DescriptionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit DescriptionsEditor(QWidget* parent = nullptr);

    // The page the form edits; text typed there is read again when the form next shows.
    void attachPage(OutputPane* page);
    // What the sources are told from: the page as the last Create wrote it and the
    // descriptions file it read (empty: none).
    void setOrigins(const QStringList& generated, const QByteArray& fileBytes);
    // The object of this section ("" for none: a group, nothing chosen).
    void showSection(const QString& section);
    // Writes edits not yet on the page into it.
    void flush();

    // Sets a key of a section as an edit of the form does (one step to undo).
    void setValue(const QString& section, const QString& key, const QString& value);
    // The text a field shows for the key: the page's, or the file's where the Create wrote
    // none of its own (notes, scope and footnote).
    QString shownValue(const QString& section, const QString& key) const;
    // "file", "catalogue", "edited" or "none".
    QString sourceOf(const QString& section, const QString& key) const;

    // For tests and the window.
    QUndoStack* undoStack() const { return m_undo; }
    QLineEdit* field(const QString& key) const;
    QLabel* fieldSource(const QString& key) const;
    QTableWidget* members() const { return m_members; }
    QTextBrowser* preview() const { return m_preview; }
    QLabel* heading() const { return m_heading; }
    const descriptions::DescriptionsDocument& document();

private:
    class SetValue;
    struct Field {
        QString key;
        QLineEdit* edit = nullptr;
        QLabel* source = nullptr;
    };
    void readPageIfChanged();
    void apply(const QString& section, const QString& key, const QString& value);
    void refresh();
    void refreshFields(bool force);
    void refreshMembers();
    void refreshPreview();
    void memberEdited(QTableWidgetItem* item);
    void writePage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    OutputPane* m_page = nullptr;
    descriptions::DescriptionsDocument m_doc;
    descriptions::DescriptionsDocument m_generated;
    descriptions::DescriptionsDocument m_file;
    bool m_pageChanged = true;  // the page holds text the document has not read
    bool m_writing = false;     // the form writes the page or its own fields
    int m_editRun = 0;          // edits of one field merge into one step until this changes
    QString m_section;
    QLabel* m_heading;
    QLabel* m_hint;
    QWidget* m_form;
    std::vector<Field> m_fields;
    QTableWidget* m_members;
    QTextBrowser* m_preview;
    QToolButton* m_undoButton;
    QToolButton* m_redoButton;
    QUndoStack* m_undo;
    QTimer* m_pageWrite;
};

}  // namespace velloran::app
