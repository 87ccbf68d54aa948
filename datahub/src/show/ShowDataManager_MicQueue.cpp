// The microphone queue: queue commands, the managers' menu commands, the
// queue list and free voice, with the server's two queue notifications.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

constexpr int kKeyMenuMic = 19;
constexpr int kKeyMicUserList = 20;
constexpr int kKeyMicQueue = 21;
constexpr int kKeyFreeVoiceStart = 44;
constexpr int kKeyFreeVoiceOther = 45;

constexpr int kQueueMicMode = 3;
constexpr int kGoUpOntoFirstMic = 2;

const QString kMicQueueLog = QStringLiteral("ControlMicQueueRequestLog.txt");

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_ControlMicQueueRequest(int controlType, int action)
{
    ControlMicQueueRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.type = controlType;
    request.action = static_cast<quint32>(action);
    request.serial_num = m_GUID;
    // The send operation refuses a type outside 0 to 5 (nothing sent, 0).
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyMicQueue, QStringLiteral("用户相关麦序命令请求失败"),
        [&](DataManager& dm) { return dm.Send_ControlMicQueueRequest(request); });
    if (sequence && *sequence != 0) {
        KORA_TOPIC_LOG(kMicQueueLog,
                       QStringLiteral("用户相关麦序命令请求 成功channel_id[%1]user_uid[%2]type[%3]"
                                      "action[%4]serial_num[%5]\n")
                           .arg(request.channel_id)
                           .arg(request.uid)
                           .arg(controlType)
                           .arg(action)
                           .arg(request.serial_num));
    }
    if (controlType == kQueueMicMode && action == kGoUpOntoFirstMic) {
        KORA_TOPIC_LOG(
            QStringLiteral("MicOrderWidget.txt"),
            QStringLiteral("ShowDataManager::_SendMsg_ControlMicQueueRequest:用户相关麦序命令-上麦."
                           "频道ID:%1,UserID:%2")
                .arg(request.channel_id)
                .arg(request.uid));
    }
}

void ShowDataManager::_SendMsg_ControlMenuMicRequest(ControlMenuMicRequest_s controlMenuMicRequest_s)
{
    // The caller fills all four fields.
    room1::detail::sendRoomRequest(kKeyMenuMic, QStringLiteral("管理员管理麦序请求失败"),
                          [&](DataManager& dm) {
                              return dm.Send_ControlMenuMicRequest(controlMenuMicRequest_s);
                          });
}

void ShowDataManager::_SendMsg_GetMicUserListRequest()
{
    GetMicUserListRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(kKeyMicUserList, QStringLiteral("获取麦序用户列表请求失败"),
                          [&](DataManager& dm) { return dm.Send_GetMicUserListRequest(request); });
}

void ShowDataManager::_Send_RequestFreeVoice(int action)
{
    RequestFreeVoiceRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.user_id = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.action = static_cast<quint64>(static_cast<qint64>(action));
    // Only the answer to a request for the floor (0) is matched.
    const int key = action == 0 ? kKeyFreeVoiceStart : kKeyFreeVoiceOther;
    room1::detail::sendRoomRequest(key, QStringLiteral("语音发言请求失败"),
                          [&](DataManager& dm) { return dm.Send_RequestFreeVoice(request); });
}

void ShowDataManager::SetMicSpeakRet(bool granted)
{
    m_bMicSpeakRet = granted;
}

void ShowDataManager::SetMicSpeakState(bool answered)
{
    m_bMicSpeakState = answered;
}
