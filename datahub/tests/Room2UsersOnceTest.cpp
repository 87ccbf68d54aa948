// A user is held once however he is announced: an arrival announced while the
// online list's parts are still coming, or a user listed by two parts, keeps
// one record in each of the room's lists (and the row he has), and his
// departure leaves nothing behind.

#include "Room2TestSupport.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

using room2test::Ids;
using room2test::listIds;
using room2test::mapIds;
using room2test::userRecord;
using roomtest::RoomFixture;

namespace {

using roomtest::kOk;

struct OnceCase
{
    const char* name;
    quint32 vip;
    int noble;
    quint64 car;
};

class Room2UsersOnceTest : public RoomFixture
{
protected:
    UserInfo_s listed(quint64 id, const OnceCase& c)
    {
        UserInfo_s user{};
        user.uid = id;
        user.vip_level = c.vip;
        user.noble_level = c.noble;
        user.car_type_id = c.car;
        roomtest::setText(user.calias, "host");
        user.channel_id = kChannelId;
        return user;
    }

    void answerPart(std::vector<UserInfo_s> users)
    {
        GetOnlineUserInfoResponse_s res{};
        res.channel_id = kChannelId;
        res.user_count = static_cast<int>(users.size());
        res.users = users.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, 0, kOk); });
    }

    void arrive(quint64 id, const OnceCase& c)
    {
        const UserOnlineNotify_s arrival = userRecord({id, c.vip, c.noble, 0, c.car, "host"});
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUserOnline(arrival, 0, ""); });
    }

    void depart(quint64 id)
    {
        ExitChannelNotify_s departure{};
        departure.channel_id = kChannelId;
        departure.by_operator_uid = id;
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyExitChannel(departure, 0, ""); });
    }

    // How often the id is held in each list: map, VIP list, noble seats, cars.
    std::vector<long> copies(qint64 id)
    {
        const auto count = [id](const QList<SHOW_USER_INFO>& list) {
            return std::count_if(list.begin(), list.end(),
                                 [id](const SHOW_USER_INFO& u) { return u.m_nUserID == id; });
        };
        QMutexLocker locker(&manager().m_onlineUserMutex);
        long seats = 0;
        {
            QMutexLocker vipLocker(&manager().m_vipUserMutex);
            seats = count(manager().m_vipUserList);
        }
        return {manager().m_userInfoMap.contains(id) ? 1L : 0L, count(manager().m_ChannelUserList),
                seats, count(manager().m_carUserList)};
    }

    // The audience list marks the rows it made; done here as it does.
    void markRowsMade()
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        for (SHOW_USER_INFO& user : manager().m_ChannelUserList) {
            user.m_bRowMade = true;
        }
        for (SHOW_USER_INFO& user : manager().m_userInfoMap) {
            user.m_bRowMade = true;
        }
    }

    bool rowMade(qint64 id)
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        const auto inMap = manager().m_userInfoMap.constFind(id);
        if (inMap != manager().m_userInfoMap.constEnd()) {
            return inMap->m_bRowMade;
        }
        for (const SHOW_USER_INFO& user : manager().m_ChannelUserList) {
            if (user.m_nUserID == id) {
                return user.m_bRowMade;
            }
        }
        return false;
    }
};

const OnceCase kOnceCases[] = {
    {"ordinary user", 0, 0, 0},
    {"VIP user", 3, 0, 0},
    {"noble with a car", 2, 4, 9},
    {"ordinary user with a car", 0, 0, 5},
};

std::vector<long> expectedCopies(const OnceCase& c)
{
    return {c.vip == 0 ? 1L : 0L, c.vip != 0 ? 1L : 0L, c.noble != 0 ? 1L : 0L,
            c.car != 0 ? 1L : 0L};
}

TEST_F(Room2UsersOnceTest, AnArrivalListedAgainByAPartIsHeldOnceAndLeavesNoGhost)
{
    quint64 id = 500;
    for (const OnceCase& c : kOnceCases) {
        SCOPED_TRACE(c.name);
        ++id;
        arrive(id, c);
        markRowsMade();
        answerPart({listed(id, c)});
        EXPECT_EQ(copies(id), expectedCopies(c));
        EXPECT_TRUE(rowMade(id)) << "a second row would be made for him";

        depart(id);
        EXPECT_EQ(copies(id), (std::vector<long>{0, 0, 0, 0})) << "a ghost after he left";
    }
}

TEST_F(Room2UsersOnceTest, AUserListedByTwoPartsIsHeldOnce)
{
    quint64 id = 700;
    for (const OnceCase& c : kOnceCases) {
        SCOPED_TRACE(c.name);
        ++id;
        answerPart({listed(id, c), listed(id + 100, c)});
        answerPart({listed(id, c)});
        EXPECT_EQ(copies(id), expectedCopies(c));
        EXPECT_EQ(copies(id + 100), expectedCopies(c));
        depart(id);
        EXPECT_EQ(copies(id), (std::vector<long>{0, 0, 0, 0}));
    }
}

TEST_F(Room2UsersOnceTest, AUserWhoseVipLevelChangedMovesBetweenTheLists)
{
    const OnceCase ordinary{"ordinary", 0, 0, 0};
    const OnceCase vip{"vip", 4, 0, 0};
    answerPart({listed(42, ordinary)});
    answerPart({listed(42, vip)});
    EXPECT_EQ(copies(42), expectedCopies(vip));
    answerPart({listed(42, ordinary)});
    EXPECT_EQ(copies(42), expectedCopies(ordinary));
    EXPECT_EQ(mapIds(manager()), (Ids{42}));
    EXPECT_TRUE(listIds(manager()).empty());
}

// The supporter team is asked for again after the users' lock is let go: a
// send that stalls must not keep the audience list from its users.
TEST_F(Room2UsersOnceTest, ASupportersDepartureAsksForTheTeamWithoutHoldingTheUsersLock)
{
    const OnceCase ordinary{"ordinary", 0, 0, 0};
    arrive(61, ordinary);
    {
        QMutexLocker locker(&manager().m_supportTeamMutex);
        SUPPORTGRP_INFO member;
        member.m_nUserID = 61;
        manager().m_supportTeamList.append(member);
    }
    std::atomic<int> usersLockFree{-1};
    journal().setRecordHook([&](const CoreFakeCall& call) {
        if (call.operation != "GetSupportTeams") {
            return;
        }
        // What the audience list does on the GUI thread meanwhile.
        usersLockFree = std::async(std::launch::async, [&] {
                            const bool free = manager().m_onlineUserMutex.tryLock();
                            if (free) {
                                manager().m_onlineUserMutex.unlock();
                            }
                            return free ? 1 : 0;
                        }).get();
    });
    depart(61);
    journal().setRecordHook(nullptr);
    EXPECT_EQ(usersLockFree.load(), 1) << "sent while the users' lock was held";
}

} // namespace

// The room keeps, beside its user map and VIP list, an index of where each
// user is. Whatever sequence of parts, arrivals, departures, kicks and fresh
// starts reaches it, a user is found where he is, once, with his latest
// record, and a user who is gone is found nowhere.
TEST_F(Room2UsersOnceTest, UsersAreFoundWhereTheyAreAfterEverySequenceOfChanges)
{
    enum class Op
    {
        Part,      // listed by an online-user part
        Arrive,    // announced as come in
        Depart,    // announced as gone
        Kick,      // kicked out by a manager
        StartOver, // the first part is asked for again: the lists start empty
        Reset,     // the room was left
    };
    struct Step
    {
        Op op;
        quint64 id;
        quint32 vip;
    };
    struct Held
    {
        qint64 id;
        std::vector<long> copies; // in the map, in the VIP list
        int vip;                  // his VIP level as found; -1: not found
    };
    struct IndexCase
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<Held> held;
    };
    const IndexCase cases[] = {
        {"added by parts and by an arrival",
         {{Op::Part, 1, 0}, {Op::Part, 2, 3}, {Op::Arrive, 3, 0}},
         {{1, {1, 0}, 0}, {2, {0, 1}, 3}, {3, {1, 0}, 0}}},
        {"replaced in the same list and moved between the lists",
         {{Op::Part, 1, 0}, {Op::Part, 2, 3}, {Op::Arrive, 1, 0}, {Op::Part, 2, 5},
          {Op::Part, 1, 4}, {Op::Arrive, 2, 0}},
         {{1, {0, 1}, 4}, {2, {1, 0}, 0}}},
        {"removed by a departure and a kick, then back",
         {{Op::Part, 1, 0}, {Op::Part, 2, 3}, {Op::Depart, 1, 0}, {Op::Kick, 2, 0},
          {Op::Arrive, 2, 0}},
         {{1, {0, 0}, -1}, {2, {1, 0}, 0}}},
        {"a fresh start forgets everybody, who can come back",
         {{Op::Part, 1, 0}, {Op::Part, 2, 3}, {Op::StartOver, 0, 0}, {Op::Part, 2, 1}},
         {{1, {0, 0}, -1}, {2, {0, 1}, 1}}},
        {"leaving the room forgets everybody",
         {{Op::Part, 1, 0}, {Op::Arrive, 2, 2}, {Op::Reset, 0, 0}, {Op::Arrive, 1, 0}},
         {{1, {1, 0}, 0}, {2, {0, 0}, -1}}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager().ResetShowDate();
        manager().setCurrentChannelId(kChannelId);
        for (const Step& step : c.steps) {
            const OnceCase user{"user", step.vip, 0, 0};
            switch (step.op) {
            case Op::Part:
                answerPart({listed(step.id, user)});
                break;
            case Op::Arrive:
                arrive(step.id, user);
                break;
            case Op::Depart:
                depart(step.id);
                break;
            case Op::Kick: {
                KickChannelUserNotify_s kick{};
                kick.channel_id = kChannelId;
                kick.uid = step.id;
                deliver([&](IKoraCallBackNotify& n) { n.OnNotifyKickChannelUser(kick, 0, ""); });
                break;
            }
            case Op::StartOver: {
                QMutexLocker locker(&manager().m_onlineUserMutex);
                manager().m_nOnlinePageSize = 0;
                manager().m_nOnlineUserPage = 0;
                manager()._SendMsg_GetOnlineUserInfoRequest();
                break;
            }
            case Op::Reset:
                manager().ResetShowDate();
                manager().setCurrentChannelId(kChannelId);
                break;
            }
        }
        for (const Held& held : c.held) {
            SCOPED_TRACE("user " + std::to_string(held.id));
            const std::vector<long> all = copies(held.id);
            EXPECT_EQ((std::vector<long>{all[0], all[1]}), held.copies);
            SHOW_USER_INFO found;
            EXPECT_EQ(manager().GetUserInfo(held.id, found), held.vip >= 0);
            if (held.vip >= 0) {
                EXPECT_EQ(found.m_nVipLevel, held.vip) << "his latest record";
            }
        }
    }
}

// The tests and sample rooms of other libraries fill the two containers
// themselves: the index follows them.
TEST_F(Room2UsersOnceTest, UsersFiledWithoutTheIndexAreFoundAndRemovedAllTheSame)
{
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        SHOW_USER_INFO vip;
        vip.m_nUserID = 61;
        vip.m_nVipLevel = 2;
        manager().m_ChannelUserList.append(vip);
        SHOW_USER_INFO plain;
        plain.m_nUserID = 62;
        manager().m_userInfoMap.insert(62, plain);
    }
    SHOW_USER_INFO found;
    EXPECT_TRUE(manager().GetUserInfo(61, found));
    EXPECT_TRUE(manager().GetUserInfo(62, found));
    arrive(61, OnceCase{"vip", 2, 0, 0});
    EXPECT_EQ(copies(61), (std::vector<long>{0, 1, 0, 0})) << "held once";
    depart(61);
    depart(62);
    EXPECT_EQ(copies(61), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(copies(62), (std::vector<long>{0, 0, 0, 0}));

    // One user put in place of another: the sizes agree, the names do not.
    arrive(64, OnceCase{"plain", 0, 0, 0});
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_userInfoMap.clear();
        SHOW_USER_INFO plain;
        plain.m_nUserID = 65;
        manager().m_userInfoMap.insert(65, plain);
    }
    EXPECT_TRUE(manager().GetUserInfo(65, found));
    EXPECT_FALSE(manager().GetUserInfo(64, found));
    depart(65);
    EXPECT_EQ(copies(65), (std::vector<long>{0, 0, 0, 0}));
}
