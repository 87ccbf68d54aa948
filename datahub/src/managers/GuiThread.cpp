/*
 * Tells whether the caller runs on the thread the application object lives in.
 */
#include "managers/GuiThread.h"

#include <QCoreApplication>
#include <QThread>

namespace detail {

bool onApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace detail
