// The microphone queue: who may act on it follows what the clients offer
// (the panel's buttons by manage level and the room's take permission, the
// rows' menu from level 3 with the owner's and the anchor's own commands,
// putting a user into the queue by the rights table); a queue row is always
// a user inside the room.

#include "ServiceHarness.h"
#include "util/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace kora::localservice::test {
namespace {

constexpr std::uint16_t kMenu = 0x3501;
constexpr std::uint16_t kQueue = 0x3502;
constexpr std::uint16_t kPanel = 0x3503;
constexpr std::uint16_t kSetChannelInfo = 0x3001;
constexpr std::uint16_t kKick = 0x3040;
constexpr std::uint16_t kMicState = 0x310c;
constexpr std::uint32_t kQueueNotice = 2006;
constexpr std::uint32_t kAnchorStartedNotice = 2030;
constexpr std::uint32_t kMenuNotice = 2007;

// Panel types and actions, and the rows' menu actions.
constexpr std::uint32_t kVideo = 0;
constexpr std::uint32_t kAudio = 1;
constexpr std::uint32_t kChooseMode = 2;
constexpr std::uint32_t kQueueType = 3;
constexpr std::uint32_t kControl = 4;
constexpr std::uint32_t kForbid = 5;
constexpr std::uint32_t kTake = 0;
constexpr std::uint32_t kLeave = 1;
constexpr std::uint32_t kGoUp = 2;
constexpr std::uint32_t kLink = 0;
constexpr std::uint32_t kUnlink = 1;
constexpr std::uint32_t kToSecond = 2;
constexpr std::uint32_t kDownOne = 3;
constexpr std::uint32_t kUpOne = 4;
constexpr std::uint32_t kClear = 5;
constexpr std::uint32_t kRemove = 6;
constexpr std::uint32_t kMoreTime = 7;
constexpr std::uint32_t kPutIn = 8;

// Everybody of room 1001 in these tests, with the manage level the test
// seed gives them there.
const std::map<std::string, std::pair<std::uint64_t, int>> kPeople = {
    {"carol", {10003, 6}}, // the owner
    {"frank", {10006, 5}}, {"erin", {10005, 4}}, {"alice", {10001, 3}},
    {"grace", {10007, 2}}, {"henry", {10008, 1}}, {"bob", {10002, 0}},
};

// The users linked with the first microphone in these tests: star anchors
// here (the only users a link takes). Henry stays a default anchor.
const char* const kStarAnchors[] = {"bob", "erin"};

// The shipped seed (and its rights table, where level 4 and up may put a
// user into the queue) with one user of every level in room 1001 and no
// queue lined up.
SeedStore levelledSeed()
{
    Json::Value seed = shippedSeedJson();
    for (Json::Value& user : seed["users"]) {
        for (const char* name : kStarAnchors) {
            if (user["id"].asUInt64() == kPeople.at(name).first) {
                user["anchor_type"] = static_cast<int>(roomserver::anchor_star);
            }
        }
    }
    for (Json::Value& room : seed["rooms"]) {
        if (room["id"].asUInt64() != kRoom) {
            continue;
        }
        Json::Value managers(Json::arrayValue);
        for (const auto& person : kPeople) {
            Json::Value manager(Json::objectValue);
            manager["uid"] = Json::UInt64(person.second.first);
            manager["level"] = person.second.second;
            managers.append(manager);
        }
        room["managers"] = managers;
    }
    seed["mic_queues"] = Json::Value(Json::objectValue);
    return SeedStore::fromJsonText(compactJson(seed));
}

std::uint64_t idOf(const std::string& name)
{
    return kPeople.at(name).first;
}

// The service with everybody of kPeople inside room 1001.
class MicRoom
{
public:
    MicRoom() : m_service(startService(levelledSeed(), testOptions()))
    {
        for (const auto& person : kPeople) {
            TestUser& user = m_users[person.first] =
                loginUser(*m_service, person.first, person.first + "-pw");
            if (enterRoom(user, kRoom).header.status != kStatusOk) {
                throw std::runtime_error(person.first + " did not get into the room");
            }
        }
    }

    TestUser& user(const std::string& name) { return m_users.at(name); }
    LocalService& service() { return *m_service; }

    // The queue as a client asks for it, as user ids.
    std::vector<std::uint64_t> queue()
    {
        roomserver::cmd_req_by_channel request;
        request.set__channel_id(kRoom);
        const auto reply =
            parse<roomserver::queue_mic_user_list>(call(*user("bob").access, kQueue, request));
        std::vector<std::uint64_t> ids;
        for (const auto& entry : reply._queue_mic()) {
            ids.push_back(entry._uid());
        }
        return ids;
    }

    Frame panel(const std::string& by, std::uint32_t type, std::uint32_t action)
    {
        roomserver::control_mic request;
        request.set__uid(idOf(by));
        request.set__channel_id(kRoom);
        request.set__type(static_cast<roomserver::mic_control_type>(type));
        request.set__action(action);
        return call(*user(by).access, kPanel, request);
    }

    Frame menu(const std::string& by, std::uint32_t action, const std::string& target,
               std::uint64_t inNameOf = 0)
    {
        roomserver::mic_control_menu request;
        request.set__to_uid(kPeople.count(target) ? idOf(target) : 10004);
        request.set__channel_id(kRoom);
        request.set__operator_id(inNameOf != 0 ? inNameOf : idOf(by));
        request.set__action_(action);
        return call(*user(by).access, kMenu, request);
    }

    // The room's take permission, as its owner sets it.
    void setTakePermission(int permission)
    {
        roomserver::channel_master_info request;
        request.set__channel_id(kRoom);
        request.set__channel_set_msg(
            R"({"channelsetup":{"memberlimit":{"channelforbidpower":)"
            + std::to_string(permission) + "}}}");
        if (call(*user("carol").access, kSetChannelInfo, request).header.status != kStatusOk) {
            throw std::runtime_error("the owner could not set the take permission");
        }
    }

private:
    std::unique_ptr<LocalService> m_service;
    std::map<std::string, TestUser> m_users;
};

std::vector<std::uint64_t> idsOf(const std::vector<const char*>& names)
{
    std::vector<std::uint64_t> ids;
    for (const char* name : names) {
        ids.push_back(idOf(name));
    }
    return ids;
}

// ---- who may do what ------------------------------------------------------

struct MicCase
{
    const char* name;
    std::vector<const char*> queue; // who takes the microphone, in this order
    const char* linked;             // linked with the first microphone by its user
    int takePermission;             // the room's take permission, or -1
    const char* actor;
    bool menu;           // the rows' or the audience's menu; else the panel
    std::uint32_t type;  // the panel's type (not used by the menu)
    std::uint32_t action;
    const char* target; // the menu's target ("dave" is not in the room)
    std::uint16_t status;
    std::vector<const char*> after; // the queue after an accepted command
};

void PrintTo(const MicCase& c, std::ostream* os)
{
    *os << c.name;
}

class MicRights : public ::testing::TestWithParam<MicCase>
{
};

TEST_P(MicRights, TheServiceAllowsWhatTheClientOffers)
{
    const MicCase& c = GetParam();
    MicRoom room;
    if (c.takePermission >= 0) {
        room.setTakePermission(c.takePermission);
    }
    for (const char* name : c.queue) {
        ASSERT_EQ(room.panel(name, kQueueType, kTake).header.status, kStatusOk) << name;
    }
    if (c.linked) {
        ASSERT_EQ(room.menu(c.queue.front(), kLink, c.linked).header.status, kStatusOk);
    }
    const std::vector<std::uint64_t> before = room.queue();
    ASSERT_EQ(before, idsOf(c.queue));

    const Frame answer =
        c.menu ? room.menu(c.actor, c.action, c.target) : room.panel(c.actor, c.type, c.action);
    EXPECT_EQ(answer.header.status, c.status);
    // The processing flag is what the client reads as done (0) or not; a
    // refused step of the user's own queue answers the audio/video state
    // that the client shows for it.
    const std::uint64_t flag =
        c.menu ? parse<roomserver::mic_control_menu_resp>(answer)._process_flag()
               : parse<roomserver::control_mic_resp>(answer)._process_flag();
    const std::map<std::uint32_t, std::uint64_t> queueStates = {
        {kTake, 36}, {kLeave, 37}, {kGoUp, 20}};
    const bool queueStep = !c.menu && c.type == kQueueType && queueStates.count(c.action);
    EXPECT_EQ(flag, c.status == kStatusOk ? 0u
                    : queueStep           ? queueStates.at(c.action)
                                          : std::uint64_t{c.status});

    if (c.status != kStatusOk) {
        EXPECT_EQ(room.queue(), before);
        return;
    }
    EXPECT_EQ(room.queue(), idsOf(c.after));
    // The room hears it, with the queue as it is now.
    const std::string observer = std::string(c.actor) == "bob" ? "grace" : "bob";
    const std::size_t heardBefore = c.menu ? (c.linked ? 1 : 0) : c.queue.size();
    const auto heard = waitForGroupMessages(*room.user(observer).mts,
                                            c.menu ? kMenuNotice : kQueueNotice, heardBefore + 1);
    ASSERT_EQ(heard.size(), heardBefore + 1);
    if (c.menu) {
        roomserver::notify_mic_control_menu notice;
        ASSERT_TRUE(notice.ParseFromString(heard.back().message()));
        EXPECT_EQ(notice._operator_id(), idOf(c.actor));
        EXPECT_EQ(notice._action_(), c.action);
        EXPECT_EQ(static_cast<std::size_t>(notice._mic_users_size()), c.after.size());
    } else {
        roomserver::notify_control_mic notice;
        ASSERT_TRUE(notice.ParseFromString(heard.back().message()));
        EXPECT_EQ(notice._uid(), idOf(c.actor));
        EXPECT_EQ(static_cast<std::uint32_t>(notice._type()), c.type);
        EXPECT_EQ(notice._action(), c.action);
    }
}

constexpr bool kByMenu = true;
constexpr bool kByPanel = false;

INSTANTIATE_TEST_SUITE_P(
    RowMenu, MicRights,
    ::testing::Values(
        // Levels below 3 get a menu without entries.
        MicCase{"VisitorRemovesNobody", {"carol", "alice", "grace"}, nullptr, -1, "bob", kByMenu,
                0, kRemove, "grace", 403, {}},
        MicCase{"Level2RemovesNobody", {"carol", "alice", "bob"}, nullptr, -1, "grace", kByMenu, 0,
                kRemove, "bob", 403, {}},
        MicCase{"Level3Removes", {"carol", "grace", "bob"}, nullptr, -1, "alice", kByMenu, 0,
                kRemove, "grace", 200, {"carol", "bob"}},
        MicCase{"RemovesTheFirstMicrophonesUser", {"carol", "grace", "bob"}, nullptr, -1, "alice",
                kByMenu, 0, kRemove, "carol", 200, {"grace", "bob"}},
        MicCase{"RemovesNobodyOutsideTheQueue", {"carol", "grace"}, nullptr, -1, "erin", kByMenu,
                0, kRemove, "bob", 404, {}},
        MicCase{"Level3MovesTheThirdRowUp", {"carol", "grace", "bob"}, nullptr, -1, "alice",
                kByMenu, 0, kUpOne, "bob", 200, {"carol", "bob", "grace"}},
        MicCase{"NobodyIsMovedUpOntoTheFirstMicrophone", {"carol", "grace", "bob"}, nullptr, -1,
                "frank", kByMenu, 0, kUpOne, "grace", 403, {}},
        MicCase{"MovesTheSecondRowDown", {"carol", "grace", "bob"}, nullptr, -1, "erin", kByMenu,
                0, kDownOne, "grace", 200, {"carol", "bob", "grace"}},
        MicCase{"TheFirstRowIsNotMovedDown", {"carol", "grace", "bob"}, nullptr, -1, "erin",
                kByMenu, 0, kDownOne, "carol", 403, {}},
        MicCase{"TheLastRowGoesNoLower", {"carol", "grace", "bob"}, nullptr, -1, "erin", kByMenu,
                0, kDownOne, "bob", 409, {}},
        MicCase{"MovesTheThirdRowToTheSecondMicrophone", {"carol", "grace", "henry", "bob"},
                nullptr, -1, "alice", kByMenu, 0, kToSecond, "bob", 200,
                {"carol", "bob", "grace", "henry"}},
        MicCase{"TheSecondRowIsAtTheSecondMicrophone", {"carol", "grace", "bob"}, nullptr, -1,
                "alice", kByMenu, 0, kToSecond, "grace", 409, {}},
        // The owner's own command.
        MicCase{"TheOwnerClears", {"alice", "grace", "bob"}, nullptr, -1, "carol", kByMenu, 0,
                kClear, "carol", 200, {}},
        MicCase{"AViceOwnerClearsNothing", {"alice", "grace", "bob"}, nullptr, -1, "frank",
                kByMenu, 0, kClear, "frank", 403, {}},
        // The anchor's own commands: the user on the first microphone.
        MicCase{"TheAnchorLinksALaterRow", {"alice", "grace", "bob"}, nullptr, -1, "alice",
                kByMenu, 0, kLink, "bob", 200, {"alice", "grace", "bob"}},
        MicCase{"AManagerWhoIsNotTheAnchorLinksNobody", {"alice", "grace", "bob"}, nullptr, -1,
                "carol", kByMenu, 0, kLink, "bob", 403, {}},
        MicCase{"AnAnchorBelowLevel3LinksNobody", {"grace", "bob"}, nullptr, -1, "grace", kByMenu,
                0, kLink, "bob", 403, {}},
        MicCase{"OnlyAStarAnchorIsLinked", {"alice", "grace", "henry"}, nullptr, -1, "alice",
                kByMenu, 0, kLink, "henry", 403, {}},
        MicCase{"TheFirstRowIsNotLinkedWithItself", {"alice", "grace"}, nullptr, -1, "alice",
                kByMenu, 0, kLink, "alice", 400, {}},
        MicCase{"TheLinkedUserEndsTheLink", {"alice", "erin", "bob"}, "erin", -1, "erin", kByMenu,
                0, kUnlink, "erin", 200, {"alice", "erin", "bob"}},
        MicCase{"TheAnchorEndsTheLink", {"alice", "erin", "bob"}, "erin", -1, "alice", kByMenu, 0,
                kUnlink, "erin", 200, {"alice", "erin", "bob"}},
        MicCase{"AnotherManagerEndsNoLink", {"alice", "erin", "bob"}, "erin", -1, "frank",
                kByMenu, 0, kUnlink, "erin", 403, {}},
        MicCase{"NoLinkToEnd", {"alice", "erin"}, nullptr, -1, "alice", kByMenu, 0, kUnlink,
                "erin", 409, {}},
        MicCase{"TheAnchorDoublesTheOwnTime", {"alice", "grace"}, nullptr, -1, "alice", kByMenu,
                0, kMoreTime, "alice", 200, {"alice", "grace"}},
        MicCase{"AManagerWhoIsNotTheAnchorAddsNoTime", {"alice", "grace"}, nullptr, -1, "carol",
                kByMenu, 0, kMoreTime, "carol", 403, {}},
        MicCase{"NoActionNine", {"carol", "grace"}, nullptr, -1, "carol", kByMenu, 0, 9, "grace",
                400, {}}),
    [](const ::testing::TestParamInfo<MicCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    AudienceMenu, MicRights,
    ::testing::Values(
        // Putting a room user into the queue is right 30011 (level 4 and up
        // in the shipped table); the user goes to the end of the queue.
        MicCase{"Level4PutsAUserIn", {"carol", "grace"}, nullptr, -1, "erin", kByMenu, 0, kPutIn,
                "bob", 200, {"carol", "grace", "bob"}},
        MicCase{"TheOwnerPutsAUserInOnAnEmptyQueue", {}, nullptr, -1, "carol", kByMenu, 0,
                kPutIn, "henry", 200, {"henry"}},
        MicCase{"Level3PutsNobodyIn", {"carol"}, nullptr, -1, "alice", kByMenu, 0, kPutIn, "bob",
                403, {}},
        MicCase{"PutsNobodyInTwice", {"carol", "grace"}, nullptr, -1, "erin", kByMenu, 0, kPutIn,
                "grace", 409, {}},
        MicCase{"PutsNobodyInWhoIsNotInTheRoom", {"carol"}, nullptr, -1, "erin", kByMenu, 0,
                kPutIn, "dave", 404, {}}),
    [](const ::testing::TestParamInfo<MicCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Panel, MicRights,
    ::testing::Values(
        // The mode, control and ban buttons serve level 4 and up.
        MicCase{"Level3ChoosesNoMode", {"carol"}, nullptr, -1, "alice", kByPanel, kChooseMode, 1,
                nullptr, 403, {}},
        MicCase{"Level4ChoosesTheMode", {"carol"}, nullptr, -1, "erin", kByPanel, kChooseMode, 1,
                nullptr, 200, {"carol"}},
        MicCase{"Level3ControlsNothing", {"carol"}, nullptr, -1, "alice", kByPanel, kControl, 0,
                nullptr, 403, {}},
        MicCase{"Level4Controls", {"carol"}, nullptr, -1, "erin", kByPanel, kControl, 0, nullptr,
                200, {"carol"}},
        MicCase{"Level3ForbidsNothing", {"carol"}, nullptr, -1, "alice", kByPanel, kForbid, 0,
                nullptr, 403, {}},
        MicCase{"Level5Forbids", {"carol"}, nullptr, -1, "frank", kByPanel, kForbid, 0, nullptr,
                200, {"carol"}},
        // Taking the microphone follows the room's take permission.
        MicCase{"AVisitorTakesByDefault", {"carol"}, nullptr, -1, "bob", kByPanel, kQueueType,
                kTake, nullptr, 200, {"carol", "bob"}},
        MicCase{"AVisitorTakesWithPermission1", {}, nullptr, 1, "bob", kByPanel, kQueueType,
                kTake, nullptr, 200, {"bob"}},
        MicCase{"NoVisitorTakesWithPermission2", {}, nullptr, 2, "bob", kByPanel, kQueueType,
                kTake, nullptr, 403, {}},
        MicCase{"Level1TakesWithPermission2", {}, nullptr, 2, "henry", kByPanel, kQueueType,
                kTake, nullptr, 200, {"henry"}},
        MicCase{"Level3TakesNothingWithPermission3", {}, nullptr, 3, "alice", kByPanel,
                kQueueType, kTake, nullptr, 403, {}},
        MicCase{"Level4TakesWithPermission3", {}, nullptr, 3, "erin", kByPanel, kQueueType, kTake,
                nullptr, 200, {"erin"}},
        MicCase{"NobodyTakesTwice", {"carol", "bob"}, nullptr, -1, "bob", kByPanel, kQueueType,
                kTake, nullptr, 409, {}},
        MicCase{"LeavesTheQueue", {"carol", "bob"}, nullptr, -1, "bob", kByPanel, kQueueType,
                kLeave, nullptr, 200, {"carol"}},
        MicCase{"LeavesNoQueueItIsNotIn", {"carol"}, nullptr, -1, "bob", kByPanel, kQueueType,
                kLeave, nullptr, 404, {}},
        MicCase{"TheFirstGoesUp", {"carol", "bob"}, nullptr, -1, "carol", kByPanel, kQueueType,
                kGoUp, nullptr, 200, {"carol", "bob"}},
        MicCase{"TheSecondGoesNotUp", {"carol", "bob"}, nullptr, -1, "bob", kByPanel, kQueueType,
                kGoUp, nullptr, 403, {}},
        MicCase{"NoQueueActionThree", {"carol"}, nullptr, -1, "bob", kByPanel, kQueueType, 3,
                nullptr, 400, {}}),
    [](const ::testing::TestParamInfo<MicCase>& info) { return std::string(info.param.name); });

TEST(MicRightsTest, NobodyActsInAnotherUsersName)
{
    MicRoom room;
    ASSERT_EQ(room.panel("carol", kQueueType, kTake).header.status, kStatusOk);
    ASSERT_EQ(room.panel("bob", kQueueType, kTake).header.status, kStatusOk);
    const Frame answer = room.menu("grace", kRemove, "bob", idOf("carol"));
    EXPECT_EQ(answer.header.status, 403);
    EXPECT_EQ(parse<roomserver::mic_control_menu_resp>(answer)._process_flag(), 403u);
    EXPECT_EQ(room.queue(), idsOf({"carol", "bob"}));
}

// A command that changes nothing is answered but not told to the room
// again: closing media that are closed, opening them twice, going up onto
// the first microphone again. Clients answer some notices with a command of
// their own, and a repeated command told back to them kept them and the
// service busy for ever.
TEST(MicNoticesTest, ACommandThatChangesNothingIsNotToldAgain)
{
    MicRoom room;
    struct Step
    {
        const char* by;
        std::uint32_t type;
        std::uint32_t action;
        bool told;
    };
    const Step steps[] = {
        {"alice", kQueueType, kTake, true},  {"alice", kVideo, kLeave, false},
        {"alice", kVideo, kTake, true},      {"alice", kVideo, kTake, false},
        {"alice", kAudio, kTake, true},      {"alice", kQueueType, kGoUp, true},
        {"alice", kQueueType, kGoUp, false}, {"alice", kVideo, kLeave, true},
        {"alice", kVideo, kLeave, false},    {"alice", kAudio, kLeave, true},
        {"alice", kAudio, kLeave, false},    {"bob", kQueueType, kTake, true},
    };
    using Told = std::tuple<std::uint64_t, std::uint32_t, std::uint64_t>;
    std::vector<Told> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.by) + " " + std::to_string(step.type) + "/" +
                     std::to_string(step.action));
        const Frame answer = room.panel(step.by, step.type, step.action);
        EXPECT_EQ(answer.header.status, kStatusOk);
        EXPECT_EQ(parse<roomserver::control_mic_resp>(answer)._process_flag(), 0u);
        if (step.told) {
            expected.emplace_back(idOf(step.by), step.type, step.action);
        }
    }
    std::vector<Told> told;
    for (const auto& message :
         waitForGroupMessages(*room.user("grace").mts, kQueueNotice, expected.size() + 1)) {
        roomserver::notify_control_mic notice;
        ASSERT_TRUE(notice.ParseFromString(message.message()));
        told.emplace_back(notice._uid(), static_cast<std::uint32_t>(notice._type()),
                          notice._action());
    }
    EXPECT_EQ(told, expected);
    // Going up made her the anchor once.
    EXPECT_EQ(waitForGroupMessages(*room.user("grace").mts, kAnchorStartedNotice, 2).size(), 1u);
}

// A manager's control holds the time of the first microphone's user: the
// next user there starts without it, as every client shows.
TEST(MicNoticesTest, ControlEndsWhenTheFirstMicrophonesUserChanges)
{
    MicRoom room;
    const auto controlled = [&room] {
        roomserver::cmd_req_by_channel request;
        request.set__channel_id(kRoom);
        return parse<roomserver::mic_state_info>(call(*room.user("bob").access, kMicState, request))
            ._control_mic_state();
    };
    ASSERT_EQ(room.panel("alice", kQueueType, kTake).header.status, kStatusOk);
    ASSERT_EQ(room.panel("bob", kQueueType, kTake).header.status, kStatusOk);
    ASSERT_EQ(room.panel("erin", kControl, 0).header.status, kStatusOk);
    EXPECT_TRUE(controlled());
    ASSERT_EQ(room.panel("bob", kQueueType, kLeave).header.status, kStatusOk);
    EXPECT_TRUE(controlled()) << "the first microphone's user stayed";
    ASSERT_EQ(room.panel("bob", kQueueType, kTake).header.status, kStatusOk);
    ASSERT_EQ(room.panel("alice", kQueueType, kLeave).header.status, kStatusOk);
    EXPECT_FALSE(controlled());
}

// ---- a queue row is a user inside the room ---------------------------------------

class MicQueueTest : public ::testing::Test
{
protected:
    std::vector<std::uint64_t> queue(TestUser& asker)
    {
        roomserver::cmd_req_by_channel request;
        request.set__channel_id(kRoom);
        const auto reply =
            parse<roomserver::queue_mic_user_list>(call(*asker.access, kQueue, request));
        std::vector<std::uint64_t> ids;
        for (const auto& entry : reply._queue_mic()) {
            ids.push_back(entry._uid());
        }
        return ids;
    }

    // The queue notices `user` heard, as (who, action, queue size after).
    std::vector<std::tuple<std::uint64_t, std::uint64_t, int>>
    queueNotices(TestUser& user, std::size_t count)
    {
        std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> notices;
        for (const auto& message : waitForGroupMessages(*user.mts, kQueueNotice, count)) {
            roomserver::notify_control_mic notice;
            if (notice.ParseFromString(message.message())) {
                notices.emplace_back(notice._uid(), notice._action(), notice._mic_users_size());
            }
        }
        return notices;
    }

    std::unique_ptr<LocalService> service = startService();
};

// The shipped seed lines carol up for room 1001's microphones: she takes the
// place when she comes in, once, and nobody absent is ever in the queue.
TEST_F(MicQueueTest, TheSeedsQueueIsTakenUpByItsUsersAsTheyComeIn)
{
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    EXPECT_EQ(queue(bob), std::vector<std::uint64_t>{});

    TestUser carol = loginUser(*service, "carol", "carol-pw");
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
    EXPECT_EQ(queue(bob), std::vector<std::uint64_t>{10003});
    using Notice = std::tuple<std::uint64_t, std::uint64_t, int>;
    EXPECT_EQ(queueNotices(bob, 1), (std::vector<Notice>{{10003, kTake, 1}}));
    // The first place makes her the anchor: the room is told, as when a user
    // goes up, so that a client already inside shows her card.
    const auto started = waitForGroupMessages(*bob.mts, kAnchorStartedNotice, 1);
    ASSERT_EQ(started.size(), 1u);
    roomserver::mic_anchor_info anchor;
    ASSERT_TRUE(anchor.ParseFromString(started.front().message()));
    EXPECT_EQ(anchor._user_id(), 10003u);
    EXPECT_EQ(anchor._anchor_calias(), "主播Carol");

    roomserver::user_close exit;
    exit.set__operator_uid(carol.id);
    exit.set__channel_id(kRoom);
    ASSERT_EQ(call(*carol.access, 0x3108, exit).header.status, kStatusOk);
    EXPECT_EQ(queueNotices(bob, 2), (std::vector<Notice>{{10003, kTake, 1}, {10003, kLeave, 0}}));
    EXPECT_EQ(queue(bob), std::vector<std::uint64_t>{});

    // The place was given up with leaving.
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
    EXPECT_EQ(queue(bob), std::vector<std::uint64_t>{});
}

// However a queued user leaves the room, the queue lets go of the user and
// the room hears it.
TEST_F(MicQueueTest, AQueuedUserWhoLeavesTheRoomLeavesTheQueue)
{
    struct Way
    {
        const char* name;
        std::function<void(TestUser& bob, TestUser& carol)> leave;
    };
    const Way ways[] = {
        {"exit",
         [](TestUser& bob, TestUser&) {
             roomserver::user_close exit;
             exit.set__operator_uid(bob.id);
             exit.set__channel_id(kRoom);
             ASSERT_EQ(call(*bob.access, 0x3108, exit).header.status, kStatusOk);
         }},
        {"another room",
         [](TestUser& bob, TestUser&) {
             ASSERT_EQ(enterRoom(bob, 1002).header.status, kStatusOk);
         }},
        {"kicked",
         [](TestUser& bob, TestUser& carol) {
             roomserver::kick_channel_user kick;
             kick.set__uid(bob.id);
             kick.set__operator_uid(carol.id);
             kick.set__channel_id(kRoom);
             kick.set__duration(60);
             ASSERT_EQ(call(*carol.access, kKick, kick).header.status, kStatusOk);
         }},
        {"connection closed",
         [](TestUser& bob, TestUser&) {
             bob.mts->close();
             bob.access->close();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        service = startService();
        TestUser carol = loginUser(*service, "carol", "carol-pw");
        ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
        TestUser bob = loginUser(*service, "bob", "bob-pw");
        ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
        roomserver::control_mic take;
        take.set__uid(bob.id);
        take.set__channel_id(kRoom);
        take.set__type(roomserver::queue_mic_mode);
        take.set__action(kTake);
        ASSERT_EQ(call(*bob.access, kPanel, take).header.status, kStatusOk);
        ASSERT_EQ(queue(carol), (std::vector<std::uint64_t>{10003, 10002}));

        way.leave(bob, carol);
        const auto notices = queueNotices(carol, 3);
        ASSERT_EQ(notices.size(), 3u);
        EXPECT_EQ(notices.back(), std::make_tuple(std::uint64_t{10002}, std::uint64_t{kLeave}, 1));
        EXPECT_EQ(queue(carol), std::vector<std::uint64_t>{10003});
    }
}

// ---- what a client coming in later reads ----------------------------------------

// The state answer tells the turn and the media of the first microphone as
// the room's notices told them to those inside: the time the menu added to
// the turn, which a new user there starts without, and whether his video or
// audio is open (1, live) or not (0).
TEST(MicStateTest, TheStateAnswerCarriesTheAddedTimeAndTheOpenMedia)
{
    constexpr std::uint64_t kMicTime = 3600; // room 1001's, in the seed
    MicRoom room;
    const auto state = [&room] {
        roomserver::cmd_req_by_channel request;
        request.set__channel_id(kRoom);
        return parse<roomserver::mic_state_info>(
            call(*room.user("bob").access, kMicState, request));
    };
    // Whole seconds pass while the test runs: a second or two at most.
    const auto remainsAbout = [&state](std::uint64_t seconds) {
        const std::uint64_t remaining = state()._anchor_remain_mic_time();
        EXPECT_LE(remaining, seconds);
        EXPECT_GE(remaining + 3, seconds);
    };
    ASSERT_EQ(room.panel("alice", kQueueType, kTake).header.status, kStatusOk);
    ASSERT_EQ(room.panel("grace", kQueueType, kTake).header.status, kStatusOk);
    remainsAbout(kMicTime);
    EXPECT_EQ(state()._first_id_media_state(), 0u);

    ASSERT_EQ(room.menu("alice", kMoreTime, "alice").header.status, kStatusOk);
    remainsAbout(2 * kMicTime);
    ASSERT_EQ(room.menu("alice", kMoreTime, "alice").header.status, kStatusOk);
    remainsAbout(3 * kMicTime);

    ASSERT_EQ(room.panel("alice", kVideo, 0).header.status, kStatusOk);
    EXPECT_EQ(state()._first_id_media_state(), 1u);
    ASSERT_EQ(room.panel("alice", kAudio, 0).header.status, kStatusOk);
    ASSERT_EQ(room.panel("alice", kVideo, 1).header.status, kStatusOk);
    EXPECT_EQ(state()._first_id_media_state(), 1u) << "her audio is still open";
    ASSERT_EQ(room.panel("alice", kAudio, 1).header.status, kStatusOk);
    EXPECT_EQ(state()._first_id_media_state(), 0u);

    // The next user on the first microphone: his own turn, his own media.
    ASSERT_EQ(room.panel("alice", kVideo, 0).header.status, kStatusOk);
    ASSERT_EQ(room.panel("alice", kQueueType, kLeave).header.status, kStatusOk);
    EXPECT_EQ(state()._current_first_up_mic_id(), idOf("grace"));
    remainsAbout(kMicTime);
    EXPECT_EQ(state()._first_id_media_state(), 0u);
}

} // namespace
} // namespace kora::localservice::test
