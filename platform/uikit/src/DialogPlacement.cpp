#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace DialogPlacement {

void centreOver(QWidget* dialog, const QWidget* anchor)
{
    if (!dialog || !anchor) {
        return;
    }
    const QWidget* window = anchor->window();
    const QRect over = window->frameGeometry();
    QSize size = dialog->size();
    if (size.isEmpty()) {
        size = dialog->sizeHint();
    }
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());

    const QScreen* screen = QGuiApplication::screenAt(over.center());
    if (!screen) {
        screen = window->screen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The dialog's top-left corner stays on screen first: its title bar
        // is where it is closed and dragged.
        placed.moveRight(qMin(placed.right(), area.right()));
        placed.moveBottom(qMin(placed.bottom(), area.bottom()));
        placed.moveLeft(qMax(placed.left(), area.left()));
        placed.moveTop(qMax(placed.top(), area.top()));
    }
    dialog->move(placed.topLeft());
}

void keepLastPlace(QWidget* window)
{
    if (!window || !window->isWindow() || window->isVisible() ||
        !window->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        return;
    }
    // Where the window manager last put it: a place of the program's own
    // from now on, which the window manager is told with the new X window.
    if (QGuiApplication::screenAt(window->geometry().center())) {
        window->move(window->pos());
    }
}

} // namespace DialogPlacement
