// Instant-messaging groups. Group ids here are plain 64-bit numbers; every
// value is sent as the record holds it: these operations refuse nothing.

#include "requests/ImRequestOps.h"
#include "requests/RequestFields.h"

#include <cstddef>

namespace kora::detail {
namespace {

namespace tp = TerminalProtocol;

// The many requests that name only a user and a group.
template <class Record, class Message> bool fillUserAndGroup(const Record& r, Message& m)
{
    // Any record with user_id and group_id fits any message with the two matching setters, so the
    // template cannot tell a quit from a join. The types and the command id given in each
    // operation below make that difference.
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    return true;
}

// The group list is asked for by user alone. The template above does not fit, because it would
// need a group_id in both types.
bool fillGetGroupList(const GetGroupListRequest_t& r, tp::GetGroupListRequest& m)
{
    m.set_user_id(r.user_id);
    return true;
}

// The asking user is not sent; the user_id entries of this message are the members whose
// information is wanted.
bool fillGetGroupUserBaseInfo(const GetGroupUserBaseInfoRequest_t& r,
                              tp::GetGroupUserInfoRequest& m)
{
    m.set_group_id(r.group_id);
    // The caller's block must hold count ids from the offset of user_ids on. With a count of 0 the
    // message names the group and no member, and is still accepted here.
    for (std::uint32_t i = 0; i < r.count; ++i) {
        m.add_user_id(trailingElement<std::uint64_t>(
            r, offsetof(GetGroupUserBaseInfoRequest_t, user_ids), i));
    }
    return true;
}

// user_id and group_user_id are two different roles in one message. Both are plain integers, so
// swapping them would compile and send the wrong member.
bool fillKickoutGroupMember(const KickoutGroupMemberInfo_t& r, tp::KickoutGroupUserRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_group_user_id(r.group_user_id);
    return true;
}

bool fillSetGroupManager(const SetGroupManagerInfo_t& r, tp::SetGroupManagerRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_group_user_id(r.group_user_id);
    // One command serves every control_value, which is passed on unchecked; the caller decides
    // what is done to the member through this number.
    m.set_control_value(r.control_value);
    return true;
}

// No group id is sent, unlike in the other group changes here. The two text and id forms of the
// picture, group_icon and avatar_id, are both sent as they stand.
bool fillCreateGroup(const CreateGroupRequest_t& r, tp::CreateGroupRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_name(fixedText(r.group_name));
    m.set_group_type(r.group_type);
    m.set_group_icon(fixedText(r.group_icon));
    m.set_group_intro(fixedText(r.group_intro));
    m.set_verify_type(r.verify_type);
    m.set_sub_type(r.sub_type);
    m.set_avatar_id(r.avatar_id);
    return true;
}

// The remark concerns one member of the group, so group_user_id is needed besides the user and the
// group.
bool fillUpdateGroupUserRemark(const UpdateGroupUserRemarkInfo_t& r,
                               tp::UpdateGroupRemarkRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_remark(fixedText(r.remark));
    m.set_group_user_id(r.group_user_id);
    return true;
}

// Every field is written whether or not it changed. A caller who only wants a new group name must
// fill the record with the current intro, remark, notice, avatar and types first, or those fields
// go out with whatever the record holds.
bool fillUpdateGroupInfo(const UpdateGroupInfo_t& r, tp::UpdateGroupInfoRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_type(r.type);
    m.set_group_intro(fixedText(r.group_intro));
    m.set_remark(fixedText(r.remark));
    m.set_group_name(fixedText(r.group_name));
    // The notice can also be sent alone through fillUpdateGroupNotice, which spares the caller the
    // other fields of this record.
    m.set_group_notice(fixedText(r.group_notice));
    m.set_avatar(fixedText(r.avatar));
    m.set_sub_type(r.sub_type);
    m.set_avatar_id(r.avatar_id);
    return true;
}

// Of the settings in the record only verify_type reaches the message, so a value put in
// extra_value has no effect on what is sent.
bool fillUpdateGroupSetting(const UpdateGroupSettingRequest_t& r, tp::UpdateGroupOptionRequest& m)
{
    // extra_value stays in the record: the message's channel_id is not its place.
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_verify_type(r.verify_type);
    return true;
}

bool fillUpdateGroupNotice(const UpdateGroupNotice_t& r, tp::UpdateGroupNotice& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_notice(fixedText(r.notice));
    return true;
}

// The four texts of the card are sent as a set, so an untouched one must be copied into the record
// beforehand. No member id is included: the card is named by user_id and group_id.
bool fillUpdateGroupCard(const UpdateGroupCardRequest_t& r, tp::UpdateGroupUserCardRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_nickname(fixedText(r.nickname));
    m.set_email(fixedText(r.email));
    m.set_remark(fixedText(r.remark));
    m.set_tel(fixedText(r.tel));
    return true;
}

// Message mode and talk mode look alike but are separate records, messages and commands; setting
// one sends nothing about the other.
bool fillSetGroupMsgMode(const SetGroupMsgModeRequest_t& r, tp::SetGroupMsgModeRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_msg_mode(r.msg_mode);
    return true;
}

bool fillSetGroupTalkMode(const SetGroupTalkModeRequest_t& r, tp::SetGroupTalkModeRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_talk_mode(r.talk_mode);
    return true;
}

// The manager's id is sent beside the user's own, and both must come from the caller since nothing
// here looks up who manages the group.
bool fillJoinGroupVerify(const JoinGroupVerifyRequest_t& r, tp::JoinGroupVerifyRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_verify_type(r.verify_type);
    m.set_group_manager_id(r.group_manager_id);
    m.set_verify_msg(fixedText(r.verify_msg));
    return true;
}

// The counterpart of fillAddFriendConfirm for groups: the verdict again travels as a nested
// Result, here taken from result_code and result_msg.
bool fillJoinGroupConfirm(const JoinGroupConfirmRequest_t& r, tp::JoinGroupConfirmRequest& m)
{
    m.set_user_id(r.user_id);
    m.set_group_id(r.group_id);
    m.set_group_user_id(r.group_user_id);
    // The submessage counts as present from this call on, so even a result_code of 0 is sent
    // inside a Result. It is owned by m.
    tp::Result* result = m.mutable_result();
    result->set_code(r.result_code);
    result->set_msg(fixedText(r.result_msg));
    return true;
}

} // namespace

// These objects are usable from other files through the extern declarations in ImRequestOps.h;
// without a declaration there a const object would stay local to this file.
const RequestOp<GetGroupListRequest_t, tp::GetGroupListRequest> kGetGroupList{kAccess, 0x4106,
                                                                              &fillGetGroupList};
// The template arguments are written out to select one instance of the shared function, and they
// must repeat the record and message of the operation, or the pointer type does not match.
const RequestOp<JoinGroupRequest_t, tp::JoinGroupRequest> kJoinGroup{
    kAccess, 0x4121, &fillUserAndGroup<JoinGroupRequest_t, tp::JoinGroupRequest>};
const RequestOp<QuitGroupRequest_t, tp::ExitGroupRequest> kQuitGroup{
    kAccess, 0x4122, &fillUserAndGroup<QuitGroupRequest_t, tp::ExitGroupRequest>};
const RequestOp<GetGroupMemberIDListRequest_t, tp::GetGroupUserListRequest> kGetGroupMemberIDList{
    kAccess, 0x4123, &fillUserAndGroup<GetGroupMemberIDListRequest_t, tp::GetGroupUserListRequest>};
// The id 0x4131 lies outside the run of its neighbours 0x4123 and 0x4124, so ids must be taken
// from the protocol and not counted on from the previous entry.
const RequestOp<GetGroupUserBaseInfoRequest_t, tp::GetGroupUserInfoRequest> kGetGroupUserBaseInfo{
    kAccess, 0x4131, &fillGetGroupUserBaseInfo};
const RequestOp<KickoutGroupMemberInfo_t, tp::KickoutGroupUserRequest> kKickoutGroupMember{
    kAccess, 0x4124, &fillKickoutGroupMember};
const RequestOp<SetGroupManagerInfo_t, tp::SetGroupManagerRequest> kSetGroupManager{
    kAccess, 0x4125, &fillSetGroupManager};
const RequestOp<CreateGroupRequest_t, tp::CreateGroupRequest> kCreateGroup{kAccess, 0x4126,
                                                                           &fillCreateGroup};
// Differs from kQuitGroup only in its types and in 0x4127 instead of 0x4122, while the filled
// fields are the same. A mixed-up id would therefore not show in the payload.
const RequestOp<DropGroupRequest_t, tp::DeleteGroupRequest> kDropGroup{
    kAccess, 0x4127, &fillUserAndGroup<DropGroupRequest_t, tp::DeleteGroupRequest>};
const RequestOp<UpdateGroupUserRemarkInfo_t, tp::UpdateGroupRemarkRequest> kUpdateGroupUserRemark{
    kAccess, 0x4128, &fillUpdateGroupUserRemark};
const RequestOp<UpdateGroupInfo_t, tp::UpdateGroupInfoRequest> kUpdateGroupInfo{
    kAccess, 0x412c, &fillUpdateGroupInfo};
const RequestOp<UpdateGroupSettingRequest_t, tp::UpdateGroupOptionRequest> kUpdateGroupSetting{
    kAccess, 0x412f, &fillUpdateGroupSetting};
// Reading a group's information needs no more than the two ids, whereas its counterpart
// kUpdateGroupInfo has a fill function of its own.
const RequestOp<GetGroupInfoRequest_t, tp::GetGroupInfoRequest> kGetGroupInfo{
    kAccess, 0x412b, &fillUserAndGroup<GetGroupInfoRequest_t, tp::GetGroupInfoRequest>};
const RequestOp<UpdateGroupNotice_t, tp::UpdateGroupNotice> kUpdateGroupNotice{
    kAccess, 0x4129, &fillUpdateGroupNotice};
const RequestOp<GetGroupCardRequest_t, tp::GetGroupUserCardRequest> kGetGroupCard{
    kAccess, 0x412d, &fillUserAndGroup<GetGroupCardRequest_t, tp::GetGroupUserCardRequest>};
const RequestOp<UpdateGroupCardRequest_t, tp::UpdateGroupUserCardRequest> kUpdateGroupCard{
    kAccess, 0x412e, &fillUpdateGroupCard};
const RequestOp<SetGroupMsgModeRequest_t, tp::SetGroupMsgModeRequest> kSetGroupMsgMode{
    kAccess, 0x4144, &fillSetGroupMsgMode};
const RequestOp<SetGroupTalkModeRequest_t, tp::SetGroupTalkModeRequest> kSetGroupTalkMode{
    kAccess, 0x4145, &fillSetGroupTalkMode};
const RequestOp<GetGroupOptionRequest_t, tp::GetGroupOptionRequest> kGetGroupOption{
    kAccess, 0x4148, &fillUserAndGroup<GetGroupOptionRequest_t, tp::GetGroupOptionRequest>};
const RequestOp<GetGroupManagerListRequest_t, tp::GetGroupManagerListRequest> kGetGroupManagerList{
    kAccess, 0x414a,
    &fillUserAndGroup<GetGroupManagerListRequest_t, tp::GetGroupManagerListRequest>};
const RequestOp<JoinGroupVerifyRequest_t, tp::JoinGroupVerifyRequest> kJoinGroupVerify{
    kAccess, 0x414b, &fillJoinGroupVerify};
// Shares no command id with any other friend or group operation; keep it so when adding one.
const RequestOp<JoinGroupConfirmRequest_t, tp::JoinGroupConfirmRequest> kJoinGroupConfirm{
    kAccess, 0x414c, &fillJoinGroupConfirm};

} // namespace kora::detail
