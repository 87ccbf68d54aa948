// What a manager may do follows the rights table the clients are given, read
// as they read it (a level holds the rights of every level listed before
// it), and not the manage level alone.

#include "ServiceHarness.h"
#include "rooms/RightsTable.h"
#include "util/JsonText.h"
#include "util/WireText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>

namespace kora::localservice::test {
namespace {

// ---- the table as the service reads it ------------------------------------

struct TableCase
{
    // Streamed behind the expectation, so a failing row says which table shape it was.
    const char* name;
    // The raw JSON text, handed to RightsTable unparsed, so a row can also carry text that is
    // broken or has the wrong shape.
    const char* table;
    // Counts positions in the list from 0; it is not matched against an entry's "level" key.
    std::uint32_t level;
    Right right;
    bool granted;
};

// Four entries, at positions 0 to 3. Code 10003 opens OnlineUsers at position 0, position 1 adds
// nothing, 30004 opens Kick at position 2, and position 3 writes its codes as a plain comma list
// instead of a JSON array in a string. The "level":"7" on position 2 is a decoy. Level 2 therefore
// holds 10003 and 30004, while level 1 holds 10003 alone.
const char* const kCumulative =
    R"({"AllVest":{"Vest":[{"functionlist":"[\"10003\"]"},{"functionlist":"[]"},)"
    R"({"level":"7","functionlist":"[\"30004\"]"},{"functionlist":"30005,40000"}]}})";

// Rows either walk the cumulative table or feed a table that cannot be used. In the second kind
// the answer has to be a refusal, not an exception and not a default grant.
TEST(RightsTableTest, ALevelHoldsItsOwnRightsAndThoseListedBeforeIt)
{
    // Level 4 is one past the last position. It is refused even OnlineUsers, so a level outside
    // the list does not fall back to the rights of the levels below it.
    const TableCase cases[] = {
        {"own code", kCumulative, 0, Right::OnlineUsers, true},
        {"code of an earlier level", kCumulative, 2, Right::OnlineUsers, true},
        {"code of a later level", kCumulative, 1, Right::Kick, false},
        {"level by position, not by its level key", kCumulative, 2, Right::Kick, true},
        {"the level key names no level", kCumulative, 7, Right::Kick, false},
        {"comma list", kCumulative, 3, Right::EditNotice, true},
        {"level beyond the list", kCumulative, 4, Right::OnlineUsers, false},
        {"text that does not parse", "{\"AllVest\":", 0, Right::OnlineUsers, false},
        {"no manage-level part", R"({"AllVip":{"Vip":[{"functionlist":"10003"}]}})", 0,
         Right::OnlineUsers, false},
        {"manage levels not a list", R"({"AllVest":{"Vest":{"functionlist":"[\"10003\"]"}}})", 0,
         Right::OnlineUsers, false},
    };
    for (const TableCase& c : cases) {
        // The table is built anew for each row, and EXPECT lets the remaining rows run after one
        // fails.
        EXPECT_EQ(RightsTable(c.table).grants(c.level, c.right), c.granted) << c.name;
    }
}

// ---- the service's decisions --------------------------------------------------

// The shipped seed with a rights table that gives room 1001's manager erin
// (level 4) only the audience list and the notice, and its owner carol
// (level 6) also kicks and the black list; nobody may broadcast, ban, set the
// typing limit or change levels. Visitors get nothing, not even the audience.
SeedStore seedWithTable()
{
    // Users, rooms and manage levels stay as shipped; only the rights table is swapped below.
    Json::Value seed = shippedSeedJson();
    Json::Value levels(Json::arrayValue);
    // Seven strings for levels 0 to 6. Erin at level 4 gets 10003 and 40000 from her own entry.
    // Carol's entry at 6 is empty, so whatever she may do comes from positions 4 and 5, which
    // makes her rows a test of the accumulation as well.
    for (const char* codes :
         {"[]", "[]", "[]", "[]", R"(["10003","40000"])", R"(["30004","30005"])", "[]"}) {
        Json::Value entry(Json::objectValue);
        entry["functionlist"] = codes;
        levels.append(entry);
    }
    // Assigning a fresh object drops the whole shipped level_control, so no shipped right can leak
    // into the cases.
    seed["level_control"] = Json::Value(Json::objectValue);
    seed["level_control"]["AllVest"]["Vest"] = levels;
    return SeedStore::fromJsonText(compactJson(seed));
}

// These builders return serialized bodies, so that one table of cases can hold requests of
// different message types.
std::string notice(std::uint64_t by)
{
    roomserver::channel_base_info request;
    request.set__uid(by);
    request.set__channel_id(kRoom);
    request.set__channel_noitce(toWireGbk("新公告"));
    return request.SerializeAsString();
}

// Here _uid names the user to be put out and _operator_uid the one who asks, the reverse of
// blackList, where _uid is the asker. Swapping them would test a different user's rights.
std::string kick(std::uint64_t by, std::uint64_t target)
{
    roomserver::kick_channel_user request;
    request.set__uid(target);
    request.set__operator_uid(by);
    request.set__channel_id(kRoom);
    request.set__duration(60);
    request.set__reason("test");
    return request.SerializeAsString();
}

std::string blackList(std::uint64_t by, std::uint64_t target)
{
    roomserver::hacker_user request;
    request.set__uid(by);
    request.set__channel_id(kRoom);
    request.set__hacker_u(target);
    request.set__set_opt(1);
    request.set__why("test");
    return request.SerializeAsString();
}

// The unnamed second parameter is there to fit the signature of RightCase::body; the request names
// no target.
std::string broadcast(std::uint64_t by, std::uint64_t)
{
    roomserver::channel_broadcast request;
    request.set__uid(by);
    request.set__channel_id(kRoom);
    request.add__channel_manage_level(roomserver::manage_level_null);
    request.set__broadcast_msg("test");
    return request.SerializeAsString();
}

std::string typingLimit(std::uint64_t by, std::uint64_t)
{
    roomserver::channel_typewriting request;
    request.set__uid(by);
    request.set__channelid(kRoom);
    request.set__operator_opt(2);
    return request.SerializeAsString();
}

// Takes a third argument, so it does not fit RightCase::body by itself and the cases wrap it in a
// lambda. Kind 1 is used for the talking ban and 2 for the typing ban.
std::string ban(std::uint64_t by, std::uint64_t target, std::uint32_t kind)
{
    roomserver::channel_limit_user request;
    request.set__uid(target);
    request.set__channelid(kRoom);
    request.set__operator_type(kind);
    request.set__operator_opt(1);
    request.set__operator_uid(by);
    return request.SerializeAsString();
}

std::string manageLevel(std::uint64_t by, std::uint64_t target)
{
    roomserver::channel_manage_user_info request;
    request.set__uid(target);
    request.set__channel_id(kRoom);
    request.set__channel_manage_level(roomserver::manage_level_r);
    request.set__operator_uid(by);
    return request.SerializeAsString();
}

std::string audience(std::uint64_t by, std::uint64_t)
{
    roomserver::cmd_req request;
    request.set__uid(by);
    request.set__channel_id(kRoom);
    request.set__singlepack_count(50);
    return request.SerializeAsString();
}

struct RightCase
{
    const char* name;
    const char* login; // who asks; everybody named here is in room 1001
    std::uint16_t command;
    // Called only after login, because the asker's id is not known when the cases are listed.
    std::function<std::string(std::uint64_t by, std::uint64_t target)> body;
    // 0 where the command has no target; the builder then ignores it.
    std::uint64_t target;
    std::uint16_t status;
};

class ServiceRightsTest : public ::testing::TestWithParam<RightCase>
{
protected:
    // A new fixture is made for every case, so a kick or a listing in one cannot change who is
    // present in the next.
    std::unique_ptr<LocalService> service = startService(seedWithTable(), testOptions());
};

TEST_P(ServiceRightsTest, TheTableDecides)
{
    const RightCase& c = GetParam();
    std::map<std::string, TestUser> users;
    // All four enter before anything is asked, so a target such as bob or erin is present and a
    // 403 cannot stem from an absent user. The login name plus "-pw" is the seed's password.
    for (const char* name : {"carol", "erin", "bob", "alice"}) {
        users[name] = loginUser(*service, name, std::string(name) + "-pw");
        ASSERT_EQ(enterRoom(users[name], kRoom).header.status, kStatusOk) << name;
    }
    // at() throws if a case names a login outside the four above, where operator[] would quietly
    // make an empty user.
    TestUser& asker = users.at(c.login);
    const Frame answer = call(*asker.access, c.command, c.body(asker.id, c.target));
    EXPECT_EQ(answer.header.status, c.status);
}

// Each command that is granted to one user and refused to another appears with both outcomes where
// possible: 0x3009 gives erin 200 and bob 403, and 0x3040 gives carol 200 and erin 403. The name
// becomes part of the test name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceRightsTest,
    ::testing::Values(
        RightCase{"ManagerEditsTheNotice", "erin", 0x3009,
                  [](std::uint64_t by, std::uint64_t) { return notice(by); }, 0, 200},
        RightCase{"VisitorEditsNoNotice", "bob", 0x3009,
                  [](std::uint64_t by, std::uint64_t) { return notice(by); }, 0, 403},
        RightCase{"ManagerReadsTheAudience", "erin", 0x3023, audience, 0, 200},
        RightCase{"VisitorReadsNoAudience", "bob", 0x3023, audience, 0, 403},
        // Level 4 outranks a visitor, but the table gives it no sanction.
        RightCase{"ManagerKicksNobody", "erin", 0x3040, kick, kBob, 403},
        RightCase{"ManagerBlackListsNobody", "erin", 0x3004, blackList, kAlice, 403},
        RightCase{"ManagerBansNobodyFromTalking", "erin", 0x3053,
                  [](std::uint64_t by, std::uint64_t target) { return ban(by, target, 1); }, kBob,
                  403},
        RightCase{"ManagerBansNobodyFromTyping", "erin", 0x3053,
                  [](std::uint64_t by, std::uint64_t target) { return ban(by, target, 2); }, kBob,
                  403},
        RightCase{"ManagerSetsNoLevel", "erin", 0x3017, manageLevel, kBob, 403},
        RightCase{"ManagerSetsNoTypingLimit", "erin", 0x3055, typingLimit, 0, 403},
        // The owner holds level 5's rights and level 4's.
        RightCase{"OwnerKicks", "carol", 0x3040, kick, kErin, 200},
        RightCase{"OwnerBlackLists", "carol", 0x3004, blackList, kAlice, 200},
        RightCase{"OwnerEditsTheNotice", "carol", 0x3009,
                  [](std::uint64_t by, std::uint64_t) { return notice(by); }, 0, 200},
        RightCase{"OwnerBroadcastsNot", "carol", 0x3020, broadcast, 0, 403},
        RightCase{"OwnerSetsNoTypingLimit", "carol", 0x3055, typingLimit, 0, 403}),
    [](const ::testing::TestParamInfo<RightCase>& info) { return info.param.name; });

// With the shipped table the room's manager holds every sanction, and the
// owner stays out of reach.
TEST(ShippedRightsTest, TheDemoRoomsManagerMayActButNotOnTheOwner)
{
    // Started without arguments, so the shipped rights apply instead of seedWithTable's.
    const std::unique_ptr<LocalService> service = startService();
    TestUser erin = loginUser(*service, "erin", "erin-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    for (TestUser* user : {&erin, &bob, &carol}) {
        ASSERT_EQ(enterRoom(*user, kRoom).header.status, kStatusOk);
    }
    // The order matters: erin must still be in the room for her three requests, so carol's kick of
    // her comes last.
    EXPECT_EQ(call(*erin.access, 0x3053, ban(erin.id, bob.id, 2)).header.status, kStatusOk);
    EXPECT_EQ(call(*erin.access, 0x3020, broadcast(erin.id, 0)).header.status, kStatusOk);
    // The same command succeeds for carol on erin in the next step, so the refusal here depends on
    // who acts on whom and not on the request's form.
    EXPECT_EQ(call(*erin.access, 0x3040, kick(erin.id, carol.id)).header.status, 403);
    EXPECT_EQ(call(*carol.access, 0x3040, kick(carol.id, erin.id)).header.status, kStatusOk);
}

} // namespace
} // namespace kora::localservice::test
