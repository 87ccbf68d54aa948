#include "managers/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace detail {

bool onApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void runOnApplicationThread(const std::function<void()>& work)
{
    if (onApplicationThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

} // namespace detail
