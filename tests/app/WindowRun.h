#pragma once

#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// Handles events until the window's run in work, if any, has ended and its results are shown
// (the window's idle()); the window itself never waits so.
inline void WaitForRun(velloran::app::MainWindow& w, int timeoutMs = 120000) {
    if (!w.isBusy()) return;
    QSignalSpy idle(&w, &velloran::app::MainWindow::idle);
    if (!idle.wait(timeoutMs))
        ADD_FAILURE() << "the run went on for more than " << timeoutMs << " ms";
}
