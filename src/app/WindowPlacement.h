#pragma once

#include <QSize>

class QWidget;

namespace velloran::app {

// Gives a top-level window its preferred size, shrunk to fit the available area of its
// screen (task bars and the window's frame left out), and centres it in that area.
// Measured in the screen's logical pixels, so it holds at any scale factor.
void FitToScreen(QWidget* window, QSize preferred);

}  // namespace velloran::app
