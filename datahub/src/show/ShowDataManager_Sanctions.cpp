// Managers and sanctions: kicking a user out, the channel's black list, the
// own block list and manage levels, with the server's answers and notices.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace {

constexpr int kKeyChannelManager = 7;
constexpr int kKeySetManageLevel = 8;
constexpr int kKeyUserBlock = 12;
constexpr int kKeyChannelBlackList = 17;
constexpr int kKeyKick = 38;

constexpr quint32 kPutOnBlackList = 1;

// Whole minutes to the seconds the server counts; no negative time.
quint32 minutesToSeconds(int minutes)
{
    const qint64 seconds = static_cast<qint64>(std::max(minutes, 0)) * 60;
    return static_cast<quint32>(
        std::min<qint64>(seconds, std::numeric_limits<quint32>::max()));
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_KickChannelUserRequest(qlonglong user_id, int duration,
                                                      QString reason)
{
    // The kick answer reports this user and duration.
    m_nKickUserId = user_id;
    m_nKickDuration = duration;

    KickChannelUserRequest_s request{};
    request.uid = static_cast<quint64>(user_id);
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.operator_uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.time = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    request.duration = minutesToSeconds(duration);
    const QByteArray reasonText = reason.toUtf8();
    detail::copyBounded(request.reason, reasonText.constData(),
                        static_cast<std::size_t>(reasonText.size()));
    room1::detail::sendRoomRequest(kKeyKick, QStringLiteral("踢出频道请求失败"),
                          [&](DataManager& dm) { return dm.Send_KickChannelUser(request); });
}

void ShowDataManager::_SendMsg_SetBlackListRequest(qulonglong userId, QString Reason)
{
    SetChannelBlackListRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.hacker_u = userId;
    request.set_opt = kPutOnBlackList;
    const QByteArray reasonText = Reason.toUtf8();
    detail::copyBounded(request.why, reasonText.constData(),
                        static_cast<std::size_t>(reasonText.size()));
    room1::detail::sendRoomRequest(kKeyChannelBlackList, QStringLiteral("设置频道黑名单请求失败"),
                          [&](DataManager& dm) { return dm.Send_SetChannelBlackListRequest(request); });
}

void ShowDataManager::_SendMsg_SetUserHackerListRequest(qlonglong user_id, qlonglong block_type,
                                                        qlonglong operation)
{
    SetUserBlackListRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    request.user_id = static_cast<quint64>(user_id);
    // The server's codes are passed through; only their low 32 bits travel.
    request.block_type = static_cast<quint32>(block_type);
    request.operator_opt = static_cast<quint32>(operation);
    room1::detail::sendRoomRequest(kKeyUserBlock, QStringLiteral("设置用户的黑名单信息请求失败"),
                          [&](DataManager& dm) { return dm.Send_SetUserBlackListRequest(request); });
}

void ShowDataManager::_SendMsg_SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level,
                                                               int action)
{
    SHOW_USER_INFO user;
    if (!GetUserInfo(static_cast<qint64>(usrId), user)) {
        return; // only a user in the room can be given a level
    }
    SetChannelManageUserInfoRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.operator_uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.uid = usrId;
    request.vip_lvl = static_cast<quint64>(static_cast<qint64>(user.m_nVipLevel));
    request.channel_manage_level = static_cast<qint32>(level);
    request.gender = user.m_nSex;
    request.set_opt = static_cast<quint32>(action);
    room1::detail::sendRoomRequest(kKeySetManageLevel, QStringLiteral("设置频道管理员请求失败"),
                          [&](DataManager& dm) {
                              return dm.Send_SetChannelManageUserInfoRequest(request);
                          });
}

void ShowDataManager::_SendMsg_GetChannelManagerRequest()
{
    GetChannelManagerRequest_s request{};
    request.channel_id = currentChannelId();
    room1::detail::sendRoomRequest(kKeyChannelManager, QStringLiteral("查询频道管理员请求失败"),
                          [&](DataManager& dm) { return dm.Send_GetChannelManagerRequest(request); });
}
