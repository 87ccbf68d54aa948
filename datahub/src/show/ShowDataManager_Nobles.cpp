// Nobles, the owner's supporting team and the anchor's rankings: the two
// ranking requests and the server's notices of new nobles and team changes.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_UsersShared.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

// Sends the two ranking requests and applies three server notices to the lists kept for the open
// room. A request copies its ids from the room state under m_roomRecordMutex and goes out after
// that lock is released. A notice is first matched against the open room, by channel id for a
// noble title and by owner id for a team, and is dropped when it belongs elsewhere. It then
// changes the lists under their mutexes and tells the widgets through DataIntActGlobalSignal.
const showcallback::RouteRegistration kNoblesRoutes{
    showcallback::route<41, &ShowDataManager::RecvMsg_NotifySupportingTeam>(),
    showcallback::route<42, &ShowDataManager::RecvMsg_NotifyChangeSupportingTeam>(),
    showcallback::route<62, &ShowDataManager::RecvMsg_NotifySetNoble>(),
};

constexpr int kKeyIntimate = 25;
constexpr int kKeyExpendTopUser = 27;

} // namespace

void ShowDataManager::_SendMsg_GetExpendTopUserRequest()
{
    GetExpendTopUserRequest_s request{};
    {
        // One lock covers all three reads, so the ids belong to the same room even if another
        // thread changes the record meanwhile.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.uid2 = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
    }
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyExpendTopUser, QStringLiteral("获取贡献榜信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetExpendTopUserRequest(request); });
    // Tests only that a sequence number came back, not its value: a 0, which the entering requests
    // treat as a failed send, is logged here too.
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
    room1::detail::sendRoomRequest(
        kKeyIntimate, QStringLiteral("获取自己点心亲密度请求失败"),
        [&](DataManager& dm) { return dm.Send_GetIntimateRequest(request); });
}

// ---- Notices -------------------------------------------------------------------

namespace {

constexpr int kKingNoble = kingliness_lvl;

// Shared by the full team notice and the single-member change, so both store a member in the same
// form. The array reference accepts only a 64-byte name field, and the unsigned wire numbers
// become the signed types of the list.
SUPPORTGRP_INFO teamMember(quint64 userId, const char (&calias)[64], quint64 lumoid,
                           quint32 intimateLevel, quint32 intimateValue)
{
    SUPPORTGRP_INFO member;
    member.m_nUserID = static_cast<qint64>(userId);
    member.m_strNickName = room1::detail::utf8Text(calias);
    member.m_nLumonum = static_cast<qint64>(lumoid);
    member.m_nIntimateLevel = static_cast<int>(intimateLevel);
    member.m_nIntimateValue = static_cast<int>(intimateValue);
    return member;
}

} // namespace

// Holds m_onlineUserMutex to the end, because takeOnlineUser, fileOnlineUser and the sort of
// m_ChannelUserList rely on it. m_vipUserMutex and m_roomRecordMutex are taken inside it, so code
// holding either of those must not then wait for m_onlineUserMutex.
void ShowDataManager::RecvMsg_NotifySetNoble(SetNobleNotify_s res, int err_no, const char*)
{
    QMutexLocker userLocker(&m_onlineUserMutex);
    // A noble title bought in another room is shown there.
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const qint64 userId = static_cast<qint64>(res.uid);
    const int nobleLevel = res.noble_level;
    const qint64 ownId = currentUserId();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();

    SHOW_USER_INFO user;
    // When the user is not found, the VIP list stays as it was, but the steps after this block
    // still run.
    if (GetUserInfo(userId, user)) {
        user.m_nNobleLevel = nobleLevel;
        user.m_nLumonum = static_cast<qint64>(res.lumoid);
        {
            QMutexLocker vipLocker(&m_vipUserMutex);
            // The old entry goes first, so a changed level does not list the user twice; with
            // level 0 he is not added again and so drops out.
            roomusers::removeFirstUser(m_vipUserList, userId);
            if (nobleLevel != 0) {
                m_vipUserList.append(user);
            }
            roomusers::sortList(m_vipUserList, roomusers::nobleLevelFirst);
        }
        KORA_TOPIC_LOG(QStringLiteral("VipTopUser.txt"),
                       QStringLiteral("通知用户开通贵族,用户的昵称为：%1，贵族等级为：%"
                                      "2，房间ID为：%3,主播ID为：%4,当前用户ID为：%5")
                           .arg(user.m_strNickName)
                           .arg(nobleLevel)
                           .arg(res.channel_id)
                           .arg(res.anchor_id)
                           .arg(ownId));
        KORA_TOPIC_LOG(QStringLiteral("UpdateVipTopUser.txt"),
                       QStringLiteral("ShowDataManager::RecvMsg_NotifySetNoble"));
        hub->UpDataUI_GetVipTopUser();
    }
    if (userId == ownId) {
        QMutexLocker recordLocker(&m_roomRecordMutex);
        m_curUserInfo.m_nNobleLevel = nobleLevel;
    }

    // Taken out, announced as gone, put back with the new badge.
    if (takeOnlineUser(userId, &user)) {
        user.m_bRowMade = false;
        user.m_nNobleLevel = nobleLevel;
        hub->UpDataUI_NotifyExitChannel(userId);
        // fileOnlineUser chooses the container by m_nVipLevel, not by the noble level, so the user
        // returns to the kind of container he came from. A VIP is appended at the end of the list,
        // whatever his level.
        fileOnlineUser(user);
    }
    m_nOnlinePageSize = 1;
    m_nOnlineUserChanged = 1;
    // Restores the order that the lookup by VIP level depends on. With levels 5, 3, 1, refiling
    // the user of level 3 gives 5, 1, 3, and the sort brings back 5, 3, 1.
    roomusers::sortList(m_ChannelUserList, roomusers::vipLevelFirst);
    hub->UpDataUI_GetOnlineUserInfo(1);

    if (nobleLevel == kKingNoble) {
        hub->UpdateUIGetUpdateUIGetNobleNoble(room1::detail::utf8Text(res.calias), kingliness_lvl);
    } else {
        hub->UpdateUIGetNoble(userId, static_cast<NobleLel>(nobleLevel));
    }
}

// Replaces the whole team rather than merging, so members absent from the notice disappear. The
// error number is not looked at.
void ShowDataManager::RecvMsg_NotifySupportingTeam(SupportingTeamNotify_s res, int, const char*)
{
    if (res.ancher_uid != currentChannelInfo().m_nOwnerID) {
        return; // another owner's team
    }
    {
        QMutexLocker teamLocker(&m_supportTeamMutex);
        m_supportTeamList.clear();
        // A null users pointer ends the loop at once whatever count says: with count 3 and no
        // array the team becomes empty.
        for (quint32 i = 0; res.users && i < res.count; ++i) {
            const SupportingTeamUser_s member = res.users[i];
            m_supportTeamList.append(teamMember(member.user_id, member.calias, member.lumoid,
                                                member.intimate_level, member.intimate_value));
        }
        roomusers::sortList(m_supportTeamList, roomusers::intimateValueFirst);
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetSupportTeams();
}

void ShowDataManager::RecvMsg_NotifyChangeSupportingTeam(ChangeSupportingTeamNotify_s res,
                                                         int err_no, const char*)
{
    if (err_no != 0 || res.ancher_uid != currentChannelInfo().m_nOwnerID) {
        return;
    }
    // Built before the lock is taken, so the text conversion does not keep readers of the team
    // waiting.
    const SUPPORTGRP_INFO member =
        teamMember(res.user_id, res.calias, res.lumoid, res.intimate_level, res.intimate_value);
    {
        QMutexLocker teamLocker(&m_supportTeamMutex);
        // Removing before the test lets one path serve a new member, a changed one and one who
        // leaves. For example, level 2 with value 500 replaces the entry, while level 2 with value
        // 0 only removes it.
        roomusers::removeFirstUser(m_supportTeamList, member.m_nUserID);
        // A member whose level or value is 0 has left the team.
        if (res.intimate_level != 0 && res.intimate_value != 0) {
            m_supportTeamList.append(member);
        }
        roomusers::sortList(m_supportTeamList, roomusers::intimateValueFirst);
    }
    // Sent after the team mutex is released, so a slot that runs at once can lock the list to read
    // it.
    DataIntActGlobalSignal::instance()->UpDataUI_GetSupportTeams();
}
