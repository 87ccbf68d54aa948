/*
 * A QMenu that keeps left-button releases on separators, disabled entries and bare areas from
 * QMenu's own handling and emits clicked() for them.
 */
#include "CCustomMenu.h"

#include <QAction>
#include <QMouseEvent>

CCustomMenu::CCustomMenu(QWidget* parent) : QMenu(parent) {}

CCustomMenu::CCustomMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

CCustomMenu::~CCustomMenu() = default;

void CCustomMenu::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->pos());
    QAction* action = inside ? actionAt(event->pos()) : nullptr;
    // Entries with a submenu go to QMenu even when disabled; a release outside also has a null
    // action, hence the test of inside.
    const bool choosesNothing = inside && event->button() == Qt::LeftButton &&
                                (!action || action->isSeparator() || !action->isEnabled()) &&
                                !(action && action->menu());
    if (choosesNothing) {
        // A click that chooses nothing leaves the menu open.
        event->accept();
        emit clicked();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}
