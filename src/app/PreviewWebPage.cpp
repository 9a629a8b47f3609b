#include "app/PreviewWebPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace velloran::app {

namespace {

const QUrl kBaseUrl(QStringLiteral("about:blank"));
// The engine loads setHtml's text as a data URL of at most 2 MiB; keep a margin.
constexpr qsizetype kMaxDirectUrlChars = 2 * 1024 * 1024 - 4096;
const QByteArray kDataUrlPrefix("data:text/html;charset=UTF-8,");

// Refuses every request that could reach the network or the file system; the
// document's own load (a data URL) and "about:" pages pass.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("data") && scheme != QLatin1String("about")) {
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
}

}  // namespace

PreviewWebPage::PreviewWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    lockDown(settings());
}

QWebEngineProfile* PreviewWebPage::createProfile(QObject* parent) {
    // A profile without a storage name is off the record: nothing is written to disk.
    auto* profile = new QWebEngineProfile(parent);
    profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile));
    lockDown(profile->settings());
    return profile;
}

bool PreviewWebPage::fitsDirectLoad(const QString& html) {
    // Encoding only lengthens the text: a long one needs no encoding to be ruled out.
    if (kDataUrlPrefix.size() + html.size() > kMaxDirectUrlChars) return false;
    return kDataUrlPrefix.size() + html.toUtf8().toPercentEncoding().size() <= kMaxDirectUrlChars;
}

void PreviewWebPage::setDocumentHtml(const QString& html) {
    m_expectDocumentLoad = true;
    setHtml(html, kBaseUrl);
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                             bool isMainFrame) {
    // setHtml navigates to a data URL; only the load the program just asked for passes.
    if (m_expectDocumentLoad && isMainFrame && type == NavigationTypeTyped &&
        url.scheme() == QLatin1String("data")) {
        m_expectDocumentLoad = false;
        return true;
    }
    // "about:blank" and the document's own anchors ("about:blank#name") only.
    return url.toString().startsWith(QLatin1String("about:"));
}

QWebEnginePage* PreviewWebPage::createWindow(WebWindowType) {
    return nullptr;
}

}  // namespace velloran::app
