#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;

namespace velloran::app {

// PreviewWebPage is the preview's browser page: it follows only links within the
// document ("about:" addresses), accepts the one load the program asks for and opens
// no windows. Scripts of the document do not run and nothing remote is loaded.
class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // profile must outlive the page; see createProfile.
    PreviewWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // An off-the-record profile that refuses every request but "about:" and "data:".
    static QWebEngineProfile* createProfile(QObject* parent);

    // Loads html as the document with base "about:blank", so in-document links read
    // "about:blank#name". Fails (loadFinished(false)) when html is longer than
    // fitsDirectLoad allows.
    void setDocumentHtml(const QString& html);
    // Whether html is short enough for setDocumentHtml (the engine's URL length limit).
    static bool fitsDirectLoad(const QString& html);

    // Public so that the policy can be checked without a user clicking.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    // Set by loadDocument: the data URL that setHtml navigates to is let through once.
    bool m_expectDocumentLoad = false;
};

}  // namespace velloran::app
