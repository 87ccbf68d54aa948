/*
 * Fills protobuf messages with small fixed values, serializes them and pairs the bytes with the
 * callback name expected for them. imVectors() gives complete frame bodies with command id and
 * kind, while groupVectors() gives just a type and a text, which groupMessage() turns into a body.
 * The builders in the vectors namespace serve both direct pushes and messages nested in history
 * answers. The tables are built afresh on each call and share no state, so a caller may change its
 * copy. Callback names must match the spelling that ImRecorder records.
 */
#pragma once

// One well-formed frame body for every instant-messaging answer and push and
// for the group message types, with the callback it reaches and where it is
// acknowledged. The dispatch tests walk this table; the fuzz target's seed
// corpus is written from it.

#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"
#include "user_management_service.pb.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kora::test {

// Names the connection on which the acknowledgement is expected, which need not be the one that
// the frame was fed to.
enum class AckOn : std::uint8_t
{
    None,
    Access,
    Transmit,
};

struct ImVector
{
    // Not a unique key: 0x410f and 0x414b appear both as answer and as push with different
    // callbacks, and 0x4232 appears twice as an answer. Look entries up by callback as well.
    std::uint16_t commandId;
    bool push;            // kind 9 (a push), else kind 2 (an answer)
    std::string callback; // the receiver operation it reaches ("" when none)
    // The serialized message without a frame header. It can contain zero bytes, so use its size
    // and not a C string length.
    std::string body;
    AckOn ack; // pushes only
};

namespace vectors {

// Callers pass mutable_result(), which creates the submessage, so the result is present in the
// body even with code 0.
inline void setResult(TerminalProtocol::Result* result, std::uint32_t code, const std::string& msg)
{
    result->set_code(code);
    result->set_msg(msg);
}

// `text` may be plain text or another serialized message, as in groupVectors(). With withType
// false the type field stays unset and `type` is ignored. The group number 5001 has nothing to do
// with the message type 5001 used in imVectors().
inline std::string groupMessage(std::uint32_t type, const std::string& text, bool withType = true)
{
    lumo_mts::DownlinkGroupMessageRequest message;
    message.set_from_user_id(4001);
    message.mutable_group_id()->set_number(5001);
    message.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    message.set_message(text);
    message.set_message_pts(1700000000);
    if (withType) {
        message.set_message_type(type);
    }
    return message.SerializeAsString();
}

// Used as the body of push 0x4142 and again as a stored message inside answer 0x4232; both have to
// reach RecvMsg_AddFriendNotify.
inline std::string addFriendNotify()
{
    TerminalProtocol::AddFriendNotify m;
    setResult(m.mutable_result(), 0, "added");
    m.set_user_id(11);
    m.set_friend_id(12);
    return m.SerializeAsString();
}

inline std::string addFriendVerifyRequest()
{
    TerminalProtocol::AddFriendVerifyRequest m;
    m.set_user_id(21);
    m.set_friend_id(22);
    m.set_type(2);
    m.set_question_type(3);
    m.set_verify_msg("hello");
    return m.SerializeAsString();
}

// The ids 31, 32 and 33 differ from each other and from those of the neighbouring builders, so a
// swapped field shows up in the recorded block.
inline std::string joinGroupVerifyRequest()
{
    TerminalProtocol::JoinGroupVerifyRequest m;
    m.set_user_id(31);
    m.set_group_id(32);
    m.set_verify_type(1);
    m.set_verify_msg("let me in");
    m.set_group_manager_id(33);
    return m.SerializeAsString();
}

// As push 0x414d this reaches RecvMsg_JoinGroupAuditNotify. RecvMsg_JoinGroupNotify is a different
// route, taken by group messages of type 1001.
inline std::string joinGroupNotify()
{
    TerminalProtocol::JoinGroupNotify m;
    setResult(m.mutable_result(), 0, "accepted");
    m.set_user_id(41);
    m.set_group_id(42);
    m.set_group_manager_id(43);
    return m.SerializeAsString();
}

} // namespace vectors

inline std::vector<ImVector> imVectors()
{
    using namespace TerminalProtocol;
    using vectors::setResult;
    std::vector<ImVector> v;
    // Answers are entered with AckOn::None here, so no answer in the table expects an
    // acknowledgement.
    auto answer = [&v](std::uint16_t id, const char* callback, const std::string& body) {
        v.push_back(ImVector{id, false, callback, body, AckOn::None});
    };
    // The acknowledgement has no default, so a new push must state where it is expected.
    auto push = [&v](std::uint16_t id, const char* callback, const std::string& body, AckOn ack) {
        v.push_back(ImVector{id, true, callback, body, ack});
    };

    {
        // Like the other list answers here, this one has one element, so the copying of elements
        // is exercised and not just the head.
        GetFriendListResponse m;
        m.set_user_id(1);
        m.set_version_id(2);
        m.add_friend_id(3);
        answer(0x4105, "RecvMsg_GetFriendIdListResponse", m.SerializeAsString());
    }
    {
        GetGroupListResponse m;
        m.set_user_id(1);
        m.add_group_item()->set_group_id(9);
        answer(0x4106, "RecvMsg_GetGroupListResponse", m.SerializeAsString());
    }
    {
        AddFriendResponse m;
        m.set_verify_type(1);
        answer(0x4107, "RecvMsg_AddFriendResponse", m.SerializeAsString());
    }
    {
        GetUserInfoResponse m;
        m.set_user_id(1);
        m.set_nick_name("nick");
        answer(0x410a, "RecvMsg_GetUserInfoResponse", m.SerializeAsString());
    }
    {
        GetFriendBasicInfoResponse m;
        m.set_user_id(1);
        m.add_friend_info()->set_user_id(5);
        answer(0x410c, "RecvMsg_GetFriendBaseInfoListResponse", m.SerializeAsString());
    }
    {
        AddFriendVerifyResponse m;
        m.set_user_id(1);
        m.set_friend_id(2);
        m.set_is_allow(1);
        // The push with the same id 0x410f carries a request and reaches
        // RecvMsg_FriendVerificationRequest, so the frame kind has to take part in the routing.
        answer(0x410f, "RecvMsg_FriendVerificationRequestResponse", m.SerializeAsString());
    }
    {
        AddBranchResponse m;
        m.set_user_id(1);
        m.set_branch_id(2);
        answer(0x4111, "RecvMsg_AddBranchResponse", m.SerializeAsString());
    }
    {
        GetBranchListResponse m;
        m.set_user_id(1);
        // The pointer refers to an item owned by m, so it must be filled before m is serialized
        // and not used after this scope.
        auto* item = m.add_list_item();
        item->set_branch_id(2);
        item->add_users()->set_user_id(3);
        answer(0x411b, "RecvMsg_GetBranchListResponse", m.SerializeAsString());
    }
    {
        JoinGroupResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        answer(0x4121, "RecvMsg_JoinGroupResponse", m.SerializeAsString());
    }
    {
        ExitGroupResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        setResult(m.mutable_result(), 0, "bye");
        answer(0x4122, "RecvMsg_QuitGroupResponse", m.SerializeAsString());
    }
    {
        GetGroupUserListResponse m;
        m.add_user_id(7);
        answer(0x4123, "RecvMsg_GetGroupMemberIDListResponse", m.SerializeAsString());
    }
    {
        CreateGroupResponse m;
        setResult(m.mutable_result(), 0, "created");
        m.set_group_id(3);
        answer(0x4126, "RecvMsg_CreateGroupReqsponse", m.SerializeAsString());
    }
    {
        DeleteGroupResponse m;
        setResult(m.mutable_result(), 0, "dropped");
        answer(0x4127, "RecvMsg_DropGroupReqsponse", m.SerializeAsString());
    }
    {
        GetGroupInfoResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        answer(0x412b, "RecvMsg_GetGroupInfoReqsponse", m.SerializeAsString());
    }
    {
        GetGroupUserCardResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        answer(0x412d, "RecvMsg_GetGroupCardReqsponse", m.SerializeAsString());
    }
    {
        GetGroupUserInfoResponse m;
        m.set_group_id(2);
        m.add_user_info()->set_user_id(3);
        answer(0x4131, "RecvMsg_GetGroupUserBaseInfoResponse", m.SerializeAsString());
    }
    {
        GetFriendVerifyInfoResponse m;
        setResult(m.mutable_result(), 0, "ok");
        answer(0x4147, "RecvMsg_GetFriendSettingResponse", m.SerializeAsString());
    }
    {
        GetGroupOptionResponse m;
        setResult(m.mutable_result(), 0, "ok");
        m.set_group_id(2);
        answer(0x4148, "RecvMsg_GetGroupOptionReqsponse", m.SerializeAsString());
    }
    {
        GetUserOnlineStateResponse m;
        m.add_user_info()->set_user_id(4);
        answer(0x4149, "RecvMsg_GetUserOnlineStateResponse", m.SerializeAsString());
    }
    {
        GetGroupManagerListResponse m;
        setResult(m.mutable_result(), 0, "ok");
        m.add_group_user_id(6);
        answer(0x414a, "RecvMsg_GetGroupManagerListReqsponse", m.SerializeAsString());
    }
    {
        JoinGroupVerifyResponse m;
        setResult(m.mutable_result(), 0, "sent");
        answer(0x414b, "RecvMsg_JoinGroupVerifyResponse", m.SerializeAsString());
    }
    {
        lumo_mts::HistoryGroupMessageResponse m;
        m.mutable_group_id()->set_number(5);
        m.mutable_group_id()->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
        // Set by hand to match the single message added below. That message keeps its own group,
        // number 5001, although the answer itself names group 5.
        m.set_count(1);
        m.add_messages()->ParseFromString(vectors::groupMessage(1, "hi"));
        answer(0x4227, "RecvMsg_GetHistoryGroupMessageResponse", m.SerializeAsString());
    }
    {
        // Nested two levels deep: for user 1, sender 2 has 3 messages of type 1.
        lumo_mts::HistoryMessageCountInfoResponse m;
        m.set_to_user_id(1);
        auto* info = m.add_message_count_infos();
        info->set_from_user_id(2);
        auto* typeCount = info->add_countinfos();
        typeCount->set_message_type(1);
        typeCount->set_count(3);
        answer(0x4231, "RecvMsg_GetHistoryMessageCountResponse", m.SerializeAsString());
    }
    {
        lumo_mts::HistoryMessageFromUserResponse m;
        m.set_to_user_id(1);
        m.add_message_types(0);
        m.set_count(1);
        auto* stored = m.add_messages();
        stored->set_from_user_id(2);
        stored->set_to_user_id(1);
        stored->set_message_pts(3);
        stored->set_message("private");
        answer(0x4232, "RecvMsg_GetHistoryMessageResponse", m.SerializeAsString());
    }
    {
        lumo_mts::HistoryMessageFromUserResponse m;
        m.set_to_user_id(1);
        // Same command as the entry before, but another callback. This one has message type 5001,
        // sender 0 and no count, and its stored message is itself a serialized AddFriendNotify, so
        // the result is a notification instead of a history list.
        m.add_message_types(5001);
        auto* stored = m.add_messages();
        stored->set_from_user_id(0);
        stored->set_to_user_id(1);
        stored->set_message_pts(3);
        stored->set_message_type(5001);
        stored->set_message(vectors::addFriendNotify());
        answer(0x4232, "RecvMsg_AddFriendNotify", m.SerializeAsString());
    }

    {
        DeleteFriendNotify m;
        m.set_user_id(1);
        m.set_friend_id(2);
        // Two command ids carry the same body to the same callback, so a change to one route has
        // to be checked against the other.
        push(0x4108, "RecvMsg_DeleteFrientNotify", m.SerializeAsString(), AckOn::Access);
        push(0x410e, "RecvMsg_DeleteFrientNotify", m.SerializeAsString(), AckOn::Access);
    }
    push(0x410f, "RecvMsg_FriendVerificationRequest", vectors::addFriendVerifyRequest(),
         AckOn::Transmit);
    {
        FriendOnlineStateNotify m;
        m.set_user_id(1);
        m.set_terminal_type(6);
        m.set_online_state(1);
        push(0x4115, "RecvMsg_FriendStateNotify", m.SerializeAsString(), AckOn::Access);
        FriendsOnlineStateNotify list;
        list.set_user_id(9);
        // Both numbers match the one state added below, which is the same message just pushed
        // alone as 0x4115.
        list.set_sum_num(1);
        list.set_cur_num(1);
        *list.add_friend_state() = m;
        push(0x4116, "RecvMsg_FriendStateList", list.SerializeAsString(), AckOn::Access);
    }
    push(0x4142, "RecvMsg_AddFriendNotify", vectors::addFriendNotify(), AckOn::Access);
    push(0x414b, "RecvMsg_JoinGroupVerifyRequest", vectors::joinGroupVerifyRequest(), AckOn::None);
    push(0x414d, "RecvMsg_JoinGroupAuditNotify", vectors::joinGroupNotify(), AckOn::None);
    {
        lumo_mts::DownlinkMessageRequest m;
        m.set_from_user_id(1);
        m.set_to_user_id(2);
        m.set_message_pts(3);
        m.set_message("hello");
        m.set_message_type(100);
        // Unlike the group messages below, a private message is expected to send no
        // acknowledgement.
        push(0x4222, "RecvMsg_RecvMessage", m.SerializeAsString(), AckOn::None);
    }
    push(0x4224, "RecvMsg_RecvGroupMsg", vectors::groupMessage(1, "chat"), AckOn::Transmit);
    push(0x4411, "RecvMsg_RecvGroupMsg", vectors::groupMessage(1, "chat"), AckOn::Transmit);
    return v;
}

// Group messages of every routed kind, each with the callback it reaches.
struct GroupVector
{
    std::uint32_t type;
    std::string text;
    std::string callback;
};

// The entries have no command id: pass type and text to groupMessage() and send the result as a
// group message push, such as 0x4224 or 0x4411.
inline std::vector<GroupVector> groupVectors()
{
    std::vector<GroupVector> v;
    // The text is empty here and for 1002, and the callback is still expected.
    v.push_back({1001, "", "RecvMsg_JoinGroupNotify"});
    v.push_back({1002, "", "RecvMsg_QuitGroupNotify"});
    {
        umsProtocol::NotifyKickoutGroupUserRequest m;
        m.set_admin_user_id(61);
        v.push_back({1003, m.SerializeAsString(), "RecvMsg_KickoutGroupMemberNotify"});
    }
    {
        umsProtocol::NotifySetGroupManagerRequest m;
        m.set_super_admin_user_id(62);
        // 0x10001 is 65537 and needs more than 16 bits; cut to 16 bits it would become 1, so a
        // lost upper half is visible.
        m.set_control_value(0x10001);
        v.push_back({1004, m.SerializeAsString(), "RecvMsg_SetGroupManagerNotify"});
    }
    {
        umsProtocol::NotifyDeleteGroupRequest m;
        m.set_super_admin_user_id(63);
        v.push_back({1005, m.SerializeAsString(), "RecvMsg_DropGroupNotify"});
    }
    {
        umsProtocol::NotifyUpdateGroupRemarkRequest m;
        m.set_admin_user_id(64);
        m.set_remark("remark");
        v.push_back({1006, m.SerializeAsString(), "RecvMsg_UpdateGroupUserRemarkNotify"});
    }
    {
        umsProtocol::NotifyUpdateGroupInfoRequest m;
        m.set_group_name("name");
        m.set_remark("remark");
        m.set_type(3);
        m.set_group_intro("intro");
        m.set_group_notice("notice");
        v.push_back({1007, m.SerializeAsString(), "RecvMsg_UpdateGroupInfoNotify"});
    }
    {
        umsProtocol::NotifyUpdateGroupOptionRequest m;
        m.set_verify_type(0x20002);
        // The largest 32-bit value; read as a signed 32-bit number it would turn into -1.
        m.set_channel_id(0xFFFFFFFFu);
        v.push_back({1008, m.SerializeAsString(), "RecvMsg_UpdateGroupSettingNotify"});
    }
    {
        umsProtocol::NotifyUpdateGroupNoticeRequest m;
        m.set_notice("notice");
        v.push_back({1009, m.SerializeAsString(), "RecvMsg_UpdateGroupNoticeNotify"});
    }
    // The text is the character 7, not a serialized message as for types 1003 to 1009.
    v.push_back({3001, "7", "RecvMsg_GroupUserStateNotify"});
    v.push_back({1, "chat text", "RecvMsg_RecvGroupMsg"});
    // This type and 2001 below are expected to reach no receiver operation, although their text is
    // not empty.
    v.push_back({16, "dropped", ""});
    v.push_back({2001, std::string("\x08\x05", 2), ""});
    return v;
}

} // namespace kora::test
