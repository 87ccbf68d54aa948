// Friends, friend branches and the user's own profile. Every value is sent
// as the record holds it: these operations refuse nothing.

#include "requests/ImRequestOps.h"
#include "requests/RequestFields.h"

#include <cstddef>

namespace kora::detail {
namespace {

namespace tp = TerminalProtocol;

// The message arrives empty from buildRequest, and true tells it that nothing was refused. Since
// every fill function here returns true, a request can stop before the transport only on a null
// record or an unset required field.
bool fillGetFriendIdList(const GetFriendIdListRequest_t& r, tp::GetFriendListRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_version_id(r.version_id);
    return true;
}

// The ids follow the fixed part of the record, so the caller must supply a block that really holds
// friend_count of them from the offset of friend_id on. A count of 0 is not refused: the message
// then goes on with an empty id list.
bool fillGetFriendBaseInfoList(const GetFriendBaseInfoListRequest_t& r,
                               tp::GetFriendBasicInfoRequest& m)
{
    m.set_user_id(r.user_id);
    for (std::uint32_t i = 0; i < r.friend_count; ++i) {
        // The offset is that of the first id and i counts elements, not bytes. Ids are appended in
        // record order and duplicates are kept, so a count of 3 gives three friend_id entries.
        m.add_friend_id(trailingElement<std::uint64_t>(
            r, offsetof(GetFriendBaseInfoListRequest_t, friend_id), i));
    }
    return true;
}

// Only the two ids travel here; the text and the question type of a friend request go through
// fillFriendVerification, which is a separate command.
bool fillAddFriend(const AddFriendRequest_t& r, tp::AddFriendRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    return true;
}

bool fillFriendVerification(const FriendVerificationRequest_t& r, tp::AddFriendVerifyRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    // type and question_type are independent values in the record; neither is derived from or
    // checked against the other.
    m.set_type(r.type);
    m.set_question_type(r.question_type);
    m.set_verify_msg(fixedText(r.verify_msg));
    return true;
}

bool fillDeleteFrient(const DeleteFrientRequest_t& r, tp::DeleteFriendRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    return true;
}

// The answer to a friend request is a nested Result, not flat fields, so code and msg have to be
// written through the submessage.
bool fillAddFriendConfirm(const AddFriendConfirmRequest_t& r, tp::AddFriendConfirmRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    // mutable_result creates the submessage and marks it present, so a Result goes out even when
    // code is 0 and the text is empty. The pointer belongs to m and must not be freed or kept
    // beyond it.
    tp::Result* result = m.mutable_result();
    result->set_code(r.code);
    result->set_msg(fixedText(r.msg));
    return true;
}

// Only the destination branch is named; the branch the friend is leaving is not part of the
// request.
bool fillChangeBranch(const ChangeBranchRequest_t& r, tp::UpdateFriendBranchRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    m.set_branch_id(r.branch_id);
    return true;
}

// A zero friend_id is not replaced by user_id, so the caller has to fill both ids whichever
// profile is wanted.
bool fillGetUserInfo(const GetUserInfoRequest_t& r, tp::GetUserInfoRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    return true;
}

bool fillUpdateFriendRemark(const UpdateFriendRemarkRequest_t& r, tp::UpdateFriendRemarkRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_friend_id(r.friend_id);
    m.set_remark(fixedText(r.remark));
    return true;
}

// There is no friend_id because the setting is sent for user_id alone. All three values go
// together, so a caller changing one must also put the wanted values of the other two in the
// record.
bool fillSetFriendSetting(const SetFriendSettingRequest_t& r, tp::SetFriendOptionRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_verify_type(r.verify_type);
    m.set_question_type(r.question_type);
    m.set_answer(fixedText(r.answer));
    return true;
}

bool fillGetFriendSetting(const GetFriendSettingRequest_t& r, tp::GetFriendVerifyInfoRequest& m)
{
    m.set_user_id(r.user_id);
    return true;
}

// The message carries no separate id for the asking user: user_id is here the list of users being
// asked about.
bool fillGetUserOnlineState(const GetUserOnlineStateRequest_t& r, tp::GetUserOnlineStateRequest& m)
{
    // The count is signed, unlike friend_count above. Zero or a negative value, such as -1, runs
    // no iteration and leaves an empty list, which also means that i is never negative when it is
    // cast to size_t.
    for (std::int32_t i = 0; i < r.user_count; ++i) {
        m.add_user_id(trailingElement<std::uint64_t>(
            r, offsetof(GetUserOnlineStateRequest_t, user_id), static_cast<std::size_t>(i)));
    }
    return true;
}

bool fillAddBranch(const AddBranchRequest_t& r, tp::AddBranchRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_branch_name(fixedText(r.branch_name));
    m.set_branch_sort(r.branch_sort);
    return true;
}

bool fillDeleteBranch(const DeleteBranchRequest_t& r, tp::DeleteBranchRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_branch_id(r.branch_id);
    return true;
}

// The sort value is sent along with the name, so a plain rename must still carry the branch's
// current branch_sort; a record left at 0 would send 0 as the new position.
bool fillUpdateBranchName(const UpdateBranchNameRequest_t& r, tp::UpdateBranchNameRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_branch_id(r.branch_id);
    m.set_branch_name(fixedText(r.branch_name));
    m.set_branch_sort(r.branch_sort);
    return true;
}

bool fillGetBranchList(const GetBranchListRequest_t& r, tp::GetBranchListRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_version_id(r.version_id);
    return true;
}

bool fillUpdateOnlineState(const UpdateOnlineStateRequest_t& r, tp::ChangeOnlineStateRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_terminal_type(r.terminal_type);
    m.set_online_state(r.online_state);
    return true;
}

// Every profile field is set without a condition, and the record has no way here to mark one as
// unchanged. To alter only the city, for instance, the caller must also fill in the other values
// as they should stand.
bool fillUpdateUserInfo(const UpdateUserInfo_t& r, tp::UpdateUserInfoRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_email(fixedText(r.email));
    m.set_nick_name(fixedText(r.nick_name));
    m.set_sign(fixedText(r.sign));
    m.set_sex(r.sex);
    m.set_constellation(r.constellation);
    m.set_age(r.age);
    m.set_birthday(fixedText(r.birthday));
    m.set_city(fixedText(r.city));
    m.set_mobile(fixedText(r.mobile));
    m.set_personal_desc(fixedText(r.personal_desc));
    m.set_like(fixedText(r.like));
    m.set_real_name(fixedText(r.real_name));
    return true;
}

// Mood has its own command and is not among the fields that fillUpdateUserInfo sends.
bool fillUpdateUserMood(const UpdateUserMoodRequest_t& r, tp::UpdateUserMoodRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_mood(fixedText(r.mood));
    return true;
}

// Sends the nickname alone, so a caller who changes nothing else need not collect the rest of the
// profile as for fillUpdateUserInfo.
bool fillUpdateUserNickname(const UpdateUserNickNameRequest_t& r, tp::UpdateUserNickNameRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_nick_name(fixedText(r.nick_name));
    return true;
}

// The id and the text both go out as given; nothing here picks one over the other or checks that
// they agree.
bool fillUpdateUserAvatar(const UpdateAvatarRequest_t& r, tp::UpdateAvatarRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_avatar_id(r.avatar_id);
    m.set_avatar(fixedText(r.avatar));
    return true;
}

} // namespace

// A const object at namespace scope is normally private to its source file. These definitions are
// visible to other files only because ImRequestOps.h, included above, declares them extern; a new
// operation needs its declaration there too.
const RequestOp<GetFriendIdListRequest_t, tp::GetFriendListRequest> kGetFriendIdList{
    kAccess, 0x4105, &fillGetFriendIdList};
// Record and message names often differ, as here. The template arguments tie them together: a fill
// function for another pair does not compile.
const RequestOp<GetFriendBaseInfoListRequest_t, tp::GetFriendBasicInfoRequest>
    kGetFriendBaseInfoList{kAccess, 0x410c, &fillGetFriendBaseInfoList};
const RequestOp<AddFriendRequest_t, tp::AddFriendRequest> kAddFriend{kAccess, 0x4107,
                                                                     &fillAddFriend};
const RequestOp<FriendVerificationRequest_t, tp::AddFriendVerifyRequest> kFriendVerification{
    kAccess, 0x410f, &fillFriendVerification};
const RequestOp<DeleteFrientRequest_t, tp::DeleteFriendRequest> kDeleteFrient{kAccess, 0x4108,
                                                                              &fillDeleteFrient};
// Command ids follow no order that could be worked out from position, as this 0x4143 between
// 0x4108 and 0x4109 shows. The compiler cannot catch a wrong id, so check it by hand when adding
// or moving an entry.
const RequestOp<AddFriendConfirmRequest_t, tp::AddFriendConfirmRequest> kAddFriendConfirm{
    kAccess, 0x4143, &fillAddFriendConfirm};
const RequestOp<ChangeBranchRequest_t, tp::UpdateFriendBranchRequest> kChangeBranch{
    kAccess, 0x4109, &fillChangeBranch};
const RequestOp<GetUserInfoRequest_t, tp::GetUserInfoRequest> kGetUserInfo{kAccess, 0x410a,
                                                                           &fillGetUserInfo};
const RequestOp<UpdateFriendRemarkRequest_t, tp::UpdateFriendRemarkRequest> kUpdateFriendRemark{
    kAccess, 0x410b, &fillUpdateFriendRemark};
// What the record calls a setting is an option in this message and verify info in the one that
// reads it back, so search for both names when tracing the pair.
const RequestOp<SetFriendSettingRequest_t, tp::SetFriendOptionRequest> kSetFriendSetting{
    kAccess, 0x4146, &fillSetFriendSetting};
const RequestOp<GetFriendSettingRequest_t, tp::GetFriendVerifyInfoRequest> kGetFriendSetting{
    kAccess, 0x4147, &fillGetFriendSetting};
const RequestOp<GetUserOnlineStateRequest_t, tp::GetUserOnlineStateRequest> kGetUserOnlineState{
    kAccess, 0x4149, &fillGetUserOnlineState};
const RequestOp<AddBranchRequest_t, tp::AddBranchRequest> kAddBranch{kAccess, 0x4111,
                                                                     &fillAddBranch};
const RequestOp<DeleteBranchRequest_t, tp::DeleteBranchRequest> kDeleteBranch{kAccess, 0x4112,
                                                                              &fillDeleteBranch};
const RequestOp<UpdateBranchNameRequest_t, tp::UpdateBranchNameRequest> kUpdateBranchName{
    kAccess, 0x4113, &fillUpdateBranchName};
const RequestOp<GetBranchListRequest_t, tp::GetBranchListRequest> kGetBranchList{
    kAccess, 0x411b, &fillGetBranchList};
const RequestOp<UpdateOnlineStateRequest_t, tp::ChangeOnlineStateRequest> kUpdateOnlineState{
    kAccess, 0x4114, &fillUpdateOnlineState};
const RequestOp<UpdateUserInfo_t, tp::UpdateUserInfoRequest> kUpdateUserInfo{kAccess, 0x4117,
                                                                             &fillUpdateUserInfo};
const RequestOp<UpdateUserMoodRequest_t, tp::UpdateUserMoodRequest> kUpdateUserMood{
    kAccess, 0x4118, &fillUpdateUserMood};
const RequestOp<UpdateUserNickNameRequest_t, tp::UpdateUserNickNameRequest> kUpdateUserNickname{
    kAccess, 0x4119, &fillUpdateUserNickname};
// The fill functions are local to this file, so other code reaches them only through the pointer
// stored in these objects.
const RequestOp<UpdateAvatarRequest_t, tp::UpdateAvatarRequest> kUpdateUserAvatar{
    kAccess, 0x411a, &fillUpdateUserAvatar};

} // namespace kora::detail
