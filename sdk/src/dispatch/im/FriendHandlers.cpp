// Answers and pushes about friends, friend branches, user profiles and online
// states (access server).

#include "dispatch/im/BlockFills.h"
#include "dispatch/im/Delivery.h"
#include "ImAnswerRecords.h"
#include "log/TraceOut.h"
#include "terminal_protocol.pb.h"
#include "util/TextCopy.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kora::dispatch::im {
namespace {

namespace tp = TerminalProtocol;
using Notify = IKoraCallBackNotify;

// ---- Single blocks -----------------------------------------------------------

void fillAddFriend(AddFriendResponse_t& block, const tp::AddFriendResponse& message)
{
    // Both values are narrowed to 16 bits, so anything from 65536 up would lose its upper part.
    block.verify_type = static_cast<std::uint16_t>(message.verify_type());
    block.question_type = static_cast<std::uint16_t>(message.question_type());
}

void fillVerificationResponse(FriendVerificationRequestResponse_t& block,
                              const tp::AddFriendVerifyResponse& message)
{
    block.user_id = message.user_id();
    block.friend_id = message.friend_id();
    block.is_allow = static_cast<std::uint16_t>(message.is_allow());
    copyText(block.reason, message.reason());
}

// Serves both delete pushes, 0x4108 and 0x410e, so a change here shows under either command id.
void fillDeleteNotify(DeleteFrientNotify_t& block, const tp::DeleteFriendNotify& message)
{
    block.user_id = message.user_id();
    block.friend_id = message.friend_id();
}

// Each text is cut to the size of its array, so a long description reaches the receiver shortened,
// and the block has no length beside it to tell. The three small numbers sex, constellation and
// age are narrowed to 16 bits, while the ids and the grade are assigned without a cast.
void fillUserInfo(GetUserInfoResponse_t& block, const tp::GetUserInfoResponse& message)
{
    block.user_id = message.user_id();
    block.friend_id = message.friend_id();
    block.lumo_number = message.lumo_number();
    copyText(block.user_name, message.user_name());
    copyText(block.email, message.email());
    copyText(block.nick_name, message.nick_name());
    block.user_grade = message.user_grade();
    copyText(block.sign, message.sign());
    block.sex = static_cast<std::uint16_t>(message.sex());
    block.constellation = static_cast<std::uint16_t>(message.constellation());
    block.age = static_cast<std::uint16_t>(message.age());
    copyText(block.birthday, message.birthday());
    copyText(block.city, message.city());
    copyText(block.mobile, message.mobile());
    copyText(block.personal_desc, message.personal_desc());
    copyText(block.like, message.like());
    // real_name stays empty: the profile's real name is not passed on.
}

void fillAddBranch(AddBranchResponse_t& block, const tp::AddBranchResponse& message)
{
    block.user_id = message.user_id();
    block.branch_id = message.branch_id();
    copyText(block.branch_name, message.branch_name());
    block.branch_sort = static_cast<std::uint16_t>(message.branch_sort());
}

// Used in two ways: as the filler of a whole block when one friend's state is pushed, and as the
// element filler of friendStateList, whose entries are the same message type. A field added here
// therefore turns up in both.
void fillFriendState(FriendStateNotify_t& block, const tp::FriendOnlineStateNotify& message)
{
    block.user_id = message.user_id();
    block.terminal_type = message.terminal_type();
    block.online_state = static_cast<std::uint16_t>(message.online_state());
    copyText(block.mts_ip, message.mts_ip());
    block.mts_port = message.mts_port();
}

// The outcome is taken from the result inside the body, not from the frame header's status as
// answerStatusOnly does it, so code, text and settings reach the receiver together in one block.
void fillFriendSetting(GetFriendSettingResponse_t& block,
                       const tp::GetFriendVerifyInfoResponse& message)
{
    block.code = message.result().code();
    block.verify_type = static_cast<std::uint16_t>(message.verify_type());
    block.question_type = static_cast<std::uint16_t>(message.question_type());
    copyText(block.answer, message.answer());
    copyText(block.msg, message.result().msg());
}

// ---- List blocks -------------------------------------------------------------

ListBlock<std::uint64_t> friendIdList(const tp::GetFriendListResponse& message)
{
    // The offset of friend_id marks where the head ends: setHead copies the bytes before it, and
    // the elements start right there. With 3 ids the block takes that offset, plus 3 * 8 = 24
    // bytes, plus the tail of 32.
    return makeListBlock<GetFriendIdListResponse_t, std::uint64_t>(
        offsetof(GetFriendIdListResponse_t, friend_id), message.friend_id(),
        [&](GetFriendIdListResponse_t& head) {
            head.user_id = message.user_id();
            // Taken from the same repeated field that supplies the elements, so the count agrees
            // with what follows the head.
            head.friend_count = static_cast<std::uint32_t>(message.friend_id_size());
            head.version_id = message.version_id();
        },
        &copyNumber);
}

// Called once per entry with a fresh zeroed element, which makeListBlock then copies into the list
// by its bytes. That works because the record holds its texts in place; a member that owns memory,
// such as a std::string, must not be added.
void fillFriendBaseInfo(FriendBaseInfo_t& element, const tp::FriendBasicInfo& info)
{
    element.user_id = info.user_id();
    copyText(element.nick_name, info.nick_name());
    element.avatar_id = static_cast<std::uint16_t>(info.avatar_id());
    copyText(element.avatar, info.avatar());
    copyText(element.sign, info.sign());
    element.level = info.level();
}

// The elements are whole records with their texts inside, so the budget allows far fewer of them
// than of plain ids. Once the count passes (64 MiB - head - 32) / sizeof(FriendBaseInfo_t), the
// list comes back without bytes and the handler gives 0.
ListBlock<FriendBaseInfo_t> friendBaseInfoList(const tp::GetFriendBasicInfoResponse& message)
{
    return makeListBlock<GetFriendBaseInfoListResponse_t, FriendBaseInfo_t>(
        offsetof(GetFriendBaseInfoListResponse_t, friend_info), message.friend_info(),
        [&](GetFriendBaseInfoListResponse_t& head) {
            head.user_id = message.user_id();
            head.friend_count = static_cast<std::uint32_t>(message.friend_info_size());
        },
        &fillFriendBaseInfo);
}

ListBlock<FriendStateNotify_t> friendStateList(const tp::FriendsOnlineStateNotify& message)
{
    return makeListBlock<FriendStateList_t, FriendStateNotify_t>(
        offsetof(FriendStateList_t, friend_state), message.friend_state(),
        [&](FriendStateList_t& head) {
            head.user_id = message.user_id();
            // sum_num is the server's own figure, passed on as it stands, while friend_count is
            // the number of entries in this one frame; nothing here makes the two agree.
            head.sum_num = message.sum_num();
            head.friend_count = static_cast<std::uint32_t>(message.friend_state_size());
        },
        &fillFriendState);
}

// online_state is assigned without the 16-bit cast that fillFriendState applies, so the two
// fillers cannot stand in for each other even though they share most field names.
void fillOnlineState(UserOnlineState_t& element, const tp::UserOnlineStateInfo& info)
{
    element.user_id = info.user_id();
    element.online_state = info.online_state();
    copyText(element.mts_ip, info.mts_ip());
    element.mts_port = info.mts_port();
    element.has_camera = info.has_camera();
    element.terminal_type = info.terminal_type();
}

ListBlock<UserOnlineState_t> onlineStateList(const tp::GetUserOnlineStateResponse& message)
{
    return makeListBlock<GetUserOnlineStateResponse_t, UserOnlineState_t>(
        offsetof(GetUserOnlineStateResponse_t, user_info), message.user_info(),
        [&](GetUserOnlineStateResponse_t& head) {
            // The head gets no user id, just the count; the sequence number passed beside the
            // block is what ties the list to its request.
            head.user_count = static_cast<std::uint32_t>(message.user_info_size());
        },
        &fillOnlineState);
}

// The branch list is the one list of separate arrays: the branches, and per
// branch its users. Everything is owned here and released after the call.
class BranchList
{
public:
    // Measures first and allocates afterwards, so a list over the budget costs no memory.
    // Otherwise it builds three levels: the head points at the branch array, and each branch with
    // users points at an array of its own.
    explicit BranchList(const tp::GetBranchListResponse& message)
    {
        const int branchCount = message.list_item_size();
        // Two branches with 3 and 0 users give 2 * sizeof(BranchItem_t) + 3 *
        // sizeof(BranchUser_t). Each count is widened to size_t before it is multiplied, which
        // keeps the products out of int.
        std::size_t bytes = static_cast<std::size_t>(branchCount) * sizeof(BranchItem_t);
        for (int i = 0; i < branchCount; ++i) {
            bytes +=
                static_cast<std::size_t>(message.list_item(i).users_size()) * sizeof(BranchUser_t);
        }
        // Returning here leaves m_block null; deliverAnswer then sees ok() false and gives 0
        // without a callback.
        if (bytes > kMaxRecordBytes) {
            return;
        }
        m_block = std::make_unique<GetBranchListResponse_t>();
        m_block->user_id = message.user_id();
        m_block->branch_count = static_cast<std::uint32_t>(branchCount);
        // No branches is still a good answer: the head exists, its count is 0 and its branches
        // pointer stays null.
        if (branchCount == 0) {
            return;
        }
        m_items = std::make_unique<BranchItem_t[]>(static_cast<std::size_t>(branchCount));
        // One slot per branch, made up front so that the loop can address the users by the
        // branch's own index.
        m_users.resize(static_cast<std::size_t>(branchCount));
        for (int i = 0; i < branchCount; ++i) {
            const tp::BranchListItem& source = message.list_item(i);
            BranchItem_t& item = m_items[static_cast<std::size_t>(i)];
            item.branch_id = source.branch_id();
            copyText(item.branch_name, source.branch_name());
            item.branch_sort = static_cast<std::uint16_t>(source.branch_sort());
            const int userCount = source.users_size();
            item.user_count = static_cast<std::uint32_t>(userCount);
            // A branch without users keeps a null users pointer beside its count of 0, so a reader
            // has to go by the count before following the pointer.
            if (userCount == 0) {
                continue;
            }
            auto& users = m_users[static_cast<std::size_t>(i)];
            // The array form of make_unique zero-initialises the records, so the bytes that no
            // field below writes do not carry old heap contents.
            users = std::make_unique<BranchUser_t[]>(static_cast<std::size_t>(userCount));
            for (int u = 0; u < userCount; ++u) {
                users[static_cast<std::size_t>(u)].user_id = source.users(u).user_id();
                copyText(users[static_cast<std::size_t>(u)].user_remark,
                         source.users(u).user_remark());
            }
            // The item merely borrows this address; the array belongs to m_users.
            item.users = users.get();
        }
        // Set last, when the items are complete. The raw pointers lead to heap arrays and not into
        // this object, so they would still be right if the BranchList were moved.
        m_block->branches = m_items.get();
    }

    // Together with data() this is what deliverAnswer asks of a payload, which lets this class
    // take the place of a ListBlock.
    bool ok() const { return m_block != nullptr; }
    // Gives the address of the head record alone. The branches and users hang off it by pointer,
    // so copying the head's bytes does not keep them: a receiver that wants the list after its
    // callback has to copy each level.
    const char* data() const { return reinterpret_cast<const char*>(m_block.get()); }

private:
    // Serves as the head and as the mark of success, so it must not be created before the size
    // check.
    std::unique_ptr<GetBranchListResponse_t> m_block;
    // One array for all branches in message order; null when there are none.
    std::unique_ptr<BranchItem_t[]> m_items;
    // Entry i owns the users of m_items[i] and is null when that branch has none.
    std::vector<std::unique_ptr<BranchUser_t[]>> m_users;
};

// ---- Handlers ----------------------------------------------------------------

int HandleGetFriendIdListResponse(const Context& context, const char* frame)
{
    // The message type is spelled out because deliverAnswer cannot deduce it from a builder; it
    // has to be the type that friendIdList takes.
    return deliverAnswer<tp::GetFriendListResponse>(
        context, frame, &Notify::RecvMsg_GetFriendIdListResponse, &friendIdList);
}

int HandleGetFriendBaseInfoListResponse(const Context& context, const char* frame)
{
    return deliverAnswer<tp::GetFriendBasicInfoResponse>(
        context, frame, &Notify::RecvMsg_GetFriendBaseInfoListResponse, &friendBaseInfoList);
}

int HandleAddFriendResponse(const Context& context, const char* frame)
{
    // Here the block and message types are both deduced from the filler's signature, so putting in
    // another filler also changes what the body is parsed as.
    return answerWith(context, frame, &Notify::RecvMsg_AddFriendResponse, &fillAddFriend);
}

int HandleGetUserInfoResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_GetUserInfoResponse, &fillUserInfo);
}

int HandleFriendVerificationRequestResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_FriendVerificationRequestResponse,
                      &fillVerificationResponse);
}

int HandleAddBranchResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_AddBranchResponse, &fillAddBranch);
}

int HandleGetBranchListResponse(const Context& context, const char* frame)
{
    // A lambda does the building because the address of a constructor cannot be taken.
    return deliverAnswer<tp::GetBranchListResponse>(
        context, frame, &Notify::RecvMsg_GetBranchListResponse,
        [](const tp::GetBranchListResponse& message) { return BranchList(message); });
}

int HandleGetFriendSettingResponse(const Context& context, const char* frame)
{
    return answerWith(context, frame, &Notify::RecvMsg_GetFriendSettingResponse,
                      &fillFriendSetting);
}

int HandleGetUserOnlineStateResponse(const Context& context, const char* frame)
{
    return deliverAnswer<tp::GetUserOnlineStateResponse>(
        context, frame, &Notify::RecvMsg_GetUserOnlineStateResponse, &onlineStateList);
}

// The first of the answers that tell no more than their outcome. Status 200 gives the receiver
// code 0 and "ok"; a status of 404 would give code 404 and "unknow error".
int HandleDeleteFrientResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_DeleteFrientResponse);
}

int HandleChangeBranchResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_ChangeBranchResponse);
}

int HandleUpdateFriendRemarkResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateFriendRemarkResponse);
}

int HandleDeleteBranchResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_DeleteBranchResponse);
}

int HandleUpdateBranchNameResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateBranchNameResponse);
}

int HandleUpdateOnlineStateResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateOnlineStateResponse);
}

// The odd spelling is also that of the receiver's operation, so correcting it below without
// changing the interface would not compile.
int HandleUpdateUserInfoReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateUserInfoReqsponse);
}

int HandleUpdateUserMoodReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateUserMoodReqsponse);
}

int HandleUpdateUserNicknameReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateUserNicknameReqsponse);
}

int HandleUpdateUserAvatarReqsponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_UpdateUserAvatarReqsponse);
}

int HandleAddFriendConfirmResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_AddFriendConfirmResponse);
}

// Reports just whether the change was accepted; the settings themselves come through
// HandleGetFriendSettingResponse.
int HandleSetFriendSettingResponse(const Context& context, const char* frame)
{
    return answerStatusOnly(context, frame, &Notify::RecvMsg_SetFriendSettingResponse);
}

int HandleDeleteFrientNotify(const Context& context, const char* frame)
{
    return pushWith(context, frame, &Notify::RecvMsg_DeleteFrientNotify, Ack::Access,
                    &fillDeleteNotify);
}

// The same notification under the server's second command id.
int HandleDeleteFrientNotifyEx(const Context& context, const char* frame)
{
    // With the same operation and filler as above, the receiver cannot tell which id the push came
    // under. The acknowledgement still carries the push's own id, since it is built from the
    // frame's header.
    return pushWith(context, frame, &Notify::RecvMsg_DeleteFrientNotify, Ack::Access,
                    &fillDeleteNotify);
}

// Traced (standard output or the library's log): the ids and the type, then
// the block's bytes.
void traceFriendRequest(const FriendVerificationRequest_t& block)
{
    // Enough for the longest line: 26 fixed characters, two ids of up to 20 digits, a type of up
    // to 10 and the closing zero make 77.
    char head[96];
    // The casts make the arguments match %llu and %u whatever integer types the block declares.
    std::snprintf(head, sizeof head, " from_id%llu friend_id:%llu type:%u\n",
                  static_cast<unsigned long long>(block.user_id),
                  static_cast<unsigned long long>(block.friend_id),
                  static_cast<unsigned>(block.type));
    std::string text = head;
    // Unsigned bytes matter for the hex output: a signed char of 0x80 would widen to ffffff80, and
    // the buffer below would keep only "ff" of it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    // Covers the entire block, the unused ends of its text arrays and any padding included, so the
    // output has two digits per byte of sizeof and does not shrink with a short text.
    for (std::size_t i = 0; i < sizeof block; ++i) {
        // Two digits and the closing zero; the 02 in the format keeps a byte of 0x0a as "0a", so
        // the digits stay aligned to bytes.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    text += "\nend sdk log\n";
    kora::detail::traceOut(text);
}

// A friend request is acknowledged on the message-transfer connection.
int HandleFriendVerificationRequest(const Context& context, const char* frame)
{
    // Calls deliverPush directly because pushWith has no parameter for a trace; the builder
    // repeats what pushWith would do with the filler.
    return deliverPush<tp::AddFriendVerifyRequest>(
        context, frame, &Notify::RecvMsg_FriendVerificationRequest, Ack::Transmit,
        [](const tp::AddFriendVerifyRequest& message) {
            SingleBlock<FriendVerificationRequest_t> payload;
            fillFriendVerificationRequest(payload.block, message);
            return payload;
        },
        [](const SingleBlock<FriendVerificationRequest_t>& payload) {
            // Runs after the acknowledgement and before the callback, on the very block that the
            // receiver is about to get. A body that does not parse leaves no trace.
            traceFriendRequest(payload.block);
        });
}

int HandleFriendStateNotify(const Context& context, const char* frame)
{
    return pushWith(context, frame, &Notify::RecvMsg_FriendStateNotify, Ack::Access,
                    &fillFriendState);
}

// Although it carries a list, this is a push: the receiver gets the block alone, with no sequence
// number, and the frame is acknowledged once for all its entries. A list over the budget is not
// acknowledged.
int HandleFriendStateList(const Context& context, const char* frame)
{
    return deliverPush<tp::FriendsOnlineStateNotify>(
        context, frame, &Notify::RecvMsg_FriendStateList, Ack::Access, &friendStateList);
}

// The filler is the shared one from BlockFills, so a change to the block made for this push
// reaches its replay as well.
int HandleAddFriendNotify(const Context& context, const char* frame)
{
    return pushWith(context, frame, &Notify::RecvMsg_AddFriendNotify, Ack::Access,
                    &fillAddFriendNotify);
}

// The table is part of the key: 0x4108 and 0x410f each stand under Answer and under Push with
// different handlers, so a row in the wrong table would parse the body as another message. The
// handlers have internal linkage, which makes their row here the way they are reached from
// outside; a new handler needs one too.
const Registration kFriendHandlersRows{
    {Table::Answer, 0x4105, &HandleGetFriendIdListResponse},
    {Table::Answer, 0x4107, &HandleAddFriendResponse},
    {Table::Answer, 0x4108, &HandleDeleteFrientResponse},
    {Table::Answer, 0x4109, &HandleChangeBranchResponse},
    {Table::Answer, 0x410a, &HandleGetUserInfoResponse},
    {Table::Answer, 0x410b, &HandleUpdateFriendRemarkResponse},
    {Table::Answer, 0x410c, &HandleGetFriendBaseInfoListResponse},
    {Table::Answer, 0x410f, &HandleFriendVerificationRequestResponse},
    {Table::Answer, 0x4111, &HandleAddBranchResponse},
    {Table::Answer, 0x4112, &HandleDeleteBranchResponse},
    {Table::Answer, 0x4113, &HandleUpdateBranchNameResponse},
    {Table::Answer, 0x4114, &HandleUpdateOnlineStateResponse},
    {Table::Answer, 0x4117, &HandleUpdateUserInfoReqsponse},
    {Table::Answer, 0x4118, &HandleUpdateUserMoodReqsponse},
    {Table::Answer, 0x4119, &HandleUpdateUserNicknameReqsponse},
    {Table::Answer, 0x411a, &HandleUpdateUserAvatarReqsponse},
    {Table::Answer, 0x411b, &HandleGetBranchListResponse},
    {Table::Answer, 0x4143, &HandleAddFriendConfirmResponse},
    {Table::Answer, 0x4146, &HandleSetFriendSettingResponse},
    {Table::Answer, 0x4147, &HandleGetFriendSettingResponse},
    {Table::Answer, 0x4149, &HandleGetUserOnlineStateResponse},
    {Table::Push, 0x4108, &HandleDeleteFrientNotify},
    {Table::Push, 0x410e, &HandleDeleteFrientNotifyEx},
    {Table::Push, 0x410f, &HandleFriendVerificationRequest},
    {Table::Push, 0x4115, &HandleFriendStateNotify},
    {Table::Push, 0x4116, &HandleFriendStateList},
    {Table::Push, 0x4142, &HandleAddFriendNotify},
};

} // namespace
} // namespace kora::dispatch::im
