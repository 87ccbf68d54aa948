#include "DialogPlacement.h"

#include "WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace DialogPlacement {
namespace {

// `placed` moved as little as needed to lie inside the available area of the
// screen around `reference` (or of `fallback`'s screen). The top-left corner
// stays on the screen first: a title bar is where a window is closed and
// dragged.
QRect keptOnScreen(QRect placed, const QPoint& reference, const QWidget* fallback)
{
    const QScreen* screen = QGuiApplication::screenAt(reference);
    if (!screen && fallback) {
        screen = fallback->screen();
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        placed.moveRight(qMin(placed.right(), area.right()));
        placed.moveBottom(qMin(placed.bottom(), area.bottom()));
        placed.moveLeft(qMax(placed.left(), area.left()));
        placed.moveTop(qMax(placed.top(), area.top()));
    }
    return placed;
}

// The size the dialog will show at, with its frame where the frame is known
// (it is once the dialog was shown): the size it has, or the one Qt gives a
// window never resized when it shows it.
QSize showingSize(QWidget* dialog)
{
    if (!dialog->testAttribute(Qt::WA_Resized)) {
        dialog->adjustSize();
        // Still the layout's to choose at the show, as Qt leaves it.
        dialog->setAttribute(Qt::WA_Resized, false);
    }
    const QSize size = dialog->size().isEmpty() ? dialog->sizeHint() : dialog->size();
    const QSize frame = dialog->frameGeometry().size() - dialog->geometry().size();
    return size + frame.expandedTo(QSize(0, 0));
}

QWidget* ownerWindow(const QWidget* owner)
{
    return owner ? const_cast<QWidget*>(owner)->window() : QApplication::activeWindow();
}

// Makes `window` the dialog's transient parent. A window manager reads it
// when the dialog is mapped, so a dialog that shows already under another
// owner is taken off the screen first.
void belongTo(QWidget* dialog, QWidget* window)
{
    if (!window || window == dialog || !window->windowHandle()) {
        return;
    }
    if (dialog->windowType() == Qt::Window && !dialog->isVisible()) {
        // A window manager keeps a dialog or a tool window over the window
        // it belongs to, not a window of its own.
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    }
    dialog->winId(); // its platform window, to carry the transient parent
    QWindow* handle = dialog->windowHandle();
    if (!handle || handle->transientParent() == window->windowHandle()) {
        return;
    }
    if (dialog->isVisible()) {
        dialog->hide();
    }
    handle->setTransientParent(window->windowHandle());
}

void open(QWidget* dialog, const QRect& placed, bool activate)
{
    dialog->move(placed.topLeft());
    if (dialog->isMinimized()) {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    }
    dialog->show();
    dialog->raise();
    if (activate) {
        WindowActivation::activateWhenExposed(dialog);
    }
}

} // namespace

void centreOver(QWidget* dialog, const QWidget* anchor)
{
    if (!dialog || !anchor) {
        return;
    }
    const QWidget* window = anchor->window();
    const QRect over = window->frameGeometry();
    QRect placed(QPoint(0, 0), showingSize(dialog));
    placed.moveCenter(over.center());
    dialog->move(keptOnScreen(placed, over.center(), window).topLeft());
}

void openOver(QWidget* dialog, const QWidget* owner)
{
    if (!dialog || !dialog->isWindow()) {
        return;
    }
    QWidget* window = ownerWindow(owner);
    belongTo(dialog, window);
    QPoint middle;
    if (window) {
        middle = window->frameGeometry().center();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        middle = screen->availableGeometry().center();
    }
    const auto placedAt = [&](const QSize& size) {
        QRect placed(QPoint(0, 0), size);
        placed.moveCenter(middle);
        return keptOnScreen(placed, middle, window);
    };
    const QSize size = showingSize(dialog);
    open(dialog, placedAt(size), true);
    // A message box sizes itself to its text as it shows, and a shown
    // window knows its frame.
    if (dialog->frameGeometry().size() != size) {
        dialog->move(placedAt(dialog->frameGeometry().size()).topLeft());
    }
}

QMessageBox* openNotice(const QWidget* owner, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    openOver(box, owner);
    return box;
}

void openAt(QWidget* card, const QWidget* owner, const QPoint& topLeft)
{
    if (!card || !card->isWindow()) {
        return;
    }
    QWidget* window = ownerWindow(owner);
    belongTo(card, window);
    const QRect placed = keptOnScreen(QRect(topLeft, showingSize(card)), topLeft, window);
    open(card, placed, false);
}

void centreOnScreen(QWidget* window)
{
    if (!window) {
        return;
    }
    const QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    QRect placed(QPoint(0, 0), showingSize(window));
    placed.moveCenter(screen->availableGeometry().center());
    window->move(keptOnScreen(placed, placed.center(), window).topLeft());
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
