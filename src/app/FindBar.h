#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velloran::app {

// FindBar is the search strip of a text page or the preview: a field, Previous and
// Next, Match case and a result. Ctrl+F opens it, F3 and Shift+F3 search on (opening
// it while it has nothing to look for), Enter and Shift+Enter too, Escape closes it.
// The page does the searching on searched() and tells the outcome with setResult().
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* resultLabel() const { return m_result; }
    QString text() const;
    bool matchCase() const;

    // Shows the bar with the focus in its field, the text in it selected.
    void open();
    void close();
    // Shows the outcome of the last search; a miss marks the field.
    void setResult(const QString& text, bool found);

    // Binds Ctrl+F, F3 and Shift+F3 while the focus is within host.
    void attachShortcuts(QWidget* host);

signals:
    // Look for text from the current match on (forward or back); incremental while typing,
    // when the current match may simply grow.
    void searched(const QString& text, bool forward, bool incremental);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchOn(bool forward);

    QLineEdit* m_field;
    QToolButton* m_previous;
    QToolButton* m_next;
    QCheckBox* m_matchCase;
    QLabel* m_result;
    QToolButton* m_close;
};

}  // namespace velloran::app
