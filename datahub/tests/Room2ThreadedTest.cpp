// The room handlers that lock, run from the threads they run on in use: the
// callback worker and the network threads change the room while the user
// interface's thread reads and writes it. Built to be run under
// ThreadSanitizer; each test also checks that no change is lost.

#include "HttpReqAndRes.h"
#include "Room2TestSupport.h"
#include "im/ImRoomShare.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "ShowDataManagerTestAccess.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using room2test::userRecord;
using roomtest::RoomFixture;
using roomtest::setText;

namespace {

// Has to stay even: the queue and gift tests alternate two variants on i % 2 and expect the odd
// one, sent at i = 199, to be what remains. It should also divide by 8, as the lock test gives
// each of its callbacks kRounds / 8 = 25 rounds.
constexpr int kRounds = 200;

// Most tests here share one shape. A network thread fires callbacks through the journal, the
// worker applies them, and this thread reads meanwhile; then the thread is joined, the worker is
// waited for, and only then is the final state compared with exact values. The loop counter goes
// into the data sent, so a mixed, stale or lost change shows up as a wrong number.
class Room2ThreadedTest : public RoomFixture
{
protected:
    // Runs `reader` on this thread, with the event loop turning, until the
    // network thread has fired everything (`sent`) and the worker has
    // handled it: a reader that stopped at a worker idle before the first
    // callback would never meet a change.
    void readWhileWorking(const std::atomic<bool>& sent, const std::function<void()>& reader)
    {
        // A failing ASSERT returns from this helper only, so the calling test still reaches its
        // join(). That matters because destroying a std::thread that is still joinable ends the
        // process.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] {
                // Runs before the condition is looked at, so the reader gets at least one turn
                // even when all the work is already done. For the same reason its last turn may
                // come before the last change, which is why the tests check the state again
                // afterwards.
                reader();
                // The order counts: once `sent` is true nothing more is queued, so an empty queue
                // seen after it stays empty. Asked the other way round, a callback could slip in
                // between the two questions. The running check covers the callback already taken
                // off the queue but not finished.
                return sent && ShowDataManagerTestAccess::pendingCallbackCount(manager()) == 0 &&
                       !ShowDataManagerTestAccess::isCallbackThreadRunning(manager());
            },
            20000));
    }
};

TEST_F(Room2ThreadedTest, ArrivalsAndDeparturesWhileTheInterfaceReadsTheLists)
{
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Ids run from 1 to 20 and come back every 20 rounds with another VIP level, so a user
            // has to change containers: id 1 arrives with level 0 at i = 0, 2 at i = 20 and 1 at i
            // = 40.
            const quint64 id = static_cast<quint64>(i % 20) + 1;
            const UserOnlineNotify_s arrival =
                userRecord({id, static_cast<quint32>(i % 3), i % 4, i % 7, quint64(i % 2)});
            journal().notify()->OnNotifyUserOnline(arrival, 0, "");
            // The VIP level is also i % 3, so it is the level 0 arrivals that are followed by a
            // departure. At i = 180 user 1 arrives for the last time and leaves again.
            if (i % 3 == 0) {
                ExitChannelNotify_s departure{};
                departure.channel_id = kChannelId;
                departure.by_operator_uid = id;
                journal().notify()->OnNotifyExitChannel(departure, 0, "");
            }
        }
        sent = true;
    });
    readWhileWorking(sent, [&] {
        for (const SHOW_USER_INFO& user : manager().GetOnLineUserList()) {
            // The ids sent start at 1, so a 0 would be an entry that no notice described.
            EXPECT_NE(user.m_nUserID, 0);
        }
        {
            // The inner braces release the VIP lock before the manager lock is taken. The reader
            // never holds both, so it sets no lock order that could clash with the worker's.
            QMutexLocker locker(&manager().m_vipUserMutex);
            // qAsConst keeps the loop from calling the non-const begin(), which could detach the
            // shared list and so write to it in the middle of a read.
            for (const SHOW_USER_INFO& seat : qAsConst(manager().m_vipUserList)) {
                EXPECT_NE(seat.m_nNobleLevel, 0);
            }
        }
        QMutexLocker locker(&manager().m_managerMutex);
        for (const SHOW_USER_INFO& manager : qAsConst(this->manager().m_managerList)) {
            EXPECT_GE(manager.m_nVestLevel, 3);
        }
    });
    network.join();
    // From here no other thread of this test changes the room, which is why m_userInfoMap can be
    // read below without its lock.
    ASSERT_TRUE(waitForWorkerIdle());

    // Each user is listed once, in the container his VIP level says.
    const QList<SHOW_USER_INFO> users = manager().GetOnLineUserList();
    std::vector<qint64> ids;
    for (const SHOW_USER_INFO& user : users) {
        ids.push_back(user.m_nUserID);
        const bool inMap = manager().m_userInfoMap.contains(user.m_nUserID);
        // Level 0 users belong in the map and all others in the sorted list, so being in the map
        // and having level 0 must agree for each user.
        EXPECT_EQ(inMap, user.m_nVipLevel == 0);
    }
    // adjacent_find only compares neighbours, so the ids are sorted first to bring a user listed
    // twice together.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(Room2ThreadedTest, NetworkThreadHandlersAndTheWorkerShareTheUserLock)
{
    // Called directly on this thread, so user 60 is in the room before the callbacks start. His
    // level 2 is below the manager list's lowest level, 3, so he begins outside that list.
    manager().RecvMsg_NotifyUserOnline(userRecord({60, 2, 0, 2, 0, "user"}), 0, "");
    std::vector<std::function<void(IKoraCallBackNotify&)>> callbacks;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the callbacks run after the loop variable is
        // gone.
        callbacks.emplace_back([i](IKoraCallBackNotify& n) {
            for (int round = 0; round < kRounds / 8; ++round) {
                SetChannelManagerNotify_s notice{};
                notice.channel_id = kChannelId;
                notice.uid = 60;
                // Levels go round from 0 to 5 and cross the limit of 3 again and again, so user 60
                // keeps entering and leaving the manager list. Callback 2 starts with 2, 3, 4, 5,
                // 0.
                notice.channel_manage_level = static_cast<std::uint32_t>((round + i) % 6);
                n.OnNotifySetChannelManager(notice, 0, "");
            }
        });
        callbacks.emplace_back([i](IKoraCallBackNotify& n) {
            for (int round = 0; round < kRounds / 8; ++round) {
                // Users 100 to 107 arrive with levels 0 to 4, so at 3 and 4 these arrivals touch
                // the manager list that the level notices are changing too.
                n.OnNotifyUserOnline(userRecord({quint64(100 + i), 1, 0, round % 5}), 0, "");
            }
        });
    }
    ASSERT_TRUE(journal().fireConcurrently(callbacks));
    ASSERT_TRUE(waitForWorkerIdle());
    const SHOW_USER_INFO user = room2test::roomUser(manager(), 60);
    QMutexLocker locker(&manager().m_managerMutex);
    int entries = 0;
    for (const SHOW_USER_INFO& entry : manager().m_managerList) {
        entries += entry.m_nUserID == 60 ? 1 : 0;
    }
    // Which level comes last depends on how the threads interleave, so no fixed level can be
    // expected. The list is compared with the user's own record instead: one entry from level 3
    // up, none below, and never two.
    EXPECT_EQ(entries, user.m_nVestLevel >= 3 ? 1 : 0) << "the manager list follows the last level";
}

TEST_F(Room2ThreadedTest, FlowersAddedWhileAnswersTakeThemAreNeitherLostNorCountedTwice)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = 77;
        // Starting from 0 makes the anchor's total equal to what this test's answers hand over,
        // which the sum at the end relies on.
        manager().m_curAnchorInfo.m_nAnchorValue5 = 0;
    }
    std::atomic<bool> done{false};
    std::thread network([&] {
        SetAmusementTaskFlowerResponse_s answer{};
        answer.user_id = kOwnUserId;
        for (int i = 0; i < kRounds; ++i) {
            journal().notify()->OnSetAmusementTaskFlower(answer, 1, 0, "");
        }
        // Says only that the last answer was fired. The worker may still be handling some, so the
        // totals are read after waiting for it.
        done = true;
    });
    int added = 0;
    while (!done) {
        // Only accepted flowers are counted; a refused call returns false and must not enter the
        // sum. If the network thread finishes before the first turn, nothing is added and the sum
        // still holds with 0.
        added += manager().AddOwnFlower(1000000) ? 1 : 0;
    }
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // What the answers handed over is in the anchor's total; the rest is
    // still in hand.
    const qint64 given = manager().currentAnchorInfo().m_nAnchorValue5;
    // If 250 flowers were accepted and the answers took 180, then 70 must still be in hand. A lost
    // flower makes the sum too small, one handed over twice makes it too large.
    EXPECT_EQ(given + manager().OwnFlowerCount(), added);
    // One signal is expected for each answer, including those that find no flower in hand. The
    // last one must carry the final total.
    ASSERT_EQ(hub().count("UpDataUI_AnchorFlowerTotalNum_signle"), kRounds);
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle", kRounds - 1),
              (QVariantList{given}));
}

TEST_F(Room2ThreadedTest, TheQueueIsCopiedWholeWhileItIsRewritten)
{
    // Both size and uid tell the two queues apart: three entries of user 1 or five of user 2. A
    // copy taken during the rewrite would show another size or a foreign uid.
    std::vector<QueueMicUser_s> small(3);
    std::vector<QueueMicUser_s> large(5);
    for (std::size_t i = 0; i < small.size(); ++i) {
        small[i].uid = 1;
    }
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i].uid = 2;
    }
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::vector<QueueMicUser_s>& users = i % 2 ? large : small;
            ControlMicNotify_s notice{};
            notice.group_id = kChannelId;
            notice.channel_id = kChannelId;
            notice.type = 6;
            notice.count = static_cast<std::uint32_t>(users.size());
            // The notice only points at the entries. Both vectors are declared before the thread
            // starts and outlive its join, and nothing changes them after they are filled.
            notice.mic_users = users.data();
            journal().notify()->OnNotifyControlMic(notice, 0, "");
        }
        sent = true;
    });
    readWhileWorking(sent, [&] {
        const MicUserList queue = manager().GetMicUserList();
        const int size = queue.m_listMicUser.size();
        // Size 0 is allowed because the reader may run before the first notice has been handled.
        EXPECT_TRUE(size == 0 || size == 3 || size == 5);
        for (const MicUserCell& cell : queue.m_listMicUser) {
            EXPECT_EQ(cell.m_nUserID, size == 3 ? 1u : 2u) << "never half of each";
        }
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // The last round, i = 199, is odd and sends the large queue.
    EXPECT_EQ(manager().GetMicUserList().m_listMicUser.size(), 5);
}

TEST_F(Room2ThreadedTest, TheGiftCatalogueIsCopiedWholeWhileAnAnswerReplacesIt)
{
    // The two catalogues have no id in common, so a merge of old and new cannot pass for either of
    // them.
    const std::string two = R"({"globalgiftconf":[{"id":"1"},{"id":"2"}]})";
    const std::string three = R"({"globalgiftconf":[{"id":"3"},{"id":"4"},{"id":"5"}]})";
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            const std::string& json = i % 2 ? three : two;
            GetGiftResponse_s answer{};
            answer.json = json.c_str();
            answer.json_length = static_cast<std::uint32_t>(json.size());
            journal().notify()->OnGetGift(answer, 1, 0, "");
        }
        sent = true;
    });
    // What the reader sees until the first answer is applied.
    const QList<int> none;
    const QList<int> first{1, 2};
    // QMap::keys() returns ascending keys, so the expected lists have to be written in that order
    // too.
    const QList<int> second{3, 4, 5};
    readWhileWorking(sent, [&] {
        const QMap<int, GIFT_INFO> gifts = manager().giftCatalogue();
        const QList<int> ids = gifts.keys();
        EXPECT_TRUE(ids == none || ids == first || ids == second) << "never half of each";
        for (auto it = gifts.cbegin(); it != gifts.cend(); ++it) {
            // Catches a record stored under another gift's id, which comparing the keys alone
            // would miss.
            EXPECT_EQ(it.value().m_nGiftId, it.key());
        }
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    EXPECT_EQ(manager().giftCatalogue().keys(), second);
}

TEST_F(Room2ThreadedTest, TheAccountsAreCopiedWholeWhileBalanceAnswersChangeThem)
{
    std::atomic<bool> sent{false};
    std::thread network([&] {
        // Rounds start at 1 so that a balance of 0 can stand for "no answer seen yet" in the
        // reader.
        for (int i = 1; i <= kRounds; ++i) {
            // Both accounts of one answer hold the answer's round.
            AccountBalance_s accounts[2] = {{double(i), 1}, {double(i), 2}};
            QueryAccountBalanceResponse_s answer{};
            answer.uid = kOwnUserId;
            answer.account_count = 2;
            // The array lives for this round only, so the test depends on the callback not using
            // the pointer after it returns.
            answer.accounts = accounts;
            journal().notify()->OnQueryAccountBalance(answer, 1, 0, "");
        }
        sent = true;
    });
    double lastSeen = 0;
    readWhileWorking(sent, [&] {
        // What the gift bar reads before it chooses a currency to pay with.
        const QMap<int, double> remains = manager().accountRemains();
        if (remains.isEmpty()) {
            // An empty map is fine before the first answer. Once a balance has been seen, an empty
            // map would mean an answer clears the accounts before refilling them.
            EXPECT_EQ(lastSeen, 0) << "the accounts are never emptied by an answer";
            return;
        }
        ASSERT_EQ(remains.keys(), (QList<int>{1, 2}));
        // Exact comparison of doubles is fine here, as whole numbers up to 200 are represented
        // exactly.
        EXPECT_EQ(remains.value(1), remains.value(2)) << "never half of an answer";
        EXPECT_GE(remains.value(1), lastSeen) << "answers apply in order";
        lastSeen = remains.value(1);
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    EXPECT_EQ(manager().accountRemains(), (QMap<int, double>{{1, kRounds}, {2, kRounds}}));
}

TEST_F(Room2ThreadedTest, TheCarCatalogueIsCopiedWhileAnswersRewriteIt)
{
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 1; i <= kRounds; ++i) {
            std::string json = R"({"carconfig":[)";
            // The round number serves as the name of all three cars, so a copy tells which answer
            // each car came from. In round 7 the text begins {"carconfig":[{"id":1,"carname":"7".
            for (int id = 1; id <= 3; ++id) {
                json += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) +
                        R"(,"carname":")" + std::to_string(i) + R"(","carimg":"","brandimg":""})";
            }
            json += "]}";
            GetCarConfigResponse_s answer{};
            // The string is rebuilt each round and destroyed at its end, so the pointer is good
            // only during the callback.
            answer.json = json.c_str();
            journal().notify()->OnGetCarConfig(answer, 1, 0, "");
        }
        sent = true;
    });
    // Kept per car, because the check asks that no single car goes back to an older round, not
    // that all cars of one copy come from the same answer.
    QMap<int, int> lastRound;
    readWhileWorking(sent, [&] {
        // What the car park and the entry banners read.
        const QMap<int, CARCONFIG> cars = manager().carConfigs();
        for (auto it = cars.cbegin(); it != cars.cend(); ++it) {
            EXPECT_EQ(int(it.value().m_nCarId), it.key());
            // A name that is not a number gives 0, which fails the check below as soon as a round
            // of that car has been seen.
            const int round = it.value().m_strCarName.toInt();
            EXPECT_GE(round, lastRound.value(it.key())) << "a copy is never older than the last";
            lastRound[it.key()] = round;
        }
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    const QMap<int, CARCONFIG> cars = manager().carConfigs();
    ASSERT_EQ(cars.keys(), (QList<int>{1, 2, 3}));
    for (const CARCONFIG& car : cars) {
        EXPECT_EQ(car.m_strCarName, QString::number(kRounds));
    }
}

TEST_F(Room2ThreadedTest, TheCarOwnersAreCopiedSortedWhileArrivalsAndDeparturesChangeThem)
{
    struct Step
    {
        quint64 id;
        int noble;
        quint64 carType; // 0: arrives on foot, an earlier car entry stays
        bool leaves;     // a departure follows the arrival
    };
    std::vector<Step> steps;
    std::map<qint64, int> expected; // owner id -> noble level, as the handlers leave them
    for (int i = 0; i < kRounds; ++i) {
        // Owners return with another noble level, so their place in the sorted list changes: user
        // 2 comes with level 5 at i = 1 and with 65 % 8 = 1 at i = 13. User 10 arrives by car at i
        // = 9 and leaves at once.
        const Step step{quint64(i % 12) + 1, (i * 5) % 8, quint64(i % 4), i % 5 == 4};
        steps.push_back(step);
        if (step.carType != 0) {
            expected[qint64(step.id)] = step.noble;
        }
        // Done after the insertion because the departure is sent after the arrival. Erasing an id
        // that has no entry does nothing.
        if (step.leaves) {
            expected.erase(qint64(step.id));
        }
    }
    std::atomic<bool> sent{false};
    std::thread network([&] {
        // The steps are replayed in order by one thread; the expected map, in which the later step
        // wins, is valid only for that order.
        for (const Step& step : steps) {
            journal().notify()->OnNotifyUserOnline(
                userRecord({step.id, 0, step.noble, 0, step.carType}), 0, "");
            if (step.leaves) {
                ExitChannelNotify_s departure{};
                departure.channel_id = kChannelId;
                departure.by_operator_uid = step.id;
                journal().notify()->OnNotifyExitChannel(departure, 0, "");
            }
        }
        sent = true;
    });
    readWhileWorking(sent, [&] {
        // What the car park rebuilds its grid from.
        const QList<SHOW_USER_INFO> owners = manager().carOwners();
        std::set<qint64> ids;
        for (int i = 0; i < owners.size(); ++i) {
            EXPECT_NE(owners.at(i).m_nCarTypeId, 0u);
            EXPECT_TRUE(ids.insert(owners.at(i).m_nUserID).second) << "each owner once";
            if (i > 0) {
                EXPECT_LE(owners.at(i - 1).m_nNobleLevel, owners.at(i).m_nNobleLevel)
                    << "never a copy taken between an arrival's append and its sort";
            }
        }
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // Put into a map because owners of equal noble level have no order the test could name; only
    // who is listed, and with which level, is compared.
    std::map<qint64, int> owners;
    for (const SHOW_USER_INFO& owner : manager().carOwners()) {
        owners[owner.m_nUserID] = owner.m_nNobleLevel;
    }
    EXPECT_EQ(owners, expected);
}

TEST_F(Room2ThreadedTest, TheAudienceCountIsReadWhileNoticesWriteIt)
{
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 1; i <= kRounds; ++i) {
            OnlineUserCountNotify_s notice{};
            notice.group_id = kChannelId;
            // The counts only grow, so a smaller number than the last one read means a stale or
            // reordered write. The reader may skip values.
            notice.user_count = static_cast<std::uint64_t>(i);
            journal().notify()->OnNotifyOnlineUserCount(notice, 0, "");
        }
        sent = true;
    });
    qint64 lastSeen = 0;
    readWhileWorking(sent, [&] {
        // What the audience panel's and the lobby's room headers show.
        const qint64 count = manager().onlineUserCount();
        EXPECT_GE(count, lastSeen) << "notices apply in order";
        lastSeen = count;
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    EXPECT_EQ(manager().onlineUserCount(), kRounds);
}

TEST_F(Room2ThreadedTest, ThePrivateChatPartnerIsReadWithHisOwnRecord)
{
    // Stores the partners directly instead of firing callbacks, so this test has no worker to wait
    // for. Three threads meet here: one stores records, one changes the chosen id, and this one
    // reads both.
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            PRICHATUSER_INFO partner;
            partner.m_nUserID = i % 2 + 1;
            // The id is stored twice, as number and as text, so a record put together from two
            // partners contradicts itself.
            partner.m_strPartnerText = QString::number(partner.m_nUserID);
            partner.m_nMtsPort = i;
            detail::roomStorePartner(partner);
        }
    });
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // The chat panel chooses a partner while the network thread stores
        // the ones whose addresses arrive.
        for (int i = 0; !done; ++i) {
            // Ids 1 to 3 are chosen but only 1 and 2 are ever stored, so the lookup below also
            // meets a partner without a record.
            manager().setPrivateChatUserId(i % 3 + 1);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        qint64 partnerId = 0;
        PRICHATUSER_INFO partner;
        // The id and the record come from one call because the choice may change between two
        // separate ones, and the record would then belong to another partner.
        if (manager().privateChatPartner(&partnerId, &partner)) {
            EXPECT_EQ(partner.m_nUserID, partnerId);
            EXPECT_EQ(partner.m_strPartnerText, QString::number(partnerId));
        }
        const QMap<qint64, PRICHATUSER_INFO> partners = manager().privateChatPartners();
        for (auto it = partners.cbegin(); it != partners.cend(); ++it) {
            EXPECT_EQ(it.value().m_nUserID, it.key());
        }
    }
    network.join();
    // Must be set before reader.join(), as the reader loops until it sees the flag and the join
    // would otherwise never return.
    done = true;
    reader.join();
    const QMap<qint64, PRICHATUSER_INFO> partners = manager().privateChatPartners();
    EXPECT_EQ(partners.keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(partners.value(2).m_nMtsPort, kRounds - 1) << "the last record of each stays";
    EXPECT_EQ(partners.value(1).m_nMtsPort, kRounds - 2);
    qint64 partnerId = 0;
    PRICHATUSER_INFO partner;
    manager().setPrivateChatUserId(3);
    EXPECT_FALSE(manager().privateChatPartner(&partnerId, &partner)) << "no address yet";
    // The chosen id is handed out even when the call returns false for want of a record.
    EXPECT_EQ(partnerId, 3);
}

TEST_F(Room2ThreadedTest, ReceivedGiftsAreTakenWhileTheyArrive)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = 77;
    }
    std::atomic<bool> sent{false};
    std::thread network([&] {
        SendGiftNotify_s notice{};
        notice.ancher_uid = 77;
        notice.channel_id = kChannelId;
        notice.count = 1;
        for (int i = 0; i < kRounds; ++i) {
            // The gift id doubles as a sequence number, so the list of taken ids shows both losses
            // and changes of order.
            notice.gift_id = static_cast<std::uint32_t>(i);
            journal().notify()->OnNotifySendGift(notice, 0, "");
        }
        sent = true;
    });
    std::vector<int> taken;
    const auto takeAll = [&] {
        // Held over the whole loop, so the emptiness test and the removal that relies on it see
        // the same list.
        QMutexLocker locker(&manager().m_giftMutex);
        while (!manager().m_recvGiftList.isEmpty()) {
            taken.push_back(manager().m_recvGiftList.takeFirst().m_nGiftId);
        }
    };
    readWhileWorking(sent, takeAll);
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // Picks up gifts that arrived after the reader's last turn, since the reader runs before the
    // idle check.
    takeAll();
    // Fatal on purpose: the loop below indexes kRounds elements.
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kRounds));
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(taken[static_cast<std::size_t>(i)], i) << "oldest first";
    }
}

TEST_F(Room2ThreadedTest, SubscriptionsChangeWhileTheWebReplyReplacesThem)
{
    manager().m_nLiveNotifyState = 0;
    std::thread web([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The web reply's side changes the list under this mutex, and the final read below
            // takes the same one.
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            // Replaces the whole list with an id from 1000 to 1199, while the answers use 0 to
            // 199. The two sources therefore cannot produce the same anchor by chance.
            manager().m_liveNotifyAnchorList = {1000 + i};
        }
    });
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            cmd_resp answer{};
            answer.uid = kOwnUserId;
            answer.channel_id = kChannelId;
            answer.ancher_uid = static_cast<quint64>(i);
            journal().notify()->OnSetLiveNotifyMe(answer, 1, 0, "");
        }
    });
    web.join();
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    // A copy, so that sorting for the duplicate check leaves the manager's own list in its order.
    std::vector<qint64> anchors(manager().m_liveNotifyAnchorList.begin(),
                                manager().m_liveNotifyAnchorList.end());
    // How many answers survive the last replacement depends on timing, so no exact content is
    // expected. Anchor 1199 at least remains, as no answer names it.
    ASSERT_FALSE(anchors.empty());
    std::sort(anchors.begin(), anchors.end());
    EXPECT_EQ(std::adjacent_find(anchors.begin(), anchors.end()), anchors.end())
        << "each anchor once";
}

TEST_F(Room2ThreadedTest, PendingLimitChangesAndTheirAnswers)
{
    std::thread network([&] {
        SetChannelLimitUserResponse_s answer{};
        answer.channel_id = kChannelId;
        for (int i = 0; i < kRounds; ++i) {
            answer.uid = static_cast<quint64>(i % 10);
            journal().notify()->OnSetChannelLimitUser(answer, 1, 0, "");
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        manager().SetDisTalkUserInfo(i % 10, 2, i % 2);
    }
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // An answer may come before the change it belongs to, so the number of signals is not fixed
    // and may even be 0. Those that were sent are checked.
    for (int i = 0; i < hub().count("UpdataUI_SetChannelLimitUser_signle"); ++i) {
        // value(1) yields an invalid QVariant, read as 0, if the argument is missing, so the check
        // fails instead of reading past the list.
        const QVariantList args = hub().args("UpdataUI_SetChannelLimitUser_signle", i);
        EXPECT_EQ(args.value(1).toLongLong(), 2) << "a whole pending change, never a torn one";
    }
}

} // namespace

namespace {

// The entering's count and flag and the kick's user and duration are written
// by the worker's handlers and by the interface's thread at once.
TEST_F(Room2ThreadedTest, EnteringAndKickStateIsSharedWithTheInterfaceSafely)
{
    std::atomic<bool> sent{false};
    std::thread network([&] {
        for (int i = 0; i < kRounds; ++i) {
            EnterChannelResponse_s entered{};
            entered.channel_id = kChannelId;
            entered.uid = static_cast<quint64>(kOwnUserId);
            journal().notify()->OnEnterChannel(entered, 1, 0, roomtest::kOk);
            UserInfo_s own{};
            own.uid = static_cast<quint64>(kOwnUserId);
            own.channel_id = kChannelId;
            journal().notify()->OnGetUserInfo(own, 1, 0, roomtest::kOk);
            journal().notify()->OnKickChannelUser(KickChannelUserResponse_s{}, 1, 0, roomtest::kOk);
        }
        sent = true;
    });
    int rounds = 0;
    readWhileWorking(sent, [&] {
        manager().m_bLeftRoom = true;
        // User and duration vary together from turn to turn, so the worker's kick answers meet a
        // pair that is being rewritten.
        manager()._SendMsg_KickChannelUserRequest(5000 + rounds % 7, rounds % 5, QString());
        manager().m_nGetUserInfoCount = 0;
        manager().m_nAnchorInfoRetry = 0;
        EXPECT_FALSE(manager().m_bHostLightUserFound);
        ++rounds;
    });
    network.join();
    ASSERT_TRUE(waitForWorkerIdle());
    // The end value depends on who came last: 0 if the final reset followed the last counted
    // answer, 1 if an answer was counted after it.
    EXPECT_GE(manager().m_nGetUserInfoCount.load(), 0);
    EXPECT_LE(manager().m_nGetUserInfoCount.load(), 1) << "each reset lets one answer in";
}

} // namespace
