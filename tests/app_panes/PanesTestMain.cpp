#include <gtest/gtest.h>

#include "app/PreviewWebPage.h"

#include <QApplication>

// The widgets need an application object for the whole run; this main is linked in
// place of the one from gtest_main.
int main(int argc, char** argv) {
    // Tests run without a display, and the browser's sandbox refuses to start as root.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    velloran::app::PreviewWebPage::registerScheme();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
