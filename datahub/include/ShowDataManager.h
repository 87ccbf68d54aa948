#pragma once

// The data library's holder of the live room: the current channel, the
// logged-in user's room record, the anchor on the first microphone, the
// room's user lists and rankings, the gift catalogue and the received gifts,
// the microphone queue, the rights table and the flags that the audio/video
// and microphone libraries share.
//
// It receives two groups of signals of DataIntActGlobalSignal: room-server
// requests, which its request slots (_SendMsg_..., _Send_...) turn into
// network requests, and web requests, which its web slots turn into web API
// calls. Room answers and notifications reach it as CALLBACK_DATA records on
// the room callback worker, which calls the RecvMsg_... handlers one at a
// time (AddCallbackTask, ShowCallbackRoutes.h).
//
// Layout of the class across files:
//   ShowDataManager.cpp            singleton, construction, destruction
//   ShowDataManager_Reset.cpp      ResetShowDate
//   ShowDataManager_Callbacks.cpp  AddCallbackTask, the callback worker, routing
//   ShowDataManager_Connect.cpp    InitSingles, ConnectSinglesForCPPServer
//   ShowDataManager_Media.cpp      RestartAVServer, DestroyPlayWidget
//   ShowDataManager_<Topic>.cpp    request slots and answer handlers by topic;
//                                   each registers its handlers' routes itself
//
// Threads: the GUI thread (readers, request slots), the room callback worker
// (queued handlers), the network library's threads (the few callbacks handled
// at once) and the web request threads (reply parsers). Members without a
// mutex below are written on the worker or the GUI thread only.
//
// Lock order: m_onlineUserMutex first (recursive: a handler that changes the
// room's users holds it for its whole run and may call GetUserInfo-like
// helpers that take it again); while it is held, m_managerMutex,
// m_vipUserMutex, m_supportTeamMutex and m_expendTopUserMutex may each be
// taken and released in turn, never two of them at once, and no holder of
// one of them takes m_onlineUserMutex. m_micUserMutex, m_giftMutex,
// m_accountBalanceMutex, m_carConfigMutex and m_authorityMutex are never
// nested with another mutex of this class. Never emit a signal or call out
// of the class while holding one of them.

#include "CallbackData.h"
#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HttpReqAndResManager.h"
#include "HubNetworkRecords.h"
#include "OnlineUserIndex.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

class QCallbackThread;

namespace datahub::detail {
class PictureDownloads;
class MicRequestBounds;
class MicMediaState;
}

// The room's microphone state (from the microphone-state answer).
struct DATAHUB_EXPORT MacStateInfo
{
    quint64 m_nChannelID = 0;
    qint32 m_nMicMode = 0;
    bool m_bLinkMicMode = false;
    bool m_bMicControl = false;
    bool m_bMicForbid = false;
    quint64 m_nAnchorUpMicTime = 0;
    quint64 m_nAnchorRemainTime = 0;
    quint64 m_nFirstMicUserId = 0;
    quint64 m_nLinkMicUserId = 0;
    QList<quint64> m_speakUserIds;
    quint64 m_nFirstMediaState = 0;
    quint64 m_nLinkMediaState = 0;
};

// The last manage-level request; its answer and notification are compared
// with it.
struct DATAHUB_EXPORT ManageUserRequestInfo
{
    qint64 m_nUserId = 0;
    QString m_strUserName;
    QString m_strOperatorName;
    int m_nOldLevel = 0;
    int m_nNewLevel = 0;
};

// The grade classes of the rights table: a user's level is looked up in one
// of them (manage level, VIP level, noble level, anchor type).
enum AuthorityGradeClass {
    authority_grade_vest = 0,   // manage levels ("AllVest")
    authority_grade_vip = 1,    // VIP levels ("AllVip")
    authority_grade_noble = 2,  // noble levels ("AllNoble")
    authority_grade_anchor = 3  // anchor types ("AllAnchor")
};

class DATAHUB_EXPORT ShowDataManager : public QObject
{
    Q_OBJECT

public:
    // The one instance. Built only on the application's thread (the host
    // does at start-up, through DataManager::CreateInstance) and never while
    // it is being released; on another thread it is the instance there is,
    // or null: such a call never builds it and never waits for the
    // application's thread.
    static ShowDataManager* instance();
    static bool isInstance();
    // The instance when there is one, in one step; never creates it.
    static ShowDataManager* existingInstance();
    // Stops the callback worker and the picture downloads while the instance
    // is still published (a handler that ends meanwhile still finds it),
    // waiting at most kStopWaitMs for each; then clears m_pInstance and
    // g_pGlobal_Data and deletes the instance. An instance whose worker or
    // announcement did not end in time is left undeleted (logged), so that
    // it never runs on freed members. The network object is released first.
    static void release();
    static constexpr int kStopWaitMs = 5000;

    static ShowDataManager* m_pInstance;

    ~ShowDataManager() override;

private:
    // Ends the callback worker and the picture downloads; true when both
    // have ended in time.
    bool stopThreads();

public:
    // Returns the room state to "no room open". Each guarded container is
    // emptied while its own mutex is held (one at a time); the own room
    // record, the rights table, the microphone queue and state and the
    // settings that outlive a room are kept. Logs the reset with m_GUID to
    // "Leaveroom.txt".
    void ResetShowDate();

    // Makes the web-request connections (signal of the hub to slot of this
    // class), then the room-request connections; a slot that this class does
    // not declare yet is logged to "ShowDataManager.txt" and left
    // unconnected.
    void InitSingles();
    void ConnectSinglesForCPPServer();

    // Queues one room callback for the callback worker (called by the
    // callback receiver on a network thread); the record's heap copies go
    // with it and are freed after its handler has returned.
    void AddCallbackTask(CALLBACK_DATA data);

    // Hands one callback to its handler at once, on the caller's thread (the
    // few callbacks the receiver handles on the network thread). The record
    // stays the caller's.
    void handleCallbackNow(const CALLBACK_DATA& data);

    // Asks the audio/video side to reconnect to the media server.
    void RestartAVServer();
    // Tells the play windows to close.
    void DestroyPlayWidget();

public slots:
    // Drops the callbacks still waiting (a handler that runs finishes);
    // called when the user leaves a room.
    void StopCallbackThread();

protected slots:
    // Starts the callback worker when an append has marked it active and it
    // has not been started since; does nothing while it runs.
    void StartCallbackThread();

public:
    // Serves the web-request slots; its request objects belong to the
    // application's thread.
    HttpReqAndResManager m_webRequestManager;

    // ---- Room state (readers in other libraries take the named mutex) ----
    QString m_strSearchUrl;
    QList<PROGRAM_CLASS_INFO> m_programClassList;
    QList<CHANNEL_INFO> m_recordChannelList;
    SHOW_USER_INFO m_curUserInfo;
    QMap<int, AccountBalance_s> m_accountBalanceMap; // m_accountBalanceMutex: accountRemains()
    CHANNEL_INFO m_curChannelInfo;
    // The private-chat partner, partners and waiting text: written by the
    // instant-messaging user manager on network threads, read by the chat
    // libraries through privateChatPartner() and the operations beside it;
    // under m_roomRecordMutex.
    qint64 m_nPriChatUserId = 0;
    QMap<qint64, PRICHATUSER_INFO> m_priChatUserMap;
    QString m_strPriChatMsg; // the last text that had to wait
    // Every waiting text per sender, in arrival order: a burst of lines, or
    // lines from two unknown senders, before the addresses are known must
    // not overwrite one another.
    QMap<qint64, QStringList> m_pendingPriChatMsgs;
    ANCHOR_INFO m_curAnchorInfo;
    std::atomic<int> m_nAnchorInfoRetry{0};   // worker; reset by the GUI thread
    QList<SUPPORTGRP_INFO> m_supportTeamList; // m_supportTeamMutex
    QMutex m_supportTeamMutex;
    QList<SHOW_USER_INFO> m_vipUserList; // m_vipUserMutex
    QMutex m_vipUserMutex;
    QList<CONTRIUSER_INFO> m_expendTopUserList; // m_expendTopUserMutex
    QMutex m_expendTopUserMutex;
    QList<SHOW_USER_INFO> m_managerList; // m_managerMutex
    QMutex m_managerMutex;
    int m_nOnlineUserPage = 0;                 // m_onlineUserMutex
    int m_nOnlinePageSize = 0;                 // m_onlineUserMutex
    QMap<qint64, SHOW_USER_INFO> m_userInfoMap; // m_onlineUserMutex
    QList<SHOW_USER_INFO> m_ChannelUserList;   // m_onlineUserMutex
    int m_nOnlineUserRequests = 0;             // m_onlineUserMutex
    int m_nOnlineUserChanged = 0;              // m_onlineUserMutex
    qint64 m_nSelEnterUserId = 0;
    QMutex m_onlineUserMutex{QMutex::Recursive};
    QMutex m_micUserMutex;
    QMap<qint64, CONTRIUSER_INFO> m_channelUnionMap;
    QMap<int, GIFT_INFO> m_giftMap;
    std::atomic<bool> m_bBalanceUpdated{false};
    std::atomic<bool> m_bBalanceQueried{false};
    std::atomic<bool> m_bHeartEnabled{true};
    QList<RECV_GIFT_INFO> m_recvGiftList; // m_giftMutex
    QMutex m_giftMutex;
    QList<RECV_GIFT_INFO_CONTINUE> m_giftContinueList; // m_giftMutex
    QMap<int, CARCONFIG> m_carConfigMap;               // m_carConfigMutex: carConfigs()
    QList<SHOW_USER_INFO> m_carUserList; // m_onlineUserMutex: carOwners()
    int m_nChannelBlackListPart = 0;
    int m_nUserBlackListPart = 0;
    QList<qint64> m_userBlackList;
    QList<qint64> m_userBlackList2;
    QList<qint64> m_limitTextUserList;
    QList<qint64> m_limitTalkUserList;
    QMap<int, QMap<int, QList<int>>> m_authorityMap; // m_authorityMutex
    QMutex m_authorityMutex;
    qint64 m_nOnlineUserCount = 0; // m_onlineUserMutex: onlineUserCount()
    MacStateInfo m_macStateInfo; // m_micUserMutex
    MicUserList m_MicUserList;   // m_micUserMutex
    QList<qint64> m_groupIdList;  // m_roomRecordMutex (read by the group manager)
    QList<qint64> m_groupIdList2; // m_roomRecordMutex
    qint64 m_nKickUserId = 0; // m_roomRecordMutex: written by the kick request, read by its answer
    int m_nKickDuration = 0;  // m_roomRecordMutex
    QString m_strKickReason;  // m_roomRecordMutex: the reason the last kick request gave
    QString m_strBroadcast;
    ManageUserRequestInfo m_manageUserRequest;
    QList<USER_INFO> m_mgrList;
    std::atomic<int> m_nGetUserInfoCount{0}; // worker; reset by the GUI thread
    QList<qint64> m_liveNotifyAnchorList;
    int m_nLiveNotifyState = 0;
    QMap<qint64, ChannelInfoAndSet> m_channelSetMap;
    QVector<int> m_broadcastVector;
    bool m_bMicCtrlFlag = false;
    bool m_bMicCtrlFlag2 = false;
    qint64 m_nPendingChannelId = 0;
    QString m_strAVServerIp;
    int m_nAVServerPort = 0;
    bool m_bPlayerUpFlag = false;
    std::atomic<bool> m_bHostLightUserFound{false};
    std::atomic<bool> m_bConnectMic{false};
    std::atomic<bool> m_bLeftRoom{false};
    bool m_bAVServerConnected = false;
    int m_nGiftCount = 1;
    VIDEOBACKGROUND m_videoBackground;
    int m_nHeartCount = 0;
    // Tested and set by the media engine's callbacks on their own threads.
    std::atomic<int> m_nOperateCallbackCount{0};
    bool m_bConnectMicFlag1 = false;
    bool m_bConnectMicFlag2 = false;
    quint64 m_GUID = 0;
    std::atomic<bool> m_bMicSpeakState{false};
    std::atomic<bool> m_bMicSpeakRet{false};
    qint64 m_nDisTalkUserInfo[3] = {0, 0, 0};
    std::atomic<int> m_nChannelLimitType{0};
    QString m_strChannelNotice;
    int m_nMicStateFlag = 0;

    // ---- Room records: the current channel, the own user and the anchor ----
    // m_curChannelInfo, m_curUserInfo, m_curAnchorInfo, m_channelSetMap, the
    // private-chat members and the four id lists (m_userBlackList,
    // m_userBlackList2, m_limitTextUserList, m_limitTalkUserList) are written
    // by the callback worker and the network threads while the lobby and the
    // user interface read them. They are guarded by a private lock (a leaf
    // lock: nothing else is taken while it is held; it may itself be taken
    // while m_onlineUserMutex is held); other libraries read and change them
    // only through the operations below, each of which copies or changes
    // under that lock and never holds it while it returns.
    CHANNEL_INFO currentChannelInfo() const;
    quint64 currentChannelId() const;
    // The lobby's write of the room it is about to enter.
    void setCurrentChannelId(quint64 channelId);
    SHOW_USER_INFO currentUserInfo() const;
    qint64 currentUserId() const;
    ANCHOR_INFO currentAnchorInfo() const;
    int ownManageLevel() const;
    // The own room record keeps the head picture that the tool bar shows.
    void setOwnHeadPixmap(const QPixmap& picture);
    // Forgets the anchor: user id 0, anchor data reset.
    void clearCurrentAnchor();
    // Clears the current anchor's live-start subscription mark and returns
    // the anchor's user id; 0, with nothing changed, while no anchor is on
    // microphone 1 or the anchor is the own user.
    qint64 clearAnchorLiveNotice();
    // Whether the user is barred from typing / from talking in the room.
    bool isTextLimited(qint64 userId) const;
    bool isTalkLimited(qint64 userId) const;
    // The private-chat partner chosen last (0: none).
    qint64 privateChatUserId() const;
    void setPrivateChatUserId(qint64 userId);
    // The chosen partner's id and, when his transfer address has arrived,
    // his record with m_nUserID set (true); read together, so that the
    // record is always the named partner's.
    bool privateChatPartner(qint64* userId, PRICHATUSER_INFO* partner) const;
    // Every partner whose transfer address has arrived, by user id.
    QMap<qint64, PRICHATUSER_INFO> privateChatPartners() const;

    // ---- Rights table (ShowDataManager_Authority.cpp) ----
    // Whether `level` of the grade class holds the right `rightCode`; any
    // thread. The table is replaced whole under m_authorityMutex.
    bool HasAuthority(AuthorityGradeClass gradeClass, int level, int rightCode);
    // Answer to the control-global request: rebuilds the rights table.
    void RecvMsg_GetControlGlobal(LevelControl_s res, int err_no, const char* err_msg);

    // ---- Entering and leaving a room (ShowDataManager_Enter.cpp) ----
    // The chain: channel black list (in parts of 200), enter request, own
    // room information; the lobby starts it with GetChannelBlackListRequest.
    void RecvMsg_GetChannelBlackList(GetChannelBlackListResponse_s res, int err_no,
                                     const char* err_msg);
    void RecvMsg_EnterChannel(EnterChannelResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_ExitChannel(ExitChannelResponse_s res, int err_no, const char* err_msg);
    // Takes the first own-information answer after each reset and announces
    // the entered room.
    void RecvMsg_GetUserInfo(UserInfo_s res, int err_no, const char* err_msg);
    // The room server's anchor type (1 to 3 kept, else 0) and platform type
    // (1->4, 2->2, 3->3, 4->6, 5->5, 7->1, else 0) in the client's numbering.
    static int TransferAnchorType(int anchorType);
    static int TransferPlatformType(int platformType);

    // ---- Look-ups and combo gifts (ShowDataManager_Lookups.cpp) ----
    // A room user by id: m_userInfoMap first, then m_ChannelUserList; the
    // found record is copied with SHOW_USER_INFO::Copy. Takes
    // m_onlineUserMutex.
    bool GetUserInfo(qint64 userId, SHOW_USER_INFO& userInfo);
    QString GetUserNickname(quint64 userId);
    NobleLel GetUserNoble(quint64 userId);
    // All online users: the map's in ascending id order, then the list's.
    QList<SHOW_USER_INFO> GetOnLineUserList();
    // The room's users who came with a car, in the list's order (lowest
    // noble level first), as one copy taken under m_onlineUserMutex: the
    // car park rebuilds its grid from it while arrivals and departures
    // change the list.
    QList<SHOW_USER_INFO> carOwners();
    // The room's audience count as the server last reported it; the answers
    // write it under m_onlineUserMutex, which this takes to read it.
    qint64 onlineUserCount();
    // Copies the signed-in profile of the instant-messaging side into the
    // own room record, keeping the room's manage level and account name.
    void GetCurUserInfoFromIM();
    MicUserList GetMicUserList();
    // The live record: readers hold m_micUserMutex while they read it.
    MacStateInfo& GetMacStateInfo();
    bool GetMicSpeakState();
    bool GetMicSpeakRet();
    int GetChannelLimitType();
    // m_giftMap is guarded by a private lock: the gift catalogue answer
    // replaces the whole map under it (pictures are fetched before, never
    // while it is held); other libraries read a copy of the whole catalogue.
    QMap<int, GIFT_INFO> giftCatalogue() const;
    // The balance answers and the send-gift answers change the accounts
    // under a private lock; the gift bar reads what is left in each
    // currency's account, by currency, as one copy.
    QMap<int, double> accountRemains() const;
    // The car catalogue (by car id) is changed under a private lock by its
    // answers; the car park and the entry banners read a copy of it.
    QMap<int, CARCONFIG> carConfigs() const;
    QString GetGiftPath(qint64 giftId);
    // The effect (banner background) of a gift for a combo count, or 0.
    qint64 GetstarBg(qint64 giftId, qint64 count);
    // Queues one combo step for the room panel's banner.
    void Giftcontinue(quint64 sendUserId, qint64 giftId, qint64 count, qint64 continueState);
    // Orders of the room's lists (true: first goes before second).
    static bool SupportCarUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second);
    static bool SupporthonUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second);
    static bool SupportOnlineUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second);
    static bool SupportNobleUserSort(CONTRIUSER_INFO first, CONTRIUSER_INFO second);
    static bool SupportTeamSort(SUPPORTGRP_INFO first, SUPPORTGRP_INFO second);

    // ---- Audio/video status lights (ShowDataManager_AvLights.cpp) ----
    // The anchor on the first microphone opened or closed audio and video.
    void ChangeHostOpenAVLight(quint64 userId, enum_user_talk_type talkType);
    // Any room user's light.
    void ChangeOnlineHostAVLight(quint64 userId, enum_user_talk_type talkType);
    // Announces the channel's microphone time.
    void DispMicTimeLen();
    // Shows the own audio/video button when the own user is the first
    // microphone's star anchor and owns the channel or belongs to its union.
    void NotifyMicHostInfo();

    // ---- Channel settings and anchor (ShowDataManager_AnswersChannel.cpp) ----
    // Keeps the channel's settings in m_channelSetMap; for the current
    // channel also its settings, name and owner, and asks for the owner's
    // support teams.
    void RecvMsg_GetChannelInfo(GetChannelInfoResponse_s res, int err_no, const char* err_msg);
    // Fills the anchor record; a failed answer is asked again up to three
    // requests in a row.
    void RecvMsg_GetAnchorInfo(GetAnchorInfoResponse_s res, int err_no, const char* err_msg);

    // ---- Microphone answers (ShowDataManager_AnswersMic.cpp) ----
    void RecvMsg_ControlMenuMic(ControlMenuMicResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_ControlMicQueue(ControlMicQueueResponse_s res, int err_no, const char* err_msg);
    // Stores the free-speak result (0 true, 1 false, else kept) and then the
    // answered flag; handled once on the network thread and once queued.
    void RecvMsg_FreeSpeakMic(RequestFreeVoiceResponse_s res, int err_no, const char* err_msg);
    // Takes the room's microphone state (a failed answer is asked again up
    // to three times since the last good one) and asks for the new first
    // microphone's anchor, intimate list and ranking.
    void RecvMsg_GetMicStateInfo(GetMicStateInfoResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetMicUserList(GetMicUserListResponse_s res, int err_no, const char* err_msg);

    // ---- Audience (ShowDataManager_AnswersUsers.cpp) ----
    // Files one part of the online users into the VIP, ordinary, noble and
    // car lists (kept sorted part by part).
    void RecvMsg_GetOnlineUserInfo(GetOnlineUserInfoResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetAmusementTask(GetAmusementTaskResponse_s res, int err_no, const char* err_msg);
    // Sets a user's status icon from the channel's write limits.
    void SetOnLineUserRearLightIcon(SHOW_USER_INFO& userInfo);

    // ---- Rankings and support team (ShowDataManager_AnswersRankings.cpp) ----
    void RecvMsg_GetExpendTopUser(GetExpendTopUserResponse_s res, int err_no, const char* err_msg);
    // Applied only when it names the current channel.
    void RecvMsg_ExpendTopUserChange(ExpendTopUserChangeNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_GetSupportTeams(GetSupportTeamsResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetCollectionUserChannel(GetCollectionUserChannelResponse_s res, int err_no,
                                          const char* err_msg);
    void RecvMsg_GetVisitRecord(GetVisitRecordResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetIntimate(GetIntimateResponse_s res, int err_no, const char* err_msg);

    // ---- Channel administration (ShowDataManager_AnswersAdmin.cpp) ----
    void RecvMsg_GetChannelManager(GetChannelManagerResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetChannelNotice(GetChannelNoticeResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetUserBlackList(GetUserBlackListResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_KickChannelUser(KickChannelUserResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_GetChannelLimitUserList(GetChannelLimitUserListResponse_s res, int one, int err_no,
                                         const char* err_msg);
    void RecvMsg_GetChannelWriteLimit(GetChannelWriteLimitResponse_s res, int one, int err_no,
                                      const char* err_msg);

    // ---- Gift catalogue (ShowDataManager_AnswersGifts.cpp) ----
    // Rebuilds m_giftMap from the catalogue text; missing pictures are
    // fetched into the install folder's "skin/gift/" before the new
    // catalogue replaces the old one under m_giftMapMutex.
    void RecvMsg_GetGift(GetGiftResponse_s res, int err_no, const char* err_msg);

    // ---- Web requests (ShowDataManager_WebSlots.cpp) ----
protected slots:
    void GetCurUserInfo();
    void GetUserInfoFun(qlonglong userId);
    void GetVerifyUserInfo(qlonglong userId);
    void GetUserCardInfo(qlonglong userId);
    void ModCurUserInfo(USER_TEMPINFO userInfo);
    void GetChnInfo_signleFun(qlonglong channelId);
    void GetMgrList_signleFun(qlonglong channelId);
    void GetVideoBackpic(qlonglong channelId);
    void GetAncPicsFun(qlonglong userId);
    void GetAncLevFun(qlonglong userId);
    void ModChnHeadFun(qlonglong channelId, int iconIndex);
    // The channel's name, type and description as a compact JSON object
    // (members in key order).
    void ModChnInfoFun(qlonglong channelId, QString channelName, int type, QString description);
    void ModChnSetFun(qlonglong channelId);
    void GetSubClassFun();
    // The search text in Base64 with the session fields, posted as it is.
    void GetSearchChnInfoFun(QString searchText);

public slots:
    void _SendMsg_GetChannelBlackListRequest();
    void _SendMsg_EnterChannelRequest(qulonglong ChannelID, qulonglong UserID);
    // Leaves the room (ShowDataManager_Leave.cpp): the room's two interest
    // groups, the exit request, then UpDataUI_ExitChannel_signle whatever the
    // send's result; the room is left when it returns.
    void _SendMsg_ExitChannelRequest(uint64 operator_uid, uint64 channel_id,
                                     uint64 by_operator_uid, uint32 close_type);

public:
    // The session that held the room ended without leaving it (put off-line
    // by a login elsewhere, refused when logging in again after a lost
    // connection): the room is left on this client as a leave leaves it,
    // UpDataUI_ExitChannel_signle included, so that the room's windows and
    // the media engine let go of it; nothing is sent, the connection being
    // no longer this session's. Nothing happens outside a room.
    void LeaveChannelWithoutRequest();

public slots:
    void _SendMsg_GetUserInfoRequest();
    void _SendMsg_GetAnchorInfoRequest();
    void _SendMsg_GetMicStateInfoRequest();
    void _SendMsg_GetOnlineUserInfoRequest();
    void _SendMsg_GetBlackListRequest();

    // ==== Room requests, notices and web forms (ShowDataManager_<Topic>.cpp) ====
    // Each request slot fills its record from the room state and sends it
    // through room1::detail::sendRoomRequest (nothing happens without a
    // network owner; a failed send is logged to "Requestfailed.txt" and stores
    // 0 under its key). Handlers run on the callback worker unless noted.

    // ---- Room data requests (ShowDataManager_Requests.cpp) ----
public slots:
    void _SendMsg_GetChannelInfoRequest(int channel_id);
    void _SendMsg_GetVipUsersRequest();
    // Asks for the channel owner's supporting team.
    void _SendMsg_GetSupportTeamsRequest();

public:
    void RecvMsg_NotifyGetVipUsers(GetVipUsersResponse_s res, int one, int err_no,
                                   const char* err_msg);

    // ---- Room users and presence (ShowDataManager_Users.cpp) ----
    // A user came, left, was kicked out; the room's user count. Each holds
    // m_onlineUserMutex for its whole run and applies only to the open room.
    void RecvMsg_NotifyUserOnline(UserOnlineNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyOnlineUserCount(OnlineUserCountNotify_s res, int err_no,
                                       const char* err_msg);
    void RecvMsg_NotifyExitChannel(ExitChannelNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyKickChannelUser(KickChannelUserNotify_s res, int err_no,
                                       const char* err_msg);

    // ---- Managers and sanctions (ShowDataManager_Sanctions.cpp) ----
public slots:
    // The duration in whole minutes (sent as seconds).
    void _SendMsg_KickChannelUserRequest(qlonglong user_id, int duration, QString reason);
    void _SendMsg_SetBlackListRequest(qulonglong userId, QString Reason);
    void _SendMsg_SetUserHackerListRequest(qlonglong user_id, qlonglong block_type,
                                           qlonglong operation);
    // Sends nothing for a user who is not in the room.
    void _SendMsg_SetChannelManageUserInfoRequest(uint64 usrId, ManagerLevel_e level, int action);
    void _SendMsg_GetChannelManagerRequest();

public:
    void RecvMsg_NotifyChannelManageUserInfo(ChannelManageUserInfoNotify_s res, int err_no,
                                             const char* err_msg);
    // These two run on the network thread (the receiver hands them over at once).
    void RecvMsg_SetChannelManageUserInfo(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_NotifySetChannelManager(SetChannelManagerNotify_s res, int err_no,
                                         const char* err_msg);
    void RecvMsg_SetUserBlackList(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_SetChannelBlackList(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_NotifySetChannelBlackUser(SetChannelBlackUserNotify_s res, int err_no,
                                           const char* err_msg);
    // The type of a black-list announcement that takes a user off the list
    // (0 puts one on it).
    static constexpr int kRemovedFromBlackList = 1;

    // ---- Rights table updates (ShowDataManager_Rights.cpp) ----
public slots:
    void _SendMsg_GetControlGlobalRequest();

public:
    // Replaces the rights table with the pushed document (no signal).
    void RecvMsg_NotifySetControlGlobal(SetControlGlobalNotify_s res, int err_no,
                                        const char* err_msg);

    // ---- Talk and typing limits (ShowDataManager_Limits.cpp) ----
    // m_limitTalkUserList, m_limitTextUserList and m_nDisTalkUserInfo (the
    // pending per-user change: user id, type 1 talk / 2 typing, operation
    // 1 bar / 0 free) are guarded by m_roomRecordMutex.
public slots:
    void _SendMsg_GetChannelLimitUserList();
    void _SendMsg_SetChannelLimitUser(qlonglong uid, qlonglong operator_type,
                                      qlonglong operator_opt);
    void _SendMsg_GetChannelWriteLimit();
    void _SendMsg_SetChannelWriteLimit(qlonglong limitType);

public:
    // The room's typing-limit mode: 0 none, 1 manage levels 3 and below, 2 guests.
    void SetChannelLimitType(int mode);
    // The change a caller is about to ask for with SetChannelLimitUser; its
    // answer applies this change.
    void SetDisTalkUserInfo(qint64 userId, int type, int opt);
    void RecvMsg_SetChannelLimitUser(SetChannelLimitUserResponse_s res, int one, int err_no,
                                     const char* err_msg);
    void RecvMsg_SetChannelWriteLimit(SetChannelWriteLimitResponse_s res, int one, int err_no,
                                      const char* err_msg);
    void RecvMsg_NotifySetChannelLimitUser(SetChannelLimitUserNotify_s res, int err_no,
                                           const char* err_msg);
    void RecvMsg_NotifySetChannelWriteLimit(ChannelWriteLimitNotify_s res, int err_no,
                                            const char* err_msg);

    // ---- Room user information changes (ShowDataManager_UserInfo.cpp) ----
public slots:
    void _SendMsg_SetUserInfoRequest();

public:
    void RecvMsg_SetUserInfo(cmd_resp res, int err_no, const char* err_msg);
    // Rebuilds the user in every list that holds him.
    void RecvMsg_NotifySetUserInfo(UserOnlineNotify_s res, int err_no, const char* err_msg);

    // ---- Microphone queue and control (ShowDataManager_MicQueue.cpp) ----
public slots:
    void _SendMsg_ControlMicQueueRequest(int controlType, int action);
    void _SendMsg_ControlMenuMicRequest(ControlMenuMicRequest_s controlMenuMicRequest_s);
    void _SendMsg_GetMicUserListRequest();
    // 0 asks for the floor in free mode (its answer is matched), 1 gives it back.
    void _Send_RequestFreeVoice(int action);

public:
    // The free-voice answer stores the result before the state, so a reader
    // that sees the state true sees that answer's result.
    void SetMicSpeakRet(bool granted);
    void SetMicSpeakState(bool answered);
    // Replace the queue (m_MicUserList under m_micUserMutex) and tell the
    // user interface. The MicControlMenu handed out by MicControlMenuOP2 is
    // freed on the hub's thread after the queued deliveries of the signal.
    void RecvMsg_NotifyControlMic(ControlMicNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyMicControlMenu(MicControlMenuNotify_s res, int err_no, const char* err_msg);

    // ---- Current anchor and live-start notices (ShowDataManager_Anchor.cpp) ----
    // m_liveNotifyAnchorList is written by the web reply that loads it and by
    // the subscription answer: both hold HttpReqAndRes::replyDataMutex().
public slots:
    // nRes non-zero subscribes to the anchor's live starts, 0 unsubscribes.
    void _SendMsg_SetLiveNotifyMeRequest(int nRes, uint64 nAncherId);
    void _Send_RequestNotifyLiveStart();

public:
    void RecvMsg_NotifyAnchorMicStarted(AnchorMicStartedNotify_s res, int err_no,
                                        const char* err_msg);
    void RecvMsg_SetLiveNotifyMe(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_NotifySubscribeLiveCount(SubscribeLiveCountNotify_s res, int err_no,
                                          const char* err_msg);

    // ---- Gifts and account balance (ShowDataManager_Gifts.cpp) ----
    // A send-gift or balance request that gets no answer within
    // GiftAnswerTimeout() ms sets m_bBalanceUpdated (and, for the balance,
    // m_bBalanceQueried) again, so that a lost answer never blocks the gift
    // bar for good. 0 disables the time-out.
public slots:
    void _SendMsg_SendGiftRequest(QString gift_id, int count, int payTpye);
    void _SendMsg_GetGiftRequest();
    void _SendMsg_GetQueryAccountBalanceRequest();

public:
    int GiftAnswerTimeout() const;
    void RecvMsg_NotifyQueryAccountBalance(QueryAccountBalanceResponse_s res, int one, int err_no,
                                           const char* err_msg);
    void RecvMsg_NotifySetGift(SetGiftNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_SendGift(SendGiftResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifySendGift(SendGiftNotify_s res, int err_no, const char* err_msg);

    // ---- Hearts and flowers (ShowDataManager_Hearts.cpp) ----
    // The own flowers not given yet: the chat input adds them one at a time,
    // a good flower answer takes them all; atomic on both sides.
public slots:
    void _SendMsg_GetAmusementTaskRequest();
    void _SendMsg_SetAmusementTaskFlowerRequest();
    // Everything comes from the room state; the arguments are not read.
    void _SendMsg_SetAmusementTaskHeartRequest(qlonglong userId, QString nickname);

public:
    qint64 OwnFlowerCount() const;
    // Adds one flower while fewer than `limit` are held; whether it did.
    bool AddOwnFlower(qint64 limit);
    void RecvMsg_SetAmusementTaskFlower(SetAmusementTaskFlowerResponse_s res, int err_no,
                                        const char* err_msg);
    void RecvMsg_NotifySendFlower(SendFlowerNotify_s res, int err_no, const char* err_msg);
    // A failed answer sends the heart again, at most three times in a row.
    void RecvMsg_SetAmusementTaskHeart(SetAmusementTaskHeartResponse_s res, int err_no,
                                       const char* err_msg);
    void RecvMsg_NotifyClickHeart(ClickHeartNotify_s res, int err_no, const char* err_msg);

    // ---- Car configuration (ShowDataManager_Cars.cpp) ----
public slots:
    void _SendMsg_GetCarConfigRequest();

public:
    // Reads the car catalogue into m_carConfigMap and fetches missing
    // pictures (before taking m_carConfigMutex, never while holding it).
    void RecvMsg_NotifyCarConfig(GetCarConfigResponse_s res, int one, int err_no,
                                 const char* err_msg);
    void RecvMsg_NotifyUpdateCarConfig(UpdateCarConfigNotify_s res, int err_no,
                                       const char* err_msg);

    // ---- Nobles, supporting teams and rankings (ShowDataManager_Nobles.cpp) ----
public slots:
    void _SendMsg_GetExpendTopUserRequest();
    void _SendMsg_GetIntimateRequest();

public:
    void RecvMsg_NotifySupportingTeam(SupportingTeamNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyChangeSupportingTeam(ChangeSupportingTeamNotify_s res, int err_no,
                                            const char* err_msg);
    void RecvMsg_NotifySetNoble(SetNobleNotify_s res, int err_no, const char* err_msg);

    // ---- Trumpets (ShowDataManager_Trumpets.cpp) ----
    // Texts in GBK on the wire; shouts from any room are passed on.
public slots:
    void _SendMsg_ShoutTrumpet(QString content);

public:
    void RecvMsg_ShoutTrumpet(ShoutTrumpetResponse_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyShoutTrumpet(ShoutTrumpetNotify_s res, int err_no, const char* err_msg);

    // ---- Channel information and notice (ShowDataManager_Channel.cpp) ----
public slots:
    // Writes the entry of channel_id in m_channelSetMap back into its
    // settings document and sends it for the entered room; nothing for a
    // channel without an entry.
    void _SendMsg_SetChannelInfoRequest(uint64 channel_id);
    void _SendMsg_GetChannelNoticeRequest();
    // The notice in GBK, cut to 255 bytes; m_strChannelNotice keeps what was sent.
    void _SendMsg_SetChannelNoticeRequest(QString strNoticeCon);

public:
    void RecvMsg_SetChannelInfo(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_NotifySetChannelInfo(SetChannelInfoNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifySetAnchorInfo(SetAnchorInfoNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_SetChannelNotice(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_NotifySetChannelBaseInfo(SetChannelBaseInfoNotify_s res, int err_no,
                                          const char* err_msg);

    // ---- Channel broadcasts (ShowDataManager_Broadcasts.cpp) ----
    // The broadcast editor hands the receiver marks (manage level + 1) and
    // the text it sends through AddBroadcastReceiver and SetBroadcastText;
    // m_broadcastVector and m_strBroadcast are guarded by m_broadcastMutex.
public slots:
    void _SendMsg_SetBroadcastRequest(SetBroadcastRequest BroadcastInfo);

public:
    static constexpr int kBroadcastLevelCount = 9;
    void AddBroadcastReceiver(int mark);
    void SetBroadcastText(const QString& text);
    void RecvMsg_OnSetBroadcast(SetBroadcastResponse_s res, int one, int err_no,
                                const char* err_msg);
    void RecvMsg_NotifySetBroadcast(SetBroadcastNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifyBroadcastMsg(BroadcastMsgNotify_s res, int err_no, const char* err_msg);
    void RecvMsg_NotifySysBroadcastMsg(SendSysBroadcastMsgRequest_s res, int err_no,
                                       const char* err_msg);
    void RecvMsg_NotifySetChannelBroadcast(SetChannelBroadcastNotify_s res, int err_no,
                                           const char* err_msg);
    mutable QMutex m_broadcastMutex;
    // The levels of the last broadcast sent (only the request slot writes them).
    int m_broadcastLevels[kBroadcastLevelCount] = {};

    // ---- Collections, visit records, union channels (ShowDataManager_Collections.cpp) ----
    // m_channelUnionMap is replaced under m_roomRecordMutex; readers copy it
    // with channelUnionMap().
public slots:
    void _SendMsg_GetCollectionUserChannelRequest();
    void _SendMsg_SetCollectionUserChannelRequest();
    // Not connected to the hub: runs only when called directly.
    void _SendMsg_GetVisitRecordRequest();
    void _SendMsg_GetChannelUnionListRequest(qlonglong user_id);

public:
    QMap<qint64, CONTRIUSER_INFO> channelUnionMap() const;
    void RecvMsg_SetCollectionUserChannel(cmd_resp res, int err_no, const char* err_msg);
    void RecvMsg_etChannelUnionList(GetChannelUnionListResponse_s res, int err_no,
                                    const char* err_msg);

    // ---- Profile, pictures, reports and page logins (ShowDataManager_Forms.cpp) ----
    // Web API forms; every value is percent-encoded.
public slots:
    void editUserInfo(USER_TEMPINFO info);
    void getProvinceInfo();
    void getCityInfo(int provinceId);
    // logoId -1: an own picture (sent as well); else a stock avatar.
    void slot_uploadUserPic(int logoId, QByteArray picture);
    void UploadChnHeadFun(qlonglong nChannelID, QByteArray bytes);
    void ReportInfoFun(qlonglong nChnID, qlonglong nRepUserId, int nType, QString strReason,
                       int nReportLumo);
    // kind 0: a picture, 1: a recording (Base64); anything else posts nothing.
    void ReportHostInfoFun(qlonglong owner, qlonglong channelId, qlonglong informed,
                           qlonglong informing, int type, QByteArray data, int kind);

public:
    // Appends the signed-in user's fields to the address of one of the
    // service's own pages (the web API host or its domain, over HTTPS); any
    // other address is left as it is. The token is never put into an
    // address: such a page is loaded with TokenPageBody(url) as POST body.
    void SetTokenData(QString& url);
    // Asks the web API for a single-use ticket for a page that opens in the
    // system's browser (where no POST body can carry the token); the answer
    // comes as DataIntActGlobalSignal::UpdatePageTicket_signle.
    void RequestPageTicket();
    // Appends the ticket and the login fields (no token) to the address of
    // one of the service's own HTTPS pages; false, and nothing appended, for
    // any other address or an empty ticket.
    bool SetTicketData(QString& url, const QString& ticket);
    // "token=<encoded token>" for one of the service's own HTTPS pages, empty
    // for any other address.
    QByteArray TokenPageBody(const QString& url) const;

private:
    // The data library's code outside this class and the tests that prepare
    // room state reach the private locks below through this (a private
    // header of the data library).
    friend struct ShowDataManagerLocks;

    // Guards the room records (see "Room records" above).
    mutable QMutex m_roomRecordMutex;
    // Guards m_giftMap.
    mutable QMutex m_giftMapMutex;
    // Guard m_accountBalanceMap and m_carConfigMap.
    mutable QMutex m_accountBalanceMutex;
    mutable QMutex m_carConfigMutex;

    // One per-user limit change; the typing limits of a mode for all online
    // users, or for one user.
    void SetLimitUserList(qint64 userId, int type, int op);
    void SetLimitUserList(int mode);
    void SetLimitUserList(SHOW_USER_INFO user, int mode);
    // Whether the own user subscribed to the anchor's live starts.
    bool isLiveNotifyAnchor(qint64 anchorId) const;
    // The microphone state after an executed control (type 4) or forbid
    // (type 5) command with `action` (0 on, 1 off).
    void setControlOrForbid(int type, quint64 action);

    // The room's online users (m_userInfoMap and m_ChannelUserList) as this
    // library changes them, with the index beside them; the caller holds
    // m_onlineUserMutex. Other libraries and tests that change the two
    // containers themselves leave the index behind: it is built again when
    // its size no longer matches theirs.
    // The user's record in the map or the VIP list; null when neither holds him.
    SHOW_USER_INFO* findOnlineUser(qint64 userId);
    // Takes the user out of the map or the VIP list; whether one held him
    // (his record is copied into `taken` when given).
    bool takeOnlineUser(qint64 userId, SHOW_USER_INFO* taken = nullptr);
    // Files a user: with VIP level 0 into the map (replacing his entry),
    // else at the end of the VIP list (which the caller sorts). Returns the
    // record as kept.
    SHOW_USER_INFO& fileOnlineUser(const SHOW_USER_INFO& user);
    // Empties the map, the VIP list and the index.
    void clearOnlineUsers();
    // Builds the index again when another writer changed the containers
    // (their sizes no longer match it, or the map holds a user it does not).
    void syncOnlineUserIndex();
    void rebuildOnlineUserIndex();
    OnlineUserIndex::Place onlineUserPlace(qint64 userId);
    OnlineUserIndex m_onlineUserIndex; // m_onlineUserMutex
    // The users barred from writing by name: a copy of their ids of its own,
    // taken under m_roomRecordMutex, so that a part of the online users asks
    // for the lock once, not once per user.
    QList<qint64> textBarredUsers();
    // Arms the answer time-out of the gift bar's flags (see Gifts).
    void armAnswerTimeout(std::atomic<int>& generation, bool balance);

    std::atomic<qint64> m_nOwnFlowerCount{0};
    std::atomic<int> m_giftAnswerTimeoutMs{15000};
    std::atomic<int> m_giftAnswerGeneration{0};
    std::atomic<int> m_balanceAnswerGeneration{0};

private:
    ShowDataManager();

    // Hands a record to the handler of its type; logs and drops a type that
    // has no handler yet.
    void dispatchCallback(const CALLBACK_DATA& data);

    // The room counts as left (the leave's second half): its waiting answers
    // and queue go, its state is reset at once when `resetNow` (else with
    // the exit's answer), and the exit is announced.
    void finishLeaving(bool resetNow);
    // A request of the entering chain could not be sent: logs the line,
    // tells the lobby and leaves the room record without a channel.
    void failEntering(const QString& failureLine);
    // Sets the form data of a web request and posts it, on the request
    // object's thread.
    void postWebForm(HttpReqAndRes& request, const QByteArray& formData);
    // Sets a user's light in whichever online container holds him; whether
    // one did.
    bool setTalkTypeOfOnlineUser(qint64 userId, enum_user_talk_type talkType,
                                 const QString& logPrefix);
    static bool AdminManagerSort(SHOW_USER_INFO first, SHOW_USER_INFO second);
    static bool GiftEfectSort(GIFT_EFFECT first, GIFT_EFFECT second);
    static bool GiftGroupSort(GIFT_GROUP first, GIFT_GROUP second);

    std::unique_ptr<QCallbackThread> m_pCallbackThread;
    // The gift and car pictures, downloaded off the callback worker; the
    // catalogue's announcement follows its pictures.
    std::unique_ptr<datahub::detail::PictureDownloads> m_pictureDownloads;
    // Keeps the microphone-queue control requests from repeating themselves.
    std::unique_ptr<datahub::detail::MicRequestBounds> m_micRequests;
    // What the room has told of its microphones' media (m_micUserMutex), and
    // the users whose records wear the status light for it
    // (m_onlineUserMutex).
    std::unique_ptr<datahub::detail::MicMediaState> m_micMedia;
    QSet<qint64> m_drawnLights;
    // The queue as the room told it, for the lights; the caller holds
    // m_micUserMutex (ShowDataManager_AvLights.cpp).
    void micQueueIsLocked(const MicUserList& queue);
    // Draws the status light of every user that the room's media state
    // concerns, in the online lists, after the room told a change: on with
    // his video or audio open on the queue, off otherwise.
    void drawMicLights();
    // The light the room's state gives a user (state_up_mic or state_null);
    // `requested` while the room has told nothing of its media.
    enum_user_talk_type roomLightOf(quint64 userId, enum_user_talk_type requested);
    // Draws one user's light in the online lists as roomLightOf gives it
    // (over the write limits' icon, which it gives back); whether a record
    // was there to draw on.
    bool drawMicLightOf(qint64 userId, enum_user_talk_type requested, const QString& logPrefix);

    // Tests reach the private rules above and these through
    // ShowDataManagerTestAccess.
    friend struct ShowDataManagerTestAccess;
    // Callbacks waiting for the worker, and whether the worker runs.
    int pendingCallbackCount() const;
    bool isCallbackThreadRunning() const;
    // True when no picture download or announcement waits or runs.
    bool picturesIdle() const;
    void SetGiftAnswerTimeout(int milliseconds);
};

extern DATAHUB_EXPORT ShowDataManager* g_pGlobal_Data;
