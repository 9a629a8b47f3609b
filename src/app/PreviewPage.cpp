#include "app/PreviewPage.h"

#include "app/FindBar.h"
#include "app/PreviewWebPage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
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
// A long document may take the browser a while to take in whole.
constexpr int kWholeDocumentWaitMs = 60000;
constexpr int kScriptWaitMs = 2000;
// How often a scroll asked for during a load looks for its anchor again.
constexpr int kScrollRetryMs = 100;

// A standards-mode document saying that one is on its way.
const QByteArray kLoadingDocument(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
    "<body style=\"font-family: sans-serif; color: #555\">"
    "<p id=\"velloran-loading\">Loading preview ...</p></body></html>");

const QString kAnchorCountScript = QStringLiteral("document.anchors.length");
// The text as written: the rendered text (innerText) leaves out the parts not laid out yet.
// Blank lines of the markup's layout go.
const QString kTextScript = QStringLiteral(
    "document.body ? document.body.textContent.replace(/\\r/g, '')"
    ".replace(/\\n[ \\t]*(?=\\n)/g, '').replace(/^\\n+/, '') : ''");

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

QString jsStringLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '"':
                out += QLatin1String("\\\"");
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
        if (timer.elapsed() > timeoutMs) return false;
        processEventsFor(kPollMs);
    }
    return true;
}

}  // namespace

PreviewPage::PreviewPage(QWidget* parent)
    : QWidget(parent),
      m_view(new QWebEngineView(this)),
      m_copy(new QPushButton(QStringLiteral("Copy to Clipboard"), this)),
      m_find(new FindBar(this)),
      m_progressLabel(new QLabel(QStringLiteral("Loading the document ..."), this)),
      m_progress(new QProgressBar(this)),
      m_scrollRetry(new QTimer(this)) {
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
    connect(m_page, &QWebEnginePage::loadProgress, this, &PreviewPage::showProgress);
    connect(m_page, &QWebEnginePage::loadFinished, this, &PreviewPage::loadFinished);
    m_scrollRetry->setInterval(kScrollRetryMs);
    connect(m_scrollRetry, &QTimer::timeout, this, &PreviewPage::tryPendingScroll);

    m_copy->setToolTip(
        QStringLiteral("Copies HTML content into clipboard. \nIt can be pasted to e.g. "
                       "Microsoft Word then."));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QPushButton::clicked, this, &PreviewPage::copyToClipboard);

    m_find->attachShortcuts(this);
    connect(m_find, &FindBar::searched, this, &PreviewPage::find);
    connect(m_find, &FindBar::closed, this, [this] {
        m_page->findText(QString());
        m_view->setFocus();
    });

    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(160);
    m_progress->setTextVisible(true);
    m_progressLabel->hide();
    m_progress->hide();

    auto* strip = new QWidget(this);
    strip->setFixedHeight(kStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 6, 0);
    stripLayout->addWidget(m_progressLabel);
    stripLayout->addWidget(m_progress);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_copy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_find);
    layout->addWidget(strip);
}

void PreviewPage::beginLoad(const PreviewDocument& document, bool placeholder) {
    ++m_load;
    m_pendingAnchor.reset();
    m_scrollRetry->stop();
    m_copyPending = false;
    m_html = placeholder ? QByteArray() : document.html();
    m_loading = !placeholder;
    showProgress(0);
    m_page->showDocument(document);
}

void PreviewPage::clearPage() {
    ++m_load;
    m_pendingAnchor.reset();
    m_scrollRetry->stop();
    m_copyPending = false;
    m_html = QByteArray();
    m_loading = false;
    showProgress(100);
    m_page->showBlank();
}

void PreviewPage::showLoading() {
    static const PreviewDocument kLoading(kLoadingDocument);
    beginLoad(kLoading, true);
}

void PreviewPage::Preview(const QStringList& lines) {
    startPreview(prepare(lines));
    waitForDocument();
}

PreviewPage::Prepared PreviewPage::prepare(const QStringList& lines) {
    return prepare(lines.join(QLatin1String("\r\n")).toUtf8());
}

PreviewPage::Prepared PreviewPage::prepare(const QByteArray& utf8) {
    // A null array stands for "no document"; an empty one is an empty document.
    return Prepared{PreviewDocument(utf8.isNull() ? QByteArray("") : utf8)};
}

void PreviewPage::startPreview(const Prepared& document) {
    beginLoad(document.document, false);
}

void PreviewPage::loadFinished(bool ok) {
    Q_UNUSED(ok);
    // Only the end of the document's own load counts, not that of one it replaced.
    if (!m_loading || m_page->url().adjusted(QUrl::RemoveFragment) != m_page->documentUrl())
        return;
    m_loading = false;
    showProgress(100);
    tryPendingScroll();
    if (m_copyPending) putOnClipboard();
    emit documentLoaded();
}

void PreviewPage::showProgress(int percent) {
    m_progress->setValue(percent);
    m_progressLabel->setText(m_copyPending ? QStringLiteral("Copy waits for the whole document ...")
                                           : QStringLiteral("Loading the document ..."));
    m_progressLabel->setVisible(m_loading);
    m_progress->setVisible(m_loading);
}

void PreviewPage::waitForDocument() {
    waitUntil([this] { return !m_loading; }, kWholeDocumentWaitMs);
}

void PreviewPage::waitForFirstScreen() {
    // Until the new document has come in, the page may still show the one before.
    waitUntil(
        [this] {
            return !m_loading ||
                   (m_page->url().adjusted(QUrl::RemoveFragment) == m_page->documentUrl() &&
                    anchorCount() > 0);
        },
        kAnchorWaitMs);
}

int PreviewPage::anchorCount() {
    if (m_page->documentUrl().isEmpty() ||
        m_page->url().adjusted(QUrl::RemoveFragment) != m_page->documentUrl())
        return 0;
    const QVariant count = runScript(kAnchorCountScript, kScriptWaitMs);
    return count.isValid() ? count.toInt() : 0;
}

void PreviewPage::ScrollToAnchor(const QString& name) {
    if (!hasDocument()) return;
    m_pendingAnchor = name;
    tryPendingScroll();
    // The anchor may not be there yet: look again until it is or the document is in.
    if (m_loading) m_scrollRetry->start();
}

void PreviewPage::tryPendingScroll() {
    if (!m_pendingAnchor) {
        m_scrollRetry->stop();
        return;
    }
    const int load = m_load;
    const QString name = *m_pendingAnchor;
    // Once the document is in, this is the last look.
    if (!m_loading) {
        m_scrollRetry->stop();
        m_pendingAnchor.reset();
    }
    m_page->runJavaScript(
        kScrollScript.arg(jsStringLiteral(name)),
        QWebEngineScript::ApplicationWorld, [this, load](const QVariant& found) {
            if (load == m_load && found.toInt() >= 0) {
                m_pendingAnchor.reset();
                m_scrollRetry->stop();
            }
        });
}

void PreviewPage::copyToClipboard() {
    if (!hasDocument()) return;
    m_copyPending = true;
    if (m_loading) {
        showProgress(m_progress->value());
        return;
    }
    putOnClipboard();
}

void PreviewPage::putOnClipboard() {
    m_copyPending = false;
    const int load = m_load;
    // The rendered text comes from the browser; the HTML is the document as written, so
    // that its in-document links keep reading #NAME wherever it is pasted.
    m_page->runJavaScript(kTextScript, QWebEngineScript::ApplicationWorld,
                          [this, load](const QVariant& text) {
                              if (load != m_load) return;
                              auto* data = new QMimeData;
                              data->setData(QStringLiteral("text/html"), m_html);
                              data->setText(text.toString());
                              QApplication::clipboard()->setMimeData(data);
                              emit copied();
                          });
}

void PreviewPage::find(const QString& text, bool forward, bool incremental) {
    Q_UNUSED(incremental);
    QWebEnginePage::FindFlags flags;
    if (!forward) flags |= QWebEnginePage::FindBackward;
    if (m_find->matchCase()) flags |= QWebEnginePage::FindCaseSensitively;
    if (text.isEmpty()) {
        ++m_findRequest;
        m_page->findText(QString());
        m_find->setResult(QString(), true);
        return;
    }
    // Typing asks again before the browser answered: only the last question's answer
    // counts (the browser answers the ones it dropped with no matches).
    const int request = ++m_findRequest;
    const QPointer<PreviewPage> page = this;
    m_page->findText(text, flags, [page, request](const QWebEngineFindTextResult& result) {
        if (!page || request != page->m_findRequest) return;
        FindBar* bar = page->m_find;
        if (result.numberOfMatches() == 0) {
            bar->setResult(QStringLiteral("Not found"), false);
        } else {
            bar->setResult(QStringLiteral("%1 of %2")
                               .arg(result.activeMatch())
                               .arg(result.numberOfMatches()),
                           true);
        }
    });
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

}  // namespace velloran::app
