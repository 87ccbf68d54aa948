// The user-management schema as the generated pool holds it: file, the order
// of its 84 messages and every message's fields.

#include "SchemaCheck.h"
#include "user_management_service.pb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace schema_check;

namespace {

// Compares the descriptors that the generated protobuf code registers with tables written out by
// hand. The position of a message in the file ties the tables together: messageOrder gives the
// name at each index, firstHalf covers indexes 0 to 38 and secondHalf 39 to 83. Tests that walk
// the whole file fetch its descriptor by name and stop at once if it is null. Other tests use the
// generated classes directly, to check how an unset result reads and that this Result differs from
// the one in the terminal protocol. A message added, removed or moved in the schema therefore
// needs matching changes in several tables and counts.
const char* const kFile = "user_management_service.proto";
// The full name, package included, because this is what the type column of a message field holds.
// The map of answers further down uses names without the package instead, since Descriptor::name()
// leaves it out.
const char* const kResult = "umsProtocol.Result";

// Gives the expected message names without their package, where the position in the vector is the
// index in the file. The vector is built on the first call and later calls return the same object,
// so holding a reference to it is fine. The ranges in the group comments are these indexes: a
// message inserted in the middle shifts every later range, and also the split at 39 that the field
// tables rely on.
const std::vector<std::string>& messageOrder()
{
    static const std::vector<std::string> names = {
        // 0: outcome record
        "Result",
        // 1 to 4: authentication and quit
        "AuthUserRequest",
        "AuthUserResponse",
        "QuitUserRequest",
        "QuitUserResponse",
        // 5 to 10: friend list and user information
        "GetFriendListRequest",
        "GetFriendListResponse",
        "GetUserInfoRequest",
        "GetUserInfoResponse",
        "GetFriendInfoRequest",
        "GetFriendInfoResponse",
        // 11 to 19: groups
        "GetGroupListRequest",
        "GroupListItem",
        "GetGroupListResponse",
        "CreateGroupRequest",
        "CreateGroupResponse",
        "JoinGroupRequest",
        "JoinGroupResponse",
        "ExitGroupRequest",
        "ExitGroupResponse",
        // 20 to 24: group members
        "GetGroupUserListRequest",
        "GetGroupUserListResponse",
        "SearchGroupUserListRequest",
        "GroupUserListItem",
        "SearchGroupUserListResponse",
        // 25 to 30: friend requests and removal
        "AddFriendRequest",
        "AddFriendResponse",
        "GetFriendVerifyInfoRequest",
        "GetFriendVerifyInfoResponse",
        "DeleteFriendRequest",
        "DeleteFriendResponse",
        // 31 to 38: friend branches
        "UpdateFriendBranchRequest",
        "UpdateFriendBranchResponse",
        "AddBranchRequest",
        "AddBranchResponse",
        "DeleteBranchRequest",
        "DeleteBranchResponse",
        "UpdateBranchInfoRequest",
        "UpdateBranchInfoResponse",
        // 39 to 53: group and friend management
        "KickoutGroupUserRequest",
        "KickoutGroupUserResponse",
        "SetGroupManagerRequest",
        "SetGroupManagerResponse",
        "UpdateFriendRemarkRequest",
        "UpdateFriendRemarkResponse",
        "GetBranchListRequest",
        "BranchListItem",
        "GetBranchListResponse",
        "SetFriendOptionRequest",
        "SetFriendOptionResponse",
        "DeleteGroupRequest",
        "DeleteGroupResponse",
        "UpdateGroupRemarkRequest",
        "UpdateGroupRemarkResponse",
        // 54 to 69: group settings and user profile
        "UpdateGroupInfoRequest",
        "UpdateGroupInfoResponse",
        "UpdateGroupOptionRequest",
        "UpdateGroupOptionResponse",
        "UpdateGroupNoticeRequest",
        "UpdateGroupNoticeResponse",
        "GetGroupInfoRequest",
        "GetGroupInfoResponse",
        "UpdateUserInfoRequest",
        "UpdateUserInfoResponse",
        "UpdateUserMoodRequest",
        "UpdateUserMoodResponse",
        "UpdateUserNickNameRequest",
        "UpdateUserNickNameResponse",
        "UpdateAvatarRequest",
        "UpdateAvatarResponse",
        // 70 to 74: member and friend information
        "GetGroupUserInfoRequest",
        "GetGroupUserInfoResponse",
        "GetFriendBaseInfoRequest",
        "FriendListItem",
        "GetFriendBaseInfoResponse",
        // 75 to 83: group notifications
        "NotifyJoinGroupRequest",
        "NotifyExitGroupRequest",
        "NotifyKickoutGroupUserRequest",
        "NotifySetGroupManagerRequest",
        "NotifyDeleteGroupRequest",
        "NotifyUpdateGroupRemarkRequest",
        "NotifyUpdateGroupInfoRequest",
        "NotifyUpdateGroupOptionRequest",
        "NotifyUpdateGroupNoticeRequest",
    };
    return names;
}

// Checks what the file as a whole declares. A zero dependency count means that each message type
// used by a field is declared in this same file, so the type names in the tables below all start
// with its own package.
TEST(UserManagementSchema, FileIsRegisteredUnderItsNameWithoutImportsOrEnums)
{
    const FileDescriptor* file = generatedFile(kFile);
    // ASSERT rather than EXPECT, because each following line dereferences the pointer.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "umsProtocol");
    // The field tables depend on proto2: required labels exist only there, and has_code() on a
    // plain scalar reports whether it was set.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    // Compares addresses, not contents: the generated class and the lookup by file name must lead
    // to the very same FileDescriptor object.
    EXPECT_EQ(umsProtocol::Result::descriptor()->file(), file);
}

// Checks the number and order of the messages, which the field tests further down take for granted
// when they pick a message by index alone.
TEST(UserManagementSchema, EightyFourTopLevelMessagesInFileOrder)
{
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    const std::vector<std::string>& names = messageOrder();
    // The first count guards the table above, the second the schema. Both must hold before the
    // loop, since it runs to the count in the schema and uses the same index in names.
    ASSERT_EQ(names.size(), 84u);
    ASSERT_EQ(file->message_type_count(), 84);
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* message = file->message_type(i);
        // EXPECT lets the loop go on after a mismatch. One message inserted at index 5, for
        // example, is reported there and at the indexes after it, so the first failure shows where
        // the order diverged.
        EXPECT_EQ(message->name(), names[static_cast<size_t>(i)]) << "index " << i;
        // message_type_count() counts top-level messages only, so a nested message would not
        // change the 84 above. These two checks make sure that nothing is declared out of sight of
        // the tables.
        EXPECT_EQ(message->nested_type_count(), 0) << message->name();
        EXPECT_EQ(message->enum_type_count(), 0) << message->name();
    }
    // Registration pairs each class with the descriptor at its index.
    EXPECT_EQ(file->message_type(0), umsProtocol::Result::descriptor());
    // Indexes 38 and 39 are the two sides of the split between the field tables: the last row of
    // firstHalf and the first row of secondHalf. If this boundary moves, the sizes 39 and 45 and
    // the offset 39 in the last test must move with it.
    EXPECT_EQ(file->message_type(38), umsProtocol::UpdateBranchInfoResponse::descriptor());
    EXPECT_EQ(file->message_type(39), umsProtocol::KickoutGroupUserRequest::descriptor());
    // The last valid index, 84 - 1.
    EXPECT_EQ(file->message_type(83), umsProtocol::NotifyUpdateGroupNoticeRequest::descriptor());
}

// The answers that carry the outcome record, with the number of `result`.
TEST(UserManagementSchema, ExactlyTheResponsesCarryARequiredResult)
{
    // Keyed by message name without package, with the field number as value. The number is not the
    // same everywhere: it is 1 in many answers, but 18 in GetUserInfoResponse, where it follows 17
    // profile fields, and 4 in JoinGroupResponse. Being a map, it can be compared as a whole with
    // the one collected from the schema, whatever order the entries are written in.
    const std::map<std::string, int> answers = {
        {"AuthUserResponse", 1},
        {"QuitUserResponse", 2},
        {"GetFriendListResponse", 1},
        {"GetUserInfoResponse", 18},
        {"GetFriendInfoResponse", 18},
        {"GetGroupListResponse", 3},
        {"CreateGroupResponse", 1},
        {"JoinGroupResponse", 4},
        {"ExitGroupResponse", 1},
        {"GetGroupUserListResponse", 4},
        {"SearchGroupUserListResponse", 3},
        {"AddFriendResponse", 1},
        {"GetFriendVerifyInfoResponse", 4},
        {"DeleteFriendResponse", 1},
        {"UpdateFriendBranchResponse", 1},
        {"AddBranchResponse", 5},
        {"DeleteBranchResponse", 1},
        {"UpdateBranchInfoResponse", 1},
        {"KickoutGroupUserResponse", 1},
        {"SetGroupManagerResponse", 1},
        {"UpdateFriendRemarkResponse", 1},
        {"GetBranchListResponse", 5},
        {"SetFriendOptionResponse", 1},
        {"DeleteGroupResponse", 1},
        {"UpdateGroupRemarkResponse", 1},
        {"UpdateGroupInfoResponse", 1},
        {"UpdateGroupOptionResponse", 1},
        {"UpdateGroupNoticeResponse", 1},
        {"GetGroupInfoResponse", 8},
        {"UpdateUserInfoResponse", 1},
        {"UpdateUserMoodResponse", 1},
        {"UpdateUserNickNameResponse", 1},
        {"UpdateAvatarResponse", 1},
        {"GetGroupUserInfoResponse", 1},
        {"GetFriendBaseInfoResponse", 1},
    };
    // A map silently drops an entry whose key it already has, so a name entered twice would make
    // the size fall below 35 and fail here.
    ASSERT_EQ(answers.size(), 35u);

    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    // Filled from the schema alone, without a look at the table, so that the comparison at the end
    // can reveal both missing and surplus entries.
    std::map<std::string, int> found;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* message = file->message_type(i);
        for (int f = 0; f < message->field_count(); ++f) {
            const FieldDescriptor* field = message->field(f);
            // message_type() is null for a field that is not a message, so numbers and strings are
            // skipped here as well as fields of another message type, such as the list items. The
            // type decides, not the name; the name is checked afterwards.
            if (field->message_type() != umsProtocol::Result::descriptor())
                continue;
            // Field names are unique within a message, so this also catches a second field of type
            // Result: it could not be called "result" too.
            EXPECT_EQ(field->name(), "result") << message->name();
            EXPECT_EQ(field->label(), kReq) << message->name();
            // Holds the number from the schema, for example 2 for QuitUserResponse although its
            // result is declared first.
            found[message->name()] = field->number();
        }
        // Runs for each message, including those without a result, so that the naming rule is
        // tested in both directions.
        const std::string& name = message->name();
        // "Response" has 8 letters. The length test comes first because size() is unsigned: for
        // "Result", with 6 letters, size() - 8 would wrap round to a huge position. For
        // "AuthUserResponse", with 16 letters, the comparison starts at position 8 and matches.
        const bool isResponse =
            name.size() > 8 && name.compare(name.size() - 8, 8, "Response") == 0;
        // Fails for a message ending in "Response" that the table lacks, and also for a table
        // entry whose name has another ending. Requests, list items and Result itself must give
        // false on both sides.
        EXPECT_EQ(isResponse, answers.count(name) == 1) << name;
    }
    // Equal only if names and numbers agree in both maps. An entry in the table that the file does
    // not declare shows up here, because the loop above never meets it.
    EXPECT_EQ(found, answers);
}

// Shows how callers see an answer whose result was never set: reading works and yields defaults,
// so only the has_ methods tell a missing outcome from a real one with code 0.
TEST(UserManagementSchema, AbsentResultReadsAsTheSharedEmptyRecord)
{
    umsProtocol::GetGroupInfoResponse answer;
    EXPECT_FALSE(answer.has_result());
    // The getter returns a reference, so equal addresses prove that it hands out the shared
    // default instance and has not created a record inside the answer.
    EXPECT_EQ(&answer.result(), &umsProtocol::Result::default_instance());
    EXPECT_EQ(answer.result().code(), 0u);
    EXPECT_EQ(answer.result().msg(), "");
    // A code of 0 alone would not say whether it was set. Both fields of Result are required in
    // the schema, yet reading them while unset is no error; their defaults come back.
    EXPECT_FALSE(answer.result().has_code());

    // Asking for a mutable result creates one that the answer owns.
    answer.mutable_result()->set_code(3);
    // Calling mutable_result() is what marks the field as present, and the code set through it
    // lands in the new record. Its msg is still unset at this point.
    EXPECT_TRUE(answer.has_result());
    EXPECT_NE(&answer.result(), &umsProtocol::Result::default_instance());
    // The default instance is shared by every answer without a result. Had the 3 been written
    // there, all of them would read it as their code.
    EXPECT_EQ(umsProtocol::Result::default_instance().code(), 0u);
}

// Two schemas in the same pool each declare a message called Result. They are kept apart only by
// their package, so a lookup needs the full name, and code that uses both must not treat the two
// types as interchangeable.
TEST(UserManagementSchema, ItsResultIsNotTheTerminalProtocolsResult)
{
    const Descriptor* own = generatedMessage("umsProtocol.Result");
    ASSERT_NE(own, nullptr);
    // Ties the lookup by full name to the generated class, so that the later comparison with the
    // other descriptor also holds for the class.
    EXPECT_EQ(own, umsProtocol::Result::descriptor());
    EXPECT_EQ(own->file()->name(), kFile);

    const Descriptor* other = generatedMessage("TerminalProtocol.Result");
    ASSERT_NE(other, nullptr) << "the terminal protocol declares a Result of its own";
    EXPECT_NE(other, own);
    // Checks the origin as well: a different descriptor alone would not show which schema declares
    // it.
    EXPECT_EQ(other->file()->name(), "terminal_protocol.proto");
}

// Builds one table row and lets the tables spell the fields as a nested brace list. The vector is
// taken by value and then moved on, so a temporary list from a helper such as resultOnly() is not
// copied again here.
MessageRow row(const char* name, std::vector<FieldRow> fields)
{
    return {name, std::move(fields)};
}

// The field list for answers that carry nothing but the outcome, always under number 1. An answer
// that gains a field of its own needs a list written out in its row instead; changing this one
// would alter the expectation for every message that uses it.
std::vector<FieldRow> resultOnly()
{
    // The columns are name, number, label, type and, for message fields only, the full name of the
    // message type. Rows for numbers and strings leave the last one out.
    return {{"result", 1, kReq, kMsg, kResult}};
}

// Shared by GetUserInfoResponse and GetFriendInfoResponse, which declare the same 18 fields. If
// the schema changes only one of them, that one needs a list of its own. The result comes last
// with number 18, which must agree with the entries for both messages in the map of answers.
std::vector<FieldRow> profileFields()
{
    return {
        {"user_id", 1, kOpt, kU64},
        {"lumo_number", 2, kOpt, kU64},
        {"user_name", 3, kOpt, kStr},
        {"nick_name", 4, kOpt, kStr},
        {"sex", 5, kOpt, kU32},
        {"mobile", 6, kOpt, kStr},
        {"birthday", 7, kOpt, kStr},
        {"email", 8, kOpt, kStr},
        {"user_grade", 9, kOpt, kU32},
        {"age", 10, kOpt, kU32},
        {"constellation", 11, kOpt, kU32},
        {"sign", 12, kOpt, kStr},
        {"like", 13, kOpt, kStr},
        {"city", 14, kOpt, kStr},
        {"personal_desc", 15, kOpt, kStr},
        {"real_name", 16, kOpt, kStr},
        {"friend_id", 17, kOpt, kU64},
        {"result", 18, kReq, kMsg, kResult},
    };
}

// Expected fields of the messages with index 0 to 38, in the order of messageOrder. The row's
// position selects the message it is checked against, so a row out of place is compared with the
// wrong message. Fields stand in the order of their declaration, which need not be the order of
// their numbers.
std::vector<MessageRow> firstHalf()
{
    // Numbers and types are copied per message and follow no common pattern. JoinGroupResponse
    // goes from 2 to 4, and avatar_id is a string in AuthUserResponse but a 32-bit number in
    // GroupListItem. Take each row from the schema rather than from a similar row.
    return {
        row("umsProtocol.Result", {{"code", 1, kReq, kU32}, {"msg", 2, kReq, kStr}}),
        row("umsProtocol.AuthUserRequest", {{"login_name", 1, kReq, kStr},
                                            {"password", 2, kReq, kStr},
                                            {"terminal_type", 3, kReq, kU32},
                                            {"mac_addr", 4, kOpt, kStr},
                                            {"login_type", 5, kOpt, kU32},
                                            {"user_ip", 6, kOpt, kStr}}),
        row("umsProtocol.AuthUserResponse", {{"result", 1, kReq, kMsg, kResult},
                                             {"user_id", 2, kOpt, kU64},
                                             {"lumo_number", 3, kOpt, kU64},
                                             {"nick_name", 4, kOpt, kStr},
                                             {"avatar_id", 5, kOpt, kStr},
                                             {"avatar", 6, kOpt, kStr},
                                             {"token", 7, kOpt, kStr}}),
        row("umsProtocol.QuitUserRequest", {{"user_id", 1, kReq, kU64},
                                            {"terminal_type", 2, kReq, kU32},
                                            {"token", 3, kReq, kStr}}),
        // Declared with the result first although it has number 2.
        row("umsProtocol.QuitUserResponse",
            {{"result", 2, kReq, kMsg, kResult}, {"user_id", 1, kOpt, kU64}}),
        row("umsProtocol.GetFriendListRequest",
            {{"user_id", 1, kReq, kU64}, {"version_id", 2, kReq, kU64}}),
        row("umsProtocol.GetFriendListResponse", {{"result", 1, kReq, kMsg, kResult},
                                                  {"user_id", 2, kOpt, kU64},
                                                  {"version_id", 3, kOpt, kU64},
                                                  {"friend_id", 4, kRep, kU64}}),
        row("umsProtocol.GetUserInfoRequest", {{"user_id", 1, kReq, kU64}}),
        row("umsProtocol.GetUserInfoResponse", profileFields()),
        row("umsProtocol.GetFriendInfoRequest",
            {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}),
        row("umsProtocol.GetFriendInfoResponse", profileFields()),
        row("umsProtocol.GetGroupListRequest", {{"user_id", 1, kReq, kU64}}),
        row("umsProtocol.GroupListItem", {{"group_id", 1, kReq, kU64},
                                          {"group_name", 2, kOpt, kStr},
                                          {"remark", 3, kOpt, kStr},
                                          {"avatar_id", 4, kOpt, kU32},
                                          {"avatar", 5, kOpt, kStr}}),
        row("umsProtocol.GetGroupListResponse",
            {{"user_id", 1, kOpt, kU64},
             {"group_item", 2, kRep, kMsg, "umsProtocol.GroupListItem"},
             {"result", 3, kReq, kMsg, kResult}}),
        row("umsProtocol.CreateGroupRequest", {{"user_id", 1, kReq, kU64},
                                               {"group_name", 2, kReq, kStr},
                                               {"group_type", 3, kOpt, kU32},
                                               {"group_icon", 4, kOpt, kStr},
                                               {"verify_type", 5, kOpt, kU32},
                                               {"group_intro", 6, kOpt, kStr},
                                               {"group_sign", 7, kOpt, kStr}}),
        row("umsProtocol.CreateGroupResponse", {{"result", 1, kReq, kMsg, kResult},
                                                {"user_id", 2, kOpt, kU64},
                                                {"group_id", 3, kOpt, kU64},
                                                {"gorup_number", 4, kOpt, kU32}}),
        row("umsProtocol.JoinGroupRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}),
        row("umsProtocol.JoinGroupResponse", {{"user_id", 1, kOpt, kU64},
                                              {"group_id", 2, kOpt, kU64},
                                              {"result", 4, kReq, kMsg, kResult}}),
        row("umsProtocol.ExitGroupRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}),
        row("umsProtocol.ExitGroupResponse", resultOnly()),
        row("umsProtocol.GetGroupUserListRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}),
        row("umsProtocol.GetGroupUserListResponse", {{"group_id", 1, kOpt, kU64},
                                                     {"sum_num", 2, kOpt, kU32},
                                                     {"group_user_id", 3, kRep, kU64},
                                                     {"result", 4, kReq, kMsg, kResult}}),
        row("umsProtocol.SearchGroupUserListRequest",
            {{"group_id", 1, kReq, kU64}, {"search_string", 2, kReq, kStr}}),
        row("umsProtocol.GroupUserListItem", {{"user_id", 1, kReq, kU64},
                                              {"nick_name", 2, kOpt, kStr},
                                              {"online_state", 3, kOpt, kU32},
                                              {"avatar_id", 4, kOpt, kU32},
                                              {"avatar", 5, kOpt, kStr}}),
        row("umsProtocol.SearchGroupUserListResponse",
            {{"group_id", 1, kOpt, kU64},
             {"list_item", 2, kRep, kMsg, "umsProtocol.GroupUserListItem"},
             {"result", 3, kReq, kMsg, kResult}}),
        row("umsProtocol.AddFriendRequest",
            {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}),
        row("umsProtocol.AddFriendResponse", resultOnly()),
        row("umsProtocol.GetFriendVerifyInfoRequest", {{"user_id", 1, kReq, kU64}}),
        row("umsProtocol.GetFriendVerifyInfoResponse", {{"verify_type", 1, kOpt, kU32},
                                                        {"question_type", 2, kOpt, kU32},
                                                        {"answer", 3, kOpt, kStr},
                                                        {"result", 4, kReq, kMsg, kResult}}),
        row("umsProtocol.DeleteFriendRequest",
            {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kReq, kU64}}),
        row("umsProtocol.DeleteFriendResponse", resultOnly()),
        row("umsProtocol.UpdateFriendBranchRequest", {{"user_id", 1, kReq, kU64},
                                                      {"friend_id", 2, kReq, kU64},
                                                      {"branch_id", 3, kReq, kU32}}),
        row("umsProtocol.UpdateFriendBranchResponse", resultOnly()),
        row("umsProtocol.AddBranchRequest", {{"user_id", 1, kReq, kU64},
                                             {"branch_name", 2, kOpt, kStr},
                                             {"branch_sort", 3, kOpt, kU32}}),
        row("umsProtocol.AddBranchResponse", {{"user_id", 1, kOpt, kU64},
                                              {"branch_id", 2, kOpt, kU32},
                                              {"branch_name", 3, kOpt, kStr},
                                              {"branch_sort", 4, kOpt, kU32},
                                              {"result", 5, kReq, kMsg, kResult}}),
        row("umsProtocol.DeleteBranchRequest",
            {{"user_id", 1, kReq, kU64}, {"branch_id", 2, kReq, kU32}}),
        row("umsProtocol.DeleteBranchResponse", resultOnly()),
        row("umsProtocol.UpdateBranchInfoRequest", {{"user_id", 1, kReq, kU64},
                                                    {"branch_id", 2, kOpt, kU32},
                                                    {"branch_name", 3, kOpt, kStr},
                                                    {"branch_sort", 4, kOpt, kU32}}),
        row("umsProtocol.UpdateBranchInfoResponse", resultOnly()),
    };
}

// Expected fields of the messages with index 39 to 83, again in file order: the row at position 0
// here describes message 39. The messages for group notifications come last.
std::vector<MessageRow> secondHalf()
{
    // An empty list, as for NotifyJoinGroupRequest and NotifyExitGroupRequest, stands for a
    // message that declares no fields. Such a row must stay in the table, because leaving it out
    // would shift the rows after it to the wrong message. Gaps in the numbers occur here too:
    // GetFriendBaseInfoResponse uses 1, 2 and 4.
    return {
        row("umsProtocol.KickoutGroupUserRequest", {{"user_id", 1, kReq, kU64},
                                                    {"group_id", 2, kReq, kU64},
                                                    {"group_user_id", 3, kOpt, kU64}}),
        row("umsProtocol.KickoutGroupUserResponse", resultOnly()),
        row("umsProtocol.SetGroupManagerRequest", {{"user_id", 1, kReq, kU64},
                                                   {"group_id", 2, kOpt, kU64},
                                                   {"group_user_id", 3, kOpt, kU64},
                                                   {"control_value", 4, kOpt, kU32}}),
        row("umsProtocol.SetGroupManagerResponse", resultOnly()),
        row("umsProtocol.UpdateFriendRemarkRequest",
            {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kOpt, kU64}, {"remark", 3, kOpt, kStr}}),
        row("umsProtocol.UpdateFriendRemarkResponse", resultOnly()),
        row("umsProtocol.GetBranchListRequest", {{"user_id", 1, kReq, kU64}}),
        row("umsProtocol.BranchListItem", {{"branch_id", 1, kReq, kU32},
                                           {"branch_name", 2, kOpt, kStr},
                                           {"branch_sort", 3, kOpt, kU32}}),
        row("umsProtocol.GetBranchListResponse",
            {{"user_id", 1, kOpt, kU64},
             {"sum_num", 2, kOpt, kU32},
             {"cur_num", 3, kOpt, kU32},
             {"list_item", 4, kRep, kMsg, "umsProtocol.BranchListItem"},
             {"result", 5, kReq, kMsg, kResult}}),
        row("umsProtocol.SetFriendOptionRequest", {{"user_id", 1, kReq, kU64},
                                                   {"verify_type", 2, kOpt, kU32},
                                                   {"question_type", 3, kOpt, kU32},
                                                   {"answer", 4, kOpt, kStr}}),
        row("umsProtocol.SetFriendOptionResponse", resultOnly()),
        row("umsProtocol.DeleteGroupRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kOpt, kU64}}),
        row("umsProtocol.DeleteGroupResponse", resultOnly()),
        row("umsProtocol.UpdateGroupRemarkRequest", {{"user_id", 1, kReq, kU64},
                                                     {"group_id", 2, kReq, kU64},
                                                     {"group_user_id", 3, kReq, kU64},
                                                     {"remark", 4, kOpt, kStr}}),
        row("umsProtocol.UpdateGroupRemarkResponse", resultOnly()),
        row("umsProtocol.UpdateGroupInfoRequest", {{"user_id", 1, kReq, kU64},
                                                   {"group_id", 2, kReq, kU64},
                                                   {"group_name", 3, kOpt, kStr},
                                                   {"remark", 4, kOpt, kStr},
                                                   {"type", 5, kOpt, kU32},
                                                   {"group_intro", 6, kOpt, kStr},
                                                   {"group_notice", 7, kOpt, kStr}}),
        row("umsProtocol.UpdateGroupInfoResponse", resultOnly()),
        row("umsProtocol.UpdateGroupOptionRequest", {{"user_id", 1, kReq, kU64},
                                                     {"group_id", 2, kReq, kU64},
                                                     {"verify_type", 3, kOpt, kU32},
                                                     {"channel_id", 4, kOpt, kU32}}),
        row("umsProtocol.UpdateGroupOptionResponse", resultOnly()),
        row("umsProtocol.UpdateGroupNoticeRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}, {"notice", 3, kOpt, kStr}}),
        row("umsProtocol.UpdateGroupNoticeResponse", resultOnly()),
        row("umsProtocol.GetGroupInfoRequest",
            {{"user_id", 1, kReq, kU64}, {"group_id", 2, kReq, kU64}}),
        row("umsProtocol.GetGroupInfoResponse", {{"user_id", 1, kOpt, kU64},
                                                 {"group_id", 2, kOpt, kU64},
                                                 {"group_name", 3, kOpt, kStr},
                                                 {"remark", 4, kOpt, kStr},
                                                 {"type", 5, kOpt, kU32},
                                                 {"group_intro", 6, kOpt, kStr},
                                                 {"group_notice", 7, kOpt, kStr},
                                                 {"result", 8, kReq, kMsg, kResult}}),
        row("umsProtocol.UpdateUserInfoRequest", {{"user_id", 1, kReq, kU64},
                                                  {"nick_name", 2, kOpt, kStr},
                                                  {"sex", 3, kOpt, kU32},
                                                  {"mobile", 4, kOpt, kStr},
                                                  {"birthday", 5, kOpt, kStr},
                                                  {"email", 6, kOpt, kStr},
                                                  {"age", 7, kOpt, kU32},
                                                  {"constellation", 8, kOpt, kU32},
                                                  {"sign", 9, kOpt, kStr},
                                                  {"like", 10, kOpt, kStr},
                                                  {"city", 11, kOpt, kStr},
                                                  {"personal_desc", 12, kOpt, kStr},
                                                  {"real_name", 13, kOpt, kStr}}),
        row("umsProtocol.UpdateUserInfoResponse", resultOnly()),
        row("umsProtocol.UpdateUserMoodRequest",
            {{"user_id", 1, kReq, kU64}, {"mood", 2, kOpt, kStr}}),
        row("umsProtocol.UpdateUserMoodResponse", resultOnly()),
        row("umsProtocol.UpdateUserNickNameRequest",
            {{"user_id", 1, kReq, kU64}, {"nick_name", 2, kOpt, kStr}}),
        row("umsProtocol.UpdateUserNickNameResponse", resultOnly()),
        row("umsProtocol.UpdateAvatarRequest",
            {{"user_id", 1, kReq, kU64}, {"avatar_id", 2, kOpt, kU32}, {"avatar", 3, kOpt, kStr}}),
        row("umsProtocol.UpdateAvatarResponse", resultOnly()),
        row("umsProtocol.GetGroupUserInfoRequest",
            {{"group_id", 1, kReq, kU64}, {"user_id", 2, kRep, kU64}}),
        row("umsProtocol.GetGroupUserInfoResponse",
            {{"result", 1, kReq, kMsg, kResult},
             {"group_id", 2, kOpt, kU64},
             {"group_members", 3, kRep, kMsg, "umsProtocol.GroupUserListItem"}}),
        row("umsProtocol.GetFriendBaseInfoRequest",
            {{"user_id", 1, kReq, kU64}, {"friend_id", 2, kRep, kU64}}),
        row("umsProtocol.FriendListItem", {{"user_id", 1, kReq, kU64},
                                           {"nick_name", 2, kOpt, kStr},
                                           {"remark", 3, kOpt, kStr},
                                           {"branch_id", 4, kOpt, kU32},
                                           {"avatar_id", 5, kOpt, kU32},
                                           {"avatar", 6, kOpt, kStr},
                                           {"sign", 7, kOpt, kStr},
                                           {"level", 8, kOpt, kU32}}),
        row("umsProtocol.GetFriendBaseInfoResponse",
            {{"result", 1, kReq, kMsg, kResult},
             {"user_id", 2, kOpt, kU64},
             {"friend_item", 4, kRep, kMsg, "umsProtocol.FriendListItem"}}),
        row("umsProtocol.NotifyJoinGroupRequest", {}),
        row("umsProtocol.NotifyExitGroupRequest", {}),
        row("umsProtocol.NotifyKickoutGroupUserRequest", {{"admin_user_id", 1, kReq, kU64}}),
        row("umsProtocol.NotifySetGroupManagerRequest",
            {{"super_admin_user_id", 1, kReq, kU64}, {"control_value", 2, kReq, kU32}}),
        row("umsProtocol.NotifyDeleteGroupRequest", {{"super_admin_user_id", 1, kReq, kU64}}),
        row("umsProtocol.NotifyUpdateGroupRemarkRequest",
            {{"admin_user_id", 1, kReq, kU64}, {"remark", 2, kOpt, kStr}}),
        row("umsProtocol.NotifyUpdateGroupInfoRequest", {{"group_name", 1, kOpt, kStr},
                                                         {"remark", 2, kOpt, kStr},
                                                         {"type", 3, kOpt, kU32},
                                                         {"group_intro", 4, kOpt, kStr},
                                                         {"group_notice", 5, kOpt, kStr}}),
        row("umsProtocol.NotifyUpdateGroupOptionRequest",
            {{"verify_type", 1, kOpt, kU32}, {"channel_id", 2, kOpt, kU32}}),
        row("umsProtocol.NotifyUpdateGroupNoticeRequest", {{"notice", 1, kOpt, kStr}}),
    };
}

// Checks the first table, whose row positions are the message indexes themselves: row 0 is Result
// and row 38 is UpdateBranchInfoResponse.
TEST(UserManagementSchema, FirstThirtyNineMessagesDeclareTheirFields)
{
    const std::vector<MessageRow> rows = firstHalf();
    // Without this count a row lost from the end of the table would go unnoticed, since the loop
    // below runs only as far as the table does.
    ASSERT_EQ(rows.size(), 39u);
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    // The message is chosen by position and not looked up by the name in the row, so the table has
    // to keep the order of the file.
    for (size_t i = 0; i < rows.size(); ++i)
        expectFields(file->message_type(static_cast<int>(i)), rows[i]);
}

// Checks the second table, whose rows start 39 messages into the file. The two sizes must add up
// to the whole schema: 39 + 45 = 84.
TEST(UserManagementSchema, LastFortyFiveMessagesDeclareTheirFields)
{
    const std::vector<MessageRow> rows = secondHalf();
    ASSERT_EQ(rows.size(), 45u);
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    // The offset turns a row position into a message index: row 0 is message 39,
    // KickoutGroupUserRequest, and row 44 is message 83, NotifyUpdateGroupNoticeRequest.
    for (size_t i = 0; i < rows.size(); ++i)
        expectFields(file->message_type(static_cast<int>(39 + i)), rows[i]);
}

} // namespace
