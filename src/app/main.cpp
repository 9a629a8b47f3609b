// velloran: the desktop program.

#include "app/MainWindow.h"
#include "catalog/Termination.h"

#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    QApplication::setOrganizationName(QStringLiteral(VELLORAN_COMPANY_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velloran.svg")));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // The window shows its own failures; whatever escapes it still ends with a message.
    try {
        velloran::app::MainWindow window;
        window.show();
        return app.exec();
    } catch (const std::bad_alloc&) {
        std::fputs("velloran: Not enough memory.\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velloran: %s\n", e.what());
    }
    return 1;
}
