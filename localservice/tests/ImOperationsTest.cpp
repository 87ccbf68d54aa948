// Every instant-messaging and message-transfer operation of the client's
// network library against the service: answered as the client reads it, and
// heard by the user it concerns (a push on the access connection, a private
// message, or a group notice on the message-transfer connection).

#include "OperationCase.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

// The group rows of the table lean on these roles. Dave can send a plain JoinGroup to kNightOwls,
// and Alice hears of it, while for kFanClub he sends JoinGroupVerify and Carol hears a request.
// Rows that need an owner have Carol or Erin as the asker, and their ByAMember twins send the same
// record as Alice and expect 403.
constexpr std::uint64_t kFanClub = 90001;  // Carol's, joined with verification; Alice, Bob
constexpr std::uint64_t kNightOwls = 90002; // Erin's, joined at once; Alice

using W = OperationWorld;
// Makes the function that sends one row's request. The record is taken as variadic arguments
// because the commas inside its braces would otherwise split it into several macro arguments. It
// is a local of the lambda, so its address is good only until the library call returns, and it is
// built when the row runs, since w.asker.id() is not known while the table is initialised. The
// braces fill the record by position, so a change in the order of its fields changes what a row
// sends.
#define SEND(Operation, ...)                                                                       \
    [](W& w) {                                                                                     \
        auto record = __VA_ARGS__;                                                                 \
        (void)w;                                                                                   \
        return w.asker.library().Operation(&record);                                               \
    }

// Frames the observer sends itself, answered 200.
template <typename Message>
void observerCalls(W& w, std::uint16_t command, const Message& body)
{
    // The call waits for its answer, so the service has dealt with the observer's frame before the
    // asker's operation is sent. ASSERT needs a function returning void and leaves only this one:
    // the preparation that called it, and the case after it, carry on with the failure recorded.
    ASSERT_EQ(call(*w.observer.access, command, body).header.status, kStatusOk);
}

// Prepares the AddFriendConfirm row: Alice can only confirm a request that exists, and the
// AddFriendConfirmUnasked row shows the same confirmation answered 404 without this step. The
// receiver is fixed as kAlice, so a row that uses it must have Alice as its asker.
void observerAsksAlice(W& w)
{
    TerminalProtocol::AddFriendVerifyRequest request;
    request.set_user_id(w.observer.id);
    request.set_friend_id(kAlice);
    request.set_type(1);
    request.set_verify_msg("加个好友");
    observerCalls(w, 0x410f, request);
}

// Prepares the JoinGroupConfirm row, where the observer is Dave and Carol, the group's owner, lets
// him in. The request has to be there first, for her confirmation names both him and this group.
void observerAsksToJoinTheFanClub(W& w)
{
    TerminalProtocol::JoinGroupVerifyRequest request;
    request.set_user_id(w.observer.id);
    request.set_group_id(kFanClub);
    request.set_verify_msg("我是粉丝");
    observerCalls(w, 0x414b, request);
}

// Prepares the FriendVerification row by changing the observer's own setting, so it has to be sent
// on the observer's connection and not the asker's. The AddFriend row leaves Dave without this
// step and expects the push 0x4142 instead of 0x410f.
void observerWantsVerification(W& w)
{
    TerminalProtocol::SetFriendOptionRequest request;
    request.set_user_id(w.observer.id);
    request.set_verify_type(1);
    observerCalls(w, 0x4146, request);
}

// The braces zero the whole record, and friend_count says how many slots of friend_id count, so
// the two must be changed together: with a count of 1 only slot 0 is filled.
int friendInfo(W& w)
{
    GetFriendBaseInfoListRequest_t request{};
    request.user_id = w.asker.id();
    request.friend_count = 1;
    request.friend_id[0] = kBob;
    return w.asker.library().GetFriendBaseInfoList(&request);
}

// This record has no field set for the asker; the service can know who asks only from the
// connection. As in friendInfo, user_count must match the slots filled.
int onlineStates(W& w)
{
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = kBob;
    return w.asker.library().GetUserOnlineState(&request);
}

// Bob has to be a member of the group named here for the row to make sense, which is why it asks
// about kFanClub and not kNightOwls, where he has no place.
int groupUserInfo(W& w)
{
    GetGroupUserBaseInfoRequest_t request{};
    request.group_id = kFanClub;
    request.count = 1;
    request.user_ids[0] = kBob;
    return w.asker.library().GetGroupUserBaseInfo(&request);
}

// The text is copied as raw bytes without its terminator, and message_len counts bytes, not
// characters: in UTF-8 the two Chinese characters take 6 and " Bob" takes 4, so the length is 10.
// The copy is not bounded by the record, so a longer text must still fit its message field. The
// receiver is fixed as kBob, so the row that expects the push has Bob as its observer.
int privateMessage(W& w)
{
    SendMsgRequest_t request{};
    request.from_user_id = w.asker.id();
    request.to_user_id = kBob;
    request.is_online = 1;
    const std::string text = "你好 Bob";
    std::memcpy(request.message, text.data(), text.size());
    request.message_len = static_cast<std::uint32_t>(text.size());
    return w.asker.library().SendMessage(&request);
}

// Works as privateMessage does, but addresses a group, so the push goes to a member: the row has
// Alice send and Erin listen. Bob would hear nothing, as he is not in kNightOwls. The five
// characters make a message_len of 15 bytes.
int groupMessage(W& w)
{
    SendGroupMsgRequest_t request{};
    request.from_user_id = w.asker.id();
    request.group_number = kNightOwls;
    request.group_type = 0;
    const std::string text = "夜猫子们好";
    std::memcpy(request.message, text.data(), text.size());
    request.message_len = static_cast<std::uint32_t>(text.size());
    return w.asker.library().SendGroupMsg(&request);
}

// Both operations get the same record, so the pair differs only in the library function called.
// The cast holds only as long as the two record types keep the same layout; if one of them gains
// or moves a field, the second needs a record of its own.
int interest(W& w, bool add)
{
    RegisterInterestGroupIdRequest_t request{};
    request.user_id = w.asker.id();
    request.count = 1;
    request.entries[0].number = kErin;
    request.entries[0].type = 3;
    return add ? w.asker.library().RegisterInterestGroupId(&request)
               : w.asker.library().UnRegisterInterestGroupId(
                     reinterpret_cast<const UnRegisterInterestGroupIdRequest_t*>(&request));
}

// The direction matters: the asker is the receiver and Bob the sender, so this asks about messages
// from Bob to Alice. The count of 1 covers the single sender in slot 0.
int historyCount(W& w)
{
    HistoryMessageCountRequest_t request{};
    request.to_user_id = w.asker.id();
    request.count = 1;
    request.from_user_ids[0] = kBob;
    return w.asker.library().GetHistoryMessageCount(&request);
}

// Returns the record by value so that it can stand as the initialiser in SEND. The owner comes in
// as an argument because it is the asker's id, known only when the row runs. Fields not set here
// stay zero.
CreateGroupRequest_t newGroup(std::uint64_t owner)
{
    CreateGroupRequest_t request{};
    request.user_id = owner;
    setText(request.group_name, "周末球队");
    setText(request.group_intro, "踢球");
    return request;
}

// Built like newGroup and used the same way. Its texts go through setText into fields of the
// record, so the record holds its own copies and can be returned by value.
UpdateUserInfo_t profile(std::uint64_t uid)
{
    UpdateUserInfo_t request{};
    request.user_id = uid;
    setText(request.nick_name, "Alice 新");
    setText(request.sign, "新签名");
    setText(request.city, "苏州");
    setText(request.email, "alice@example.org");
    setText(request.birthday, "1995-05-18");
    return request;
}

// One row is one test: its name, the asker, the observer, a flag that is false throughout, the
// observer's preparation or {}, the function that sends, the library callback that brings the
// answer, the expected status, and where and as which command the observer hears of it. In
// KickoutGroupMember, Carol removes Bob, the answer is 200 and Bob gets 0x4224 on the
// message-transfer connection; in KickoutGroupMemberByAMember Alice tries the same, gets 403 and
// Bob must hear nothing. Callback names are matched as text, so their spelling, "Reqsponse"
// included, must stay as it is.
const OperationCase kCases[] = {
    {"GetFriendIdList", "alice", "bob", false, {}, SEND(GetFriendIdList, GetFriendIdListRequest_t{w.asker.id(), 0}), "RecvMsg_GetFriendIdListResponse", 200, Heard::Nothing, 0},
    {"GetFriendBaseInfoList", "alice", "bob", false, {}, friendInfo, "RecvMsg_GetFriendBaseInfoListResponse", 200, Heard::Nothing, 0},
    {"GetGroupList", "alice", "bob", false, {}, SEND(GetGroupList, GetGroupListRequest_t{w.asker.id()}), "RecvMsg_GetGroupListResponse", 200, Heard::Nothing, 0},
    {"AddFriend", "alice", "dave", false, {}, SEND(AddFriend, AddFriendRequest_t{w.asker.id(), kDave}), "RecvMsg_AddFriendResponse", 200, Heard::AccessPush, 0x4142},
    {"AddFriendAlreadyFriends", "alice", "bob", false, {}, SEND(AddFriend, AddFriendRequest_t{w.asker.id(), kBob}), "RecvMsg_AddFriendResponse", 409, Heard::Nothing, 0},
    {"FriendVerification", "alice", "dave", false, observerWantsVerification, SEND(FriendVerification, FriendVerificationRequest_t{w.asker.id(), kDave, 1, 0, "你好"}), "RecvMsg_FriendVerificationRequestResponse", 200, Heard::AccessPush, 0x410f},
    {"DeleteFrient", "alice", "bob", false, {}, SEND(DeleteFrient, DeleteFrientRequest_t{w.asker.id(), kBob}), "RecvMsg_DeleteFrientResponse", 200, Heard::AccessPush, 0x4108},
    {"AddFriendConfirm", "alice", "dave", false, observerAsksAlice, SEND(AddFriendConfirm, AddFriendConfirmRequest_t{w.asker.id(), kDave, 0, "ok"}), "RecvMsg_AddFriendConfirmResponse", 200, Heard::AccessPush, 0x4142},
    {"AddFriendConfirmUnasked", "alice", "dave", false, {}, SEND(AddFriendConfirm, AddFriendConfirmRequest_t{w.asker.id(), kDave, 0, "ok"}), "RecvMsg_AddFriendConfirmResponse", 404, Heard::Nothing, 0},
    {"ChangeBranch", "alice", "bob", false, {}, SEND(ChangeBranch, ChangeBranchRequest_t{w.asker.id(), kBob, 1}), "RecvMsg_ChangeBranchResponse", 200, Heard::Nothing, 0},
    {"GetUserInfo", "alice", "bob", false, {}, SEND(GetUserInfo, GetUserInfoRequest_t{w.asker.id(), kBob}), "RecvMsg_GetUserInfoResponse", 200, Heard::Nothing, 0},
    {"UpdateFriendRemark", "alice", "bob", false, {}, SEND(UpdateFriendRemark, UpdateFriendRemarkRequest_t{w.asker.id(), kBob, "老同学"}), "RecvMsg_UpdateFriendRemarkResponse", 200, Heard::Nothing, 0},
    {"SetFriendSetting", "alice", "bob", false, {}, SEND(SetFriendSetting, SetFriendSettingRequest_t{w.asker.id(), 1, 0, ""}), "RecvMsg_SetFriendSettingResponse", 200, Heard::Nothing, 0},
    {"GetFriendSetting", "alice", "bob", false, {}, SEND(GetFriendSetting, GetFriendSettingRequest_t{w.asker.id()}), "RecvMsg_GetFriendSettingResponse", 200, Heard::Nothing, 0},
    {"GetUserOnlineState", "alice", "bob", false, {}, onlineStates, "RecvMsg_GetUserOnlineStateResponse", 200, Heard::Nothing, 0},
    {"AddBranch", "alice", "bob", false, {}, SEND(AddBranch, AddBranchRequest_t{w.asker.id(), "同事", 2}), "RecvMsg_AddBranchResponse", 200, Heard::Nothing, 0},
    {"DeleteBranchTheDefault", "alice", "bob", false, {}, SEND(DeleteBranch, DeleteBranchRequest_t{w.asker.id(), 1}), "RecvMsg_DeleteBranchResponse", 403, Heard::Nothing, 0},
    {"UpdateBranchName", "alice", "bob", false, {}, SEND(UpdateBranchName, UpdateBranchNameRequest_t{w.asker.id(), 1, "好朋友", 0}), "RecvMsg_UpdateBranchNameResponse", 200, Heard::Nothing, 0},
    {"GetBranchList", "alice", "bob", false, {}, SEND(GetBranchList, GetBranchListRequest_t{w.asker.id(), 0}), "RecvMsg_GetBranchListResponse", 200, Heard::Nothing, 0},
    {"UpdateOnlineState", "alice", "bob", false, {}, SEND(UpdateOnlineState, UpdateOnlineStateRequest_t{w.asker.id(), 6, 2}), "RecvMsg_UpdateOnlineStateResponse", 200, Heard::AccessPush, 0x4115},
    {"JoinGroup", "dave", "alice", false, {}, SEND(JoinGroup, JoinGroupRequest_t{kNightOwls, w.asker.id()}), "RecvMsg_JoinGroupResponse", 200, Heard::MtsPush, 0x4224},
    {"QuitGroup", "alice", "erin", false, {}, SEND(QuitGroup, QuitGroupRequest_t{kNightOwls, w.asker.id()}), "RecvMsg_QuitGroupResponse", 200, Heard::MtsPush, 0x4224},
    {"GetGroupMemberIDList", "alice", "bob", false, {}, SEND(GetGroupMemberIDList, GetGroupMemberIDListRequest_t{kFanClub, w.asker.id()}), "RecvMsg_GetGroupMemberIDListResponse", 200, Heard::Nothing, 0},
    {"GetGroupUserBaseInfo", "alice", "bob", false, {}, groupUserInfo, "RecvMsg_GetGroupUserBaseInfoResponse", 200, Heard::Nothing, 0},
    {"KickoutGroupMember", "carol", "bob", false, {}, SEND(KickoutGroupMember, KickoutGroupMemberInfo_t{kFanClub, kBob, w.asker.id()}), "RecvMsg_KickoutGroupMemberResponse", 200, Heard::MtsPush, 0x4224},
    {"KickoutGroupMemberByAMember", "alice", "bob", false, {}, SEND(KickoutGroupMember, KickoutGroupMemberInfo_t{kFanClub, kBob, w.asker.id()}), "RecvMsg_KickoutGroupMemberResponse", 403, Heard::Nothing, 0},
    {"SetGroupManager", "carol", "bob", false, {}, SEND(SetGroupManager, SetGroupManagerInfo_t{kFanClub, kAlice, w.asker.id(), 1}), "RecvMsg_SetGroupManagerResponse", 200, Heard::MtsPush, 0x4224},
    {"CreateGroup", "alice", "bob", false, {}, SEND(CreateGroup, newGroup(w.asker.id())), "RecvMsg_CreateGroupReqsponse", 200, Heard::Nothing, 0},
    {"DropGroup", "erin", "alice", false, {}, SEND(DropGroup, DropGroupRequest_t{w.asker.id(), kNightOwls}), "RecvMsg_DropGroupReqsponse", 200, Heard::MtsPush, 0x4224},
    {"DropGroupByAMember", "alice", "erin", false, {}, SEND(DropGroup, DropGroupRequest_t{w.asker.id(), kNightOwls}), "RecvMsg_DropGroupReqsponse", 403, Heard::Nothing, 0},
    {"UpdateGroupUserRemark", "carol", "bob", false, {}, SEND(UpdateGroupUserRemark, UpdateGroupUserRemarkInfo_t{w.asker.id(), kBob, kFanClub, "老粉"}), "RecvMsg_UpdateGroupUserRemarkReqsponse", 200, Heard::MtsPush, 0x4224},
    {"UpdateGroupInfo", "carol", "bob", false, {}, SEND(UpdateGroupInfo, UpdateGroupInfo_t{w.asker.id(), kFanClub, "星光粉丝团2", "", 0, "简介", "公告", "", 0, 0}), "RecvMsg_UpdateGroupInfoReqsponse", 200, Heard::MtsPush, 0x4224},
    {"UpdateGroupSetting", "carol", "bob", false, {}, SEND(UpdateGroupSetting, UpdateGroupSettingRequest_t{kFanClub, w.asker.id(), 0, 1001}), "RecvMsg_UpdateGroupSettingReqsponse", 200, Heard::MtsPush, 0x4224},
    {"GetGroupInfo", "alice", "bob", false, {}, SEND(GetGroupInfo, GetGroupInfoRequest_t{w.asker.id(), kFanClub}), "RecvMsg_GetGroupInfoReqsponse", 200, Heard::Nothing, 0},
    {"UpdateGroupNotice", "carol", "bob", false, {}, SEND(UpdateGroupNotice, UpdateGroupNotice_t{w.asker.id(), kFanClub, "今晚加播"}), "RecvMsg_UpdateGroupNoticeReqsponse", 200, Heard::MtsPush, 0x4224},
    {"GetGroupCard", "alice", "bob", false, {}, SEND(GetGroupCard, GetGroupCardRequest_t{w.asker.id(), kFanClub}), "RecvMsg_GetGroupCardReqsponse", 200, Heard::Nothing, 0},
    {"UpdateGroupCard", "alice", "bob", false, {}, SEND(UpdateGroupCard, UpdateGroupCardRequest_t{w.asker.id(), kFanClub, "爱丽丝", "", "", ""}), "RecvMsg_UpdateGroupCardReqsponse", 200, Heard::Nothing, 0},
    {"SetGroupMsgMode", "alice", "bob", false, {}, SEND(SetGroupMsgMode, SetGroupMsgModeRequest_t{w.asker.id(), kFanClub, 1}), "RecvMsg_SetGroupMsgModeResponse", 200, Heard::Nothing, 0},
    {"SetGroupTalkModeByAMember", "alice", "bob", false, {}, SEND(SetGroupTalkMode, SetGroupTalkModeRequest_t{w.asker.id(), kFanClub, 1}), "RecvMsg_SetGroupTalkModeResponse", 403, Heard::Nothing, 0},
    {"SetGroupTalkMode", "carol", "bob", false, {}, SEND(SetGroupTalkMode, SetGroupTalkModeRequest_t{w.asker.id(), kFanClub, 1}), "RecvMsg_SetGroupTalkModeResponse", 200, Heard::Nothing, 0},
    {"GetGroupOption", "alice", "bob", false, {}, SEND(GetGroupOption, GetGroupOptionRequest_t{w.asker.id(), kFanClub}), "RecvMsg_GetGroupOptionReqsponse", 200, Heard::Nothing, 0},
    {"GetGroupManagerList", "alice", "bob", false, {}, SEND(GetGroupManagerList, GetGroupManagerListRequest_t{kFanClub, w.asker.id()}), "RecvMsg_GetGroupManagerListReqsponse", 200, Heard::Nothing, 0},
    {"JoinGroupVerify", "dave", "carol", false, {}, SEND(JoinGroupVerify, JoinGroupVerifyRequest_t{kFanClub, w.asker.id(), 1, "我是粉丝", 0}), "RecvMsg_JoinGroupVerifyResponse", 200, Heard::AccessPush, 0x414b},
    {"JoinGroupConfirm", "carol", "dave", false, observerAsksToJoinTheFanClub, SEND(JoinGroupConfirm, JoinGroupConfirmRequest_t{0, "欢迎", w.asker.id(), kDave, kFanClub}), "RecvMsg_JoinGroupConfirmReqsponse", 200, Heard::AccessPush, 0x414d},
    {"UpdateUserInfo", "alice", "bob", false, {}, SEND(UpdateUserInfo, profile(w.asker.id())), "RecvMsg_UpdateUserInfoReqsponse", 200, Heard::Nothing, 0},
    {"UpdateUserMood", "alice", "bob", false, {}, SEND(UpdateUserMood, UpdateUserMoodRequest_t{w.asker.id(), "开心"}), "RecvMsg_UpdateUserMoodReqsponse", 200, Heard::Nothing, 0},
    {"UpdateUserNickname", "alice", "bob", false, {}, SEND(UpdateUserNickname, UpdateUserNickNameRequest_t{w.asker.id(), "小爱"}), "RecvMsg_UpdateUserNicknameReqsponse", 200, Heard::Nothing, 0},
    {"UpdateUserAvatar", "alice", "bob", false, {}, SEND(UpdateUserAvatar, UpdateAvatarRequest_t{w.asker.id(), 7, "head/alice7.png"}), "RecvMsg_UpdateUserAvatarReqsponse", 200, Heard::Nothing, 0},
    {"SendMessage", "alice", "bob", false, {}, privateMessage, "RecvMsg_RecvSendMessageResponse", 200, Heard::MtsPush, 0x4222},
    {"SendGroupMsg", "alice", "erin", false, {}, groupMessage, "RecvMsg_RecvSendGroupMsgResponse", 200, Heard::MtsPush, 0x4224},
    {"RegisterInterestGroupId", "alice", "bob", false, {}, [](W& w) { return interest(w, true); }, "RecvMsg_RegisterInterestGroupIdResponse", 200, Heard::Nothing, 0},
    {"UnRegisterInterestGroupId", "alice", "bob", false, {}, [](W& w) { return interest(w, false); }, "RecvMsg_UnRegisterInterestGroupIdResponse", 200, Heard::Nothing, 0},
    {"GetHistoryMessageCount", "alice", "bob", false, {}, historyCount, "RecvMsg_GetHistoryMessageCountResponse", 200, Heard::Nothing, 0},
    {"GetHistoryMessage", "alice", "bob", false, {}, SEND(GetHistoryMessage, HistoryMessageRequest_t{kBob, w.asker.id(), 0, 0, 20}), "RecvMsg_GetHistoryMessageResponse", 200, Heard::Nothing, 0},
    {"GetHistoryGroupMessage", "alice", "bob", false, {}, SEND(GetHistoryGroupMessage, HistoryGroupMessageRequest_t{kNightOwls, 0, 0, 0, 20}), "RecvMsg_GetHistoryGroupMessageResponse", 200, Heard::Nothing, 0},
};

// GoogleTest builds a new fixture for each row, so each row starts its own service. That is what
// lets one row drop kNightOwls or end a friendship while other rows still count on both, in
// whatever order they run.
class ImOperationsTest : public ::testing::TestWithParam<OperationCase>
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

// The body stays this small so that rows differ only in their data; a new operation needs a new
// row and, if its record has arrays or long texts, a builder function above.
TEST_P(ImOperationsTest, IsAnsweredAndHeardByWhomItConcerns)
{
    runOperationCase(*service, GetParam());
}

// ValuesIn copies the table, and each row becomes a test of its own that can be picked by name,
// such as Operations/ImOperationsTest.IsAnsweredAndHeardByWhomItConcerns/AddFriend.
INSTANTIATE_TEST_SUITE_P(Operations, ImOperationsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             // The name becomes part of the test's name, so it must be made of
                             // letters and digits and no two rows may share one; GoogleTest stops
                             // the program over an invalid or repeated name.
                             return std::string(info.param.name);
                         });

// The stored notices of an offline user come back through the library's
// notice callbacks when it asks for them.
TEST(ImStoredNoticesTest, AVerificationRequestWaitsForItsOfflineReceiver)
{
    auto service = startService();
    {
        // Alice is not logged in during this block, so the request cannot reach her as a live
        // push. The 200 shows that the service has taken it before she logs in below; without that
        // wait, her query could come first and find nothing.
        TestUser dave = loginUser(*service, "dave", "dave-pw");
        TerminalProtocol::AddFriendVerifyRequest request;
        request.set_user_id(kDave);
        request.set_friend_id(kAlice);
        request.set_type(1);
        request.set_verify_msg("加个好友");
        ASSERT_EQ(call(*dave.access, 0x410f, request).header.status, kStatusOk);
    }
    LibraryUser alice(*service, "alice", "alice-pw");
    // The record is the one the GetHistoryMessage row uses, with 0 where that row names Bob as the
    // sender, and Alice as the receiver.
    HistoryMessageRequest_t query{0, alice.id(), 0, 0, 20};
    // A result other than 0 only shows that the library took the call; the notice itself comes
    // later through the callback awaited next.
    ASSERT_NE(alice.library().GetHistoryNotifyMessage(&query), 0);
    const auto replayed = alice.recorder().waitFor("RecvMsg_FriendVerificationRequest", -1);
    ASSERT_TRUE(replayed);
    std::uint64_t from = 0;
    // The replayed record begins with the sender's id, of which the first four bytes are compared.
    // Since from starts at zero, its other half stays zero, and on a little-endian machine the
    // copied bytes are the low half, which the mask keeps.
    std::memcpy(&from, replayed->record.data(), 4);
    EXPECT_EQ(from & 0xffffffffu, kDave);
}

} // namespace
} // namespace kora::localservice::test
