// The room callback queue and the routing of a record to its handler.

#include "ShowDataManager.h"

#include "managers/TopicLog.h"
#include "show/QCallbackThread.h"
#include "show/ShowCallbackRoutes.h"

#include <utility>

// The record is moved into the queue, and the worker is started only once Append has accepted it.
// Without a thread object, or when Append returns false, no start is attempted.
void ShowDataManager::AddCallbackTask(CALLBACK_DATA data)
{
    if (m_pCallbackThread && m_pCallbackThread->Append(std::move(data))) {
        StartCallbackThread();
    }
}

// Runs the handler on the calling thread before returning, without going through the queue.
void ShowDataManager::handleCallbackNow(const CALLBACK_DATA& data)
{
    dispatchCallback(data);
}

// Looks the record's type up among the routes that the source files register at startup; type 63,
// for example, reaches RecvMsg_NotifyCarConfig. A type without a route is logged and otherwise
// ignored.
void ShowDataManager::dispatchCallback(const CALLBACK_DATA& data)
{
    if (const showcallback::Route route = showcallback::findRoute(data.type())) {
        route(*this, data);
        return;
    }
    KORA_TOPIC_LOG(QStringLiteral("CallbackThread.txt"),
                   QStringLiteral("ShowDataManager: no handler for callback type %1, dropped")
                       .arg(data.type()));
}

void ShowDataManager::StartCallbackThread()
{
    if (m_pCallbackThread) {
        m_pCallbackThread->StartIfPending();
    }
}

void ShowDataManager::StopCallbackThread()
{
    if (!m_pCallbackThread) {
        return;
    }
    m_pCallbackThread->ClearTasks();
    if (!m_pCallbackThread->isRunning()) {
        m_pCallbackThread->quit();
    }
}

int ShowDataManager::pendingCallbackCount() const
{
    return m_pCallbackThread ? m_pCallbackThread->pendingCount() : 0;
}

bool ShowDataManager::isCallbackThreadRunning() const
{
    return m_pCallbackThread && m_pCallbackThread->isRunning();
}
