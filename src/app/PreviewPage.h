#pragma once

#include "app/PreviewDocument.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWebEngineView;

namespace velloran::app {

class FindBar;
class PreviewWebPage;

// PreviewPage renders the HTML source in an embedded browser that runs no scripts,
// loads nothing remote, navigates only within the document and opens no windows.
// The browser reads the document from memory as it parses it; until the whole is
// in, the page's strip shows the progress. Ctrl+F finds text in the rendered page.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    QPushButton* copyButton() const { return m_copy; }
    PreviewWebPage* page() const { return m_page; }
    FindBar* findBar() const { return m_find; }
    // The strip's "Loading ..." label with its bar, shown while a document comes in.
    QLabel* progressLabel() const { return m_progressLabel; }

    // Empties the browser ("about:blank").
    void clearPage();
    // Shows "Loading preview ..." until the next document is in.
    void showLoading();
    // Loads the lines (joined by CR LF) and waits, processing events, until the whole
    // document is in, or 60 seconds passed.
    void Preview(const QStringList& lines);

    // A document made ready for the browser on any thread.
    struct Prepared {
        PreviewDocument document;
    };
    static Prepared prepare(const QStringList& lines);
    static Prepared prepare(const QByteArray& utf8);
    // Starts loading a prepared document and returns at once.
    void startPreview(const Prepared& document);
    // Waits, processing events, until the whole document is in.
    void waitForDocument();
    // Waits like waitForDocument, but only until the document shows its first anchors.
    void waitForFirstScreen();
    // Whether the last document is still coming in.
    bool isLoading() const { return m_loading; }
    // Whether a document (not the placeholder, not the empty page) is shown or on its way.
    bool hasDocument() const { return !m_html.isNull(); }
    // Scrolls the first anchor whose name equals name (A-Z case-insensitive) to the top;
    // while the document comes in, as soon as that anchor is there.
    void ScrollToAnchor(const QString& name);
    // Puts the whole document on the clipboard: its HTML as written (links stay #NAME)
    // and the rendered text. Returns at once; copied() follows, once the document is in.
    void copyToClipboard();

    // Named anchors of the current document; 0 without a document.
    int anchorCount();

signals:
    // The whole document is in.
    void documentLoaded();
    void copied();

private:
    void beginLoad(const PreviewDocument& document, bool placeholder);
    void loadFinished(bool ok);
    void showProgress(int percent);
    void tryPendingScroll();
    void putOnClipboard();
    void find(const QString& text, bool forward, bool incremental);
    // Runs source against the document and waits up to timeoutMs for its value.
    QVariant runScript(const QString& source, int timeoutMs);

    QWebEngineView* m_view;
    QPushButton* m_copy;
    PreviewWebPage* m_page;
    FindBar* m_find;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
    QTimer* m_scrollRetry;
    QByteArray m_html;  // the document shown or coming in; null for none
    int m_load = 0;  // counts loads, so that answers about an earlier one are dropped
    bool m_loading = false;
    bool m_copyPending = false;
    int m_findRequest = 0;  // counts searches, so that only the last one's answer shows
    std::optional<QString> m_pendingAnchor;  // a scroll waiting for its anchor
};

}  // namespace velloran::app
