// What the service acknowledges is kept in its run folder: a service started
// again on the same folder finds every change, and a new folder starts from
// the seed.

#include "ServiceHarness.h"
#include "util/WireText.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace kora::localservice::test {
namespace {

// The tests change things through one service, let it stop, and question another. What the second
// one knows about the changes can have come from the folder alone, since the two objects share
// nothing else here.
class PersistenceTest : public ::testing::Test
{
protected:
    // Created anew for each test and destroyed after the test's body, so it outlives the services
    // that the body starts on it.
    testsupport::TempDir runFolder;
};

// One message type serves several queries; the command decides what is asked. The callers pass 0
// as the room when they ask for a user's own lists, which belong to no room.
roomserver::cmd_req roomQuery(std::uint64_t uid, std::uint64_t roomId)
{
    roomserver::cmd_req request;
    request.set__uid(uid);
    request.set__channel_id(roomId);
    return request;
}

// Changes everything a user and a manager can change in a room, each
// acknowledged.
void changeRoomThings(LocalService& service)
{
    // The checks below are fatal assertions, which need a function that returns void. A failed one
    // leaves this function but not the test that called it, so the test goes on and its later
    // checks may fail as a consequence.
    TestUser erin = loginUser(service, "erin", "erin-pw");
    TestUser alice = loginUser(service, "alice", "alice-pw");

    roomserver::user_info profile;
    profile.set__uid(alice.id);
    profile.set__calias("Alice 改名了");
    profile.set__cidiograph("新的签名");
    ASSERT_EQ(call(*alice.access, 0x3002, profile).header.status, kStatusOk);

    roomserver::channel_base_info notice;
    notice.set__uid(erin.id);
    notice.set__channel_id(kRoom);
    // The notice travels in GBK, unlike the profile texts above, so the test must compare the
    // answer with GBK bytes too.
    notice.set__channel_noitce(toWireGbk("新公告：今晚九点"));
    ASSERT_EQ(call(*erin.access, 0x3009, notice).header.status, kStatusOk);

    roomserver::channel_manage_user_info manager;
    // The user whose level changes is _uid; the one who changes it is _operator_uid.
    manager.set__uid(kBob);
    manager.set__channel_id(kRoom);
    manager.set__channel_manage_level(3);
    manager.set__operator_uid(erin.id);
    ASSERT_EQ(call(*erin.access, 0x3017, manager).header.status, kStatusOk);

    roomserver::hacker_user unlist;
    // Takes Dave off the room's black list. The test expects an empty list afterwards, so this
    // relies on the seed having Dave as the single entry.
    unlist.set__uid(erin.id);
    unlist.set__channel_id(kRoom);
    unlist.set__hacker_u(kDave);
    unlist.set__set_opt(0);
    ASSERT_EQ(call(*erin.access, 0x3004, unlist).header.status, kStatusOk);

    roomserver::user_hacker_user_list own;
    own.set__uid(alice.id);
    own.add__hacker_msg_u(kDave);
    // In this request 0 adds Dave to Alice's own list, while the 0 in the room's request above
    // removed him. The test expects one entry here and none there.
    own.set__operator_opt(0);
    ASSERT_EQ(call(*alice.access, 0x3121, own).header.status, kStatusOk);

    roomserver::user_collection_channel collect;
    collect.set__uid(alice.id);
    collect.add__channel_id(1002);
    collect.set__set_opt(0);
    collect.set__remarks("好听");
    ASSERT_EQ(call(*alice.access, 0x301e, collect).header.status, kStatusOk);
}

// Friends, a branch, a remark, the own profile and a group with a member,
// each acknowledged.
std::uint64_t changeImThings(LocalService& service)
{
    // Uses EXPECT throughout because the function returns a value, and fatal assertions do not
    // compile in such a function. After a failure the remaining requests are still sent.
    TestUser alice = loginUser(service, "alice", "alice-pw");
    TestUser dave = loginUser(service, "dave", "dave-pw");

    TerminalProtocol::AddFriendRequest add;
    // Has to come before the branch and the remark below, which treat Dave as Alice's friend. Dave
    // sends it, but the test reads Alice's list, so the friendship must be kept for her side as
    // well.
    add.set_user_id(dave.id);
    add.set_friend_id(alice.id);
    EXPECT_EQ(call(*dave.access, 0x4107, add).header.status, kStatusOk);

    TerminalProtocol::DeleteFriendRequest drop;
    drop.set_user_id(alice.id);
    drop.set_friend_id(kBob);
    EXPECT_EQ(call(*alice.access, 0x4108, drop).header.status, kStatusOk);

    TerminalProtocol::AddBranchRequest branch;
    branch.set_user_id(alice.id);
    branch.set_branch_name("同事");
    branch.set_branch_sort(2);
    // The service chooses the new branch's id, so the answer is parsed, and the id is used to move
    // Dave there.
    const auto added =
        parse<TerminalProtocol::AddBranchResponse>(call(*alice.access, 0x4111, branch));
    TerminalProtocol::UpdateFriendBranchRequest move;
    move.set_user_id(alice.id);
    move.set_friend_id(dave.id);
    move.set_branch_id(added.branch_id());
    EXPECT_EQ(call(*alice.access, 0x4109, move).header.status, kStatusOk);
    TerminalProtocol::UpdateFriendRemarkRequest remark;
    remark.set_user_id(alice.id);
    remark.set_friend_id(dave.id);
    remark.set_remark("老戴");
    EXPECT_EQ(call(*alice.access, 0x410b, remark).header.status, kStatusOk);

    TerminalProtocol::UpdateUserMoodRequest mood;
    mood.set_user_id(dave.id);
    mood.set_mood("心情不错");
    EXPECT_EQ(call(*dave.access, 0x4118, mood).header.status, kStatusOk);

    TerminalProtocol::CreateGroupRequest create;
    create.set_user_id(dave.id);
    create.set_group_name("周末球队");
    // With 0 Alice can join by the plain request below; the groups in the peer text tests use 1 to
    // ask for a verification.
    create.set_verify_type(0);
    const auto created =
        parse<TerminalProtocol::CreateGroupResponse>(call(*dave.access, 0x4126, create));
    EXPECT_EQ(created.result().code(), 0u);
    TerminalProtocol::JoinGroupRequest join;
    join.set_user_id(alice.id);
    join.set_group_id(created.group_id());
    EXPECT_EQ(call(*alice.access, 0x4121, join).header.status, kStatusOk);
    return created.group_id();
}

TEST_F(PersistenceTest, ARestartedServiceFindsEveryImChange)
{
    std::uint64_t groupId = 0;
    {
        // The inner block destroys the first service before the second one starts on the same
        // folder. Without it both would run on one store, and the test would show nothing about a
        // restart.
        auto service = startService(runFolder.str());
        groupId = changeImThings(*service);
    }
    // Stops the test if no group was made, since the question about its members would then have no
    // meaning.
    ASSERT_NE(groupId, 0u);
    auto service = startService(runFolder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");

    TerminalProtocol::GetBranchListRequest branches;
    branches.set_user_id(alice.id);
    const auto list =
        parse<TerminalProtocol::GetBranchListResponse>(call(*alice.access, 0x411b, branches));
    // Keyed by name, so the order of the branches is not tested, while the order of the friends
    // inside one is. Looking up a missing branch yields an empty list, which fails the comparison
    // instead of crashing.
    std::map<std::string, std::vector<std::pair<std::uint64_t, std::string>>> friendsByBranch;
    for (const auto& branch : list.list_item()) {
        auto& entries = friendsByBranch[branch.branch_name()];
        for (const auto& user : branch.users()) {
            entries.emplace_back(user.user_id(), user.user_remark());
        }
    }
    using Entries = std::vector<std::pair<std::uint64_t, std::string>>;
    // Carol (10003) alone is left in this branch: Bob was deleted, and Dave was moved out, not
    // copied. A move that was lost in the restart would show him here and not in the branch below.
    EXPECT_EQ(friendsByBranch["我的好友"], (Entries{{10003, ""}}));
    EXPECT_EQ(friendsByBranch["同事"], (Entries{{kDave, "老戴"}}));

    TerminalProtocol::GetUserInfoRequest info;
    info.set_user_id(alice.id);
    info.set_friend_id(kDave);
    // Dave set this text as his mood with 0x4118, and others read it as his sign: the two names
    // stand for one value.
    EXPECT_EQ(parse<TerminalProtocol::GetUserInfoResponse>(call(*alice.access, 0x410a, info)).sign(),
              "心情不错");

    TerminalProtocol::GetGroupListRequest groups;
    groups.set_user_id(alice.id);
    const auto mine =
        parse<TerminalProtocol::GetGroupListResponse>(call(*alice.access, 0x4106, groups));
    std::vector<std::string> names;
    for (const auto& group : mine.group_item()) {
        names.push_back(group.group_name());
    }
    // The order counts in this comparison. The first two groups come from the seed, and the one
    // Alice joined follows them.
    EXPECT_EQ(names, (std::vector<std::string>{"星光粉丝团", "夜猫子", "周末球队"}));
    TerminalProtocol::GetGroupUserListRequest members;
    members.set_user_id(alice.id);
    members.set_group_id(groupId);
    const auto ids =
        parse<TerminalProtocol::GetGroupUserListResponse>(call(*alice.access, 0x4123, members));
    // Dave is listed first as the group's creator and Alice after him, in the order in which they
    // came in.
    EXPECT_EQ(std::vector<std::uint64_t>(ids.user_id().begin(), ids.user_id().end()),
              (std::vector<std::uint64_t>{kDave, alice.id}));
}

TEST_F(PersistenceTest, ARestartedServiceFindsEveryRoomChange)
{
    {
        auto service = startService(runFolder.str());
        changeRoomThings(*service);
    }
    auto service = startService(runFolder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");

    const auto profile =
        parse<roomserver::user_info>(call(*alice.access, 0x3102, roomQuery(alice.id, kRoom)));
    EXPECT_EQ(profile._calias(), "Alice 改名了");
    EXPECT_EQ(profile._cidiograph(), "新的签名");
    // The login answer names the user as it is now too.
    EXPECT_EQ(alice.login.nick_name(), "Alice 改名了");

    const auto notice = parse<roomserver::channel_base_info>(
        call(*alice.access, 0x3109, roomQuery(alice.id, kRoom)));
    EXPECT_EQ(notice._channel_noitce(), toWireGbk("新公告：今晚九点"));

    roomserver::channel_manage_req managersOf;
    managersOf.set__channel_id(kRoom);
    const auto managers =
        parse<roomserver::channel_manage_list>(call(*alice.access, 0x3101, managersOf));
    std::map<std::uint64_t, std::uint32_t> levels;
    for (const auto& manager : managers._manage_list()) {
        levels[manager._uid()] = manager._channel_manage_level();
    }
    // Comparing the whole map also shows that the seed's two managers survived Bob's appointment,
    // with levels 6 and 4 unchanged. The order in which the service lists them does not matter.
    EXPECT_EQ(levels, (std::map<std::uint64_t, std::uint32_t>{{10003, 6}, {10005, 4}, {kBob, 3}}));

    const auto blackList = parse<roomserver::hacker_user_list>(
        call(*alice.access, 0x3104, roomQuery(alice.id, kRoom)));
    EXPECT_EQ(blackList._hacker_u_size(), 0);

    const auto own = parse<roomserver::user_hacker_user_list>(
        call(*alice.access, 0x300a, roomQuery(alice.id, 0)));
    // Fatal, because reading entry 0 of an empty list would be invalid.
    ASSERT_EQ(own._hacker_msg_u_size(), 1);
    EXPECT_EQ(own._hacker_msg_u(0), kDave);

    const auto collected = parse<roomserver::user_collection_channel>(
        call(*alice.access, 0x3022, roomQuery(alice.id, 0)));
    ASSERT_EQ(collected._channel_id_size(), 1);
    EXPECT_EQ(collected._channel_id(0), 1002u);
}

TEST_F(PersistenceTest, ANewFolderStartsFromTheSeed)
{
    {
        // The changes are made in the first folder so that anything kept outside it, for example
        // in a static variable, would show up in the second service.
        auto service = startService(runFolder.str());
        changeRoomThings(*service);
    }
    // Declared before the service that uses it, so it is destroyed after that service has stopped.
    testsupport::TempDir otherFolder;
    auto service = startService(otherFolder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    // The changed name would be "Alice 改名了", so an exact comparison tells the seed's name from it.
    EXPECT_EQ(alice.login.nick_name(), "Alice");
    const auto notice = parse<roomserver::channel_base_info>(
        call(*alice.access, 0x3109, roomQuery(alice.id, kRoom)));
    EXPECT_EQ(notice._channel_noitce(), toWireGbk("欢迎来到星光大厅，文明聊天。"));
}

} // namespace
} // namespace kora::localservice::test
