// Answers and pushes about groups: lists, membership, settings, cards and
// join requests (access server).

#include "dispatch/im/BlockFills.h"
#include "dispatch/im/Delivery.h"
#include "ImAnswerRecords.h"
#include "log/TraceOut.h"
#include "terminal_protocol.pb.h"
#include "util/TextCopy.h"

#include <cstdio>
#include <string>

namespace kora::dispatch::im {
namespace {

namespace tp = TerminalProtocol;
using Notify = IKoraCallBackNotify;

// The group option answer's code that means "nothing more to tell".
constexpr std::uint32_t kGroupOptionCodeOnly = 1;

// ---- Single blocks -----------------------------------------------------------

void fillJoinGroup(JoinGroupResponse_t& block, const tp::JoinGroupResponse& message)
{
    // Unlike the quit and create blocks, this one takes no result code or text. The cast keeps the
    // low 16 bits of verify_type.
    block.group_id = message.group_id();
    block.user_id = message.user_id();
    block.verify_type = static_cast<std::uint16_t>(message.verify_type());
}

// The fillers for single blocks are passed by pointer to answerWith, which is called without
// template arguments and so takes its block and message types from signatures like this one.
void fillQuitGroup(QuitGroupResponse_t& block, const tp::ExitGroupResponse& message)
{
    block.group_id = message.group_id();
    block.user_id = message.user_id();
    // result() is a protobuf submessage. If the server left it out, the getter returns the default
    // instance rather than null, so code and msg can be read without testing for it first.
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
}

// The ids and group_number are copied whatever the result code is, so a callback has to look at
// code before it relies on them.
void fillCreateGroup(CreateGroupResponse_t& block, const tp::CreateGroupResponse& message)
{
    block.user_id = message.user_id();
    block.group_id = message.group_id();
    block.group_number = message.group_number();
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
}

// Status alone is copied; no field set here names the group. GroupRouter.cpp has a function of the
// same name for the pushed notice, and the unnamed namespaces keep the two apart while the files
// are compiled as separate units.
void fillDropGroup(DropGroupResponse_t& block, const tp::DeleteGroupResponse& message)
{
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
}

// No result code is read from this answer. Protobuf getters return a field's default when the
// server left it unset, so a missing value shows as an empty text or a default number, not as an
// error.
void fillGroupInfo(GetGroupInfoResponse_t& block, const tp::GetGroupInfoResponse& message)
{
    block.user_id = message.user_id();
    block.group_id = message.group_id();
    copyText(block.group_name, message.group_name());
    copyText(block.remark, message.remark());
    block.type = message.type();
    copyText(block.group_intro, message.group_intro());
    copyText(block.group_notice, message.group_notice());
    copyText(block.avatar, message.avatar());
    block.sub_type = message.sub_type();
    block.group_number = message.group_number();
    block.avatar_id = message.avatar_id();
    block.owner_id = message.owner_id();
}

void fillGroupCard(GetGroupCardResponse_t& block, const tp::GetGroupUserCardResponse& message)
{
    block.user_id = message.user_id();
    block.group_id = message.group_id();
    copyText(block.nickname, message.nickname());
    copyText(block.tel, message.tel());
    copyText(block.email, message.email());
    copyText(block.remark, message.remark());
}

// Works in two stages: the status first, then the settings, which are skipped for code 1. Codes 0
// and 2, for example, both take the full path.
void fillGroupOption(GetGroupOptionResponse_t& block, const tp::GetGroupOptionResponse& message)
{
    block.code = message.result().code();
    copyText(block.msg, message.result().msg());
    // The test stands after msg is copied, so the text is kept for code 1 as well. The ids and
    // modes then hold whatever the block came in with and must not be read as the server's
    // settings.
    if (block.code == kGroupOptionCodeOnly) {
        return;
    }
    block.user_id = message.user_id();
    block.group_id = message.group_id();
    block.verify_type = message.verify_type();
    block.channel_id = message.channel_id();
    block.msg_mode = message.msg_mode();
    block.talk_mode = message.talk_mode();
}

void fillJoinVerifyResponse(JoinGroupVerifyResponse_t& block,
                            const tp::JoinGroupVerifyResponse& message)
{
    block.code = message.result().code();
    copyText(block.msg, message.result().msg());
}

// ---- List blocks -------------------------------------------------------------

void fillGroupListItem(GroupListItem_t& element, const tp::GroupListItem& item)
{
    // makeListBlock gets this function as its element filler, so it sees one group at a time and
    // knows neither its position nor the length of the list.
    element.group_id = item.group_id();
    copyText(element.group_name, item.group_name());
    element.avatar_id = static_cast<std::uint16_t>(item.avatar_id());
    copyText(element.avatar, item.avatar());
    copyText(element.remark, item.remark());
}

ListBlock<GroupListItem_t> groupList(const tp::GetGroupListResponse& message)
{
    // The offset passed is that of group_item, the array inside the head record, so a change to
    // that record's layout moves the elements with it.
    return makeListBlock<GetGroupListResponse_t, GroupListItem_t>(
        offsetof(GetGroupListResponse_t, group_item), message.group_item(),
        [&](GetGroupListResponse_t& head) {
            head.user_id = message.user_id();
            // Counted from the items carried: three groups give 3, an empty list gives 0. The
            // history lists in HistoryHandlers.cpp instead take the smaller of the announced and
            // the carried count.
            head.group_count = static_cast<std::uint32_t>(message.group_item_size());
        },
        &fillGroupListItem);
}

// The elements are bare 64-bit ids, so copyNumber serves where the other lists need a filler that
// goes field by field.
ListBlock<std::uint64_t> memberIdList(const tp::GetGroupUserListResponse& message)
{
    return makeListBlock<GetGroupMemberIDListResponse_t, std::uint64_t>(
        offsetof(GetGroupMemberIDListResponse_t, user_id), message.user_id(),
        [&](GetGroupMemberIDListResponse_t& head) {
            // The count is the one head field set here; the group that the ids belong to is not
            // passed on.
            head.user_count = static_cast<std::uint32_t>(message.user_id_size());
        },
        &copyNumber);
}

// Fills one member. The group id is not repeated in each element, because groupUserList puts it
// once in the head.
void fillGroupUser(GroupUserBaseInfo_t& element, const tp::GroupUserInfo& info)
{
    element.user_id = info.user_id();
    copyText(element.nick_name, info.nick_name());
    // avatar_id, online_state and role are each cast to 16 bits; values from 0 to 65535 pass
    // unchanged.
    element.avatar_id = static_cast<std::uint16_t>(info.avatar_id());
    copyText(element.avatar, info.avatar());
    element.online_state = static_cast<std::uint16_t>(info.online_state());
    element.role = static_cast<std::uint16_t>(info.role());
}

ListBlock<GroupUserBaseInfo_t> groupUserList(const tp::GetGroupUserInfoResponse& message)
{
    return makeListBlock<GetGroupUserBaseInfoResponse_t, GroupUserBaseInfo_t>(
        offsetof(GetGroupUserBaseInfoResponse_t, user_info), message.user_info(),
        [&](GetGroupUserBaseInfoResponse_t& head) {
            head.group_id = message.group_id();
            head.user_count = static_cast<std::uint32_t>(message.user_info_size());
        },
        &fillGroupUser);
}

// Each manager id is also traced on standard output.
ListBlock<std::uint64_t> managerList(const tp::GetGroupManagerListResponse& message)
{
    // Declared ahead of the list because the element lambda appends to it by reference while
    // makeListBlock walks the ids.
    std::string trace;
    ListBlock<std::uint64_t> list = makeListBlock<GetGroupManagerListResponse_t, std::uint64_t>(
        offsetof(GetGroupManagerListResponse_t, group_user_id), message.group_user_id(),
        [&](GetGroupManagerListResponse_t& head) {
            head.manager_count = static_cast<std::uint32_t>(message.group_user_id_size());
        },
        [&trace](std::uint64_t& element, std::uint64_t id) {
            element = id;
            // No separator is added, so ids 12 and 34 build the single string "manager
            // id:12manager id:34".
            trace += "manager id:" + std::to_string(id);
        });
    // Has to follow makeListBlock, since that call is what fills the trace. An answer without
    // managers passes an empty string.
    kora::detail::traceOut(trace);
    return list;
}

// ---- Handlers ----------------------------------------------------------------

int HandleGetGroupListResponse(const Context& context, const char* frame)
{
    // List answers go through deliverAnswer, which is told the message type and given a builder
    // that returns a ListBlock. Answers with one fixed block use answerWith and a filler instead.
    return deliverAnswer<tp::GetGroupListResponse>(
        context, frame, &Notify::RecvMsg_GetGroupListResponse, &groupList);
}

int HandleJoinGroupResponse(const Context& context, const char* frame)
{
    // A new single-block answer needs three parts kept in step: a filler, a handler like this one
    // that pairs it with its callback, and a row in kGroupHandlersRows.
    return answerWith(context, frame, &Notify::RecvMsg_JoinGroupResponse, &fillJoinGroup);
}

int HandleQuitGroupResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_QuitGroupResponse, &fillQuitGroup);
}

int HandleGetGroupMemberIDListResponse(const Context& context, const char* frame)
{
    return deliverAnswer<tp::GetGroupUserListResponse>(
        context, frame, &Notify::RecvMsg_GetGroupMemberIDListResponse, &memberIdList);
}

int HandleCreateGroupReqsponse(const Context& context, const char* frame)
{
    // The callback is a member of IKoraCallBackNotify, so its spelling has to stay as that
    // interface declares it; the handler's name merely follows it.
    return answerWith(context, frame, &Notify::RecvMsg_CreateGroupReqsponse, &fillCreateGroup);
}

int HandleDropGroupReqsponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_DropGroupReqsponse, &fillDropGroup);
}

int HandleGetGroupInfoReqsponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_GetGroupInfoReqsponse, &fillGroupInfo);
}

int HandleGetGroupCardReqsponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_GetGroupCardReqsponse, &fillGroupCard);
}

int HandleGetGroupUserBaseInfoResponse(const Context& context, const char* frame)
{
    return deliverAnswer<tp::GetGroupUserInfoResponse>(
        context, frame, &Notify::RecvMsg_GetGroupUserBaseInfoResponse, &groupUserList);
}

int HandleGetGroupOptionReqsponse(const Context& context, const char* frame)
{
    // The filler returns void, so its early exit for code 1 is not reported to answerWith.
    return answerWith(context, frame, &Notify::RecvMsg_GetGroupOptionReqsponse, &fillGroupOption);
}

int HandleGetGroupManagerListReqsponse(const Context& context, const char* frame)
{
    return deliverAnswer<tp::GetGroupManagerListResponse>(
        context, frame, &Notify::RecvMsg_GetGroupManagerListReqsponse, &managerList);
}

int HandleJoinGroupVerifyResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_JoinGroupVerifyResponse,
                      &fillJoinVerifyResponse);
}

int HandleKickoutGroupMemberResponse(const Context& context, const char* frame)
{
    // No filler is passed, so this file copies nothing from the reply and leaves the callback's
    // data to answerStatusOnly. The handlers below work the same way, down to
    // HandleJoinGroupConfirmReqsponse.
    return answerStatusOnly(context, frame, &Notify::RecvMsg_KickoutGroupMemberResponse);
}

int HandleSetGroupManagerResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_SetGroupManagerResponse);
}

int HandleUpdateGroupUserRemarkReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateGroupUserRemarkReqsponse);
}

int HandleUpdateGroupNoticeReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateGroupNoticeReqsponse);
}

int HandleUpdateGroupInfoReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateGroupInfoReqsponse);
}

int HandleUpdateGroupCardReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateGroupCardReqsponse);
}

int HandleUpdateGroupSettingReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateGroupSettingReqsponse);
}

int HandleSetGroupMsgModeResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_SetGroupMsgModeResponse);
}

int HandleSetGroupTalkModeResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_SetGroupTalkModeResponse);
}

int HandleJoinGroupConfirmReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_JoinGroupConfirmReqsponse);
}

// Join requests (for a group's manager) and their outcomes are not
// acknowledged.
int HandleJoinGroupVerifyRequest(const Context& context, const char* frame)
{
    // ReplayJoinGroupVerifyRequest in HistoryHandlers.cpp uses the same filler and callback for
    // stored messages of type 5002, so a change to either affects live pushes and replayed history
    // alike.
    return pushWith(context, frame, &Notify::RecvMsg_JoinGroupVerifyRequest, Ack::None,
                    &fillJoinGroupVerifyRequest);
}

int HandleJoinGroupAuditNotify(const Context& context, const char* frame)
{
    // Paired in the same way with ReplayJoinGroupNotify, which replays stored type 5004 through
    // this callback.
    return pushWith(context, frame, &Notify::RecvMsg_JoinGroupAuditNotify, Ack::None,
                    &fillJoinGroupAuditNotify);
}

// The handlers have internal linkage and are named nowhere else in the file, so one without a row
// here is not reached. The table kind matters as well as the number: 0x414b is listed as an answer
// for HandleJoinGroupVerifyResponse and as a push for HandleJoinGroupVerifyRequest. The order in
// which such objects are initialised across source files is not fixed by the language, so other
// static initialisers must not count on these rows.
const Registration kGroupHandlersRows{
    {Table::Answer, 0x4106, &HandleGetGroupListResponse},
    {Table::Answer, 0x4121, &HandleJoinGroupResponse},
    {Table::Answer, 0x4122, &HandleQuitGroupResponse},
    {Table::Answer, 0x4123, &HandleGetGroupMemberIDListResponse},
    {Table::Answer, 0x4124, &HandleKickoutGroupMemberResponse},
    {Table::Answer, 0x4125, &HandleSetGroupManagerResponse},
    {Table::Answer, 0x4126, &HandleCreateGroupReqsponse},
    {Table::Answer, 0x4127, &HandleDropGroupReqsponse},
    {Table::Answer, 0x4128, &HandleUpdateGroupUserRemarkReqsponse},
    {Table::Answer, 0x4129, &HandleUpdateGroupNoticeReqsponse},
    {Table::Answer, 0x412b, &HandleGetGroupInfoReqsponse},
    {Table::Answer, 0x412c, &HandleUpdateGroupInfoReqsponse},
    {Table::Answer, 0x412d, &HandleGetGroupCardReqsponse},
    {Table::Answer, 0x412e, &HandleUpdateGroupCardReqsponse},
    {Table::Answer, 0x412f, &HandleUpdateGroupSettingReqsponse},
    {Table::Answer, 0x4131, &HandleGetGroupUserBaseInfoResponse},
    {Table::Answer, 0x4144, &HandleSetGroupMsgModeResponse},
    {Table::Answer, 0x4145, &HandleSetGroupTalkModeResponse},
    {Table::Answer, 0x4148, &HandleGetGroupOptionReqsponse},
    {Table::Answer, 0x414a, &HandleGetGroupManagerListReqsponse},
    {Table::Answer, 0x414b, &HandleJoinGroupVerifyResponse},
    {Table::Answer, 0x414c, &HandleJoinGroupConfirmReqsponse},
    {Table::Push, 0x414b, &HandleJoinGroupVerifyRequest},
    {Table::Push, 0x414d, &HandleJoinGroupAuditNotify},
};

} // namespace
} // namespace kora::dispatch::im
