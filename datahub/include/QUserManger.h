#pragma once

// The instant-messaging user manager: the signed-in user's profile, the
// friend list grouped into branches, and every friend, branch, profile,
// online-state, history and private-message request of the
// instant-messaging connection with the handling of their answers and of the
// server's friend notifications.
//
// Requests go through DataManager; each returns the request's sequence
// number (0 when nothing was sent), and the kinds whose answers are compared
// store it in ImSeCodeLink in the same step as the send. Answers and pushes
// arrive from the callback receiver on the network library's threads, as
// records valid only during the call; what is kept is copied. Results are
// announced through QImDataGlobalSingle; a private message inside a live room
// goes to the room hub (DataIntActGlobalSignal) instead.
//
// Locks: m_dataMutex guards the friend list, the user-information answers,
// the friend setting and the pending history requests; m_profileMutex guards
// the signed-in profile, the edit-profile payloads and the province and city
// tables. Neither is held while a request is sent or a hub is called, so a
// directly connected receiver may call back into the manager. The room's
// private-chat members belong to ShowDataManager and are used under its lock.
//
// History answers and the group manager list travel as heap copies in their
// signals (Signal_GetHistoryMessageResponse, Signal_GetHistoryGroupMessage-
// Response, Signal_GetGroupManagerListReqsponse). The copies belong to the
// data library: a receiver reads the block during its slot (direct or
// queued) and never frees it; the block is freed after its last receiver.
// A receiver on another thread than the emitting one connects with
// Qt::QueuedConnection: a default connection queues a pointer argument as a
// bare void*, which holds no reference, so the block is gone before its slot.
//
// A singleton that owns web request objects: it is created on the
// application's thread (at start-up; a first call from another thread has it
// built there).

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HubNetworkRecords.h"
#include "ManagerRequestRecords.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataManager;
class HttpReqAndResManager;

class DATAHUB_EXPORT QUserManger : public QObject
{
    Q_OBJECT

public:
    static QUserManger* instance();
    static bool isInstance();
    // Deletes the instance and clears m_pUserInstance and g_pGlobal_UserMer.
    // No other thread may use the instance meanwhile.
    static void release();

    static QUserManger* m_pUserInstance;

    ~QUserManger() override;

    // ---- Requests --------------------------------------------------------
    int Send_AddBranchRequest(AddBranchRequest_t request);
    int Send_DeleteBranchRequest(DeleteBranchRequest_t request);
    int Send_UpdateBranchNameRequest(UpdateBranchNameRequest_t request);
    int Send_GetBranchListRequest(GetBranchListRequest_t request);
    int Send_GetFriendIdListRequest(GetFriendIdListRequest_t request);
    int Send_GetFriendBaseInfoListRequest(GetFriendBaseInfoListRequest_t* request);
    int Send_DeleteFrientRequest(DeleteFrientRequest_t request);
    int Send_ChangeBranchRequest(ChangeBranchRequest_t request);
    int Send_GetUserInfoRequest(GetUserInfoRequest_t request);
    int Send_UpdateFriendRemarkRequest(UpdateFriendRemarkRequest_t request);
    // Mode 1: the answer refreshes the friend list; mode 2: it describes a
    // private-chat partner in a live room; mode 3: it tells the states of
    // chat partners who are not friends (announced like a friend's, not
    // held). The mode is stored before the request is sent.
    int Send_GetUserOnlineStateRequest(GetUserOnlineStateRequest_t* request, int mode);
    int Send_UpdateOnlineStateRequest(UpdateOnlineStateRequest_t request);
    // The private message; its text is the chat message text, sent unchanged.
    int Send_SendMessageRequest(SendMsgRequest_t request);
    // The request is kept until its answer: an answer that carries only
    // part of what it found (the service keeps each answer within the frame
    // limit) leads to a request for the rest.
    int Send_GetHistoryMessageRequest(HistoryMessageRequest_t request);
    int SendMsg_GetHistoryGroupMessageRequest(HistoryGroupMessageRequest_t request);
    int SendMsg_GetHistoryMessageCountRequest(HistoryMessageCountRequest_t* request);
    int Send_UpdateUserInfoResquest(UpdateUserInfo_t request);
    int Send_UpdateUserMoodRequest(UpdateUserMoodRequest_t request);
    int Send_UpdateUserNicknameResquest(UpdateUserNickNameRequest_t request);
    int Send_UpdateUserAvatarResquest(UpdateAvatarRequest_t request);
    // Keeps the friend id in m_nAddFriendId before sending.
    int Send_AddFriendRequest(AddFriendRequest_t request);
    int Send_AddFriendConfirmRequest(AddFriendConfirmRequest_t request);
    int Send_FriendSettingRequest(SetFriendSettingRequest_t request);
    int Send_FriendVerificationRequest(FriendVerificationRequest_t request);
    int Send_FriendVerificationResponse(FriendVerificationResponse_t request);
    int Send_GetAttentionIDListRequest(GetAttentionIDListRequest_t request);
    int Send_GetFriendSettingRequest(GetFriendSettingRequest_t request);
    int Send_SetAttentionRequest(SetAttentionRequest_t request);
    int Send_SetAuthorityRequest(SetAuthorityRequest_t request);
    // Asks to add `friendId` as a friend of the signed-in user.
    int SendFriendVerify(qint64 friendId);

    // ---- Answers and pushes (callback receiver, network threads) ----------
    void RecvMsg_AddBranchResponse(const char* pData, int seq);
    void RecvMsg_DeleteBranchResponse(const char* pData, int seq);
    void RecvMsg_UpdateBranchNameResponse(const char* pData, int seq);
    void RecvMsg_GetBranchListResponse(const char* pData, int seq);
    void RecvMsg_GetFriendIdListResponse(const char* pData, int seq);
    void RecvMsg_GetFriendBaseInfoListResponse(const char* pData, int seq);
    void RecvMsg_DeleteFrientResponse(const char* pData, int seq);
    void RecvMsg_ChangeBranchResponse(const char* pData, int seq);
    void RecvMsg_GetUserInfoResponse(const char* pData, int seq);
    void RecvMsg_UpdateFriendRemarkResponse(const char* pData, int seq);
    void RecvMsg_GetUserOnlineStateResponse(const char* pData, int seq);
    void RecvMsg_UpdateOnlineStateResponse(const char* pData, int seq);
    void RecvMsg_RecvSendMessageResponse(const char* pData, int seq);
    void RecvMsg_GetHistoryMessageResponse(const char* pData, int seq);
    void RecvMsg_GetHistoryGroupMessageResponse(const char* pData, int seq);
    void RecvMsg_GetHistoryMessageCountResponse(const char* pData, int seq);
    void RecvMsg_GetFriendSettingResponse(const char* pData, int seq);
    void RecvMsg_FriendSettingResponse(const char* pData, int seq);
    void RecvMsg_SetAttentionResponse(const char* pData, int seq);
    void RecvMsg_SetAuthorityResponse(const char* pData, int seq);
    void RecvMsg_MoveToBlackListResponse(const char* pData, int seq);
    void RecvMsg_SetFriendSettingResponse(const char* pData, int seq);
    void RecvMsg_GetChannelListResponse(const char* pData, int seq);
    void RecvMsg_GetLiveNotifyIDListResponse(const char* pData, int seq);
    void RecvMsg_AddFriendNotify(const char* pData);
    void RecvMsg_AddFriendRequest(const char* pData);
    void RecvMsg_AddFriendResponse(const char* pData, int seq);
    void RecvMsg_FriendVerificationRequest(const char* pData);
    void RecvMsg_FriendVerificationResponse(const char* pData, int seq);
    void RecvMsg_DeleteFrientNotify(const char* pData);
    void RecvMsg_FriendStateNotify(const char* pData);
    void RecvMsg_FriendStateList(const char* pData);
    void RecvMsg_OnlineStatusNotify(int state);
    void RecvMsg_RecvMessage(const char* pData);

    // ---- Queries (any thread; branches in ascending branch-id order) -------
    // The nick name of the friend in the first branch that holds it; empty
    // when no branch does.
    QString GetChatUserName(qint64 userId);
    // The friend's online state in that branch; 5 when the branch or the
    // friend is not held.
    int GetOnlineStateFromCrow(qint64 branchId, qint64 userId);
    // The friend's message-transfer port and address (the last branch that
    // holds it wins); false, outputs unchanged, when no branch holds it.
    bool GetSendUserPortIp(int& port, QString& address, qint64 userId);
    // The number of friends held, over all branches.
    int GetTotalFriendCount();
    // Empties the friend list and the kept user-information answers.
    void ClearFriendCrowInfo();
    // Forgets everything held for the signed-in user (at a log-out): the
    // profile, the friend list and its announcement, the user-information
    // answers, the edit-profile payloads, the friend setting, the pending
    // add-friend, online-state and history requests. The next user's lists
    // are asked for and announced as at a first log-in. The province and
    // city names belong to no user and stay.
    void clearSignedInState();
    // Asks the web API for a user's information (form field "userid").
    void GetUserInfo(qint64 userId);

    // ---- Locked access for other threads -----------------------------------
    qint64 ownUserId() const;
    USER_INFO signedInProfile() const;
    // The login answer and the web API's own-profile reply write the profile
    // through these.
    void setSignedInProfile(const USER_INFO& profile);
    // The host side places the signed-in user's head picture here (the
    // rest of the profile is left as it is).
    void setSignedInHeadPixmap(const QPixmap& picture);
    QMap<qint64, CROWD_INFO> friendBranches() const;
    // The user-information answers about other users, oldest first (a
    // friend's Lumo number is read from them).
    QList<GetUserInfoResponse_t> userInfoAnswers() const;
    bool branchListNotified() const;

    // ---- The add-friend exchange (the host program drives it) --------------
    // True when a branch holds the user.
    bool isFriend(qint64 userId) const;
    // The friend id of the last add-friend request: its answer names none.
    qint64 addFriendId() const;
    // An add-friend notice made the user a friend. The service files a new
    // friend under its default branch, the one of the lowest id: the user
    // joins that branch, with unknown state until a base-information answer
    // fills it in. False when a branch holds the user already, or no branch
    // is held yet (the branch list, when it comes, holds the friend).
    bool noteNewFriend(qint64 userId);

    // ---- State (public for the host side; take the named lock) -------------
    // m_profileMutex is private: other libraries copy and replace the
    // profile through the locked access above.
    USER_INFO m_userInfo;                                 // m_profileMutex
    QMap<qint64, CROWD_INFO> m_crowInfoMap;               // m_dataMutex
    QMap<int, GetUserInfoResponse_t> m_userInfoAnswerMap; // m_dataMutex
    USER_TEMPINFO m_tempInfo;                             // m_profileMutex
    USER_TEMPINFO m_tempInfo2;                            // m_profileMutex
    QMap<int, QString> m_provinceMap;                     // m_profileMutex
    QMap<int, QString> m_cityMap;                         // m_profileMutex
    qint32 m_nFriendSettingResult = 0;                    // m_dataMutex
    quint16 m_nFriendVerifyType = 0;                      // m_dataMutex
    quint16 m_nFriendQuestionType = 0;                    // m_dataMutex
    char m_szFriendAnswer[64] = {};                       // m_dataMutex
    char m_szFriendSettingMsg[128] = {};                  // m_dataMutex
    std::unique_ptr<HttpReqAndResManager> m_pHttpManager;
    mutable QMutex m_dataMutex;

private:
    QUserManger();

    // The data library's web reply store and room manager, which fill in
    // parts of the profile, and tests reach the lock through this (a
    // private header of the data library).
    friend struct QUserMangerLocks;
    mutable QMutex m_profileMutex;

    // The online-state request of a base-information answer and the history
    // counts of the friend list.
    void requestOnlineStates(const QList<quint64>& userIds);
    void requestHistoryCounts();
    // A private message inside a live room.
    void receiveRoomPrivateMessage(qint64 senderId, const QString& text);
    // A mode-2 online-state answer: the room's private-chat partner.
    // `asked` is the partner its request named (0 when not known).
    void receiveRoomPartner(const GetUserOnlineStateResponse_t& head, const char* pData,
                            qint64 asked);
    // The address of the room partner `partnerId` will not come: the room is
    // told, and texts he left meanwhile are shown all the same.
    void roomPartnerFailed(qint64 partnerId);
    // Sends a history request whose answer is accepted while any request of
    // its kind sent since is still waiting, not only the last. `noted` (if
    // any) runs with the sequence number while m_dataMutex is held, before
    // the answer can be taken.
    int sendHistoryRequest(int key, const std::function<int(DataManager&)>& send,
                           const std::function<void(int)>& noted = {});
    bool takePendingHistory(int key, int seq);
    // The private history request that `seq` answers (removed), if kept.
    std::optional<HistoryMessageRequest_t> takeHistoryRequest(int seq);

    qint64 m_nAddFriendId = 0;              // m_dataMutex
    bool m_bBranchListNotified = false;     // m_dataMutex
    int m_nOnlineStateMode = 0;             // m_dataMutex
    QMap<int, int> m_onlineStateModes;      // m_dataMutex: sequence number to mode
    QMap<int, qint64> m_roomPartnerRequests; // m_dataMutex: sequence number to partner
    QMap<int, QList<int>> m_pendingHistory; // m_dataMutex
    // m_dataMutex: sequence number to the private history request it asked.
    QMap<int, HistoryMessageRequest_t> m_historyRequests;

    // Kept for the tests, which reach them through QUserMangerTestAccess.
    friend struct QUserMangerTestAccess;
    int onlineStateMode() const;
};

extern DATAHUB_EXPORT QUserManger* g_pGlobal_UserMer;
