// The lists a peer sends in its requests: each is bounded by what a client
// sends, counted on the wire before anything is made of it, and a request
// with a longer one is refused like a body that does not parse (400), so
// that a user who sends a million ids at a time costs no one else a wait.

#include "ServiceHarness.h"
#include "ops/OperationTable.h"
#include "ops/RequestBodies.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace kora::localservice::test {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

constexpr std::uint16_t kHistoryCount = 0x4231;

std::string varint(std::uint64_t value)
{
    std::uint8_t bytes[10]; // the longest varint
    const std::uint8_t* end =
        google::protobuf::io::CodedOutputStream::WriteVarint64ToArray(value, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

// An unread-count request of `user` for `senders` one-byte sender ids, one
// key each or packed into one run.
std::string unreadCountBody(std::uint64_t user, std::size_t senders, bool packed)
{
    std::string body = "\x08" + varint(user); // to_user_id
    if (packed) {
        body += "\x12" + varint(senders) + std::string(senders, '\x01');
    } else {
        body.reserve(body.size() + 2 * senders);
        for (std::size_t i = 0; i < senders; ++i) {
            body += "\x10\x01";
        }
    }
    return body;
}

TEST(RequestBoundsTest, EveryListOfEveryRequestHasItsBoundAndEveryRequestItsMessage)
{
    std::set<const Descriptor*> seen;
    std::function<void(const Descriptor&)> visit = [&](const Descriptor& type) {
        if (!seen.insert(&type).second) {
            return;
        }
        for (int i = 0; i < type.field_count(); ++i) {
            const FieldDescriptor& field = *type.field(i);
            if (field.is_repeated()) {
                EXPECT_GT(detail::mostEntries(field), 0u) << field.full_name();
            }
            if (field.message_type()) {
                visit(*field.message_type());
            }
        }
    };
    for (const detail::RequestKind& kind : detail::requestKinds()) {
        if (kind.prototype) {
            visit(*kind.prototype->GetDescriptor());
        }
    }
    EXPECT_GT(seen.size(), 50u);
    for (const Operation& operation : operations()) {
        EXPECT_NE(detail::requestKind(operation.server, operation.command), nullptr)
            << operation.name;
    }
}

struct WireCase
{
    const char* name;
    std::string body;
    bool within;
};

void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListsOnTheWireTest : public ::testing::TestWithParam<WireCase>
{
};

TEST_P(ListsOnTheWireTest, AreCountedHoweverTheyAreWritten)
{
    const Descriptor& type = *lumo_mts::HistoryMessageCountInfoRequest::descriptor();
    EXPECT_EQ(detail::listsWithinBounds(type, GetParam().body), GetParam().within);
}

std::string messageTypes(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += std::string("\x28", 1) + static_cast<char>(i); // field 5
    }
    return bytes;
}

std::string unknownFields(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "\xf8\x01\x01"; // field 31, not in the message
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListsOnTheWireTest,
    ::testing::Values(
        WireCase{"500 ids, one key each", unreadCountBody(10001, 500, false), true},
        WireCase{"501 ids, one key each", unreadCountBody(10001, 501, false), false},
        WireCase{"500 ids packed", unreadCountBody(10001, 500, true), true},
        WireCase{"501 ids packed", unreadCountBody(10001, 501, true), false},
        WireCase{"300 packed and 201 one key each",
                 unreadCountBody(10001, 300, true) + unreadCountBody(10001, 201, false).substr(3),
                 false},
        WireCase{"16 message types", "\x08\x01" + messageTypes(16), true},
        WireCase{"17 message types", "\x08\x01" + messageTypes(17), false},
        WireCase{"a packed run cut short", "\x08\x01\x12\x05\x01\x01", false},
        WireCase{"64 fields it does not know", "\x08\x01" + unknownFields(64), true},
        WireCase{"65 fields it does not know", "\x08\x01" + unknownFields(65), false}));

// A base request of `user` for each list, the list's name and its bound.
struct ListCase
{
    const char* name;
    bool transfer; // on the message-transfer connection
    std::uint16_t command;
    std::function<std::unique_ptr<Message>(const TestUser&)> base;
    const char* list;
    std::size_t bound;
};

template <typename Request>
std::function<std::unique_ptr<Message>(const TestUser&)>
base(std::function<void(Request&, const TestUser&)> fill = {})
{
    return [fill](const TestUser& user) {
        auto request = std::make_unique<Request>();
        if (fill) {
            fill(*request, user);
        }
        return request;
    };
}

// `count` entries in the list: seed users' ids, small numbers, every
// level in turn, distinct groups.
void addEntries(Message& message, const char* list, std::size_t count)
{
    const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(list);
    ASSERT_NE(field, nullptr) << list;
    const google::protobuf::Reflection& reflection = *message.GetReflection();
    for (std::size_t i = 0; i < count; ++i) {
        switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_UINT64:
            reflection.AddUInt64(&message, field, kBob + i % 8);
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            reflection.AddUInt32(&message, field, static_cast<std::uint32_t>(i % 7));
            break;
        case FieldDescriptor::CPPTYPE_ENUM: {
            const auto& levels = *field->enum_type();
            reflection.AddEnumValue(
                &message, field,
                levels.value(static_cast<int>(i) % levels.value_count())->number());
            break;
        }
        default: {
            auto& group =
                static_cast<lumo_im_group::GroupId&>(*reflection.AddMessage(&message, field));
            group.set_number(50000 + i);
            group.set_type(lumo_im_group::COMPERE_GROUP_TYPE);
            break;
        }
        }
    }
}

TEST(RequestBoundsTest, EachListLongerThanAClientSendsIsRefused)
{
    namespace tp = TerminalProtocol;
    namespace rs = roomserver;
    namespace mts = lumo_mts;
    auto service = startService();
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    const ListCase cases[] = {
        {"friends' profiles", false, 0x410c,
         base<tp::GetFriendBasicInfoRequest>([](auto& r, auto& u) { r.set_user_id(u.id); }),
         "friend_id", 500},
        {"online states", false, 0x4149, base<tp::GetUserOnlineStateRequest>(), "user_id", 500},
        {"group members' profiles", false, 0x4131,
         base<tp::GetGroupUserInfoRequest>([](auto& r, auto&) { r.set_group_id(90001); }),
         "user_id", 500},
        {"a room query's users", false, 0x3109, base<rs::cmd_req>([](auto& r, auto& u) {
             r.set__uid(u.id);
             r.set__channel_id(kRoom);
         }),
         "_uid_list", 500},
        {"collected rooms", false, 0x301e,
         base<rs::user_collection_channel>([](auto& r, auto& u) { r.set__uid(u.id); }),
         "_channel_id", 1},
        {"own black list, typing", false, 0x3121,
         base<rs::user_hacker_user_list>([](auto& r, auto& u) { r.set__uid(u.id); }),
         "_hacker_msg_u", 1},
        {"own black list, voice", false, 0x3121,
         base<rs::user_hacker_user_list>([](auto& r, auto& u) { r.set__uid(u.id); }),
         "_hacker_voice_u", 1},
        {"gifts' details", false, 0x3057,
         base<rs::global_gift_info_request>([](auto& r, auto& u) { r.set__uid(u.id); }), "_gift_id",
         500},
        {"a broadcast's levels", false, 0x3020, base<rs::channel_broadcast>([](auto& r, auto&) {
             r.set__channel_id(kRoom);
             r.set__broadcast_msg("hello");
         }),
         "_channel_manage_level", 9},
        {"unread counts' senders", true, kHistoryCount,
         base<mts::HistoryMessageCountInfoRequest>(
             [](auto& r, auto& u) { r.set_to_user_id(u.id); }),
         "from_user_ids", 500},
        {"unread counts' types", true, kHistoryCount,
         base<mts::HistoryMessageCountInfoRequest>(
             [](auto& r, auto& u) { r.set_to_user_id(u.id); }),
         "message_types", 16},
        {"a history's types", true, 0x4232,
         base<mts::HistoryMessageFromUserRequest>([](auto& r, auto& u) { r.set_to_user_id(u.id); }),
         "message_types", 16},
        {"interests added", true, 0x4211,
         base<mts::RegisterInterestGroupIdRequest>([](auto& r, auto& u) { r.set_user_id(u.id); }),
         "groupid_list", 64},
        {"interests dropped", true, 0x4212,
         base<mts::RegisterInterestGroupIdRequest>([](auto& r, auto& u) { r.set_user_id(u.id); }),
         "groupid_list", 64},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClient& peer = c.transfer ? *alice.mts : *alice.access;
        for (const std::size_t count : {c.bound, c.bound + 1}) {
            const std::unique_ptr<Message> request = c.base(alice);
            addEntries(*request, c.list, count);
            const std::uint16_t status = call(peer, c.command, *request).header.status;
            if (count > c.bound) {
                EXPECT_EQ(status, 400) << count << " entries";
            } else {
                EXPECT_NE(status, 400) << count << " entries";
            }
        }
    }
    // The connections stay: a refusal is an answer like any other.
    EXPECT_EQ(call(*alice.access, Cmd::KeepAlive, std::string()).header.status, kStatusOk);
    EXPECT_EQ(call(*alice.mts, Cmd::MtsKeepAlive, std::string()).header.status, kStatusOk);
}

TEST(RequestBoundsTest, AnHonestLoginStaysFastWhileUsersSendAMillionIdsAtATime)
{
    auto service = startService();
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    constexpr int kFloodFrames = 20;
    std::vector<std::thread> floods;
    // Joined however the test ends (a login that fails throws).
    struct Joined
    {
        std::vector<std::thread>& threads;
        ~Joined()
        {
            for (std::thread& thread : threads) {
                if (thread.joinable()) {
                    thread.join();
                }
            }
        }
    } joined{floods};
    for (TestUser* user : {&bob, &carol}) {
        // 2,000,003 bytes, within the frame limit: a million sender ids.
        floods.emplace_back([user] {
            const std::string frame = encodeFrame(kHistoryCount, FrameKind::Request, 7, kStatusOk,
                                                  unreadCountBody(user->id, 1000000, false));
            for (int i = 0; i < kFloodFrames; ++i) {
                user->mts->sendRaw(frame);
            }
        });
    }
    // Logins one after the other (each pushes the one before out) while the
    // floods go on: each needs the state lock on both ports.
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        loginUser(*service, "alice", "alice-pw");
    }
    const auto took = std::chrono::steady_clock::now() - began;
    for (TestUser* user : {&bob, &carol}) {
        const auto answers = user->mts->waitForCount(
            [](const Frame& f) {
                return f.header.commandId == kHistoryCount && f.header.kind == FrameKind::Answer;
            },
            kFloodFrames, 30s);
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(kFloodFrames));
        for (const Frame& answer : answers) {
            EXPECT_EQ(answer.header.status, 400);
        }
    }
    EXPECT_LT(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms for 10 logins";
}

} // namespace
} // namespace kora::localservice::test
