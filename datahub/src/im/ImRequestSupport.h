#pragma once

// What the friends and groups managers share for their requests: the request
// kinds under which the instant-messaging sequence store keeps the number of
// the last request, the one way to send and store, and the answer check.

#include "QImDataGlobalSingle.h"

#include <QtGlobal>

#include <functional>

class DataManager;

namespace detail {

// Keys of ImSeCodeLink. Both managers share the one store; the numbers are
// part of the store's contract with the other code that uses it.
enum class ImKey : int
{
    AddBranch = 0,
    DeleteBranch = 1,
    UpdateBranchName = 2,
    GetBranchList = 3,
    GetFriendIdList = 4,
    GetFriendBaseInfoList = 5,
    GetGroupList = 6,
    DeleteFrient = 7,
    ChangeBranch = 8,
    GetUserInfo = 9,
    UpdateFriendRemark = 10,
    GetUserOnlineState = 11,
    UpdateOnlineState = 12,
    SendMessage = 13,
    SendGroupMsg = 14,
    GetHistoryMessage = 15,
    GetHistoryGroupMessage = 16,
    RegisterInterestGroupId = 17,
    UnRegisterInterestGroupId = 18,
    GetHistoryMessageCount = 19,
    UpdateUserInfo = 20,
    UpdateUserMood = 21,
    UpdateUserNickname = 22,
    UpdateUserAvatar = 23,
    JoinGroup = 24,
    QuitGroup = 25,
    GetGroupMemberIDList = 26,
    GetGroupUserBaseInfo = 27,
    KickoutGroupMember = 28,
    SetGroupManager = 29,
    CreateGroup = 30,
    DropGroup = 31,
    UpdateGroupUserRemark = 32,
    UpdateGroupInfo = 33,
    UpdateGroupSetting = 34,
    GetGroupInfo = 35,
    UpdateGroupNotice = 36,
    GetGroupCard = 37,
    UpdateGroupCard = 38,
    GetGroupOption = 39,
    SetGroupMsgMode = 40,
    SetGroupTalkMode = 41,
};

// One request through the network bridge; returns its sequence number, or 0
// when nothing was sent.
using ImSend = std::function<int(DataManager&)>;

// Sends (0 when there is no network bridge) and stores the result under
// `key`, both while the store's lock is held, so that an answer arriving at
// once is compared with this request's number. `whileLocked`, when given,
// runs in the same step with the result (it may take a manager's data lock,
// never the store's). Returns the result.
int sendAndStore(ImKey key, const ImSend& send,
                 const std::function<void(int)>& whileLocked = std::function<void(int)>());

// Sends a request whose answer is never compared.
int sendOnly(const ImSend& send);

// Whether an answer's sequence number is the one stored under `key`.
bool isCurrentAnswer(ImKey key, int seq);

// Returns once a request being sent has been noted with its number. The
// answer can reach the network thread before the sender has noted what it
// asked; a reader that matches answers to its own records waits here first.
void awaitSendsNoted();

// Seconds since 1970, as the history requests carry them.
unsigned int nowSeconds();

// The hub that announces what the managers learn.
inline QImDataGlobalSingle* imHub()
{
    return QImDataGlobalSingle::instance();
}

// Group types of the message-transfer protocol.
constexpr quint32 kGenericGroupType = 0;
constexpr quint32 kCompereGroupType = 1;

// The online state of a friend whose state no answer has given yet.
constexpr quint16 kUnknownOnlineState = 5;

} // namespace detail
