#include "WindowActivation.h"

#include "DialogPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace WindowActivation {
namespace {

// Waits, as a child of the window, for its first exposure; the QWindow is
// watched for the exposure (widgets do not see it), the widget for its
// hiding.
class PendingActivation : public QObject
{
public:
    PendingActivation(QWidget* window, QWindow* handle)
        : QObject(window), m_window(window), m_handle(handle)
    {
        window->installEventFilter(this);
        handle->installEventFilter(this);
    }

    bool watches(const QWindow* handle) const { return m_handle == handle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide) {
            finish();
        } else if (watched == m_handle && event->type() == QEvent::Expose &&
                   m_handle->isExposed()) {
            // Exposure follows the window's MapNotify, so the request goes
            // out at once, while the window is mapped.
            if (m_window->isVisible()) {
                m_window->activateWindow();
            }
            finish();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        m_window->removeEventFilter(this);
        if (m_handle) {
            m_handle->removeEventFilter(this);
        }
        // A request made again before the deletion is a new one.
        m_handle = nullptr;
        deleteLater();
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
};

} // namespace

void activateWhenExposed(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible()) {
        return;
    }
    QWindow* handle = window->windowHandle();
    if (handle && handle->isExposed()) {
        window->activateWindow();
        return;
    }
    if (!handle) {
        // A shown window has its platform window: nothing to wait for.
        window->activateWindow();
        return;
    }
    for (const QObject* child : window->children()) {
        const auto* pending = dynamic_cast<const PendingActivation*>(child);
        if (pending && pending->watches(handle)) {
            return;
        }
    }
    new PendingActivation(window, handle);
}

void bringToFront(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window) {
        return;
    }
    DialogPlacement::keepLastPlace(window);
    // Leaving the minimised state is what asks the X server to map the
    // window again; the window manager then shows it where it was.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    activateWhenExposed(window);
}

} // namespace WindowActivation
