/*
 * Holds a protocol schema as plain C++ data: a list of messages, each owning a list of field rows,
 * built from nested braces when the program starts. The short constants only keep the rows
 * compact; they stand for the two enumerations, which are independent of the protobuf library's
 * own, so a comparison has to translate them. Position carries meaning at both levels, since
 * neither messages nor fields store their index. Nothing here checks the rows, so a typing error
 * shows up only when the table is compared with a descriptor.
 */
#pragma once

// The instant-messaging schema as the access server expects it, written out
// by hand: every message in declaration order (the position in the table is
// the descriptor index) and every field with its number, label and type.
// The schema tests compare the compiled descriptor with this table, so it
// must never be generated from the .proto file.

#include <vector>

namespace terminal_protocol_table {

// How often a field may occur. The values count from 0 in the order written here, while protobuf's
// own label enumeration starts at 1 and puts optional before required. Translate case by case: a
// cast would turn Required into 0, which is no protobuf label, and Optional into 1, which happens
// to be right and would hide the mistake.
enum class Label
{
    // A message lacking such a field is not initialized, and protobuf's whole parse rejects it.
    // The rule reaches into nested messages: a LoginResponse whose result has a code but no msg is
    // incomplete, although result itself is present.
    Required,
    // May be absent without making the message incomplete, yet a nested message that is present
    // must be complete itself. DeleteGroupResponse can therefore be empty, but once its result is
    // set, both code and msg are needed.
    Optional,
    // Zero or more values, so an empty list never makes a message incomplete.
    // GetUserOnlineStateRequest has nothing but a repeated user_id, and even zero bytes parse as a
    // complete message of that type.
    Repeated
};
// Just the field types this table needs. As with Label, the values are local and do not match
// protobuf's numbering, so translate them by name. A schema field of another type, such as bytes
// or an enum, needs a new enumerator here, a constant below and a new case wherever the types are
// translated.
enum class Type
{
    // Used for the user, friend and group ids. The width matters even though 32-bit and 64-bit
    // integers share the varint encoding: a reader that declares uint32 keeps only the low 32
    // bits, so an id of 4294967297 would silently arrive as 1.
    UInt64,
    // The same field name does not guarantee the same type throughout the table. group_number is
    // 32 bits wide in CreateGroupResponse but 64 in GetGroupInfoResponse, and avatar_id is a
    // string in LoginResponse but a uint32 elsewhere. Take the type from the message at hand, not
    // from a similar row.
    UInt32,
    // Appears only in GetGroupOptionResponse, for msg_mode and talk_mode; the requests that set
    // these modes declare them as UInt32. Small non-negative values encode alike in both, but a
    // negative int32 is sign-extended to a varint of ten bytes, where a uint32 needs five at most.
    Int32,
    // Appears only for has_camera in UserOnlineStateInfo; LoginRequest declares a field of that
    // name as UInt32. The values 0 and 1 encode to the same bytes either way, so exchanged bytes
    // alone would not reveal a mix-up, whereas comparing the declared types does.
    Bool,
    String,
    // Shares the length-delimited encoding with String, so the bytes alone do not tell the two
    // apart. A row of this type must also fill messageType, as the type by itself does not say
    // which message is nested.
    Message
};

// An aggregate filled by position, so the order of its members is part of how every row is
// written. A new member belongs at the end with a default value, as messageType has, so that the
// existing rows of four or five values keep their meaning. There is no place for a declared
// default, so the table says nothing about defaults.
struct FieldSpec
{
    const char* name;
    // The number sent on the wire, which is not the position in the list: FriendBasicInfo goes
    // from 2 to 5, so the row at index 2 has number 5. Numbers from 16 up need a two-byte tag. For
    // example, real_name in GetUserInfoResponse is a string with number 16, giving 16 * 8 + 2 =
    // 130, sent as 82 01.
    int number;
    Label label;
    Type type;
    // Written without a package, like MessageSpec::name, so it equals a descriptor's short name
    // and not its full name. It stays null for scalar rows; test it before building a std::string
    // from it, since that is undefined for a null pointer.
    const char* messageType = nullptr; // for Type::Message: the message name
};

// The index is implied by the place in kMessages and not stored. A message inserted after
// LogoutResponse would move GetFriendListRequest from 7 to 8 and shift all that follow, so the
// index ranges in the section comments would have to change as well.
struct MessageSpec
{
    const char* name;
    // In declaration order, which in each message here is also ascending by number. When
    // comparing, check the size as well as the rows: walking only these rows would not notice an
    // extra field in the descriptor, and walking only the descriptor could run past the end of
    // this list.
    std::vector<FieldSpec> fields;
};

// These names also exist in schema_check, where they are protobuf's own enumerators. A source file
// that uses both headers should qualify them or import one namespace only, since using directives
// for both would make a plain kReq ambiguous.
constexpr Label kReq = Label::Required;
constexpr Label kOpt = Label::Optional;
constexpr Label kRep = Label::Repeated;
constexpr Type kU64 = Type::UInt64;
constexpr Type kU32 = Type::UInt32;
constexpr Type kI32 = Type::Int32;
constexpr Type kBool = Type::Bool;
constexpr Type kStr = Type::String;
constexpr Type kMsg = Type::Message;

// clang-format off
inline const std::vector<MessageSpec> kMessages = {
    // 0-6: session
    {"Result", {{"code", 1, kReq, kU32}, {"msg", 2, kReq, kStr}}},
    {"LoginRequest", {{"login_name", 1, kReq, kStr}, {"password", 2, kReq, kStr},
                      {"online_state", 3, kReq, kU32}, {"terminal_type", 4, kReq, kU32},
                      {"mac_addr", 5, kOpt, kStr}, {"has_camera", 6, kOpt, kU32},
                      {"login_type", 7, kOpt, kU32}}},
    {"Redirect", {{"server_ip", 1, kReq, kStr}, {"server_port", 2, kReq, kU32},
                  {"app_id", 3, kOpt, kU32}}},
    {"LoginResponse", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kOpt, kU64},
                       {"lumo_number", 3, kOpt, kU64}, {"nick_name", 4, kOpt, kStr},
                       {"avatar_id", 5, kOpt, kStr}, {"avatar", 6, kOpt, kStr},
                       {"token", 7, kOpt, kStr}, {"mts_ip", 8, kOpt, kStr},
                       {"mts_port", 9, kOpt, kU32}}},
    {"KeepaliveRequest", {{"user_id", 1, kReq, kU64}}},
    {"LogoutRequest", {{"user_id", 1, kReq, kU64}, {"terminal_type", 2, kReq, kU32}}},
    {"LogoutResponse", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kOpt, kU64}}},

    // 7-13: friend list and user information
    {"GetFriendListRequest", {{"user_id", 1, kReq, kU64}, {"version_id", 2, kOpt, kU64}}},
    {"GetFriendListResponse", {{"user_id", 1, kReq, kU64}, {"version_id", 2, kOpt, kU64},
                               {"friend_id", 3, kRep, kU64}}},
    {"GetFriendBasicInfoRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kRep, kU64}}},
    {"FriendBasicInfo", {{"user_id", 1, kReq, kU64}, {"nick_name", 2, kOpt, kStr},
                         {"avatar_id", 5, kOpt, kU32}, {"avatar", 6, kOpt, kStr},
                         {"sign", 7, kOpt, kStr}, {"level", 8, kOpt, kU32}}},
    {"GetFriendBasicInfoResponse", {{"user_id", 1, kOpt, kU64},
                                    {"friend_info", 2, kRep, kMsg, "FriendBasicInfo"}}},
    {"GetUserInfoRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}},
    {"GetUserInfoResponse", {{"user_id", 1, kReq, kU64}, {"lumo_number", 2, kOpt, kU64},
                             {"user_name", 3, kOpt, kStr}, {"nick_name", 4, kOpt, kStr},
                             {"sex", 5, kOpt, kU32}, {"mobile", 6, kOpt, kStr},
                             {"birthday", 7, kOpt, kStr}, {"email", 8, kOpt, kStr},
                             {"user_grade", 9, kOpt, kU32}, {"age", 10, kOpt, kU32},
                             {"constellation", 11, kOpt, kU32}, {"sign", 12, kOpt, kStr},
                             {"like", 13, kOpt, kStr}, {"city", 14, kOpt, kStr},
                             {"personal_desc", 15, kOpt, kStr}, {"real_name", 16, kOpt, kStr},
                             {"friend_id", 17, kOpt, kU64}}},

    // 14-16: online state
    {"ChangeOnlineStateRequest", {{"user_id", 1, kReq, kU64}, {"terminal_type", 2, kReq, kU32},
                                  {"online_state", 3, kReq, kU32}}},
    {"FriendOnlineStateNotify", {{"user_id", 1, kReq, kU64}, {"terminal_type", 2, kReq, kU32},
                                 {"online_state", 3, kReq, kU32}, {"mts_ip", 4, kOpt, kStr},
                                 {"mts_port", 5, kOpt, kU32}}},
    {"FriendsOnlineStateNotify", {{"user_id", 1, kReq, kU64}, {"sum_num", 2, kReq, kU32},
                                  {"cur_num", 3, kReq, kU32},
                                  {"friend_state", 4, kRep, kMsg, "FriendOnlineStateNotify"}}},

    // 17-27: group list, creation and joining
    {"GetGroupListRequest", {{"user_id", 1, kReq, kU64}}},
    {"GroupListItem", {{"group_id", 1, kReq, kU64}, {"group_name", 2, kOpt, kStr},
                       {"remark", 3, kOpt, kStr}, {"avatar_id", 4, kOpt, kU32},
                       {"avatar", 5, kOpt, kStr}}},
    {"GetGroupListResponse", {{"user_id", 1, kReq, kU64},
                              {"group_item", 2, kRep, kMsg, "GroupListItem"}}},
    {"CreateGroupRequest", {{"user_id", 1, kReq, kU64}, {"group_name", 2, kReq, kStr},
                            {"group_type", 3, kOpt, kU32}, {"group_icon", 4, kOpt, kStr},
                            {"verify_type", 5, kOpt, kU32}, {"group_intro", 6, kOpt, kStr},
                            {"group_sign", 7, kOpt, kStr}, {"avatar_id", 8, kOpt, kU32},
                            {"sub_type", 9, kOpt, kU32}}},
    {"CreateGroupResponse", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kOpt, kU64},
                             {"group_id", 3, kOpt, kU64}, {"group_number", 4, kOpt, kU32}}},
    {"JoinGroupRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"JoinGroupResponse", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                           {"verify_type", 3, kOpt, kU32}}},
    {"JoinGroupVerifyRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                {"verify_type", 3, kOpt, kU32}, {"verify_msg", 4, kReq, kStr},
                                {"group_manager_id", 5, kOpt, kU64}}},
    {"JoinGroupVerifyResponse", {{"result", 1, kReq, kMsg, "Result"}}},
    {"JoinGroupConfirmRequest", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kReq, kU64},
                                 {"group_user_id", 3, kReq, kU64}, {"group_id", 4, kOpt, kU64}}},
    {"JoinGroupNotify", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kReq, kU64},
                         {"group_id", 3, kReq, kU64}, {"group_manager_id", 4, kOpt, kU64}}},

    // 28-36: group exit and members
    {"ExitGroupRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"ExitGroupResponse", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                           {"result", 3, kReq, kMsg, "Result"}}},
    {"GetGroupUserListRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"GetGroupUserListResponse", {{"user_id", 1, kRep, kU64}}},
    {"GetGroupUserInfoRequest", {{"group_id", 1, kReq, kU64}, {"user_id", 2, kRep, kU64}}},
    {"GroupUserInfo", {{"user_id", 1, kReq, kU64}, {"nick_name", 2, kOpt, kStr},
                       {"online_state", 3, kOpt, kU32}, {"avatar_id", 4, kOpt, kU32},
                       {"avatar", 5, kOpt, kStr}, {"role", 6, kOpt, kU32}}},
    {"GetGroupUserInfoResponse", {{"group_id", 1, kOpt, kU64},
                                  {"user_info", 2, kRep, kMsg, "GroupUserInfo"}}},
    {"SearchGroupUserListRequest", {{"group_id", 1, kReq, kU64},
                                    {"search_string", 2, kReq, kStr}}},
    {"SearchGroupUserListResponse", {{"group_id", 1, kReq, kU64},
                                     {"list_item", 2, kRep, kMsg, "GroupUserInfo"}}},

    // 37-42: adding friends
    {"AddFriendRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}},
    {"AddFriendResponse", {{"verify_type", 1, kReq, kU32}, {"question_type", 2, kOpt, kU32}}},
    {"AddFriendVerifyRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64},
                                {"type", 3, kReq, kU32}, {"question_type", 4, kOpt, kU32},
                                {"verify_msg", 5, kOpt, kStr}}},
    {"AddFriendVerifyResponse", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64},
                                 {"is_allow", 3, kReq, kU32}, {"reason", 4, kOpt, kStr}}},
    {"AddFriendConfirmRequest", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kReq, kU64},
                                 {"friend_id", 3, kReq, kU64}}},
    {"AddFriendNotify", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kReq, kU64},
                         {"friend_id", 3, kReq, kU64}}},

    // 43-87: friend management, branches, groups, profile, online state
    {"DeleteFriendRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}},
    {"DeleteFriendNotify", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}},
    {"UpdateFriendBranchRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64},
                                   {"branch_id", 3, kReq, kU64}}},
    {"AddBranchRequest", {{"user_id", 1, kReq, kU64}, {"branch_name", 2, kOpt, kStr},
                          {"branch_sort", 3, kOpt, kU32}}},
    {"AddBranchResponse", {{"user_id", 1, kReq, kU64}, {"branch_id", 2, kOpt, kU64},
                           {"branch_name", 3, kOpt, kStr}, {"branch_sort", 4, kOpt, kU32}}},
    {"DeleteBranchRequest", {{"user_id", 1, kReq, kU64}, {"branch_id", 2, kReq, kU64}}},
    {"UpdateBranchNameRequest", {{"user_id", 1, kReq, kU64}, {"branch_id", 2, kOpt, kU64},
                                 {"branch_name", 3, kOpt, kStr}, {"branch_sort", 4, kOpt, kU32}}},
    {"KickoutGroupUserRequest", {{"user_id", 1, kReq, kU64}, {"group_user_id", 2, kOpt, kU64},
                                 {"group_id", 3, kOpt, kU64}}},
    {"SetGroupManagerRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kOpt, kU64},
                                {"group_user_id", 3, kOpt, kU64},
                                {"control_value", 4, kOpt, kU32}}},
    {"UpdateFriendRemarkRequest", {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kOpt, kU64},
                                   {"remark", 3, kOpt, kStr}}},
    {"GetBranchListRequest", {{"user_id", 1, kReq, kU64}, {"version_id", 2, kOpt, kU64}}},
    {"UserIdRemarkItem", {{"user_id", 1, kReq, kU64}, {"user_remark", 2, kOpt, kStr}}},
    {"BranchListItem", {{"branch_id", 1, kReq, kU64}, {"branch_name", 2, kOpt, kStr},
                        {"branch_sort", 3, kOpt, kU32},
                        {"users", 4, kRep, kMsg, "UserIdRemarkItem"}}},
    {"GetBranchListResponse", {{"user_id", 1, kReq, kU64}, {"version_id", 2, kOpt, kU64},
                               {"list_item", 3, kRep, kMsg, "BranchListItem"}}},
    {"SetFriendOptionRequest", {{"user_id", 1, kReq, kU64}, {"verify_type", 2, kOpt, kU32},
                                {"question_type", 3, kOpt, kU32}, {"answer", 4, kOpt, kStr}}},
    {"GroupManagerVerifyRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                   {"msg", 3, kOpt, kStr}}},
    {"GroupManagerVerifyResponse", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                    {"is_allow", 3, kOpt, kU32}, {"reason", 4, kOpt, kStr}}},
    {"DeleteGroupRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kOpt, kU64}}},
    {"DeleteGroupResponse", {{"result", 3, kOpt, kMsg, "Result"}}},
    {"UpdateGroupRemarkRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                  {"group_user_id", 3, kReq, kU64}, {"remark", 4, kOpt, kStr}}},
    {"UpdateGroupInfoRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                {"group_name", 3, kOpt, kStr}, {"remark", 4, kOpt, kStr},
                                {"type", 5, kOpt, kU32}, {"group_intro", 6, kOpt, kStr},
                                {"group_notice", 7, kOpt, kStr}, {"avatar", 8, kOpt, kStr},
                                {"avatar_id", 9, kOpt, kU32}, {"sub_type", 10, kOpt, kU32}}},
    {"UpdateGroupOptionRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                  {"verify_type", 3, kOpt, kU32}, {"channel_id", 4, kOpt, kU64}}},
    {"GetGroupOptionRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"GetGroupOptionResponse", {{"result", 1, kReq, kMsg, "Result"}, {"user_id", 2, kOpt, kU64},
                                {"group_id", 3, kOpt, kU64}, {"verify_type", 4, kOpt, kU32},
                                {"channel_id", 5, kOpt, kU64}, {"msg_mode", 6, kOpt, kI32},
                                {"talk_mode", 7, kOpt, kI32}}},
    {"UpdateGroupNotice", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                           {"notice", 3, kOpt, kStr}}},
    {"GetGroupInfoRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"GetGroupInfoResponse", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                              {"group_name", 3, kOpt, kStr}, {"remark", 4, kOpt, kStr},
                              {"type", 5, kOpt, kU32}, {"group_intro", 6, kOpt, kStr},
                              {"group_notice", 7, kOpt, kStr}, {"avatar", 8, kOpt, kStr},
                              {"sub_type", 9, kOpt, kU32}, {"group_number", 10, kOpt, kU64},
                              {"avatar_id", 11, kOpt, kU32}, {"owner_id", 12, kOpt, kU64}}},
    {"UpdateGroupNoticeNotify", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                 {"notice", 3, kOpt, kStr}}},
    {"UpdateUserInfoRequest", {{"user_id", 1, kReq, kU64}, {"nick_name", 2, kOpt, kStr},
                               {"sex", 3, kOpt, kU32}, {"mobile", 4, kOpt, kStr},
                               {"birthday", 5, kOpt, kStr}, {"email", 6, kOpt, kStr},
                               {"age", 7, kOpt, kU32}, {"constellation", 8, kOpt, kU32},
                               {"sign", 9, kOpt, kStr}, {"like", 10, kOpt, kStr},
                               {"city", 11, kOpt, kStr}, {"personal_desc", 12, kOpt, kStr},
                               {"real_name", 13, kOpt, kStr}}},
    {"UpdateUserMoodRequest", {{"user_id", 1, kReq, kU64}, {"mood", 2, kOpt, kStr}}},
    {"UpdateUserNickNameRequest", {{"user_id", 1, kReq, kU64}, {"nick_name", 2, kOpt, kStr}}},
    {"UpdateAvatarRequest", {{"user_id", 1, kReq, kU64}, {"avatar_id", 2, kOpt, kU32},
                             {"avatar", 3, kOpt, kStr}}},
    {"KickUserOffline", {{"result", 1, kReq, kMsg, "Result"}, {"ip", 2, kOpt, kStr},
                         {"port", 3, kOpt, kU32}}},
    {"GetUserOnlineStateRequest", {{"user_id", 1, kRep, kU64}}},
    {"UserOnlineStateInfo", {{"user_id", 1, kReq, kU64}, {"online_state", 2, kOpt, kU32},
                             {"mts_ip", 3, kOpt, kStr}, {"mts_port", 4, kOpt, kU32},
                             {"has_camera", 6, kOpt, kBool}, {"terminal_type", 7, kOpt, kU32}}},
    {"GetUserOnlineStateResponse", {{"user_info", 1, kRep, kMsg, "UserOnlineStateInfo"}}},
    {"GetGroupUserCardRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 3, kReq, kU64}}},
    {"GetGroupUserCardResponse", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                  {"nickname", 3, kOpt, kStr}, {"tel", 4, kOpt, kStr},
                                  {"email", 5, kOpt, kStr}, {"remark", 6, kOpt, kStr}}},
    {"UpdateGroupUserCardRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                    {"nickname", 3, kOpt, kStr}, {"tel", 4, kOpt, kStr},
                                    {"email", 5, kOpt, kStr}, {"remark", 6, kOpt, kStr},
                                    {"group_user_id", 7, kOpt, kU64}}},
    {"SetGroupMsgModeRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                {"msg_mode", 3, kReq, kU32}}},
    {"SetGroupTalkModeRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64},
                                 {"talk_mode", 3, kReq, kU32}}},
    {"GetFriendVerifyInfoRequest", {{"user_id", 1, kReq, kU64}}},
    {"GetFriendVerifyInfoResponse", {{"verify_type", 1, kOpt, kU32},
                                     {"question_type", 2, kOpt, kU32}, {"answer", 3, kOpt, kStr},
                                     {"result", 4, kReq, kMsg, "Result"}}},
    {"GetGroupManagerListRequest", {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}},
    {"GetGroupManagerListResponse", {{"group_id", 1, kOpt, kU64}, {"sum_num", 2, kOpt, kU32},
                                     {"group_user_id", 3, kRep, kU64},
                                     {"result", 4, kReq, kMsg, "Result"}}},
};
// clang-format on

} // namespace terminal_protocol_table
