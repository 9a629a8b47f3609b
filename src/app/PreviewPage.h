#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

class QWebEngineView;
class QPushButton;

namespace velloran::app {

class PreviewWebPage;

// PreviewPage renders the HTML source in an embedded browser that runs no scripts,
// loads nothing remote, navigates only within the document and opens no windows.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    QPushButton* copyButton() const { return m_copy; }
    PreviewWebPage* page() const { return m_page; }

    // Empties the browser ("about:blank").
    void clearPage();
    // Shows "Loading preview ..." until the next document is in.
    void showLoading();
    // Loads the lines (joined by CR LF) and waits, processing events, until the
    // document has an anchor or 10 seconds passed.
    void Preview(const QStringList& lines);
    // Scrolls the first anchor whose name equals name (A-Z case-insensitive) to the top.
    void ScrollToAnchor(const QString& name);
    // Select all, copy, clear selection: the rendered document as text/html + text.
    void copyToClipboard();

    // Named anchors of the current document; 0 without a document.
    int anchorCount();

private:
    // Empties the browser, then loads html. Returns the new document's anchor count when
    // already known, else 0 (the load may still be running).
    int loadDocument(const QString& html);
    // Runs source against the document and waits up to timeoutMs for its value.
    QVariant runScript(const QString& source, int timeoutMs);
    // Rewrites the clipboard's about:blank#NAME links as #NAME.
    void mendCopiedLinks();

    QWebEngineView* m_view;
    QPushButton* m_copy;
    PreviewWebPage* m_page;
};

}  // namespace velloran::app
