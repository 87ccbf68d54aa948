// Room answers at their edges: statuses, bodies that do not parse, answers
// told by their status alone, the system broadcast push, commands without a
// decoder, text cutting, the allocation budget of one frame, a receiver that
// throws, and the record layouts that receivers built apart rely on.

#include "RoomDispatchHarness.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>

namespace {

using namespace roomtest;
using kora::dispatch::room::ListStore;
using kora::dispatch::room::detail::liveListBytes;

std::string enterAnswer(std::uint32_t errorNumber = 0)
{
    roomserver::enter_info_resp m;
    m.set__uid(7);
    m.set__channel_id(9);
    m.set__sys_timer(11);
    m.set__errno(errorNumber);
    return m.SerializeAsString();
}

// ---- Status ---------------------------------------------------------------

struct StatusCase
{
    std::uint16_t status;
    int flag;
    const char* text;
};

// Cases print as a short stable text: it names the test in listings.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << "status_" << c.status;
}

class RoomAnswerStatus : public ::testing::TestWithParam<StatusCase>
{
};

// The status never stops the decoding: the record is filled from the body
// and the flag and text tell the status.
TEST_P(RoomAnswerStatus, TurnsIntoFlagAndTextWithTheRecordStillFilled)
{
    Harness h;
    h.recorder.inspect = [](const Hit&, const void* record) {
        const auto& r = *static_cast<const EnterChannelResponse_s*>(record);
        EXPECT_EQ(field(r.uid), 7u);
        EXPECT_EQ(field(r.channel_id), 9u);
        EXPECT_EQ(field(r.sys_timer), 11u);
    };
    EXPECT_EQ(h.answer(frame(0x3008, GetParam().status, 31, enterAnswer())), 1);
    ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnEnterChannel"});
    EXPECT_EQ(h.recorder.hits[0].seq, 31);
    EXPECT_EQ(h.recorder.hits[0].flag, GetParam().flag);
    EXPECT_EQ(h.recorder.hits[0].text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RoomAnswerStatus,
                         ::testing::Values(StatusCase{200, 0, "error code 200"},
                                           StatusCase{451, -1, "error code 451"},
                                           StatusCase{0, -1, "error code 0"},
                                           StatusCase{201, -1, "error code 201"},
                                           StatusCase{65535, -1, "error code 65535"}));

// The sequence number travels whole, also above 2^31 (as the int the
// operation takes).
TEST(RoomAnswerEdge, SequenceNumberIsTheFramesSequence)
{
    Harness h;
    h.answer(frame(0x3008, 200, 0x80000001u, enterAnswer()));
    ASSERT_EQ(h.recorder.hits.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(h.recorder.hits[0].seq), 0x80000001u);
}

// The frame's kind is not looked at: a room command is decoded whatever it is.
TEST(RoomAnswerEdge, KindIsNotLookedAt)
{
    for (std::uint8_t kind :
         {kora::FrameKind::Request, kora::FrameKind::Answer, kora::FrameKind::Push}) {
        Harness h;
        EXPECT_EQ(h.answer(frame(0x3008, 200, 1, enterAnswer(), kind)), 1);
        EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnEnterChannel"}) << int(kind);
    }
}

// The record keeps 16 bits of the 32-bit result of an entry. A code whose
// high bits are set must not read as entered (0) or queued (2).
TEST(RoomAnswerEdge, EntryResultAboveSixteenBitsSaturates)
{
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {{0, 0},
                                                             {2, 2},
                                                             {0xFFFF, 0xFFFF},
                                                             {0x10000, 0xFFFF},
                                                             {0x10002, 0xFFFF},
                                                             {0xFFFFFFFF, 0xFFFF}};
    for (const auto& [code, expected] : cases) {
        Harness h;
        std::uint16_t seen = 1234;
        h.recorder.inspect = [&](const Hit&, const void* record) {
            seen = static_cast<const EnterChannelResponse_s*>(record)->err_no;
        };
        h.answer(frame(0x3008, 200, 1, enterAnswer(code)));
        EXPECT_EQ(seen, expected) << std::hex << code;
    }
}

// An absent optional field holds the message's default: 0, empty text, or
// the first value of an enumeration without 0.
TEST(RoomAnswerEdge, AbsentFieldsHoldTheMessageDefaults)
{
    roomserver::user_info m;
    m.set__uid(5);
    Harness h;
    h.recorder.inspect = [](const Hit&, const void* record) {
        const auto& r = *static_cast<const UserInfo_s*>(record);
        EXPECT_EQ(field(r.uid), 5u);
        EXPECT_EQ(field(r.platform_type), 1); // platform_web
        EXPECT_EQ(field(r.gender), 0);
        EXPECT_EQ(field(r.car_type_id), 0u);
        EXPECT_EQ(field(r.calias[0]), '\0');
    };
    h.answer(frame(0x3102, 200, 1, m.SerializeAsString()));
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnGetUserInfo"});
}

// ---- Bodies that do not parse -----------------------------------------------

struct UnparsableCase
{
    const char* what;
    std::uint16_t command;
    std::string body;
};

void PrintTo(const UnparsableCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string withoutFirstRequired()
{
    roomserver::cmd_resp m;
    m.set__channel_id(1);
    return m.SerializePartialAsString();
}

std::string listWithBadElement()
{
    roomserver::queue_mic_user_list m;
    m.set__channel_id(1);
    m.add__queue_mic()->set__uid(1);
    m.add__queue_mic()->set__calias("no uid"); // lacks its required _uid
    return m.SerializePartialAsString();
}

std::string truncated()
{
    std::string body = golden<roomserver::anchor_info>(0);
    return body.substr(0, body.size() - 2);
}

const UnparsableCase kUnparsable[] = {
    {"status answer without _uid", 0x3001, withoutFirstRequired()},
    {"empty body of an answer with required fields", 0x3008, std::string()},
    {"garbage", 0x3102, std::string("\xff\xff\xff\xff", 4)},
    {"truncated body", 0x3112, truncated()},
    {"trailing zero byte", 0x3008, enterAnswer() + std::string(1, '\0')},
    {"list element missing a required field", 0x3502, listWithBadElement()},
    {"system broadcast without channel", 0x300b, std::string()},
};

class RoomAnswerUnparsable : public ::testing::TestWithParam<UnparsableCase>
{
};

TEST_P(RoomAnswerUnparsable, ReachesOnlyTheErrorReport)
{
    Harness h;
    EXPECT_EQ(h.answer(frame(GetParam().command, 451, 5, GetParam().body)), 0);
    ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnCmdResponseError"});
    const Hit& hit = h.recorder.hits[0];
    EXPECT_EQ(hit.commandId, GetParam().command);
    EXPECT_EQ(hit.status, 451u);
    EXPECT_EQ(hit.text, "can not parse response");
    EXPECT_EQ(liveListBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RoomAnswerUnparsable, ::testing::ValuesIn(kUnparsable),
                         [](const ::testing::TestParamInfo<UnparsableCase>& info) {
                             return test_text::testName(info.param.what);
                         });

// ---- Answers without a body, the broadcast push, commands without decoder ---

TEST(RoomAnswerEdge, StatusOnlyAnswersIgnoreTheirBody)
{
    const std::pair<std::uint16_t, const char*> answers[] = {{0x3020, "OnSetBroadcast"},
                                                             {0x3040, "OnKickChannelUser"}};
    for (const auto& [command, operation] : answers) {
        for (const std::string& body : {std::string(), std::string("\xff\x01garbage", 9)}) {
            for (const std::uint16_t status : {std::uint16_t{200}, std::uint16_t{404}}) {
                Harness h;
                EXPECT_EQ(h.answer(frame(command, status, 8, body)), 1);
                ASSERT_EQ(h.recorder.names(), std::vector<std::string>{operation});
                EXPECT_EQ(h.recorder.hits[0].seq, 8);
                EXPECT_EQ(h.recorder.hits[0].flag, status == 200 ? 0 : -1);
                EXPECT_EQ(h.recorder.hits[0].text, "error code " + std::to_string(status));
            }
        }
    }
}

// The channel system broadcast goes out with 0 and no text whatever its status.
TEST(RoomAnswerEdge, SystemBroadcastIsAPushWithZeroAndNoText)
{
    roomserver::channel_sys_broadcast m;
    m.set__channel_id(0x123456789ull);
    m.set__broadcast_msg(std::string(9000, 'b'));
    for (const std::uint16_t status : {std::uint16_t{200}, std::uint16_t{451}}) {
        Harness h;
        h.recorder.inspect = [](const Hit&, const void* record) {
            const auto& r = *static_cast<const SendSysBroadcastMsgRequest_s*>(record);
            EXPECT_EQ(field(r.channel_id), 0x123456789ull);
            EXPECT_EQ(std::string(r.broadcast_msg), std::string(8191, 'b'));
        };
        EXPECT_EQ(h.answer(frame(0x300b, status, 99, m.SerializeAsString(), kora::FrameKind::Push)),
                  1);
        ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnNotifySysBroadcastMsg"});
        EXPECT_EQ(h.recorder.hits[0].seq, 0);
        EXPECT_TRUE(h.recorder.hits[0].textNull);
    }
}

TEST(RoomAnswerEdge, CommandsWithoutDecoderYieldNothing)
{
    for (const std::uint16_t command : {0x3003, 0x3005, 0x3500, 0x3006, 0x3fff}) {
        Harness h;
        EXPECT_EQ(h.answer(frame(command, 200, 1, enterAnswer())), 0) << std::hex << command;
        EXPECT_TRUE(h.recorder.hits.empty()) << std::hex << command;
    }
}

// ---- Text cutting -----------------------------------------------------------

struct CutCase
{
    std::size_t length;   // bytes sent
    std::size_t expected; // bytes in the array
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << "length_" << c.length;
}

class RoomAnswerTextCut : public ::testing::TestWithParam<CutCase>
{
};

// A text[256] notice and the text[64] nickname of a list element: cut to the
// array less one byte, always zero-terminated, the rest of the array zero.
TEST_P(RoomAnswerTextCut, CutsToTheArrayLessOneAndTerminates)
{
    const std::size_t n = GetParam().length;
    roomserver::channel_base_info notice;
    notice.set__uid(1);
    notice.set__channel_id(2);
    notice.set__channel_noitce(std::string(n * 4, 'n'));
    roomserver::queue_mic_user_list queue;
    queue.set__channel_id(3);
    queue.add__queue_mic()->set__uid(4);
    queue.mutable__queue_mic(0)->set__calias(std::string(n, 'c'));

    Harness h;
    h.recorder.inspect = [&](const Hit& hit, const void* record) {
        const char* array = nullptr;
        std::size_t size = 0;
        std::string expected;
        if (hit.name == "OnGetChannelNotice") {
            array = static_cast<const GetChannelNoticeResponse_s*>(record)->channel_notice;
            size = 256;
            expected.assign(std::min<std::size_t>(n * 4, 255), 'n');
        } else {
            const auto& r = *static_cast<const GetMicUserListResponse_s*>(record);
            ASSERT_EQ(field(r.user_count), 1);
            array = r.users[0].calias;
            size = 64;
            expected.assign(GetParam().expected, 'c');
        }
        SCOPED_TRACE(hit.name);
        expectCutText(array, size, expected);
    };
    h.answer(frame(0x3109, 200, 1, notice.SerializeAsString()));
    h.answer(frame(0x3502, 200, 2, queue.SerializeAsString()));
    EXPECT_EQ(h.recorder.names(),
              (std::vector<std::string>{"OnGetChannelNotice", "OnGetMicUserList"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoomAnswerTextCut,
                         ::testing::Values(CutCase{0, 0}, CutCase{62, 62}, CutCase{63, 63},
                                           CutCase{64, 63}, CutCase{70, 63}, CutCase{1000, 63}));

// A copy stops at a zero byte inside the text; an open text keeps all its
// bytes and tells them by its length.
TEST(RoomAnswerEdge, ZeroBytesInsideTexts)
{
    roomserver::channel_base_info notice;
    notice.set__uid(1);
    notice.set__channel_id(2);
    notice.set__channel_noitce(std::string("ab\0cd", 5));
    roomserver::global_gift_conf gifts;
    gifts.set__gift_json(std::string("{\0}", 3));

    Harness h;
    h.recorder.inspect = [](const Hit& hit, const void* record) {
        if (hit.name == "OnGetChannelNotice") {
            const auto& r = *static_cast<const GetChannelNoticeResponse_s*>(record);
            EXPECT_EQ(std::string(r.channel_notice, 5), std::string("ab\0\0\0", 5));
        } else {
            const auto& r = *static_cast<const GetGiftResponse_s*>(record);
            EXPECT_EQ(field(r.json_length), 3u);
            EXPECT_EQ(std::string(r.json, r.json_length), std::string("{\0}", 3));
        }
    };
    h.answer(frame(0x3109, 200, 1, notice.SerializeAsString()));
    h.answer(frame(0x310d, 200, 2, gifts.SerializeAsString()));
    EXPECT_EQ(h.recorder.names(), (std::vector<std::string>{"OnGetChannelNotice", "OnGetGift"}));
}

// ---- The allocation budget of one frame -------------------------------------

// An online list whose elements hold only their required id: 4 bytes on the
// wire, a 1344-byte record each.
std::string onlineUsers(int count)
{
    roomserver::online_user_info m;
    m.set__channel_id(1);
    for (int i = 0; i < count; ++i) {
        m.add__online_user_info()->set__uid(0);
    }
    return m.SerializeAsString();
}

TEST(RoomAnswerBudget, ListsUpToTheBudgetAreDeliveredAndOneMoreIsUnparsable)
{
    const int fitting = static_cast<int>(ListStore::kBudgetBytes / sizeof(UserInfo_s));
    {
        Harness h;
        int delivered = -1;
        h.recorder.inspect = [&](const Hit&, const void* record) {
            delivered = static_cast<const GetOnlineUserInfoResponse_s*>(record)->user_count;
        };
        const std::string body = onlineUsers(fitting);
        ASSERT_LE(body.size(), kora::kMaxBodyLength);
        EXPECT_EQ(h.answer(frame(0x3023, 200, 1, body)), 1);
        EXPECT_EQ(delivered, fitting);
    }
    {
        Harness h;
        const std::string body = onlineUsers(fitting + 1);
        ASSERT_LE(body.size(), kora::kMaxBodyLength);
        EXPECT_EQ(h.answer(frame(0x3023, 200, 2, body)), 0);
        ASSERT_EQ(h.recorder.names(), std::vector<std::string>{"OnCmdResponseError"});
        EXPECT_EQ(h.recorder.hits[0].text, "can not parse response");
    }
    EXPECT_EQ(liveListBytes(), 0);
}

// The budget counts every array of the frame together: three lists that each
// fit alone but not together are refused.
TEST(RoomAnswerBudget, CountsAllListsOfAFrameTogether)
{
    roomserver::global_gift_conf_response m;
    m.set__uid(1);
    for (int i = 0; i < 80000; ++i) {
        m.add__gift_groups()->set__id(1);  // 648 bytes each: 51.8 MB
        m.add__gift_effects()->set__id(1); // 260 bytes each: 20.8 MB
    }
    ASSERT_LT(80000 * sizeof(GiftGroupInfo_s), ListStore::kBudgetBytes);
    ASSERT_GT(80000 * (sizeof(GiftGroupInfo_s) + sizeof(GiftEffectInfo_s)),
              ListStore::kBudgetBytes);
    Harness h;
    EXPECT_EQ(h.answer(frame(0x3056, 200, 1, m.SerializeAsString())), 0);
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnCmdResponseError"});
    EXPECT_EQ(liveListBytes(), 0);
}

// Nested lists count too: many gifts whose own id lists are small.
TEST(RoomAnswerBudget, CountsNestedLists)
{
    roomserver::global_gift_info_response m;
    m.set__uid(1);
    const int gifts = static_cast<int>(ListStore::kBudgetBytes / sizeof(GlobalGiftInfo_s));
    for (int i = 0; i < gifts; ++i) {
        auto* gift = m.add__gift_info();
        gift->set__id(1);
        gift->add__group(1); // 4 more bytes per gift take the frame over
    }
    Harness h;
    EXPECT_EQ(h.answer(frame(0x3057, 200, 1, m.SerializeAsString())), 0);
    EXPECT_EQ(h.recorder.names(), std::vector<std::string>{"OnCmdResponseError"});
    EXPECT_EQ(liveListBytes(), 0);
}

// ---- A receiver that throws -------------------------------------------------

TEST(RoomAnswerEdge, ListsAreFreedWhenTheReceiverThrows)
{
    Harness h;
    std::int64_t liveDuringCall = 0;
    h.recorder.inspect = [&](const Hit&, const void*) { liveDuringCall = liveListBytes(); };
    h.recorder.throwFromCallbacks = true;
    EXPECT_EQ(h.answer(frame(0x3057, 200, 1, golden<roomserver::global_gift_info_response>(3))), 1);
    EXPECT_GT(liveDuringCall, 0);
    EXPECT_EQ(liveListBytes(), 0);

    // The next frame is decoded as usual.
    h.recorder.throwFromCallbacks = false;
    EXPECT_EQ(h.answer(frame(0x3008, 200, 2, enterAnswer())), 1);
    EXPECT_EQ(h.recorder.names(),
              (std::vector<std::string>{"OnGetGlobalGiftInfo", "OnEnterChannel"}));
}

// ---- Layouts ----------------------------------------------------------------

// Where the order of a record departs from the usual pairing, receivers built
// apart from the library read the fields at these offsets.
TEST(RoomAnswerLayout, UnusualFieldOrdersSitWhereReceiversReadThem)
{
    constexpr std::size_t P = sizeof(void*);
    EXPECT_EQ(offsetof(GetUserBlackListResponse_s, msg_count), 8u);
    EXPECT_EQ(offsetof(GetUserBlackListResponse_s, voice_count), 12u);
    EXPECT_EQ(offsetof(GetUserBlackListResponse_s, msg_user_ids), 16u);
    EXPECT_EQ(offsetof(GetUserBlackListResponse_s, voice_user_ids), 16u + P);
    EXPECT_EQ(offsetof(GetUserBlackListResponse_s, operator_opt), 16u + 2 * P);
    EXPECT_EQ(offsetof(GetCollectionUserChannelResponse_s, channel_ids), 264u);
    EXPECT_EQ(offsetof(GetCollectionUserChannelResponse_s, channel_count), 264u + P);
    EXPECT_EQ(offsetof(SetChannelLimitUserResponse_s, ancher_uid), 8u);
    EXPECT_EQ(offsetof(SetChannelLimitUserResponse_s, channel_id), 16u);
    EXPECT_EQ(offsetof(GetMicStateInfoResponse_s, current_link_mic_mode), 12u);
    EXPECT_EQ(offsetof(GetMicStateInfoResponse_s, anchor_up_mic_time), 15u);
    EXPECT_EQ(offsetof(EnterChannelResponse_s, err_no), 24u);
    EXPECT_EQ(offsetof(SetAmusementTaskFlowerResponse_s, uid), 20u);
    EXPECT_EQ(offsetof(SetAmusementTaskHeartResponse_s, uid), 40u);
    EXPECT_EQ(offsetof(GlobalGiftInfo_s, groups), 1180u);
    EXPECT_EQ(offsetof(GlobalGiftInfo_s, effect_count), 1180u + P);
}

} // namespace
