/*
 * Gives the request tests one list of expectations. A row joins a hand-typed name, command id and
 * server with two callables: one sends the operation through the interface, the other makes the
 * body straight from its descriptor or generic query. Both start from a fresh acceptedRecord of
 * the same record type, so a test can send a request and compare what was framed with what the
 * builder gives. The slot is read from the member pointer rather than typed, which lets a test
 * check the row order against the interface. No record or message is made until a row's callable
 * runs.
 */
#pragma once

// Every request operation of the interface, slots 6 to 109 in slot order,
// written out by hand: its name, the command it frames, the server it goes
// to, how to call it through the interface with an accepted record (or with
// none), and the body that its own builder makes of that record. The request
// tests compare the library with this one table.

#include "IKoraCommon.h"
#include "RequestCheck.h"
#include "requests/GenericQueries.h"
#include "requests/ImRequestOps.h"
#include "requests/MtsRequestOps.h"
#include "requests/RoomRequestOps.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace request_table {

using namespace kora::detail;
using request_check::acceptedRecord;

// The table slot of a virtual operation, read from its member pointer (the
// Itanium C++ ABI stores one plus the byte offset in the table); -1 for a
// function that is not virtual.
template <class Pointer> std::ptrdiff_t slotOf(Pointer pointer)
{
    // The memcpy below needs a member pointer of exactly two machine words, the function word and
    // the `this` adjustment. An ABI with another size stops here at compile time instead of
    // yielding wrong slots.
    static_assert(sizeof(Pointer) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied out. The second word,
    // the `this` adjustment, comes along but is not looked at.
    std::memcpy(words, &pointer, sizeof words);
    // The low bit of the first word tells a virtual entry (odd) from a plain function address
    // (even). This relies on the ABI form that keeps the flag in the first word and not in the
    // adjustment.
    if ((words[0] & 1) == 0) {
        return -1;
    }
    // With 8-byte pointers, slot 6 lies at byte 48 and is stored as 49, so (49 - 1) / 8 = 6. The
    // cast keeps the division signed; a bare sizeof would convert the other operand to unsigned.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Which of the two connections a row's request is expected on. In this table the choice follows
// the high byte of the command id, so a new row can be checked against its neighbours.
enum class Server
{
    // Takes the rows whose ids begin with 0x41, 0x30, 0x31 or 0x35.
    Access,
    // Takes the rows whose ids begin with 0x42: sending messages, registering interest in groups,
    // and history.
    Transmit,
};

// One row of the table. It is an aggregate filled by position in viaOp and viaQuery, so reordering
// or inserting a member means changing both braced lists as well.
struct Operation
{
    // Not owned: the pointer is kept as given, so it has to be a string literal or something else
    // that outlives the table.
    const char* name;
    // Not a unique key: GetHistoryMessage and GetHistoryNotifyMessage both expect 0x4232. Look
    // rows up by name or slot instead.
    std::uint16_t commandId;
    // Typed by hand like the command id, so it is an expectation to hold against the library and
    // not a value obtained from it.
    Server server;
    // Comes from slotOf, so it follows the interface when functions are moved there, while the
    // position of the row does not. A difference between the two shows that one side was
    // reordered.
    std::ptrdiff_t slot; // of the interface function that `call` calls
    // Calls the operation through the interface with an accepted record, or
    // with a null pointer; returns its result.
    std::function<int(IKoraCommon&, bool withRecord)> call;
    // The body that the operation's own builder makes of the accepted record.
    std::function<std::string()> body;
};

// Calls `op` with an accepted record (records of up to 8 KiB: kept off the
// stack) or with none.
template <class Record> auto callWith(int (IKoraCommon::*op)(const Record*))
{
    // `op` is captured by value, so the callable stands on its own after callWith returns. Record
    // is deduced from `op`, which gives the accepted record and the null pointer the type that the
    // operation expects.
    return [op](IKoraCommon& common, bool withRecord) {
        // The record is made even when a null pointer will be passed, which keeps one path for
        // both cases. It is freed when this call returns, so the pointer handed to the operation
        // is good for the length of the call and no longer.
        const auto record = std::make_unique<Record>(acceptedRecord<Record>());
        // Calling through a pointer to a virtual member still dispatches on the object, so the
        // implementation behind `common` runs, whichever class it is.
        return (common.*op)(withRecord ? record.get() : nullptr);
    };
}

// An operation built by its own RequestOp.
template <class Record, class Message>
Operation viaOp(const char* name, int (IKoraCommon::*op)(const Record*),
                const RequestOp<Record, Message>& descriptor, std::uint16_t commandId,
                Server server)
{
    // The descriptor is captured by reference and used much later, whenever a test runs `body`. It
    // must therefore live as long as the table does; a temporary passed here would leave a
    // dangling reference. Record is deduced from both `op` and the descriptor, so pairing an
    // operation with a descriptor for another record type does not compile. Two descriptors that
    // share a record type can still be swapped unnoticed.
    return {name, commandId, server, slotOf(op), callWith(op), [&descriptor] {
                const auto record = std::make_unique<Record>(acceptedRecord<Record>());
                // Goes around the interface: the same kind of record as in callWith is given
                // directly to the builder, with no connection and no framing.
                const auto message = buildRequest(descriptor, record.get());
                // A null message means that the builder turned the record down. The marker is
                // needed because a message without any field set also serializes to an empty
                // string, and the two results would look alike.
                return message ? message->SerializeAsString() : std::string("<refused>");
            }};
}

// An operation built from the generic query table.
template <class Record>
Operation viaQuery(const char* name, int (IKoraCommon::*op)(const Record*), GenericQueryKind kind,
                   std::uint16_t commandId, Server server)
{
    // The kind is a small value and is copied, so unlike in viaOp nothing has to outlive the
    // table. The compiler does not tie the kind to Record, though: a row with the kind of another
    // query still compiles, so check the two against each other when adding one.
    return {name, commandId, server, slotOf(op), callWith(op), [kind] {
                // Held on the stack, unlike the records in callWith and viaOp. Consider the size
                // of the record before moving a large one to this path.
                const Record record = acceptedRecord<Record>();
                // The query entry is looked up when the body is wanted, not while the table is
                // being filled.
                const GenericQuery& query = genericQuery(kind);
                // The query entry itself chooses between the two builders. Each branch keeps its
                // own `message` variable, which leaves the builders free to return different
                // message types.
                if (query.byChannel) {
                    // The record goes in as an address and a size, so the size has to be that of
                    // the complete record and not of a pointer to it.
                    const auto message = buildCmdReqByChannel(query, &record, sizeof record);
                    return message ? message->SerializeAsString() : std::string("<refused>");
                }
                // The other form of query; it has the same refusal rule and the same marker as the
                // channel form.
                const auto message = buildCmdReq(query, &record, sizeof record);
                return message ? message->SerializeAsString() : std::string("<refused>");
            }};
}

// Returns the same table on each call. Its rows must stay in slot order: the first row stands for
// slot 6, so the row at index i stands for slot 6 + i, and a new operation goes in at the place
// its slot gives and not at the end. The name in quotes, the member pointer and the descriptor or
// kind are written separately in a row, and the compiler does not check the quoted name.
inline const std::vector<Operation>& operations()
{
    // Filled on the first call, which C++ guarantees to happen once even with several threads.
    // Filling it late also spares other files from depending on the order in which global objects
    // are initialised.
    static const std::vector<Operation> all = {
        viaOp("GetFriendIdList", &IKoraCommon::GetFriendIdList, kGetFriendIdList, 0x4105,
              Server::Access),
        viaOp("GetFriendBaseInfoList", &IKoraCommon::GetFriendBaseInfoList, kGetFriendBaseInfoList,
              0x410c, Server::Access),
        viaOp("GetGroupList", &IKoraCommon::GetGroupList, kGetGroupList, 0x4106, Server::Access),
        viaOp("AddFriend", &IKoraCommon::AddFriend, kAddFriend, 0x4107, Server::Access),
        viaOp("FriendVerification", &IKoraCommon::FriendVerification, kFriendVerification, 0x410f,
              Server::Access),
        viaOp("DeleteFrient", &IKoraCommon::DeleteFrient, kDeleteFrient, 0x4108, Server::Access),
        viaOp("AddFriendConfirm", &IKoraCommon::AddFriendConfirm, kAddFriendConfirm, 0x4143,
              Server::Access),
        viaOp("ChangeBranch", &IKoraCommon::ChangeBranch, kChangeBranch, 0x4109, Server::Access),
        viaOp("GetUserInfo", &IKoraCommon::GetUserInfo, kGetUserInfo, 0x410a, Server::Access),
        viaOp("UpdateFriendRemark", &IKoraCommon::UpdateFriendRemark, kUpdateFriendRemark, 0x410b,
              Server::Access),
        viaOp("SetFriendSetting", &IKoraCommon::SetFriendSetting, kSetFriendSetting, 0x4146,
              Server::Access),
        viaOp("GetFriendSetting", &IKoraCommon::GetFriendSetting, kGetFriendSetting, 0x4147,
              Server::Access),
        viaOp("GetUserOnlineState", &IKoraCommon::GetUserOnlineState, kGetUserOnlineState, 0x4149,
              Server::Access),
        viaOp("AddBranch", &IKoraCommon::AddBranch, kAddBranch, 0x4111, Server::Access),
        viaOp("DeleteBranch", &IKoraCommon::DeleteBranch, kDeleteBranch, 0x4112, Server::Access),
        viaOp("UpdateBranchName", &IKoraCommon::UpdateBranchName, kUpdateBranchName, 0x4113,
              Server::Access),
        viaOp("GetBranchList", &IKoraCommon::GetBranchList, kGetBranchList, 0x411b, Server::Access),
        viaOp("UpdateOnlineState", &IKoraCommon::UpdateOnlineState, kUpdateOnlineState, 0x4114,
              Server::Access),
        viaOp("JoinGroup", &IKoraCommon::JoinGroup, kJoinGroup, 0x4121, Server::Access),
        viaOp("QuitGroup", &IKoraCommon::QuitGroup, kQuitGroup, 0x4122, Server::Access),
        viaOp("GetGroupMemberIDList", &IKoraCommon::GetGroupMemberIDList, kGetGroupMemberIDList,
              0x4123, Server::Access),
        viaOp("GetGroupUserBaseInfo", &IKoraCommon::GetGroupUserBaseInfo, kGetGroupUserBaseInfo,
              0x4131, Server::Access),
        viaOp("KickoutGroupMember", &IKoraCommon::KickoutGroupMember, kKickoutGroupMember, 0x4124,
              Server::Access),
        viaOp("SetGroupManager", &IKoraCommon::SetGroupManager, kSetGroupManager, 0x4125,
              Server::Access),
        viaOp("CreateGroup", &IKoraCommon::CreateGroup, kCreateGroup, 0x4126, Server::Access),
        viaOp("DropGroup", &IKoraCommon::DropGroup, kDropGroup, 0x4127, Server::Access),
        viaOp("UpdateGroupUserRemark", &IKoraCommon::UpdateGroupUserRemark, kUpdateGroupUserRemark,
              0x4128, Server::Access),
        viaOp("UpdateGroupInfo", &IKoraCommon::UpdateGroupInfo, kUpdateGroupInfo, 0x412c,
              Server::Access),
        viaOp("UpdateGroupSetting", &IKoraCommon::UpdateGroupSetting, kUpdateGroupSetting, 0x412f,
              Server::Access),
        viaOp("GetGroupInfo", &IKoraCommon::GetGroupInfo, kGetGroupInfo, 0x412b, Server::Access),
        viaOp("UpdateGroupNotice", &IKoraCommon::UpdateGroupNotice, kUpdateGroupNotice, 0x4129,
              Server::Access),
        viaOp("GetGroupCard", &IKoraCommon::GetGroupCard, kGetGroupCard, 0x412d, Server::Access),
        viaOp("UpdateGroupCard", &IKoraCommon::UpdateGroupCard, kUpdateGroupCard, 0x412e,
              Server::Access),
        viaOp("SetGroupMsgMode", &IKoraCommon::SetGroupMsgMode, kSetGroupMsgMode, 0x4144,
              Server::Access),
        viaOp("SetGroupTalkMode", &IKoraCommon::SetGroupTalkMode, kSetGroupTalkMode, 0x4145,
              Server::Access),
        viaOp("GetGroupOption", &IKoraCommon::GetGroupOption, kGetGroupOption, 0x4148,
              Server::Access),
        viaOp("GetGroupManagerList", &IKoraCommon::GetGroupManagerList, kGetGroupManagerList,
              0x414a, Server::Access),
        viaOp("JoinGroupVerify", &IKoraCommon::JoinGroupVerify, kJoinGroupVerify, 0x414b,
              Server::Access),
        viaOp("JoinGroupConfirm", &IKoraCommon::JoinGroupConfirm, kJoinGroupConfirm, 0x414c,
              Server::Access),
        viaOp("UpdateUserInfo", &IKoraCommon::UpdateUserInfo, kUpdateUserInfo, 0x4117,
              Server::Access),
        viaOp("UpdateUserMood", &IKoraCommon::UpdateUserMood, kUpdateUserMood, 0x4118,
              Server::Access),
        viaOp("UpdateUserNickname", &IKoraCommon::UpdateUserNickname, kUpdateUserNickname, 0x4119,
              Server::Access),
        viaOp("UpdateUserAvatar", &IKoraCommon::UpdateUserAvatar, kUpdateUserAvatar, 0x411a,
              Server::Access),
        viaOp("SendMessage", &IKoraCommon::SendMessage, kSendMessage, 0x4221, Server::Transmit),
        viaOp("SendGroupMsg", &IKoraCommon::SendGroupMsg, kSendGroupMsg, 0x4223, Server::Transmit),
        viaOp("RegisterInterestGroupId", &IKoraCommon::RegisterInterestGroupId,
              kRegisterInterestGroupId, 0x4211, Server::Transmit),
        viaOp("UnRegisterInterestGroupId", &IKoraCommon::UnRegisterInterestGroupId,
              kUnRegisterInterestGroupId, 0x4212, Server::Transmit),
        viaOp("GetHistoryMessageCount", &IKoraCommon::GetHistoryMessageCount,
              kGetHistoryMessageCount, 0x4231, Server::Transmit),
        viaOp("GetHistoryMessage", &IKoraCommon::GetHistoryMessage, kGetHistoryMessage, 0x4232,
              Server::Transmit),
        viaOp("GetHistoryGroupMessage", &IKoraCommon::GetHistoryGroupMessage,
              kGetHistoryGroupMessage, 0x4227, Server::Transmit),
        viaOp("GetHistoryNotifyMessage", &IKoraCommon::GetHistoryNotifyMessage,
              kGetHistoryNotifyMessage, 0x4232, Server::Transmit),
        viaOp("EnterChannel", &IKoraCommon::EnterChannel, kEnterChannel, 0x3008, Server::Access),
        viaOp("SetChannelInfo", &IKoraCommon::SetChannelInfo, kSetChannelInfo, 0x3001,
              Server::Access),
        viaOp("SetUserInfo", &IKoraCommon::SetUserInfo, kSetUserInfo, 0x3002, Server::Access),
        viaOp("SetChannelBlackList", &IKoraCommon::SetChannelBlackList, kSetChannelBlackList,
              0x3004, Server::Access),
        viaOp("SetAmusementTaskFlower", &IKoraCommon::SetAmusementTaskFlower,
              kSetAmusementTaskFlower, 0x3007, Server::Access),
        viaOp("GetChannelManager", &IKoraCommon::GetChannelManager, kGetChannelManager, 0x3101,
              Server::Access),
        viaOp("SetChannelNotice", &IKoraCommon::SetChannelNotice, kSetChannelNotice, 0x3009,
              Server::Access),
        viaQuery("GetUserBlackList", &IKoraCommon::GetUserBlackList,
                 GenericQueryKind::UserBlackList, 0x300a, Server::Access),
        viaOp("SetLiveNotifyMe", &IKoraCommon::SetLiveNotifyMe, kSetLiveNotifyMe, 0x300e,
              Server::Access),
        viaOp("ExitChannel", &IKoraCommon::ExitChannel, kExitChannel, 0x3108, Server::Access),
        viaOp("GetChannelInfo", &IKoraCommon::GetChannelInfo, kGetChannelInfo, 0x3103,
              Server::Access),
        viaQuery("GetChannelBlackList", &IKoraCommon::GetChannelBlackList,
                 GenericQueryKind::ChannelBlackList, 0x3104, Server::Access),
        viaQuery("GetAmusementTask", &IKoraCommon::GetAmusementTask,
                 GenericQueryKind::AmusementTask, 0x3107, Server::Access),
        viaQuery("GetChannelNotice", &IKoraCommon::GetChannelNotice,
                 GenericQueryKind::ChannelNotice, 0x3109, Server::Access),
        viaQuery("GetMicStateInfo", &IKoraCommon::GetMicStateInfo, GenericQueryKind::MicStateInfo,
                 0x310c, Server::Access),
        viaQuery("GetGift", &IKoraCommon::GetGift, GenericQueryKind::Gift, 0x310d, Server::Access),
        viaQuery("GetSupportTeams", &IKoraCommon::GetSupportTeams, GenericQueryKind::SupportTeams,
                 0x3110, Server::Access),
        viaQuery("GetIntimate", &IKoraCommon::GetIntimate, GenericQueryKind::Intimate, 0x311f,
                 Server::Access),
        viaQuery("GetAnchorInfo", &IKoraCommon::GetAnchorInfo, GenericQueryKind::AnchorInfo, 0x3112,
                 Server::Access),
        viaQuery("GetShowUserInfo", &IKoraCommon::GetShowUserInfo, GenericQueryKind::ShowUserInfo,
                 0x3102, Server::Access),
        viaOp("SetChannelManageUserInfo", &IKoraCommon::SetChannelManageUserInfo,
              kSetChannelManageUserInfo, 0x3017, Server::Access),
        viaQuery("GetControlGlobal", &IKoraCommon::GetControlGlobal,
                 GenericQueryKind::ControlGlobal, 0x3119, Server::Access),
        viaQuery("GetExpendTopUser", &IKoraCommon::GetExpendTopUser,
                 GenericQueryKind::ExpendTopUser, 0x311b, Server::Access),
        viaQuery("GetVisitRecord", &IKoraCommon::GetVisitRecord, GenericQueryKind::VisitRecord,
                 0x311c, Server::Access),
        viaOp("SetCollectionUserChannel", &IKoraCommon::SetCollectionUserChannel,
              kSetCollectionUserChannel, 0x301e, Server::Access),
        viaOp("SetAmusementTaskHeart", &IKoraCommon::SetAmusementTaskHeart, kSetAmusementTaskHeart,
              0x3016, Server::Access),
        viaQuery("GetChannelUnionList", &IKoraCommon::GetChannelUnionList,
                 GenericQueryKind::ChannelUnionList, 0x3120, Server::Access),
        viaOp("SetUserBlackList", &IKoraCommon::SetUserBlackList, kSetUserBlackList, 0x3121,
              Server::Access),
        viaQuery("GetCollectionUserChannel", &IKoraCommon::GetCollectionUserChannel,
                 GenericQueryKind::CollectionUserChannel, 0x3022, Server::Access),
        viaQuery("GetOnlineUserInfo", &IKoraCommon::GetOnlineUserInfo,
                 GenericQueryKind::OnlineUserInfo, 0x3023, Server::Access),
        viaOp("SendGift", &IKoraCommon::SendGift, kSendGift, 0x300d, Server::Access),
        viaOp("ControlMenuMic", &IKoraCommon::ControlMenuMic, kControlMenuMic, 0x3501,
              Server::Access),
        viaQuery("GetMicUserList", &IKoraCommon::GetMicUserList, GenericQueryKind::MicUserList,
                 0x3502, Server::Access),
        viaOp("ControlMicQueue", &IKoraCommon::ControlMicQueue, kControlMicQueue, 0x3503,
              Server::Access),
        viaOp("QueryAccountBalance", &IKoraCommon::QueryAccountBalance, kQueryAccountBalance,
              0x303f, Server::Access),
        viaQuery("GetVipUsers", &IKoraCommon::GetVipUsers, GenericQueryKind::VipUsers, 0x303e,
                 Server::Access),
        viaOp("GetCarConfig", &IKoraCommon::GetCarConfig, kGetCarConfig, 0x3041, Server::Access),
        viaOp("KickChannelUser", &IKoraCommon::KickChannelUser, kKickChannelUser, 0x3040,
              Server::Access),
        viaOp("SetBroadcast", &IKoraCommon::SetBroadcast, kSetBroadcast, 0x3020, Server::Access),
        viaOp("GetFreeVoiceUserList", &IKoraCommon::GetFreeVoiceUserList, kGetFreeVoiceUserList,
              0x3043, Server::Access),
        viaOp("RequestFreeVoice", &IKoraCommon::RequestFreeVoice, kRequestFreeVoice, 0x3044,
              Server::Access),
        viaOp("ShoutTrumpet", &IKoraCommon::ShoutTrumpet, kShoutTrumpet, 0x3051, Server::Access),
        viaOp("NotifyLiveStart", &IKoraCommon::NotifyLiveStart, kNotifyLiveStart, 0x3050,
              Server::Access),
        viaQuery("GetChannelLimitUserList", &IKoraCommon::GetChannelLimitUserList,
                 GenericQueryKind::ChannelLimitUserList, 0x3052, Server::Access),
        viaOp("SetChannelLimitUser", &IKoraCommon::SetChannelLimitUser, kSetChannelLimitUser,
              0x3053, Server::Access),
        viaQuery("GetChannelWriteLimit", &IKoraCommon::GetChannelWriteLimit,
                 GenericQueryKind::ChannelWriteLimit, 0x3054, Server::Access),
        viaOp("SetChannelWriteLimit", &IKoraCommon::SetChannelWriteLimit, kSetChannelWriteLimit,
              0x3055, Server::Access),
        viaOp("GetGlobalGiftConf", &IKoraCommon::GetGlobalGiftConf, kGetGlobalGiftConf, 0x3056,
              Server::Access),
        viaOp("GetGlobalGiftInfo", &IKoraCommon::GetGlobalGiftInfo, kGetGlobalGiftInfo, 0x3057,
              Server::Access),
        viaOp("GetLevelControlVest", &IKoraCommon::GetLevelControlVest, kGetLevelControlVest,
              0x3058, Server::Access),
        viaOp("GetLevelControlVip", &IKoraCommon::GetLevelControlVip, kGetLevelControlVip, 0x3059,
              Server::Access),
        viaOp("GetLevelControlNoble", &IKoraCommon::GetLevelControlNoble, kGetLevelControlNoble,
              0x3062, Server::Access),
        viaOp("GetLevelControlAnchor", &IKoraCommon::GetLevelControlAnchor, kGetLevelControlAnchor,
              0x3063, Server::Access),
    };
    // Handed out by reference, so iterating over the table copies no callables, and references to
    // its rows stay good while the program runs.
    return all;
}

} // namespace request_table
