// velloran: the desktop program. `velloran [DATABASE] [--create]` opens the database
// named (a local file, server:path or server/port:path) and, with --create, documents all of it.

#include "app/MainWindow.h"
#include "app/PreviewWebPage.h"
#include "app/RunController.h"
#include "catalog/Termination.h"

#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv) {
    velloran::catalog::ProtectSecrets();  // the stored password is read at start
    velloran::catalog::EndOnTerminationSignals();
    // Chromium refuses to run its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    velloran::app::PreviewWebPage::registerScheme();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    QApplication::setApplicationVersion(QStringLiteral(VELLORAN_VERSION));
    QApplication::setOrganizationName(QStringLiteral(VELLORAN_COMPANY_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velloran.svg")));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Documents Firebird databases from their system catalogue."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("DATABASE"),
        QStringLiteral("Database to connect to: a local file, server:path or server/port:path."),
        QStringLiteral("[DATABASE]"));
    const QCommandLineOption create(
        QStringLiteral("create"),
        QStringLiteral("Check every object of DATABASE and create its documentation."));
    parser.addOption(create);
    parser.process(app);

    // The window shows its own failures; whatever escapes it still ends with a message.
    try {
        velloran::app::MainWindow window;
        // Creating the preview started Qt WebEngine, which unblocked the signals here.
        velloran::catalog::ReclaimTerminationSignals();
        window.show();
        // SIGINT and SIGTERM close the window as its close button does (an edited page is
        // still asked about); a loop blocked in the client ends the hard way.
        velloran::catalog::CloseOnTerminationSignals([] {
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    velloran::catalog::AnswerTerminationRequest();
                    QApplication::closeAllWindows();
                },
                Qt::QueuedConnection);
        });
        // Qt quits after the last window's close through a posted event, which a nested
        // event loop drops: quit explicitly.
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        struct StopClosing {
            ~StopClosing() { velloran::catalog::CloseOnTerminationSignals({}); }
        } stopClosing;
        const QStringList positional = parser.positionalArguments();
        if (!positional.isEmpty()) {
            const QString database = positional.first();
            const bool createAll = parser.isSet(create);
            QTimer::singleShot(0, &window, [&window, database, createAll] {
                window.openDatabase(database, createAll);
            });
        }
        const int code = app.exec();
        // A worker given up in a call to a server may hold it for many seconds more, and the
        // client library's exit handlers wait for it: the program ends without them.
        if (velloran::app::RunController::detachedWorkers() > 0) {
            std::fflush(nullptr);
            _exit(code);
        }
        return code;
    } catch (const std::bad_alloc&) {
        std::fputs("velloran: Not enough memory.\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velloran: %s\n", e.what());
    }
    return 1;
}
