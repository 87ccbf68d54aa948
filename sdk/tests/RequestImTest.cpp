// What the instant-messaging request operations send for a record: the
// message fields filled from each record field, the access connection and
// the command id of each, texts cut at their array, lists in array order.

#include "RequestCheck.h"
#include "requests/ImRequestOps.h"

#include <cstddef>
#include <limits>

namespace {

using namespace request_check;
using namespace kora::detail;

// Largest unsigned 64-bit value, 18446744073709551615. GetFriendIdList and GetUserInfo put it in
// an id field, so a number that passed through a signed, 32-bit or floating type on its way to the
// message would no longer print with these digits.
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// Friends, branches and the user's own profile.
std::vector<RequestCase> friendCases()
{
    // A row holds the test name, a lambda that fills a record and hands it to an operation, the
    // expected connection, the expected command id and the expected message text. The text lists
    // fields in the message's order, which need not be the order in which the lambda sets them.
    // Records start zeroed by their braces, so a field left alone has a known value: 0 for a
    // number and '' for a text.
    return {
        {"GetFriendIdList",
         [] {
             GetFriendIdListRequest_t r{};
             r.user_id = 5;
             r.version_id = kMax64;
             return outcomeOf(kGetFriendIdList, r);
         },
         kAccess, 0x4105, "user_id: 5 version_id: 18446744073709551615"},
        {"GetFriendBaseInfoList_ThreeIdsInOrder",
         [] {
             // The argument is room beyond the declared record, which already holds one id. Three
             // ids therefore need two more, 2 * 8 = 16 bytes.
             VarRecord<GetFriendBaseInfoListRequest_t> v(2 * sizeof(std::uint64_t));
             v.record().user_id = 5;
             // The count decides how many ids are read, so it has to match the number stored by
             // the loop below. A larger one would reach past the room reserved above.
             v.record().friend_count = 3;
             // Neither rising nor falling, so sorting the ids in either direction would change the
             // expected text.
             const std::uint64_t ids[] = {9, 7, 8};
             for (std::size_t i = 0; i < 3; ++i) {
                 // The ids go in by the array's byte offset plus an index. Writing friend_id[i]
                 // would leave the declared array as soon as i reached 1, even though the room for
                 // it exists.
                 v.put(offsetof(GetFriendBaseInfoListRequest_t, friend_id), i, ids[i]);
             }
             return outcomeOf(kGetFriendBaseInfoList, v.get());
         },
         kAccess, 0x410c, "user_id: 5 friend_id: 9 friend_id: 7 friend_id: 8"},
        {"GetFriendBaseInfoList_NoIds",
         [] {
             // friend_count stays 0 from the braces, so a plain record is enough. The message then
             // carries the user alone, and the repeated field is absent rather than sent as a
             // zero.
             GetFriendBaseInfoListRequest_t r{};
             r.user_id = 5;
             r.friend_id[0] = 77; // beyond the count: not read
             return outcomeOf(kGetFriendBaseInfoList, r);
         },
         kAccess, 0x410c, "user_id: 5"},
        {"AddFriend",
         [] {
             AddFriendRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             return outcomeOf(kAddFriend, r);
         },
         kAccess, 0x4107, "user_id: 5 friend_id: 6"},
        {"FriendVerification_TextOf63Bytes",
         [] {
             FriendVerificationRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             // All 32 bits set. The expected 4294967295 shows that the value is carried as
             // unsigned; a signed reading would print -1.
             r.type = 0xFFFFFFFF;
             r.question_type = 2;
             // The longest text that still has its terminator: 63 characters and the closing zero
             // fill the 64-byte array. Together with the next case it covers both sides of that
             // limit.
             setText(r.verify_msg, std::string(63, 'v'));
             return outcomeOf(kFriendVerification, r);
         },
         kAccess, 0x410f,
         "user_id: 5 friend_id: 6 type: 4294967295 question_type: 2 verify_msg: '" +
             std::string(63, 'v') + "'"},
        {"FriendVerification_FullArrayStopsAtItsEnd",
         [] {
             // Puts known bytes behind the record. A char array has no alignment needs, so `after`
             // starts exactly where the record ends, and a read that runs off the record meets
             // these bytes instead of whatever the stack holds.
             struct
             {
                 FriendVerificationRequest_t r;
                 char after[8];
             } buffer{};
             buffer.r.user_id = 5;
             buffer.r.friend_id = 6;
             // Fills the array to its last byte and leaves no terminator. The reader must stop by
             // the array's size, which gives the 64 letters expected below; searching for a zero
             // would carry on past the array.
             fillFull(buffer.r.verify_msg, 'v');
             // A non-zero filler, so that these bytes would not end an over-long read by chance.
             // Any 'X' in the sent text would make it differ from the expected one.
             std::memset(buffer.after, 'X', sizeof buffer.after);
             return outcomeOf(kFriendVerification, buffer.r);
         },
         kAccess, 0x410f,
         "user_id: 5 friend_id: 6 type: 0 question_type: 0 verify_msg: '" + std::string(64, 'v') +
             "'"},
        {"DeleteFrient",
         [] {
             DeleteFrientRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             return outcomeOf(kDeleteFrient, r);
         },
         kAccess, 0x4108, "user_id: 5 friend_id: 6"},
        {"AddFriendConfirm_NestedResultWithEmptyText",
         [] {
             // The flat code and msg of the record become a nested result that comes first in the
             // message. msg is left empty here and must still appear as '', so the nested part has
             // the same two fields with or without a text.
             AddFriendConfirmRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             // The largest 16-bit value; sign extension from sixteen bits would turn it into -1 or
             // 4294967295.
             r.code = 65535;
             return outcomeOf(kAddFriendConfirm, r);
         },
         kAccess, 0x4143, "result { code: 65535 msg: '' } user_id: 5 friend_id: 6"},
        {"AddFriendConfirm_Text",
         [] {
             AddFriendConfirmRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             r.code = 1;
             // Text outside ASCII takes several bytes for one character in UTF-8. It has to arrive
             // unchanged, without conversion or loss of the high bytes.
             setText(r.msg, "好的");
             return outcomeOf(kAddFriendConfirm, r);
         },
         kAccess, 0x4143, "result { code: 1 msg: '好的' } user_id: 5 friend_id: 6"},
        {"ChangeBranch",
         [] {
             ChangeBranchRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             r.branch_id = 7;
             return outcomeOf(kChangeBranch, r);
         },
         kAccess, 0x4109, "user_id: 5 friend_id: 6 branch_id: 7"},
        {"GetUserInfo",
         [] {
             GetUserInfoRequest_t r{};
             r.user_id = 5;
             r.friend_id = kMax64;
             return outcomeOf(kGetUserInfo, r);
         },
         kAccess, 0x410a, "user_id: 5 friend_id: 18446744073709551615"},
        {"UpdateFriendRemark",
         [] {
             UpdateFriendRemarkRequest_t r{};
             r.user_id = 5;
             r.friend_id = 6;
             setText(r.remark, "old friend");
             return outcomeOf(kUpdateFriendRemark, r);
         },
         kAccess, 0x410b, "user_id: 5 friend_id: 6 remark: 'old friend'"},
        {"SetFriendSetting_SixteenBitWidenedWithoutSign",
         [] {
             SetFriendSettingRequest_t r{};
             r.user_id = 5;
             // All sixteen bits are set. Widened as unsigned the value stays 65535; widened
             // through a signed type it would become 4294967295 in a 32-bit field.
             r.verify_type = 65535;
             r.question_type = 3;
             setText(r.answer, "blue");
             return outcomeOf(kSetFriendSetting, r);
         },
         kAccess, 0x4146, "user_id: 5 verify_type: 65535 question_type: 3 answer: 'blue'"},
        {"GetFriendSetting",
         [] {
             GetFriendSettingRequest_t r{};
             r.user_id = 5;
             return outcomeOf(kGetFriendSetting, r);
         },
         kAccess, 0x4147, "user_id: 5"},
        {"GetUserOnlineState_TwoIds",
         [] {
             // Two ids need room for one more than the record declares, here 8 bytes.
             VarRecord<GetUserOnlineStateRequest_t> v(sizeof(std::uint64_t));
             v.record().user_count = 2;
             // Spelled as a 64-bit value to match the array's element type. A bare 11 would be an
             // int, which is usually half as wide.
             v.put(offsetof(GetUserOnlineStateRequest_t, user_id), 0, std::uint64_t{11});
             v.put(offsetof(GetUserOnlineStateRequest_t, user_id), 1, std::uint64_t{12});
             return outcomeOf(kGetUserOnlineState, v.get());
         },
         kAccess, 0x4149, "user_id: 11 user_id: 12"},
        {"GetUserOnlineState_CountZeroSendsEmptyBody",
         [] {
             // user_count is 0, so the 11 below must not be sent. This message has no other field,
             // which leaves the body empty, yet the request still goes out under its command id.
             GetUserOnlineStateRequest_t r{};
             r.user_id[0] = 11;
             return outcomeOf(kGetUserOnlineState, r);
         },
         kAccess, 0x4149, ""},
        {"GetUserOnlineState_NegativeCountSendsEmptyBody",
         [] {
             GetUserOnlineStateRequest_t r{};
             // The count is signed. Used as an unsigned loop limit, -1 would become a huge number
             // and the read would run far past the record; the expected result is the same empty
             // body as for 0.
             r.user_count = -1;
             r.user_id[0] = 11;
             return outcomeOf(kGetUserOnlineState, r);
         },
         kAccess, 0x4149, ""},
        {"AddBranch",
         [] {
             AddBranchRequest_t r{};
             r.user_id = 5;
             setText(r.branch_name, "family");
             r.branch_sort = 65535;
             return outcomeOf(kAddBranch, r);
         },
         kAccess, 0x4111, "user_id: 5 branch_name: 'family' branch_sort: 65535"},
        {"DeleteBranch",
         [] {
             DeleteBranchRequest_t r{};
             r.user_id = 5;
             r.branch_id = 8;
             return outcomeOf(kDeleteBranch, r);
         },
         kAccess, 0x4112, "user_id: 5 branch_id: 8"},
        {"UpdateBranchName_ThirtyTwoBitSort",
         [] {
             UpdateBranchNameRequest_t r{};
             r.user_id = 5;
             r.branch_id = 8;
             setText(r.branch_name, "work");
             // Too large for sixteen bits: cut to that width it would arrive as 70000 - 65536 =
             // 4464. AddBranch above goes up to 65535 for the field of the same name.
             r.branch_sort = 70000;
             return outcomeOf(kUpdateBranchName, r);
         },
         kAccess, 0x4113, "user_id: 5 branch_id: 8 branch_name: 'work' branch_sort: 70000"},
        {"GetBranchList",
         [] {
             GetBranchListRequest_t r{};
             r.user_id = 5;
             r.version_id = 3;
             return outcomeOf(kGetBranchList, r);
         },
         kAccess, 0x411b, "user_id: 5 version_id: 3"},
        {"UpdateOnlineState_TerminalTypeUnchanged",
         [] {
             UpdateOnlineStateRequest_t r{};
             r.user_id = 5;
             // The highest 32-bit value has to pass as it is, without being mapped to a known
             // terminal type or turned negative.
             r.terminal_type = 0xFFFFFFFF;
             r.online_state = 2;
             return outcomeOf(kUpdateOnlineState, r);
         },
         kAccess, 0x4114, "user_id: 5 terminal_type: 4294967295 online_state: 2"},
        {"UpdateUserInfo_EmptyAndZeroFieldsStillSent",
         [] {
             // Only the user is set, and the other twelve fields still appear, as '' or 0. A
             // caller that means to change one field therefore sends blanks for the rest, so
             // fields cannot be left out by leaving them empty.
             UpdateUserInfo_t r{};
             r.user_id = 5;
             return outcomeOf(kUpdateUserInfo, r);
         },
         kAccess, 0x4117,
         "user_id: 5 nick_name: '' sex: 0 mobile: '' birthday: '' email: '' age: 0 "
         "constellation: 0 sign: '' like: '' city: '' personal_desc: '' real_name: ''"},
        {"UpdateUserInfo_EachFieldToItsNumber",
         [] {
             // Sets the fields in a different order from the message and gives them values that
             // differ from one another. If two fields of the same type were swapped, for example
             // sign and city, the expected text would no longer match.
             UpdateUserInfo_t r{};
             r.user_id = 5;
             setText(r.email, "e@x");
             setText(r.nick_name, "nick");
             setText(r.sign, "sign");
             r.sex = 1;
             r.constellation = 12;
             r.age = 30;
             setText(r.birthday, "1990-01-01");
             setText(r.city, "city");
             setText(r.mobile, "123");
             // Fills the array without a terminator, so the text must end at the array's 500
             // bytes. The real_name after it in the message has to come out whole.
             fillFull(r.personal_desc, 'p');
             setText(r.like, "music");
             setText(r.real_name, "name");
             return outcomeOf(kUpdateUserInfo, r);
         },
         kAccess, 0x4117,
         "user_id: 5 nick_name: 'nick' sex: 1 mobile: '123' birthday: '1990-01-01' "
         "email: 'e@x' age: 30 constellation: 12 sign: 'sign' like: 'music' city: 'city' "
         "personal_desc: '" +
             std::string(500, 'p') + "' real_name: 'name'"},
        {"UpdateUserMood",
         [] {
             UpdateUserMoodRequest_t r{};
             r.user_id = 5;
             setText(r.mood, "happy");
             return outcomeOf(kUpdateUserMood, r);
         },
         kAccess, 0x4118, "user_id: 5 mood: 'happy'"},
        {"UpdateUserNickname",
         [] {
             UpdateUserNickNameRequest_t r{};
             r.user_id = 5;
             setText(r.nick_name, "nick");
             return outcomeOf(kUpdateUserNickname, r);
         },
         kAccess, 0x4119, "user_id: 5 nick_name: 'nick'"},
        {"UpdateUserAvatar",
         [] {
             UpdateAvatarRequest_t r{};
             r.user_id = 5;
             r.avatar_id = 4;
             setText(r.avatar, "http://a/b.png");
             return outcomeOf(kUpdateUserAvatar, r);
         },
         kAccess, 0x411a, "user_id: 5 avatar_id: 4 avatar: 'http://a/b.png'"},
    };
}

// Groups: plain 64-bit group numbers, several records with the group first.
std::vector<RequestCase> groupCases()
{
    // Rows have the same form as in friendCases. Where a record has both, the group is 100 and the
    // user 5, so an exchange of the two numbers shows in the expected text.
    return {
        {"GetGroupList",
         [] {
             GetGroupListRequest_t r{};
             r.user_id = 5;
             return outcomeOf(kGetGroupList, r);
         },
         kAccess, 0x4106, "user_id: 5"},
        {"JoinGroup",
         [] {
             // The message names the user before the group. Copying by position from a record that
             // starts with the group would give user_id: 100 group_id: 5, which the expected text
             // rules out.
             JoinGroupRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             return outcomeOf(kJoinGroup, r);
         },
         kAccess, 0x4121, "user_id: 5 group_id: 100"},
        {"QuitGroup",
         [] {
             QuitGroupRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             return outcomeOf(kQuitGroup, r);
         },
         kAccess, 0x4122, "user_id: 5 group_id: 100"},
        {"GetGroupMemberIDList",
         [] {
             GetGroupMemberIDListRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             return outcomeOf(kGetGroupMemberIDList, r);
         },
         kAccess, 0x4123, "user_id: 5 group_id: 100"},
        {"GetGroupUserBaseInfo_RepeatedIdKept",
         [] {
             VarRecord<GetGroupUserBaseInfoRequest_t> v(2 * sizeof(std::uint64_t));
             v.record().group_id = 100;
             v.record().count = 3;
             // The repeated 7 and the unsorted order are both deliberate. Removing duplicates
             // would leave two ids and sorting would give 5 7 7; the message must hold 7 5 7.
             const std::uint64_t ids[] = {7, 5, 7};
             for (std::size_t i = 0; i < 3; ++i) {
                 v.put(offsetof(GetGroupUserBaseInfoRequest_t, user_ids), i, ids[i]);
             }
             return outcomeOf(kGetGroupUserBaseInfo, v.get());
         },
         kAccess, 0x4131, "group_id: 100 user_id: 7 user_id: 5 user_id: 7"},
        {"GetGroupUserBaseInfo_NoIds",
         [] {
             // count is 0, so the 9 stored below is not read. Unlike GetUserOnlineState with no
             // ids, the body is not empty, because the group number is still sent.
             GetGroupUserBaseInfoRequest_t r{};
             r.group_id = 100;
             r.user_ids[0] = 9;
             return outcomeOf(kGetGroupUserBaseInfo, r);
         },
         kAccess, 0x4131, "group_id: 100"},
        {"KickoutGroupMember",
         [] {
             // Here the member comes before the group in the message, while SetGroupManager below
             // has the group before the member. The two look alike but cannot share one field
             // order.
             KickoutGroupMemberInfo_t r{};
             r.group_id = 100;
             r.group_user_id = 6;
             r.user_id = 5;
             return outcomeOf(kKickoutGroupMember, r);
         },
         kAccess, 0x4124, "user_id: 5 group_user_id: 6 group_id: 100"},
        {"SetGroupManager",
         [] {
             SetGroupManagerInfo_t r{};
             r.group_id = 100;
             r.group_user_id = 6;
             r.user_id = 5;
             r.control_value = 65535;
             return outcomeOf(kSetGroupManager, r);
         },
         kAccess, 0x4125, "user_id: 5 group_id: 100 group_user_id: 6 control_value: 65535"},
        {"CreateGroup_EmptyIconPresentAndNoSign",
         [] {
             // No icon is set, and the message still carries group_icon as ''. Nothing resembling
             // a sign field is expected in the text.
             CreateGroupRequest_t r{};
             r.user_id = 5;
             setText(r.group_name, "fans");
             r.group_type = 2;
             setText(r.group_intro, "intro");
             r.verify_type = 1;
             r.avatar_id = 3;
             r.sub_type = 4;
             return outcomeOf(kCreateGroup, r);
         },
         kAccess, 0x4126,
         "user_id: 5 group_name: 'fans' group_type: 2 group_icon: '' verify_type: 1 "
         "group_intro: 'intro' avatar_id: 3 sub_type: 4"},
        {"DropGroup",
         [] {
             DropGroupRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             return outcomeOf(kDropGroup, r);
         },
         kAccess, 0x4127, "user_id: 5 group_id: 100"},
        {"UpdateGroupUserRemark",
         [] {
             UpdateGroupUserRemarkInfo_t r{};
             r.user_id = 5;
             r.group_user_id = 6;
             r.group_id = 100;
             setText(r.remark, "mate");
             return outcomeOf(kUpdateGroupUserRemark, r);
         },
         kAccess, 0x4128, "user_id: 5 group_id: 100 group_user_id: 6 remark: 'mate'"},
        {"UpdateGroupInfo_EmptyTextsPresent",
         [] {
             // Numbers are set and texts are left empty. The five texts must still be present as
             // '', and sub_type comes after avatar_id although it is set before it here.
             UpdateGroupInfo_t r{};
             r.user_id = 5;
             r.group_id = 100;
             r.type = 1;
             r.sub_type = 2;
             r.avatar_id = 3;
             return outcomeOf(kUpdateGroupInfo, r);
         },
         kAccess, 0x412c,
         "user_id: 5 group_id: 100 group_name: '' remark: '' type: 1 group_intro: '' "
         "group_notice: '' avatar: '' avatar_id: 3 sub_type: 2"},
        {"UpdateGroupSetting_ExtraValueNeverSent",
         [] {
             UpdateGroupSettingRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             r.verify_type = 2;
             // A non-zero value, so that it would be visible if it were sent. It must appear
             // nowhere in the message.
             r.extra_value = 4242;
             return outcomeOf(kUpdateGroupSetting, r);
         },
         kAccess, 0x412f, "user_id: 5 group_id: 100 verify_type: 2"},
        {"GetGroupInfo",
         [] {
             GetGroupInfoRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             return outcomeOf(kGetGroupInfo, r);
         },
         kAccess, 0x412b, "user_id: 5 group_id: 100"},
        {"UpdateGroupNotice",
         [] {
             UpdateGroupNotice_t r{};
             r.user_id = 5;
             r.group_id = 100;
             setText(r.notice, "meeting at 8");
             return outcomeOf(kUpdateGroupNotice, r);
         },
         kAccess, 0x4129, "user_id: 5 group_id: 100 notice: 'meeting at 8'"},
        {"GetGroupCard_GroupIsFieldThree",
         [] {
             GetGroupCardRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             return outcomeOf(kGetGroupCard, r);
         },
         kAccess, 0x412d, "user_id: 5 group_id: 100"},
        {"UpdateGroupCard_NoMemberField",
         [] {
             UpdateGroupCardRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             // One different letter for each of the four texts, so that an exchange such as tel
             // with email is seen.
             setText(r.nickname, "n");
             setText(r.tel, "t");
             setText(r.email, "e");
             setText(r.remark, "r");
             return outcomeOf(kUpdateGroupCard, r);
         },
         kAccess, 0x412e, "user_id: 5 group_id: 100 nickname: 'n' tel: 't' email: 'e' remark: 'r'"},
        {"SetGroupMsgMode",
         [] {
             SetGroupMsgModeRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             r.msg_mode = 2;
             return outcomeOf(kSetGroupMsgMode, r);
         },
         kAccess, 0x4144, "user_id: 5 group_id: 100 msg_mode: 2"},
        {"SetGroupMsgMode_LongerRecordSendsTheSame",
         [] {
             // Another record type goes through the same operation. Its additional extra_value is
             // set to 99 and must leave no mark: the expected text and command id equal those of
             // the case above.
             SetGroupMsgRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             r.msg_mode = 2;
             r.extra_value = 99;
             return outcomeOf(kSetGroupMsgMode, r);
         },
         kAccess, 0x4144, "user_id: 5 group_id: 100 msg_mode: 2"},
        {"SetGroupTalkMode",
         [] {
             SetGroupTalkModeRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             r.talk_mode = 1;
             return outcomeOf(kSetGroupTalkMode, r);
         },
         kAccess, 0x4145, "user_id: 5 group_id: 100 talk_mode: 1"},
        {"GetGroupOption",
         [] {
             GetGroupOptionRequest_t r{};
             r.user_id = 5;
             r.group_id = 100;
             return outcomeOf(kGetGroupOption, r);
         },
         kAccess, 0x4148, "user_id: 5 group_id: 100"},
        {"GetGroupManagerList",
         [] {
             GetGroupManagerListRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             return outcomeOf(kGetGroupManagerList, r);
         },
         kAccess, 0x414a, "user_id: 5 group_id: 100"},
        {"JoinGroupVerify",
         [] {
             JoinGroupVerifyRequest_t r{};
             r.group_id = 100;
             r.user_id = 5;
             r.verify_type = 1;
             setText(r.verify_msg, "let me in");
             r.group_manager_id = 6;
             return outcomeOf(kJoinGroupVerify, r);
         },
         kAccess, 0x414b,
         "user_id: 5 group_id: 100 verify_type: 1 verify_msg: 'let me in' group_manager_id: 6"},
        {"JoinGroupConfirm_NestedResult",
         [] {
             JoinGroupConfirmRequest_t r{};
             // The code goes into the nested result as an unsigned 32-bit number, so it prints as
             // 4294967295 and not -1. With no text set, msg is still present as ''.
             r.result_code = 0xFFFFFFFF;
             r.user_id = 5;
             r.group_user_id = 6;
             r.group_id = 100;
             return outcomeOf(kJoinGroupConfirm, r);
         },
         kAccess, 0x414c,
         "result { code: 4294967295 msg: '' } user_id: 5 group_user_id: 6 group_id: 100"},
    };
}

// An empty fixture that only carries the parameter type. Having one for friends and one for groups
// lets GoogleTest filter and report the two lists separately.
class FriendRequests : public ::testing::TestWithParam<RequestCase>
{
};

// GoogleTest runs this body once for each row of friendCases, and a failing row does not stop the
// others.
TEST_P(FriendRequests, SendsTheRecordAsItsMessage)
{
    checkCase(GetParam());
}

// ValuesIn copies the rows, so the temporary vector may go away afterwards. caseName supplies the
// last part of the test name, which GoogleTest requires to be unique within the suite and made of
// letters, digits and underscores; a new row needs a name that keeps to this.
INSTANTIATE_TEST_SUITE_P(Im, FriendRequests, ::testing::ValuesIn(friendCases()), caseName);

class GroupRequests : public ::testing::TestWithParam<RequestCase>
{
};

// The same check as for friends, on the rows of groupCases. The test may reuse its name because
// the fixture differs.
TEST_P(GroupRequests, SendsTheRecordAsItsMessage)
{
    checkCase(GetParam());
}

// The prefix Im is used twice without a clash, since the fixture's name is also part of the full
// test name.
INSTANTIATE_TEST_SUITE_P(Im, GroupRequests, ::testing::ValuesIn(groupCases()), caseName);

} // namespace
