#include "app/RunController.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>

#include "app/PreviewWebPage.h"

#include <QApplication>
#include <QTemporaryDir>

// The window needs an application object for the whole run, and its settings go
// to a folder of the test's own instead of the user's.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    velloran::app::PreviewWebPage::registerScheme();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Workers a test gave up may still wait on a silent server; the process ends without them.
    if (velloran::app::RunController::detachedWorkers() > 0) {
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
