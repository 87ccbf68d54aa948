// Wire bytes and completeness of the user-management messages, among them the
// group notifications that arrive inside pushed group messages.

#include "SchemaCheck.h"
#include "user_management_service.pb.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace schema_check;

namespace {

// A complete outcome record with code 0 and an empty text, in the one-line
// text form in which messages are written and read in the tables below.
#define OK_RESULT "result { code: 0 msg: \"\" }"

// Rows give the fields in arbitrary text order, while the expected bytes follow ascending field
// numbers, with unset optional fields left out. A key is the field number times eight plus the
// wire type: 08 is field 1 as a varint, 12 is field 2 as length-delimited data. For the quit
// answer, user_id 5 becomes 08 05, then the result becomes 12 04 followed by its four bytes 08 00
// 12 00. Renumbering a field or changing its type alters these bytes and breaks exchange with
// peers that use the present schema.
TEST(UserManagementWire, MessagesSerializeInFieldNumberOrder)
{
    // Row order is description, message type, text form, expected bytes in hex. OK_RESULT must
    // remain a string literal macro, because it is joined to neighbouring literals at compile
    // time. From field 16 on a key needs two bytes: field 18 length-delimited is 18 * 8 + 2 = 146,
    // written 92 01. In that row code 200 is C8 01, so the nested result is 08 C8 01 12 00 and its
    // length is 5. Repeated ids are written unpacked, so three friend ids give 20 01 20 02 20 03.
    // A field set to zero or an empty string still takes up bytes, unlike an unset one.
    const TextEncodeCase cases[] = {
        {"result with zero code and empty text", "umsProtocol.Result", "code: 0 msg: \"\"",
         "08 00 12 00"},
        {"quit answer writes user_id before the result declared first",
         "umsProtocol.QuitUserResponse", OK_RESULT " user_id: 5", "08 05 12 04 08 00 12 00"},
        {"profile answer with only its result, field 18 last", "umsProtocol.GetUserInfoResponse",
         "result { code: 200 msg: \"\" }", "92 01 05 08 C8 01 12 00"},
        {"friend profile answer alike", "umsProtocol.GetFriendInfoResponse",
         "result { code: 200 msg: \"\" }", "92 01 05 08 C8 01 12 00"},
        {"profile answer with two-byte keys", "umsProtocol.GetUserInfoResponse",
         "real_name: \"x\" friend_id: 1 " OK_RESULT, "82 01 01 78 88 01 01 92 01 04 08 00 12 00"},
        {"required version 0 is written", "umsProtocol.GetFriendListRequest",
         "user_id: 1 version_id: 0", "08 01 10 00"},
        {"friend ids one key each", "umsProtocol.GetFriendListResponse",
         OK_RESULT " friend_id: 1 friend_id: 2 friend_id: 3",
         "0A 04 08 00 12 00 20 01 20 02 20 03"},
        {"group list with the result alone", "umsProtocol.GetGroupListResponse", OK_RESULT,
         "1A 04 08 00 12 00"},
        {"group items between user_id and result", "umsProtocol.GetGroupListResponse",
         OK_RESULT " group_item { group_id: 1 } group_item { group_id: 2 } user_id: 5",
         "08 05 12 02 08 01 12 02 08 02 1A 04 08 00 12 00"},
        {"empty group name is present", "umsProtocol.CreateGroupRequest",
         "user_id: 1 group_name: \"\"", "08 01 12 00"},
        {"member ids unpacked before the result", "umsProtocol.GetGroupUserListResponse",
         OK_RESULT " sum_num: 9 group_user_id: 7 group_user_id: 8",
         "10 09 18 07 18 08 22 04 08 00 12 00"},
        {"add friend", "umsProtocol.AddFriendRequest", "user_id: 1 friend_id: 2", "08 01 10 02"},
        {"delete friend has the same bytes", "umsProtocol.DeleteFriendRequest",
         "user_id: 1 friend_id: 2", "08 01 10 02"},
        {"add friend answer", "umsProtocol.AddFriendResponse", OK_RESULT, "0A 04 08 00 12 00"},
        {"delete friend answer", "umsProtocol.DeleteFriendResponse", OK_RESULT,
         "0A 04 08 00 12 00"},
        {"verification answer, result in field 4", "umsProtocol.GetFriendVerifyInfoResponse",
         OK_RESULT, "22 04 08 00 12 00"},
        {"move friend to branch", "umsProtocol.UpdateFriendBranchRequest",
         "user_id: 1 friend_id: 2 branch_id: 3", "08 01 10 02 18 03"},
        {"add branch with user only", "umsProtocol.AddBranchRequest", "user_id: 1", "08 01"},
        {"update branch with user only", "umsProtocol.UpdateBranchInfoRequest", "user_id: 1",
         "08 01"},
        {"add branch named abc", "umsProtocol.AddBranchRequest",
         "user_id: 1 branch_name: \"abc\" branch_sort: 4", "08 01 12 03 61 62 63 18 04"},
        {"add branch answer, result last", "umsProtocol.AddBranchResponse",
         OK_RESULT " user_id: 1 branch_id: 2 branch_name: \"abc\" branch_sort: 4",
         "08 01 10 02 1A 03 61 62 63 20 04 2A 04 08 00 12 00"},
        {"add branch answer with the result alone", "umsProtocol.AddBranchResponse", OK_RESULT,
         "2A 04 08 00 12 00"},
        {"move friend answer", "umsProtocol.UpdateFriendBranchResponse", OK_RESULT,
         "0A 04 08 00 12 00"},
        {"delete branch answer", "umsProtocol.DeleteBranchResponse", OK_RESULT,
         "0A 04 08 00 12 00"},
        {"update branch answer", "umsProtocol.UpdateBranchInfoResponse", OK_RESULT,
         "0A 04 08 00 12 00"},
        {"kick-out: field 2 the group, field 3 the member", "umsProtocol.KickoutGroupUserRequest",
         "group_user_id: 3 group_id: 2 user_id: 1", "08 01 10 02 18 03"},
        {"friend remark", "umsProtocol.UpdateFriendRemarkRequest", "user_id: 5 remark: \"abc\"",
         "08 05 1A 03 61 62 63"},
        {"branch entries before the result", "umsProtocol.GetBranchListResponse",
         OK_RESULT " list_item { branch_id: 7 }", "22 02 08 07 2A 04 08 00 12 00"},
        {"largest user id takes ten bytes", "umsProtocol.GetBranchListRequest",
         "user_id: 18446744073709551615", "08 FF FF FF FF FF FF FF FF FF 01"},
        {"group option", "umsProtocol.UpdateGroupOptionRequest",
         "user_id: 1 group_id: 2 verify_type: 3 channel_id: 4", "08 01 10 02 18 03 20 04"},
        {"avatar", "umsProtocol.UpdateAvatarRequest", "user_id: 5 avatar_id: 6 avatar: \"abc\"",
         "08 05 10 06 1A 03 61 62 63"},
        {"real name in field 13", "umsProtocol.UpdateUserInfoRequest",
         "user_id: 1 real_name: \"x\"", "08 01 6A 01 78"},
        {"group information, result in field 8 last", "umsProtocol.GetGroupInfoResponse",
         OK_RESULT " group_id: 2", "10 02 42 04 08 00 12 00"},
        {"mood answer", "umsProtocol.UpdateUserMoodResponse", "result { code: 200 msg: \"ok\" }",
         "0A 07 08 C8 01 12 02 6F 6B"},
        {"empty notice is present", "umsProtocol.UpdateGroupNoticeRequest",
         "user_id: 1 group_id: 2 notice: \"\"", "08 01 10 02 1A 00"},
        {"unset notice is absent", "umsProtocol.UpdateGroupNoticeRequest", "user_id: 1 group_id: 2",
         "08 01 10 02"},
        {"member ids one key each", "umsProtocol.GetGroupUserInfoRequest",
         "group_id: 5 user_id: 7 user_id: 8", "08 05 10 07 10 08"},
        {"friend base info without friends", "umsProtocol.GetFriendBaseInfoRequest", "user_id: 1",
         "08 01"},
        {"friend entry with an empty nickname", "umsProtocol.FriendListItem",
         "user_id: 9 nick_name: \"\"", "08 09 12 00"},
        {"friend entry without nickname", "umsProtocol.FriendListItem", "user_id: 9", "08 09"},
        {"friend base info answer, entries in field 4", "umsProtocol.GetFriendBaseInfoResponse",
         OK_RESULT " friend_item { user_id: 3 }", "0A 04 08 00 12 00 22 02 08 03"},
        {"kick-out notification", "umsProtocol.NotifyKickoutGroupUserRequest", "admin_user_id: 42",
         "08 2A"},
        {"manager notification", "umsProtocol.NotifySetGroupManagerRequest",
         "super_admin_user_id: 5 control_value: 1", "08 05 10 01"},
        {"join notification has no field", "umsProtocol.NotifyJoinGroupRequest", "", ""},
    };
    // Each row names its own message type, so covering another message takes only a new row. The
    // description is what tells apart rows that share a type or the same bytes.
    for (const TextEncodeCase& c : cases)
        expectTextEncode(c);
}

// Completeness means that every required field is present, in the message itself and in each
// nested message it contains. Presence counts, not value: an empty password or empty search text
// satisfies the requirement. A required result cannot be made up for by other fields, as the
// profile row shows by setting seventeen of them without it. Turning an optional field into a
// required one would make messages from peers that omit it incomplete, so the rows with true
// matter as much as those with false.
TEST(UserManagementWire, RequiredFieldsDecideCompleteness)
{
    // The last entry of a row is the expected completeness. A nested message is checked only when
    // it is there: a group list with no group_item can be complete, but one item without group_id
    // makes the whole answer incomplete. The same goes for a result that has a code and no msg.
    // Repeated fields can be empty, which is why sum_num 3 with no member ids still counts as
    // complete; nothing ties the count to the list. Manager and delete-group requests with user_id
    // alone are complete too, so completeness does not prove that a group was named.
    const CompletenessCase cases[] = {
        {"result with neither field", "umsProtocol.Result", "", false},
        {"result without text", "umsProtocol.Result", "code: 0", false},
        {"empty password is present", "umsProtocol.AuthUserRequest",
         "login_name: \"a\" password: \"\" terminal_type: 1", true},
        {"no password", "umsProtocol.AuthUserRequest", "login_name: \"a\" terminal_type: 1", false},
        {"answer with only a complete result", "umsProtocol.AuthUserResponse", OK_RESULT, true},
        {"answer whose result lacks msg", "umsProtocol.AuthUserResponse",
         "result { code: 0 } user_id: 1", false},
        {"quit answer without result", "umsProtocol.QuitUserResponse", "user_id: 5", false},
        {"quit request needs its token", "umsProtocol.QuitUserRequest",
         "user_id: 1 terminal_type: 2", false},
        {"friend list request without version", "umsProtocol.GetFriendListRequest", "user_id: 1",
         false},
        {"profile without result", "umsProtocol.GetUserInfoResponse",
         "user_id: 1 lumo_number: 2 user_name: \"u\" nick_name: \"n\" sex: 1 mobile: \"m\" "
         "birthday: \"b\" email: \"e\" user_grade: 3 age: 4 constellation: 5 sign: \"s\" "
         "like: \"l\" city: \"c\" personal_desc: \"p\" real_name: \"r\" friend_id: 6",
         false},
        {"friend profile whose result lacks msg", "umsProtocol.GetFriendInfoResponse",
         "result { code: 200 }", false},
        {"group item without group_id", "umsProtocol.GetGroupListResponse",
         OK_RESULT " group_item { group_name: \"g\" }", false},
        {"group item with group_id", "umsProtocol.GetGroupListResponse",
         OK_RESULT " group_item { group_id: 1 }", true},
        {"create group without name", "umsProtocol.CreateGroupRequest", "user_id: 1", false},
        {"join answer without result", "umsProtocol.JoinGroupResponse", "user_id: 1 group_id: 2",
         false},
        {"leave group request without group", "umsProtocol.ExitGroupRequest", "user_id: 1", false},
        {"member list answer with a count and no ids", "umsProtocol.GetGroupUserListResponse",
         OK_RESULT " sum_num: 3", true},
        {"empty search text is present", "umsProtocol.SearchGroupUserListRequest",
         "group_id: 1 search_string: \"\"", true},
        {"search answer with a member without user_id", "umsProtocol.SearchGroupUserListResponse",
         OK_RESULT " list_item { nick_name: \"n\" }", false},
        {"verification answer without result", "umsProtocol.GetFriendVerifyInfoResponse",
         "verify_type: 1 question_type: 2 answer: \"a\"", false},
        {"verification answer whose result lacks msg", "umsProtocol.GetFriendVerifyInfoResponse",
         "result { code: 1 }", false},
        {"add branch answer without result", "umsProtocol.AddBranchResponse",
         "user_id: 1 branch_id: 2 branch_name: \"abc\" branch_sort: 4", false},
        {"delete branch needs the branch", "umsProtocol.DeleteBranchRequest", "user_id: 1", false},
        {"kick-out needs the group", "umsProtocol.KickoutGroupUserRequest", "user_id: 1", false},
        {"manager request with user only", "umsProtocol.SetGroupManagerRequest", "user_id: 1",
         true},
        {"delete group with user only", "umsProtocol.DeleteGroupRequest", "user_id: 1", true},
        {"group remark without member", "umsProtocol.UpdateGroupRemarkRequest",
         "user_id: 1 group_id: 2", false},
        {"status answer whose result lacks msg", "umsProtocol.SetFriendOptionResponse",
         "result { code: 1 }", false},
        {"branch entry without branch_id", "umsProtocol.GetBranchListResponse",
         OK_RESULT " list_item { branch_name: \"b\" }", false},
        {"group information request without group", "umsProtocol.UpdateGroupInfoRequest",
         "user_id: 1", false},
        {"profile update with user only", "umsProtocol.UpdateUserInfoRequest", "user_id: 1", true},
        {"group information answer without result", "umsProtocol.GetGroupInfoResponse",
         "user_id: 1 group_id: 2 group_name: \"g\" remark: \"r\" type: 3 group_intro: \"i\" "
         "group_notice: \"n\"",
         false},
        {"group information answer with the result alone", "umsProtocol.GetGroupInfoResponse",
         OK_RESULT, true},
        {"member info answer with a member without user_id", "umsProtocol.GetGroupUserInfoResponse",
         OK_RESULT " group_members { nick_name: \"n\" }", false},
        {"member info answer whose result lacks msg", "umsProtocol.GetGroupUserInfoResponse",
         "result { code: 0 }", false},
        {"friend entry without user_id", "umsProtocol.GetFriendBaseInfoResponse",
         OK_RESULT " friend_item { nick_name: \"n\" }", false},
        {"manager notification without control value", "umsProtocol.NotifySetGroupManagerRequest",
         "super_admin_user_id: 5", false},
    };
    // The incomplete texts are deliberate inputs, so a row with false expects a missing required
    // field, not text that cannot be read.
    for (const CompletenessCase& c : cases)
        expectCompleteness(c);
}

// Walks the schema's own message list instead of a fixed table, so a message added to the proto
// file is checked without touching this test. An empty message is complete exactly when nothing in
// it is required. A new message with only optional or repeated fields therefore fails here until
// its name joins the set, and so does a listed message that gains a required field.
TEST(UserManagementWire, OnlyFiveNotificationsAreCompleteWithoutAnyField)
{
    // Names are written without the package, to match the short descriptor name looked up in the
    // loop. An empty body is complete for these five types, so a receiver cannot use completeness
    // to tell an empty notification from a filled one.
    const std::set<std::string> withoutRequired = {
        "NotifyJoinGroupRequest",         "NotifyExitGroupRequest",
        "NotifyUpdateGroupInfoRequest",   "NotifyUpdateGroupOptionRequest",
        "NotifyUpdateGroupNoticeRequest",
    };
    // The descriptor is looked up by the proto file's name, so renaming or moving that file means
    // changing this string as well.
    const FileDescriptor* file = generatedFile("user_management_service.proto");
    // A fatal assertion leaves the test at once, which keeps the loop below from dereferencing a
    // null descriptor.
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->message_type_count(); ++i) {
        // The short name serves the set lookup and the trace, while creating the message below
        // takes the full name with its package, as the tables do.
        const std::string name = file->message_type(i)->name();
        // Adds the message name to failures reported in this iteration; without it a failed check
        // would not show which type was at fault. The trace ends with the loop body.
        SCOPED_TRACE(name);
        std::unique_ptr<Message> message = newMessage(file->message_type(i)->full_name());
        // This ends the whole test, not just the iteration, since the next line uses the pointer.
        ASSERT_NE(message, nullptr);
        // The partial parse does not demand required fields, so zero bytes are valid input for
        // every type. The ordinary ParseFromString would return false for types with required
        // fields, and the test would stop here before completeness could be compared.
        ASSERT_TRUE(message->ParsePartialFromString(""));
        // Compares both ways: a set member must be complete and any other message must not be. For
        // QuitUserResponse the count is 0 and the missing result makes it incomplete, so false
        // equals false. Being non-fatal, a mismatch lets the loop go on and report further types
        // in the same run.
        EXPECT_EQ(message->IsInitialized(), withoutRequired.count(name) == 1);
    }
}

// Input need not look like what this side would write. Fields may come in any order, repeated
// numbers may be packed or split into several runs, and unknown numbers are kept and written after
// the known fields. Bytes carry no type name, so 08 01 is a complete verification request but an
// incomplete add-friend request; the receiver has to know the type beforehand.
TEST(UserManagementWire, ReceivedBytes)
{
    // Row order is description, type, input bytes, expected success, expected text and, where
    // writing the message again gives different bytes, those bytes. False with a text means
    // readable but incomplete; false with nullptr means malformed, as when length 3 is followed by
    // two bytes. A singular number sent length-delimited goes to the unknown fields: that leaves
    // the required group_id missing, but does no harm to the optional avatar_id. In the channel
    // row, 85 80 80 80 10 is 5 + 16 * 2^28 = 4294967301, and its low 32 bits are 5.
    const ParseCase cases[] = {
        {"quit answer in reverse order", "umsProtocol.QuitUserResponse", "12 04 08 00 12 00 08 05",
         true, "user_id: 5 " OK_RESULT, "08 05 12 04 08 00 12 00"},
        {"quit answer without result", "umsProtocol.QuitUserResponse", "08 05", false,
         "user_id: 5"},
        {"profile answer reads nothing else", "umsProtocol.GetUserInfoResponse",
         "92 01 05 08 C8 01 12 00", true, "result { code: 200 msg: \"\" }"},
        {"undeclared field 19 is written after the result", "umsProtocol.GetUserInfoResponse",
         "98 01 07 92 01 05 08 C8 01 12 00", true, "result { code: 200 msg: \"\" } 19: 7",
         "92 01 05 08 C8 01 12 00 98 01 07"},
        {"profile answer whose result lacks msg", "umsProtocol.GetUserInfoResponse",
         "08 01 92 01 03 08 C8 01", false, "user_id: 1 result { code: 200 }"},
        {"packed friend ids", "umsProtocol.GetFriendListResponse",
         "0A 04 08 00 12 00 22 03 01 02 03", true,
         OK_RESULT " friend_id: 1 friend_id: 2 friend_id: 3",
         "0A 04 08 00 12 00 20 01 20 02 20 03"},
        {"repeated ids stay", "umsProtocol.GetFriendListResponse", "0A 04 08 00 12 00 20 01 20 01",
         true, OK_RESULT " friend_id: 1 friend_id: 1"},
        {"group items with other fields between them", "umsProtocol.GetGroupListResponse",
         "12 02 08 01 08 05 12 02 08 02 1A 04 08 00 12 00", true,
         "user_id: 5 group_item { group_id: 1 } group_item { group_id: 2 } " OK_RESULT,
         "08 05 12 02 08 01 12 02 08 02 1A 04 08 00 12 00"},
        {"group item without group_id", "umsProtocol.GetGroupListResponse",
         "12 02 12 00 1A 04 08 00 12 00", false, "group_item { group_name: \"\" } " OK_RESULT},
        {"join answer with the unused number 3", "umsProtocol.JoinGroupResponse",
         "08 01 18 09 22 04 08 00 12 00", true, "user_id: 1 " OK_RESULT " 3: 9",
         "08 01 22 04 08 00 12 00 18 09"},
        {"packed member ids", "umsProtocol.GetGroupUserListResponse",
         "1A 02 07 08 22 04 08 00 12 00", true, "group_user_id: 7 group_user_id: 8 " OK_RESULT,
         "18 07 18 08 22 04 08 00 12 00"},
        {"member ids in several runs", "umsProtocol.GetGroupUserListResponse",
         "18 01 10 05 18 02 1A 01 03 22 04 08 00 12 00", true,
         "sum_num: 5 group_user_id: 1 group_user_id: 2 group_user_id: 3 " OK_RESULT,
         "10 05 18 01 18 02 18 03 22 04 08 00 12 00"},
        {"08 01 as a verification request", "umsProtocol.GetFriendVerifyInfoRequest", "08 01", true,
         "user_id: 1"},
        {"08 01 as an add-friend request", "umsProtocol.AddFriendRequest", "08 01", false,
         "user_id: 1"},
        {"08 01 as a delete-friend request", "umsProtocol.DeleteFriendRequest", "08 01", false,
         "user_id: 1"},
        {"verification answer with the result alone", "umsProtocol.GetFriendVerifyInfoResponse",
         "22 04 08 00 12 00", true, OK_RESULT},
        {"verification answer with field 4 first", "umsProtocol.GetFriendVerifyInfoResponse",
         "22 04 08 00 12 00 08 01", true, "verify_type: 1 " OK_RESULT, "08 01 22 04 08 00 12 00"},
        {"08 01 10 02 as a move-friend request", "umsProtocol.UpdateFriendBranchRequest",
         "08 01 10 02", false, "user_id: 1 friend_id: 2"},
        {"08 01 10 02 as a delete-branch request", "umsProtocol.DeleteBranchRequest", "08 01 10 02",
         true, "user_id: 1 branch_id: 2"},
        {"branch name that is not UTF-8", "umsProtocol.AddBranchRequest", "08 01 12 02 FF FE", true,
         "user_id: 1 branch_name: \"\\377\\376\""},
        {"undeclared field 9 is kept", "umsProtocol.DeleteGroupRequest", "08 01 48 01", true,
         "user_id: 1 9: 1"},
        {"group id sent length-delimited", "umsProtocol.KickoutGroupUserRequest", "08 01 12 01 02",
         false, "user_id: 1 2: \"\\002\""},
        {"branch entry without branch_id", "umsProtocol.GetBranchListResponse",
         "22 00 2A 04 08 00 12 00", false, "list_item { } " OK_RESULT},
        {"channel id from a varint beyond 32 bits", "umsProtocol.UpdateGroupOptionRequest",
         "08 01 10 02 20 85 80 80 80 10", true, "user_id: 1 group_id: 2 channel_id: 5",
         "08 01 10 02 20 05"},
        {"undeclared field 3 of the mood request", "umsProtocol.UpdateUserMoodRequest",
         "08 01 18 05", true, "user_id: 1 3: 5"},
        {"avatar id sent length-delimited", "umsProtocol.UpdateAvatarRequest", "08 01 12 01 41",
         true, "user_id: 1 2: \"A\""},
        {"packed member ids of the info request", "umsProtocol.GetGroupUserInfoRequest",
         "08 05 12 02 07 08", true, "group_id: 5 user_id: 7 user_id: 8", "08 05 10 07 10 08"},
        {"packed friend ids of the base info request", "umsProtocol.GetFriendBaseInfoRequest",
         "08 01 12 02 03 04", true, "user_id: 1 friend_id: 3 friend_id: 4", "08 01 10 03 10 04"},
        {"unused number 3 of the base info answer", "umsProtocol.GetFriendBaseInfoResponse",
         "0A 04 08 00 12 00 18 01", true, OK_RESULT " 3: 1"},
        {"group id of the info request sent length-delimited",
         "umsProtocol.GetGroupUserInfoRequest", "0A 01 05", false, "1: \"\\005\""},
        {"member without user_id", "umsProtocol.GetGroupUserInfoResponse",
         "0A 04 08 00 12 00 1A 00", false, OK_RESULT " group_members { }"},
        {"packed ids cut short", "umsProtocol.GetFriendBaseInfoRequest", "08 01 12 03 07 08", false,
         nullptr},
        {"length beyond the end", "umsProtocol.UpdateFriendRemarkRequest", "08 01 1A 05 61", false,
         nullptr},
    };
    // Well-formed rows without a sixth entry have input that is already in written form: known
    // fields in number order, ids unpacked, varints at their shortest and unknown fields last. A
    // new row that departs from this needs its rewritten bytes spelled out.
    for (const ParseCase& c : cases)
        expectParse(c);
}

// An empty body is valid wire data for every notification, yet complete only for types without
// required fields. Kick-out, manager change, group deletion and remark change must name the acting
// administrator, so their empty bodies are readable but incomplete, while empty information,
// option and notice changes are accepted.
TEST(UserManagementWire, GroupNotificationBodies)
{
    // An empty expected text stands for a message that was read and has no fields, whereas nullptr
    // stands for bytes that cannot be read. The key 0C is 1 * 8 + 4, an end-group mark with no
    // group open, so the kick-out row fails although its admin id came first. In 08 AA the high
    // bit of AA promises another byte that never comes. A singular field met twice keeps the later
    // value, so 0A 01 61 0A 01 62 leaves notice "b" and is written back as 0A 01 62 alone.
    const ParseCase cases[] = {
        {"kick-out", "umsProtocol.NotifyKickoutGroupUserRequest", "08 2A", true,
         "admin_user_id: 42"},
        {"empty kick-out", "umsProtocol.NotifyKickoutGroupUserRequest", "", false, ""},
        {"empty manager change", "umsProtocol.NotifySetGroupManagerRequest", "", false, ""},
        {"empty group deletion", "umsProtocol.NotifyDeleteGroupRequest", "", false, ""},
        {"empty remark change", "umsProtocol.NotifyUpdateGroupRemarkRequest", "", false, ""},
        {"empty information change", "umsProtocol.NotifyUpdateGroupInfoRequest", "", true, ""},
        {"empty option change", "umsProtocol.NotifyUpdateGroupOptionRequest", "", true, ""},
        {"empty notice change", "umsProtocol.NotifyUpdateGroupNoticeRequest", "", true, ""},
        {"manager change without control value", "umsProtocol.NotifySetGroupManagerRequest",
         "08 05", false, "super_admin_user_id: 5"},
        {"manager change", "umsProtocol.NotifySetGroupManagerRequest", "08 05 10 01", true,
         "super_admin_user_id: 5 control_value: 1"},
        {"control value sent length-delimited", "umsProtocol.NotifySetGroupManagerRequest",
         "08 05 12 01 01", false, "super_admin_user_id: 5 2: \"\\001\""},
        {"empty notice text is present", "umsProtocol.NotifyUpdateGroupNoticeRequest", "0A 00",
         true, "notice: \"\""},
        {"notice met twice keeps the second", "umsProtocol.NotifyUpdateGroupNoticeRequest",
         "0A 01 61 0A 01 62", true, "notice: \"b\"", "0A 01 62"},
        {"channel id keeps the low 32 bits", "umsProtocol.NotifyUpdateGroupOptionRequest",
         "10 85 80 80 80 10", true, "channel_id: 5", "10 05"},
        {"undeclared field 3 leaves the option fields alone",
         "umsProtocol.NotifyUpdateGroupOptionRequest", "08 01 10 02 18 03", true,
         "verify_type: 1 channel_id: 2 3: 3"},
        {"information change", "umsProtocol.NotifyUpdateGroupInfoRequest",
         "0A 01 67 12 01 72 18 03 22 01 69 2A 01 6E", true,
         "group_name: \"g\" remark: \"r\" type: 3 group_intro: \"i\" group_notice: \"n\""},
        {"remark change", "umsProtocol.NotifyUpdateGroupRemarkRequest", "08 07 12 02 68 69", true,
         "admin_user_id: 7 remark: \"hi\""},
        {"group deletion", "umsProtocol.NotifyDeleteGroupRequest", "08 09", true,
         "super_admin_user_id: 9"},
        {"end-group key after the admin", "umsProtocol.NotifyKickoutGroupUserRequest", "08 2A 0C",
         false, nullptr},
        {"truncated varint", "umsProtocol.NotifyKickoutGroupUserRequest", "08 AA", false, nullptr},
    };
    // These rows use the same column layout and the same check as the other received messages, so
    // notification bodies follow the same rules for unknown fields, wrong wire types and missing
    // required fields.
    for (const ParseCase& c : cases)
        expectParse(c);
}

} // namespace
