#include "FirstPaint.h"

#include <QEvent>

namespace lumo {

FirstPaint::FirstPaint(QWidget* window, std::function<void()> work,
                       std::chrono::milliseconds latest)
    : m_window(window), m_work(std::move(work))
{
    m_latest.setSingleShot(true);
    connect(&m_latest, &QTimer::timeout, this, &FirstPaint::run);
    m_latest.start(latest);
    if (m_window) {
        m_window->installEventFilter(this);
    }
}

FirstPaint::~FirstPaint()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        m_window->removeEventFilter(this);
        // After the paint: the backing store is flushed once every widget of
        // the window has painted, before the loop's next turn.
        QMetaObject::invokeMethod(this, &FirstPaint::run, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaint::run()
{
    if (m_ran) {
        return;
    }
    m_ran = true;
    m_latest.stop();
    m_work();
}

} // namespace lumo
