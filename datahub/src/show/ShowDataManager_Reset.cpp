// Back to "no room open".

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "OnlineUserArrivals.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/MicRequestBounds.h"

#include <QMutexLocker>

// Empties what was kept for the room just left, so that the next one starts with clean lists,
// counters and flags. The containers guarded by a mutex are cleared in separate blocks, each of
// which frees its mutex before the next is locked, so the reset as a whole is not atomic and
// another thread can see it half done. The user's own record, m_curUserInfo, is not touched. The
// widgets are told last, when the data is already empty.
void ShowDataManager::ResetShowDate()
{
    m_nGetUserInfoCount = 0;
    {
        QMutexLocker locker(&m_broadcastMutex);
        m_strBroadcast.clear();
    }
    {
        // Written by the web replies' threads under the reply-data lock.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        m_strSearchUrl.clear();
        m_recordChannelList.clear();
    }
    {
        QMutexLocker locker(&m_roomRecordMutex);
        m_nKickUserId = 0;
        m_nKickDuration = 0;
        m_strKickReason.clear();
        m_curChannelInfo.InitData();
        m_curAnchorInfo.InitData();
        m_userBlackList.clear();
        m_userBlackList2.clear();
        m_limitTextUserList.clear();
        m_limitTalkUserList.clear();
        m_nPriChatUserId = 0;
        m_priChatUserMap.clear();
        m_strPriChatMsg.clear();
        m_pendingPriChatMsgs.clear();
        m_groupIdList.clear();
        m_groupIdList2.clear();
    }
    // Gives the next room its full number of anchor information attempts, since
    // _SendMsg_GetAnchorInfoRequest counts up from here.
    m_nAnchorInfoRetry = 0;
    m_micRequests->leftRoom();
    {
        QMutexLocker locker(&m_micUserMutex);
        m_micMedia->clear();
    }

    // Each guarded container under its own mutex, one mutex at a time.
    {
        QMutexLocker locker(&m_supportTeamMutex);
        m_supportTeamList.clear();
    }
    {
        QMutexLocker locker(&m_expendTopUserMutex);
        m_expendTopUserList.clear();
    }
    {
        QMutexLocker locker(&m_managerMutex);
        m_managerList.clear();
    }
    {
        QMutexLocker locker(&m_onlineUserMutex);
        m_drawnLights.clear();
        // The index is cleared only further down, together with the VIP list. A lookup in between
        // sees that the sizes differ, say 5 indexed against 0 + 2 held, and rebuilds the index.
        m_userInfoMap.clear();
        datahub::onlineUserArrivals().clear();
        m_nOnlineUserRequests = 0;
    }
    {
        QMutexLocker locker(&m_carConfigMutex);
        m_carConfigMap.clear();
    }
    {
        QMutexLocker locker(&m_onlineUserMutex);
        m_carUserList.clear();
    }
    {
        QMutexLocker locker(&m_vipUserMutex);
        m_vipUserList.clear();
    }
    {
        QMutexLocker locker(&m_onlineUserMutex);
        // Page 0 also makes the next _SendMsg_GetOnlineUserInfoRequest clear the lists again
        // before it loads.
        m_nOnlineUserPage = 0;
        m_ChannelUserList.clear();
        m_onlineUserIndex.clear();
    }
    m_nSelEnterUserId = 0;
    {
        QMutexLocker locker(&m_giftMapMutex);
        m_giftMap.clear();
    }
    {
        QMutexLocker locker(&m_giftMutex);
        m_recvGiftList.clear();
        m_giftContinueList.clear();
    }
    // Both black lists are fetched in parts, so the next request for either must start again at
    // index 0.
    m_nChannelBlackListPart = 0;
    m_nUserBlackListPart = 0;
    m_nLiveNotifyState = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        m_channelUnionMap.clear();
    }
    m_nMicStateFlag = 0;
    m_nOperateCallbackCount = 0;
    m_bConnectMic = false;
    m_bConnectMicFlag1 = false;
    m_bConnectMicFlag2 = false;
    m_nGiftCount = 1;
    m_nHeartCount = 0;
    m_GUID = 0;

    detail::writeTopicLog(
        QStringLiteral("Leaveroom.txt"),
        QStringLiteral("ShowDataManager::ResetShowDate()-->初始化m_GUID[%1]").arg(m_GUID),
        "showdatamanager.cpp", __LINE__);

    // What widgets keep for the room they were in (private lines waiting for
    // their partner's address) must not reach the next one. The constructor
    // resets too, before any hub exists: it announces nothing then.
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->UpDataUI_ResetShowDate();
    }
}
