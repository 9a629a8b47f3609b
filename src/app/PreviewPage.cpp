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

#include <atomic>

#include <functional>
#include <memory>

namespace velloran::app {

namespace {

constexpr int kStripHeight = 35;
constexpr int kPollMs = 20;
constexpr int kAnchorWaitMs = 10000;
// A long document may take the browser a while to take in whole.
constexpr int kWholeDocumentWaitMs = 60000;
constexpr int kBlankLoadWaitMs = 10000;
constexpr int kScriptWaitMs = 2000;
// Characters of the document per script part: some milliseconds of the window's time each.
constexpr qsizetype kPartChars = 256 * 1024;
constexpr int kClipboardWaitMs = 3000;

// A standards-mode document saying that one is on its way; large documents are
// written into it, replacing the text. The marker tells the first part that the page
// shows it, and not still the document before.
const QString kLoadingDocument = QStringLiteral(
    "<!DOCTYPE html><html><head></head>"
    "<body style=\"font-family: sans-serif; color: #555\">"
    "<p id=\"velloran-loading\">Loading preview ...</p></body></html>");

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

// The parts of a long document are written into the placeholder's document, reopened,
// from the program's own script world: the browser parses and shows each as it comes,
// so the first screen is there long before the whole (written scripts never run: the
// document's own scripts are off). The first part answers -1 while the placeholder is
// not in yet; the last closes the document. A part that finds no open document of its
// load (the page went elsewhere meanwhile) does nothing.
const QString kFirstPartScript = QStringLiteral(
    "(function () {"
    "  if (!document.getElementById('velloran-loading')) return -1;"
    "  document.open(); window.velloranWriting = %2; document.write(%1); return 0;"
    "})()");
const QString kNextPartScript = QStringLiteral(
    "if (window.velloranWriting === %2) document.write(%1); 0");
const QString kCloseDocumentScript = QStringLiteral(
    "(function () {"
    "  if (window.velloranWriting !== %1) return -1;"
    "  delete window.velloranWriting;"
    "  document.close();"
    "  return document.anchors.length;"
    "})()");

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
    // The page's first load starts the browser's machinery, which holds the window's
    // thread for some hundred milliseconds: better when the window opens than at the
    // first Create.
    QTimer::singleShot(0, this, [this] {
        if (m_load == 0) clearPage();  // unless a load came first
    });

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

void PreviewPage::beginLoad() {
    ++m_load;
    m_firstPartIn = false;
    m_streaming = false;
    m_pendingAnchor.reset();
}

void PreviewPage::clearPage() {
    beginLoad();
    m_page->setUrl(QUrl(QStringLiteral("about:blank")));
}

void PreviewPage::showLoading() {
    beginLoad();
    m_page->setDocumentHtml(kLoadingDocument);
}

void PreviewPage::Preview(const QStringList& lines) {
    loadDocument(prepare(lines));
    waitForDocument();
}

PreviewPage::Prepared PreviewPage::prepare(const QStringList& lines) {
    Prepared document;
    QString html = lines.join(QLatin1String("\r\n"));
    if (PreviewWebPage::fitsDirectLoad(html)) {
        document.direct = std::move(html);
        return document;
    }
    // Each document's parts write only into the document their first part opened.
    static std::atomic<int> documents{0};
    const QString token = QString::number(++documents);
    // Parts end after a whole character (a surrogate pair stays together).
    for (qsizetype from = 0; from < html.size();) {
        qsizetype end = std::min(html.size(), from + kPartChars);
        if (end < html.size() && html.at(end - 1).isHighSurrogate()) ++end;
        const QString literal = jsStringLiteral(html.mid(from, end - from));
        document.parts << (from == 0 ? kFirstPartScript : kNextPartScript).arg(literal, token);
        from = end;
    }
    document.parts << kCloseDocumentScript.arg(token);
    return document;
}

void PreviewPage::startPreview(const Prepared& document) {
    beginLoad();
    m_streaming = !document.parts.isEmpty();
    if (!m_streaming) {
        m_page->setDocumentHtml(document.direct);
        return;
    }
    sendParts(std::make_shared<const QStringList>(document.parts), 0, m_load);
}

void PreviewPage::sendParts(std::shared_ptr<const QStringList> parts, qsizetype index,
                            int load, int tries) {
    if (load != m_load) return;  // a later load took over
    const QString& script = parts->at(index);
    if (index + 1 < parts->size()) {
        // The next part goes once the browser has taken this one: it shows what it has
        // meanwhile, and the program's own questions to the page do not wait behind all
        // the parts. The first waits for the placeholder to be in.
        m_page->runJavaScript(
            script, QWebEngineScript::ApplicationWorld,
            [this, parts, index, load, tries](const QVariant& answer) {
                if (index > 0 || answer.toInt() == 0) {
                    if (load == m_load) m_firstPartIn = true;
                    sendParts(parts, index + 1, load);
                } else if (tries * kPollMs < kBlankLoadWaitMs) {
                    QTimer::singleShot(kPollMs, this, [this, parts, load, tries] {
                        sendParts(parts, 0, load, tries + 1);
                    });
                } else if (load == m_load) {
                    m_streaming = false;  // no placeholder came: nothing is written
                }
            });
        return;
    }
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [this, load](const QVariant&) {
                              if (load != m_load) return;
                              m_streaming = false;
                              // A scroll asked for meanwhile, now that its anchor is in.
                              if (m_pendingAnchor) {
                                  m_page->runJavaScript(
                                      kScrollScript.arg(jsStringLiteral(*m_pendingAnchor)),
                                      QWebEngineScript::ApplicationWorld);
                                  m_pendingAnchor.reset();
                              }
                          });
}

void PreviewPage::waitForDocument() {
    // A document written in parts is whole once its last part is in.
    waitUntil([this] { return !m_streaming && anchorCount() > 0; }, kAnchorWaitMs);
}

void PreviewPage::waitForFirstScreen() {
    // Until its first part is in, the page may still show the document before.
    waitUntil([this] { return (!m_streaming || m_firstPartIn) && anchorCount() > 0; },
              kAnchorWaitMs);
}

void PreviewPage::loadDocument(const Prepared& document) {
    // Start from a document without anchors, so that the wait for them cannot see the old one.
    bool blankLoaded = false;
    const QMetaObject::Connection loaded =
        connect(m_page, &QWebEnginePage::loadFinished, this,
                [&blankLoaded](bool ok) { blankLoaded = blankLoaded || ok; });
    showLoading();
    waitUntil([&blankLoaded] { return blankLoaded; }, kBlankLoadWaitMs);
    disconnect(loaded);
    startPreview(document);
}

int PreviewPage::anchorCount() {
    const QVariant count = runScript(kAnchorCountScript, kScriptWaitMs);
    return count.isValid() ? count.toInt() : 0;
}

void PreviewPage::ScrollToAnchor(const QString& name) {
    // The anchor may not be written yet: the scroll then waits for the last part.
    if (m_streaming) {
        m_pendingAnchor = name;
        return;
    }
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
    // The whole document, not the part of it written so far.
    waitUntil([this] { return !m_streaming; }, kWholeDocumentWaitMs);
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
