// Downlink group messages: reported first, acknowledged once on the message
// transfer connection, then routed by message type to a group callback, the
// room notification decoder, or the ordinary group message callback.

#include "ImDispatchSupport.h"
#include "ImDispatchVectors.h"
#include "RoomNotifyRecords.h"

#include <limits>

namespace kora::test {
namespace {

// Also records the room notification that the decoder delivers for type 2001.
class RouterRecorder : public ImRecorder
{
public:
    // The structure is kept in record_ for typed checks, while the Call is stored with an empty
    // record. The parameter named record hides the recorder's method of the same name, so the call
    // needs this->. A null text is replaced because a std::string must not be built from a null
    // pointer.
    void OnNotifyOnlineUserCount(const OnlineUserCountNotify_s& record, int value,
                                 const char* text) override
    {
        record_ = record;
        this->record(Call{"OnNotifyOnlineUserCount", value, text ? text : "<null>", {}, 0, 0});
    }
    // Holds the latest notification only. This class adds no reset of its own, so clearing the
    // calls does not clear it, and a test should check that the callback arrived before reading
    // it.
    OnlineUserCountNotify_s record_{};
};

class ImDispatchRouterTest : public ImDispatchFixture
{
protected:
    // The base fixture is set up first, then router is installed as the receiver. The tests below
    // therefore look at router for their calls, not at the notify recorder used by the matrix
    // tests.
    void SetUp() override
    {
        ImDispatchFixture::SetUp();
        receiverGate().set(&router);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the receiver is withdrawn before the base fixture is
        // taken down, and so before router is destroyed together with the test object.
        receiverGate().clear(&router);
        ImDispatchFixture::TearDown();
    }
    // Wraps the text in a group message envelope and feeds it as a push with the fixed sequence
    // number 66, which the acknowledgement check relies on. With withType false the envelope has
    // no message type. The result is that of the push.
    int route(std::uint32_t type, const std::string& text, std::uint16_t commandId = 0x4224,
              bool withType = true)
    {
        return push(commandId, vectors::groupMessage(type, text, withType), 66);
    }
    // Everything after the report and the acknowledgement's announcement.
    std::vector<std::string> routed() const
    {
        std::vector<std::string> names;
        for (const Call& call : router.calls()) {
            // These three calls accompany a group message whatever its type, so dropping them
            // leaves just what the routing itself produced.
            if (call.name != "OnCmdResponseRecv" && call.name != "OnNotifyMessageRecv" &&
                call.name != "OnLog") {
                names.push_back(call.name);
            }
        }
        return names;
    }

    RouterRecorder router;
};

TEST_F(ImDispatchRouterTest, EveryTypeIsReportedAcknowledgedOnceThenRouted)
{
    for (const std::uint16_t commandId : {std::uint16_t{0x4224}, std::uint16_t{0x4411}}) {
        for (const GroupVector& vector : groupVectors()) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << commandId << std::dec << " type " << vector.type);
            router.clear();
            // A vector with an empty callback name stands for a type that must give the result 0.
            // It still has to be reported and acknowledged like the others.
            const bool delivered = !vector.callback.empty();
            EXPECT_EQ(route(vector.type, vector.text, commandId), delivered ? 1 : 0);
            const std::vector<Call> calls = router.calls();
            // The checks below index the list up to calls[2], so a shorter list has to end the
            // test here.
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls[1].name, "OnNotifyMessageRecv");
            EXPECT_EQ(calls[1].a, commandId);
            EXPECT_EQ(calls[1].text, "group notify message received");
            EXPECT_EQ(calls[2].name, "OnLog") << "the acknowledgement comes before any callback";
            // Exactly one announcement per frame rules out a second acknowledgement. The waits
            // after the loops only show that enough frames reached the server.
            EXPECT_EQ(router.count("OnLog"), 1);
            if (delivered) {
                EXPECT_EQ(routed(), std::vector<std::string>{vector.callback});
            }
        }
    }
    // One acknowledgement per frame, all on the message transfer connection.
    const std::size_t frames = groupVectors().size();
    // Each command was sent once per vector, so each must have as many acknowledgements as there
    // are vectors.
    ASSERT_TRUE(mtsServer.waitForCommand(0x4224, frames));
    ASSERT_TRUE(mtsServer.waitForCommand(0x4411, frames));
    EXPECT_EQ(mtsServer.framesWithCommand(0x4224)[0].bytes(),
              makeFrame(0x4224, FrameKind::Answer, 66, 200));
    EXPECT_TRUE(accessServer.frames().empty());
}

TEST_F(ImDispatchRouterTest, TypeRangesDecideBetweenChatRoomNotificationsAndDropping)
{
    enum class Route
    {
        Chat,
        Room,
        Dropped
    };
    // The values sit on both sides of the points where the route changes, such as 15 and 16, 17
    // and 18, 1999 and 2000, 2022 and 2023, 2025 and 2026, 2041 and 2042, 2096 and 2097, 2100 and
    // 2101. 1010, 3000 and 3002 lie next to types that have their own callbacks. 5001 is ordinary
    // chat on this path, although a stored notification of that type is replayed as an add-friend
    // notification.
    const std::pair<std::uint32_t, Route> cases[] = {
        {0, Route::Chat},     {15, Route::Chat},
        {16, Route::Dropped}, {17, Route::Dropped},
        {18, Route::Chat},    {1000, Route::Chat},
        {1010, Route::Chat},  {1999, Route::Chat},
        {2000, Route::Room},  {2008, Route::Room},
        {2015, Route::Room},  {2022, Route::Room},
        {2023, Route::Chat},  {2024, Route::Chat},
        {2025, Route::Chat},  {2026, Route::Room},
        {2041, Route::Room},  {2042, Route::Chat},
        {2096, Route::Chat},  {2097, Route::Room},
        {2100, Route::Room},  {2101, Route::Chat},
        {3000, Route::Chat},  {3002, Route::Chat},
        {5001, Route::Chat},  {std::numeric_limits<std::uint32_t>::max(), Route::Chat},
    };
    // A text that no room-server message parses from: the decoder reports it.
    const std::string garbage = "\xff\xff\xff";
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        router.clear();
        const int result = route(type, garbage);
        switch (expected) {
        case Route::Chat: {
            // An ordinary message is delivered even with this text, because the text is passed on
            // without being parsed.
            EXPECT_EQ(result, 1);
            ASSERT_EQ(routed(), std::vector<std::string>{"RecvMsg_RecvGroupMsg"});
            EXPECT_EQ(+router.last("RecvMsg_RecvGroupMsg").as<RecvGroupMsgRequest_t>().message_type,
                      type);
            break;
        }
        case Route::Room: {
            // The result is 0 although a callback was made. Room notifications give 0 when
            // decoding succeeds as well, so the result alone cannot tell this route from a dropped
            // message.
            EXPECT_EQ(result, 0);
            ASSERT_EQ(routed(), std::vector<std::string>{"OnNotifyMessageError"});
            const Call error = router.last("OnNotifyMessageError");
            EXPECT_EQ(error.a, type);
            std::uint64_t ids[2] = {};
            // The record is a string of bytes, so the two numbers are copied out instead of being
            // read through a cast pointer that might not be aligned. The record must hold at least
            // 16 bytes for this.
            std::memcpy(ids, error.record.data(), sizeof ids);
            EXPECT_EQ(ids[0], 5001u) << "group number";
            EXPECT_EQ(ids[1], 4001u) << "sender";
            break;
        }
        case Route::Dropped:
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(routed().empty());
            break;
        }
        EXPECT_EQ(router.count("OnLog"), 1) << "acknowledged whatever the type";
    }
}

TEST_F(ImDispatchRouterTest, RoomNotificationsReachTheRoomDecoderWithTheEnvelope)
{
    // online_user_count {_channel_id = 1: 9, _user_count = 2: 321}
    const std::string text("\x08\x09\x10\xc1\x02", 5);
    // The count is a two-byte varint: 0xc1 supplies its low seven bits, 0x41 or 65, and 0x02
    // supplies 2 * 128 = 256, together 321. The result is 0 even though the decoder delivers the
    // notification.
    EXPECT_EQ(route(2001, text), 0);
    ASSERT_EQ(routed(), std::vector<std::string>{"OnNotifyOnlineUserCount"});
    // The group, sender and message_pts come from the envelope, and only the count comes from the
    // text.
    EXPECT_EQ(+router.record_.group_id, 5001u);
    EXPECT_EQ(+router.record_.from_user_id, 4001u);
    EXPECT_EQ(+router.record_.message_pts, 1700000000u);
    EXPECT_EQ(+router.record_.user_count, 321u);
}

TEST_F(ImDispatchRouterTest, GroupNotificationBlocksTakeTheEnvelopeAndTheNotification)
{
    struct Case
    {
        std::uint32_t type;
        std::string expected;
    };
    // Each expected block starts zeroed and is compared as raw bytes. A member that is not set
    // here must therefore be zero in the delivered block too, and so must the rest of a text
    // array.
    std::vector<Case> cases;
    {
        JoinGroupNotify_t b{};
        b.group_id = 5001;
        b.user_id = 4001;
        cases.push_back({1001, bytesOf(b)});
        QuitGroupNotify_t q{};
        q.group_id = 5001;
        q.user_id = 4001;
        cases.push_back({1002, bytesOf(q)});
    }
    {
        KickoutGroupMemberNotify_t b{};
        b.group_id = 5001;
        b.user_id = 4001;
        // 5001 and 4001 are the envelope's group and sender; this id is not in the envelope and
        // has to come from the notification in the text.
        b.admin_user_id = 61;
        cases.push_back({1003, bytesOf(b)});
    }
    {
        SetGroupManagerNotify_t b{};
        b.group_id = 5001;
        b.user_id = 4001;
        b.super_admin_user_id = 62;
        b.control_value = 1; // low 16 bits of 0x10001
        cases.push_back({1004, bytesOf(b)});
    }
    {
        DropGroupNotify_t b{}; // the deleting admin first, no sender
        b.super_admin_user_id = 63;
        b.group_id = 5001;
        cases.push_back({1005, bytesOf(b)});
    }
    {
        UpdateGroupUserRemarkNotify_t b{};
        b.admin_user_id = 64;
        b.user_id = 4001;
        b.group_id = 5001;
        setText(b.remark, "remark");
        cases.push_back({1006, bytesOf(b)});
    }
    {
        UpdateGroupInfoNotify_t b{};
        b.user_id = 4001;
        b.group_id = 5001;
        setText(b.group_name, "name");
        setText(b.remark, "remark");
        b.type = 3;
        setText(b.group_intro, "intro");
        setText(b.group_notice, "notice");
        cases.push_back({1007, bytesOf(b)});
    }
    {
        UpdateGroupSettingNotify_t b{};
        b.group_id = 5001;
        b.user_id = 4001;
        b.verify_type = 2;            // low 16 bits of 0x20002
        // Sign extension would give 0xFFFFFFFFFFFFFFFF, so the all-ones value tells the two ways
        // of widening apart.
        b.channel_id = 0xFFFFFFFFull; // the 32-bit field widened with zeros
        cases.push_back({1008, bytesOf(b)});
    }
    {
        UpdateGroupNoticeNotify_t b{};
        b.user_id = 4001;
        b.group_id = 5001;
        setText(b.notice, "notice");
        cases.push_back({1009, bytesOf(b)});
    }
    {
        GroupUserStateNotify_t b{};
        b.user_id = 4001;
        b.group_id = 5001;
        // This type takes its state from a decimal number in the text, not from a parsed message;
        // MemberStateIsTheLeadingDecimalNumberOfTheText covers the odd texts.
        b.state = 7;
        cases.push_back({3001, bytesOf(b)});
    }
    // One local list is searched so that begin(), end() and the iterator found all belong to the
    // same container.
    const std::vector<GroupVector> vectors = groupVectors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto vector = std::find_if(vectors.begin(), vectors.end(),
                                         [&c](const GroupVector& v) { return v.type == c.type; });
        // The iterator is dereferenced below, so a type without a vector must end the test.
        ASSERT_NE(vector, vectors.end());
        router.clear();
        ASSERT_EQ(route(c.type, vector->text), 1);
        EXPECT_EQ(router.last(vector->callback).record, c.expected);
    }
}

TEST_F(ImDispatchRouterTest, NotificationsWithoutRequiredFieldsAreAcknowledgedButDropped)
{
    for (const std::uint32_t type : {1003u, 1004u, 1005u, 1006u}) {
        SCOPED_TRACE(type);
        router.clear();
        // An empty text lacks the required fields, so decoding fails and nothing is routed. The
        // acknowledgement is sent before the text is decoded, which is why OnLog is still expected
        // once.
        EXPECT_EQ(route(type, ""), 0);
        EXPECT_TRUE(routed().empty());
        EXPECT_EQ(router.count("OnLog"), 1);
    }
    // Notifications whose fields are all optional deliver zeros and empty
    // texts with the envelope's ids.
    router.clear();
    // Here the empty text is a valid notification, so the callback is made. Only the sender and
    // the group are filled, from the envelope, and everything else stays zero.
    EXPECT_EQ(route(1007, ""), 1);
    UpdateGroupInfoNotify_t empty{};
    empty.user_id = 4001;
    empty.group_id = 5001;
    EXPECT_EQ(router.last("RecvMsg_UpdateGroupInfoNotify").record,
              std::string(reinterpret_cast<const char*>(&empty), sizeof empty));
}

TEST_F(ImDispatchRouterTest, MemberStateIsTheLeadingDecimalNumberOfTheText)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so "12abc" gives 12. The text with a zero byte needs its explicit length of 3, or
    // the string would end before the 9; the expected 5 shows that the number ends at that byte.
    // Numbers too large for 32 bits stop at the limit, so 99999999999 gives 2147483647 and does
    // not wrap.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"7", 7},
        {"abc", 0},
        {"", 0},
        {"-3", -3},
        {" 42 online", 42},
        {"12abc", 12},
        {std::string("5\0"
                     "9",
                     3),
         5},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& [text, state] : cases) {
        SCOPED_TRACE(text);
        router.clear();
        ASSERT_EQ(route(3001, text), 1);
        EXPECT_EQ(+router.last("RecvMsg_GroupUserStateNotify").as<GroupUserStateNotify_t>().state,
                  state);
    }
}

TEST_F(ImDispatchRouterTest, OrdinaryGroupMessagesCarryTheEnvelopeAndTheCutText)
{
    // The text is longer than the block can take, and the last argument leaves the type out of the
    // envelope. The missing type counts as 0, which belongs to the ordinary chat route.
    ASSERT_EQ(route(0, std::string(9000, 'g'), 0x4224, false), 1);
    const auto block = router.last("RecvMsg_RecvGroupMsg").as<RecvGroupMsgRequest_t>();
    EXPECT_EQ(+block.group_id, 5001u);
    EXPECT_EQ(+block.from_user_id, 4001u);
    EXPECT_EQ(+block.group_type, 1u);
    EXPECT_EQ(+block.message_pts, 1700000000u);
    EXPECT_EQ(+block.message_type, 0u) << "an absent type is 0";
    // The length is that of the cut text, not the 9000 characters sent.
    EXPECT_EQ(+block.message_len, 8191u);
    // Building the string from the array reads up to the first zero byte, so this also proves that
    // a terminator follows the 8191 characters.
    EXPECT_EQ(std::string(block.message), std::string(8191, 'g'));
}

} // namespace
} // namespace kora::test
