// The channel's administrative state: managers, users barred from typing or
// speaking, the write limit, the notice, the own black list and the result of
// a kick the user ordered.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomText.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Built during static initialisation, like the other route tables. A number here must match the
// handler's parameter list, as some handlers take an extra int before the error number.
const showcallback::RouteRegistration kAdminRoutes{
    showcallback::route<11, &ShowDataManager::RecvMsg_GetChannelManager>(),
    showcallback::route<15, &ShowDataManager::RecvMsg_GetChannelNotice>(),
    showcallback::route<18, &ShowDataManager::RecvMsg_GetUserBlackList>(),
    showcallback::route<65, &ShowDataManager::RecvMsg_KickChannelUser>(),
    showcallback::route<72, &ShowDataManager::RecvMsg_GetChannelLimitUserList>(),
    showcallback::route<75, &ShowDataManager::RecvMsg_GetChannelWriteLimit>(),
};

// A black list answer with this many entries in either array counts as a full part, after which
// another is requested.
constexpr int kBlackListPartSize = 200;
// Entries below this level are left out of the manager list: 2 is skipped, 3 is kept.
constexpr int kLowestManagerLevel = 3;
constexpr int kRightLoadsOnlineUsers = 10003;

} // namespace

// Builds the new list in a local variable and swaps it in whole, so readers holding m_managerMutex
// see either the old list or the complete new one.
void ShowDataManager::RecvMsg_GetChannelManager(GetChannelManagerResponse_s res, int, const char*)
{
    if (res.channel_id != currentChannelId()) {
        return;
    }
    // A null array counts as empty whatever manager_count says. The stored list is then replaced
    // by an empty one.
    const int count = res.managers ? res.manager_count : 0;
    QList<SHOW_USER_INFO> managers;
    for (int i = 0; i < count; ++i) {
        const ChannelManageUser_s entry = res.managers[i];
        if (static_cast<int>(entry.channel_manage_level) < kLowestManagerLevel) {
            continue;
        }
        SHOW_USER_INFO manager;
        manager.m_nUserID = static_cast<qint64>(entry.uid);
        manager.m_nVipLevel = static_cast<int>(static_cast<quint32>(entry.vip_lvl));
        manager.m_nSex = entry.gender;
        manager.m_nVestLevel = static_cast<int>(entry.channel_manage_level);
        manager.m_strNickName = room1::detail::utf8Text(entry.calias);
        // The decoration JSON outranks the plain fields. With vip_lvl 2 and "viplevel" 5 the
        // manager gets 5; without that key he keeps 2. Noble level and anchor type are set from
        // the JSON alone.
        const QJsonObject decoration =
            room1::detail::jsonObjectOf(entry.icontail, sizeof(entry.icontail));
        if (const auto vip = room1::detail::decorationNumber(decoration, "viplevel")) {
            manager.m_nVipLevel = *vip;
        }
        if (const auto noble = room1::detail::decorationNumber(decoration, "noblelevel")) {
            manager.m_nNobleLevel = *noble;
        }
        if (const auto anchorType = room1::detail::decorationNumber(decoration, "anchortype")) {
            manager.m_nAnchorType = TransferAnchorType(*anchorType);
        }
        managers.append(manager);
    }
    // Highest level first; the stable sort keeps the received order among equals. Levels 3, 5, 3
    // become 5, 3, 3, with the first 3 still ahead of the second.
    std::stable_sort(managers.begin(), managers.end(),
                     [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
                         return a.m_nVestLevel > b.m_nVestLevel;
                     });
    {
        QMutexLocker locker(&m_managerMutex);
        m_managerList = managers;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
}

// Replaces both limit lists with the answer's contents, then reloads the audience if the user's
// level carries the right.
void ShowDataManager::RecvMsg_GetChannelLimitUserList(GetChannelLimitUserListResponse_s res, int,
                                                      int err_no, const char*)
{
    if (err_no != 0 || res.channelid != currentChannelId()) {
        return;
    }
    const int textCount = res.msg_user_ids ? res.msg_count : 0;
    const int voiceCount = res.voice_user_ids ? res.voice_count : 0;
    int manageLevel = 0;
    {
        // One lock covers clearing, refilling and reading the own level, so no reader holding it
        // finds a list half filled.
        QMutexLocker locker(&m_roomRecordMutex);
        m_limitTextUserList.clear();
        m_limitTalkUserList.clear();
        for (int i = 0; i < textCount; ++i) {
            m_limitTextUserList.append(static_cast<qint64>(res.msg_user_ids[i]));
        }
        for (int i = 0; i < voiceCount; ++i) {
            m_limitTalkUserList.append(static_cast<qint64>(res.voice_user_ids[i]));
        }
        manageLevel = m_curUserInfo.m_nVestLevel;
    }
    // Users who see the icons load the audience again with the new limits.
    if (HasAuthority(authority_grade_vest, manageLevel, kRightLoadsOnlineUsers)) {
        DataIntActGlobalSignal::instance()->GetOnlineUserInfoRequest();
    }
}

void ShowDataManager::RecvMsg_GetChannelWriteLimit(GetChannelWriteLimitResponse_s res, int,
                                                   int err_no, const char*)
{
    if (err_no != 0 || res.channelid != currentChannelId()) {
        return;
    }
    const int limitType = static_cast<int>(static_cast<quint32>(res.type));
    // Stored before the hub calls, so code they run directly already finds the new type. The hub's
    // limit-type store, set in the constructor, writes this same member.
    m_nChannelLimitType = limitType;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->GetChannelLimitUserList();
    hub->UpdataUI_GetChannelWriteLimit(limitType);
}

void ShowDataManager::RecvMsg_GetChannelNotice(GetChannelNoticeResponse_s res, int err_no,
                                               const char*)
{
    if (res.channel_id != currentChannelId() || err_no != 0) {
        return;
    }
    // The size passed is that of the fixed text field. It holds only while channel_notice is an
    // array; for a pointer, sizeof would give the pointer's size.
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(
        room1::detail::fromWireGbk(res.channel_notice, sizeof(res.channel_notice)));
}

// Collects the own black list part by part, asking for the next part until a short one arrives.
void ShowDataManager::RecvMsg_GetUserBlackList(GetUserBlackListResponse_s res, int, const char*)
{
    const int messageCount = res.msg_user_ids ? res.msg_count : 0;
    const int voiceCount = res.voice_user_ids ? res.voice_count : 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.uid != static_cast<quint64>(m_curUserInfo.m_nUserID) || res.operator_opt != 0) {
            return;
        }
        // Appended rather than replaced, because earlier parts must survive when the next one
        // arrives.
        for (int i = 0; i < messageCount; ++i) {
            m_userBlackList.append(static_cast<qint64>(res.msg_user_ids[i]));
        }
        for (int i = 0; i < voiceCount; ++i) {
            m_userBlackList2.append(static_cast<qint64>(res.voice_user_ids[i]));
        }
    }
    // With 200 message entries and 35 voice entries the part number rises and another request
    // follows; with 199 and 35 it returns to 0. A list of exactly 200 therefore costs one more
    // request, which ends the sequence with a short answer.
    if (res.msg_count >= kBlackListPartSize || res.voice_count >= kBlackListPartSize) {
        ++m_nUserBlackListPart;
        DataIntActGlobalSignal::instance()->GetBlackListRequest();
    } else {
        m_nUserBlackListPart = 0;
    }
}

// The answer's own content is not used: who was kicked, for how long and why come from the members
// saved for the order.
void ShowDataManager::RecvMsg_KickChannelUser(KickChannelUserResponse_s, int err_no, const char*)
{
    if (err_no != 0) {
        return;
    }
    const QString adminName = currentUserInfo().m_strNickName;
    qint64 kickedId = 0;
    int kickDuration = 0;
    QString kickReason;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        kickedId = m_nKickUserId;
        kickDuration = m_nKickDuration;
        kickReason = m_strKickReason;
    }
    QString kickedName;
    bool removed = false;
    {
        QMutexLocker locker(&m_onlineUserMutex);
        SHOW_USER_INFO kicked;
        // Removes the user and hands back the record, which is the only source of the name shown
        // below. The list lock must be held around this call.
        removed = takeOnlineUser(kickedId, &kicked);
        kickedName = kicked.m_strNickName;
    }
    // The user had already gone from the list, so neither the exit nor the kick is announced.
    if (!removed) {
        return;
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_NotifyExitChannel(kickedId);
    hub->UpdataUI_KickChannelUser(false, adminName, kickedName, kickDuration);
    hub->UpdataUI_KickChannelUserReason(false, adminName, kickedName, kickDuration, kickReason);
}
