#include "ActivationReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ActivationReturn::ActivationReturn(QWidget* tool, QWidget* owner) : QObject(tool), m_owner(owner)
{
    tool->installEventFilter(this);
}

bool ActivationReturn::eventFilter(QObject* watched, QEvent* event)
{
    // The tool window that was active gives the activation up when it
    // hides; one hidden while another window was active leaves that one be.
    // Where the window system reports focus changes later (X11), the tool
    // is still the active window while its hide event is handled.
    const QWidget* active = QApplication::activeWindow();
    if (event->type() == QEvent::Hide && watched == parent() && (!active || active == watched)) {
        QWidget* window = m_owner ? m_owner->window() : nullptr;
        if (window && window->isVisible()) {
            window->activateWindow();
        }
    }
    return QObject::eventFilter(watched, event);
}
