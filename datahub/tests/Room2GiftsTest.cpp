// Gifts and the account balance: the send-gift request and its answer, the
// balance answer, the room's purchase notices, catalogue changes, and the
// time-out that gives the gift bar its flags back when an answer is lost.

#include "DataManager.h"
#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "ShowDataManagerTestAccess.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

using room2test::fieldValue;

namespace {

using Names = std::vector<QByteArray>;

using room2test::kAnchor;

// Calls the manager's gift and balance handlers directly and checks the account map, the gift
// queues, the log lines and the hub's signals. Two flags run through most of the tests:
// m_bBalanceUpdated, which lets the gift bar send again, and m_bBalanceQueried. The tests set them
// to false as if a request were under way, then see whether an answer, an error or the time-out
// sets them back.
class Room2GiftsTest : public RoomFixture
{
protected:
    // Purchases are dropped unless they name the current anchor, so the anchor has to be set
    // before any notice is handled.
    Room2GiftsTest()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
    }

    // The defaults name the current anchor and room, so a notice passes both checks unless a test
    // changes one of them.
    SendGiftNotify_s purchase(quint32 gift, quint32 count, bool combo, quint64 anchor = kAnchor,
                              quint64 channel = kChannelId)
    {
        SendGiftNotify_s notice{};
        notice.uid = 31;
        setText(notice.calias, "buyer");
        notice.usr_noble_level = 2;
        notice.ancher_uid = anchor;
        setText(notice.ancher_calias, "主播");
        notice.gift_id = gift;
        notice.count = count;
        notice.channel_id = channel;
        notice.continus_pay = combo;
        notice.continue_count = 4;
        return notice;
    }

    // A currency that is missing reads as 0, so a test that needs to know whether an entry exists
    // has to ask contains instead.
    double balance(int currency) { return manager().accountRemains().value(currency); }

    // Each account is an amount followed by its currency. The vector is a parameter by value, so
    // the pointer in the answer holds for the whole handler call.
    void balanceAnswer(std::vector<AccountBalance_s> accounts, int error = 0,
                       quint64 uid = kOwnUserId)
    {
        QueryAccountBalanceResponse_s answer{};
        answer.uid = uid;
        answer.account_count = static_cast<std::int32_t>(accounts.size());
        answer.accounts = accounts.data();
        manager().RecvMsg_NotifyQueryAccountBalance(answer, 1, error, "");
    }

    // Runs the event loop until a timer started now, after `ms`, has fired:
    // every time-out armed before with a shorter interval has fired by then.
    static bool passTimersOf(int ms)
    {
        // The flag is shared with the timer's callback, so a timer that fires after the wait has
        // given up still writes to live memory.
        auto passed = std::make_shared<std::atomic<bool>>(false);
        QTimer::singleShot(ms, [passed] { *passed = true; });
        return testsupport::qtWaitUntil([passed] { return passed->load(); }, 10000);
    }
};

TEST_F(Room2GiftsTest, TheGiftRequestIsLoggedAfterTheSend)
{
    // A scripted result of 0 makes the send count as failed, which is what writes the line to
    // Requestfailed.txt.
    journal().scriptResults({0});
    manager()._SendMsg_SendGiftRequest(QStringLiteral("rose"), 2, 3);
    EXPECT_EQ(
        fieldValue(roomtest::recordOf<SendGiftRequest_s>(callsOf("SendGift").front()).gift_id), 0u)
        << "a gift id that is no number sends 0";
    EXPECT_EQ(logMessages(QStringLiteral("Requestfailed.txt")),
              QStringList{QStringLiteral("发送礼物请求失败")});
    EXPECT_EQ(logMessages(QStringLiteral("GiftInfo.txt")),
              QStringList{QStringLiteral(
                  "SendGift===SendUserID:1001===AnchorID:77===GiftID:0===GiftCount:2")})
        << "also for a send that failed";

    // With the network owner gone the request stops before its log line, so the count stays at the
    // one line from the failed send.
    DataManager::release();
    manager()._SendMsg_SendGiftRequest(QStringLiteral("5"), 1, 1);
    EXPECT_EQ(logMessages(QStringLiteral("GiftInfo.txt")).size(), 1)
        << "nothing without a network owner";
}

TEST_F(Room2GiftsTest, TheSendAnswerUpdatesTheBalanceOfItsCurrency)
{
    // The answer below names currency 1 only: its 100 is replaced by the 88.25 that remains, while
    // the 7.5 of currency 3 has to stay.
    balanceAnswer({{100.0, 1}, {7.5, 3}});
    manager().m_bBalanceUpdated = false;
    SendGiftResponse_s answer{};
    answer.uid = kOwnUserId;
    answer.remain = 88.25;
    answer.currency = 1;
    manager().RecvMsg_SendGift(answer, 0, "");
    EXPECT_EQ(balance(1), 88.25);
    EXPECT_EQ(balance(3), 7.5);
    EXPECT_TRUE(manager().m_bBalanceUpdated);
    EXPECT_EQ(hub().args("UpDataUI_SendGift_signle"), (QVariantList{qlonglong(kOwnUserId)}));

    struct Case
    {
        const char* name;
        quint64 uid;
        std::uint32_t currency;
        int error;
        bool ready;
        int emitted;
    };
    // Flag and signal are separate results: currency 2 is not added to the map but still sets the
    // flag, a failure raises the signal without setting it, and an answer for another user does
    // neither.
    const Case cases[] = {
        {"an unknown currency still lets the bar send", kOwnUserId, 2, 0, true, 1},
        {"a failed send keeps the bar waiting", kOwnUserId, 1, -1, false, 1},
        {"another user's answer", kOwnUserId + 1, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        manager().m_bBalanceUpdated = false;
        answer.uid = c.uid;
        answer.currency = c.currency;
        // A value unlike the stored 88.25, so a balance written by mistake in any of the cases
        // would show.
        answer.remain = 1.0;
        manager().RecvMsg_SendGift(answer, c.error, "");
        EXPECT_EQ(manager().m_bBalanceUpdated.load(), c.ready);
        EXPECT_EQ(hub().count("UpDataUI_SendGift_signle"), c.emitted);
        EXPECT_EQ(balance(1), 88.25);
        EXPECT_FALSE(manager().accountRemains().contains(2));
    }
}

TEST_F(Room2GiftsTest, BalanceAnswersKeepUnnamedCurrenciesAndAlwaysFreeTheBar)
{
    balanceAnswer({{100.0, 1}});
    // Names currency 3 only, so an answer has to be merged into the map; replacing the map would
    // lose currency 1.
    balanceAnswer({{3.0, 3}});
    EXPECT_EQ(balance(1), 100.0);
    EXPECT_EQ(balance(3), 3.0);

    manager().m_bBalanceUpdated = false;
    manager().m_bBalanceQueried = false;
    balanceAnswer({{1.0, 1}}, 0, kOwnUserId + 1);
    EXPECT_FALSE(manager().m_bBalanceUpdated);
    EXPECT_FALSE(manager().m_bBalanceQueried) << "another user's answer changes nothing";

    // The amount of 1.0 in a failed answer must not reach the map, although both flags are set.
    balanceAnswer({{1.0, 1}}, -1);
    EXPECT_EQ(balance(1), 100.0);
    EXPECT_TRUE(manager().m_bBalanceUpdated) << "an error still frees the bar";
    EXPECT_TRUE(manager().m_bBalanceQueried);
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2GiftsTest, PurchasesOfTheRoomAreQueuedInArrivalOrder)
{
    GIFT_INFO catalogueGift;
    catalogueGift.m_nGiftId = 5;
    GIFT_GROUP group;
    // Count 10 is the first group and 3 the id of the only effect, so a purchase of ten of gift 5
    // is expected with m_nStarBg 3. A count of 1 matches no group.
    group.m_nCounts = 10;
    catalogueGift.m_listGroup.append(group);
    group.m_nCounts = 99;
    catalogueGift.m_listGroup.append(group);
    GIFT_EFFECT effect;
    effect.m_nId = 3;
    catalogueGift.m_listEffect.append(effect);
    {
        QMutexLocker locker(&ShowDataManagerLocks::giftMap(manager()));
        manager().m_giftMap.insert(1, catalogueGift);
    }
    struct Case
    {
        const char* name;
        quint32 gift;
        quint32 count;
        bool combo;
        bool banner;
    };
    // Gift 9 is not in the catalogue: a combo needs no entry there to get its banner.
    const Case cases[] = {
        {"a combo always flies", 9, 1, true, true},
        {"a count with a combo background flies", 5, 10, false, true},
        {"a plain gift does not", 5, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        manager().RecvMsg_NotifySendGift(purchase(c.gift, c.count, c.combo), 0, "");
        // The whole list is compared, so the order counts too: the gift is announced first, its
        // banner second.
        const Names expected =
            c.banner ? Names{"UpDateUI_ReceiveGift_signle", "UpDateUI_ReceiveGiftFlash_signle"}
                     : Names{"UpDateUI_ReceiveGift_signle"};
        EXPECT_EQ(hub().names(), expected);
    }
    QMutexLocker locker(&manager().m_giftMutex);
    // All three purchases are in the receive list, but only the two with a banner are in the other
    // one. Position 1 there is the purchase of ten, and the 4 at position 0 is the combo's
    // continue_count.
    ASSERT_EQ(manager().m_recvGiftList.size(), 3);
    const RECV_GIFT_INFO& first = manager().m_recvGiftList.first();
    EXPECT_EQ(first.m_nSendUserID, 31u);
    EXPECT_EQ(first.m_strSendNickName, QStringLiteral("buyer"));
    EXPECT_EQ(first.m_nSendNobleLevel, 2);
    EXPECT_EQ(first.m_strAnchorNickName, QStringLiteral("主播"));
    EXPECT_EQ(first.m_nGiftId, 9);
    EXPECT_TRUE(first.m_bContinue);
    EXPECT_EQ(manager().m_recvGiftList.at(1).m_nCount, 10);
    ASSERT_EQ(manager().m_giftContinueList.size(), 2);
    EXPECT_EQ(manager().m_giftContinueList.at(1).m_nStarBg, 3);
    EXPECT_EQ(manager().m_giftContinueList.at(0).m_nContinueState, 4);
}

TEST_F(Room2GiftsTest, PurchasesForAnotherAnchorOrRoomAreDropped)
{
    // Each notice breaks one check only, the anchor here and the room in the next. Both are
    // combos, so either would raise signals if it got through.
    manager().RecvMsg_NotifySendGift(purchase(5, 1, true, kAnchor + 1), 0, "");
    manager().RecvMsg_NotifySendGift(purchase(5, 1, true, kAnchor, kChannelId + 1), 0, "");
    EXPECT_TRUE(hub().names().empty());
    EXPECT_EQ(logMessages(QStringLiteral("GiftInfo.txt")),
              (QStringList{QStringLiteral("ChannelID or Anchor_id return"),
                           QStringLiteral("ChannelID or Anchor_id return")}));
}

TEST_F(Room2GiftsTest, ACatalogueChangeIsReadLikeTheCatalogueAnswer)
{
    CoreRouteRecorder recorder({36});
    std::vector<std::string> texts;
    recorder.setHook([&](const CALLBACK_DATA& data) {
        const auto catalogue = data.record<GetGiftResponse_s>();
        texts.emplace_back(catalogue.json, catalogue.json_length);
    });
    const char text[] = R"({"globalgift":[1]}trailing)";
    SetGiftNotify_s notice{};
    notice.json = text;
    // The JSON part is 18 bytes long, so the word "trailing" lies outside the record and must be
    // neither passed on nor logged.
    notice.json_length = 18;
    manager().RecvMsg_NotifySetGift(notice, -1, "");
    EXPECT_TRUE(texts.empty()) << "an error is ignored";
    manager().RecvMsg_NotifySetGift(notice, 0, "");
    EXPECT_EQ(texts, std::vector<std::string>{R"({"globalgift":[1]})"}) << "only length bytes";
    EXPECT_EQ(
        logMessages(QStringLiteral("NotifySetGiftmodify.txt")),
        QStringList{QStringLiteral(R"(变更后礼物json为：{"globalgift":[1]}==================)")});
}

TEST_F(Room2GiftsTest, ALostAnswerDoesNotBlockTheGiftBarForEver)
{
    // A time-out of 30 ms keeps the wait short. No answer is delivered here, so only the time-out
    // can set the flag.
    ShowDataManagerTestAccess::SetGiftAnswerTimeout(manager(), 30);
    manager().m_bBalanceUpdated = false;
    manager()._SendMsg_SendGiftRequest(QStringLiteral("5"), 1, 1);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return manager().m_bBalanceUpdated.load(); }));
    EXPECT_EQ(logMessages(QStringLiteral("GiftInfo.txt")).last(),
              QStringLiteral("送礼响应超时，允许再次送礼"));

    manager().m_bBalanceUpdated = false;
    manager().m_bBalanceQueried = false;
    // A lost balance answer sets both flags, while the lost gift answer above is checked for the
    // first one only.
    manager()._SendMsg_GetQueryAccountBalanceRequest();
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return manager().m_bBalanceQueried.load(); }));
    EXPECT_TRUE(manager().m_bBalanceUpdated);
}

TEST_F(Room2GiftsTest, AnAnswerInTimeDisarmsTheTimeOut)
{
    ShowDataManagerTestAccess::SetGiftAnswerTimeout(manager(), 30);
    manager().m_bBalanceUpdated = false;
    manager()._SendMsg_SendGiftRequest(QStringLiteral("5"), 1, 1);
    SendGiftResponse_s failed{};
    failed.uid = kOwnUserId;
    // The answer must carry the own user id, as one for another user is ignored. It stops the
    // timer but leaves the flag false.
    manager().RecvMsg_SendGift(failed, -1, "error code 500");
    // Three times the 30 ms: a timer that was still armed would have fired by now and set the
    // flag.
    ASSERT_TRUE(passTimersOf(90));
    EXPECT_FALSE(manager().m_bBalanceUpdated)
        << "the failed answer keeps the bar waiting for a balance";

    ShowDataManagerTestAccess::SetGiftAnswerTimeout(manager(), 0);
    manager()._SendMsg_SendGiftRequest(QStringLiteral("5"), 1, 1);
    ASSERT_TRUE(passTimersOf(90));
    EXPECT_FALSE(manager().m_bBalanceUpdated) << "0 disables the time-out";
}

} // namespace
