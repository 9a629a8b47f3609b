// window_bench: drives the real window on a database: Connect, check every
// object, Create, then a Create cancelled after 300 ms, then Export as Markdown and
// as JSON into a scratch folder. Prints how long each step took (listing, tree
// rebuild, the run on the worker, panes and preview after it), the longest time the
// window processed no events during Connect, Create and each Export (what the user
// sees as a freeze) and how soon Cancel stops the run. Can save screenshots of the
// window during Create (FILE-running.png) and after it.
//
//   window_bench --database PATH [--charset NAME] [--dialect 1|3] [--screenshot FILE.png]

#include "app/MainWindow.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/PreviewWebPage.h"
#include "catalog/ObjectTree.h"
#include "generate/Formats.h"
#include "session/DocumentationSession.h"

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Freeze {
    qint64 totalMs = 0;
    qint64 firstMs = 0;    // from the start until the window first handled events again
    qint64 longestMs = 0;  // the longest stretch without handled events
    qint64 longestEndMs = 0;  // when that stretch ended
    QStringList longStretches;  // every stretch over 100 ms: "length@end"
    std::vector<std::pair<qint64, qint64>> stretches;  // over 10 ms: length, end

    // The longest stretch that ended by (or, with after set, after) ms from the start.
    qint64 longestUntil(qint64 ms, bool after = false) const {
        qint64 longest = 0;
        for (const auto& [length, end] : stretches)
            if ((end <= ms) != after) longest = std::max(longest, length);
        return longest;
    }
};

// Runs body from inside the event loop while a 1 ms heartbeat notes the gaps between
// its beats: the stretches in which the window handled no events. The loop runs on
// for a moment after body, so that the repaint body caused is counted too.
Freeze RunInEventLoop(const std::function<void()>& body) {
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    Freeze freeze;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastBeat == 0) freeze.firstMs = now;
        if (lastBeat != 0 && now - lastBeat > 100)
            freeze.longStretches << QStringLiteral("%1@%2").arg(now - lastBeat).arg(now);
        if (lastBeat != 0 && now - lastBeat > 10) freeze.stretches.emplace_back(now - lastBeat, now);
        if (now - lastBeat > freeze.longestMs) {
            freeze.longestMs = now - lastBeat;
            freeze.longestEndMs = now;
        }
        lastBeat = now;
    });
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        clock.start();
        heartbeat.start();
        body();
        freeze.totalMs = clock.elapsed();
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    loop.exec();
    if (lastBeat == 0) freeze.firstMs = clock.elapsed();
    freeze.longestMs = std::max(freeze.longestMs, clock.elapsed() - lastBeat);
    return freeze;
}

// The bench's own wait for the window's run to end (the window spins no loop of its own).
void WaitForIdle(velloran::app::MainWindow& w) {
    if (!w.isBusy()) return;
    QEventLoop loop;
    QObject::connect(&w, &velloran::app::MainWindow::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 Timed(const std::function<void()>& body) {
    QElapsedTimer t;
    t.start();
    body();
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velloran;
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app::PreviewWebPage::registerScheme();
    QApplication app(argc, argv);
    QString database, charset = "NONE", dialect = "3", screenshot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--database")
            database = args[i + 1];
        else if (args[i] == "--charset")
            charset = args[i + 1];
        else if (args[i] == "--dialect")
            dialect = args[i + 1];
        else if (args[i] == "--screenshot")
            screenshot = args[i + 1];
    }
    if (database.isEmpty()) {
        std::fputs(
            "usage: window_bench --database PATH [--charset NAME] [--dialect 1|3] "
            "[--screenshot FILE.png]\n",
            stderr);
        return 2;
    }
    app::Dialogs dialogs = app::Dialogs::standard();
    int failures = 0;
    dialogs.error = [&](QWidget*, const QString& t) {
        std::fprintf(stderr, "error: %s\n", qPrintable(t));
        ++failures;
    };
    dialogs.warning = dialogs.error;
    QTemporaryDir exportDir;
    QString exportTarget;
    dialogs.saveFile = [&](QWidget*, const QString&, const QString&) { return exportTarget; };
    dialogs.chooseFolder = [&](QWidget*, const QString&) { return exportTarget; };
    app::MainWindow w(dialogs);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) std::fputs("window not exposed\n", stderr);
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(database);
    w.cbCharset()->setCurrentText(charset);
    w.cbDialect()->setCurrentText(dialect);

    // Connect as the button does, then the listing again on a second session.
    const Freeze connect = RunInEventLoop([&] {
        w.bConnectClick();
        WaitForIdle(w);
    });
    if (!w.connection().isOpen()) return 1;
    session::DocumentationSession scratch;
    scratch.connect(w.connection().params());
    const qint64 listMs = Timed([&] { scratch.refresh(QString()); });
    const qint64 treeMs = Timed([&] { w.tree()->rebuild(w.objectTree()); });

    for (int g : w.objectTree().groups())
        if (!w.objectTree().node(g).children.empty()) emit w.tree()->toggleRequested(g);
    w.tree()->expandAll();
    QTest::qWait(50);

    // Create as the button does, until the document is in the preview; the run itself
    // ends when the worker hands its texts over.
    QElapsedTimer clock;
    qint64 runEndMs = 0;
    const QMetaObject::Connection ended =
        QObject::connect(&w, &app::MainWindow::runFinished, [&] { runEndMs = clock.elapsed(); });
    QString runningShot;
    qint64 firstScreenMs = 0;
    qint64 shownMs = 0;  // when the page first answered with anchors of the new document
    qint64 wholeMs = 0;
    // Asks the page every 50 ms after the run, without waiting for the answer.
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (runEndMs == 0 || shownMs != 0) return;
        w.preview()->page()->runJavaScript(
            QStringLiteral("document.anchors.length"), QWebEngineScript::ApplicationWorld,
            [&](const QVariant& count) {
                if (shownMs == 0 && count.toInt() > 0) shownMs = clock.elapsed();
            });
    });
    // The jump: noted by the probe once the page has scrolled.
    QString lastObject;
    for (int g : w.objectTree().groups())
        if (!w.objectTree().node(g).children.empty())
            lastObject = w.objectTree().node(w.objectTree().node(g).children.back()).caption;
    qint64 jumpAskedMs = 0;
    qint64 jumpedMs = 0;
    QObject::connect(w.preview()->page(), &QWebEnginePage::scrollPositionChanged, [&](QPointF p) {
        if (jumpedMs == 0 && jumpAskedMs != 0 && p.y() > 0) jumpedMs = clock.elapsed();
    });
    const Freeze create = RunInEventLoop([&] {
        clock.start();
        probe.start();
        w.bStartClick();
        if (!screenshot.isEmpty()) {
            QTest::qWait(400);
            runningShot = screenshot;
            runningShot.replace(QStringLiteral(".png"), QStringLiteral("-running.png"));
            w.grab().save(runningShot);
        }
        WaitForIdle(w);
        firstScreenMs = clock.elapsed();
        // A long document shows its beginning first; the rest goes on coming in. A jump
        // to the last object asked for meanwhile lands as soon as its section is there.
        if (!lastObject.isEmpty()) {
            jumpAskedMs = clock.elapsed();
            w.preview()->ScrollToAnchor(lastObject);
        }
        if (!QTest::qWaitFor([&] { return !w.preview()->isLoading(); }, 120000)) ++failures;
        wholeMs = clock.elapsed();
        (void)QTest::qWaitFor([&] { return w.preview()->page()->scrollPosition().y() > 0; }, 5000);
        probe.stop();
    });
    const qint64 previewAfterRunMs = firstScreenMs - runEndMs;
    QObject::disconnect(ended);

    // Copy to Clipboard on the whole document, until the clipboard holds it.
    qint64 copyMs = -1;
    qsizetype copiedChars = 0;
    const Freeze copy = RunInEventLoop([&] {
        QElapsedTimer copyClock;
        bool copied = false;
        const QMetaObject::Connection done =
            QObject::connect(w.preview(), &app::PreviewPage::copied, [&] { copied = true; });
        copyClock.start();
        w.preview()->copyToClipboard();
        if (!QTest::qWaitFor([&] { return copied; }, 60000)) ++failures;
        copyMs = copyClock.elapsed();
        QObject::disconnect(done);
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            copiedChars = data->data(QStringLiteral("text/html")).size();
    });

    // Cancel: how long from the request until the worker has stopped.
    qint64 cancelMs = -1;
    {
        QElapsedTimer cancelClock;
        const QMetaObject::Connection stopped = QObject::connect(
            &w, &app::MainWindow::runFinished, [&] { cancelMs = cancelClock.elapsed(); });
        w.bStartClick();
        QTest::qWait(300);
        cancelClock.start();
        w.cancelRun();
        WaitForIdle(w);
        QObject::disconnect(stopped);
    }

    // Export as the menu does, into an empty folder each time.
    struct ExportFigure {
        QString format;
        qint64 totalMs = 0;
        Freeze freeze;
    };
    std::vector<ExportFigure> exports;
    for (const char* name : {"markdown", "json"}) {
        const generate::ModelFormat* format = generate::FindModelFormat(QString::fromLatin1(name));
        if (!format) continue;
        const QString folder = exportDir.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        exportTarget = format->writesFolder()
                           ? folder
                           : QDir(folder).filePath(QString::fromUtf8(format->fileName));
        ExportFigure figure{QString::fromLatin1(name)};
        figure.freeze = RunInEventLoop([&] {
            w.exportClick(*format);
            WaitForIdle(w);
        });
        figure.totalMs = figure.freeze.totalMs;
        exports.push_back(figure);
    }

    // The run alone again, on the scratch session.
    generate::MemorySink sink;
    scratch.selectAll();
    const qint64 generateMs = Timed([&] { scratch.document(w.runOptions(), sink); });

    int objects = 0;
    for (int g : w.objectTree().groups()) objects += int(w.objectTree().node(g).children.size());
    std::printf("objects %d  connect+tree %lld ms  create until the preview shows the document %lld ms\n",
                objects, connect.totalMs, firstScreenMs);
    std::printf("connect: listing %lld ms, tree rebuild %lld ms; longest freeze %lld ms\n", listMs,
                treeMs, connect.longestMs);
    std::printf(
        "create: run (worker) %lld ms (alone: %lld ms); panes and preview after the run %lld ms; "
        "document shown in the preview %lld ms after the run, whole %lld ms after it; longest "
        "freeze %lld ms, ending %lld ms after the click\n",
        runEndMs, generateMs, previewAfterRunMs, shownMs ? shownMs - runEndMs : -1,
        wholeMs - runEndMs, create.longestMs, create.longestEndMs);
    std::printf("create: longest freeze until the panes are filled and the document shows %lld ms, "
                "while the preview fills in behind it %lld ms\n",
                create.longestUntil(firstScreenMs), create.longestUntil(firstScreenMs, true));
    std::printf("create: stretches over 100 ms without events (length@end, ms after the click): %s\n",
                create.longStretches.isEmpty() ? "none"
                                               : qPrintable(create.longStretches.join(' ')));
    std::printf(
        "preview: a jump to %s asked %lld ms after the run landed %lld ms after it; copy of the "
        "whole document (%lld bytes of HTML) %lld ms, longest freeze %lld ms\n",
        qPrintable(lastObject), jumpAskedMs - runEndMs, jumpedMs ? jumpedMs - runEndMs : -1,
        static_cast<long long>(copiedChars), copyMs, copy.longestMs);
    std::printf("cancel: worker stopped %lld ms after the request\n", cancelMs);
    for (const ExportFigure& e : exports)
        std::printf("export %s: %lld ms; longest freeze %lld ms, ending %lld ms after the click; "
                    "stretches over 100 ms: %s\n",
                    qPrintable(e.format), e.totalMs, e.freeze.longestMs, e.freeze.longestEndMs,
                    e.freeze.longStretches.isEmpty() ? "none"
                                                     : qPrintable(e.freeze.longStretches.join(' ')));
    if (!screenshot.isEmpty()) {
        QTest::qWait(1500);
        w.grab().save(screenshot);
    }
    return failures ? 1 : 0;
}
