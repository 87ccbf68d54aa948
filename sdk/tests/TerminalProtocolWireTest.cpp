// Bytes of the instant-messaging messages on the access connection: what the
// request builders produce, what the answers and pushes parse into, which
// bodies are refused, and what happens to fields the schema does not know.

#include "SchemaCheck.h"
#include "terminal_protocol.pb.h"

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace tp = TerminalProtocol;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using schema_check::EncodeCase;
using schema_check::expectEncode;
using test_text::fromHex;
using test_text::toHex;

// A new message of the named type of the access protocol.
std::unique_ptr<Message> accessMessage(const std::string& name)
{
    // The case tables below hold bare message names, and the package is added here. Tests assert
    // that the result is not null, so a misspelled name shows up as a failure of its own.
    return schema_check::newMessage(schema_check::qualified("TerminalProtocol", name));
}

// Replaces the previous content of the message. The result is false for bytes that are not a
// complete encoding and also for a body in which a required field is missing at any depth.
bool parse(Message& message, const std::string& body)
{
    return message.ParseFromArray(body.data(), static_cast<int>(body.size()));
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. After a
// failed parse the message is still returned, so the checks in the calling test run too and add
// their own failures.
template <class M> M parsed(const char* hex)
{
    M message;
    const std::string body = fromHex(hex);
    EXPECT_TRUE(parse(message, body)) << M::descriptor()->name() << ": " << hex;
    return message;
}

// M is named by the caller and Fill is deduced. The fill function gets the concrete type, so it
// can use the generated setters, while the result is the base type, so that builders of different
// messages fit into one table.
template <class M, class Fill> std::unique_ptr<Message> build(Fill fill)
{
    auto message = std::make_unique<M>();
    fill(*message);
    return message;
}

// ---------------------------------------------------------------------------
// Requests as the builders set them: every field a builder sets is written,
// zero numbers and empty texts included, in field-number order.

const std::vector<EncodeCase>& encodeCases()
{
    // Built on the first call, which happens while the test suite below is being instantiated.
    // Each row holds the test name, a builder that makes a fresh message, and the expected bytes
    // in hex.
    static const std::vector<EncodeCase> cases = {
        {"KeepaliveForUserFive",
         [] { return build<tp::KeepaliveRequest>([](auto& m) { m.set_user_id(5); }); }, "08 05"},
        {"KeepaliveWithLargestUserId",
         [] { return build<tp::KeepaliveRequest>([](auto& m) { m.set_user_id(UINT64_MAX); }); },
         "08 ff ff ff ff ff ff ff ff ff 01"},
        {"LoginWithEmptyMacAddress",
         [] {
             return build<tp::LoginRequest>([](auto& m) {
                 m.set_login_name("a");
                 m.set_password("b");
                 m.set_online_state(1);
                 m.set_terminal_type(2);
                 // Setting an empty text still marks the field as present, so it is written as 2a
                 // 00: key 5 * 8 + 2 = 42 = 0x2a, then length 0. Leaving out the call would drop
                 // both bytes.
                 m.set_mac_addr("");
                 m.set_has_camera(0);
                 m.set_login_type(0);
             });
         },
         "0a 01 61 12 01 62 18 01 20 02 2a 00 30 00 38 00"},
        {"Logout",
         [] {
             return build<tp::LogoutRequest>([](auto& m) {
                 m.set_user_id(5);
                 m.set_terminal_type(2);
             });
         },
         "08 05 10 02"},
        {"FriendListVersionZero",
         [] {
             return build<tp::GetFriendListRequest>([](auto& m) {
                 m.set_user_id(5);
                 // Zero is written as 10 00 because presence, not the value, decides whether a
                 // field goes out.
                 m.set_version_id(0);
             });
         },
         "08 05 10 00"},
        {"FriendBasicInfoForTwoFriends",
         [] {
             return build<tp::GetFriendBasicInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 // Each add call yields its own key and value, here 10 02 and 10 03. With no add
                 // call the field leaves no bytes at all, as the next case shows.
                 m.add_friend_id(2);
                 m.add_friend_id(3);
             });
         },
         "08 01 10 02 10 03"},
        {"FriendBasicInfoForNoFriend",
         [] { return build<tp::GetFriendBasicInfoRequest>([](auto& m) { m.set_user_id(1); }); },
         "08 01"},
        {"UserInfoTagsAboveFifteenTakeTwoBytes",
         [] {
             return build<tp::GetUserInfoResponse>([](auto& m) {
                 m.set_user_id(1);
                 // real_name has number 16, so its key is 16 * 8 + 2 = 130, which no longer fits
                 // into seven bits and becomes 82 01. friend_id has number 17 and the key 136,
                 // written as 88 01.
                 m.set_real_name("a");
                 m.set_friend_id(9);
             });
         },
         "08 01 82 01 01 61 88 01 09"},
        {"ChangeOnlineState",
         [] {
             return build<tp::ChangeOnlineStateRequest>([](auto& m) {
                 m.set_user_id(5);
                 m.set_terminal_type(4);
                 m.set_online_state(1);
             });
         },
         "08 05 10 04 18 01"},
        {"CreateGroupWithEmptyIconAndIntroduction",
         [] {
             return build<tp::CreateGroupRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_name("g");
                 m.set_group_type(0);
                 m.set_group_icon("");
                 m.set_verify_type(0);
                 m.set_group_intro("");
                 // The key jumps from 32 for number 6 to 40 for number 8, as number 7 is not used
                 // by this builder. avatar_id is number 8 and sub_type number 9.
                 m.set_avatar_id(0);
                 m.set_sub_type(0);
             });
         },
         "08 01 12 01 67 18 00 22 00 28 00 32 00 40 00 48 00"},
        {"JoinGroupConfirmWithResult",
         [] {
             return build<tp::JoinGroupConfirmRequest>([](auto& m) {
                 // The first mutable_result() call creates the sub-message and the second returns
                 // the same one. Its six bytes, 08 01 12 02 6f 6b, follow the length 06.
                 m.mutable_result()->set_code(1);
                 m.mutable_result()->set_msg("ok");
                 m.set_user_id(1);
                 m.set_group_user_id(2);
                 m.set_group_id(3);
             });
         },
         "0a 06 08 01 12 02 6f 6b 10 01 18 02 20 03"},
        {"ExitGroup",
         [] {
             return build<tp::ExitGroupRequest>([](auto& m) {
                 m.set_user_id(5);
                 m.set_group_id(7);
             });
         },
         "08 05 10 07"},
        {"GroupUserListSameBytesAsExitGroup",
         [] {
             // The encoding carries no message type. These bytes equal those of the exit request
             // above, so the receiver has to know from elsewhere which message it holds.
             return build<tp::GetGroupUserListRequest>([](auto& m) {
                 m.set_user_id(5);
                 m.set_group_id(7);
             });
         },
         "08 05 10 07"},
        {"GroupUserInfoForTwoMembers",
         [] {
             return build<tp::GetGroupUserInfoRequest>([](auto& m) {
                 m.set_group_id(7);
                 m.add_user_id(2);
                 m.add_user_id(3);
             });
         },
         "08 07 10 02 10 03"},
        {"GroupUserInfoForNoMember",
         [] { return build<tp::GetGroupUserInfoRequest>([](auto& m) { m.set_group_id(7); }); },
         "08 07"},
        {"FriendVerificationWithZeroQuestionAndEmptyText",
         [] {
             return build<tp::AddFriendVerifyRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_friend_id(2);
                 m.set_type(3);
                 m.set_question_type(0);
                 m.set_verify_msg("");
             });
         },
         "08 01 10 02 18 03 20 00 2a 00"},
        {"AddFriendConfirmOwnsHandedOverResult",
         [] {
             return build<tp::AddFriendConfirmRequest>([](auto& m) {
                 auto result = std::make_unique<tp::Result>();
                 // The largest 16-bit number needs three varint bytes: ff ff 03 is 127 + 127 * 128
                 // + 3 * 16384 = 65535.
                 result->set_code(65535);
                 result->set_msg("");
                 // The message takes ownership of the heap object and deletes it later. release()
                 // makes the unique_ptr give it up, since otherwise both would delete it.
                 m.set_allocated_result(result.release());
                 m.set_user_id(1);
                 m.set_friend_id(2);
             });
         },
         "0a 06 08 ff ff 03 12 00 10 01 18 02"},
        {"UpdateFriendBranch",
         [] {
             return build<tp::UpdateFriendBranchRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_friend_id(2);
                 m.set_branch_id(3);
             });
         },
         "08 01 10 02 18 03"},
        {"AddBranchWithEmptyNameAndSortZero",
         [] {
             return build<tp::AddBranchRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_branch_name("");
                 m.set_branch_sort(0);
             });
         },
         "08 01 12 00 18 00"},
        {"BranchListVersionZero",
         [] {
             return build<tp::GetBranchListRequest>([](auto& m) {
                 m.set_user_id(5);
                 m.set_version_id(0);
             });
         },
         "08 05 10 00"},
        {"FriendRemarkEmpty",
         [] {
             return build<tp::UpdateFriendRemarkRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_friend_id(2);
                 m.set_remark("");
             });
         },
         "08 01 10 02 1a 00"},
        {"FriendOptionWithEmptyAnswer",
         [] {
             return build<tp::SetFriendOptionRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_verify_type(0);
                 m.set_question_type(0);
                 m.set_answer("");
             });
         },
         "08 01 10 00 18 00 22 00"},
        {"KickoutMemberBeforeGroup",
         [] {
             return build<tp::KickoutGroupUserRequest>([](auto& m) {
                 m.set_user_id(1);
                 // In this request the member is number 2 and the group number 3, so the bytes
                 // read 10 03 18 02. The manager request below has them the other way round, and
                 // since both are plain numbers, a mix-up would still parse.
                 m.set_group_user_id(3);
                 m.set_group_id(2);
             });
         },
         "08 01 10 03 18 02"},
        {"SetManagerGroupBeforeMember",
         [] {
             return build<tp::SetGroupManagerRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 m.set_group_user_id(3);
                 m.set_control_value(1);
             });
         },
         "08 01 10 02 18 03 20 01"},
        {"SetterOrderDoesNotChangeFieldOrder",
         [] {
             return build<tp::SetGroupManagerRequest>([](auto& m) {
                 // The setters run from the last field to the first, yet the bytes equal those of
                 // the case above, because serialising goes by field number.
                 m.set_control_value(1);
                 m.set_group_user_id(3);
                 m.set_group_id(2);
                 m.set_user_id(1);
             });
         },
         "08 01 10 02 18 03 20 01"},
        {"UpdateGroupInfoAllEmpty",
         [] {
             return build<tp::UpdateGroupInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 m.set_group_name("");
                 m.set_remark("");
                 m.set_type(0);
                 m.set_group_intro("");
                 m.set_group_notice("");
                 m.set_avatar("");
                 // Here avatar_id is number 9 (key 48) and sub_type number 10 (key 50). The answer
                 // with the group's data numbers them differently, which a decode test below
                 // covers.
                 m.set_avatar_id(0);
                 m.set_sub_type(0);
             });
         },
         "08 01 10 02 1a 00 22 00 28 00 32 00 3a 00 42 00 48 00 50 00"},
        {"UpdateGroupOptionWithoutChannel",
         [] {
             return build<tp::UpdateGroupOptionRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 // An optional field whose setter is not called adds nothing to the bytes, unlike
                 // one that is set to zero.
                 m.set_verify_type(0);
             });
         },
         "08 01 10 02 18 00"},
        {"UpdateGroupNoticeEmpty",
         [] {
             return build<tp::UpdateGroupNotice>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 m.set_notice("");
             });
         },
         "08 01 10 02 1a 00"},
        {"NegativeMessageModeTakesTenBytes",
         [] {
             return build<tp::GetGroupOptionResponse>([](auto& m) {
                 // Both fields of the result are required, so they have to be set even when they
                 // are zero and empty. That gives the four bytes 08 00 12 00.
                 m.mutable_result()->set_code(0);
                 m.mutable_result()->set_msg("");
                 // A negative int32 is sign-extended to 64 bits before it is written as a varint.
                 // At seven bits a byte that takes ten bytes: nine times ff for 63 bits and 01 for
                 // the last.
                 m.set_msg_mode(-1);
             });
         },
         "0a 04 08 00 12 00 30 ff ff ff ff ff ff ff ff ff 01"},
        {"SignedTalkModeEncodedLikeUnsigned",
         [] {
             return build<tp::GetGroupOptionResponse>([](auto& m) {
                 m.mutable_result()->set_code(0);
                 m.mutable_result()->set_msg("");
                 // 2147483647 has 31 one bits: four bytes of ff carry 28 of them and 07 the other
                 // three. For values that are not negative, int32 and uint32 look the same on the
                 // wire, as the next case shows.
                 m.set_talk_mode(2147483647);
             });
         },
         "0a 04 08 00 12 00 38 ff ff ff ff 07"},
        {"UnsignedTalkMode",
         [] {
             return build<tp::SetGroupTalkModeRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 m.set_talk_mode(2147483647);
             });
         },
         "08 01 10 02 18 ff ff ff ff 07"},
        {"GroupCardRequestSkipsNumberTwo",
         [] {
             return build<tp::GetGroupUserCardRequest>([](auto& m) {
                 m.set_user_id(1);
                 // group_id is number 3 in this message, hence the key 18. In the card update
                 // below it is number 2 with the key 10, so the two layouts cannot stand in for
                 // each other.
                 m.set_group_id(2);
             });
         },
         "08 01 18 02"},
        {"GroupCardUpdateWithEmptyTexts",
         [] {
             return build<tp::UpdateGroupUserCardRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_group_id(2);
                 m.set_nickname("");
                 m.set_tel("");
                 m.set_email("");
                 m.set_remark("");
             });
         },
         "08 01 10 02 1a 00 22 00 2a 00 32 00"},
        {"UserInfoUpdateAllEmpty",
         [] {
             return build<tp::UpdateUserInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_nick_name("");
                 m.set_sex(0);
                 m.set_mobile("");
                 m.set_birthday("");
                 m.set_email("");
                 m.set_age(0);
                 m.set_constellation(0);
                 m.set_sign("");
                 m.set_like("");
                 m.set_city("");
                 m.set_personal_desc("");
                 // The last of thirteen fields has the key 13 * 8 + 2 = 106 = 0x6a, so all keys
                 // here still fit into one byte.
                 m.set_real_name("");
             });
         },
         "08 01 12 00 18 00 22 00 2a 00 32 00 38 00 40 00 4a 00 52 00 5a 00 62 00 6a 00"},
        {"SexOfThreeHundredTakesTwoBytes",
         [] {
             return build<tp::UpdateUserInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 // 300 is 44 + 2 * 128. The low seven bits go first with the continuation bit set,
                 // which gives ac, and 02 follows.
                 m.set_sex(300);
             });
         },
         "08 01 18 ac 02"},
        {"AgeOf65535TakesThreeBytes",
         [] {
             return build<tp::UpdateUserInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_age(65535);
             });
         },
         "08 01 38 ff ff 03"},
        {"ConstellationOfThreeHundred",
         [] {
             return build<tp::UpdateUserInfoRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_constellation(300);
             });
         },
         "08 01 40 ac 02"},
        {"MoodEmpty",
         [] {
             return build<tp::UpdateUserMoodRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_mood("");
             });
         },
         "08 01 12 00"},
        {"NickNameEmpty",
         [] {
             return build<tp::UpdateUserNickNameRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_nick_name("");
             });
         },
         "08 01 12 00"},
        {"AvatarZeroAndEmpty",
         [] {
             return build<tp::UpdateAvatarRequest>([](auto& m) {
                 m.set_user_id(1);
                 m.set_avatar_id(0);
                 m.set_avatar("");
             });
         },
         "08 01 10 00 1a 00"},
        {"OnlineStateOfNoUserIsEmpty",
         [] { return build<tp::GetUserOnlineStateRequest>([](auto&) {}); }, ""},
        {"OnlineStateOfThreeUsers",
         [] {
             return build<tp::GetUserOnlineStateRequest>([](auto& m) {
                 m.add_user_id(4);
                 m.add_user_id(5);
                 m.add_user_id(6);
             });
         },
         "08 04 08 05 08 06"},
        {"CameraFlagIsOneByte",
         [] {
             return build<tp::UserOnlineStateInfo>([](auto& m) {
                 m.set_user_id(1);
                 // A bool travels as a varint, so true is the single byte 01 after the key 30 of
                 // number 6.
                 m.set_has_camera(true);
             });
         },
         "08 01 30 01"},
    };
    return cases;
}

class TerminalProtocolEncode : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(TerminalProtocolEncode, SerialisesToExactBytesAndParsesBack)
{
    expectEncode(GetParam());
}

// The first member of each case becomes the test name, so it must be unique in the table and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Requests, TerminalProtocolEncode, ::testing::ValuesIn(encodeCases()),
                         [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// Answers and pushes: values as the dispatcher reads them.

TEST(TerminalProtocolDecode, LoginAnswerOfUserFive)
{
    // The body splits into 0a 04 08 00 12 00 for the result and 10 05 for the user id. Fields that
    // were not sent read as zero or empty text.
    const auto m = parsed<tp::LoginResponse>("0a 04 08 00 12 00 10 05");
    EXPECT_TRUE(m.has_result());
    EXPECT_EQ(m.result().code(), 0u);
    EXPECT_EQ(m.result().msg(), "");
    EXPECT_EQ(m.user_id(), 5u);
    EXPECT_EQ(m.lumo_number(), 0u);
    EXPECT_EQ(m.token(), "");
    EXPECT_EQ(m.mts_port(), 0u);
}

TEST(TerminalProtocolDecode, LoginAnswerWithOnlyResultReadsZerosAndEmptyTexts)
{
    const auto m = parsed<tp::LoginResponse>("0a 05 08 07 12 01 78");
    EXPECT_EQ(m.result().code(), 7u);
    EXPECT_EQ(m.result().msg(), "x");
    // The value alone cannot tell an absent id from a zero that was sent. Only the has_ call shows
    // the difference.
    EXPECT_FALSE(m.has_user_id());
    EXPECT_EQ(m.user_id(), 0u);
    EXPECT_EQ(m.nick_name(), "");
    EXPECT_EQ(m.avatar(), "");
    EXPECT_EQ(m.mts_ip(), "");
}

TEST(TerminalProtocolDecode, AvatarIdOfLoginAnswerSentAsNumberIsKeptAside)
{
    // Key 28 means number 5 as a varint, but this message declares that number as text, which
    // needs the length-delimited key 2a. The parse succeeds and the value goes to the unknown
    // fields instead of avatar_id.
    const auto m = parsed<tp::LoginResponse>("0a 04 08 00 12 00 28 07");
    EXPECT_FALSE(m.has_avatar_id());
    EXPECT_EQ(m.avatar_id(), "");
    EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 1);
}

TEST(TerminalProtocolDecode, FriendStatePushWithoutAddress)
{
    const auto m = parsed<tp::FriendOnlineStateNotify>("08 07 10 04 18 01");
    EXPECT_EQ(m.user_id(), 7u);
    EXPECT_EQ(m.terminal_type(), 4u);
    EXPECT_EQ(m.online_state(), 1u);
    EXPECT_EQ(m.mts_ip(), "");
    EXPECT_EQ(m.mts_port(), 0u);
}

TEST(TerminalProtocolDecode, FriendsStatePushWithOneEntry)
{
    // The entry after 22 06 is six bytes long and holds 08 07 10 04 18 01, the same body as the
    // single push in the test above.
    const auto m =
        parsed<tp::FriendsOnlineStateNotify>("08 05 10 01 18 01 22 06 08 07 10 04 18 01");
    EXPECT_EQ(m.user_id(), 5u);
    EXPECT_EQ(m.sum_num(), 1u);
    EXPECT_EQ(m.cur_num(), 1u);
    // A fatal check is needed here, because reading entry 0 of an empty list would be out of
    // range.
    ASSERT_EQ(m.friend_state_size(), 1);
    EXPECT_EQ(m.friend_state(0).user_id(), 7u);
    EXPECT_EQ(m.friend_state(0).terminal_type(), 4u);
    EXPECT_EQ(m.friend_state(0).online_state(), 1u);
}

TEST(TerminalProtocolDecode, ExitGroupAnswerWithResult)
{
    // The result is number 3 in this answer and follows the two ids, while in the login answer it
    // is number 1. Its code c8 01 is 72 + 128 = 200.
    const auto m = parsed<tp::ExitGroupResponse>("08 05 10 07 1a 07 08 c8 01 12 02 6f 6b");
    EXPECT_EQ(m.user_id(), 5u);
    EXPECT_EQ(m.group_id(), 7u);
    EXPECT_EQ(m.result().code(), 200u);
    EXPECT_EQ(m.result().msg(), "ok");
}

TEST(TerminalProtocolDecode, DeleteGroupAnswerWithAndWithoutResult)
{
    const auto withResult = parsed<tp::DeleteGroupResponse>("1a 04 08 00 12 00");
    EXPECT_TRUE(withResult.has_result());
    EXPECT_EQ(withResult.result().code(), 0u);
    EXPECT_EQ(withResult.result().msg(), "");

    const auto empty = parsed<tp::DeleteGroupResponse>("");
    EXPECT_FALSE(empty.has_result());
    // Reading a sub-message that is not set gives the shared default instance and not a null, so
    // code() and msg() can be read without checking has_result() first.
    EXPECT_EQ(&empty.result(), &tp::Result::default_instance());
    EXPECT_EQ(empty.result().code(), 0u);
    EXPECT_EQ(empty.result().msg(), "");
}

TEST(TerminalProtocolDecode, FriendVerifySettingsWithFailureResult)
{
    const auto m =
        parsed<tp::GetFriendVerifyInfoResponse>("08 01 10 02 1a 01 61 22 05 08 03 12 01 65");
    EXPECT_EQ(m.verify_type(), 1u);
    EXPECT_EQ(m.question_type(), 2u);
    EXPECT_EQ(m.answer(), "a");
    EXPECT_EQ(m.result().code(), 3u);
    EXPECT_EQ(m.result().msg(), "e");
}

TEST(TerminalProtocolDecode, GroupInfoNumbersDifferBetweenAnswerAndUpdate)
{
    // Numbers 9 to 12 carry sub_type 5, group_number 10, avatar_id 6 and owner_id 12 in this
    // answer.
    const auto info = parsed<tp::GetGroupInfoResponse>("08 01 10 02 48 05 50 0a 58 06 60 0c");
    EXPECT_EQ(info.sub_type(), 5u);
    EXPECT_EQ(info.group_number(), 10u);
    EXPECT_EQ(info.avatar_id(), 6u);
    EXPECT_EQ(info.owner_id(), 12u);
    EXPECT_EQ(info.group_name(), "");

    // The bytes 48 05, which meant sub_type above, mean avatar_id in the update, and number 10 is
    // sub_type. Values must therefore be carried over by field name and not by number.
    const auto update = parsed<tp::UpdateGroupInfoRequest>("08 01 10 02 48 05 50 06");
    EXPECT_EQ(update.avatar_id(), 5u);
    EXPECT_EQ(update.sub_type(), 6u);
}

TEST(TerminalProtocolDecode, WideVarintInThirtyTwoBitFieldKeepsLowBits)
{
    // 2^32 + 5 sent as branch_sort.
    const auto m = parsed<tp::AddBranchResponse>("08 01 20 85 80 80 80 10");
    // The varint 85 80 80 80 10 is 5 + 16 * 2^28. The parse does not refuse it: the upper 32 bits
    // are dropped and 5 is left.
    EXPECT_EQ(m.branch_sort(), 5u);
    EXPECT_EQ(m.branch_id(), 0u);
    EXPECT_EQ(m.branch_name(), "");
}

TEST(TerminalProtocolDecode, NegativeModeReadsBack)
{
    // The second number is the smallest int32 after sign extension. Its fifth byte, f8, carries
    // bits 28 to 34 and sets those from 31 up, and the bytes after it fill the rest up to bit 63.
    const auto m = parsed<tp::GetGroupOptionResponse>(
        "0a 04 08 00 12 00 30 ff ff ff ff ff ff ff ff ff 01 38 80 80 80 80 f8 ff ff ff ff 01");
    EXPECT_EQ(m.msg_mode(), -1);
    EXPECT_EQ(m.talk_mode(), INT32_MIN);
}

TEST(TerminalProtocolDecode, InvalidUtf8TextIsKeptByteForByte)
{
    // ff and fe cannot occur in valid UTF-8. The schema is proto2, where parsing does not refuse
    // such text, so code that shows it has to cope with invalid sequences.
    const std::string body = fromHex("08 01 10 02 18 01 22 02 ff fe");
    tp::AddFriendVerifyResponse m;
    ASSERT_TRUE(parse(m, body));
    EXPECT_EQ(m.reason(), std::string("\xff\xfe"));
    EXPECT_EQ(m.SerializeAsString(), body);
}

TEST(TerminalProtocolDecode, ListEntriesKeepWireOrderAndDuplicates)
{
    // Two entries for user 9, the first without a state and the second with state 1. Repeated
    // entries are not merged by id, so a reader that keeps one state per user has to decide which
    // entry counts.
    const auto m = parsed<tp::GetUserOnlineStateResponse>("0a 02 08 09 0a 04 08 09 10 01");
    ASSERT_EQ(m.user_info_size(), 2);
    EXPECT_EQ(m.user_info(0).user_id(), 9u);
    EXPECT_EQ(m.user_info(0).online_state(), 0u);
    EXPECT_EQ(m.user_info(1).user_id(), 9u);
    EXPECT_EQ(m.user_info(1).online_state(), 1u);
}

TEST(TerminalProtocolDecode, BranchListWithMembers)
{
    // The branch is eleven bytes long (0b): id 3, name b, and a member of four bytes under key 22.
    // The member holds user id 4 and an empty remark.
    const auto m =
        parsed<tp::GetBranchListResponse>("08 01 1a 0b 08 03 12 01 62 22 04 08 04 12 00");
    EXPECT_EQ(m.user_id(), 1u);
    ASSERT_EQ(m.list_item_size(), 1);
    const tp::BranchListItem& branch = m.list_item(0);
    EXPECT_EQ(branch.branch_id(), 3u);
    EXPECT_EQ(branch.branch_name(), "b");
    EXPECT_EQ(branch.branch_sort(), 0u);
    ASSERT_EQ(branch.users_size(), 1);
    EXPECT_EQ(branch.users(0).user_id(), 4u);
    // The remark was sent as 12 00, so it is present although empty. The branch's sort number
    // above was not sent and merely reads as zero.
    EXPECT_TRUE(branch.users(0).has_user_remark());
    EXPECT_EQ(branch.users(0).user_remark(), "");
}

// ---------------------------------------------------------------------------
// Repeated numbers: written one key per element, read in either form.

struct ListCase
{
    const char* message;
    const char* field;
    // This is also the expected output, so its fields have to stand in field-number order.
    const char* unpacked;
    // The same list under one length-delimited key: 1a 02 02 03 holds two bytes with the elements
    // 2 and 3.
    const char* packed;
    std::vector<uint64_t> ids;
};

// GoogleTest finds this overload through the argument's namespace. Without it, a failure would
// show the parameter as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.message << "." << c.field;
}

class TerminalProtocolNumberList : public ::testing::TestWithParam<ListCase>
{
};

// Reads through reflection because the concrete type is known only by name at run time. The field
// must be a repeated uint64 of that message, since the typed getter does not accept other kinds.
std::vector<uint64_t> idsOf(const Message& message, const char* field)
{
    const FieldDescriptor* fd = message.GetDescriptor()->FindFieldByName(field);
    std::vector<uint64_t> ids;
    for (int i = 0; i < message.GetReflection()->FieldSize(message, fd); ++i)
        ids.push_back(message.GetReflection()->GetRepeatedUInt64(message, fd, i));
    return ids;
}

TEST_P(TerminalProtocolNumberList, PackedAndUnpackedGiveTheSameListWrittenUnpacked)
{
    const ListCase& c = GetParam();
    auto fromUnpacked = accessMessage(c.message);
    auto fromPacked = accessMessage(c.message);
    ASSERT_NE(fromUnpacked, nullptr);
    ASSERT_TRUE(parse(*fromUnpacked, fromHex(c.unpacked)));
    ASSERT_TRUE(parse(*fromPacked, fromHex(c.packed)));

    EXPECT_EQ(idsOf(*fromUnpacked, c.field), c.ids);
    EXPECT_EQ(idsOf(*fromPacked, c.field), c.ids);
    // The message that was read from the packed form is written out again unpacked, so the input
    // form is not remembered. Passing the expected text through fromHex and toHex gives both sides
    // the same spelling, and only the bytes are compared.
    EXPECT_EQ(toHex(fromPacked->SerializeAsString()), toHex(fromHex(c.unpacked)));
}

// The list 3, 2, 3 shows that elements are neither sorted nor made unique. The manager list also
// carries 22 04 08 00 12 00, because its result is required. Tests are named after the message, so
// each message can appear only once here.
INSTANTIATE_TEST_SUITE_P(
    Lists, TerminalProtocolNumberList,
    ::testing::Values(
        ListCase{
            "GetFriendListResponse", "friend_id", "08 01 18 02 18 03", "08 01 1a 02 02 03", {2, 3}},
        ListCase{"GetFriendBasicInfoRequest",
                 "friend_id",
                 "08 01 10 02 10 03",
                 "08 01 12 02 02 03",
                 {2, 3}},
        ListCase{"GetGroupUserListResponse", "user_id", "08 02 08 03", "0a 02 02 03", {2, 3}},
        ListCase{
            "GetGroupUserInfoRequest", "user_id", "08 07 10 02 10 03", "08 07 12 02 02 03", {2, 3}},
        ListCase{"GetUserOnlineStateRequest",
                 "user_id",
                 "08 03 08 02 08 03",
                 "0a 03 03 02 03",
                 {3, 2, 3}},
        ListCase{"GetGroupManagerListResponse",
                 "group_user_id",
                 "18 05 18 07 22 04 08 00 12 00",
                 "1a 02 05 07 22 04 08 00 12 00",
                 {5, 7}}),
    [](const auto& info) { return std::string(info.param.message); });

// The list arrives in three pieces: a single 9, a packed run of 2 and 3, and a single 2. Each
// piece is appended to what is already there, and a later one does not replace an earlier one.
TEST(TerminalProtocolNumberListMixed, PackedAndUnpackedElementsAppendInWireOrder)
{
    const auto m = parsed<tp::GetGroupUserListResponse>("08 09 0a 02 02 03 08 02");
    // The extra parentheses around the expected vector keep the commas inside its braces from
    // being read as separators of macro arguments.
    EXPECT_EQ(std::vector<uint64_t>(m.user_id().begin(), m.user_id().end()),
              (std::vector<uint64_t>{9, 2, 3, 2}));
}

// ---------------------------------------------------------------------------
// Bodies that must be refused: a required field missing anywhere in the
// tree, or bytes that are not a complete encoding.

struct RejectCase
{
    // Becomes the test name, so it has to be unique among the cases and use only letters, digits
    // and underscores.
    const char* name;
    const char* message;
    const char* hex;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class TerminalProtocolReject : public ::testing::TestWithParam<RejectCase>
{
};

TEST_P(TerminalProtocolReject, ParseFails)
{
    const RejectCase& c = GetParam();
    auto message = accessMessage(c.message);
    // Without this check a misspelled message name would end in a null access below instead of a
    // clear failure.
    ASSERT_NE(message, nullptr) << c.message;
    // If the body is accepted by mistake, the output shows what was read from it.
    EXPECT_FALSE(parse(*message, fromHex(c.hex))) << message->DebugString();
}

// The first cases leave out a required field: in ThirdBranchWithoutId two entries are complete,
// and the third, with just a name, still fails the whole body. The later ones break the encoding.
// Key 00 is invalid, and 0c closes a group that was not opened. In 08 85 the high bit promises
// another byte. 22 05 61 announces five bytes and has one. A lone 00 goes to a message that
// accepts an empty body, so the key itself causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TerminalProtocolReject,
    ::testing::Values(
        RejectCase{"LoginAnswerResultWithoutCode", "LoginResponse", "0a 02 12 00 10 05"},
        RejectCase{"ExitAnswerWithoutResult", "ExitGroupResponse", "08 05 10 07"},
        RejectCase{"ExitAnswerResultWithoutMsg", "ExitGroupResponse", "08 05 10 07 1a 03 08 c8 01"},
        RejectCase{"AddFriendNotifyResultWithoutMsg", "AddFriendNotify", "0a 02 08 00 10 01 18 02"},
        RejectCase{"JoinApplicationWithoutText", "JoinGroupVerifyRequest", "08 01 10 02"},
        RejectCase{"FriendInfoEntryWithoutUserId", "GetFriendBasicInfoResponse",
                   "08 01 12 02 08 02 12 03 12 01 61"},
        RejectCase{"MemberInfoEntryWithoutUserId", "GetGroupUserInfoResponse",
                   "08 07 12 02 08 02 12 02 18 01"},
        RejectCase{"FriendsStateEntryWithoutState", "FriendsOnlineStateNotify",
                   "08 05 10 01 18 01 22 04 08 07 10 04"},
        RejectCase{"ThirdBranchWithoutId", "GetBranchListResponse",
                   "08 01 1a 02 08 01 1a 02 08 02 1a 03 12 01 63"},
        RejectCase{"BranchMemberWithoutUserId", "GetBranchListResponse",
                   "08 01 1a 06 08 01 22 02 12 00"},
        RejectCase{"OptionalResultWithoutMsg", "DeleteGroupResponse", "1a 02 08 00"},
        RejectCase{"ManagerListWithoutResult", "GetGroupManagerListResponse", "18 05 18 07"},
        RejectCase{"GroupOptionResultWithoutMsg", "GetGroupOptionResponse", "0a 02 08 00 10 01"},
        RejectCase{"GroupInfoWithoutGroupId", "GetGroupInfoResponse", "08 01 1a 01 67"},
        RejectCase{"GroupCardWithoutGroupId", "GetGroupUserCardResponse", "08 01 1a 01 6e"},
        RejectCase{"KickOfflineWithoutResult", "KickUserOffline", "12 01 61 18 50"},
        RejectCase{"OnlineStateEntryWithoutUserId", "GetUserOnlineStateResponse",
                   "0a 02 08 01 0a 02 10 01"},
        RejectCase{"VerifySettingsWithoutResult", "GetFriendVerifyInfoResponse", "08 01"},
        RejectCase{"EmptyDeleteFriendPush", "DeleteFriendNotify", ""},
        RejectCase{"EmptyAddFriendAnswer", "AddFriendResponse", ""},
        RejectCase{"EmptyGroupOptionAnswer", "GetGroupOptionResponse", ""},
        RejectCase{"EmptyAddBranchAnswer", "AddBranchResponse", ""},
        RejectCase{"ZeroKeyAsLastByte", "KeepaliveRequest", "08 05 00"},
        RejectCase{"ZeroKeyBeforeMoreFields", "LogoutRequest", "08 05 00 10 01"},
        RejectCase{"ZeroKeyInBodyWithoutRequiredFields", "GetUserOnlineStateResponse", "00"},
        RejectCase{"EndGroupKey", "KeepaliveRequest", "08 05 0c"},
        RejectCase{"TruncatedVarint", "KeepaliveRequest", "08 85"},
        RejectCase{"TruncatedTwoByteKey", "GetUserInfoResponse", "08 01 82"},
        RejectCase{"LengthPastEnd", "AddFriendVerifyResponse", "08 01 10 02 18 01 22 05 61"},
        RejectCase{"SubMessageLengthPastEnd", "LoginResponse", "0a 06 08 00 12 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The runtime names the message and the missing fields when it refuses one.
class CapturedLog
{
public:
    // SetLogHandler returns the handler it replaces, which is kept for the destructor to put back.
    // Only one object may exist at a time: a second would store handle() itself as the previous
    // handler, and the original would be lost.
    CapturedLog() { s_previous = google::protobuf::SetLogHandler(&CapturedLog::handle); }
    ~CapturedLog() { google::protobuf::SetLogHandler(s_previous); }
    // A copy would run the destructor a second time and put the old handler back while the first
    // object is still capturing.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    static std::string text() { return s_text; }

private:
    // The library takes a plain function pointer, so the handler has to be static and can reach
    // only static state. The level, file and line are ignored.
    static void handle(google::protobuf::LogLevel, const char*, int, const std::string& message)
    {
        // Messages are appended one per line and the constructor does not clear them, so text()
        // also holds what earlier objects captured.
        s_text += message + "\n";
    }
    static inline std::string s_text;
    static inline google::protobuf::LogHandler* s_previous = nullptr;
};

TEST(TerminalProtocolRejectLog, NamesMessageAndMissingFields)
{
    // The object must exist before the parse, because the message is logged during that call.
    CapturedLog log;
    tp::ExitGroupResponse m;
    // The body has user id 5 and a result with just the code 200. That leaves two gaps at
    // different depths: group_id in the message itself and msg inside the result.
    ASSERT_FALSE(parse(m, fromHex("08 05 1a 03 08 c8 01")));
    EXPECT_NE(CapturedLog::text().find("TerminalProtocol.ExitGroupResponse"), std::string::npos)
        << CapturedLog::text();
    EXPECT_NE(CapturedLog::text().find("group_id"), std::string::npos) << CapturedLog::text();
    // A field missing in a sub-message is named by its path from the outer message, which tells it
    // apart from a field of the same name further up.
    EXPECT_NE(CapturedLog::text().find("result.msg"), std::string::npos) << CapturedLog::text();
}

// ---------------------------------------------------------------------------
// Fields the schema does not declare, or declared numbers with another wire
// type, are kept aside and written out again after the known fields.

struct UnknownCase
{
    const char* name;
    const char* message;
    const char* hex; // known fields first, so that re-serialising keeps the order
};

void PrintTo(const UnknownCase& c, std::ostream* os)
{
    *os << c.name;
}

class TerminalProtocolUnknown : public ::testing::TestWithParam<UnknownCase>
{
};

// Each message keeps the unknown fields of its own level, so the count has to descend into
// sub-messages. In the case InsideResult the outer message has none and the result has one.
// Elements of repeated fields are not visited, so a case with unknown fields only there would
// count as zero.
int unknownCount(const Message& message)
{
    int count = message.GetReflection()->GetUnknownFields(message).field_count();
    std::vector<const FieldDescriptor*> fields;
    // ListFields returns just the fields that are set, so no absent sub-message is entered.
    message.GetReflection()->ListFields(message, &fields);
    for (const FieldDescriptor* fd : fields) {
        if (fd->type() == FieldDescriptor::TYPE_MESSAGE && !fd->is_repeated())
            count += unknownCount(message.GetReflection()->GetMessage(message, fd));
    }
    return count;
}

TEST_P(TerminalProtocolUnknown, ParsesAndIsWrittenOutAgain)
{
    const UnknownCase& c = GetParam();
    auto message = accessMessage(c.message);
    ASSERT_NE(message, nullptr);
    const std::string body = fromHex(c.hex);
    ASSERT_TRUE(parse(*message, body));
    // Without this check a case would still pass after the schema had come to declare the number,
    // since a known field is written out again as well.
    EXPECT_GT(unknownCount(*message), 0);
    EXPECT_EQ(toHex(message->SerializeAsString()), toHex(body));
}

// Key c2 3e is 66 + 62 * 128 = 8002, which is number 1000 with a length. 7b and 7c open and close
// a group of number 15, kept whole with its content. The delete answer starts with number 3 and
// then has 1 and 2: number 3 is the declared one, and unknown fields are written after it.
// InsideResult keeps its extra field within the result's six bytes.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TerminalProtocolUnknown,
    ::testing::Values(
        UnknownCase{"UndeclaredNumber", "KeepaliveRequest", "08 05 78 01"},
        UnknownCase{"LargeUndeclaredNumber", "KeepaliveRequest", "08 05 c2 3e 01 61"},
        UnknownCase{"UndeclaredGroup", "KeepaliveRequest", "08 05 7b 08 01 7c"},
        UnknownCase{"LoginAvatarIdAsNumber", "LoginResponse", "0a 04 08 00 12 00 28 07"},
        UnknownCase{"InsideResult", "LoginResponse", "0a 06 08 00 12 00 18 01 10 05"},
        UnknownCase{"FriendInfoNumbersThreeAndFour", "FriendBasicInfo", "08 01 28 05 18 07 20 08"},
        UnknownCase{"DeleteGroupNumbersOneAndTwo", "DeleteGroupResponse",
                    "1a 04 08 00 12 00 08 01 10 02"},
        UnknownCase{"OnlineStateNumberFive", "UserOnlineStateInfo", "08 01 28 09"},
        UnknownCase{"GroupCardRequestNumberTwo", "GetGroupUserCardRequest", "08 01 18 02 10 05"},
        UnknownCase{"TextSentAsNumber", "AddBranchResponse", "08 01 18 05"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers next to known ones must not spill into them. For the friend entry 28 05 is the avatar
// id, while 18 07 and 20 08 are set aside, so the name stays empty.
TEST(TerminalProtocolUnknownValues, KnownFieldsBesideUnknownOnesStayUntouched)
{
    const auto info = parsed<tp::FriendBasicInfo>("08 01 28 05 18 07 20 08");
    EXPECT_EQ(info.user_id(), 1u);
    EXPECT_EQ(info.avatar_id(), 5u);
    EXPECT_EQ(info.nick_name(), "");

    const auto branch = parsed<tp::AddBranchResponse>("08 01 18 05");
    // Number 3 is the branch name and expects text. The varint sent in its place does not even
    // mark the field as present.
    EXPECT_FALSE(branch.has_branch_name());
    EXPECT_EQ(branch.branch_name(), "");

    const auto card = parsed<tp::GetGroupUserCardRequest>("08 01 18 02 10 05");
    // The value 5 under number 2 is not taken for the group, which this request reads from number
    // 3.
    EXPECT_EQ(card.group_id(), 2u);
}

} // namespace
