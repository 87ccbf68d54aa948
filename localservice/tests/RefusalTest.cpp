// Changes that a user has no right to make, or that name nothing to change,
// are refused with a status other than 200 and a non-zero processing flag
// (the client reads a flag of 0 as "done"), and they change nothing.

#include "ServiceHarness.h"
#include "util/WireText.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

struct RefusalCase
{
    const char* name;
    const char* login;      // who asks
    std::uint16_t command;
    std::function<std::string(std::uint64_t)> body; // from the asking user's id
    std::uint16_t status;
};

std::string noticeBy(std::uint64_t uid)
{
    roomserver::channel_base_info request;
    request.set__uid(uid);
    request.set__channel_id(kRoom);
    request.set__channel_noitce(toWireGbk("不该出现的公告"));
    return request.SerializeAsString();
}

std::string blackListBy(std::uint64_t uid, std::uint64_t target, std::uint64_t option)
{
    roomserver::hacker_user request;
    request.set__uid(uid);
    request.set__channel_id(kRoom);
    request.set__hacker_u(target);
    request.set__set_opt(option);
    request.set__why("test");
    return request.SerializeAsString();
}

std::string managerBy(std::uint64_t uid, std::uint64_t target, std::uint32_t level)
{
    roomserver::channel_manage_user_info request;
    request.set__uid(target);
    request.set__channel_id(kRoom);
    request.set__channel_manage_level(level);
    request.set__operator_uid(uid);
    return request.SerializeAsString();
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase>
{
protected:
    std::unique_ptr<LocalService> service = startService();
};

TEST_P(RefusalTest, CarriesAFailureFlagAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    TestUser asker = loginUser(*service, c.login, std::string(c.login) + "-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    ASSERT_EQ(enterRoom(carol, kRoom).header.status, kStatusOk);
    // What the room heard of carol's coming in (she takes the place the seed
    // lines her up for) arrives before this answer on the same connection.
    ASSERT_TRUE(carol.mts->waitForAnswer(carol.mts->request(Cmd::MtsKeepAlive)));
    const std::size_t heardBefore = groupMessages(*carol.mts).size();

    const Frame answer = call(*asker.access, c.command, c.body(asker.id));
    EXPECT_EQ(answer.header.status, c.status);
    const auto reply = parse<roomserver::cmd_resp>(answer);
    EXPECT_EQ(reply._process_flag(), c.status);

    // Nothing changed: the notice, the black list and the managers are the
    // seed's, and the room heard nothing.
    roomserver::cmd_req query;
    query.set__uid(carol.id);
    query.set__channel_id(kRoom);
    EXPECT_EQ(parse<roomserver::channel_base_info>(call(*carol.access, 0x3109, query))
                  ._channel_noitce(),
              toWireGbk("欢迎来到星光大厅，文明聊天。"));
    const auto listed =
        parse<roomserver::hacker_user_list>(call(*carol.access, 0x3104, query));
    ASSERT_EQ(listed._hacker_u_size(), 1);
    EXPECT_EQ(listed._hacker_u(0)._hacker_u(), kDave);
    ASSERT_TRUE(carol.mts->waitForAnswer(carol.mts->request(Cmd::MtsKeepAlive)));
    const auto heard = groupMessages(*carol.mts);
    for (std::size_t i = heardBefore; i < heard.size(); ++i) {
        EXPECT_LT(heard[i].message_type(), 2005u) << "room heard type " << heard[i].message_type();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"NoticeByAVisitor", "bob", 0x3009, noticeBy, 403},
        RefusalCase{"NoticeInAnotherName", "erin", 0x3009,
                    [](std::uint64_t) { return noticeBy(10001); }, 403},
        RefusalCase{"BlackListByAVisitor", "bob", 0x3004,
                    [](std::uint64_t uid) { return blackListBy(uid, 10001, 1); }, 403},
        RefusalCase{"BlackListOfTheOwnerByAManager", "erin", 0x3004,
                    [](std::uint64_t uid) { return blackListBy(uid, 10003, 1); }, 403},
        RefusalCase{"BlackListingTheListedAgain", "erin", 0x3004,
                    [](std::uint64_t uid) { return blackListBy(uid, kDave, 1); }, 409},
        RefusalCase{"ManagerRaisedToTheOwnLevel", "erin", 0x3017,
                    [](std::uint64_t uid) { return managerBy(uid, 10002, 4); }, 403},
        RefusalCase{"ManagerByAVisitor", "bob", 0x3017,
                    [](std::uint64_t uid) { return managerBy(uid, 10001, 2); }, 403}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
} // namespace kora::localservice::test
