#pragma once

// The instant-messaging group manager: the user's groups and their members,
// every group request of the instant-messaging connection with the handling
// of the answers and of the server's group notifications, group messages
// (ordinary groups to QImDataGlobalSingle, a live room's public chat to
// DataIntActGlobalSignal), and the registration of interest groups with the
// message transfer server.
//
// Requests go through DataManager; each returns the request's sequence
// number (0 when nothing was sent), and the kinds with a key store it in
// ImSeCodeLink in the same step as the send. Answers and pushes arrive from
// the callback receiver on the network library's threads, as records valid
// only during the call.
//
// Locks: m_dataMutex guards the groups, their members and the remembered
// request values; it is not held while a request is sent, the user manager
// is asked for history or a hub is called.
//
// A singleton that owns web request objects: it is created on the
// application's thread (at start-up; a first call from another thread has it
// built there).

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HubNetworkRecords.h"
#include "ManagerRequestRecords.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class HttpReqAndResManager;

// Tells the user that registering the user's groups with the message
// transfer server failed. The group manager calls it on the application's
// (GUI) thread and does not wait for the user; tests replace it.
class DATAHUB_EXPORT QGroupMangerPrompt
{
public:
    virtual ~QGroupMangerPrompt();
    // A critical message box with one OK button.
    virtual void showCritical(const QString& title, const QString& text) = 0;
};

// The default prompt: a critical message box without parent, shown without
// blocking. Without a widget application it shows nothing.
DATAHUB_EXPORT std::unique_ptr<QGroupMangerPrompt> makeGroupMessageBoxPrompt();

// The last set-manager request, in the order of SetGroupManagerInfo_t.
struct DATAHUB_EXPORT GroupManagerRequestInfo
{
    qint64 m_nGroupId = 0;
    qint64 m_nUserId = 0;
    qint64 m_nOperatorId = 0;
    quint16 m_nControlValue = 0;
};

class DATAHUB_EXPORT QGroupManger : public QObject
{
    Q_OBJECT

public:
    static QGroupManger* instance();
    static bool isInstance();
    // Deletes the instance and clears m_pGroupInstance and
    // g_pGlobal_GroupMer. No other thread may use the instance meanwhile.
    static void release();

    static QGroupManger* m_pGroupInstance;

    ~QGroupManger() override;

    // Replaces the prompt of registration failures (null: the default).
    void setPrompt(std::unique_ptr<QGroupMangerPrompt> prompt);

    // ---- Requests --------------------------------------------------------
    int Send_CreateGroupRequest(CreateGroupRequest_t request);
    // Keeps the group id in m_nDropGroupId before sending.
    int Send_DropGroupRequest(DropGroupRequest_t request);
    int Send_GetGroupCardRequest(GetGroupCardRequest_t request);
    int Send_GetGroupInfoRequest(GetGroupInfoRequest_t request);
    int Send_GetGroupListRequest(GetGroupListRequest_t request);
    // Sends only for a held group without members; for a group whose members
    // are held it announces them at once (mode 1: Signal_GetGroupUser-
    // BaseInfoResponse, otherwise Signal_GetSetGroupUser) and returns 0.
    int Send_GetGroupMemberIDListRequest(GetGroupMemberIDListRequest_t request, int mode);
    int Send_GetGroupOptionRequest(GetGroupOptionRequest_t request);
    int Send_GetGroupUserBaseInfoRequest(GetGroupUserBaseInfoRequest_t* request);
    int Send_GetGroupUserInfoRequest(GetGroupUserInfoRequest_t request);
    int Send_GroupVerificationRequest(GroupVerificationRequest_t request);
    int Send_GroupVerificationResponse(GroupVerificationResponse_t request);
    int Send_JoinGroupRequest(JoinGroupRequest_t request);
    int Send_KickoutGroupMemberRequest(KickoutGroupMemberInfo_t request);
    // Keeps the group id in m_nQuitGroupId before sending.
    int Send_QuitGroupRequest(QuitGroupRequest_t request);
    int Send_RegisterInterestGroupIdRequest(RegisterInterestGroupIdRequest_t* request);
    int Send_UnRegisterInterestGroupIdRequest(UnRegisterInterestGroupIdRequest_t* request);
    // The group or room chat message; its text is the chat message text,
    // sent unchanged.
    int Send_SendGroupMsgRequest(SendGroupMsgRequest_t request);
    // Keeps the request in m_setManagerRequest before sending.
    int Send_SetGroupManagerRequest(SetGroupManagerInfo_t request);
    int Send_SetGroupMsgModeRequest(SetGroupMsgModeRequest_t request);
    int Send_SetGroupMsgRequest(SetGroupMsgRequest_t request);
    int Send_SetGroupTalkModeRequest(SetGroupTalkModeRequest_t request);
    int Send_SetGroupUserGagRequest(SetGroupUserGagRequest_t request);
    int Send_UpdateGroupCardRequest(UpdateGroupCardRequest_t request);
    int Send_UpdateGroupInfoRequest(UpdateGroupInfo_t request);
    int Send_UpdateGroupNoticeRequest(UpdateGroupNotice_t request);
    // Keeps the group id in m_nRemarkGroupId before sending.
    int Send_UpdateGroupRemarkRequest(UpdateGroupRemarkRequest_t request);
    int Send_UpdateGroupSettingRequest(UpdateGroupSettingRequest_t request);
    int Send_UpdateGroupUserRemarkRequest(UpdateGroupUserRemarkInfo_t request);
    int SendMsg_GetGroupManagerListRequest(GetGroupManagerListRequest_t request);
    int SendMsg_JoinGroupConfirmRequest(JoinGroupConfirmRequest_t request);
    int SendMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t request);

    // ---- Answers and pushes (callback receiver, network threads) ----------
    void RecvMsg_GetGroupListResponse(const char* pData, int seq);
    void RecvMsg_GetGroupInfoReqsponse(const char* pData, int seq);
    void RecvMsg_GetGroupOptionReqsponse(const char* pData, int seq);
    void RecvMsg_GetGroupMemberIDListResponse(const char* pData, int seq);
    void RecvMsg_GetGroupUserBaseInfoResponse(const char* pData, int seq);
    void RecvMsg_GetGroupCardReqsponse(const char* pData, int seq);
    void RecvMsg_GetGroupManagerListReqsponse(const char* pData, int seq);
    void RecvMsg_CreateGroupReqsponse(const char* pData, int seq);
    void RecvMsg_DropGroupReqsponse(const char* pData, int seq);
    void RecvMsg_DropGroupNotify(const char* pData);
    void RecvMsg_JoinGroupResponse(const char* pData, int seq);
    void RecvMsg_JoinGroupNotify(const char* pData);
    void RecvMsg_QuitGroupResponse(const char* pData, int seq);
    void RecvMsg_QuitGroupNotify(const char* pData);
    void RecvMsg_KickoutGroupMemberResponse(const char* pData, int seq);
    void RecvMsg_KickoutGroupMemberNotify(const char* pData);
    void RecvMsg_SetGroupManagerResponse(const char* pData, int seq);
    void RecvMsg_SetGroupManagerNotify(const char* pData);
    void RecvMsg_SetGroupMsgModeResponse(const char* pData, int seq);
    void RecvMsg_SetGroupTalkModeResponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupCardReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupInfoReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupInfoResponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupNoticeReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupRemarkReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateGroupSettingReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateUserInfoReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateUserMoodReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateUserNicknameReqsponse(const char* pData, int seq);
    void RecvMsg_UpdateUserAvatarReqsponse(const char* pData, int seq);
    void RecvMsg_RecvSendGroupMsgResponse(const char* pData, int seq);
    void RecvMsg_RecvGroupMsg(const char* pData);
    void RecvMsg_GroupVerificationRequest(const char* pData);
    void RecvMsg_GroupVerificationResponse(const char* pData, int seq);
    void RecvMsg_JoinGroupAuditNotify(const char* pData);
    void RecvMsg_JoinGroupVerifyRequest(const char* pData);
    void RecvMsg_UpdateGroupCardNotify(const char* pData);
    void RecvMsg_UpdateGroupInfoNotify(const char* pData);
    void RecvMsg_UpdateGroupNoticeNotify(const char* pData);
    void RecvMsg_UpdateGroupRemarkNotify(const char* pData);
    void RecvMsg_UpdateGroupSettingNotify(const char* pData);
    void RecvMsg_UpdateGroupStateNotify(const char* pData);
    void RecvMsg_GetGroupUserInfoReqsponse(const char* pData, int seq);
    void RecvMsg_JoinGroupConfirmReqsponse(const char* pData, int seq);
    void RecvMsg_JoinGroupVerifyReqsponse(const char* pData, int seq);
    void RecvMsg_RegisterInterestGroupIdResponse(const char* pData, int seq);
    void RecvMsg_UnRegisterInterestGroupIdResponse(const char* pData, int seq);

    // ---- Queries and uploads ----------------------------------------------
    // The group's name; empty when the group is not held.
    QString GetChatGroupName(qint64 groupId);
    // Among the members in ascending id order, the last owner (role 0); 0
    // when there is none or the group is not held.
    qint64 GetGroupAdminId(qint64 groupId);
    // Uploads a group head picture through the web API.
    void uploadGroupHead(QByteArray picture);
    // The upload answer's text (the web API client calls this).
    void RevuploadGroupHead(QString text);

    // ---- Locked access for other threads -----------------------------------
    QMap<qint64, GROUP_INFO> groups() const;
    // Forgets everything held for the signed-in user (at a log-out): the
    // groups with their members, the remembered requests and the flags, the
    // group history's too, so that the next user's groups and history are
    // asked for as at a first log-in.
    void clearSignedInState();

    // ---- State (public for the host side; take m_dataMutex) ----------------
    std::unique_ptr<HttpReqAndResManager> m_pHttpManager;
    QMap<qint64, GROUP_INFO> m_groupInfoMap;
    qint64 m_nMemberListGroupId = 0;
    qint64 m_nDropGroupId = 0;
    qint64 m_nRemarkGroupId = 0;
    qint64 m_nQuitGroupId = 0;
    GroupManagerRequestInfo m_setManagerRequest;
    int m_nMemberListMode = 0;
    bool m_bGroupListReceived = false;
    bool m_bGroupInfoReceived = false;
    bool m_bMemberIdListReceived = false;
    bool m_bGroupHistoryRequested = false;
    mutable QMutex m_dataMutex;

signals:
    // Every answer to a sent group line with the number its send returned,
    // also the answers to earlier lines that the hubs' signal leaves out
    // (it carries the latest line's only): each sender learns what became
    // of its own lines, and shows a line only once it went out.
    void GroupLineAnswered(int seq, int result);

private:
    QGroupManger();

    // Registers the listed groups (type 0); a failed send prompts the user.
    void registerListedGroups(quint64 userId, const QList<quint64>& groupIds);
    void promptRegistrationFailure();
    // Asks for the base information of `userIds` of the group.
    void requestMemberBaseInfo(quint64 groupId, const QList<quint64>& userIds);
    // Asks the user manager for every held group's recent history, once.
    void requestGroupHistoryOnce();
    // Announces the members of the last member-list request.
    void announceMembers(int mode);

    std::shared_ptr<QGroupMangerPrompt> m_prompt; // m_dataMutex

    // Kept for the tests, which reach them through QGroupMangerTestAccess.
    friend struct QGroupMangerTestAccess;
    bool groupHistoryRequested() const;
    bool groupInfoReceived() const;
    bool groupListReceived() const;
    bool memberIdListReceived() const;
};

extern DATAHUB_EXPORT QGroupManger* g_pGlobal_GroupMer;
