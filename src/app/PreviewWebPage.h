#pragma once

#include "app/PreviewDocument.h"

#include <QByteArray>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace velloran::app {

class DocumentSchemeHandler;

// PreviewWebPage is the preview's browser page: it loads the one document the program
// hands it, served from memory under a scheme of its own, follows only links within
// that document and opens no windows. Scripts of the document do not run and nothing
// remote is loaded.
class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // The scheme the documents are served under ("velloran-preview:doc/N").
    static const QByteArray kScheme;
    // Makes the scheme known to the engine; must run before the QApplication is made
    // (main and every test main call it). Calling it again does nothing.
    static void registerScheme();

    // profile must outlive the page and come from createProfile.
    PreviewWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // An off-the-record profile that serves the documents and refuses every request
    // but its own scheme, "about:" and "data:".
    static QWebEngineProfile* createProfile(QObject* parent);

    // Loads the document and returns its address; the engine reads it from memory as it
    // parses, off the window's thread.
    QUrl showDocument(const PreviewDocument& document);
    // The address of the document shown last (empty after about:blank).
    QUrl documentUrl() const { return m_documentUrl; }
    // Empties the page ("about:blank").
    void showBlank();

    // Public so that the policy can be checked without a user clicking.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    DocumentSchemeHandler* m_handler;
    QUrl m_documentUrl;
    QUrl m_expectedLoad;  // let through once: the load the program just asked for
};

}  // namespace velloran::app
