// Room notifications at their edges: messages that do not parse, group
// messages that do not parse, text cutting, the allocation budget of one
// frame, a receiver that throws, and the record layouts.

#include "RoomDispatchHarness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace {

using namespace roomtest;
using kora::dispatch::room::DispatchRoomNotify;
using kora::dispatch::room::ListStore;
using kora::dispatch::room::detail::liveListBytes;

// ---- Messages that do not parse ---------------------------------------------

struct UnparsableNotifyCase
{
    const char* what;
    std::uint32_t type;
    std::string message;
};

// Cases print as a short stable text: it names the test in listings.
void PrintTo(const UnparsableNotifyCase& c, std::ostream* os)
{
    *os << c.what;
}

template <typename M, typename Fn> std::string partial(Fn fill)
{
    M m;
    fill(m);
    return m.SerializePartialAsString();
}

const UnparsableNotifyCase kUnparsableNotifies[] = {
    {"kick_without_operator", 2019,
     partial<roomserver::kick_user_notify>([](auto& m) { m.set__uid(1); })},
    {"gift_broadcast_without_giver", 2008,
     partial<roomserver::purchase_action_broadcast>([](auto& m) { m.set__gift_id(3); })},
    {"queue_entry_without_uid", 2006, partial<roomserver::notify_control_mic>([](auto& m) {
         m.set__uid(1);
         m.add__mic_users()->set__calias("x");
     })},
    {"anchor_without_id", 2030,
     partial<roomserver::mic_anchor_info>([](auto& m) { m.set__anchor_calias("a"); })},
    {"gift_document_without_text", 2097, std::string()},
    {"flower_without_task", 2003,
     partial<roomserver::send_flower_notify>([](auto& m) { m.set__vip_level(2); })},
    {"trailing_zero_byte", 2001, golden<roomserver::online_user_count>(0) + std::string(1, '\0')},
    {"garbage", 2017, std::string("\x0a\xff\xff\xff\xff\x0f", 6)},
};

class RoomNotifyUnparsable : public ::testing::TestWithParam<UnparsableNotifyCase>
{
};

TEST_P(RoomNotifyUnparsable, ReachesOnlyTheErrorReport)
{
    Harness h;
    EXPECT_EQ(h.notify(GetParam().type, GetParam().message, 11, 12, 13), 0);
    ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifyMessageError"});
    const Hit& hit = h.recorder.hits[0];
    EXPECT_EQ(hit.group, 11u);
    EXPECT_EQ(hit.sender, 12u);
    EXPECT_EQ(hit.messageType, GetParam().type);
    EXPECT_EQ(hit.text, "can not parse notify message");
    EXPECT_EQ(liveListBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, RoomNotifyUnparsable, ::testing::ValuesIn(kUnparsableNotifies),
                         [](const ::testing::TestParamInfo<UnparsableNotifyCase>& info) {
                             return std::string(info.param.what);
                         });

// A frame whose body is no complete group message is dropped silently: the
// router has already reported it.
TEST(RoomNotifyEdge, UnparsableGroupMessageIsDroppedWithoutReport)
{
    lumo_mts::DownlinkGroupMessageRequest noPts;
    noPts.set_from_user_id(1);
    noPts.mutable_group_id()->set_number(2);
    noPts.mutable_group_id()->set_type(static_cast<lumo_im_group::GroupType>(0));
    noPts.set_message(golden<roomserver::online_user_count>(0));
    noPts.set_message_type(2001);
    for (const std::string& body :
         {std::string(), std::string("\xff\xff", 2), noPts.SerializePartialAsString()}) {
        Harness h;
        const std::string bytes = frame(0x4224, 200, 1, body, kora::FrameKind::Push);
        EXPECT_EQ(DispatchRoomNotify(h.context, bytes.data()), 0);
        EXPECT_TRUE(h.recorder.hits.empty());
    }
}

// The group type of the carrying message is not looked at.
TEST(RoomNotifyEdge, GroupTypeIsNotLookedAt)
{
    lumo_mts::DownlinkGroupMessageRequest m;
    m.set_from_user_id(1);
    m.mutable_group_id()->set_number(2);
    m.mutable_group_id()->set_type(static_cast<lumo_im_group::GroupType>(
        lumo_im_group::GroupType_descriptor()
            ->value(lumo_im_group::GroupType_descriptor()->value_count() - 1)
            ->number()));
    m.set_message(golden<roomserver::online_user_count>(0));
    m.set_message_pts(3);
    m.set_message_type(2001);
    Harness h;
    const std::string bytes = frame(0x4411, 200, 1, m.SerializeAsString(), kora::FrameKind::Push);
    DispatchRoomNotify(h.context, bytes.data());
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifyOnlineUserCount"});
}

// ---- Text cutting -----------------------------------------------------------

struct CutNotifyCase
{
    std::size_t length;
    std::size_t nickname; // bytes kept in a text[64]
    std::size_t icon;     // bytes kept in a text[256]
};

void PrintTo(const CutNotifyCase& c, std::ostream* os)
{
    *os << "length_" << c.length;
}

class RoomNotifyTextCut : public ::testing::TestWithParam<CutNotifyCase>
{
};

// The manager notification carries two nicknames (text[64]) and a tail icon
// (text[256]); each is cut to its array less one byte and zero-terminated,
// the rest of the array zero.
TEST_P(RoomNotifyTextCut, CutsEachArrayToItsSizeLessOne)
{
    const std::size_t n = GetParam().length;
    roomserver::channel_manage_user_info m;
    m.set__uid(1);
    m.set__calias(std::string(n, 'c'));
    m.set__operator_calias(std::string(n, 'o'));
    m.set__icontail(std::string(n * 4, 'i'));
    Harness h;
    h.recorder.inspect = [&](const Hit&, const void* record) {
        const auto& r = *static_cast<const SetChannelManagerNotify_s*>(record);
        expectCutText(r.calias, sizeof r.calias, std::string(GetParam().nickname, 'c'));
        expectCutText(r.operator_calias, sizeof r.operator_calias,
                      std::string(GetParam().nickname, 'o'));
        expectCutText(r.icontail, sizeof r.icontail, std::string(GetParam().icon, 'i'));
        // The fields behind the arrays are untouched by the cutting.
        EXPECT_EQ(field(r.uid), 1u);
        EXPECT_EQ(field(r.lumoid), 0u);
        EXPECT_EQ(field(r.operator_lumoid), 0u);
    };
    h.notify(2012, m.SerializeAsString());
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifySetChannelManager"});
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoomNotifyTextCut,
                         ::testing::Values(CutNotifyCase{0, 0, 0}, CutNotifyCase{63, 63, 252},
                                           CutNotifyCase{64, 63, 255}, CutNotifyCase{70, 63, 255},
                                           CutNotifyCase{5000, 63, 255}));

// A multi-byte character may be split by the cut; the array still ends with
// a zero byte.
TEST(RoomNotifyEdge, CutMaySplitAMultiByteCharacter)
{
    roomserver::purchase_action_broadcast m;
    m.set__uid(1);
    std::string nickname;
    for (int i = 0; i < 30; ++i) {
        nickname += "\xe4\xb8\xad"; // three bytes each
    }
    m.set__calias(nickname);
    Harness h;
    h.recorder.inspect = [&](const Hit&, const void* record) {
        const auto& r = *static_cast<const SendGiftNotify_s*>(record);
        EXPECT_EQ(std::string(r.calias), nickname.substr(0, 63));
        EXPECT_EQ(field(r.calias[63]), '\0');
    };
    h.notify(2008, m.SerializeAsString());
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifySendGift"});
}

// ---- Budget and a throwing receiver -----------------------------------------

std::string queueNotify(int users)
{
    roomserver::notify_control_mic m;
    m.set__uid(1);
    for (int i = 0; i < users; ++i) {
        m.add__mic_users()->set__uid(0); // 4 bytes on the wire, 864 in the record
    }
    return m.SerializeAsString();
}

TEST(RoomNotifyBudget, ListsPastTheBudgetAreUnparsable)
{
    const int fitting = static_cast<int>(ListStore::kBudgetBytes / sizeof(QueueMicUser_s));
    {
        Harness h;
        EXPECT_EQ(h.notify(2006, queueNotify(fitting)), 1);
        EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifyControlMic"});
    }
    {
        Harness h;
        const std::string message = queueNotify(fitting + 1);
        ASSERT_LE(message.size(), kora::kMaxBodyLength);
        EXPECT_EQ(h.notify(2006, message, 5, 6, 7), 0);
        ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifyMessageError"});
        EXPECT_EQ(h.recorder.hits[0].text, "can not parse notify message");
        EXPECT_EQ(h.recorder.hits[0].messageType, 2006u);
    }
    EXPECT_EQ(liveListBytes(), 0);
}

TEST(RoomNotifyEdge, ListsAreFreedWhenTheReceiverThrows)
{
    Harness h;
    std::int64_t liveDuringCall = 0;
    h.recorder.inspect = [&](const Hit&, const void*) { liveDuringCall = liveListBytes(); };
    h.recorder.throwFromCallbacks = true;
    EXPECT_EQ(h.notify(2007, golden<roomserver::notify_mic_control_menu>(3)), 1);
    EXPECT_EQ(liveDuringCall, static_cast<std::int64_t>(3 * sizeof(QueueMicUser_s)));
    EXPECT_EQ(liveListBytes(), 0);

    h.recorder.throwFromCallbacks = false;
    EXPECT_EQ(h.notify(2001, golden<roomserver::online_user_count>(0)), 1);
    EXPECT_EQ(h.recorder.names(),
              (std::vector<std::string>{"OnNotifyMicControlMenu", "OnNotifyOnlineUserCount"}));
}

// ---- Layouts ----------------------------------------------------------------

TEST(RoomNotifyLayout, HeadAndUnusualOrdersSitWhereReceiversReadThem)
{
    constexpr std::size_t P = sizeof(void*);
    EXPECT_EQ(offsetof(BroadcastMsgNotify_s, group_id), 0u);
    EXPECT_EQ(offsetof(BroadcastMsgNotify_s, from_user_id), 8u);
    EXPECT_EQ(offsetof(BroadcastMsgNotify_s, message_pts), 16u);
    EXPECT_EQ(offsetof(BroadcastMsgNotify_s, uid), 20u);
    // The update document has its length first, the other documents after.
    EXPECT_EQ(offsetof(SetUpdateConfigNotify_s, json_length), 20u);
    EXPECT_EQ(offsetof(SetUpdateConfigNotify_s, json), 24u);
    EXPECT_EQ(offsetof(SetGiftNotify_s, json), 20u);
    EXPECT_EQ(offsetof(SetGiftNotify_s, json_length), 20u + P);
    EXPECT_EQ(offsetof(UpdateCarConfigNotify_s, json_length), 20u + P);
    EXPECT_EQ(offsetof(SetControlGlobalNotify_s, json_length), 20u + P);
    // A one-byte flag followed directly by a 32-bit count.
    EXPECT_EQ(offsetof(SendGiftNotify_s, continue_count),
              offsetof(SendGiftNotify_s, continus_pay) + 1);
    // The freeze reason stands before its times.
    EXPECT_LT(offsetof(FrozenChannelNotify_s, reason), offsetof(FrozenChannelNotify_s, start_time));
    EXPECT_EQ(offsetof(FrozenChannelNotify_s, start_time), 20u + 16u + 128u);
    // Lists of element records count in 32 unsigned bits before their pointer.
    EXPECT_EQ(offsetof(SupportingTeamNotify_s, users), offsetof(SupportingTeamNotify_s, count) + 4);
    EXPECT_EQ(offsetof(ControlMicNotify_s, mic_users), offsetof(ControlMicNotify_s, count) + 4);
}

} // namespace
