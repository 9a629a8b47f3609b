#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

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
    // Loads the lines (joined by CR LF) and waits, processing events, until the whole
    // document is in and has an anchor, or 10 seconds passed.
    void Preview(const QStringList& lines);

    // A document made ready for the browser on any thread: the text of a direct load,
    // or, for one too long for that, script parts of 256K characters that write it in
    // pieces, so that no giant text is built or sent at once on the window's thread.
    struct Prepared {
        QString direct;
        QStringList parts;
    };
    static Prepared prepare(const QStringList& lines);
    // Starts loading a prepared document, a part at a time, and returns at once;
    // waitForDocument then waits as Preview does. The page must show the placeholder
    // (showLoading) before: a long document is written into it, and the wait cannot see
    // the previous document then.
    void startPreview(const Prepared& document);
    void waitForDocument();
    // Waits like waitForDocument, but only until the document shows its first anchors: a
    // long one, written in parts, shows its beginning long before its end is in.
    void waitForFirstScreen();
    // Whether a document written in parts still has parts to take in.
    bool streaming() const { return m_streaming; }
    // Scrolls the first anchor whose name equals name (A-Z case-insensitive) to the top;
    // during a document's writing, once its last part is in.
    void ScrollToAnchor(const QString& name);
    // Select all, copy, clear selection: the rendered document as text/html + text.
    void copyToClipboard();

    // Named anchors of the current document; 0 without a document.
    int anchorCount();

private:
    // Starts a new load: the parts of the one before go no further.
    void beginLoad();
    // Empties the browser, then starts loading the document.
    void loadDocument(const Prepared& document);
    // Hands the parts from index on to the browser, each once it took the one before;
    // the first once the placeholder is in (tries counts the waits for it).
    void sendParts(std::shared_ptr<const QStringList> parts, qsizetype index, int load,
                   int tries = 0);
    // Runs source against the document and waits up to timeoutMs for its value.
    QVariant runScript(const QString& source, int timeoutMs);
    // Rewrites the clipboard's about:blank#NAME links as #NAME.
    void mendCopiedLinks();

    QWebEngineView* m_view;
    QPushButton* m_copy;
    PreviewWebPage* m_page;
    int m_load = 0;  // counts loads, so that a later one stops the parts of an earlier one
    bool m_streaming = false;  // the last load's document is still being written
    bool m_firstPartIn = false;  // its first part is written into the placeholder
    std::optional<QString> m_pendingAnchor;  // a scroll waiting for the writing's end
};

}  // namespace velloran::app
