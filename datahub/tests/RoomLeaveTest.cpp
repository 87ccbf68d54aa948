// Leaving a room: the room's two interest groups are given up, the exit
// request goes out with the caller's values, and the room counts as left at
// once; a request that cannot be sent also resets the room state.

#include "RoomTestSupport.h"
#include "show/ShowSeCodeLink.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using roomtest::recordOf;
using roomtest::RoomFixture;

namespace {

constexpr int kExitKey = 1;

struct LeaveCase
{
    const char* name;
    int sendResult;     // what the network object returns for the exit request
    bool roomReset;     // whether the slot itself reset the room state
    bool failureLogged; // whether "Requestfailed.txt" names the request
};

// Test names and failure messages show the case by its name.
void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoomLeaveTest : public RoomFixture, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(RoomLeaveTest, GivesUpTheGroupsSendsTheRequestAndLeavesAtOnce)
{
    const LeaveCase& c = GetParam();
    // The two removals return 1 each; then the exit request's result.
    journal().scriptResults({1, 1, c.sendResult});

    DataIntActGlobalSignal::instance()->ExitChannelRequest(kOwnUserId, kChannelId, kOwnUserId, 0);

    // The room is left when the call returns.
    EXPECT_EQ(hub().count("UpDataUI_ExitChannel_signle"), 1);
    const std::vector<CoreFakeCall> removals = callsOf("UnRegisterInterestGroupId");
    ASSERT_EQ(removals.size(), 2u);
    const auto channelGroup = recordOf<UnRegisterInterestGroupIdRequest_t>(removals[0]);
    const auto everyRoom = recordOf<UnRegisterInterestGroupIdRequest_t>(removals[1]);
    EXPECT_EQ(quint64{channelGroup.user_id}, quint64(kOwnUserId));
    EXPECT_EQ(quint32{channelGroup.count}, 1u);
    EXPECT_EQ(quint64{channelGroup.entries[0].number}, kChannelId);
    EXPECT_EQ(quint32{channelGroup.entries[0].type}, 1u);
    EXPECT_EQ(quint64{everyRoom.entries[0].number}, ~quint64{0});
    EXPECT_EQ(quint32{everyRoom.entries[0].type}, 1u);

    const std::vector<CoreFakeCall> exits = callsOf("ExitChannel");
    ASSERT_EQ(exits.size(), 1u);
    const auto request = recordOf<ExitChannelRequest_s>(exits[0]);
    EXPECT_EQ(quint64{request.operator_uid}, quint64(kOwnUserId));
    EXPECT_EQ(quint64{request.channel_id}, kChannelId);
    EXPECT_EQ(quint64{request.by_operator_uid}, quint64(kOwnUserId));
    EXPECT_EQ(qint32{request.close_type}, 0);
    // The groups go before the request.
    const std::vector<std::string> operations = journal().operations();
    const auto exitAt = std::find(operations.begin(), operations.end(), "ExitChannel");
    EXPECT_EQ(std::count(operations.begin(), exitAt, "UnRegisterInterestGroupId"), 2);

    int stored = -1;
    ShowSeCodeLink::instance()->lookup(kExitKey, &stored);
    EXPECT_EQ(stored, c.sendResult);
    EXPECT_EQ(manager().currentChannelId(), c.roomReset ? 0u : kChannelId);
    EXPECT_EQ(logMessages(QStringLiteral("Requestfailed.txt"))
                  .contains(QStringLiteral("退出频道请求失败")),
              c.failureLogged);
    EXPECT_TRUE(logMessages(QStringLiteral("Leaveroom.txt"))
                    .contains(QStringLiteral("ShowDataManager::_SendMsg_ExitChannelRequest:用户[%1]"
                                             "已发送退出频道请求，频道ID:[%2]")
                                  .arg(kOwnUserId)
                                  .arg(kChannelId)));
}

INSTANTIATE_TEST_SUITE_P(Sends, RoomLeaveTest,
                         ::testing::Values(LeaveCase{"Sent", 42, false, false},
                                           LeaveCase{"NotSent", 0, true, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

// A session that ends without leaving (put off-line by a login elsewhere)
// leaves the room on this client as a leave does, so that the room's windows
// and the media engine let go of it; it sends nothing, the connection being
// another session's by then. Outside a room nothing happens.
class RoomLeftWithoutRequestTest : public RoomFixture
{
};

TEST_F(RoomLeftWithoutRequestTest, TheRoomIsLeftAsALeaveLeavesItAndNothingIsSent)
{
    {
        QMutexLocker locker(&manager().m_micUserMutex);
        MicUserCell cell;
        cell.m_nUserID = kOwnUserId;
        manager().m_MicUserList.m_listMicUser.append(cell);
    }
    journal().clearCalls();
    manager().LeaveChannelWithoutRequest();

    EXPECT_EQ(hub().count("UpDataUI_ExitChannel_signle"), 1);
    const std::vector<std::string> operations = journal().operations();
    EXPECT_TRUE(operations.empty()) << ::testing::PrintToString(operations);
    EXPECT_EQ(manager().currentChannelId(), 0u);
    EXPECT_TRUE(manager().GetMicUserList().m_listMicUser.isEmpty());

    hub().clear();
    manager().LeaveChannelWithoutRequest();
    EXPECT_EQ(hub().count("UpDataUI_ExitChannel_signle"), 0);
}

} // namespace
