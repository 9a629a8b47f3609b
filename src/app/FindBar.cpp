/*
 * Builds the find strip and turns its field, buttons, keys and shortcuts into searched() signals;
 * typing in the field searches incrementally and forward, while Previous, Next, F3 and Enter
 * search on from the current match. The bar starts hidden, open() shows it, and close() hides it,
 * clears the result and emits closed().
 */
#include "app/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace velloran::app {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      m_field(new QLineEdit(this)),
      m_previous(new QToolButton(this)),
      m_next(new QToolButton(this)),
      m_matchCase(new QCheckBox(QStringLiteral("Match case"), this)),
      m_result(new QLabel(this)),
      m_close(new QToolButton(this)) {
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    // The filter sees Enter and Escape before the line edit handles them.
    m_field->installEventFilter(this);
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setToolTip(QStringLiteral("Previous match (Shift+F3)"));
    m_next->setArrowType(Qt::DownArrow);
    m_next->setToolTip(QStringLiteral("Next match (F3)"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close (Esc)"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    layout->addWidget(m_field, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_result);
    layout->addStretch(0);
    layout->addWidget(m_close);

    // textEdited fires only for the user's typing, not for text set in code, so setting the field
    // starts no search.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { emit searched(text, true, true); });
    connect(m_previous, &QToolButton::clicked, this, [this] { searchOn(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { searchOn(true); });
    // Toggling Match case searches again from the current match as if the text had just been
    // typed.
    connect(m_matchCase, &QCheckBox::toggled, this,
            [this] { emit searched(text(), true, true); });
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    hide();
}

QString FindBar::text() const {
    return m_field->text();
}

bool FindBar::matchCase() const {
    return m_matchCase->isChecked();
}

void FindBar::open() {
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::close() {
    // A hidden bar does nothing here, so closed() is not emitted a second time.
    if (isHidden()) return;
    hide();
    // found with an empty text restores the plain palette of the field.
    setResult(QString(), true);
    emit closed();
}

void FindBar::setResult(const QString& text, bool found) {
    m_result->setText(text);
    // A miss shows in the field's own colours, so that it stays readable in any palette.
    QPalette palette = this->palette();
    // An empty field is never marked, even on a miss.
    if (!found && !m_field->text().isEmpty()) {
        palette.setColor(QPalette::Base, palette.color(QPalette::Highlight));
        palette.setColor(QPalette::Text, palette.color(QPalette::HighlightedText));
    }
    m_field->setPalette(palette);
}

void FindBar::attachShortcuts(QWidget* host) {
    auto bind = [host](const QKeySequence& keys, auto slot) {
        auto* shortcut = new QShortcut(keys, host);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // host is the connection's context, so the slot stops being called once host is gone.
        QObject::connect(shortcut, &QShortcut::activated, host, slot);
    };
    bind(QKeySequence::Find, [this] { open(); });
    bind(QKeySequence(Qt::Key_F3), [this] { searchOn(true); });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { searchOn(false); });
}

void FindBar::searchOn(bool forward) {
    // With nothing to look for, F3 opens the bar for typing instead of emitting an empty search.
    if (text().isEmpty()) {
        open();
        return;
    }
    // show() brings the bar back when F3 is pressed while it is hidden.
    show();
    emit searched(text(), forward, false);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // Escape with the focus elsewhere in the bar, such as on the check box, closes it too; other
    // keys go to QWidget.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter searches back, plain Enter forward.
            searchOn(!(key->modifiers() & Qt::ShiftModifier));
            // Returning true consumes the key, so the field does not handle it as well.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velloran::app
