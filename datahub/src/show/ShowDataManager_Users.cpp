// The room's audience kept current by the server's notices: a user came into
// the room, left it, was kicked out, and the room's user count.
//
// Every handler holds m_onlineUserMutex for its whole run, so that a reader
// sees the lists before or after a notice, never in between; the manager,
// VIP and supporting-team lists are locked one at a time inside it, and
// their signals go out after their own lock is released.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_UsersShared.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

const showcallback::RouteRegistration kUsersRoutes{
    showcallback::route<57, &ShowDataManager::RecvMsg_NotifyUserOnline>(),
    showcallback::route<58, &ShowDataManager::RecvMsg_NotifyOnlineUserCount>(),
    showcallback::route<59, &ShowDataManager::RecvMsg_NotifyExitChannel>(),
    showcallback::route<66, &ShowDataManager::RecvMsg_NotifyKickChannelUser>(),
};

const QString kVipLog = QStringLiteral("VipTopUser.txt");
const QString kVipUpdateLog = QStringLiteral("UpdateVipTopUser.txt");

} // namespace

namespace roomusers {

int growValueOf(const UserOnlineNotify_s& record)
{
    bool ok = false;
    const int value = room1::detail::utf8Text(record.grow_value).toInt(&ok, 10);
    return ok ? value : 0;
}

SHOW_USER_INFO userFromRecord(const UserOnlineNotify_s& record)
{
    SHOW_USER_INFO user;
    user.m_nUserID = static_cast<qint64>(record.uid);
    user.m_nLumonum = static_cast<qint64>(record.lumoid);
    user.m_strNickName = room1::detail::utf8Text(record.calias);
    user.m_strSign = room1::detail::utf8Text(record.cidiograph);
    user.m_nSex = record.gender;
    user.m_strHeadPicId = room1::detail::utf8Text(record.header_pic_id);
    user.m_nLevel = growValueOf(record);
    user.m_nVipLevel = static_cast<int>(record.vip_level);
    user.m_nNobleLevel = record.noble_level;
    user.m_strCarId = room1::detail::utf8Text(record.car_id);
    user.m_nCarTypeId = record.car_type_id;
    user.m_bRowMade = false;
    return user;
}

} // namespace roomusers

void ShowDataManager::RecvMsg_NotifyUserOnline(UserOnlineNotify_s res, int err_no, const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    const SHOW_USER_INFO self = currentUserInfo();
    if (err_no != 0 || res.group_id != currentChannelId()) {
        return;
    }
    SHOW_USER_INFO user = roomusers::userFromRecord(res);
    const qint64 userId = user.m_nUserID;
    if (user.m_strNickName.isEmpty()) {
        user.m_strNickName =
            userId == self.m_nUserID ? self.m_strNickName : QString::number(res.lumoid);
    }
    user.m_nPlatformType = TransferPlatformType(res.platform_type);
    user.m_nVestLevel = res.channel_manage_level;
    user.m_nRoomValue1 = static_cast<qint64>(res.group_id); // the room the user is in
    user.m_nGovernmentLevel = static_cast<int>(res.government_level);
    user.m_nAnchorLevel = static_cast<int>(res.anchor_level);
    // The decoration text decides the anchor type; only a JSON null leaves it
    // to the record's own field.
    const QJsonObject decoration =
        room1::detail::jsonObjectOf(res.rear_light_icon, sizeof(res.rear_light_icon));
    const std::optional<int> decoratedType =
        room1::detail::decorationNumber(decoration, "anchortype");
    user.m_nAnchorType = TransferAnchorType(decoratedType ? *decoratedType : res.anchor_type);

    // A user is in the map (VIP level 0) or in the list, never in both.
    takeOnlineUser(userId);
    fileOnlineUser(user);
    m_nOnlinePageSize = 1; // the audience list stops paging and shows the change
    m_nOnlineUserChanged = 1;
    roomusers::sortList(m_ChannelUserList, roomusers::vipLevelFirst);

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpdataUI_NotifyUserIntoStatusLamp(userId);

    if (user.m_nVestLevel >= roomusers::kFirstManagerLevel) {
        {
            QMutexLocker managerLocker(&m_managerMutex);
            roomusers::removeFirstUser(m_managerList, userId);
            m_managerList.append(user);
        }
        hub->UpDataUI_GetChannelManager();
    }

    {
        QMutexLocker vipLocker(&m_vipUserMutex);
        if (res.noble_level != 0) {
            // The VIP seat shows the name as sent, even an empty one.
            SHOW_USER_INFO seat;
            seat.m_nUserID = userId;
            seat.m_strNickName = room1::detail::utf8Text(res.calias);
            seat.m_nNobleLevel = res.noble_level;
            roomusers::removeFirstUser(m_vipUserList, userId);
            m_vipUserList.append(seat);
        }
        roomusers::sortList(m_vipUserList, roomusers::nobleLevelFirst);
    }
    if (res.noble_level != 0) {
        KORA_TOPIC_LOG(kVipLog, QStringLiteral("有用户进入房间且是贵宾用户的昵称为：%"
                                               "1，贵族等级为：%2,房间ID为：%3,当前用户ID为：%4")
                                    .arg(room1::detail::utf8Text(res.calias))
                                    .arg(res.noble_level)
                                    .arg(res.channel_id)
                                    .arg(self.m_nUserID));
    }
    KORA_TOPIC_LOG(kVipUpdateLog, QStringLiteral("ShowDataManager::RecvMsg_NotifyUserOnline"));
    hub->UpDataUI_GetVipTopUser();

    if (res.car_type_id != 0) {
        roomusers::removeFirstUser(m_carUserList, userId);
        m_carUserList.append(user);
        hub->UpDataUI_NobleIncome(userId);
    }
    roomusers::sortList(m_carUserList, roomusers::nobleLevelLast);
    hub->UpDataUI_GetCarNum(m_carUserList.size());
    hub->UpDataUI_GetCarConfig();
}

void ShowDataManager::RecvMsg_NotifyExitChannel(ExitChannelNotify_s res, int err_no, const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const qint64 userId = static_cast<qint64>(res.by_operator_uid);
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();

    SHOW_USER_INFO leaving;
    const bool found = takeOnlineUser(userId, &leaving);
    const int manageLevel = found ? leaving.m_nVestLevel : 0;
    if (found) {
        hub->UpDataUI_NotifyExitChannel(userId);
    }

    if (found && manageLevel >= roomusers::kFirstManagerLevel) {
        {
            QMutexLocker managerLocker(&m_managerMutex);
            roomusers::removeFirstUser(m_managerList, userId);
            roomusers::sortList(m_managerList, roomusers::manageLevelFirst);
        }
        hub->UpDataUI_GetChannelManager();
    }

    // Whether or not the user was listed: the seats, the team and the car
    // park never keep someone who left.
    SHOW_USER_INFO seat;
    bool seatRemoved = false;
    {
        QMutexLocker vipLocker(&m_vipUserMutex);
        for (int i = 0; i < m_vipUserList.size(); ++i) {
            const SHOW_USER_INFO& entry = m_vipUserList.at(i);
            if (entry.m_nNobleLevel != 0 && entry.m_nUserID == userId) {
                seat = entry;
                m_vipUserList.removeAt(i);
                roomusers::sortList(m_vipUserList, roomusers::nobleLevelFirst);
                seatRemoved = true;
                break;
            }
        }
    }
    if (seatRemoved) {
        KORA_TOPIC_LOG(kVipLog, QStringLiteral("有用户退出房间且是贵宾用户的昵称为：%"
                                               "1，贵族等级为：%2,房间ID为：%3,当前用户ID为：%4")
                                    .arg(seat.m_strNickName)
                                    .arg(seat.m_nNobleLevel)
                                    .arg(res.channel_id)
                                    .arg(currentUserId()));
        KORA_TOPIC_LOG(kVipUpdateLog, QStringLiteral("ShowDataManager::RecvMsg_NotifyExitChannel"));
        hub->UpDataUI_GetVipTopUser();
    }

    if (roomusers::removeFirstUser(m_carUserList, userId)) {
        roomusers::sortList(m_carUserList, roomusers::nobleLevelLast);
        hub->UpDataUI_GetCarNum(m_carUserList.size());
        hub->UpDataUI_GetCarConfig();
    }

    bool teamMember = false;
    {
        QMutexLocker teamLocker(&m_supportTeamMutex);
        teamMember = roomusers::indexOfUser(m_supportTeamList, userId) >= 0;
    }
    // Sent once the users' lock is let go: a send may stall up to its
    // time-out, and the audience list waits for that lock.
    userLocker.unlock();
    if (teamMember) {
        _SendMsg_GetSupportTeamsRequest();
    }
}

void ShowDataManager::RecvMsg_NotifyKickChannelUser(KickChannelUserNotify_s res, int err_no,
                                                    const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    QString managerName;
    SHOW_USER_INFO manager;
    if (GetUserInfo(static_cast<qint64>(res.operator_uid), manager)) {
        managerName = manager.m_strNickName;
    }
    const qint64 userId = static_cast<qint64>(res.uid);
    const bool ownUser = userId == currentUserId();

    SHOW_USER_INFO kicked;
    if (!takeOnlineUser(userId, &kicked)) {
        return; // not among the room's users: nothing to tell
    }
    const QString userName = kicked.m_strNickName;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_NotifyExitChannel(userId);
    const int minutes = static_cast<int>(res.duration / 60);
    hub->UpdataUI_KickChannelUser(ownUser, managerName, userName, minutes);
    // The reason the manager typed, for the kicked user above all: the
    // designed report has no room for it.
    hub->UpdataUI_KickChannelUserReason(ownUser, managerName, userName, minutes,
                                        room1::detail::utf8Text(res.reason));
}

void ShowDataManager::RecvMsg_NotifyOnlineUserCount(OnlineUserCountNotify_s res, int err_no,
                                                    const char*)
{
    if (err_no != 0 || res.group_id != currentChannelId()) {
        return;
    }
    {
        QMutexLocker locker(&m_onlineUserMutex);
        m_nOnlineUserCount = static_cast<qint64>(res.user_count);
    }
    DataIntActGlobalSignal::instance()->UpDataUI_OnlineUserCount();
}
