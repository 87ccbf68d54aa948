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
