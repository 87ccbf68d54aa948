// A room user's information changed: the request for the own information and
// the server's notice, which rebuilds the user in every list that holds him.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "im/QUserMangerLocks.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_UsersShared.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

// A notice about a room user is turned into a fresh entry, which replaces the old one among the
// online users and then updates the manager, VIP, support team and top spender lists, the own
// record and the anchor's record. m_onlineUserMutex is held throughout that work, and the other
// room mutexes are taken inside it one at a time, each released before the next. What the room had
// decided about the user must be carried over from the old entry before the new one is filed. The
// own profile on the messaging side comes last, after the room's locks are gone.
const showcallback::RouteRegistration kUserInfoRoutes{
    showcallback::route<7, &ShowDataManager::RecvMsg_SetUserInfo>(),
    showcallback::route<60, &ShowDataManager::RecvMsg_NotifySetUserInfo>(),
};

// The key for sendRoomRequest, not the route: the answer to this request arrives on route 7.
constexpr int kKeySetUserInfo = 5;

} // namespace

void ShowDataManager::_SendMsg_SetUserInfoRequest()
{
    // The request carries no own information: no caller has any to send.
    UserInfo_s request{};
    room1::detail::sendRoomRequest(
        kKeySetUserInfo, QStringLiteral("设置用户信息请求失败"),
        [&](DataManager& dm) { return dm.Send_SetUserInfoRequest(request); });
}

// ---- Answer and notice -------------------------------------------------------

void ShowDataManager::RecvMsg_SetUserInfo(cmd_resp, int, const char*)
{
    // The request carried nothing; its answer changes nothing.
}

void ShowDataManager::RecvMsg_NotifySetUserInfo(UserOnlineNotify_s res, int err_no, const char*)
{
    // Declared outside the locked block because the profile update at the end needs them after the
    // locks are released.
    bool ownUser = false;
    QString ownNickName;
    QString ownSignature;
    {
        QMutexLocker userLocker(&m_onlineUserMutex);
        // A copy of the own record from before the change; its nickname serves as the fallback
        // below.
        const SHOW_USER_INFO self = currentUserInfo();
        if (err_no != 0 || res.group_id != currentChannelId()) {
            return;
        }
        const qint64 userId = static_cast<qint64>(res.uid);
        // The name exactly as sent, possibly empty. The support team and spender entries take this
        // one, while the other records take the name after the fallback below.
        const QString sentNickName = room1::detail::utf8Text(res.calias);

        // The new entry: the record's values; the decoration text gives the
        // anchor type (the VIP and noble levels come from the record itself).
        SHOW_USER_INFO user = roomusers::userFromRecord(res);
        const QJsonObject decoration =
            room1::detail::jsonObjectOf(res.rear_light_icon, sizeof(res.rear_light_icon));
        if (const auto anchorType = room1::detail::decorationNumber(decoration, "anchortype")) {
            user.m_nAnchorType = TransferAnchorType(*anchorType);
        }
        // An empty name is never shown as such: the own user keeps his present name, and another
        // user with lumoid 12345 is called "12345".
        if (user.m_strNickName.isEmpty()) {
            user.m_strNickName =
                userId == self.m_nUserID ? self.m_strNickName : QString::number(res.lumoid);
        }

        QString genderLine;
        if (res.gender == 1) {
            genderLine = QStringLiteral("用户ID为：%1，修改性别为男响应——————").arg(self.m_nUserID);
        } else if (res.gender == 0) {
            genderLine = QStringLiteral("用户ID为：%1，修改性别为女响应——————").arg(self.m_nUserID);
        }
        KORA_TOPIC_LOG(QStringLiteral("Modifysex.txt"), genderLine);

        DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
        // What the room decided about the user stays; the notice's own manage
        // level, platform and government level are not taken.
        const SHOW_USER_INFO* old = nullptr;
        SHOW_USER_INFO oldCopy;
        // Taking the old entry out, not just reading it, keeps the user from being listed twice
        // once the new entry is filed. If he was not listed, old stays null and the new entry
        // keeps its own values.
        if (takeOnlineUser(userId, &oldCopy)) {
            old = &oldCopy;
        }
        if (old) {
            user.m_nVestLevel = old->m_nVestLevel;
            user.m_nPlatformType = old->m_nPlatformType;
            user.m_nGovernmentLevel = old->m_nGovernmentLevel;
            user.m_nTalkType = old->m_nTalkType;
            hub->UpDataUI_NotifyExitChannel(userId);
        }
        // Has to come after the kept fields are restored, because the entry is filed with the
        // values it has now.
        fileOnlineUser(user);
        m_nOnlinePageSize = 1;
        m_nOnlineUserChanged = 1;
        roomusers::sortList(m_ChannelUserList, roomusers::vipLevelFirst);
        hub->UpDataUI_GetOnlineUserInfo(1);

        {
            QMutexLocker managerLocker(&m_managerMutex);
            // Tests the level kept from the old entry. Removing before appending leaves one entry
            // for the manager; a user below manager level is neither added nor removed here.
            if (user.m_nVestLevel >= roomusers::kFirstManagerLevel) {
                roomusers::removeFirstUser(m_managerList, userId);
                m_managerList.append(user);
            }
            roomusers::sortList(m_managerList, roomusers::manageLevelFirst);
        }
        hub->UpDataUI_GetChannelManager();

        {
            QMutexLocker vipLocker(&m_vipUserMutex);
            // Removed in every case and put back only with a noble level: a user who drops from 3
            // to 0 disappears from the list, one who rises from 0 to 1 joins it.
            roomusers::removeFirstUser(m_vipUserList, userId);
            if (user.m_nNobleLevel != 0) {
                m_vipUserList.append(user);
            }
            roomusers::sortList(m_vipUserList, roomusers::nobleLevelFirst);
        }
        KORA_TOPIC_LOG(QStringLiteral("UpdateVipTopUser.txt"),
                       QStringLiteral("ShowDataManager::RecvMsg_NotifySetUserInfo"));
        hub->UpDataUI_GetVipTopUser();

        const QString headPicture = room1::detail::utf8Text(res.header_pic_id);
        const QString carId = room1::detail::utf8Text(res.car_id);
        const QString signature = room1::detail::utf8Text(res.cidiograph);
        const int growValue = roomusers::growValueOf(res);
        // Fills the fields that a user's own record and the anchor's take.
        const auto takeChange = [&](SHOW_USER_INFO& record) {
            record.m_strNickName = user.m_strNickName;
            record.m_strCarId = carId;
            record.m_strSign = signature;
            record.m_nSex = res.gender;
            record.m_nLevel = growValue;
            record.m_strHeadPicId = headPicture;
            record.m_nNobleLevel = res.noble_level;
            record.m_nLumonum = static_cast<qint64>(res.lumoid);
            record.m_nUserID = userId;
            record.m_nVipLevel = static_cast<int>(res.vip_level);
            record.m_nCarTypeId = res.car_type_id;
            record.m_bRowMade = false;
        };

        ownUser = userId == self.m_nUserID;
        if (ownUser) {
            QMutexLocker recordLocker(&m_roomRecordMutex);
            takeChange(m_curUserInfo);
            ownNickName = user.m_strNickName;
            ownSignature = signature;
        }
        // Signalled in a second step, after the record lock is released, so that a receiver can
        // lock the record and read it.
        if (ownUser) {
            hub->UpDataUI_GetUserInfo();
        }

        bool anchor = false;
        {
            QMutexLocker recordLocker(&m_roomRecordMutex);
            // Without the test for 0, a notice with user id 0 would match an anchor record whose
            // id is 0.
            anchor = userId != 0 && userId == m_curAnchorInfo.m_nUserID;
        }
        if (anchor) {
            KORA_TOPIC_LOG(QStringLiteral("modifyAvatar.txt"),
                           QStringLiteral("接收当前主播修改信息：ChannelId = %1,UserId = "
                                          "%2，UserName = %3,vip = %4,header_pic=%5 \n")
                               .arg(res.channel_id)
                               .arg(userId)
                               .arg(user.m_strNickName)
                               .arg(user.m_nVipLevel)
                               .arg(headPicture));
            qint64 anchorId = 0;
            {
                // The lock covers only the record's change. The id is copied out for the log line,
                // which is written after the lock is released.
                QMutexLocker recordLocker(&m_roomRecordMutex);
                takeChange(m_curAnchorInfo);
                m_curAnchorInfo.m_strAnchorText = user.m_strNickName;
                m_curAnchorInfo.m_Anchor_id = userId;
                // Copies the picture id as raw bytes from the fixed-size field, beside the decoded
                // text that takeChange stored.
                detail::copyBounded(m_curAnchorInfo.m_szAnchorData, res.header_pic_id,
                                    sizeof(res.header_pic_id));
                anchorId = m_curAnchorInfo.m_Anchor_id;
            }
            hub->UpDataUI_GetAnchorInfo();
            KORA_TOPIC_LOG(QStringLiteral("ShowDataManagerLog.txt"),
                           QStringLiteral("ShowDataManager::RecvMsg_NotifySetUserInfo:"
                                          "通知在线用户信息改变：g_pDataGloSignal->instance()->"
                                          "UpDataUI_GetAnchorInfo()m_curAnchorInfo.m_Anchor_id[%1]")
                               .arg(anchorId));
        }

        {
            QMutexLocker teamLocker(&m_supportTeamMutex);
            const int index = roomusers::indexOfUser(m_supportTeamList, userId);
            if (index >= 0) {
                // A reference into the list: the intimacy values must be read from it before
                // removeAt, after which it no longer refers to this member.
                const SUPPORTGRP_INFO& old = m_supportTeamList.at(index);
                SUPPORTGRP_INFO member;
                member.m_nUserID = userId;
                member.m_strNickName = sentNickName;
                member.m_nLumonum = static_cast<qint64>(res.lumoid);
                member.m_nIntimateLevel = old.m_nIntimateLevel;
                member.m_nIntimateValue = old.m_nIntimateValue;
                m_supportTeamList.removeAt(index);
                // A member without intimacy has left the team.
                if (member.m_nIntimateLevel != 0 && member.m_nIntimateValue != 0) {
                    // Both values must be non-zero, so a member with level 2 and value 0 is
                    // dropped as well.
                    m_supportTeamList.append(member);
                }
            }
            // The rebuilt member was appended at the end, so the order by intimacy has to be
            // restored.
            roomusers::sortList(m_supportTeamList, roomusers::intimateValueFirst);
        }
        hub->UpDataUI_GetSupportTeams();

        {
            QMutexLocker spenderLocker(&m_expendTopUserMutex);
            const int index = roomusers::indexOfUser(m_expendTopUserList, userId);
            if (index >= 0) {
                CONTRIUSER_INFO spender;
                spender.m_nUserID = userId;
                spender.m_strNickName = sentNickName;
                // The spending rank value is not in the notice and is carried over from the old
                // entry, which therefore has to be read before it is removed.
                spender.m_nRankValue1 = m_expendTopUserList.at(index).m_nRankValue1;
                spender.m_nRankLevel = res.noble_level;
                m_expendTopUserList.removeAt(index);
                m_expendTopUserList.append(spender);
            }
            roomusers::sortList(m_expendTopUserList, roomusers::spendingFirst);
        }
        // Sent even when the user is not among the top spenders, as with the support team signal
        // above.
        hub->UpDataUI_GetExpendTopUser(userId);
        hub->UpdateMicListItemNickName(userId, user.m_strNickName,
                                       static_cast<GenderType>(user.m_nSex));
    }
    // The instant-messaging side's copy of the own profile, outside the
    // room's locks.
    QUserManger* const userManager = QUserManger::isInstance() ? QUserManger::instance() : nullptr;
    // ownUser becomes true only after the error and room checks have passed, so a rejected notice
    // never reaches the profile.
    if (ownUser && userManager) {
        // The profile has a mutex of its own; name and signature are written under one lock so
        // that they change together.
        QMutexLocker profileLocker(&QUserMangerLocks::profile(userManager));
        userManager->m_userInfo.m_strNickName = ownNickName;
        userManager->m_userInfo.m_strSign = ownSignature;
    }
}
