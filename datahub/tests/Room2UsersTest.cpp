// The room's audience kept current by the server's notices: arrivals,
// departures, kicks and the user count, in the lists' orders and with their
// signals in order.

#include "Room2TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using room2test::listIds;
using room2test::mapIds;
using room2test::userRecord;
using room2test::UserSpec;
using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using room2test::Ids;
using Names = std::vector<QByteArray>;

// arrive() and leave() call the manager's handlers directly, so a check right after them sees the
// result. The last two tests go through deliver() instead and so cover the way in through the
// callback receiver.
class Room2UsersTest : public RoomFixture
{
protected:
    // An error other than 0 stands for a failed notice, which the manager must drop; the record
    // itself is built the same way in both cases.
    void arrive(const UserSpec& spec, int error = 0)
    {
        manager().RecvMsg_NotifyUserOnline(userRecord(spec), error, "");
    }

    // The user who leaves travels in by_operator_uid. Group and channel get the same id, so a
    // notice of another room is foreign in both fields.
    void leave(quint64 id, quint64 channel = kChannelId)
    {
        ExitChannelNotify_s record{};
        record.group_id = channel;
        record.channel_id = channel;
        record.by_operator_uid = id;
        manager().RecvMsg_NotifyExitChannel(record, 0, "");
    }

    // Each list has to be read under its own mutex: managers and seats have one each, while the
    // cars share m_onlineUserMutex with the user map and the VIP list.
    Ids managers() { return room2test::idsOf(manager().m_managerList, manager().m_managerMutex); }
    Ids seats() { return room2test::idsOf(manager().m_vipUserList, manager().m_vipUserMutex); }
    Ids cars() { return room2test::idsOf(manager().m_carUserList, manager().m_onlineUserMutex); }
};

// VIP level 0 files a user in the map, a higher level in the VIP list. A second arrival must take
// him out of the container he was in before it files him in the other.
TEST_F(Room2UsersTest, ArrivalsAreFiledByVipLevelAndAUserIsNeverListedTwice)
{
    arrive({1, 0});
    arrive({2, 1});
    arrive({3, 5});
    arrive({4, 3});
    EXPECT_EQ(mapIds(manager()), (Ids{1}));
    // Users 2, 3 and 4 came with the levels 1, 5 and 3, so sorting from the top gives 3, 4, 2 and
    // not the order of arrival.
    EXPECT_EQ(listIds(manager()), (Ids{3, 4, 2})) << "higher VIP level first";

    arrive({2, 0}); // the VIP level dropped
    EXPECT_EQ(mapIds(manager()), (Ids{1, 2}));
    EXPECT_EQ(listIds(manager()), (Ids{3, 4}));
    arrive({1, 2}); // and rose
    EXPECT_EQ(mapIds(manager()), (Ids{2}));
    // User 1 comes back with level 2 and goes behind user 4, who has level 3.
    EXPECT_EQ(listIds(manager()), (Ids{3, 4, 1}));
    EXPECT_EQ(manager().m_nOnlineUserChanged, 1) << "the audience list stops paging";
}

// The order of the signals is part of what is checked: names() is compared as a whole, so a signal
// added, dropped or moved fails the test.
TEST_F(Room2UsersTest, AnArrivalTellsEachViewInTurn)
{
    // User 7 has VIP level 0, noble level 3, manage level 4 and car 99, so one arrival fills the
    // manager list, the seats and the car park at once.
    arrive({7, 0, 3, 4, 99, "guard"});
    EXPECT_EQ(
        hub().names(),
        (Names{"UpdataUI_NotifyUserIntoStatusLamp_signle", "UpDataUI_GetChannelManager_signle",
               "UpDataUI_GetVipTopUser_signle", "UpDataUI_NobleIncomeNotice_signle",
               "UpDataUI_GetCarNum_signle", "UpDataUI_GetCarConfig_signle"}));
    EXPECT_EQ(hub().args("UpdataUI_NotifyUserIntoStatusLamp_signle").value(0).toLongLong(), 7);
    EXPECT_EQ(hub().args("UpDataUI_GetCarNum_signle").value(0).toLongLong(), 1);
    EXPECT_EQ(managers(), (Ids{7}));
    EXPECT_EQ(seats(), (Ids{7}));
    EXPECT_EQ(cars(), (Ids{7}));

    hub().clear();
    arrive({8}); // no manager, no noble, no car: the seats and the car park are still refreshed
    EXPECT_EQ(hub().names(),
              (Names{"UpdataUI_NotifyUserIntoStatusLamp_signle", "UpDataUI_GetVipTopUser_signle",
                     "UpDataUI_GetCarNum_signle", "UpDataUI_GetCarConfig_signle"}));
    // Both arrivals refresh the seats and write here, while VipTopUser.txt gets a line only when a
    // noble comes in.
    EXPECT_EQ(logMessages(QStringLiteral("UpdateVipTopUser.txt"))
                  .count(QStringLiteral("ShowDataManager::RecvMsg_NotifyUserOnline")),
              2);
    EXPECT_EQ(logMessages(QStringLiteral("VipTopUser.txt")).size(), 1)
        << "only the noble's arrival";
}

// Each kind of notice is sent for the room next door, kChannelId + 1; the first arrival names the
// right room but carries an error. Neither the lists, the count nor the signals may show a trace.
TEST_F(Room2UsersTest, NoticesOfAnotherRoomOrWithAnErrorChangeNothing)
{
    arrive({5, 0}, -1);
    // This user has a VIP level, a noble level, a manage level and a car, so he would show up in
    // the lists and raise signals if the channel were not compared.
    arrive({6, 2, 3, 5, 1, "x", "", 1, kChannelId + 1});
    leave(1, kChannelId + 1);
    OnlineUserCountNotify_s count{};
    count.group_id = kChannelId + 1;
    count.user_count = 12;
    manager().RecvMsg_NotifyOnlineUserCount(count, 0, "");
    KickChannelUserNotify_s kick{};
    kick.channel_id = kChannelId + 1;
    kick.uid = 5;
    manager().RecvMsg_NotifyKickChannelUser(kick, 0, "");
    EXPECT_TRUE(mapIds(manager()).empty());
    EXPECT_TRUE(listIds(manager()).empty());
    EXPECT_EQ(manager().m_nOnlineUserCount, 0);
    EXPECT_TRUE(hub().names().empty());
}

// An empty name is replaced in the room's record, and the anchor type in the decoration goes
// before the record's own type unless it is null.
TEST_F(Room2UsersTest, NickNamesAndAnchorTypesOfArrivals)
{
    struct Case
    {
        const char* name;
        UserSpec spec;
        QString nickName;
        int anchorType;
    };
    // The decorated cases all give the record type 3, so the result tells where it came from: 3
    // was kept from the record, 2 was read from the decoration, and 0 means the decoration's value
    // was not accepted. User 31 is shown as 900031, not by his id.
    const Case cases[] = {
        {"own id without a name takes the own name",
         {quint64(kOwnUserId), 0, 0, 0, 0, ""},
         QStringLiteral("self"),
         0},
        {"another user without a name shows his number",
         {31, 0, 0, 0, 0, ""},
         QStringLiteral("900031"),
         0},
        {"decoration with the type as text",
         {32, 0, 0, 0, 0, "a", R"({"anchortype":"2"})", 3},
         QStringLiteral("a"),
         2},
        {"decoration null keeps the record's type",
         {33, 0, 0, 0, 0, "b", R"({"anchortype":null})", 3},
         QStringLiteral("b"),
         3},
        {"decoration with a number reads 0",
         {34, 0, 0, 0, 0, "c", R"({"anchortype":2})", 3},
         QStringLiteral("c"),
         0},
        {"an unknown type reads 0",
         {35, 0, 0, 0, 0, "d", R"({"anchortype":"9"})", 3},
         QStringLiteral("d"),
         0},
    };
    // The users of earlier cases stay in the room, so each case needs an id of its own for the
    // lookup to find the right record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrive(c.spec);
        const SHOW_USER_INFO user = room2test::roomUser(manager(), static_cast<qint64>(c.spec.id));
        EXPECT_EQ(user.m_strNickName, c.nickName);
        EXPECT_EQ(user.m_nAnchorType, c.anchorType);
        EXPECT_EQ(user.m_nLevel, 42) << "the grow value text";
        EXPECT_EQ(user.m_nPlatformType, 0) << "the PC";
        EXPECT_EQ(user.m_nRoomValue1, static_cast<qint64>(kChannelId));
    }
    // Noble level 2 gives this user a seat. The users before him had noble level 0, so his is the
    // only one.
    arrive({36, 0, 2, 0, 0, ""});
    QMutexLocker locker(&manager().m_vipUserMutex);
    // This has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(manager().m_vipUserList.size(), 1);
    EXPECT_TRUE(manager().m_vipUserList.first().m_strNickName.isEmpty())
        << "the seat shows the name as sent";
}

// Noble levels 2, 5 and 3 for users 1, 2 and 3 give the seats 2, 3, 1 and the cars the reverse, 1,
// 3, 2. User 2 arrives twice and must still appear once in each list.
TEST_F(Room2UsersTest, SeatsCarsAndManagersKeepTheirOrders)
{
    arrive({1, 0, 2, 0, 10});
    arrive({2, 0, 5, 4, 10});
    arrive({3, 0, 3, 6, 10});
    arrive({2, 0, 5, 4, 10}); // the manager again
    EXPECT_EQ(seats(), (Ids{2, 3, 1})) << "higher noble level first";
    EXPECT_EQ(cars(), (Ids{1, 3, 2})) << "lower noble level first";
    EXPECT_EQ(managers(), (Ids{3, 2})) << "listed once, at the end";
}

TEST_F(Room2UsersTest, ADepartureCleansEveryList)
{
    // User 1 is in the map and is also manager, noble and car owner, so his departure has to touch
    // each of those lists; user 2 is in the VIP list only.
    arrive({1, 0, 2, 4, 10, "one"});
    arrive({2, 3, 0, 0, 0, "two"});
    {
        QMutexLocker locker(&manager().m_supportTeamMutex);
        SUPPORTGRP_INFO member;
        member.m_nUserID = 1;
        manager().m_supportTeamList.append(member);
    }
    // The arrivals raised signals and calls of their own; they are cleared so that the checks
    // below see the departure alone.
    hub().clear();
    journal().clearCalls();

    leave(1);
    EXPECT_EQ(hub().names(),
              (Names{"UpDataUI_NotifyExitChannel_signle", "UpDataUI_GetChannelManager_signle",
                     "UpDataUI_GetVipTopUser_signle", "UpDataUI_GetCarNum_signle",
                     "UpDataUI_GetCarConfig_signle"}));
    EXPECT_EQ(hub().args("UpDataUI_GetCarNum_signle").value(0).toLongLong(), 0);
    EXPECT_TRUE(mapIds(manager()).empty());
    EXPECT_TRUE(managers().empty());
    EXPECT_TRUE(seats().empty());
    EXPECT_TRUE(cars().empty());
    EXPECT_EQ(journal().operations(), (std::vector<std::string>{"GetSupportTeams"}))
        << "a supporter left: the team is asked for again";
    // His arrival as a noble wrote to the same log, so the departure's line is the last one.
    EXPECT_EQ(logMessages(QStringLiteral("VipTopUser.txt")).last(),
              QStringLiteral("有用户退出房间且是贵宾用户的昵称为：one，贵族等级为：2,房间ID为：500,"
                             "当前用户ID为：1001"));

    hub().clear();
    // Unlike an arrival, a departure refreshes the seats and the car park only when the user was
    // in them: user 2 had neither, so one signal is raised.
    leave(2);
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_NotifyExitChannel_signle"}));
    EXPECT_TRUE(listIds(manager()).empty());

    hub().clear();
    leave(3); // not in the room
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2UsersTest, AKickReportsWholeMinutesAndTheOwnUser)
{
    arrive({50, 0, 0, 5, 0, "boss"});
    arrive({51, 2, 1, 0, 10, "victim"});
    arrive({quint64(kOwnUserId), 0, 0, 0, 0, "self"});
    // The notice gives the duration in seconds and the report rounds down to whole minutes: 119
    // becomes 1 and 59 becomes 0.
    struct Case
    {
        quint64 user;
        quint64 operatorId;
        std::uint32_t seconds;
        bool own;
        QString manager;
        QString name;
        int minutes;
        const char* reason; // as the notice carries it
    };
    // Operator 50 is in the room and is reported by name. Operator 77 never came in, so the
    // manager's name stays empty.
    const Case cases[] = {
        {51, 50, 119, false, QStringLiteral("boss"), QStringLiteral("victim"), 1, "刷屏"},
        {quint64(kOwnUserId), 77, 59, true, QString(), QStringLiteral("self"), 0, ""},
    };
    for (const Case& c : cases) {
        hub().clear();
        KickChannelUserNotify_s kick{};
        kick.channel_id = kChannelId;
        kick.uid = c.user;
        kick.operator_uid = c.operatorId;
        kick.duration = c.seconds;
        setText(kick.reason, c.reason);
        manager().RecvMsg_NotifyKickChannelUser(kick, 0, "");
        // The exit signal comes first, then the two reports, the second with the reason added as a
        // fifth argument.
        EXPECT_EQ(hub().names(),
                  (Names{"UpDataUI_NotifyExitChannel_signle", "UpdataUI_KickChannelUser_signal",
                         "UpdataUI_KickChannelUserReason_signal"}));
        const QVariantList args = hub().args("UpdataUI_KickChannelUser_signal");
        EXPECT_EQ(args.value(0).toBool(), c.own);
        EXPECT_EQ(args.value(1).toString(), c.manager);
        EXPECT_EQ(args.value(2).toString(), c.name);
        EXPECT_EQ(args.value(3).toInt(), c.minutes);
        // The same report again, with the manager's reason.
        EXPECT_EQ(hub().args("UpdataUI_KickChannelUserReason_signal"),
                  args + QVariantList{QString::fromUtf8(c.reason)});
    }
    // The victim had VIP level 2 and was never in the map. The own user was, and his kick took him
    // out, which leaves the manager, user 50.
    EXPECT_EQ(mapIds(manager()), (Ids{50}));
    EXPECT_EQ(seats(), (Ids{51})) << "a kick leaves the seats";
    EXPECT_EQ(cars(), (Ids{51})) << "and the car park";

    hub().clear();
    KickChannelUserNotify_s absent{};
    absent.channel_id = kChannelId;
    absent.uid = 999;
    manager().RecvMsg_NotifyKickChannelUser(absent, 0, "");
    EXPECT_TRUE(hub().names().empty());
}

// 2 to the power of 40 does not fit into 32 bits, so a narrower step on the way would lose it. The
// 0 that follows must replace it and be signalled as well.
TEST_F(Room2UsersTest, TheUserCountIsStoredAsReceived)
{
    for (const quint64 count : {quint64(1) << 40, quint64(0)}) {
        OnlineUserCountNotify_s record{};
        record.group_id = kChannelId;
        record.user_count = count;
        // Through the callback receiver and the worker.
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyOnlineUserCount(record, 0, ""); });
        EXPECT_EQ(manager().m_nOnlineUserCount, static_cast<qint64>(count));
    }
    EXPECT_EQ(hub().count("UpDataUI_OnlineUserCount_signale"), 2);
}

TEST_F(Room2UsersTest, ArrivalsAndDeparturesArriveThroughTheReceiver)
{
    const UserOnlineNotify_s arrival = userRecord({12, 1, 0, 0, 0, "via"});
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUserOnline(arrival, 0, ""); });
    EXPECT_EQ(listIds(manager()), (Ids{12}));
    // Only channel_id is filled here and group_id stays 0; the channel alone is enough for the
    // departure to count.
    ExitChannelNotify_s departure{};
    departure.channel_id = kChannelId;
    departure.by_operator_uid = 12;
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifyExitChannel(departure, 0, ""); });
    EXPECT_TRUE(listIds(manager()).empty());
}

} // namespace
