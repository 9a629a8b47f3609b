#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace velloran::app {

// RunStatus is the status bar's part for work in progress: a text, a progress bar
// and a Cancel button. Hidden while nothing runs; the text stays after a run.
class RunStatus : public QWidget {
    Q_OBJECT
public:
    explicit RunStatus(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows text with a busy bar; cancellable work gets the Cancel button.
    void begin(const QString& text, bool cancellable);
    // Objects done of total, and the one now in work.
    void progress(int done, int total, const QString& current);
    // Shows text alone (nothing running).
    void end(const QString& text);

signals:
    void cancelRequested();

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QShortcut* m_escape;
};

}  // namespace velloran::app
