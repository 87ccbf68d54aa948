// The room's current anchor and the subscriptions to anchors' live starts.

#include "DataManager.h"
#include "HttpReqAndRes.h"
#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "show/ShowSeCodeLink.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

using room2test::fieldValue;

namespace {

using Names = std::vector<QByteArray>;

using room2test::kAnchor;

// Supplies the notices and answers the tests feed to the manager. They are valid as built, for the
// test's own channel, user and anchor, so a test changes just the one thing it is about. Results
// are read from the manager's state, from the calls the hub recorded and from the log files.
class Room2AnchorTest : public RoomFixture
{
protected:
    // The decoration is put unchanged into anchor_rear_light_icon, where the manager expects a
    // JSON text with the levels, so tests can pass broken text too.
    AnchorMicStartedNotify_s micStarted(const char* decoration, std::int32_t anchorType = 2)
    {
        AnchorMicStartedNotify_s notice{};
        notice.group_id = kChannelId;
        notice.user_id = kAnchor;
        setText(notice.anchor_calias, "star");
        setText(notice.anchor_rear_light_icon, decoration);
        notice.anchor_type = anchorType;
        // Wider than 32 bits on purpose: cut to 32 bits this would be 5, so a truncated union id
        // is noticed.
        notice.anchor_union_id = 0x100000005ull;
        notice.anchor_grow_level = 6;
        notice.anchor_grow_value = 600;
        setText(notice.anchor_header_pic_id, "head");
        notice.anchor_rose_total = 1234;
        // Also wider than 32 bits, but this total ends up in the record as its low 32 bits, 9.
        notice.anchor_live_notify_total = 0x100000009ull;
        notice.lumoid = 7700;
        return notice;
    }

    // The answer does not say whether it belongs to a subscription or to a cancellation. The
    // manager takes that from m_nLiveNotifyState, which a test has to set before the call: 0
    // subscribes, 1 cancels. A flag other than 0 stands for a refused request.
    void subscribeAnswer(quint64 anchor, quint64 flag = 0)
    {
        cmd_resp answer{};
        answer.uid = kOwnUserId;
        answer.channel_id = kChannelId;
        answer.ancher_uid = anchor;
        answer.process_flag = flag;
        manager().RecvMsg_SetLiveNotifyMe(answer, 0, "");
    }

    // The list is guarded by the reply data mutex and not by the room record's lock. The copy is
    // made before the locker goes out of scope.
    QList<qint64> subscriptions()
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        return manager().m_liveNotifyAnchorList;
    }
};

TEST_F(Room2AnchorTest, AnAnchorOnTheMicrophoneFillsTheAnchorRecord)
{
    // Goes in through the callback interface, unlike the tests below that call the manager's
    // RecvMsg method directly, so the way from the callback to the manager is covered too.
    deliver([&](IKoraCallBackNotify& n) {
        n.OnNotifyAnchorMicStarted(
            micStarted(R"({"viplevel":"3","noblelevel":"2","anchortype":"1"})", 3), 0, "");
    });
    const ANCHOR_INFO anchor = manager().currentAnchorInfo();
    // The anchor's ID is stored twice, as the anchor ID and as the user ID of the inherited part.
    EXPECT_EQ(anchor.m_Anchor_id, static_cast<qint64>(kAnchor));
    EXPECT_EQ(anchor.m_nUserID, static_cast<qint64>(kAnchor));
    EXPECT_EQ(anchor.m_strAnchorText, QStringLiteral("star"));
    // The decoration carries its levels as text: "3" becomes 3.
    EXPECT_EQ(anchor.m_nVipLevel, 3);
    EXPECT_EQ(anchor.m_nNobleLevel, 2);
    EXPECT_EQ(anchor.m_nAnchorType, 3) << "the record's type decides in the end";
    EXPECT_EQ(anchor.m_nAnchorValue1, 0x100000005ll) << "the whole 64-bit union id";
    EXPECT_EQ(anchor.m_nAnchorValue2, 6);
    EXPECT_EQ(anchor.m_nAnchorLevel, 6) << "the level the card's badge shows";
    EXPECT_EQ(anchor.m_nAnchorValue3, 600);
    // The low 32 bits of 0x100000009.
    EXPECT_EQ(anchor.m_nAnchorValue6, 9);
    EXPECT_EQ(anchor.m_nAnchorValue5, 1234);
    EXPECT_EQ(anchor.m_nLumonum, 7700);
    EXPECT_STREQ(anchor.m_szAnchorData, "head");
    EXPECT_EQ(anchor.m_nRoomValue5, 0) << "not subscribed";
    // The vectors are compared element by element, so the order of the five signals is part of the
    // check.
    EXPECT_EQ(hub().namesAmong(
                  {"UpDataUI_BeSetLiveNotifyMe_signle", "UpDataUI_SetLiveNotifyMeCount_sigle",
                   "UpDataUI_AnchorFlowerTotalNum_signle", "UpDataUI_GetAnchorInfo_signle",
                   "UpDataUI_GetSupportTeams_signle"}),
              (Names{"UpDataUI_BeSetLiveNotifyMe_signle", "UpDataUI_SetLiveNotifyMeCount_sigle",
                     "UpDataUI_AnchorFlowerTotalNum_signle", "UpDataUI_GetAnchorInfo_signle",
                     "UpDataUI_GetSupportTeams_signle"}));
    // The first argument tells whether the user is subscribed to this anchor, 0 here because the
    // list of subscriptions does not hold it.
    EXPECT_EQ(hub().args("UpDataUI_BeSetLiveNotifyMe_signle"),
              (QVariantList{0LL, qlonglong(kAnchor)}));
    EXPECT_EQ(hub().args("UpDataUI_SetLiveNotifyMeCount_sigle"),
              (QVariantList{qlonglong(kAnchor), 9}));
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle"), (QVariantList{1234LL}));
    EXPECT_EQ(logMessages(QStringLiteral("ShowDataManagerLog.txt")).size(), 2);
}

TEST_F(Room2AnchorTest, TheDecorationKeepsOrZeroesLevels)
{
    {
        // The block limits the lock to the two writes, so this thread no longer holds it when the
        // manager handles the notice.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nVipLevel = 4;
        manager().m_curAnchorInfo.m_nNobleLevel = 5;
    }
    // The two levels take different paths: null leaves the VIP level at 4, while the bare number 3
    // is not accepted as text and turns the noble level from 5 into 0.
    manager().RecvMsg_NotifyAnchorMicStarted(micStarted(R"({"viplevel":null,"noblelevel":3})"), 0,
                                             "");
    EXPECT_EQ(manager().currentAnchorInfo().m_nVipLevel, 4) << "null keeps the level";
    EXPECT_EQ(manager().currentAnchorInfo().m_nNobleLevel, 0) << "a number is no text";
    manager().RecvMsg_NotifyAnchorMicStarted(micStarted("not json"), 0, "");
    EXPECT_EQ(manager().currentAnchorInfo().m_nVipLevel, 0) << "no document: 0";

    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        // The anchor is now among the subscriptions, so the next notice has to report 1 where it
        // reported 0 in the first test.
        manager().m_liveNotifyAnchorList = {1, qint64(kAnchor)};
    }
    hub().clear();
    manager().RecvMsg_NotifyAnchorMicStarted(micStarted("{}"), 0, "");
    EXPECT_EQ(hub().args("UpDataUI_BeSetLiveNotifyMe_signle"),
              (QVariantList{1LL, qlonglong(kAnchor)}));

    hub().clear();
    // A result other than 0 marks a failed notice: the record is otherwise valid, yet no signal
    // goes out.
    manager().RecvMsg_NotifyAnchorMicStarted(micStarted("{}"), -1, "");
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2AnchorTest, SubscriptionRequestsRememberTheirOperation)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
        manager().m_curAnchorInfo.m_strAnchorText = QStringLiteral("star");
    }
    // Takes the network owner away, so the requests below cannot be sent. The state and the log
    // lines have to be written all the same.
    DataManager::release();
    // A marker under key 15. If the request stored a sequence number there, the 3 would be gone.
    ShowSeCodeLink::instance()->insert(15, 3);
    // Argument and state run opposite ways: 0 asks to cancel and stores 1, the 2 further down asks
    // to subscribe and stores 0. The answer is later read by this state.
    manager()._SendMsg_SetLiveNotifyMeRequest(0, 99);
    EXPECT_EQ(manager().m_nLiveNotifyState, 1) << "set even without a network owner";
    int stored = 0;
    ShowSeCodeLink::instance()->lookup(15, &stored);
    EXPECT_EQ(stored, 3);
    manager()._SendMsg_SetLiveNotifyMeRequest(2, 99);
    EXPECT_EQ(manager().m_nLiveNotifyState, 0);
    // The lines name anchor 77, the current one, although 99 was passed. The cancellation comes
    // first, in the order of the calls.
    EXPECT_EQ(logMessages(QStringLiteral("SetLive.txt")),
              (QStringList{QStringLiteral("设置不选中直播通知请求，用户ID为：1001，用户昵称为：self"
                                          "，主播id为：77，主播昵称为：star"),
                           QStringLiteral("设置选中直播通知请求，用户ID为：1001，用户昵称为：self，"
                                          "主播id为：77，主播昵称为：star")}))
        << "the current anchor, not the argument";
}

TEST_F(Room2AnchorTest, AFailedSubscriptionIsLoggedTwice)
{
    // A network call that returns 0 counts as a request that could not be sent.
    journal().setDefaultResult(0);
    manager()._SendMsg_SetLiveNotifyMeRequest(1, 99);
    EXPECT_EQ(logMessages(QStringLiteral("SetLive.txt")).last(),
              QStringLiteral("设置直播通知请求失败"));
    EXPECT_EQ(logMessages(QStringLiteral("Requestfailed.txt")),
              QStringList{QStringLiteral("设置直播通知请求失败")});
}

TEST_F(Room2AnchorTest, SubscriptionAnswersKeepTheListAndTheCount)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
        manager().m_curAnchorInfo.m_nAnchorValue6 = 0;
    }
    manager().m_nLiveNotifyState = 0; // subscribe
    // The same answer twice: the list takes the anchor once, but the count rises each time, from 0
    // to 2.
    subscribeAnswer(kAnchor);
    subscribeAnswer(kAnchor);
    EXPECT_EQ(subscriptions(), QList<qint64>{qint64(kAnchor)});
    EXPECT_EQ(manager().currentAnchorInfo().m_nAnchorValue6, 2);

    manager().m_nLiveNotifyState = 1; // unsubscribe
    // Three cancellations against two subscriptions: the count goes 2, 1, 0, -1, and the list is
    // empty after the first.
    subscribeAnswer(kAnchor);
    subscribeAnswer(kAnchor);
    subscribeAnswer(kAnchor);
    EXPECT_TRUE(subscriptions().isEmpty());
    EXPECT_EQ(manager().currentAnchorInfo().m_nAnchorValue6, -1) << "no lower bound";
    // Index 4 is the fifth count signal, counted from 0: two from subscribing and three from
    // cancelling.
    EXPECT_EQ(hub().args("UpDataUI_SetLiveNotifyMeCount_sigle", 4),
              (QVariantList{qlonglong(kAnchor), -1}));

    hub().clear();
    manager().m_nLiveNotifyState = 0;
    // Anchor 5 is not the current one. It joins the list, but the count belongs to the current
    // anchor, so no count signal follows.
    subscribeAnswer(5);
    EXPECT_EQ(subscriptions(), QList<qint64>{5});
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_SetLiveNotifyMe_signle"})) << "another anchor";

    hub().clear();
    // Refused by its flag: anchor 6 stays out of the list, but the signal still goes out and hands
    // on the flag 1.
    subscribeAnswer(6, 1);
    EXPECT_EQ(subscriptions(), QList<qint64>{5});
    EXPECT_EQ(hub().args("UpDataUI_SetLiveNotifyMe_signle"), (QVariantList{1LL, 6LL}));

    hub().clear();
    cmd_resp stranger{};
    // An answer for another user is dropped before any signal, even with the right channel.
    stranger.uid = kOwnUserId + 1;
    stranger.channel_id = kChannelId;
    manager().RecvMsg_SetLiveNotifyMe(stranger, 0, "");
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2AnchorTest, SubscriberCountsOfTheCurrentAnchorOnly)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = kAnchor;
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
    }
    struct Case
    {
        quint64 anchor;
        quint64 channel;
        bool taken;
    };
    // Anchor and channel both have to match. The matching case comes last, so the count checked
    // after the loop is the one it stored.
    for (const Case& c : {Case{kAnchor + 1, kChannelId, false},
                          Case{kAnchor, kChannelId + 1, false}, Case{kAnchor, kChannelId, true}}) {
        hub().clear();
        SubscribeLiveCountNotify_s notice{};
        notice.ancher_uid = c.anchor;
        notice.channel_id = c.channel;
        // Stored as its low 32 bits: 0x100000021 becomes 0x21, which is 33.
        notice.count = 0x100000021ull;
        manager().RecvMsg_NotifySubscribeLiveCount(notice, 0, "");
        EXPECT_EQ(hub().count("UpDataUI_SetLiveNotifyMeCount_sigle"), c.taken ? 1 : 0);
    }
    EXPECT_EQ(manager().currentAnchorInfo().m_nAnchorValue6, 0x21);
}

TEST_F(Room2AnchorTest, TheLiveStartRequestKeepsNoSequence)
{
    // Marks the keys 0 to 46 with 3, so that a sequence number written under one of them would be
    // seen at the end.
    for (int key = 0; key <= 46; ++key) {
        ShowSeCodeLink::instance()->insert(key, 3);
    }
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
    }
    journal().clearCalls();
    // The first request succeeds with the sequence 70, the second fails with 0.
    journal().scriptResults({70, 0});
    DataIntActGlobalSignal::instance()->RequestNotifyLiveStart();
    DataIntActGlobalSignal::instance()->RequestNotifyLiveStart();
    const auto calls = callsOf("NotifyLiveStart");
    // Both requests reach the network, the failing one too. The test stops here on another number,
    // since front() needs at least one call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(fieldValue(roomtest::recordOf<NotifyLiveStartRequest_s>(calls.front()).anchor_id),
              kAnchor);
    EXPECT_EQ(fieldValue(roomtest::recordOf<NotifyLiveStartRequest_s>(calls.front()).channel_id),
              kChannelId);
    // The 70 of the successful request was stored under none of these keys.
    for (int key = 0; key <= 46; ++key) {
        int stored = 0;
        ShowSeCodeLink::instance()->lookup(key, &stored);
        EXPECT_EQ(stored, 3) << key;
    }
    // One line for two requests: just the one that returned 0 is logged.
    EXPECT_EQ(logMessages(QStringLiteral("Requestfailed.txt")),
              QStringList{QStringLiteral("直播室直播通知命令请求失败")});
}

} // namespace
