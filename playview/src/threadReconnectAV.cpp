/*
 * Tears down the media session on a worker thread and rebuilds it if someone is on the mic. run
 * copies the room state on the application's thread, leaves the room and closes the connection,
 * then tries to connect until it succeeds, fails too often or is asked to stop, and at last enters
 * the room and has the play widget created. The stop flag, its mutex and the condition variable
 * are shared with the callers, so a stop request also ends a pause early.
 */
#include "threadReconnectAV.h"

#include "AV_ControlInterface.h"
#include "AudioAndVideoControl.h"
#include "DataIntActGlobalSignal.h"
#include "MediaServerAddress.h"
#include "PlayViewDetail.h"
#include "ShowDataManager.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <chrono>

using namespace playview::detail;

namespace {

void threadLog(const QString& text, int line, bool prefixed = true)
{
    logLine(QStringLiteral("ReConnectLog.txt"),
            prefixed ? QStringLiteral("媒体服务器重连子线程:") + text : text,
            QStringLiteral("threadReconnectAV"), line);
}

// Runs `work` on the application's thread and waits for it.
template <typename Work> void onAppThread(Work work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application the work is skipped, so callers preset the result that fits this
    // case, such as haveData = false.
    if (!app) {
        return;
    }
    // A blocking queued call to the thread one is already on would wait for itself forever, hence
    // the direct call.
    if (QThread::currentThread() == app->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
    }
}

struct Snapshot
{
    QString ip;
    int port = 0;
    quint64 userId = 0;
    quint64 roomId = 0;
    MicUserList queue;
    MacStateInfo state;
};

} // namespace

threadReconnectAV::threadReconnectAV() = default;

threadReconnectAV::~threadReconnectAV()
{
    // A QThread must not be destroyed while it runs. The request cuts a pause short, but a
    // connection try under way has to return first.
    requestStop();
    wait();
}

void threadReconnectAV::startReconnect()
{
    if (isRunning()) {
        return;
    }
    {
        // The flag is cleared before the thread starts, so an earlier stop does not end the new
        // run and a later one is not lost.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = false;
    }
    start(QThread::InheritPriority);
}

void threadReconnectAV::requestStop()
{
    {
        // Set under the mutex, so pause cannot miss the change between testing the flag and going
        // to sleep.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
}

bool threadReconnectAV::stopRequested()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    return m_stop;
}

bool threadReconnectAV::pause()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for returns the flag's value, hence the negation: true means the full time passed,
    // false that a stop was requested, even before the pause began.
    return !m_stopChanged.wait_for(lock,
                                   std::chrono::milliseconds(timing().reconnectPauseMs.load()),
                                   [this] { return m_stop; });
}

void threadReconnectAV::run()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine || !ShowDataManager::isInstance() || !g_pAVInstance) {
        return;
    }
    // The room state belongs to the GUI thread: the snapshot is taken there.
    Snapshot snapshot;
    bool haveData = false;
    onAppThread([&snapshot, &haveData] {
        if (!ShowDataManager::isInstance()) {
            return;
        }
        haveData = true;
        ShowDataManager* data = ShowDataManager::instance();
        snapshot.ip = data->m_strAVServerIp;
        snapshot.port = data->m_nAVServerPort;
        snapshot.userId = static_cast<quint64>(data->currentUserId());
        snapshot.roomId = data->currentChannelId();
        snapshot.queue = data->GetMicUserList();
        QMutexLocker lock(&data->m_micUserMutex);
        snapshot.state = data->GetMacStateInfo();
    });
    if (!haveData) {
        return;
    }
    m_serverIp = snapshot.ip;
    m_serverPort = snapshot.port;
    m_userId = snapshot.userId;
    m_roomId = snapshot.roomId;
    QByteArray address = m_serverIp.toLatin1();
    // Keeps the low 32 bits of the room id: 4294967301 becomes 5. The log lines show the full id.
    const int room = static_cast<int>(static_cast<quint32>(m_roomId));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();

    // From here the teardown runs whether or not a reconnect follows, and a failed step is logged
    // without holding up the next.
    hub->DestroyPlayWidget();
    threadLog(QStringLiteral("销毁视频完成."), __LINE__);
    threadLog(engine->GroupChatLeaveRoom() ? QStringLiteral("调用Lumo_groupChatLeaveRoom 成功！.")
                                           : QStringLiteral("调用Lumo_groupChatLeaveRoom 失败！."),
              __LINE__);
    threadLog((engine->LeaveRoom(room) ? QStringLiteral("调用Lumo_leaveRoom 成功！roomID：%1")
                                       : QStringLiteral("调用Lumo_leaveRoom 失败！roomID：%1"))
                  .arg(m_roomId),
              __LINE__);
    engine->ServerClose();
    threadLog(QStringLiteral("调用Lumo_serverClose关闭连接."), __LINE__);

    const auto& users = snapshot.queue.m_listMicUser;
    // The empty test must come first, as first() needs an entry.
    const bool someoneOnMic = !users.isEmpty() && snapshot.state.m_nMicMode != 0 &&
                              users.first().m_nUserID == snapshot.state.m_nFirstMicUserId;
    // Without a media server named there is nothing to try, not even once.
    const bool serverNamed = playview::isMediaServerAddress(m_serverIp, m_serverPort);
    if (someoneOnMic && !serverNamed) {
        threadLog(
            QStringLiteral("媒体服务器地址无效[%1:%2],不再重连.").arg(m_serverIp).arg(m_serverPort),
            __LINE__);
    }
    if (someoneOnMic && serverNamed && !stopRequested()) {
        long long failures = 0;
        bool connected = false;
        for (long long attempt = 1; !connected; ++attempt) {
            // One notice for the outage: the tries after the first, once a
            // second for as long as the server stays away, would otherwise
            // put a notice into the chat every second.
            const auto connect = attempt == 1 ? &AudioAndVideoControl::ConnectAVServer
                                              : &AudioAndVideoControl::RetryConnectAVServer;
            connected = (engine->*connect)(static_cast<quint32>(m_userId), address.data(),
                                           static_cast<unsigned int>(m_serverPort));
            threadLog(QStringLiteral("尝试重连%1次.").arg(attempt), __LINE__);
            onAppThread([connected] {
                if (ShowDataManager::isInstance()) {
                    ShowDataManager::instance()->m_bAVServerConnected = connected;
                }
            });
            const bool keepGoing = pause();
            // With a limit of 3, the third failed try ends the thread, after its pause. A success
            // also waits here once, and a stop during that wait returns before the room is
            // entered.
            if (!connected && ++failures >= timing().reconnectMaxFailures.load()) {
                threadLog(QStringLiteral("重连次数过多，退出重连."), __LINE__);
                return;
            }
            if (!keepGoing) {
                return; // asked to stop
            }
        }
        threadLog(QStringLiteral("重新连接媒体服务器成功"), __LINE__);
        const bool entered = engine->EnterRoom(room);
        engine->GroupChatEnterRoom();
        if (!entered) {
            threadLog(QStringLiteral("重新连接媒体服务器成功，EnterRoom 失败！"), __LINE__);
        } else {
            threadLog(QStringLiteral("调用Lumo_enterRoom成功！roomID：%1").arg(m_roomId), __LINE__);
            bool leftRoom = false;
            // Asked afresh, not taken from the snapshot, because the user may leave the room
            // during the tries. A missing manager counts as having left.
            onAppThread([&leftRoom] {
                leftRoom =
                    !ShowDataManager::isInstance() || ShowDataManager::instance()->m_bLeftRoom;
            });
            if (leftRoom) {
                threadLog(QStringLiteral("已退出秀场，EnterRoom成功，但不再创建视频."), __LINE__);
                return;
            }
            if (!pause()) {
                return;
            }
            hub->CreatePlayWidget(users.first().m_nUserID);
        }
    }
    // Also reached without a reconnect, for instance with nobody on the mic, and after a failed
    // EnterRoom.
    threadLog(QStringLiteral("AudioAndVideoControl::ReConnAVServer():重连媒体服务器完毕."),
              __LINE__, false);
}
