// Look-ups of the room state, combo gifts, and the audio/video status lights.

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <vector>

using roomtest::RoomFixture;

namespace {

// Sets just the four fields these tests compare and leaves the others at the record's defaults.
// The noble level comes before the VIP level in the parameters, so user(5, "list five", 0, 2) is a
// VIP of level 2 without a noble level.
SHOW_USER_INFO user(qint64 id, const char* nick, int noble = 0, int vip = 0)
{
    SHOW_USER_INFO info;
    info.m_nUserID = id;
    info.m_strNickName = QString::fromUtf8(nick);
    info.m_nNobleLevel = noble;
    info.m_nVipLevel = vip;
    return info;
}

// counts and effects fill two separate lists that belong together only by position. They may
// differ in length, which the banner cases use to pick an index that has no effect.
GIFT_INFO giftWith(int id, std::vector<int> counts, std::vector<int> effects)
{
    GIFT_INFO gift;
    gift.m_nGiftId = id;
    gift.m_strPicPath = QStringLiteral("/pictures/%1.png").arg(id);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        GIFT_GROUP group;
        group.m_nId = static_cast<int>(i);
        group.m_nCounts = counts[i];
        gift.m_listGroup.append(group);
    }
    for (int effectId : effects) {
        GIFT_EFFECT effect;
        effect.m_nId = effectId;
        gift.m_listEffect.append(effect);
    }
    return gift;
}

// Seeds both user containers so that a result tells which one answered. User 30 is in the map and
// in the list under different nicknames, 10 only in the map, 5 and 40 only in the list; ids such
// as 77 and 99 are in neither.
class RoomLookupsTest : public RoomFixture
{
protected:
    RoomLookupsTest()
    {
        // One mutex covers the map and the list, so both are filled under a single lock.
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // 30 goes in before 10, so the order 10, 30 expected later can only come from the map's
        // key order.
        manager().m_userInfoMap.insert(30, user(30, "map thirty", 3));
        manager().m_userInfoMap.insert(10, user(10, "map ten"));
        manager().m_ChannelUserList.append(user(5, "list five", 0, 2));
        manager().m_ChannelUserList.append(user(40, "list forty", 6, 1));
        manager().m_ChannelUserList.append(user(30, "list thirty", 0, 1));
    }

    void setGifts(const QList<GIFT_INFO>& gifts)
    {
        // Held over the clearing and the refill, so that another thread taking this mutex can't
        // meet a half-filled map. It is released on return, before a test calls the manager.
        QMutexLocker locker(&ShowDataManagerLocks::giftMap(manager()));
        manager().m_giftMap.clear();
        for (const GIFT_INFO& gift : gifts) {
            manager().m_giftMap.insert(gift.m_nGiftId, gift);
        }
    }
};

TEST_F(RoomLookupsTest, UsersAreFoundInTheMapFirst)
{
    SHOW_USER_INFO found;
    // None of the seeded records has an account name, so a plain assignment of the whole record
    // would wipe this value and fail the check below.
    found.m_strUserName = QStringLiteral("kept");
    ASSERT_TRUE(manager().GetUserInfo(30, found));
    EXPECT_EQ(found.m_strNickName, QStringLiteral("map thirty"));
    EXPECT_EQ(found.m_strUserName, QStringLiteral("kept")) << "Copy keeps the account name";
    ASSERT_TRUE(manager().GetUserInfo(40, found));
    EXPECT_EQ(found.m_strNickName, QStringLiteral("list forty"));

    // A look-up that finds nobody has to leave the caller's record as it was, not hand back a
    // blank one.
    SHOW_USER_INFO untouched = user(1, "before");
    EXPECT_FALSE(manager().GetUserInfo(99, untouched));
    EXPECT_EQ(untouched.m_strNickName, QStringLiteral("before"));

    EXPECT_EQ(manager().GetUserNickname(40), QStringLiteral("list forty"));
    // User 40 was seeded with noble level 6, which has to come back as duke_lvl.
    EXPECT_EQ(manager().GetUserNoble(40), duke_lvl);
    EXPECT_TRUE(manager().GetUserNickname(99).isEmpty());
    EXPECT_EQ(manager().GetUserNoble(99), null_lvl);
}

TEST_F(RoomLookupsTest, OnlineListIsTheMapInIdOrderThenTheList)
{
    std::vector<qint64> ids;
    for (const SHOW_USER_INFO& info : manager().GetOnLineUserList()) {
        ids.push_back(info.m_nUserID);
    }
    // The map gives 10 and 30, then the list gives 5, 40 and 30 in the order they were appended.
    // User 30 appears twice because the two containers are joined without removing duplicates.
    EXPECT_EQ(ids, (std::vector<qint64>{10, 30, 5, 40, 30}));
}

TEST_F(RoomLookupsTest, BannerBackgroundForACount)
{
    setGifts({giftWith(1, {1, 10, 99}, {7, 8, 9}), giftWith(2, {1, 10, 10}, {7, 8, 9}),
              giftWith(3, {1, 10}, {7}), giftWith(4, {5}, {6})});
    struct Case
    {
        qint64 gift;
        qint64 count;
        qint64 effect;
    };
    // For gift 1 a count takes the effect of the step it has reached: 5 lies between 1 and 10 and
    // gives 7, 50 lies between 10 and 99 and gives 8, and 99 gives 9. A count of 100, above the
    // last step, and 0, below the first, give no effect. For gift 3 a count of 10 picks index 1,
    // but its only effect is at index 0.
    const Case cases[] = {
        {1, 1, 7},  {1, 5, 7},   {1, 10, 8}, {1, 50, 8},
        {1, 99, 9}, {1, 100, 0}, {1, 0, 0},  {2, 10, 9}, // the last matching pair decides
        {3, 10, 0},                                      // no effect at the picked index
        {4, 5, 0},                                       // a single group has no pair
        {9, 1, 0},                                       // no such gift
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager().GetstarBg(c.gift, c.count), c.effect) << c.gift << "/" << c.count;
    }
    EXPECT_EQ(manager().GetGiftPath(2), QStringLiteral("/pictures/2.png"));
    EXPECT_TRUE(manager().GetGiftPath(9).isEmpty());
}

TEST_F(RoomLookupsTest, ComboGiftsQueueForTheBanner)
{
    setGifts({giftWith(1, {1, 10, 99}, {7, 8, 9})});
    manager().Giftcontinue(40, 1, 10, 2);
    // Sender 77 is in neither container, yet the gift is queued, with noble level 0 and no
    // nickname. Its count of 3 lies between 1 and 10, so the background is 7.
    manager().Giftcontinue(77, 1, 3, 1);
    // Taken after both gifts are queued and kept to the end, because first and offline are
    // references into the queue.
    QMutexLocker locker(&manager().m_giftMutex);
    ASSERT_EQ(manager().m_giftContinueList.size(), 2);
    const RECV_GIFT_INFO_CONTINUE& first = manager().m_giftContinueList.at(0);
    EXPECT_EQ(first.m_nSendUserID, 40u);
    EXPECT_EQ(first.m_nSendNobleLevel, 6);
    EXPECT_EQ(first.m_strSendNickName, QStringLiteral("list forty"));
    EXPECT_EQ(first.m_nGiftId, 1);
    EXPECT_EQ(first.m_strGiftPath, QStringLiteral("/pictures/1.png"));
    EXPECT_EQ(first.m_nStarBg, 8);
    EXPECT_EQ(first.m_nCount, 10);
    EXPECT_EQ(first.m_nContinueState, 2);
    const RECV_GIFT_INFO_CONTINUE& offline = manager().m_giftContinueList.at(1);
    EXPECT_EQ(offline.m_nSendNobleLevel, 0);
    EXPECT_TRUE(offline.m_strSendNickName.isEmpty());
    EXPECT_EQ(offline.m_nStarBg, 7);
}

TEST_F(RoomLookupsTest, OrdersOfTheRoomsLists)
{
    // The car list puts the lower noble level first, the next order the higher one, and the online
    // list the higher VIP level.
    EXPECT_TRUE(ShowDataManager::SupportCarUserSort(user(1, "", 1), user(2, "", 2)));
    EXPECT_TRUE(ShowDataManager::SupporthonUserSort(user(1, "", 2), user(2, "", 1)));
    EXPECT_TRUE(ShowDataManager::SupportOnlineUserSort(user(1, "", 0, 3), user(2, "", 0, 1)));
    // Equal levels must give false, since a sort needs a strict order; a comparison with >= would
    // break that.
    EXPECT_FALSE(ShowDataManager::SupportOnlineUserSort(user(1, "", 0, 3), user(2, "", 0, 3)));
    CONTRIUSER_INFO big;
    // Read as signed, this bit pattern is the smallest qint64 and would rank behind 5; read as
    // unsigned it ranks first.
    big.m_nRankValue1 = static_cast<qint64>(0x8000'0000'0000'0000ull); // above 2^63 as unsigned
    CONTRIUSER_INFO small;
    small.m_nRankValue1 = 5;
    EXPECT_TRUE(ShowDataManager::SupportNobleUserSort(big, small)) << "contributions are unsigned";
    SUPPORTGRP_INFO close;
    close.m_nIntimateValue = 9;
    SUPPORTGRP_INFO far;
    far.m_nIntimateValue = 2;
    EXPECT_TRUE(ShowDataManager::SupportTeamSort(close, far));
    EXPECT_FALSE(ShowDataManager::SupportTeamSort(far, close));
}

// ---- Status lights ---------------------------------------------------------------

class RoomLightsTest : public RoomLookupsTest
{
protected:
    void setAnchor(qint64 id)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = id;
    }

    // Returns -1 for a user who isn't found, to keep that apart from talk type 0. For user 30 it
    // sees the map's copy, as the map is searched first.
    int talkTypeOf(qint64 id)
    {
        SHOW_USER_INFO found;
        return manager().GetUserInfo(id, found) ? found.m_nTalkType : -1;
    }
};

TEST_F(RoomLightsTest, AnchorLightInWhicheverContainerHoldsHim)
{
    // User 40 is only in the list, so this part covers the list branch; user 30 further down
    // covers the map.
    setAnchor(40);
    manager().ChangeHostOpenAVLight(40, state_up_mic);
    EXPECT_EQ(talkTypeOf(40), 2);
    EXPECT_TRUE(manager().m_bHostLightUserFound);
    // The whole sequence is compared, so an extra signal or a changed order fails too.
    EXPECT_EQ(hub().names(),
              (std::vector<QByteArray>{"signal_UpdateHostMicStateLight", "signal_ChangeUserInfo"}));
    EXPECT_EQ(hub().args("signal_UpdateHostMicStateLight").value(0).toInt(), 2);
    EXPECT_EQ(hub().args("signal_ChangeUserInfo").value(0).toLongLong(), 40);
    const QString p = QStringLiteral("ShowDataManager::ChangeHostOpenAVLight:");
    EXPECT_EQ(logMessages(QStringLiteral("MicOrderListLog.txt")),
              (QStringList{p + QStringLiteral("更新本地麦序列表主播状态灯start."),
                           p + QStringLiteral("更新本地麦序列表主播状态灯完毕"),
                           p + QStringLiteral("Succeed To Get UserInfo By UserID:40"),
                           p + QStringLiteral("m_ChannelUserList数据更新完毕."),
                           p + QStringLiteral("end.")}));

    setAnchor(30);
    manager().ChangeHostOpenAVLight(30, state_null);
    QMutexLocker locker(&manager().m_onlineUserMutex);
    EXPECT_EQ(manager().m_userInfoMap.value(30).m_nTalkType, 0);
}

TEST_F(RoomLightsTest, AnchorLightForSomeoneElseOrSomeoneOffline)
{
    setAnchor(40);
    // User 5 is online but isn't the anchor, so neither his record nor the interface may change.
    manager().ChangeHostOpenAVLight(5, state_up_mic);
    EXPECT_TRUE(hub().names().empty());
    EXPECT_EQ(talkTypeOf(5), 0);
    manager().ChangeHostOpenAVLight(0, state_up_mic);
    EXPECT_TRUE(hub().names().empty());

    setAnchor(77);
    // Set beforehand so that the last check proves the call clears it. Anchor 77 is in neither
    // container: the host light is still announced, but no user record is.
    manager().m_bHostLightUserFound = true;
    manager().ChangeHostOpenAVLight(77, state_up_mic);
    EXPECT_EQ(hub().names(), std::vector<QByteArray>{"signal_UpdateHostMicStateLight"});
    EXPECT_FALSE(manager().m_bHostLightUserFound);
}

TEST_F(RoomLightsTest, AnyUsersLight)
{
    manager().ChangeOnlineHostAVLight(5, state_up_mic);
    EXPECT_EQ(talkTypeOf(5), 2);
    EXPECT_EQ(hub().names(), std::vector<QByteArray>{"signal_ChangeUserInfo"});

    // Drops the first call's signals, so the empty list below speaks for user 0 alone.
    hub().clear();
    manager().ChangeOnlineHostAVLight(0, state_up_mic);
    EXPECT_TRUE(hub().names().empty());
    const QString p = QStringLiteral("ShowDataManager::ChangeOnlineHostAVLight:");
    const QStringList log = logMessages(QStringLiteral("MicOrderListLog.txt"));
    // Only the last two lines are compared, which leaves out whatever the call for user 5 logged.
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{p + QStringLiteral("---->Start."),
                           p + QStringLiteral("Userid数据不符合条件.Userid=0")}));
}

// One setting of the room record and whether the button should appear. In these cases it does when
// the anchor is the own user, his type is 2 or 3, and he either owns the room or has the channel's
// number as unionId.
struct ButtonCase
{
    // Becomes part of the gtest name, so it must be unique within the suite and made of letters
    // and digits.
    const char* name;
    qint64 anchorUser;
    int ownAnchorType;
    quint64 owner;
    int unionId;
    bool shown;
};

class RoomOwnButtonTest : public RoomLightsTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(RoomOwnButtonTest, OwnAudioVideoButton)
{
    const ButtonCase& c = GetParam();
    {
        // The inner block gives the record's lock back before NotifyMicHostInfo decides from these
        // fields.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = c.anchorUser;
        manager().m_curAnchorInfo.m_nAnchorValue1 = c.unionId;
        manager().m_curUserInfo.m_nAnchorType = c.ownAnchorType;
        manager().m_curChannelInfo.m_nOwnerID = c.owner;
    }
    manager().NotifyMicHostInfo();
    // A button that isn't shown means no signal at all, not a signal carrying false.
    EXPECT_EQ(hub().count("signal_SetDispHostAVButton"), c.shown ? 1 : 0);
    if (c.shown) {
        EXPECT_EQ(hub().args("signal_SetDispHostAVButton"),
                  (QVariantList{true, qulonglong(kOwnUserId)}));
    }
    EXPECT_EQ(logLines(QStringLiteral("RecvMsg_NotifyAnchorMicStarted.txt")).size(), 1);
}

constexpr qint64 kSelf = RoomFixture::kOwnUserId;

// UnionOfTheChannel and StarAnchorElsewhere both have owner 9 and differ in the union id: 500
// shows the button, 501 doesn't. PlainAnchor owns the room but fails on type 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomOwnButtonTest,
    ::testing::Values(ButtonCase{"OwnerStarAnchor", kSelf, 2, kSelf, 0, true},
                      ButtonCase{"UnionOfTheChannel", kSelf, 3, 9, 500, true},
                      ButtonCase{"PlainAnchor", kSelf, 1, kSelf, 0, false},
                      ButtonCase{"AnotherAnchor", 2002, 2, kSelf, 0, false},
                      ButtonCase{"StarAnchorElsewhere", kSelf, 2, 9, 501, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(RoomLightsTest, MicTimeIsAnnouncedWidenedWithItsSign)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // Widening by way of an unsigned 32-bit value would turn -5 into 4294967291.
        manager().m_curChannelInfo.m_channelSet.ChannelMicTime = -5;
    }
    manager().DispMicTimeLen();
    EXPECT_EQ(hub().args("signal_UpdateRestTimeLen").value(0).toLongLong(), -5);
}

} // namespace
