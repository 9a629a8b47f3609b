#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace velloran::app {

void FitToScreen(QWidget* window, QSize preferred) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame is known only once the window is shown; before, reserve a title bar and
    // borders as the style draws them.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (!window->isVisible() || frame.isEmpty()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        frame = QSize(2 * border, title + 2 * border);
    }
    const QSize room = available.size() - frame;
    const QSize size(std::min(preferred.width(), room.width()),
                     std::min(preferred.height(), room.height()));
    window->resize(size.expandedTo(window->minimumSize()));
    // Centred; a window larger than the screen (its minimum does not fit) keeps its
    // top left corner, and so its title bar, on the screen.
    const QSize outer = window->size() + frame;
    const int x = available.x() + std::max(0, (available.width() - outer.width()) / 2);
    const int y = available.y() + std::max(0, (available.height() - outer.height()) / 2);
    window->move(x, y);
}

}  // namespace velloran::app
