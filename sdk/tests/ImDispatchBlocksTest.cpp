// What the instant-messaging blocks hold: every field of the single blocks,
// texts cut to their arrays, list blocks of no, one and several elements, the
// branch list's arrays, and the limit on what one frame may make the library
// allocate.

#include "ImDispatchSupport.h"
#include "MessageTransferServer.pb.h"
#include "terminal_protocol.pb.h"

#include <cstdio>
#include <functional>

namespace kora::test {
namespace {

namespace tp = TerminalProtocol;
using ImDispatchBlocksTest = ImDispatchFixture;

// Callers pass mutable_result(), which creates the nested message, so the answer carries a result
// even when the code is 0 and the text is empty. A message built without this call has no result
// at all, as in the drop group case.
void setResult(tp::Result* result, std::uint32_t code, const std::string& msg)
{
    result->set_code(code);
    result->set_msg(msg);
}

// One message and the callback it must cause. The command id alone does not settle the callback:
// 0x410f sent as an answer reaches RecvMsg_FriendVerificationRequestResponse, sent as a push it
// reaches RecvMsg_FriendVerificationRequest, and 0x414b is split the same way. That is why push
// belongs to the case.
struct BlockCase
{
    const char* name;
    std::uint16_t commandId;
    bool push;
    std::string body;
    const char* callback;
    std::string expected; // the whole block, byte for byte
};

// Each scope fills a protobuf message m and, by hand, the block b that the library should build
// from it. b starts as b{}, so a member without an assignment is expected to be zero, and a field
// the library fills unexpectedly shows up in the comparison. Ids within one case differ, so two
// swapped ids cannot pass.
std::vector<BlockCase> blockCases()
{
    std::vector<BlockCase> cases;
    {
        tp::AddFriendResponse m;
        m.set_verify_type(0x10002); // 16-bit fields keep the low half
        m.set_question_type(3);
        AddFriendResponse_t b{};
        b.verify_type = 2;
        b.question_type = 3;
        cases.push_back({"add friend", 0x4107, false, m.SerializeAsString(),
                         "RecvMsg_AddFriendResponse", bytesOf(b)});
    }
    {
        tp::AddFriendVerifyResponse m;
        // All 64 bits are set, so an id that passes through a 32-bit variable on its way into the
        // block comes out different.
        m.set_user_id(0xFFFFFFFFFFFFFFFFull);
        m.set_friend_id(2);
        m.set_is_allow(1);
        m.set_reason("no thanks");
        FriendVerificationRequestResponse_t b{};
        b.user_id = 0xFFFFFFFFFFFFFFFFull;
        b.friend_id = 2;
        b.is_allow = 1;
        setText(b.reason, "no thanks");
        cases.push_back({"verification answer", 0x410f, false, m.SerializeAsString(),
                         "RecvMsg_FriendVerificationRequestResponse", bytesOf(b)});
    }
    {
        tp::GetUserInfoResponse m;
        m.set_user_id(1);
        m.set_friend_id(2);
        m.set_lumo_number(3);
        m.set_user_name("user");
        m.set_email("a@b.c");
        m.set_nick_name("nick");
        m.set_user_grade(4);
        m.set_sign("sign");
        // 0x10001 is 1 with bit 16 set on top, and b.sex expects 1. A plain 1 would not show
        // whether a value too large for the field is cut, capped or refused.
        m.set_sex(0x10001);
        m.set_constellation(5);
        m.set_age(30);
        m.set_birthday("2000-01-01");
        m.set_city("city");
        m.set_mobile("123");
        m.set_personal_desc("desc");
        m.set_like("like");
        // This text has no counterpart in b. Because the whole record is compared, it would be
        // noticed if it ended up in some field of the block.
        m.set_real_name("never passed on");
        GetUserInfoResponse_t b{};
        b.user_id = 1;
        b.friend_id = 2;
        b.lumo_number = 3;
        setText(b.user_name, "user");
        setText(b.email, "a@b.c");
        setText(b.nick_name, "nick");
        b.user_grade = 4;
        setText(b.sign, "sign");
        b.sex = 1;
        b.constellation = 5;
        b.age = 30;
        setText(b.birthday, "2000-01-01");
        setText(b.city, "city");
        setText(b.mobile, "123");
        setText(b.personal_desc, "desc");
        setText(b.like, "like");
        cases.push_back({"user info", 0x410a, false, m.SerializeAsString(),
                         "RecvMsg_GetUserInfoResponse", bytesOf(b)});
    }
    {
        tp::AddBranchResponse m;
        m.set_user_id(1);
        m.set_branch_id(2);
        m.set_branch_name("family");
        m.set_branch_sort(3);
        AddBranchResponse_t b{};
        b.user_id = 1;
        b.branch_id = 2;
        setText(b.branch_name, "family");
        b.branch_sort = 3;
        cases.push_back({"add branch", 0x4111, false, m.SerializeAsString(),
                         "RecvMsg_AddBranchResponse", bytesOf(b)});
    }
    {
        tp::GetFriendVerifyInfoResponse m;
        m.set_verify_type(1);
        m.set_question_type(2);
        m.set_answer("blue");
        setResult(m.mutable_result(), 7, "seven");
        GetFriendSettingResponse_t b{};
        b.code = 7;
        b.verify_type = 1;
        b.question_type = 2;
        setText(b.answer, "blue");
        setText(b.msg, "seven");
        cases.push_back({"friend setting", 0x4147, false, m.SerializeAsString(),
                         "RecvMsg_GetFriendSettingResponse", bytesOf(b)});
    }
    {
        tp::JoinGroupResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_verify_type(3);
        JoinGroupResponse_t b{};
        b.group_id = 2;
        b.user_id = 1;
        b.verify_type = 3;
        cases.push_back({"join group", 0x4121, false, m.SerializeAsString(),
                         "RecvMsg_JoinGroupResponse", bytesOf(b)});
    }
    {
        tp::ExitGroupResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        // The code is cut to 16 bits in this block: 0x12345 loses its 0x10000 and arrives as
        // 0x2345. The width differs from block to block, as the join verify answer and the join
        // outcome expect all 32 bits, so one shared conversion for result codes would break one
        // side or the other.
        setResult(m.mutable_result(), 0x12345, "left");
        QuitGroupResponse_t b{};
        b.group_id = 2;
        b.user_id = 1;
        b.code = 0x2345;
        setText(b.msg, "left");
        cases.push_back({"quit group", 0x4122, false, m.SerializeAsString(),
                         "RecvMsg_QuitGroupResponse", bytesOf(b)});
    }
    {
        tp::CreateGroupResponse m;
        setResult(m.mutable_result(), 0, "created");
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_group_number(3);
        CreateGroupResponse_t b{};
        b.user_id = 1;
        b.group_id = 2;
        b.group_number = 3;
        setText(b.msg, "created");
        cases.push_back({"create group", 0x4126, false, m.SerializeAsString(),
                         "RecvMsg_CreateGroupReqsponse", bytesOf(b)});
    }
    {
        // No result at all: code 0 and an empty text.
        DropGroupResponse_t b{};
        // An empty string is valid protobuf for a message in which no field is required, so this
        // body still parses. The callback must therefore run and receive a block of zeros, rather
        // than the answer being dropped.
        cases.push_back(
            {"drop group", 0x4127, false, "", "RecvMsg_DropGroupReqsponse", bytesOf(b)});
    }
    {
        tp::GetGroupInfoResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_group_name("name");
        m.set_remark("remark");
        m.set_type(3);
        m.set_group_intro("intro");
        m.set_group_notice("notice");
        m.set_avatar("avatar");
        m.set_sub_type(4);
        m.set_group_number(5);
        m.set_avatar_id(6);
        m.set_owner_id(7);
        GetGroupInfoResponse_t b{};
        b.user_id = 1;
        b.group_id = 2;
        setText(b.group_name, "name");
        setText(b.remark, "remark");
        b.type = 3;
        setText(b.group_intro, "intro");
        setText(b.group_notice, "notice");
        setText(b.avatar, "avatar");
        b.sub_type = 4;
        b.group_number = 5;
        b.avatar_id = 6;
        b.owner_id = 7;
        cases.push_back({"group info", 0x412b, false, m.SerializeAsString(),
                         "RecvMsg_GetGroupInfoReqsponse", bytesOf(b)});
    }
    {
        tp::GetGroupUserCardResponse m;
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_nickname("nick");
        m.set_tel("555");
        m.set_email("e@x");
        m.set_remark("remark");
        GetGroupCardResponse_t b{};
        b.user_id = 1;
        b.group_id = 2;
        setText(b.nickname, "nick");
        setText(b.tel, "555");
        setText(b.email, "e@x");
        setText(b.remark, "remark");
        cases.push_back({"group card", 0x412d, false, m.SerializeAsString(),
                         "RecvMsg_GetGroupCardReqsponse", bytesOf(b)});
    }
    // The message is filled in the same way for all three codes, so the zero ids expected for code
    // 1 come from the library leaving them out, not from missing input. Codes 0 and 2 on either
    // side show that 1 is a special value and not the start of a range. The -5 checks that a
    // negative mode keeps its sign.
    for (const std::uint32_t code : {0u, 1u, 2u}) {
        tp::GetGroupOptionResponse m;
        setResult(m.mutable_result(), code, "option");
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_verify_type(3);
        m.set_channel_id(4);
        m.set_msg_mode(-5);
        m.set_talk_mode(6);
        GetGroupOptionResponse_t b{};
        b.code = code;
        setText(b.msg, "option");
        if (code != 1) { // code 1 carries the code and the text only
            b.user_id = 1;
            b.group_id = 2;
            b.verify_type = 3;
            b.channel_id = 4;
            b.msg_mode = -5;
            b.talk_mode = 6;
        }
        cases.push_back({"group option", 0x4148, false, m.SerializeAsString(),
                         "RecvMsg_GetGroupOptionReqsponse", bytesOf(b)});
    }
    {
        tp::JoinGroupVerifyResponse m;
        setResult(m.mutable_result(), 0x10000, "pending");
        JoinGroupVerifyResponse_t b{};
        b.code = 0x10000; // the whole 32-bit code
        setText(b.msg, "pending");
        cases.push_back({"join verify answer", 0x414b, false, m.SerializeAsString(),
                         "RecvMsg_JoinGroupVerifyResponse", bytesOf(b)});
    }
    {
        tp::DeleteFriendNotify m;
        m.set_user_id(1);
        m.set_friend_id(2);
        DeleteFrientNotify_t b{};
        b.user_id = 1;
        b.friend_id = 2;
        cases.push_back({"delete notify", 0x4108, true, m.SerializeAsString(),
                         "RecvMsg_DeleteFrientNotify", bytesOf(b)});
        // The same body under a second command id must give the same block through the same
        // callback, so both ids have to stay wired to it.
        cases.push_back({"delete notify again", 0x410e, true, m.SerializeAsString(),
                         "RecvMsg_DeleteFrientNotify", bytesOf(b)});
    }
    {
        tp::AddFriendVerifyRequest m;
        m.set_user_id(1);
        m.set_friend_id(2);
        m.set_type(3);
        m.set_question_type(4);
        m.set_verify_msg("hi");
        FriendVerificationRequest_t b{};
        b.user_id = 1;
        b.friend_id = 2;
        b.type = 3;
        b.question_type = 4;
        setText(b.verify_msg, "hi");
        cases.push_back({"friend request", 0x410f, true, m.SerializeAsString(),
                         "RecvMsg_FriendVerificationRequest", bytesOf(b)});
    }
    {
        tp::FriendOnlineStateNotify m;
        m.set_user_id(1);
        m.set_terminal_type(2);
        // Cut to the low 16 bits like the other narrow fields: 0x30003 without its upper half is
        // 3.
        m.set_online_state(0x30003);
        m.set_mts_ip("10.0.0.1");
        m.set_mts_port(8002);
        FriendStateNotify_t b{};
        b.user_id = 1;
        b.terminal_type = 2;
        b.online_state = 3;
        setText(b.mts_ip, "10.0.0.1");
        b.mts_port = 8002;
        cases.push_back({"friend state", 0x4115, true, m.SerializeAsString(),
                         "RecvMsg_FriendStateNotify", bytesOf(b)});
    }
    {
        tp::AddFriendNotify m;
        // 0x10009 becomes 9 here, while the join outcome further down keeps its 0x10001 whole.
        setResult(m.mutable_result(), 0x10009, "added");
        m.set_user_id(1);
        m.set_friend_id(2);
        AddFriendNotify_t b{};
        b.user_id = 1;
        b.friend_id = 2;
        b.code = 9;
        setText(b.msg, "added");
        cases.push_back({"friend added", 0x4142, true, m.SerializeAsString(),
                         "RecvMsg_AddFriendNotify", bytesOf(b)});
    }
    {
        tp::JoinGroupVerifyRequest m;
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_verify_type(3);
        m.set_verify_msg("please");
        m.set_group_manager_id(4);
        JoinGroupVerifyRequest_t b{};
        b.group_id = 2;
        b.user_id = 1;
        b.verify_type = 3;
        setText(b.verify_msg, "please");
        b.group_manager_id = 4;
        cases.push_back({"join request", 0x414b, true, m.SerializeAsString(),
                         "RecvMsg_JoinGroupVerifyRequest", bytesOf(b)});
    }
    {
        tp::JoinGroupNotify m;
        setResult(m.mutable_result(), 0x10001, "refused");
        m.set_user_id(1);
        m.set_group_id(2);
        m.set_group_manager_id(3);
        JoinGroupAuditNotify_t b{};
        b.code = 0x10001;
        setText(b.msg, "refused");
        b.user_id = 1;
        b.group_id = 2;
        b.group_manager_id = 3;
        cases.push_back({"join outcome", 0x414d, true, m.SerializeAsString(),
                         "RecvMsg_JoinGroupAuditNotify", bytesOf(b)});
    }
    {
        lumo_mts::DownlinkMessageRequest m;
        m.set_from_user_id(1);
        m.set_to_user_id(2);
        m.set_message_pts(3);
        m.set_message_type(100);
        m.set_message("hello");
        RecvMsgRequest_t b{};
        b.from_user_id = 1;
        b.to_user_id = 2;
        b.message_pts = 3;
        b.message_type = 100;
        // The message has no length field that is set here. The library derives message_len from
        // the text, which gives 5 for "hello", so the terminating zero is not counted.
        b.message_len = 5;
        setText(b.message, "hello");
        cases.push_back({"private message", 0x4222, true, m.SerializeAsString(),
                         "RecvMsg_RecvMessage", bytesOf(b)});
    }
    return cases;
}

// Sends every case through the fixture and compares the recorded block with the expected one. The
// assertions are fatal, so the first case that fails ends the test and the later cases do not run;
// SCOPED_TRACE names the case in the failure message.
TEST_F(ImDispatchBlocksTest, SingleBlocksCarryEveryFieldAndNothingElse)
{
    for (const BlockCase& c : blockCases()) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases. Without clearing it, names() would still list the
        // callbacks of earlier cases and the check for a single callback would fail.
        notify.clear();
        ASSERT_EQ(c.push ? push(c.commandId, c.body) : answer(c.commandId, c.body), 1);
        ASSERT_EQ(notify.names(), std::vector<std::string>{c.callback});
        const std::string got = notify.last(c.callback).record;
        // The sizes have to agree before the loop, because it indexes both strings with the length
        // of only one of them.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Comparing byte by byte gives the offset of the first difference, which leads to the
            // field at fault. Comparing whole strings would print two long binary dumps instead.
            ASSERT_EQ(got[i], c.expected[i]) << "first difference at byte " << i;
        }
    }
}

// Tries each array size around its limit. With mobile, whose size is 20, the lengths are 18, 19,
// 20 and 60, and the bytes kept are 18, 19, 19 and 19, so one byte is left for the terminating
// zero.
TEST_F(ImDispatchBlocksTest, TextsAreCutToOneByteLessThanTheirArray)
{
    struct Field
    {
        const char* name;
        // Must equal the real size of the array in GetUserInfoResponse_t. The check of the tail
        // reads up to this many bytes from the start of the array, so a larger number would run
        // into the next member.
        std::size_t size;
        std::function<void(tp::GetUserInfoResponse&, const std::string&)> set;
        // Returns a pointer into the block it is given, so that block has to outlive the pointer.
        // This is why the loop below keeps its block in a named local before calling get.
        std::function<const char*(const GetUserInfoResponse_t&)> get;
    };
    const Field fields[] = {
        {"mobile", 20, [](auto& m, auto& t) { m.set_mobile(t); }, [](auto& b) { return b.mobile; }},
        {"user_name", 32, [](auto& m, auto& t) { m.set_user_name(t); },
         [](auto& b) { return b.user_name; }},
        {"nick_name", 64, [](auto& m, auto& t) { m.set_nick_name(t); },
         [](auto& b) { return b.nick_name; }},
        {"sign", 128, [](auto& m, auto& t) { m.set_sign(t); }, [](auto& b) { return b.sign; }},
        {"personal_desc", 500, [](auto& m, auto& t) { m.set_personal_desc(t); },
         [](auto& b) { return b.personal_desc; }},
    };
    for (const Field& field : fields) {
        for (const std::size_t length :
             {field.size - 2, field.size - 1, field.size, field.size + 40}) {
            SCOPED_TRACE(testing::Message() << field.name << " with " << length << " bytes");
            std::string text;
            for (std::size_t i = 0; i < length; ++i) {
                // Neighbouring letters differ, so a copy that is shifted or starts at the wrong
                // byte does not match. A text of one repeated letter would hide that.
                text.push_back(static_cast<char>('a' + i % 26));
            }
            tp::GetUserInfoResponse message;
            message.set_user_id(1);
            field.set(message, text);
            notify.clear();
            ASSERT_EQ(answer(0x410a, message.SerializeAsString()), 1);
            const auto block =
                notify.last("RecvMsg_GetUserInfoResponse").as<GetUserInfoResponse_t>();
            const char* array = field.get(block);
            const std::size_t kept = std::min(length, field.size - 1);
            EXPECT_EQ(std::string(array, kept), text.substr(0, kept));
            // Everything behind the kept bytes has to be zero, not just the terminator. For mobile
            // that is two bytes after 18 letters and one byte after 19 or more.
            EXPECT_EQ(std::string(array + kept, field.size - kept),
                      std::string(field.size - kept, '\0'));
        }
    }
}

// Checks the text and its length apart from each other, because message_len counts the bytes taken
// from the message while the text is read back as a C string.
TEST_F(ImDispatchBlocksTest, MessageTextStopsAtItsFirstZeroAndIsCutTo8191Bytes)
{
    struct Case
    {
        std::string text;
        std::string kept;
        std::uint32_t length;
    };
    const std::string long9000(9000, 'x');
    // The third case needs the explicit length 5, or the string would end at its zero; it reads
    // back as "ab" although message_len is 5, so the two must not be used as substitutes for each
    // other. 9000 bytes are cut to 8191. The last case is two characters of three UTF-8 bytes
    // each, which gives 6 because bytes are counted, not characters.
    const Case cases[] = {
        {"", "", 0},
        {"hello", "hello", 5},
        {std::string("ab\0cd", 5), "ab", 5},
        {long9000, long9000.substr(0, 8191), 8191},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        lumo_mts::DownlinkMessageRequest message;
        message.set_from_user_id(1);
        message.set_to_user_id(2);
        message.set_message_pts(3);
        message.set_message(c.text);
        notify.clear();
        ASSERT_EQ(push(0x4222, message.SerializeAsString()), 1);
        const auto block = notify.last("RecvMsg_RecvMessage").as<RecvMsgRequest_t>();
        // The unary plus makes a plain copy of the member. EXPECT_EQ takes its arguments by
        // reference, and a reference must not be bound to a member of a packed struct that may be
        // unaligned. Fields narrower than int also become int this way.
        EXPECT_EQ(+block.message_len, c.length);
        EXPECT_EQ(std::string(block.message), c.kept);
        EXPECT_EQ(+block.message_type, 0u) << "absent type";
        // Holds for the 9000-byte text too, so a reader that treats the array as a C string stops
        // inside it.
        EXPECT_EQ(block.message[sizeof block.message - 1], '\0');
    }
}

// The trace is compared as a whole, so anything else the library prints during this push makes the
// test fail. The hex line is rebuilt from the recorded block: 88 bytes give 176 digits.
TEST_F(ImDispatchBlocksTest, AFriendRequestIsTracedWithItsIdsAndTheBlocksBytes)
{
    tp::AddFriendVerifyRequest m;
    m.set_user_id(21);
    m.set_friend_id(22);
    m.set_type(2);
    m.set_verify_msg("hi");
    // Has to exist before the push, because the trace is written while the push is being handled.
    StdoutCapture capture;
    ASSERT_EQ(push(0x410f, m.SerializeAsString()), 1);
    const std::string trace = capture.take();
    const std::string block = notify.last("RecvMsg_FriendVerificationRequest").record;
    ASSERT_EQ(block.size(), 88u);
    std::string hex;
    for (const char byte : block) {
        // Two hex digits and the terminating zero that snprintf adds.
        char two[3];
        // The step through unsigned char matters where char is signed. Byte 0x80 would otherwise
        // widen to ffffff80, and the small buffer would keep its first two digits, "ff".
        std::snprintf(two, sizeof two, "%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(byte)));
        hex += two;
    }
    EXPECT_EQ(trace, " from_id21 friend_id:22 type:2\n" + hex + "\nend sdk log\n");
}

// One list block kind: how to build an answer of n elements whose element i
// has the id 1000 + i (its first eight bytes).
struct ListCase
{
    const char* callback;
    std::uint16_t commandId;
    bool push;
    // Bytes before the first element. A record of n elements is headSize + n * elementSize bytes
    // long, so the friend id list with three ids takes 20 + 3 * 8 = 44.
    std::size_t headSize;
    // Where the 32-bit element count sits inside the head. It is 0 for the heads that are four
    // bytes long, since those consist of the count alone.
    std::size_t countOffset;
    std::size_t elementSize;
    std::function<std::string(int)> body;
};

// Every body gives element i the id 1000 + i, so the test can check both the number and the order
// of the elements without knowing their type. Lists of bare ids have elements of 8 bytes; the
// others take the size of their struct, whose first member is the id.
std::vector<ListCase> listCases()
{
    return {
        {"RecvMsg_GetFriendIdListResponse", 0x4105, false, 20, 8, 8,
         [](int n) {
             tp::GetFriendListResponse m;
             m.set_user_id(1);
             for (int i = 0; i < n; ++i) {
                 m.add_friend_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetFriendBaseInfoListResponse", 0x410c, false, 12, 8, sizeof(FriendBaseInfo_t),
         [](int n) {
             tp::GetFriendBasicInfoResponse m;
             for (int i = 0; i < n; ++i) {
                 m.add_friend_info()->set_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetGroupListResponse", 0x4106, false, 12, 8, sizeof(GroupListItem_t),
         [](int n) {
             tp::GetGroupListResponse m;
             m.set_user_id(1);
             for (int i = 0; i < n; ++i) {
                 m.add_group_item()->set_group_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetGroupMemberIDListResponse", 0x4123, false, 4, 0, 8,
         [](int n) {
             tp::GetGroupUserListResponse m;
             for (int i = 0; i < n; ++i) {
                 m.add_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetGroupUserBaseInfoResponse", 0x4131, false, 12, 8, sizeof(GroupUserBaseInfo_t),
         [](int n) {
             tp::GetGroupUserInfoResponse m;
             for (int i = 0; i < n; ++i) {
                 m.add_user_info()->set_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetUserOnlineStateResponse", 0x4149, false, 4, 0, sizeof(UserOnlineState_t),
         [](int n) {
             tp::GetUserOnlineStateResponse m;
             for (int i = 0; i < n; ++i) {
                 m.add_user_info()->set_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetGroupManagerListReqsponse", 0x414a, false, 4, 0, 8,
         [](int n) {
             tp::GetGroupManagerListResponse m;
             setResult(m.mutable_result(), 0, "");
             for (int i = 0; i < n; ++i) {
                 m.add_group_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetHistoryMessageCountResponse", 0x4231, false, 20, 16,
         sizeof(HistoryCountItem_t),
         [](int n) {
             lumo_mts::HistoryMessageCountInfoResponse m;
             m.set_to_user_id(1);
             for (int i = 0; i < n; ++i) {
                 m.add_message_count_infos()->set_from_user_id(1000 + i);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_FriendStateList", 0x4116, true, 16, 12, sizeof(FriendStateNotify_t),
         [](int n) {
             tp::FriendsOnlineStateNotify m;
             m.set_user_id(1);
             // Neither 99 nor the 7 below matches a list length used by the test, so a count
             // copied from one of these fields instead of counted from the states would be
             // noticed.
             m.set_sum_num(99);
             m.set_cur_num(7);
             for (int i = 0; i < n; ++i) {
                 auto* state = m.add_friend_state();
                 state->set_user_id(1000 + i);
                 state->set_terminal_type(1);
                 state->set_online_state(1);
             }
             return m.SerializeAsString();
         }},
    };
}

TEST_F(ImDispatchBlocksTest, ListBlocksHoldTheirCountThenEveryElementInMessageOrder)
{
    StdoutCapture capture; // the manager list traces its ids
    for (const ListCase& c : listCases()) {
        // Length 0 shows that an empty list is still delivered as a head with count 0, and length
        // 3 shows that elements follow each other without gaps.
        for (const int n : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << c.callback << " with " << n);
            notify.clear();
            ASSERT_EQ(c.push ? push(c.commandId, c.body(n)) : answer(c.commandId, c.body(n)), 1);
            const Call call = notify.last(c.callback);
            std::uint32_t count = 0;
            std::memcpy(&count, call.record.data() + c.countOffset, sizeof count);
            EXPECT_EQ(count, static_cast<std::uint32_t>(n));
            // Checked before the elements are read, so the copies in the loop below stay inside
            // the record.
            ASSERT_EQ(call.record.size(), c.headSize + n * c.elementSize);
            for (int i = 0; i < n; ++i) {
                std::uint64_t id = 0;
                // Copied with memcpy because the address need not be aligned for a 64-bit read. In
                // the friend id list the ids lie at 20, 28 and 36.
                std::memcpy(&id, call.record.data() + c.headSize + i * c.elementSize, sizeof id);
                EXPECT_EQ(id, 1000u + i) << "element " << i;
            }
        }
    }
    const std::string trace = capture.take();
    // The ids are traced one after another without a separator. The text is searched for and not
    // compared as a whole, since the capture also holds what the other lists and the shorter
    // manager list printed.
    EXPECT_NE(trace.find("manager id:1000manager id:1001manager id:1002"), std::string::npos);
}

// Covers what the generic list test leaves out: the other fields in the heads, the members behind
// the id in an element, and the sequence number given to answer(), which must come back with the
// callback.
TEST_F(ImDispatchBlocksTest, ListHeadsAndElementsCarryTheirFields)
{
    tp::GetFriendListResponse friends;
    friends.set_user_id(7);
    // Each byte has a different value, so a version id that is cut short or has its halves swapped
    // does not compare equal.
    friends.set_version_id(0x0102030405060708ull);
    friends.add_friend_id(11);
    friends.add_friend_id(12);
    friends.add_friend_id(13);
    ASSERT_EQ(answer(0x4105, friends.SerializeAsString(), 31), 1);
    const Call friendCall = notify.last("RecvMsg_GetFriendIdListResponse");
    EXPECT_EQ(friendCall.seq, 31);
    const auto friendHead = friendCall.as<GetFriendIdListResponse_t>();
    EXPECT_EQ(+friendHead.user_id, 7u);
    EXPECT_EQ(+friendHead.version_id, 0x0102030405060708ull);
    // Element 2 starts at 20 + 2 * 8 = 36, directly behind the ids 11 and 12.
    EXPECT_EQ(elementAt<std::uint64_t>(friendCall, 20, 2), 13u);

    tp::GetUserOnlineStateResponse states;
    auto* state = states.add_user_info();
    state->set_user_id(5);
    state->set_online_state(2);
    state->set_mts_ip("192.168.1.1");
    state->set_mts_port(9000);
    state->set_has_camera(true);
    state->set_terminal_type(6);
    ASSERT_EQ(answer(0x4149, states.SerializeAsString()), 1);
    const auto online =
        elementAt<UserOnlineState_t>(notify.last("RecvMsg_GetUserOnlineStateResponse"), 4, 0);
    EXPECT_EQ(+online.online_state, 2u);
    EXPECT_STREQ(online.mts_ip, "192.168.1.1");
    EXPECT_EQ(+online.mts_port, 9000u);
    EXPECT_TRUE(online.has_camera);
    EXPECT_EQ(+online.terminal_type, 6u);

    tp::GetGroupUserInfoResponse members;
    members.set_group_id(77);
    auto* member = members.add_user_info();
    member->set_user_id(8);
    member->set_nick_name("member");
    // The avatar id is a 16-bit field in the element, so 0x10004 is expected back as 4.
    member->set_avatar_id(0x10004);
    member->set_avatar("pic");
    member->set_online_state(1);
    member->set_role(2);
    ASSERT_EQ(answer(0x4131, members.SerializeAsString()), 1);
    const Call memberCall = notify.last("RecvMsg_GetGroupUserBaseInfoResponse");
    EXPECT_EQ(+memberCall.as<GetGroupUserBaseInfoResponse_t>().group_id, 77u);
    const auto info = elementAt<GroupUserBaseInfo_t>(memberCall, 12, 0);
    EXPECT_STREQ(info.nick_name, "member");
    EXPECT_EQ(+info.avatar_id, 4);
    EXPECT_STREQ(info.avatar, "pic");
    EXPECT_EQ(+info.online_state, 1);
    EXPECT_EQ(+info.role, 2);

    tp::FriendsOnlineStateNotify list;
    list.set_user_id(3);
    list.set_sum_num(40);
    // No state is added, so friend_count must be 0 despite the 2 set here, while sum_num is passed
    // on as 40. The count comes from the elements that are present.
    list.set_cur_num(2);
    ASSERT_EQ(push(0x4116, list.SerializeAsString()), 1);
    const auto listHead = notify.last("RecvMsg_FriendStateList").as<FriendStateList_t>();
    EXPECT_EQ(+listHead.user_id, 3u);
    EXPECT_EQ(+listHead.sum_num, 40u);
    EXPECT_EQ(+listHead.friend_count, 0u);
}

// This answer is compared through the recorded text instead of raw bytes, because branches and
// users arrive as arrays behind pointers and not as one flat record. Empty arrays must come as a
// null pointer with count 0, both for the branches themselves and for the users of a single
// branch.
TEST_F(ImDispatchBlocksTest, BranchListHandsSeparateArraysWithNullForEmptyOnes)
{
    tp::GetBranchListResponse none;
    none.set_user_id(4);
    ASSERT_EQ(answer(0x411b, none.SerializeAsString(), 12), 1);
    EXPECT_EQ(notify.last("RecvMsg_GetBranchListResponse").text, "user:4 branches:0,null");
    EXPECT_EQ(notify.last("RecvMsg_GetBranchListResponse").seq, 12);

    tp::GetBranchListResponse several;
    several.set_user_id(4);
    several.set_version_id(99);
    auto* family = several.add_list_item();
    family->set_branch_id(1);
    family->set_branch_name("family");
    // Cut to 16 bits as well, so the expected text below shows sort:2.
    family->set_branch_sort(0x10002);
    auto* user = family->add_users();
    user->set_user_id(21);
    user->set_user_remark("mum");
    // A user without a remark must be delivered with an empty text, which appears as '' in the
    // expected line.
    family->add_users()->set_user_id(22);
    auto* empty = several.add_list_item();
    empty->set_branch_id(2);
    ASSERT_EQ(answer(0x411b, several.SerializeAsString()), 1);
    EXPECT_EQ(notify.last("RecvMsg_GetBranchListResponse").text,
              "user:4 branches:2\n"
              "1 'family' sort:2 users:2 (21 'mum') (22 '')\n"
              "2 '' sort:0 users:0,null");
}

// A frame of at most 2 MiB can announce far more list elements than the
// library can sensibly allocate: at most 64 MiB of records are built, a
// frame that needs more is handled as if its body did not parse.
TEST_F(ImDispatchBlocksTest, AFrameNeverMakesTheLibraryAllocateMoreThan64MiBForItsRecords)
{
    // 64 * 1048576 = 67108864 bytes. The shift is done in std::size_t, so the sums below need no
    // conversion from int.
    constexpr std::size_t kBudget = std::size_t{64} << 20;
    struct Case
    {
        const char* callback;
        std::uint16_t commandId;
        std::size_t headSize;
        std::size_t elementSize;
        std::function<std::string(std::size_t)> body;
    };
    const Case cases[] = {
        {"RecvMsg_GetFriendBaseInfoListResponse", 0x410c, 12, sizeof(FriendBaseInfo_t),
         [](std::size_t n) {
             tp::GetFriendBasicInfoResponse m;
             // Setting one small id costs a few bytes in the frame but a full FriendBaseInfo_t in
             // the record. This ratio is what lets an acceptable frame ask for more memory than
             // the budget allows.
             for (std::size_t i = 0; i < n; ++i) {
                 m.add_friend_info()->set_user_id(1);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetGroupUserBaseInfoResponse", 0x4131, 12, sizeof(GroupUserBaseInfo_t),
         [](std::size_t n) {
             tp::GetGroupUserInfoResponse m;
             for (std::size_t i = 0; i < n; ++i) {
                 m.add_user_info()->set_user_id(1);
             }
             return m.SerializeAsString();
         }},
        {"RecvMsg_GetHistoryGroupMessageResponse", 0x4227, 28, sizeof(RecvGroupMsgRequest_t),
         [](std::size_t n) {
             lumo_mts::HistoryGroupMessageResponse m;
             m.mutable_group_id()->set_number(1);
             m.mutable_group_id()->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
             for (std::size_t i = 0; i < n; ++i) {
                 auto* message = m.add_messages();
                 message->set_from_user_id(1);
                 message->mutable_group_id()->set_number(1);
                 message->mutable_group_id()->set_type(lumo_im_group::GENERIC_GROUP_TYPE);
                 // An empty text still takes up the whole text array in the record. That array
                 // alone needs 8192 bytes, so fewer than 8192 messages fill the budget.
                 message->set_message("");
                 message->set_message_pts(1);
             }
             return m.SerializeAsString();
         }},
    };
    for (const Case& c : cases) {
        // The largest list that fits, its 32 zero bytes of tail included.
        const std::size_t fits = (kBudget - c.headSize - 32) / c.elementSize;
        // The division above rounds down, so fits elements plus head and tail stay within the
        // budget and one more element exceeds it. Testing both neighbours pins the limit to the
        // exact element.
        for (const std::size_t n : {fits, fits + 1}) {
            SCOPED_TRACE(testing::Message() << c.callback << " with " << n);
            const std::string body = c.body(n);
            // Without this check, a refusal of the longer list could come from the limit on the
            // body length and would say nothing about the record budget.
            ASSERT_LE(body.size(), kMaxBodyLength) << "the frame itself is an acceptable one";
            notify.clear();
            // The refused list must return 0 and make no callback at all; a shortened list would
            // be wrong too.
            EXPECT_EQ(answer(c.commandId, body), n == fits ? 1 : 0);
            EXPECT_EQ(notify.count(c.callback), n == fits ? 1 : 0);
        }
    }
}

} // namespace
} // namespace kora::test
