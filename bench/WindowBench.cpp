// window_bench: drives the real window on a database: Connect, check every
// object, Create; prints how long each step held the window, and can save a
// screenshot of the window after Create.
//
//   window_bench --database PATH [--charset NAME] [--dialect 1|3] [--screenshot FILE.png]

#include "app/MainWindow.h"
#include "app/ObjectTreeView.h"
#include "catalog/ObjectTree.h"

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char** argv) {
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
    velloran::app::Dialogs dialogs = velloran::app::Dialogs::standard();
    int failures = 0;
    dialogs.error = [&](QWidget*, const QString& t) {
        std::fprintf(stderr, "error: %s\n", qPrintable(t));
        ++failures;
    };
    dialogs.warning = dialogs.error;
    velloran::app::MainWindow w(dialogs);
    w.show();
    QTest::qWaitForWindowExposed(&w);
    w.eServer()->setEditText(QString());
    w.eDB()->setEditText(database);
    w.cbCharset()->setCurrentText(charset);
    w.cbDialect()->setCurrentText(dialect);

    QElapsedTimer t;
    t.start();
    w.bConnectClick();
    const qint64 connectMs = t.elapsed();
    for (int g : w.objectTree().groups())
        if (!w.objectTree().node(g).children.empty()) emit w.tree()->toggleRequested(g);
    w.tree()->expandAll();
    t.restart();
    w.bStartClick();
    const qint64 createMs = t.elapsed();
    int objects = 0;
    for (int g : w.objectTree().groups()) objects += int(w.objectTree().node(g).children.size());
    std::printf("objects %d  connect+tree %lld ms  create+panes+preview %lld ms\n", objects,
                connectMs, createMs);
    if (!screenshot.isEmpty()) {
        QTest::qWait(1500);
        w.grab().save(screenshot);
    }
    return failures ? 1 : 0;
}
