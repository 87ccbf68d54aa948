// Managers and sanctions: kicking a user out, the channel's black list, the
// own block list and manage levels, with the server's answers and notices.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_UsersShared.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace {

// Each request method fills a message from its arguments and the own user's and room's ids, then
// hands it to sendRoomRequest with a key and a failure text. Answers and notices come back through
// the routes registered here. The handlers that edit the online users hold m_onlineUserMutex for
// their whole run and take m_roomRecordMutex or m_managerMutex inside it. A level change goes from
// the online entry to the manager list and then to the interface signals. m_manageUserRequest ties
// the answer to a level request to the change that was asked for, so it must be filled before the
// answer arrives.
const showcallback::RouteRegistration kSanctionsRoutes{
    showcallback::route<12, &ShowDataManager::RecvMsg_NotifyChannelManageUserInfo>(),
    showcallback::route<13, &ShowDataManager::RecvMsg_SetChannelManageUserInfo>(),
    showcallback::route<14, &ShowDataManager::RecvMsg_NotifySetChannelManager>(),
    showcallback::route<19, &ShowDataManager::RecvMsg_SetUserBlackList>(),
    showcallback::route<26, &ShowDataManager::RecvMsg_SetChannelBlackList>(),
    showcallback::route<27, &ShowDataManager::RecvMsg_NotifySetChannelBlackUser>(),
};

// These keys go to sendRoomRequest and are a separate numbering from the routes above: 12 is the
// user block request here, while route 12 delivers a manager's information.
constexpr int kKeyChannelManager = 7;
constexpr int kKeySetManageLevel = 8;
constexpr int kKeyUserBlock = 12;
constexpr int kKeySetChannelBlackList = 17;
constexpr int kKeyKick = 38;

// The set_opt value for adding a user. In the notice that comes back, set_opt 0 means the
// opposite, a removal.
constexpr quint32 kPutOnBlackList = 1;

// The status icon that a new manage level gives under the room's typing-limit
// mode; other modes leave the icon as it is.
void applyIconState(SHOW_USER_INFO& user, int level, int limitMode)
{
    // Mode 1 silences everyone below manager level: level 2 gets state_forbid_input, level 3 gets
    // state_null.
    if (limitMode == 1) {
        user.m_nTalkType = level < roomusers::kFirstManagerLevel ? state_forbid_input : state_null;
    } else if (limitMode == 2) {
        // Mode 2 silences level 0 alone, so level 1 already gets state_null.
        user.m_nTalkType = level == 0 ? state_forbid_input : state_null;
    }
}

// Whole minutes to the seconds the server counts; no negative time.
quint32 minutesToSeconds(int minutes)
{
    // The product is formed in 64 bits because an int of minutes times 60 can pass 32 bits. For
    // example, -5 gives 0, 10 gives 600, and from 71582789 minutes on the result is held at
    // 4294967295 instead of wrapping to a short time.
    const qint64 seconds = static_cast<qint64>(std::max(minutes, 0)) * 60;
    return static_cast<quint32>(std::min<qint64>(seconds, std::numeric_limits<quint32>::max()));
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_KickChannelUserRequest(qlonglong user_id, int duration,
                                                      QString reason)
{
    // The kick answer reports this user, duration and reason.
    {
        // Stored before the request is sent, so that an answer coming back at once finds them.
        // There is one set of fields, so the next kick replaces these values.
        QMutexLocker locker(&m_roomRecordMutex);
        m_nKickUserId = user_id;
        // Kept in minutes as the caller gave it; the request carries the same duration in seconds.
        m_nKickDuration = duration;
        m_strKickReason = reason;
    }

    KickChannelUserRequest_s request{};
    // In this message uid is the user to be kicked and operator_uid the own user. The black-list
    // request below uses uid for the own user, so the assignments cannot be copied from one to the
    // other.
    request.uid = static_cast<quint64>(user_id);
    {
        // Both ids are read under one lock so that they belong to the same state of the room
        // record. The lock is released before sending.
        QMutexLocker locker(&m_roomRecordMutex);
        request.operator_uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.time = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    request.duration = minutesToSeconds(duration);
    // The array is a named local because constData() points into it until the copy is done. Its
    // size counts UTF-8 bytes, not characters: a reason of two Chinese characters is normally six
    // bytes long.
    const QByteArray reasonText = reason.toUtf8();
    detail::copyBounded(request.reason, reasonText.constData(),
                        static_cast<std::size_t>(reasonText.size()));
    // The lambda refers to the local request, so it has to run before this method returns.
    room1::detail::sendRoomRequest(
        kKeyKick, QStringLiteral("踢出频道请求失败"),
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
    // The target goes into hacker_u; uid above is the own user, which RecvMsg_SetChannelBlackList
    // compares with the current user when the answer comes.
    request.hacker_u = userId;
    request.set_opt = kPutOnBlackList;
    const QByteArray reasonText = Reason.toUtf8();
    detail::copyBounded(request.why, reasonText.constData(),
                        static_cast<std::size_t>(reasonText.size()));
    room1::detail::sendRoomRequest(
        kKeySetChannelBlackList, QStringLiteral("设置频道黑名单请求失败"),
        [&](DataManager& dm) { return dm.Send_SetChannelBlackListRequest(request); });
}

// Blocks or unblocks for the own user rather than for the room: no channel id is filled in, and
// RecvMsg_SetUserBlackList accordingly checks no channel.
void ShowDataManager::_SendMsg_SetUserHackerListRequest(qlonglong user_id, qlonglong block_type,
                                                        qlonglong operation)
{
    SetUserBlackListRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    request.user_id = static_cast<quint64>(user_id);
    // The server's codes are passed through; only their low 32 bits travel.
    request.block_type = static_cast<quint32>(block_type);
    request.operator_opt = static_cast<quint32>(operation);
    room1::detail::sendRoomRequest(
        kKeyUserBlock, QStringLiteral("设置用户的黑名单信息请求失败"),
        [&](DataManager& dm) { return dm.Send_SetUserBlackListRequest(request); });
}

// Sends the wanted level but does not record it. RecvMsg_SetChannelManageUserInfo takes the user,
// the names and both levels from m_manageUserRequest, so the caller has to fill that as well.
void ShowDataManager::_SendMsg_SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level,
                                                               int action)
{
    SHOW_USER_INFO user;
    // The lookup also supplies the VIP level and the sex that the request must carry.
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
    // Widening through the signed type keeps the sign: -1 becomes 64 set bits, whose low 32 bits
    // read back as -1.
    request.vip_lvl = static_cast<quint64>(static_cast<qint64>(user.m_nVipLevel));
    request.channel_manage_level = static_cast<qint32>(level);
    request.gender = user.m_nSex;
    request.set_opt = static_cast<quint32>(action);
    room1::detail::sendRoomRequest(
        kKeySetManageLevel, QStringLiteral("设置频道管理员请求失败"),
        [&](DataManager& dm) { return dm.Send_SetChannelManageUserInfoRequest(request); });
}

// Leaves m_managerList as it is. Manager entries that the server pushes are merged into it by user
// id in RecvMsg_NotifyChannelManageUserInfo.
void ShowDataManager::_SendMsg_GetChannelManagerRequest()
{
    GetChannelManagerRequest_s request{};
    request.channel_id = currentChannelId();
    room1::detail::sendRoomRequest(
        kKeyChannelManager, QStringLiteral("查询频道管理员请求失败"),
        [&](DataManager& dm) { return dm.Send_GetChannelManagerRequest(request); });
}

// ---- Answers and notices ---------------------------------------------------

namespace {

// A user's manage level went from oldLevel to newLevel: managers (level 3
// and up) are in the manager list with their level, others are not.
void moveInManagerList(QList<SHOW_USER_INFO>& managers, QMutex& mutex, const SHOW_USER_INFO& user,
                       int newLevel, int oldLevel)
{
    // The lock covers search, change and sort together, because the index found below is valid
    // only while nobody else alters the list.
    QMutexLocker locker(&mutex);
    if (newLevel >= roomusers::kFirstManagerLevel) {
        const int index = roomusers::indexOfUser(managers, user.m_nUserID);
        // A manager already listed is updated in place, so going from level 4 to 3 makes no second
        // entry, while going from 0 to 3 appends one.
        if (index >= 0) {
            managers[index].m_nVestLevel = newLevel;
        } else {
            SHOW_USER_INFO copy;
            copy.Copy(user);
            managers.append(copy);
        }
    }
    // The removal relies on oldLevel, so callers must pass the level from before the change. From
    // 3 to 0 removes the user; from 0 to 2 there is nothing to remove.
    if (oldLevel >= roomusers::kFirstManagerLevel && newLevel < roomusers::kFirstManagerLevel) {
        roomusers::removeFirstUser(managers, user.m_nUserID);
    }
    // Needed after an update in place too, since a new level can change the user's position.
    roomusers::sortList(managers, roomusers::manageLevelFirst);
}

} // namespace

// Only reports that the own request was answered. The user leaves the room's list through
// RecvMsg_NotifySetChannelBlackUser.
void ShowDataManager::RecvMsg_SetChannelBlackList(cmd_resp res, int, const char*)
{
    // The error flag is not looked at: the ids and the process flag decide.
    if (res.uid == static_cast<quint64>(currentUserId()) && res.channel_id == currentChannelId() &&
        res.process_flag == 0) {
        DataIntActGlobalSignal::instance()->UpDataUI_SetChannelBlackList();
    }
}

void ShowDataManager::RecvMsg_SetUserBlackList(cmd_resp res, int err_no, const char*)
{
    if (err_no == 0 && res.process_flag == 0) {
        DataIntActGlobalSignal::instance()->UpDataUI_SetUserBlackList();
    }
}

void ShowDataManager::RecvMsg_NotifySetChannelBlackUser(SetChannelBlackUserNotify_s res, int err_no,
                                                        const char*)
{
    // Held to the end because findOnlineUser returns a pointer into the shared user data, which
    // must not change while it is in use.
    QMutexLocker userLocker(&m_onlineUserMutex);
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const QString reason = QStringLiteral("%1").arg(room1::detail::utf8Text(res.why));
    const qint64 operatorId = static_cast<qint64>(res.uid);
    const qint64 userId = static_cast<qint64>(res.hacker_u);
    const bool ownUser = userId == currentUserId();
    if (res.set_opt == 0) {
        // Taken off the list (in the room, or on the channel's management
        // page by a manager who need not be here): nobody leaves the room,
        // and the room is told by the names the notice carries.
        DataIntActGlobalSignal::instance()->UPDataUI_NotifyChannelBlackList(
            ownUser, room1::detail::utf8Text(res.calias),
            room1::detail::utf8Text(res.hacker_calias), reason, kRemovedFromBlackList);
        return;
    }

    // The operator's name and the found flag are taken before takeOnlineUser, because removing an
    // entry can leave this pointer dangling. The pointer must not be used after that call.
    const SHOW_USER_INFO* operatorEntry = findOnlineUser(operatorId);
    const bool operatorFound = operatorEntry != nullptr;
    const QString operatorName = operatorFound ? operatorEntry->m_strNickName : QString();
    SHOW_USER_INFO blackListed;
    const bool userFound = takeOnlineUser(userId, &blackListed);
    const QString userName = blackListed.m_strNickName;
    // Without the operator among the room's users the black-listed user is
    // still gone, but nothing is shown.
    if (operatorFound && userFound) {
        DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
        hub->UpDataUI_NotifyExitChannel(userId);
        // The closing 0 marks an addition, where the removal path above passes
        // kRemovedFromBlackList.
        hub->UPDataUI_NotifyChannelBlackList(ownUser, operatorName, userName, reason, 0);
    }
}

void ShowDataManager::RecvMsg_NotifySetChannelManager(SetChannelManagerNotify_s res, int err_no,
                                                      const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const int level = static_cast<int>(res.channel_manage_level);
    const qint64 userId = static_cast<qint64>(res.uid);
    {
        // The own record is updated even if the own user has no entry among the online users,
        // since that lookup comes later.
        QMutexLocker recordLocker(&m_roomRecordMutex);
        if (userId == m_curUserInfo.m_nUserID) {
            m_curUserInfo.m_nVestLevel = level;
        }
    }
    SHOW_USER_INFO manager;
    if (GetUserInfo(static_cast<qint64>(res.operator_uid), manager)) {
        m_manageUserRequest.m_strOperatorName = manager.m_strNickName;
    }

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    SHOW_USER_INFO* entry = findOnlineUser(userId);
    const bool found = entry != nullptr;
    if (found) {
        m_manageUserRequest.m_nUserId = userId;
        m_manageUserRequest.m_strUserName = entry->m_strNickName;
        // The old level must be saved before the next line overwrites it: both the manager list
        // and the message about the change need it.
        m_manageUserRequest.m_nOldLevel = entry->m_nVestLevel;
        entry->m_nVestLevel = level;
        entry->m_bRowMade = false;
        applyIconState(*entry, level, m_nChannelLimitType);
        // A copy, so that the manager list is fed from a fixed state and not through a pointer
        // into the online users.
        const SHOW_USER_INFO changed = *entry;
        // The user does not really leave: his entry stays, with m_bRowMade cleared, and the list
        // signal further down follows once the users are sorted.
        hub->UpDataUI_NotifyExitChannel(userId);
        moveInManagerList(m_managerList, m_managerMutex, changed, level,
                          m_manageUserRequest.m_nOldLevel);
        hub->UpDataUI_GetChannelManager();
    }
    // Sorting can shift users between pages, so paging starts again at 1. Both fields are set
    // before the signal, for receivers that read them.
    m_nOnlinePageSize = 1;
    m_nOnlineUserChanged = 1;
    // The sort may move entries, so entry must not be used from here on; the signals below work
    // with the values saved in m_manageUserRequest.
    roomusers::sortList(m_ChannelUserList, roomusers::vipLevelFirst);
    hub->UpDataUI_GetOnlineUserInfo(1);
    m_manageUserRequest.m_nNewLevel = level;
    // For a user who is not here the saved name, id and old level belong to an earlier change, so
    // nothing is announced.
    if (found) {
        hub->UpdataUI_ChannelManageUserInfo(
            m_manageUserRequest.m_strUserName, m_manageUserRequest.m_strOperatorName,
            m_manageUserRequest.m_nOldLevel, m_manageUserRequest.m_nNewLevel);
        hub->UpdateMicListManageLevel(m_manageUserRequest.m_nUserId,
                                      m_manageUserRequest.m_nNewLevel);
    }
    hub->UpdateSpeekMode();
}

void ShowDataManager::RecvMsg_SetChannelManageUserInfo(cmd_resp res, int err_no, const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    if (err_no != 0) {
        return;
    }
    // The change the action menu recorded when it asked for it.
    const ManageUserRequestInfo change = m_manageUserRequest;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (res.process_flag != 0) {
        // Refused: the microphone list shows the level that was asked for.
        hub->UpdateMicListManageLevel(change.m_nUserId, change.m_nNewLevel);
        return;
    }
    if (res.channel_id != currentChannelId()) {
        return;
    }
    // The user may have left since the request was made. The lists then keep their levels, but the
    // refresh and the message about the change still go out from the recorded values.
    if (SHOW_USER_INFO* entry = findOnlineUser(change.m_nUserId)) {
        entry->m_nVestLevel = change.m_nNewLevel;
        entry->m_bRowMade = false;
        applyIconState(*entry, change.m_nNewLevel, m_nChannelLimitType);
        const SHOW_USER_INFO changed = *entry;
        hub->UpDataUI_NotifyExitChannel(change.m_nUserId);
        // The old level comes from the recorded change because the entry already holds the new
        // one.
        moveInManagerList(m_managerList, m_managerMutex, changed, change.m_nNewLevel,
                          change.m_nOldLevel);
        hub->UpDataUI_GetChannelManager();
    }
    m_nOnlinePageSize = 1;
    m_nOnlineUserChanged = 1;
    roomusers::sortList(m_ChannelUserList, roomusers::vipLevelFirst);
    hub->UpDataUI_GetOnlineUserInfo(1);
    hub->UpdataUI_ChannelManageUserInfo(change.m_strUserName, change.m_strOperatorName,
                                        change.m_nOldLevel, change.m_nNewLevel);
    hub->UpdateMicListManageLevel(change.m_nUserId, change.m_nNewLevel);
}

void ShowDataManager::RecvMsg_NotifyChannelManageUserInfo(ChannelManageUserInfoNotify_s res, int,
                                                          const char*)
{
    if (res.channel_id != currentChannelId()) {
        return;
    }
    const qint64 userId = static_cast<qint64>(res.uid);
    // Takes the low 32 bits and reads them as signed, the reverse of the widening done in the
    // level request.
    const int vipLevel = static_cast<int>(static_cast<quint32>(res.vip_lvl));
    const int level = static_cast<int>(res.channel_manage_level);
    const QString nickName = room1::detail::utf8Text(res.calias);

    // This complete entry is used only if the user is not yet in the manager list.
    SHOW_USER_INFO entry;
    entry.m_nUserID = userId;
    entry.m_nVipLevel = vipLevel;
    entry.m_nSex = res.gender;
    entry.m_nVestLevel = level;
    entry.m_strNickName = nickName;
    const QJsonObject decoration = room1::detail::jsonObjectOf(res.icontail, sizeof(res.icontail));
    // A decoration value, where present, replaces the record's: with vip_lvl 2 and viplevel 5 a
    // newly listed manager gets 5. Without the key the record's value stands.
    if (const auto vip = room1::detail::decorationNumber(decoration, "viplevel")) {
        entry.m_nVipLevel = *vip;
    }
    if (const auto noble = room1::detail::decorationNumber(decoration, "noblelevel")) {
        entry.m_nNobleLevel = *noble;
    }
    if (const auto anchorType = room1::detail::decorationNumber(decoration, "anchortype")) {
        entry.m_nAnchorType = TransferAnchorType(*anchorType);
    }
    {
        // The block ends before the signal below, so a receiver can take m_managerMutex to read
        // the list.
        QMutexLocker managerLocker(&m_managerMutex);
        const int index = roomusers::indexOfUser(m_managerList, userId);
        if (index >= 0) {
            // The pushed fields only; the rest of the entry stays.
            SHOW_USER_INFO& known = m_managerList[index];
            known.m_nUserID = userId;
            known.m_nVipLevel = vipLevel;
            known.m_nSex = res.gender;
            known.m_nVestLevel = level;
            known.m_strNickName = nickName;
        } else {
            m_managerList.append(entry);
        }
        roomusers::sortList(m_managerList, roomusers::manageLevelFirst);
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
}
