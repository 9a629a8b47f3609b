/*
 * Edits the descriptions of one section of a descriptions document through four key fields and a
 * member table, and keeps an attached OutputPane page in step with it. Edits enter the undo stack
 * as SetValue commands, whose redo and undo call apply. apply changes m_doc, refreshes what is
 * shown and restarts a 250 ms timer that writes the whole document back into the page. Text typed
 * into the page itself sets m_pageChanged; the next read rebuilds m_doc from the page's lines and
 * clears the undo stack. m_writing keeps the editor's own writes to the page and the table from
 * coming back as edits.
 */
#include "app/DescriptionsEditor.h"

#include "app/OutputPane.h"
#include "descriptions/Markup.h"

#include <Qsci/qsciscintilla.h>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace velloran::app {

namespace {

// The key of an object's main description. A package routine's row in the member table edits this
// key in the routine's own section.
const QString kDescription = QStringLiteral("_Description");

// The keys of the form's fields, with their captions, in the order the page writes them.
// No mnemonics: the window's fields and menus hold every letter.
struct FieldKey {
    const char* key;
    const char* caption;
};
// This order is the order of the form's rows. Each key also names its edit, for example
// "field_Description".
constexpr FieldKey kFieldKeys[] = {{"_Description", "Description"},
                                   {"_Note", "Note"},
                                   {"_Scope", "Scope"},
                                   {"_FootNote", "Footnote"}};

// The member rows' roles: the section and key their description is kept under.
constexpr int kSectionRole = Qt::UserRole;
// Each cell of a member row carries the section and key it edits, so memberEdited needs no lookup
// by row.
constexpr int kKeyRole = Qt::UserRole + 1;

// How long typing may go on before the page is written: a large page takes its time.
constexpr int kPageWriteDelayMs = 250;

// Shows an em dash where no source holds a text.
QString SourceCaption(const QString& source) {
    if (source == QLatin1String("none")) return QStringLiteral("\u2014");
    return source;
}

}  // namespace

// One change of one key; the steps of one field's typing merge.
class DescriptionsEditor::SetValue : public QUndoCommand {
public:
    // run ties the command to one stretch of typing. m_editRun goes up on focus loss, on a change
    // of row or section and on undo or redo keys, so steps after such an event start a new
    // command. The text names the step: key _Note of section X reads "note of X", and member COL
    // reads "description of X.COL".
    SetValue(DescriptionsEditor* editor, QString section, QString key, QString before,
             QString after, int run)
        : m_editor(editor), m_section(std::move(section)), m_key(std::move(key)),
          m_before(std::move(before)), m_after(std::move(after)), m_run(run) {
        setText(m_key.startsWith(QLatin1Char('_'))
                    ? QStringLiteral("%1 of %2").arg(m_key.mid(1).toLower(), m_section)
                    : QStringLiteral("description of %1.%2").arg(m_section, m_key));
    }
    int id() const override { return 1; }
    // The stack offers each newly pushed command to the one on top with the same id. Merging keeps
    // the first before and takes the latest after, so one undo restores the text as it was before
    // the run began.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const SetValue*>(other);
        if (next->m_run != m_run || next->m_section != m_section || next->m_key != m_key)
            return false;
        m_after = next->m_after;
        return true;
    }
    // QUndoStack::push calls redo, so the value is applied here, not in setValue.
    void redo() override { m_editor->apply(m_section, m_key, m_after); }
    void undo() override { m_editor->apply(m_section, m_key, m_before); }

private:
    // The stack is a child of the editor, so no command outlives the editor it points to.
    DescriptionsEditor* m_editor;
    QString m_section, m_key, m_before, m_after;
    int m_run;
};

DescriptionsEditor::DescriptionsEditor(QWidget* parent)
    : QWidget(parent),
      m_heading(new QLabel(this)),
      m_hint(new QLabel(this)),
      m_form(new QWidget(this)),
      m_members(new QTableWidget(0, 3, this)),
      m_preview(new QTextBrowser(this)),
      m_undoButton(new QToolButton(this)),
      m_redoButton(new QToolButton(this)),
      m_undo(new QUndoStack(this)),
      m_pageWrite(new QTimer(this)) {
    setObjectName(QStringLiteral("descriptionsEditor"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    top->addWidget(m_heading, 1);
    // Fixed captions, so that the buttons keep their size; the step is in the tip.
    auto* undo = new QAction(QStringLiteral("Undo"), this);
    auto* redo = new QAction(QStringLiteral("Redo"), this);
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    connect(undo, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(redo, &QAction::triggered, m_undo, &QUndoStack::redo);
    // Tips name the step, for example "Undo note of X"; the captions stay fixed.
    connect(m_undo, &QUndoStack::indexChanged, this, [this, undo, redo] {
        undo->setEnabled(m_undo->canUndo());
        redo->setEnabled(m_undo->canRedo());
        undo->setToolTip(QStringLiteral("Undo ") + m_undo->undoText());
        redo->setToolTip(QStringLiteral("Redo ") + m_undo->redoText());
    });
    undo->setEnabled(false);
    redo->setEnabled(false);
    for (QAction* action : {undo, redo}) {
        // The shortcuts act only while focus is inside the editor.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    m_undoButton->setDefaultAction(undo);
    m_redoButton->setDefaultAction(redo);
    top->addWidget(m_undoButton);
    top->addWidget(m_redoButton);
    layout->addLayout(top);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    auto* form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    for (const FieldKey& f : kFieldKeys) {
        Field field{QLatin1String(f.key), new QLineEdit(m_form), new QLabel(m_form)};
        field.edit->setObjectName(QStringLiteral("field") + field.key);
        // The filter takes over the fields' undo and redo keys and notes focus loss; see
        // eventFilter.
        field.edit->installEventFilter(this);
        // The width fits "catalogue", the longest source caption, so the row does not reflow when
        // the caption changes.
        field.source->setMinimumWidth(field.source->fontMetrics().horizontalAdvance("catalogue  "));
        auto* row = new QHBoxLayout();
        row->addWidget(field.edit, 1);
        row->addWidget(field.source);
        auto* caption = new QLabel(QString::fromUtf8(f.caption), m_form);
        caption->setBuddy(field.edit);
        form->addRow(caption, row);
        const QString key = field.key;
        // textEdited fires only for user edits, not for setText in refreshFields, so a refresh
        // never pushes a command.
        connect(field.edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            setValue(m_section, key, text);
        });
        m_fields.push_back(field);
    }
    layout->addWidget(m_form);

    m_members->setHorizontalHeaderLabels(
        {QStringLiteral("Member"), QStringLiteral("Description"), QStringLiteral("From")});
    m_members->verticalHeader()->hide();
    m_members->verticalHeader()->setDefaultSectionSize(m_members->fontMetrics().height() + 8);
    m_members->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_members->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_members->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_members->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_members->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_members, &QTableWidget::itemChanged, this, &DescriptionsEditor::memberEdited);
    // Moving to another row starts a new run, so edits to two members never merge into one step.
    connect(m_members, &QTableWidget::currentCellChanged, this, [this] {
        ++m_editRun;
        refreshPreview();
    });
    layout->addWidget(m_members, 3);

    auto* previewCaption = new QLabel(QStringLiteral("As the document shows it:"), this);
    layout->addWidget(previewCaption);
    m_preview->setReadOnly(true);
    m_preview->setOpenLinks(false);
    m_preview->setMaximumHeight(m_preview->fontMetrics().lineSpacing() * 7);
    layout->addWidget(m_preview, 1);

    // Each apply restarts the timer, so the page is written 250 ms after the last change.
    m_pageWrite->setSingleShot(true);
    m_pageWrite->setInterval(kPageWriteDelayMs);
    connect(m_pageWrite, &QTimer::timeout, this, &DescriptionsEditor::writePage);
    refresh();
}

void DescriptionsEditor::attachPage(OutputPane* page) {
    m_page = page;
    // writePage's own changes are ignored through m_writing. Any other change marks the page as
    // newer and, while the editor is shown, refreshes it after the current event.
    connect(page->editor(), &QsciScintilla::textChanged, this, [this] {
        if (m_writing) return;
        m_pageChanged = true;
        if (isVisible()) QTimer::singleShot(0, this, [this] { refresh(); });
    });
    // A filled page is reread at once, even while the editor is hidden.
    connect(page, &OutputPane::filled, this, [this] {
        m_pageChanged = true;
        refresh();
    });
}

// The generated lines and the file's bytes serve only to tell where each value comes from and to
// give shownValue its fallback. Setting m_pageChanged makes the refresh reread the page.
void DescriptionsEditor::setOrigins(const QStringList& generated, const QByteArray& fileBytes) {
    m_generated = descriptions::DescriptionsDocument(generated);
    m_file = descriptions::DescriptionsDocument::fromBytes(fileBytes);
    m_pageChanged = true;
    refresh();
}

void DescriptionsEditor::showSection(const QString& section) {
    // A new section ends the current run.
    if (section != m_section) ++m_editRun;
    m_section = section;
    refresh();
}

// Reads the page first, so callers see text typed into it.
const descriptions::DescriptionsDocument& DescriptionsEditor::document() {
    readPageIfChanged();
    return m_doc;
}

void DescriptionsEditor::readPageIfChanged() {
    // Without a page the flag stays set, and m_doc is kept.
    if (!m_pageChanged || !m_page) return;
    m_pageChanged = false;
    // Typed into the page, the text is the page's own: the form's steps no longer apply.
    m_doc = descriptions::DescriptionsDocument(m_page->lines());
    m_undo->clear();
}

// Returns the document's value, unless both it and the generated value are empty. Then the file's
// value shows, for example a note the file holds but the generated lines lack.
QString DescriptionsEditor::shownValue(const QString& section, const QString& key) const {
    const QString value = m_doc.value(section, key).value_or(QString());
    if (value == m_generated.value(section, key).value_or(QString()) && value.isEmpty())
        return m_file.value(section, key).value_or(QString());
    return value;
}

// Checks in order. A value that differs from the generated one is "edited". Otherwise a non-empty
// file value gives "file", any other non-empty value gives "catalogue", and nothing at all gives
// "none".
QString DescriptionsEditor::sourceOf(const QString& section, const QString& key) const {
    const QString value = m_doc.value(section, key).value_or(QString());
    if (value != m_generated.value(section, key).value_or(QString()))
        return QStringLiteral("edited");
    if (!m_file.value(section, key).value_or(QString()).isEmpty()) return QStringLiteral("file");
    // The Create writes the catalogue's text where the file has none.
    if (!value.isEmpty()) return QStringLiteral("catalogue");
    return QStringLiteral("none");
}

void DescriptionsEditor::setValue(const QString& section, const QString& key,
                                  const QString& value) {
    readPageIfChanged();
    // An empty or missing section and an unchanged value push nothing, so the stack holds no empty
    // steps.
    if (section.isEmpty() || !m_doc.hasSection(section)) return;
    const QString before = m_doc.value(section, key).value_or(QString());
    if (before == value) return;
    m_undo->push(new SetValue(this, section, key, before, value, m_editRun));
}

// Runs for both redo and undo. Fields, members and preview refresh only for the shown section or
// one of its PACKAGE.ROUTINE sections. force is false, so a field being typed keeps its cursor.
void DescriptionsEditor::apply(const QString& section, const QString& key, const QString& value) {
    m_doc.setValue(section, key, value);
    m_pageWrite->start();
    if (section == m_section || section.startsWith(m_section + QLatin1Char('.'))) {
        refreshFields(false);
        refreshMembers();
        refreshPreview();
    }
}

// Writes a pending change at once; it does nothing when no write is waiting.
void DescriptionsEditor::flush() {
    if (m_pageWrite->isActive()) {
        m_pageWrite->stop();
        writePage();
    }
}

void DescriptionsEditor::writePage() {
    if (!m_page) return;
    // Keeps the page's textChanged from marking the page as newer, which would rebuild m_doc and
    // clear the undo stack.
    m_writing = true;
    m_page->replaceLines(m_doc.lines());
    m_writing = false;
}

QLineEdit* DescriptionsEditor::field(const QString& key) const {
    for (const Field& f : m_fields)
        if (f.key == key) return f.edit;
    // Returns nullptr for a key that is not one of the four.
    return nullptr;
}

QLabel* DescriptionsEditor::fieldSource(const QString& key) const {
    for (const Field& f : m_fields)
        if (f.key == key) return f.source;
    return nullptr;
}

void DescriptionsEditor::refresh() {
    readPageIfChanged();
    // A section the document lacks disables the form and table and explains why in the hint.
    const bool shown = !m_section.isEmpty() && m_doc.hasSection(m_section);
    m_heading->setText(m_section.isEmpty() ? QStringLiteral("No object chosen") : m_section);
    if (m_section.isEmpty())
        m_hint->setText(QStringLiteral("Choose an object in the tree to edit its descriptions."));
    else if (!shown)
        m_hint->setText(QStringLiteral("The Descriptions page holds no section %1: tick the "
                                       "object and press Create to edit it here.")
                            .arg(m_section));
    m_hint->setVisible(!shown);
    m_form->setEnabled(shown);
    m_members->setEnabled(shown);
    refreshFields(true);
    refreshMembers();
    refreshPreview();
}

void DescriptionsEditor::refreshFields(bool force) {
    const bool shown = !m_section.isEmpty() && m_doc.hasSection(m_section);
    for (const Field& f : m_fields) {
        const QString text = shown ? shownValue(m_section, f.key) : QString();
        // After an edit the field keeps its text (and cursor) while the document holds it,
        // trimmed as every value is: a blank typed last stays, and an emptied note does not
        // show the file's again.
        const bool typed = !force && m_doc.value(m_section, f.key).value_or(QString()) ==
                                         f.edit->text().trimmed();
        // With force, as refresh passes it, every field is reset to shownValue. Otherwise a field
        // whose trimmed text matches the document keeps what was typed.
        if (f.edit->text() != text && !typed) f.edit->setText(text);
        f.source->setText(shown ? SourceCaption(sourceOf(m_section, f.key)) : QString());
        f.edit->setToolTip(shown ? QStringLiteral("[%1] %2").arg(m_section, f.key) : QString());
    }
}

void DescriptionsEditor::refreshMembers() {
    struct Member {
        QString label, section, key;
    };
    std::vector<Member> members;
    if (!m_section.isEmpty() && m_doc.hasSection(m_section)) {
        // The section's own keys come first in the document's order; keys starting with '_' belong
        // to the form.
        for (const QString& key : m_doc.keys(m_section))
            if (!key.startsWith(QLatin1Char('_'))) members.push_back({key, m_section, key});
        // A package's routines have sections of their own, named PACKAGE.ROUTINE.
        const QString prefix = m_section + QLatin1Char('.');
        // For example, section PKG lists PKG.PROC, or pkg.proc, as member PROC, edited under
        // _Description of that section.
        for (const QString& section : m_doc.sections())
            if (section.startsWith(prefix, Qt::CaseInsensitive))
                members.push_back({section.mid(prefix.size()), section, kDescription});
    }
    // Keeps the itemChanged signals from setText and setData here from reaching memberEdited as
    // edits.
    m_writing = true;
    const int current = m_members->currentRow();
    // Existing items are reused, and the count changes only when needed, so the current cell
    // survives a refresh.
    if (m_members->rowCount() != int(members.size())) m_members->setRowCount(int(members.size()));
    for (int row = 0; row < int(members.size()); ++row) {
        const Member& m = members[size_t(row)];
        auto cell = [&](int column, const QString& text, bool editable) {
            QTableWidgetItem* item = m_members->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_members->setItem(row, column, item);
            }
            // Setting only changed texts avoids resetting cells whose text is the same.
            if (item->text() != text) item->setText(text);
            item->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                                    : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setData(kSectionRole, m.section);
            item->setData(kKeyRole, m.key);
        };
        cell(0, m.label, false);
        cell(1, m_doc.value(m.section, m.key).value_or(QString()), true);
        cell(2, SourceCaption(sourceOf(m.section, m.key)), false);
    }
    // Restores the previous row in the Description column, if that row still exists.
    if (current >= 0 && current < m_members->rowCount()) m_members->setCurrentCell(current, 1);
    m_writing = false;
}

void DescriptionsEditor::memberEdited(QTableWidgetItem* item) {
    // Only the Description column is editable. Changes outside it, or during refreshMembers, are
    // not edits.
    if (m_writing || item->column() != 1) return;
    setValue(item->data(kSectionRole).toString(), item->data(kKeyRole).toString(), item->text());
}

void DescriptionsEditor::refreshPreview() {
    // Without a shown section the preview is emptied.
    if (m_section.isEmpty() || !m_doc.hasSection(m_section)) return m_preview->clear();
    const descriptions::IsSection isSection = [this](const QString& name) {
        return m_doc.hasSection(name);
    };
    // Shows the main description, then the current member's cell text, with the document's
    // sections passed to FormatDescription as the lookup.
    QString html = descriptions::FormatDescription(shownValue(m_section, kDescription), isSection);
    const int row = m_members->currentRow();
    if (row >= 0 && m_members->item(row, 1)) {
        const QTableWidgetItem* member = m_members->item(row, 0);
        html += QStringLiteral("<hr/><b>%1</b>: ").arg(member->text().toHtmlEscaped()) +
                descriptions::FormatDescription(m_members->item(row, 1)->text(), isSection);
    }
    m_preview->setHtml(html);
}

bool DescriptionsEditor::eventFilter(QObject* watched, QEvent* event) {
    // A field's own undo would bypass the document: the form's steps serve instead.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo);
        if (undo || redo) {
            if (event->type() == QEvent::KeyPress) {
                // Raising the run first stops typing after an undo from merging into the command
                // now on top.
                ++m_editRun;
                undo ? m_undo->undo() : m_undo->redo();
            }
            event->accept();
            return true;
        }
    }
    // Focus leaving a field ends its run, so the next typing there is a separate undo step.
    if (event->type() == QEvent::FocusOut) ++m_editRun;
    return QWidget::eventFilter(watched, event);
}

}  // namespace velloran::app
