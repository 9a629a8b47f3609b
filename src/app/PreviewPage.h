#pragma once

#include <QStringList>
#include <QWidget>

class QWebEngineView;
class QPushButton;

namespace velloran::app {

// PreviewPage renders the HTML source in an embedded browser that runs no scripts,
// loads nothing remote, navigates only within the document and opens no windows.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    QPushButton* copyButton() const { return m_copy; }

    // Empties the browser ("about:blank").
    void clearPage();
    // Loads the lines (joined by CR LF) and waits, processing events, until the
    // document has an anchor or 10 seconds passed.
    void Preview(const QStringList& lines);
    // Scrolls the first anchor whose name equals name (A-Z case-insensitive) to the top.
    void ScrollToAnchor(const QString& name);
    // Select all, copy, clear selection: the rendered document as text/html + text.
    void copyToClipboard();

private:
    QWebEngineView* m_view;
    QPushButton* m_copy;
};

}  // namespace velloran::app
