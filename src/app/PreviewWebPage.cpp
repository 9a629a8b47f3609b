#include "app/PreviewWebPage.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>

namespace velloran::app {

const QByteArray PreviewWebPage::kScheme("velloran-preview");

// Serves the profile's current document from memory; every other address of the
// scheme is not found.
class DocumentSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setDocument(const QUrl& url, const PreviewDocument& document) {
        m_url = url;
        m_document = document;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (job->requestUrl().adjusted(QUrl::RemoveFragment) != m_url) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The engine reads the device on its own thread; the bytes are shared, not copied,
        // and never change (a new document is a new byte array).
        QIODevice* device = m_document.openDevice();
        connect(job, &QObject::destroyed, device, &QObject::deleteLater);
        // The window's texts are UTF-8, whatever the document says of itself.
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), device);
    }

private:
    QUrl m_url;
    PreviewDocument m_document;
};

namespace {

const QUrl kBlankUrl(QStringLiteral("about:blank"));

// Refuses every request that could reach the network or the file system; the
// documents' own scheme, pictures given as data URLs and "about:" pages pass.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(PreviewWebPage::kScheme) &&
            scheme != QLatin1String("data") && scheme != QLatin1String("about")) {
            info.block(true);
        }
    }
};

void lockDown(QWebEngineSettings* settings) {
    // The document carries users' descriptions unescaped: none of its scripts may run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Links of the document are not Tab stops: the preview is one stop in the window.
    settings->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain, false);
}

}  // namespace

void PreviewWebPage::registerScheme() {
    if (!QWebEngineUrlScheme::schemeByName(kScheme).name().isEmpty()) return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure, so that the engine treats it like https; no access to local files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PreviewWebPage::PreviewWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent),
      m_handler(profile->findChild<DocumentSchemeHandler*>()) {
    lockDown(settings());
}

QWebEngineProfile* PreviewWebPage::createProfile(QObject* parent) {
    // A profile without a storage name is off the record: nothing is written to disk.
    auto* profile = new QWebEngineProfile(parent);
    profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile));
    profile->installUrlSchemeHandler(kScheme, new DocumentSchemeHandler(profile));
    lockDown(profile->settings());
    return profile;
}

QUrl PreviewWebPage::showDocument(const PreviewDocument& document) {
    // Every document gets an address of its own: the engine never takes a new one for
    // the one before, and a late request for an old one finds nothing.
    static std::atomic<int> documents{0};
    const QUrl url(QStringLiteral("%1:doc/%2")
                       .arg(QLatin1String(kScheme))
                       .arg(++documents));
    if (m_handler) m_handler->setDocument(url, document);
    m_documentUrl = url;
    m_expectedLoad = url;
    load(url);
    return url;
}

void PreviewWebPage::showBlank() {
    m_documentUrl.clear();
    if (m_handler) m_handler->setDocument(QUrl(), PreviewDocument());
    m_expectedLoad = kBlankUrl;
    load(kBlankUrl);
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                             bool isMainFrame) {
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    // The load the program just asked for.
    if (!m_expectedLoad.isEmpty() && url == m_expectedLoad) {
        m_expectedLoad.clear();
        return true;
    }
    // Anchors of the document shown ("velloran-preview:doc/N#name").
    if (!m_documentUrl.isEmpty() && url.adjusted(QUrl::RemoveFragment) == m_documentUrl &&
        url.hasFragment())
        return true;
    // "about:blank" and its anchors.
    return url.scheme() == QLatin1String("about");
}

QWebEnginePage* PreviewWebPage::createWindow(WebWindowType) {
    return nullptr;
}

}  // namespace velloran::app
