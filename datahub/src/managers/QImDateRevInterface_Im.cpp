// Instant-messaging answers and pushes: handed at once, on the network
// thread, to the method of the same name of the friends or groups manager,
// which matches answers against the instant-messaging sequence store.
//
// Not forwarded, by design: the add-friend confirmation answer, the group
// member remark answer and notice, the group user state notice, the interest
// registration notice, the transfer server's login answer and the join
// verification answer.

#include "managers/QImDateRevInterface.h"

#include "QGroupManger.h"
#include "QUserManger.h"

// Routes instant-messaging answers and pushes to the users and groups managers without parsing,
// copying or queueing them. Four macros generate nearly all the methods: answers carry a sequence
// number and pushes do not, and there is one macro of each kind per manager. Two methods at the
// end are written out by hand because they do not fit the macros. The manager is fetched again for
// every message, so one that arrives while instance() returns null is silently dropped. Nothing
// here compares sequence numbers; they are passed through unchanged.
#define KORA_TO_USERS(Name)                                                                        \
    void QImDateRevInterface::RecvMsg_##Name(const char* pData, int seq)                           \
    {                                                                                              \
        if (QUserManger* const users = QUserManger::instance()) {                                  \
            users->RecvMsg_##Name(pData, seq);                                                     \
        }                                                                                          \
    }
// Pushes answer no request, so this form has no sequence number to hand on. Using it for an answer
// would not match the two-argument signature declared for that answer.
#define KORA_PUSH_TO_USERS(Name)                                                                   \
    void QImDateRevInterface::RecvMsg_##Name(const char* pData)                                    \
    {                                                                                              \
        if (QUserManger* const users = QUserManger::instance()) {                                  \
            users->RecvMsg_##Name(pData);                                                          \
        }                                                                                          \
    }
// Same shape as the users form, with the groups manager as receiver. The pointer goes on exactly
// as received, with no null test here, so the receiving method has to cope with whatever the
// network side delivers.
#define KORA_TO_GROUPS(Name)                                                                       \
    void QImDateRevInterface::RecvMsg_##Name(const char* pData, int seq)                           \
    {                                                                                              \
        if (QGroupManger* const groups = QGroupManger::instance()) {                               \
            groups->RecvMsg_##Name(pData, seq);                                                    \
        }                                                                                          \
    }
// The prefix is pasted onto both the generated method and the call inside it, so RecvGroupMsg
// yields RecvMsg_RecvGroupMsg on this class and calls RecvMsg_RecvGroupMsg on the groups manager.
#define KORA_PUSH_TO_GROUPS(Name)                                                                  \
    void QImDateRevInterface::RecvMsg_##Name(const char* pData)                                    \
    {                                                                                              \
        if (QGroupManger* const groups = QGroupManger::instance()) {                               \
            groups->RecvMsg_##Name(pData);                                                         \
        }                                                                                          \
    }

// Each entry expands to a complete method definition, which is why no semicolon follows. Spellings
// such as Frient and Reqsponse are part of the pasted identifiers and must change together with
// the class and the manager, or the build breaks. The receiver does not always follow from the
// name: GetHistoryGroupMessageResponse goes to the users manager, while UpdateUserInfoReqsponse
// and the mood, nickname and avatar answers go to the groups manager.
KORA_TO_USERS(GetFriendIdListResponse)
KORA_TO_USERS(GetFriendBaseInfoListResponse)
KORA_TO_USERS(AddFriendResponse)
KORA_TO_USERS(DeleteFrientResponse)
KORA_TO_USERS(ChangeBranchResponse)
KORA_TO_USERS(GetUserInfoResponse)
KORA_TO_USERS(UpdateFriendRemarkResponse)
KORA_TO_USERS(SetFriendSettingResponse)
KORA_TO_USERS(GetFriendSettingResponse)
KORA_TO_USERS(GetUserOnlineStateResponse)
KORA_TO_USERS(AddBranchResponse)
KORA_TO_USERS(DeleteBranchResponse)
KORA_TO_USERS(UpdateBranchNameResponse)
KORA_TO_USERS(GetBranchListResponse)
KORA_TO_USERS(UpdateOnlineStateResponse)
KORA_TO_USERS(RecvSendMessageResponse)
KORA_TO_USERS(GetHistoryMessageCountResponse)
KORA_TO_USERS(GetHistoryMessageResponse)
KORA_TO_USERS(GetHistoryGroupMessageResponse)
KORA_PUSH_TO_USERS(FriendVerificationRequest)
KORA_PUSH_TO_USERS(AddFriendNotify)
KORA_PUSH_TO_USERS(DeleteFrientNotify)
KORA_PUSH_TO_USERS(FriendStateNotify)
KORA_PUSH_TO_USERS(FriendStateList)
KORA_PUSH_TO_USERS(RecvMessage)

KORA_TO_GROUPS(GetGroupListResponse)
KORA_TO_GROUPS(JoinGroupResponse)
KORA_TO_GROUPS(QuitGroupResponse)
KORA_TO_GROUPS(GetGroupMemberIDListResponse)
KORA_TO_GROUPS(KickoutGroupMemberResponse)
KORA_TO_GROUPS(SetGroupManagerResponse)
KORA_TO_GROUPS(CreateGroupReqsponse)
KORA_TO_GROUPS(DropGroupReqsponse)
KORA_TO_GROUPS(UpdateGroupInfoReqsponse)
KORA_TO_GROUPS(UpdateGroupSettingReqsponse)
KORA_TO_GROUPS(GetGroupInfoReqsponse)
KORA_TO_GROUPS(UpdateGroupNoticeReqsponse)
KORA_TO_GROUPS(GetGroupCardReqsponse)
KORA_TO_GROUPS(UpdateGroupCardReqsponse)
KORA_TO_GROUPS(SetGroupMsgModeResponse)
KORA_TO_GROUPS(SetGroupTalkModeResponse)
KORA_TO_GROUPS(GetGroupOptionReqsponse)
KORA_TO_GROUPS(GetGroupUserBaseInfoResponse)
KORA_TO_GROUPS(GetGroupManagerListReqsponse)
KORA_TO_GROUPS(UpdateUserInfoReqsponse)
KORA_TO_GROUPS(UpdateUserMoodReqsponse)
KORA_TO_GROUPS(UpdateUserNicknameReqsponse)
KORA_TO_GROUPS(UpdateUserAvatarReqsponse)
KORA_TO_GROUPS(RecvSendGroupMsgResponse)
KORA_TO_GROUPS(RegisterInterestGroupIdResponse)
KORA_TO_GROUPS(UnRegisterInterestGroupIdResponse)
KORA_TO_GROUPS(JoinGroupConfirmReqsponse)
KORA_PUSH_TO_GROUPS(JoinGroupNotify)
KORA_PUSH_TO_GROUPS(QuitGroupNotify)
KORA_PUSH_TO_GROUPS(KickoutGroupMemberNotify)
KORA_PUSH_TO_GROUPS(SetGroupManagerNotify)
KORA_PUSH_TO_GROUPS(DropGroupNotify)
KORA_PUSH_TO_GROUPS(UpdateGroupInfoNotify)
KORA_PUSH_TO_GROUPS(UpdateGroupSettingNotify)
KORA_PUSH_TO_GROUPS(UpdateGroupNoticeNotify)
KORA_PUSH_TO_GROUPS(UpdateGroupCardNotify)
KORA_PUSH_TO_GROUPS(RecvGroupMsg)
KORA_PUSH_TO_GROUPS(JoinGroupVerifyRequest)
KORA_PUSH_TO_GROUPS(JoinGroupAuditNotify)

#undef KORA_TO_USERS
#undef KORA_PUSH_TO_USERS
#undef KORA_TO_GROUPS
#undef KORA_PUSH_TO_GROUPS

void QImDateRevInterface::RecvMsg_FriendVerificationRequestResponse(const char* pData, int seq)
{
    // Written by hand because the names differ on the two sides, and the macros can only paste one
    // name into both.
    if (QUserManger* const manager = QUserManger::instance()) {
        // The manager's method lacks the word Request that this one carries; the data and sequence
        // number are the same.
        manager->RecvMsg_FriendVerificationResponse(pData, seq);
    }
}

// Takes a plain number instead of a text pointer, so neither push macro can produce it.
void QImDateRevInterface::RecvMsg_OnlineStatusNotify(int value)
{
    // As in the generated methods, the pointer is tested because without a manager there is nobody
    // to receive the status.
    if (QUserManger* const manager = QUserManger::instance()) {
        // The number is neither interpreted nor range-checked on the way, so its meaning is
        // entirely the manager's concern.
        manager->RecvMsg_OnlineStatusNotify(value);
    }
}
