// The media reconnect on the GUI thread: the reconnect event and
// AV_ReConnectSever.

#include "AV_ControlCore.h"
#include "AudioAndVideoControl.h"
#include "CoreLog.h"
#include "DataIntActGlobalSignal.h"
#include "MediaServerAddress.h"
#include "ShowDataManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

using namespace playview::detail;

namespace {

const QString kReconnectPrefix = QStringLiteral("AV_ControlCore::AV_ReConnectSever():");

// The caller passes its own __LINE__, because __LINE__ written in here would give the same number
// for every message.
void coreReconnectLog(const QString& text, int line)
{
    coreLog(kReconnectLog, kReconnectPrefix + text, line);
}

} // namespace

// Only queues the reconnect. postEvent may be called from any thread and takes ownership of the
// heap event, so it must not be deleted here; customEvent runs later on the thread this object
// belongs to.
void AV_ControlCore::postCustomEvent()
{
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kReconnectEventType)));
    coreLog(kReconnectLog, QStringLiteral("AV_ControlCore::postCustomEvent():发送重连消息!"),
            __LINE__);
}

// Turns the queued event into one AV_ReConnectSever call with the address, port, user and channel
// held by the data manager at delivery time, not at posting time. The result is dropped, and an
// event of another type only writes the two log lines.
void AV_ControlCore::customEvent(QEvent* event)
{
    coreLog(
        kReconnectLog,
        QStringLiteral(
            "AV_ControlCore::customEvent():启动媒体服务器重连-----------------------------Start!"),
        __LINE__);
    if (!AudioAndVideoControl::CreateInstance() || !ShowDataManager::isInstance()) {
        return;
    }
    if (event->type() == kReconnectEventType) {
        ShowDataManager* data = ShowDataManager::instance();
        AV_ReConnectSever(data->m_strAVServerIp, static_cast<unsigned int>(data->m_nAVServerPort),
                          static_cast<quint64>(data->currentUserId()), data->currentChannelId());
    }
    coreLog(
        kReconnectLog,
        QStringLiteral(
            "AV_ControlCore::customEvent():媒体服务器重连结束-----------------------------End\n"),
        __LINE__);
}

// Tears down the old session, then builds a new one: players down, group chat and room left,
// connection closed, then connect, enter the room and create the players again. The teardown comes
// before the checks on the microphone queue and the address, so a false result from those checks
// leaves the session closed. True means the player of the first microphone is up again.
bool AV_ControlCore::AV_ReConnectSever(QString address, unsigned int port, quint64 userId,
                                       quint64 roomId)
{
    if (!ShowDataManager::isInstance()) {
        return false;
    }
    ShowDataManager* data = ShowDataManager::instance();
    // Keeps the characters alive for both connection attempts, since addressBytes.data() only
    // points into this array.
    QByteArray addressBytes = address.toLatin1();
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // The engine takes an int, so only the low 32 bits of the room id are kept: 4294967297 becomes
    // room 1. The log lines print the full id.
    const int room = static_cast<int>(static_cast<quint32>(roomId));

    // A failed teardown step is logged and the next one still runs, so a half-broken session does
    // not block the reconnect.
    coreReconnectLog(AV_SetAllPlayerDown() ? QStringLiteral("重连-->销毁本地视频UI成功！.")
                                           : QStringLiteral("重连-->销毁本地视频UI失败！."),
                     __LINE__);
    coreReconnectLog(engine->GroupChatLeaveRoom()
                         ? QStringLiteral("重连-->调用Lumo_groupChatLeaveRoom 成功！.")
                         : QStringLiteral("重连-->调用Lumo_groupChatLeaveRoom 失败！."),
                     __LINE__);
    coreReconnectLog((engine->LeaveRoom(room)
                          ? QStringLiteral("重连-->调用Lumo_leaveRoom 成功！roomID：%1")
                          : QStringLiteral("重连-->调用Lumo_leaveRoom 失败！roomID：%1"))
                         .arg(roomId),
                     __LINE__);
    if (engine->ServerClose()) {
        coreReconnectLog(QStringLiteral("重连-->调用Lumo_serverClose关闭连接."), __LINE__);
    }

    // Only a room with somebody on the first microphone is reconnected.
    const MicUserList queue = data->GetMicUserList();
    MacStateInfo state;
    {
        // The state is copied under the mutex, and the long engine calls below work on the copy
        // without holding it.
        QMutexLocker lock(&data->m_micUserMutex);
        state = data->GetMacStateInfo();
    }
    // The empty test must come first, because first() needs an element. With users 7 and 9 queued
    // and a nonzero mode, a first microphone user of 7 goes on, while 9 returns false because
    // queue and state disagree.
    if (queue.m_listMicUser.isEmpty() || state.m_nMicMode == 0 ||
        queue.m_listMicUser.first().m_nUserID != state.m_nFirstMicUserId) {
        return false;
    }
    // A service without a media server names none: there is nothing to
    // reconnect, and nothing failed.
    if (!playview::isMediaServerAddress(address, static_cast<int>(port))) {
        coreReconnectLog(
            QStringLiteral("重连-->媒体服务器地址无效[%1:%2],不再重连.").arg(address).arg(port),
            __LINE__);
        return false;
    }

    bool connected = false;
    // At most two attempts, with no pause between them. If the first fails and the second
    // succeeds, both are logged and the loop ends with connected true.
    for (int attempt = 1; attempt <= 2 && !connected; ++attempt) {
        connected =
            engine->ConnectAVServer(static_cast<quint32>(userId), addressBytes.data(), port);
        // Written after each attempt, so the manager holds the latest result even when both fail.
        data->m_bAVServerConnected = connected;
        coreReconnectLog(QStringLiteral("重连-->尝试重连%1次.").arg(attempt), __LINE__);
    }
    if (!connected) {
        coreReconnectLog(QStringLiteral("重连-->重新连接媒体失败，请检查网络后重新登陆."),
                         __LINE__);
        raiseStateCode(2);
        return false;
    }
    coreReconnectLog(QStringLiteral("重连-->重新连接媒体服务器成功"), __LINE__);
    // The result is kept while the group chat is entered in either case; only EnterRoom decides
    // whether players are created.
    const bool entered = engine->EnterRoom(room);
    engine->GroupChatEnterRoom();
    if (!entered) {
        coreReconnectLog(QStringLiteral("重连-->连接媒体服务器成功，EnterRoom 失败！"), __LINE__);
        return false;
    }
    coreReconnectLog(QStringLiteral("重连-->调用Lumo_enterRoom成功！roomID：%1").arg(roomId),
                     __LINE__);
    // The user may have left while the connection was being made, so no video is opened for a room
    // that is no longer watched.
    if (data->m_bLeftRoom) {
        coreReconnectLog(
            QStringLiteral("重连-->媒体服务器重连:EnterRoom成功，但已退出秀场，不再创建视频."),
            __LINE__);
        return false;
    }

    const quint64 firstId = queue.m_listMicUser.first().m_nUserID;
    const bool firstUp = AV_SetPlayerUp(firstId);
    coreReconnectLog(firstUp ? QStringLiteral("重新开启音视视频成功！")
                             : QStringLiteral("重新开启音视视频失败！"),
                     __LINE__);
    // The link partner gets a player only if still in the queue. With users 7 and 9 queued and 9
    // as partner, 7 comes up first and then 9. The break creates one player even if the id is
    // listed twice, and a partner failure does not change the return value.
    if (state.m_bLinkMicMode) {
        for (const MicUserCell& cell : queue.m_listMicUser) {
            if (cell.m_nUserID != state.m_nLinkMicUserId) {
                continue;
            }
            coreReconnectLog(QStringLiteral("重连-->创建连麦者 %1 视频").arg(cell.m_nUserID),
                             __LINE__);
            const bool partnerUp = AV_SetPlayerUp(cell.m_nUserID);
            coreReconnectLog((partnerUp ? QStringLiteral("重连-->创建连麦者 %1 视频成功!")
                                        : QStringLiteral("重连-->创建连麦者 %1 视频失败!"))
                                 .arg(cell.m_nUserID),
                             __LINE__);
            break;
        }
    } else {
        coreReconnectLog(QStringLiteral("重连-->当前不是连麦模式，无需创建连麦者视频."), __LINE__);
    }
    if (firstUp) {
        if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
            hub->SetPlayOrNoPicture(true);
        }
        coreReconnectLog(QStringLiteral("重新开启音视视频成功,切换到播放区！"), __LINE__);
    }
    return firstUp;
}
