// Nobles, the owner's supporting team and the anchor's rankings: the two
// ranking requests and the server's notices of new nobles and team changes.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

constexpr int kKeyIntimate = 25;
constexpr int kKeyExpendTopUser = 27;

} // namespace

void ShowDataManager::_SendMsg_GetExpendTopUserRequest()
{
    GetExpendTopUserRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.uid2 = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
    }
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyExpendTopUser, QStringLiteral("获取贡献榜信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetExpendTopUserRequest(request); });
    if (sequence) {
        KORA_TOPIC_LOG(QStringLiteral("ExpendTopInfo.txt"),
                       QStringLiteral("获取贡献榜信息请求,频道ID为:%1,用户ID为:%2")
                           .arg(request.channel_id)
                           .arg(request.uid));
    }
}

void ShowDataManager::_SendMsg_GetIntimateRequest()
{
    GetIntimateRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.uid2 = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
    }
    room1::detail::sendRoomRequest(kKeyIntimate, QStringLiteral("获取自己点心亲密度请求失败"),
                          [&](DataManager& dm) { return dm.Send_GetIntimateRequest(request); });
}
