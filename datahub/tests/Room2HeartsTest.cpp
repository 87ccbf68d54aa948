// Hearts and flowers: the own flowers handed to the anchor, the room's
// flower notices, the heart answers with their retries and the room's heart
// notices.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using Names = std::vector<QByteArray>;

using room2test::kAnchor;

// Plays flower and heart messages into the manager's handlers and checks the anchor's flower
// total, the own flowers in hand, the hearts left and the signals raised. Flowers reach the total
// in two ways, by the answer to the own giving and by the room's notice, and the tests hold both
// to one result in either order. A failed heart answer makes the manager send the heart again,
// which the journal of calls counts.
class Room2HeartsTest : public RoomFixture
{
protected:
    // The anchor starts with 100 flowers, the base of the totals below. The journal is cleared so
    // that the heart requests are counted from zero.
    Room2HeartsTest()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
        manager().m_curAnchorInfo.m_nAnchorValue5 = 100;
        journal().clearCalls();
    }

    qint64 anchorFlowers() { return manager().currentAnchorInfo().m_nAnchorValue5; }

    // By default the own user's answer allows 10 hearts and has 4 given. An error other than 0
    // also brings an error text.
    void heartAnswer(int error, std::uint32_t level = 10, std::uint32_t given = 4,
                     quint64 user = kOwnUserId)
    {
        SetAmusementTaskHeartResponse_s answer{};
        answer.user_id = user;
        answer.anchor_id = kAnchor;
        answer.amusement_level = level;
        answer.heart = given;
        manager().RecvMsg_SetAmusementTaskHeart(answer, error, error ? "error code 500" : "");
    }
};

TEST_F(Room2HeartsTest, AGoodFlowerAnswerHandsTheOwnFlowersOver)
{
    // Each call adds one flower and its argument is the limit, so seven calls with 5 leave five in
    // hand.
    for (int i = 0; i < 7; ++i) {
        manager().AddOwnFlower(5);
    }
    EXPECT_EQ(manager().OwnFlowerCount(), 5) << "at most five are held";
    SetAmusementTaskFlowerResponse_s answer{};
    answer.user_id = kOwnUserId;
    // The answer carries no count: the manager moves what is in hand, 100 + 5 = 105, and empties
    // the hand.
    manager().RecvMsg_SetAmusementTaskFlower(answer, 0, "");
    EXPECT_EQ(manager().OwnFlowerCount(), 0);
    EXPECT_EQ(anchorFlowers(), 105);
    // The chat line of the giving comes with the room's notice, not here.
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_AnchorFlowerTotalNum_signle"}));
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle"), (QVariantList{105LL}));

    hub().clear();
    // A repeated answer finds no flowers in hand and adds 0, but the total is announced again.
    manager().RecvMsg_SetAmusementTaskFlower(answer, 0, "");
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle"), (QVariantList{105LL}));
    EXPECT_EQ(anchorFlowers(), 105);

    manager().AddOwnFlower(5);
    hub().clear();
    // First a failure, then a good answer for another user; neither may take the flower or raise a
    // signal.
    manager().RecvMsg_SetAmusementTaskFlower(answer, -1, "");
    answer.user_id = kOwnUserId + 1;
    manager().RecvMsg_SetAmusementTaskFlower(answer, 0, "");
    EXPECT_EQ(manager().OwnFlowerCount(), 1) << "the flower stays for the next request";
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2HeartsTest, FlowerNoticesReplaceTheAnchorsTotal)
{
    SendFlowerNotify_s notice{};
    notice.uid = 31;
    notice.operator_uid = 55; // the anchor is not checked
    // Two different counts: this one, given in one go, goes out with the giving signal, and
    // flower_count is the anchor's new total.
    notice.task_flower_count = 2;
    notice.flower_count = 40;
    notice.channel_id = kChannelId + 1;
    // The notice still names another room, so total and signals stay untouched until the channel
    // is put right.
    manager().RecvMsg_NotifySendFlower(notice, 0, "");
    EXPECT_EQ(anchorFlowers(), 100);
    EXPECT_TRUE(hub().names().empty());

    notice.channel_id = kChannelId;
    manager().RecvMsg_NotifySendFlower(notice, 0, "");
    EXPECT_EQ(anchorFlowers(), 40) << "replaced, even when smaller";
    EXPECT_EQ(hub().args("UpDataUI_SetAmusementTaskFlower_signle"), (QVariantList{31LL, 55LL, 2}));
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle"), (QVariantList{40LL}));
}

TEST_F(Room2HeartsTest, TheOwnFlowersAreCountedOnceWhicheverOfAnswerAndNoticeComesFirst)
{
    // Three flowers in hand go to the anchor (100 before); the server's
    // notice counts them in its total (103) and comes on the message
    // connection, the answer on the access connection: either may be first.
    struct Case
    {
        const char* order;
        bool noticeFirst;
    };
    for (const Case& c : {Case{"answer first", false}, Case{"notice first", true}}) {
        {
            // Both rounds have to start from 100, as the round before left 103.
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_curAnchorInfo.m_nAnchorValue5 = 100;
        }
        for (int i = 0; i < 3; ++i) {
            manager().AddOwnFlower(5);
        }
        SetAmusementTaskFlowerResponse_s answer{};
        answer.user_id = kOwnUserId;
        SendFlowerNotify_s notice{};
        notice.uid = kOwnUserId;
        notice.operator_uid = kAnchor;
        notice.task_flower_count = 3;
        notice.flower_count = 103;
        notice.channel_id = kChannelId;
        // Answer first: 100 + 3 = 103 and the hand is empty, then the notice sets 103 again.
        // Notice first: it sets 103 and empties the hand, so the answer adds 0. If the notice left
        // the hand full, the answer would make it 106.
        if (c.noticeFirst) {
            manager().RecvMsg_NotifySendFlower(notice, 0, "");
            manager().RecvMsg_SetAmusementTaskFlower(answer, 0, "");
        } else {
            manager().RecvMsg_SetAmusementTaskFlower(answer, 0, "");
            manager().RecvMsg_NotifySendFlower(notice, 0, "");
        }
        EXPECT_EQ(anchorFlowers(), 103) << c.order;
        EXPECT_EQ(manager().OwnFlowerCount(), 0) << c.order;
        // One giving, one line in the giver's chat, with what was given.
        ASSERT_EQ(hub().count("UpDataUI_SetAmusementTaskFlower_signle"), 1) << c.order;
        EXPECT_EQ(hub().args("UpDataUI_SetAmusementTaskFlower_signle"),
                  (QVariantList{qlonglong(kOwnUserId), qlonglong(kAnchor), 3}))
            << c.order;
        // The next round expects exactly one giving signal, so this round's must not be counted
        // with it.
        hub().clear();
    }

    // Another user's notice leaves the own flowers in hand.
    manager().AddOwnFlower(5);
    SendFlowerNotify_s other{};
    // The notice handler empties the hand only when the giver is the own user; here the single
    // flower has to stay.
    other.uid = kOwnUserId + 1;
    other.task_flower_count = 1;
    other.flower_count = 104;
    other.channel_id = kChannelId;
    manager().RecvMsg_NotifySendFlower(other, 0, "");
    EXPECT_EQ(manager().OwnFlowerCount(), 1);
}

TEST_F(Room2HeartsTest, AFailingHeartIsSentAgainThreeTimes)
{
    manager().m_bHeartEnabled = false;
    // Answers 1 to 3 each send the heart once more. The fourth finds the retries used up, and the
    // enabled flag stays false even then.
    for (int answer = 1; answer <= 4; ++answer) {
        heartAnswer(-1);
    }
    EXPECT_EQ(callsOf("SetAmusementTaskHeart").size(), 3u) << "the fourth failure sends nothing";
    EXPECT_FALSE(manager().m_bHeartEnabled);

    heartAnswer(0);
    EXPECT_TRUE(manager().m_bHeartEnabled);
    // The fourth request overall shows the reset: with the retries still used up, the count would
    // stay at 3.
    heartAnswer(-1);
    EXPECT_EQ(callsOf("SetAmusementTaskHeart").size(), 4u)
        << "a good answer starts the count again";
}

TEST_F(Room2HeartsTest, AGoodHeartAnswerSetsTheHeartsLeft)
{
    struct Case
    {
        const char* name;
        std::uint32_t level;
        std::uint32_t given;
        quint64 user;
        bool applied;
        int hearts;
    };
    // Hearts left are level minus given: 10 - 10 = 0, 10 - 3 = 7. With 11 given the unsigned
    // difference would wrap to a huge number, so the answer is refused. The last two cases expect
    // the 7 left by the second one, so the order of the rows matters.
    const Case cases[] = {
        {"every heart given", 10, 10, kOwnUserId, true, 0},
        {"some left", 10, 3, kOwnUserId, true, 7},
        {"more given than allowed", 10, 11, kOwnUserId, false, 7},
        {"another user's task", 10, 1, kOwnUserId + 1, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().clear();
        manager().m_bHeartEnabled = false;
        heartAnswer(0, c.level, c.given, c.user);
        EXPECT_EQ(manager().m_bHeartEnabled.load(), c.applied);
        EXPECT_EQ(manager().currentUserInfo().m_nRoomValue4, c.hearts);
        // The hearts left are announced before the heart itself, and a refused answer raises
        // neither signal.
        const Names expected = c.applied ? Names{"UpDataUI_GetAmusementTask_signle",
                                                 "UpDataUI_SetAmusementTaskHeart_signle"}
                                         : Names{};
        EXPECT_EQ(hub().names(), expected);
        if (c.applied) {
            EXPECT_EQ(hub().args("UpDataUI_GetAmusementTask_signle"), (QVariantList{c.hearts}));
            EXPECT_EQ(hub().args("UpDataUI_SetAmusementTaskHeart_signle"),
                      (QVariantList{qlonglong(kOwnUserId), QStringLiteral("self")}));
        }
    }
}

TEST_F(Room2HeartsTest, HeartNoticesForTheCurrentAnchorInThisRoom)
{
    struct Case
    {
        quint64 anchor;
        quint64 channel;
        bool shown;
    };
    // The case that is shown has to come last: the hub is cleared in each round and the arguments
    // are read after the loop.
    for (const Case& c : {Case{kAnchor + 1, kChannelId, false},
                          Case{kAnchor, kChannelId + 1, false}, Case{kAnchor, kChannelId, true}}) {
        hub().clear();
        ClickHeartNotify_s notice{};
        notice.uid = 31;
        setText(notice.calias, "粉丝");
        notice.operator_uid = c.anchor;
        notice.channel_id = c.channel;
        manager().RecvMsg_NotifyClickHeart(notice, 0, "");
        EXPECT_EQ(hub().count("UpDataUI_SetAmusementTaskHeart_signle"), c.shown ? 1 : 0);
    }
    EXPECT_EQ(hub().args("UpDataUI_SetAmusementTaskHeart_signle"),
              (QVariantList{31LL, QStringLiteral("粉丝")}));
    EXPECT_EQ(logMessages(QStringLiteral("heart.txt")).last(),
              QStringLiteral("通知房间用户点心,点心用户ID为：31,点心用户昵称为：粉丝"));
}

TEST_F(Room2HeartsTest, HeartRequestLogOnlyForASentHeart)
{
    // The first send returns 0, which counts as not sent and logs nothing; the second returns 12
    // and logs its line.
    journal().scriptResults({0, 12});
    manager()._SendMsg_SetAmusementTaskHeartRequest(1, QString());
    EXPECT_TRUE(logMessages(QStringLiteral("heart.txt")).isEmpty());
    manager()._SendMsg_SetAmusementTaskHeartRequest(1, QString());
    EXPECT_EQ(logMessages(QStringLiteral("heart.txt")),
              QStringList{QStringLiteral("完成个人任务.心请求,用户ID为：1001,主播ID为：77")});
}

} // namespace
