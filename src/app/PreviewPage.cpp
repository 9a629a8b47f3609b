#include "app/PreviewPage.h"

#include "app/PreviewWebPage.h"
#include "app/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace velloran::app {

namespace {

constexpr int kStripHeight = 35;
constexpr int kPollMs = 20;
constexpr int kAnchorWaitMs = 10000;
constexpr int kBlankLoadWaitMs = 10000;
constexpr int kScriptWaitMs = 2000;
constexpr int kInjectWaitMs = 30000;
constexpr int kClipboardWaitMs = 3000;

// A standards-mode document saying that one is on its way; large documents are
// parsed into it, replacing the text.
const QString kLoadingDocument = QStringLiteral(
    "<!DOCTYPE html><html><head></head>"
    "<body style=\"font-family: sans-serif; color: #555\"><p>Loading preview ...</p></body>"
    "</html>");

const QString kAnchorCountScript = QStringLiteral("document.anchors.length");

// Names compare with only the letters A to Z folded; every other character exactly.
const QString kScrollScript = QStringLiteral(
    "(function (wanted) {"
    "  function fold(s) {"
    "    return s.replace(/[A-Z]/g, function (c) {"
    "      return String.fromCharCode(c.charCodeAt(0) + 32); });"
    "  }"
    "  var key = fold(wanted);"
    "  var anchors = document.anchors;"
    "  for (var i = 0; i < anchors.length; i++) {"
    "    if (fold(anchors[i].name) === key) { anchors[i].scrollIntoView(true); return i; }"
    "  }"
    "  return -1;"
    "})(%1)");

// Replaces the blank document's root by the parsed text; parsed scripts never run.
const QString kReplaceDocumentScript = QStringLiteral(
    "(function (html) {"
    "  var parsed = new DOMParser().parseFromString(html, 'text/html');"
    "  document.replaceChild(document.adoptNode(parsed.documentElement),"
    "                        document.documentElement);"
    "  return document.anchors.length;"
    "})(%1)");

QString jsStringLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Lets the application handle events for up to ms milliseconds without spinning.
void processEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events until done() or timeoutMs passed; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        processEventsFor(kPollMs);
    }
    return true;
}

}  // namespace

PreviewPage::PreviewPage(QWidget* parent)
    : QWidget(parent),
      m_view(new QWebEngineView(this)),
      m_copy(new QPushButton(QStringLiteral("Copy to Clipboard"), this)) {
    // The profile is created first (the page needs it) but reparented after the view,
    // so that it is destroyed after the page that uses it.
    QWebEngineProfile* profile = PreviewWebPage::createProfile(nullptr);
    m_page = new PreviewWebPage(profile, m_view);
    m_view->setPage(m_page);
    profile->setParent(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    m_copy->setToolTip(
        QStringLiteral("Copies HTML content into clipboard. \nIt can be pasted to e.g. "
                       "Microsoft Word then."));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QPushButton::clicked, this, &PreviewPage::copyToClipboard);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(kStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 6, 0);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_copy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(strip);
}

void PreviewPage::clearPage() {
    m_page->setUrl(QUrl(QStringLiteral("about:blank")));
}

void PreviewPage::showLoading() {
    m_page->setDocumentHtml(kLoadingDocument);
}

void PreviewPage::Preview(const QStringList& lines) {
    if (loadDocument(lines.join(QLatin1String("\r\n"))) > 0) {
        return;
    }
    QElapsedTimer t0;
    t0.start();
    for (;;) {
        if (anchorCount() > 0) {
            return;
        }
        processEventsFor(kPollMs);
        if (t0.elapsed() > kAnchorWaitMs) {
            return;
        }
    }
}

int PreviewPage::loadDocument(const QString& html) {
    // Start from a document without anchors, so that the wait for them cannot see the old one.
    bool blankLoaded = false;
    const QMetaObject::Connection loaded =
        connect(m_page, &QWebEnginePage::loadFinished, this,
                [&blankLoaded](bool ok) { blankLoaded = blankLoaded || ok; });
    m_page->setDocumentHtml(kLoadingDocument);
    waitUntil([&blankLoaded] { return blankLoaded; }, kBlankLoadWaitMs);
    disconnect(loaded);

    if (PreviewWebPage::fitsDirectLoad(html)) {
        m_page->setDocumentHtml(html);
        return 0;
    }
    // Too long for the engine's direct load: parse it into the empty document.
    const QVariant anchors =
        runScript(kReplaceDocumentScript.arg(jsStringLiteral(html)), kInjectWaitMs);
    return anchors.isValid() ? anchors.toInt() : 0;
}

int PreviewPage::anchorCount() {
    const QVariant count = runScript(kAnchorCountScript, kScriptWaitMs);
    return count.isValid() ? count.toInt() : 0;
}

void PreviewPage::ScrollToAnchor(const QString& name) {
    runScript(kScrollScript.arg(jsStringLiteral(name)), kScriptWaitMs);
}

QVariant PreviewPage::runScript(const QString& source, int timeoutMs) {
    // The document's own scripts are off; the program's run in the isolated
    // application world, which that setting does not cover.
    struct Result {
        bool done = false;
        QVariant value;
    };
    auto result = std::make_shared<Result>();
    m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld,
                          [result](const QVariant& value) {
                              result->value = value;
                              result->done = true;
                          });
    waitUntil([&result] { return result->done; }, timeoutMs);
    return result->value;
}

void PreviewPage::copyToClipboard() {
    WaitCursor hourglass;
    // Select all and copy act on the focused frame; the click gave the focus to the button.
    m_view->setFocus();
    // The engine copies asynchronously; wait for the clipboard to take the data.
    bool copied = false;
    const QMetaObject::Connection changed = connect(
        QApplication::clipboard(), &QClipboard::dataChanged, this, [&copied] { copied = true; });
    m_page->triggerAction(QWebEnginePage::SelectAll);
    m_page->triggerAction(QWebEnginePage::Copy);
    m_page->triggerAction(QWebEnginePage::Unselect);
    waitUntil([&copied] { return copied; }, kClipboardWaitMs);
    disconnect(changed);
    if (copied) mendCopiedLinks();
}

void PreviewPage::mendCopiedLinks() {
    // The engine writes in-document links against the page's address (about:blank#NAME),
    // which is broken once pasted elsewhere; the document itself says #NAME.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasHtml()) return;
    QString html = data->html();
    static const QRegularExpression kBlankLinks(
        QStringLiteral("(href\\s*=\\s*[\"']?)about:blank#"),
        QRegularExpression::CaseInsensitiveOption);
    if (!html.contains(kBlankLinks)) return;
    html.replace(kBlankLinks, QStringLiteral("\\1#"));
    auto* mended = new QMimeData;
    for (const QString& format : data->formats())
        if (format != QLatin1String("text/html")) mended->setData(format, data->data(format));
    mended->setHtml(html);
    QApplication::clipboard()->setMimeData(mended);
}

}  // namespace velloran::app
