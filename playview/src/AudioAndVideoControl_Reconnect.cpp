// The engine wrapper's reconnect triggers and the reconnect thread it holds.

#include "AV_ControlInterface.h"
#include "AudioAndVideoControl.h"
#include "ControlLog.h"
#include "PlayViewDetail.h"
#include "ShowDataManager.h"
#include "threadReconnectAV.h"

#include <QCoreApplication>
#include <QThread>

using namespace playview::detail;

threadReconnectAV* AudioAndVideoControl::m_pReconnectAVThread = nullptr;

namespace {

void controlReconnectLog(const QString& text, int line)
{
    controlLog(QStringLiteral("ReConnectLog.txt"), text, line);
}

std::mutex& threadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The thread is made on first use (not while the library loads, before the
// application object exists) and lives for the process; the application's
// shutdown stops and joins it.
threadReconnectAV* reconnectThread()
{
    std::lock_guard<std::mutex> lock(threadMutex());
    if (!AudioAndVideoControl::m_pReconnectAVThread) {
        AudioAndVideoControl::m_pReconnectAVThread = new threadReconnectAV();
        qAddPostRoutine(&AudioAndVideoControl::StopReconnectThread);
    }
    return AudioAndVideoControl::m_pReconnectAVThread;
}

} // namespace

void AudioAndVideoControl::ReConnAVServer()
{
    controlReconnectLog(
        QStringLiteral("AudioAndVideoControl::ReConnAVServer():启动重连媒体服务器."), __LINE__);
    AV_ControlInterface* core = AV_CreateInstance();
    if (!core || !ShowDataManager::isInstance()) {
        return;
    }
    auto run = [core] {
        ShowDataManager* data = ShowDataManager::instance();
        const QString ip = data->m_strAVServerIp;
        const int port = data->m_nAVServerPort;
        const quint64 userId = static_cast<quint64>(data->currentUserId());
        const quint64 roomId = data->currentChannelId();
        controlReconnectLog(
            QStringLiteral(
                "AudioAndVideoControl::ReConnAVServer():启动线程重连媒体服务器,取得参数成功."),
            __LINE__);
        core->AV_ReConnectSever(ip, static_cast<unsigned int>(port), userId, roomId);
    };
    // The core's work belongs to its thread; another caller waits for it there.
    if (QThread::currentThread() == core->thread()) {
        run();
    } else {
        QMetaObject::invokeMethod(core, run, Qt::BlockingQueuedConnection);
    }
}

void AudioAndVideoControl::ReConnAVServerInThread()
{
    threadReconnectAV* thread = reconnectThread();
    if (thread->isRunning()) {
        return;
    }
    controlReconnectLog(
        QStringLiteral("AudioAndVideoControl::ReConnAVServer():启动重连媒体服务器."), __LINE__);
    thread->startReconnect();
}

void AudioAndVideoControl::PostReConnAVServer()
{
    AV_ControlInterface* core = AV_CreateInstance();
    if (!core) {
        return;
    }
    controlReconnectLog(
        QStringLiteral("AudioAndVideoControl::ReConnAVServer():启动post重连媒体服务器."), __LINE__);
    core->postCustomEvent();
}

void AudioAndVideoControl::StopReconnectThread()
{
    threadReconnectAV* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(threadMutex());
        thread = m_pReconnectAVThread;
    }
    if (!thread) {
        return;
    }
    thread->requestStop();
    QCoreApplication* app = QCoreApplication::instance();
    const bool onAppThread = app && QThread::currentThread() == app->thread();
    while (!thread->wait(20)) {
        if (onAppThread) {
            // The thread may be waiting for this thread to run one of its
            // blocking requests.
            QCoreApplication::sendPostedEvents();
        }
    }
}
