// Room data requests: the channel's information, the VIP users and the
// owner's supporting team.

#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

const showcallback::RouteRegistration kRequestsRoutes{
    showcallback::route<61, &ShowDataManager::RecvMsg_NotifyGetVipUsers>(),
};

constexpr int kKeyChannelInfo = 2;
constexpr int kKeySupportTeams = 24;
constexpr int kKeyVipUsers = 36;

} // namespace

void ShowDataManager::_SendMsg_GetChannelInfoRequest(int channel_id)
{
    GetChannelInfoRequest_s request{};
    // The signal carries a 32-bit int. When its bits are the open room's low
    // 32 bits, the request names that room with its whole 64-bit id (ids of
    // 2^31 and above would otherwise ask for another channel); any other
    // number keeps its sign in 64 bits, as the server reads it.
    const quint64 current = currentChannelId();
    request.channel_id = current != 0 && static_cast<quint32>(channel_id) ==
                                             static_cast<quint32>(current)
                             ? current
                             : static_cast<quint64>(static_cast<qint64>(channel_id));
    room1::detail::sendRoomRequest(
        kKeyChannelInfo, QStringLiteral("获取频道信息失败"),
        [&](DataManager& dm) { return dm.Send_GetChannelInfoRequest(request); });
}

void ShowDataManager::_SendMsg_GetVipUsersRequest()
{
    GetVipUsersRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(kKeyVipUsers, QStringLiteral("发送获取贵宾榜信息请求失败"),
                                   [&](DataManager& dm) { return dm.Send_GetVipUser(request); });
}

void ShowDataManager::_SendMsg_GetSupportTeamsRequest()
{
    GetSupportTeamsRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.uid2 = m_curChannelInfo.m_nOwnerID;
    }
    room1::detail::sendRoomRequest(
        kKeySupportTeams, QStringLiteral("获取后援团请求失败"),
        [&](DataManager& dm) { return dm.Send_GetSupportTeamsRequest(request); });
}

void ShowDataManager::RecvMsg_NotifyGetVipUsers(GetVipUsersResponse_s, int, int, const char*)
{
    // The VIP seats are filled from the online users; this answer adds nothing.
}
