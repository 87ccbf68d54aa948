// The room's audience in parts of 50, the own amusement task, the
// contribution ranking and its changes, the owner's support team and the
// collected channels.

#include "HttpReqAndRes.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"

#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using roomtest::kOk;

// Builds one member of the audience. The VIP level, the noble level and the car decide which lists
// he is filed into, and the zero defaults make a plain user who goes only into the map. An empty
// nickname has to be set explicitly, as null yields "user" plus the id.
UserInfo_s onlineUser(quint64 id, std::uint32_t vip = 0, int noble = 0, quint64 car = 0,
                      const char* nick = nullptr)
{
    UserInfo_s user{};
    user.uid = id;
    user.vip_level = vip;
    user.noble_level = noble;
    user.car_type_id = car;
    // The temporary string ends with this statement, so setText has to have copied the text by
    // then.
    setText(user.calias, nick ? nick : ("user" + std::to_string(id)).c_str());
    // Derived from the id, which makes it easy to check: user 11 gets 100011.
    user.lumoid = 100000 + id;
    user.channel_manage_level = 1;
    user.channel_id = RoomFixture::kChannelId;
    return user;
}

class RoomAnswersUsersTest : public RoomFixture
{
protected:
    // Delivers one part of the audience. index is the number of the part, starting at 0, and
    // onlineCount is the total the server reports, which needn't match the number of users passed.
    void answerPart(std::vector<UserInfo_s> users, int error = 0, quint64 channelId = kChannelId,
                    std::uint32_t onlineCount = 0, quint64 index = 0)
    {
        GetOnlineUserInfoResponse_s res{};
        res.channel_id = channelId;
        res.index = index;
        res.online_count = onlineCount;
        res.user_count = static_cast<int>(users.size());
        // users is this function's own copy and stays alive during the callback. An empty part is
        // sent as null with count 0.
        res.users = users.empty() ? nullptr : users.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, error, kOk); });
    }

    std::vector<qint64> ids(const QList<SHOW_USER_INFO>& users)
    {
        std::vector<qint64> result;
        for (const SHOW_USER_INFO& user : users) {
            result.push_back(user.m_nUserID);
        }
        return result;
    }

    // This and the next three helpers return copies made under the mutex, so the tests can compare
    // them without holding a lock. The VIP seats have their own mutex; the other three containers
    // share one.
    QList<SHOW_USER_INFO> channelUsers()
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        return manager().m_ChannelUserList;
    }
    QList<SHOW_USER_INFO> carUsers()
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        return manager().m_carUserList;
    }
    QList<SHOW_USER_INFO> vipUsers()
    {
        QMutexLocker locker(&manager().m_vipUserMutex);
        return manager().m_vipUserList;
    }
    QMap<qint64, SHOW_USER_INFO> mapUsers()
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        return manager().m_userInfoMap;
    }
};

TEST_F(RoomAnswersUsersTest, UsersAreFiledIntoTheirListsInOrder)
{
    // The arguments are id, VIP level, noble level and car. A VIP level sends a user into the
    // channel list, otherwise he goes into the map. Besides that, a car adds him to the car list
    // and a noble level to the seats, so user 2 is in three lists and user 3 in one.
    answerPart({onlineUser(1, 0), onlineUser(2, 3, 2, 9), onlineUser(3, 5), onlineUser(4, 0, 6, 8),
                onlineUser(5, 3, 4)},
               0, kChannelId, 77, 0);
    // Users 2 and 5 share VIP level 3 and stay in the order in which they arrived.
    EXPECT_EQ(ids(channelUsers()), (std::vector<qint64>{3, 2, 5})) << "VIP level, highest first";
    EXPECT_EQ(mapUsers().keys(), (QList<qint64>{1, 4}));
    EXPECT_EQ(ids(carUsers()), (std::vector<qint64>{2, 4})) << "noble level, lowest first";
    EXPECT_EQ(ids(vipUsers()), (std::vector<qint64>{4, 5, 2})) << "noble level, highest first";
    const SHOW_USER_INFO seat = vipUsers().at(0);
    EXPECT_EQ(seat.m_strNickName, QStringLiteral("user4"));
    EXPECT_EQ(seat.m_nNobleLevel, 6);
    EXPECT_EQ(seat.m_nVipLevel, 0) << "a noble seat holds only id, nickname and noble level";

    EXPECT_EQ(manager().m_nOnlineUserChanged, 5);
    EXPECT_EQ(manager().m_nOnlineUserPage, 1);
    // Taken from the answer's own total, not from the five users it brought.
    EXPECT_EQ(manager().m_nOnlineUserCount, 77);
    // The lists are announced once for the whole part, not once per user.
    EXPECT_EQ(hub().names(),
              (std::vector<QByteArray>{
                  "UpDataUI_GetCarNum_signle", "UpDataUI_GetVipTopUser_signle",
                  "UpDataUI_GetOnlineUserInfo_signle", "UpDataUI_OnlineUserCount_signale",
                  "UpDataUI_GetCarConfig_signle", "UpDataUI_SetOnlineHostRearLight_signle"}));
    // Users 2 and 4 have a car.
    EXPECT_EQ(hub().args("UpDataUI_GetCarNum_signle").value(0).toLongLong(), 2);

    const QStringList log = logMessages(QStringLiteral("UserInfo.txt"));
    // One line for the part and one for each of the five users, so index 2 is the second user.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log.at(2), QStringLiteral("获取响应成功。频道ID为:500,获取在线用户的昵称:user2,"
                                        "人数为：2,vip等级为：3,在线用户的ID为：2,马甲等级为：1"));
    EXPECT_EQ(logMessages(QStringLiteral("VipTopUser.txt")).size(), 3);
}

TEST_F(RoomAnswersUsersTest, PartsAreMergedAndTheChangeCountIsTheLastPartsSize)
{
    std::vector<UserInfo_s> first;
    for (int i = 0; i < 50; ++i) {
        // Every fourth user has VIP level 0, so the part is spread over the map and the channel
        // list.
        first.push_back(
            onlineUser(static_cast<quint64>(100 + i), static_cast<std::uint32_t>(i % 4)));
    }
    answerPart(first);
    EXPECT_EQ(manager().m_nOnlineUserChanged, 50);
    std::vector<UserInfo_s> second;
    for (int i = 0; i < 20; ++i) {
        second.push_back(
            onlineUser(static_cast<quint64>(200 + i), static_cast<std::uint32_t>(i % 5)));
    }
    answerPart(second, 0, kChannelId, 0, 1);
    // The size of the second part alone, not the 70 users held by now.
    EXPECT_EQ(manager().m_nOnlineUserChanged, 20);
    EXPECT_EQ(manager().m_nOnlineUserPage, 2);
    // The ids of the two parts don't overlap, and this list joins the map and the channel list, so
    // 50 and 20 add up.
    EXPECT_EQ(manager().GetOnLineUserList().size(), 70);
    const QList<SHOW_USER_INFO> vip = channelUsers();
    for (int i = 1; i < vip.size(); ++i) {
        EXPECT_GE(vip.at(i - 1).m_nVipLevel, vip.at(i).m_nVipLevel) << "merged list stays sorted";
    }
}

TEST_F(RoomAnswersUsersTest, ListsPutOutOfOrderByAnotherWriterAreSortedWithTheNextPart)
{
    // Each case changes the channel list behind the manager's back, as other code sharing the
    // mutex could do. The next part must then sort the whole list instead of relying on its
    // earlier order.
    struct Case
    {
        const char* name;
        std::function<void(QList<SHOW_USER_INFO>&)> change; // under the list's mutex
    };
    SHOW_USER_INFO five;
    five.m_nUserID = 50;
    // Higher than the levels used in the parts, so this user has to end up in front.
    five.m_nVipLevel = 5;
    const Case cases[] = {
        {"an entry appended at the end", [&](QList<SHOW_USER_INFO>& list) { list.append(five); }},
        {"the same number of entries, replaced",
         [&](QList<SHOW_USER_INFO>& list) {
             QList<SHOW_USER_INFO> replaced;
             // Before the change the list holds user 1 with level 3 and user 2 with level 1.
             // Keeping user 2 and adding level 5 leaves two entries again but in the wrong order,
             // so comparing the length alone wouldn't notice it.
             replaced << list.at(1) << five;
             list = replaced;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            // The users in this test all have a VIP level, so clearing this one list is enough to
            // start the next case afresh.
            manager().m_ChannelUserList.clear();
        }
        answerPart({onlineUser(1, 3), onlineUser(2, 1)});
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            c.change(manager().m_ChannelUserList);
        }
        answerPart({onlineUser(3, 2)});
        const std::vector<qint64> order = ids(channelUsers());
        // The second case ends with users 50, 3 and 2, the first with user 1 as well.
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order.front(), 50);
        const QList<SHOW_USER_INFO> vip = channelUsers();
        for (int i = 1; i < vip.size(); ++i) {
            EXPECT_GE(vip.at(i - 1).m_nVipLevel, vip.at(i).m_nVipLevel);
        }
    }
}

TEST_F(RoomAnswersUsersTest, AnAudienceOfTenThousandIsFiledWholeAndInOrder)
{
    constexpr int kUsers = 10000;
    std::vector<UserInfo_s> users;
    for (int i = 0; i < kUsers; ++i) {
        // The remainders fix the totals checked below. Three users in ten have a VIP level, which
        // gives 3000 in the channel list and 7000 in the map. One in five is noble, for 2000
        // seats, and one in ten has a car, for 1000.
        users.push_back(onlineUser(static_cast<quint64>(1000 + i),
                                   i % 10 < 3 ? static_cast<std::uint32_t>(1 + i % 5) : 0,
                                   i % 5 == 0 ? 1 + i % 7 : 0,
                                   i % 10 == 3 ? static_cast<quint64>(1 + i % 12) : 0));
    }
    // 200 parts of 50, numbered from 0 to 199. The page afterwards is the number of the next part,
    // 200.
    for (int first = 0; first < kUsers; first += 50) {
        answerPart(std::vector<UserInfo_s>(users.begin() + first, users.begin() + first + 50), 0,
                   kChannelId, kUsers, static_cast<quint64>(first / 50));
    }
    EXPECT_EQ(manager().m_nOnlineUserPage, kUsers / 50);
    const QList<SHOW_USER_INFO> vip = channelUsers();
    EXPECT_EQ(vip.size(), 3000);
    EXPECT_EQ(mapUsers().size(), 7000);
    EXPECT_EQ(carUsers().size(), 1000);
    EXPECT_EQ(vipUsers().size(), 2000);
    // The comparison is strict, so neighbours of equal level count as sorted.
    EXPECT_TRUE(std::is_sorted(vip.cbegin(), vip.cend(),
                               [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
                                   return a.m_nVipLevel > b.m_nVipLevel;
                               }));
    const QList<SHOW_USER_INFO> cars = carUsers();
    EXPECT_TRUE(std::is_sorted(cars.cbegin(), cars.cend(),
                               [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
                                   return a.m_nNobleLevel < b.m_nNobleLevel;
                               }));
    const QList<SHOW_USER_INFO> seats = vipUsers();
    EXPECT_TRUE(std::is_sorted(seats.cbegin(), seats.cend(),
                               [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
                                   return a.m_nNobleLevel > b.m_nNobleLevel;
                               }));
    // Each filed once, the per-user lines all written.
    std::set<qint64> seen;
    for (const SHOW_USER_INFO& user : vip) {
        seen.insert(user.m_nUserID);
    }
    for (const qint64 id : mapUsers().keys()) {
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kUsers));
    // 200 parts and 10000 users make 10200 lines.
    EXPECT_EQ(logMessages(QStringLiteral("UserInfo.txt")).size(), kUsers / 50 + kUsers)
        << "one line per part and one per user";
    EXPECT_EQ(logMessages(QStringLiteral("VipTopUser.txt")).size(), 2000);
}

TEST_F(RoomAnswersUsersTest, SameUserInTwoParts)
{
    // User 7 goes into the map and user 8 into the channel list, because a repeated user must be
    // replaced in both kinds of container.
    answerPart({onlineUser(7, 0, 0, 0, "old"), onlineUser(8, 2)});
    {
        // What others keep in the record (the user's pictures, a room value)
        // belongs to the record the answer replaces.
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // A reference into the map, to be used only while the lock is held. The brackets would add
        // a blank record if user 7 were missing.
        SHOW_USER_INFO& kept = manager().m_userInfoMap[7];
        kept.m_listRoomTexts << QStringLiteral("pictures/7.png");
        kept.m_nRoomValue2 = 12;
    }
    answerPart({onlineUser(7, 0, 0, 0, "new"), onlineUser(8, 2)});
    EXPECT_EQ(mapUsers().size(), 1);
    EXPECT_EQ(mapUsers().value(7).m_strNickName, QStringLiteral("new"));
    EXPECT_TRUE(mapUsers().value(7).m_listRoomTexts.isEmpty())
        << "the later record replaces it whole";
    EXPECT_EQ(mapUsers().value(7).m_nRoomValue2, 0);
    // A map can't hold an id twice, but a list can, so here the earlier entry has to be found and
    // replaced.
    EXPECT_EQ(ids(channelUsers()), (std::vector<qint64>{8})) << "one record per user";
}

TEST_F(RoomAnswersUsersTest, NicknameRules)
{
    // An empty nickname falls back to the user's number, except for the own user, who keeps his
    // known name. A line feed inside a nickname is removed without a space in its place.
    UserInfo_s other = onlineUser(9);
    setText(other.calias, "");
    other.lumoid = 12345;
    UserInfo_s self = onlineUser(kOwnUserId);
    setText(self.calias, "");
    UserInfo_s twoWords = onlineUser(10, 0, 3);
    setText(twoWords.calias, "two\nwords");
    answerPart({other, self, twoWords});
    const QMap<qint64, SHOW_USER_INFO> users = mapUsers();
    EXPECT_EQ(users.value(9).m_strNickName, QStringLiteral("12345"));
    EXPECT_EQ(users.value(kOwnUserId).m_strNickName, QStringLiteral("self"));
    EXPECT_EQ(users.value(10).m_strNickName, QStringLiteral("twowords"));
}

TEST_F(RoomAnswersUsersTest, FieldsOfAListedUser)
{
    UserInfo_s user = onlineUser(11, 0);
    // Platform type 1 is stored as 4, so this field is translated, while the levels beside it are
    // taken over as they are.
    user.platform_type = 1;
    user.government_level = 2;
    user.anchor_level = 7;
    user.gender = 1;
    // Leading blanks are skipped and reading stops at the first letter, which gives 42.
    // QString::toInt would reject the whole text because of the letters and give 0.
    setText(user.grow_value, "  42abc");
    user.anchor_type = 3;
    setText(user.cidiograph, "sig");
    setText(user.car_id, "car");
    setText(user.header_pic_id, "head");
    answerPart({user});
    const SHOW_USER_INFO stored = mapUsers().value(11);
    EXPECT_EQ(stored.m_nPlatformType, 4);
    EXPECT_EQ(stored.m_nGovernmentLevel, 2);
    EXPECT_EQ(stored.m_nAnchorLevel, 7);
    EXPECT_EQ(stored.m_nSex, 1);
    EXPECT_EQ(stored.m_nLevel, 42) << "read like atoi";
    EXPECT_EQ(stored.m_nAnchorType, 3);
    EXPECT_EQ(stored.m_nLumonum, 100011);
    EXPECT_EQ(stored.m_strSign, QStringLiteral("sig"));
    EXPECT_EQ(stored.m_strCarId, QStringLiteral("car"));
    EXPECT_EQ(stored.m_strHeadPicId, QStringLiteral("head"));
    EXPECT_FALSE(stored.m_bRowMade);
}

TEST_F(RoomAnswersUsersTest, StarAnchorsAndTheOwnCarAreAnnouncedPerUser)
{
    // Anchor type 1 must not be announced; types 2 and 3 are, with the user's id and anchor level.
    UserInfo_s plain = onlineUser(21);
    plain.anchor_type = 1;
    UserInfo_s star = onlineUser(22);
    star.anchor_type = 2;
    star.anchor_level = 5;
    UserInfo_s gold = onlineUser(23);
    gold.anchor_type = 3;
    gold.anchor_level = 6;
    // The own user has a car and stands between the two announced anchors, so his notice has to
    // appear between theirs.
    answerPart({plain, star, onlineUser(kOwnUserId, 0, 0, 4), gold});
    EXPECT_EQ(hub().count("signal_ResetHostLevel"), 2);
    EXPECT_EQ(hub().args("signal_ResetHostLevel", 0), (QVariantList{22LL, 5}));
    EXPECT_EQ(hub().args("signal_ResetHostLevel", 1), (QVariantList{23LL, 6}));
    EXPECT_EQ(hub().args("UpDataUI_NobleIncomeNotice_signle").value(0).toLongLong(), kOwnUserId);
    // The order shows that these notices are raised while the users are gone through one by one,
    // before the car count at the end of the part.
    EXPECT_EQ(hub().namesAmong({"signal_ResetHostLevel", "UpDataUI_NobleIncomeNotice_signle",
                                "UpDataUI_GetCarNum_signle"}),
              (std::vector<QByteArray>{"signal_ResetHostLevel", "UpDataUI_NobleIncomeNotice_signle",
                                       "signal_ResetHostLevel", "UpDataUI_GetCarNum_signle"}));
}

TEST_F(RoomAnswersUsersTest, IconStateFollowsTheWriteLimits)
{
    struct Case
    {
        int limitType;
        int vestLevel;
        bool barred;
        int talkType;
    };
    // With limit type 0 only the list of barred users counts, so level 5 doesn't help. With type 1
    // level 3 is barred and level 4 isn't; with type 2 level 0 is barred and level 1 isn't. A
    // barred user gets talk type 4, the others 0.
    const Case cases[] = {{0, 0, false, 0}, {0, 5, true, 4},  {1, 3, false, 4},
                          {1, 4, false, 0}, {2, 0, false, 4}, {2, 1, false, 0}};
    for (const Case& c : cases) {
        manager().m_nChannelLimitType = c.limitType;
        {
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_limitTextUserList = c.barred ? QList<qint64>{31} : QList<qint64>{};
        }
        SHOW_USER_INFO user;
        user.m_nUserID = 31;
        user.m_nVestLevel = c.vestLevel;
        // Neither of the two possible results, so the check also proves that the field was
        // written.
        user.m_nTalkType = 9;
        manager().SetOnLineUserRearLightIcon(user);
        EXPECT_EQ(user.m_nTalkType, c.talkType) << c.limitType << " " << c.vestLevel;

        // The same state for the user filed from a part (the limits are read
        // once per part), in the map and in the VIP list alike; a user not
        // barred by name beside him is not barred by his.
        manager().ResetShowDate();
        manager().setCurrentChannelId(kChannelId);
        manager().m_nChannelLimitType = c.limitType;
        std::vector<UserInfo_s> part = {onlineUser(31), onlineUser(32, 2), onlineUser(33)};
        part[0].channel_manage_level = c.vestLevel;
        // He was built as user 32 and becomes 131. His VIP level puts him into the channel list,
        // so the state is checked there as well as in the map.
        part[1].uid = 31 + 100; // a VIP user with the same levels
        part[1].channel_manage_level = c.vestLevel;
        // Level 9 lies above both level limits and user 33 is never on the barred list, so he must
        // stay unmarked in every row.
        part[2].channel_manage_level = 9;
        {
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_limitTextUserList =
                c.barred ? QList<qint64>{31, 131} : QList<qint64>{};
        }
        answerPart(part);
        const QMap<qint64, SHOW_USER_INFO> map = mapUsers();
        ASSERT_TRUE(map.contains(31) && map.contains(33));
        EXPECT_EQ(map.value(31).m_nTalkType, c.talkType) << c.limitType << " " << c.vestLevel;
        EXPECT_EQ(map.value(33).m_nTalkType, state_null);
        const QList<SHOW_USER_INFO> vip = channelUsers();
        ASSERT_EQ(vip.size(), 1);
        EXPECT_EQ(vip.at(0).m_nTalkType, c.talkType) << c.limitType << " " << c.vestLevel;
    }
}

TEST_F(RoomAnswersUsersTest, FailedPartsAreAskedAgainUntilThreeRequests)
{
    DataIntActGlobalSignal::instance()->GetOnlineUserInfoRequest();
    // The request is carried out asynchronously, so the test has to wait before it reads the
    // recorded call.
    ASSERT_TRUE(waitForCalls("GetOnlineUserInfo", 1));
    const auto request =
        roomtest::recordOf<GetOnlineUserInfoRequest_s>(callsOf("GetOnlineUserInfo").at(0));
    EXPECT_EQ(request.index, 0u);
    EXPECT_EQ(request.singlepack_count, 50u);
    // Together with the first request two repeats make three; the third failure is logged but asks
    // no more.
    for (int i = 0; i < 3; ++i) {
        answerPart({}, -1);
    }
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), 3u);
    EXPECT_EQ(
        logMessages(QStringLiteral("UserInfo.txt")).count(QStringLiteral("获取在线用户列表失败")),
        3);
    EXPECT_TRUE(hub().namesAmong({"UpDataUI_GetOnlineUserInfo_signle"}).empty());
}

TEST_F(RoomAnswersUsersTest, PartForAnotherChannelChangesNothing)
{
    answerPart({onlineUser(1)}, 0, kChannelId + 1);
    // A failure for another channel isn't retried either: the channel is decisive before the error
    // matters.
    answerPart({onlineUser(1)}, -1, kChannelId + 1);
    EXPECT_TRUE(manager().GetOnLineUserList().isEmpty());
    EXPECT_TRUE(callsOf("GetOnlineUserInfo").empty());
    EXPECT_EQ(logMessages(QStringLiteral("UserInfo.txt")).size(), 2);
}

TEST_F(RoomAnswersUsersTest, FirstPartRequestStartsFromEmptyLists)
{
    // User 2 has a VIP level, a noble level and a car, and user 1 goes into the map, so there is
    // something to clear in each container. After this part the page is 1.
    answerPart({onlineUser(1), onlineUser(2, 1, 1, 1)});
    DataIntActGlobalSignal::instance()->GetOnlineUserInfoRequest();
    ASSERT_TRUE(waitForCalls("GetOnlineUserInfo", 1));
    EXPECT_EQ(
        roomtest::recordOf<GetOnlineUserInfoRequest_s>(callsOf("GetOnlineUserInfo").at(0)).index,
        1u);
    EXPECT_EQ(manager().GetOnLineUserList().size(), 2) << "a later part keeps the lists";

    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // Page 0 makes the next request the first one again.
        manager().m_nOnlineUserPage = 0;
    }
    DataIntActGlobalSignal::instance()->GetOnlineUserInfoRequest();
    // The number of calls adds up over the test, so this waits for the second one.
    ASSERT_TRUE(waitForCalls("GetOnlineUserInfo", 2));
    // No answer has arrived yet: the lists are emptied by the request itself, not by the first
    // part.
    EXPECT_TRUE(manager().GetOnLineUserList().isEmpty());
    EXPECT_TRUE(carUsers().isEmpty());
    EXPECT_TRUE(vipUsers().isEmpty());
}

// ---- Amusement task -----------------------------------------------------------

TEST_F(RoomAnswersUsersTest, HeartsLeftToday)
{
    struct Case
    {
        quint64 user;
        std::uint32_t level;
        std::uint32_t hearts;
        int stored;
        int emitted; // -1: nothing emitted
    };
    // The stored value is the distance between level and hearts in either direction: 5 and 2 give
    // 3, and so do 2 and 5, where a plain unsigned subtraction would wrap around. Zero is
    // announced too. The row for user 77 relies on the one before it, as the stored 0 must simply
    // stay.
    const Case cases[] = {{kOwnUserId, 5, 2, 3, 3},
                          {kOwnUserId, 2, 5, 3, 3},
                          {kOwnUserId, 4, 4, 0, 0},
                          {77, 9, 0, 0, -1}};
    // Counts only the rows that emit, so it serves as the index of the next signal and at the end
    // as the expected total.
    int emissions = 0;
    for (const Case& c : cases) {
        GetAmusementTaskResponse_s res{};
        res.uid = c.user;
        res.amusement_level = c.level;
        res.heart = c.hearts;
        deliver([&](IKoraCallBackNotify& n) { n.OnGetAmusementTask(res, 1, 0, kOk); });
        EXPECT_EQ(manager().currentUserInfo().m_nRoomValue4, c.stored)
            << c.level << "/" << c.hearts;
        if (c.emitted >= 0) {
            EXPECT_EQ(hub().args("UpDataUI_GetAmusementTask_signle", emissions++).value(0).toInt(),
                      c.emitted);
        }
    }
    EXPECT_EQ(hub().count("UpDataUI_GetAmusementTask_signle"), emissions);
    EXPECT_EQ(logMessages(QStringLiteral("heart.txt")).size(), 2);

    GetAmusementTaskResponse_s failed{};
    failed.uid = kOwnUserId;
    // Would give 9 hearts if it were taken, but the error keeps it from being announced.
    failed.amusement_level = 9;
    deliver([&](IKoraCallBackNotify& n) { n.OnGetAmusementTask(failed, 1, -1, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_GetAmusementTask_signle"), emissions);
}

// ---- Rankings -------------------------------------------------------------------

ExpendTopUser_s ranked(quint64 id, quint64 sum, quint64 channelId = RoomFixture::kChannelId)
{
    ExpendTopUser_s user{};
    user.uid = id;
    // The ranking answer has no channel of its own; the channel is in each entry, which is how a
    // test makes an answer for another room.
    user.channel_id = channelId;
    user.expend_kb_sum = sum;
    user.noble_level = 2;
    setText(user.calias, ("fan" + std::to_string(id)).c_str());
    user.lumoid = 700 + id;
    return user;
}

class RoomRankingTest : public RoomAnswersUsersTest
{
protected:
    void answerRanking(std::vector<ExpendTopUser_s> users, int error = 0)
    {
        GetExpendTopUserResponse_s res{};
        res.user_count = static_cast<int>(users.size());
        res.users = users.empty() ? nullptr : users.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetExpendTopUser(res, 1, error, kOk); });
    }

    // A null nickname becomes "changed", while an empty one is passed on as empty to make the
    // manager fall back to the number 777.
    void change(quint64 id, quint64 sum, quint64 channelId = kChannelId, const char* nick = nullptr)
    {
        ExpendTopUserChangeNotify_s res{};
        res.uid = id;
        res.channel_id = channelId;
        res.expend_kb_sum = sum;
        res.noble_level = 3;
        setText(res.calias, nick ? nick : "changed");
        res.lumoid = 777;
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyExpendTopUserChange(res, 0, nullptr); });
    }

    // Id and contribution in the order of the stored list, read under its mutex, so one comparison
    // checks the order and the values.
    std::vector<std::pair<qint64, qint64>> ranking()
    {
        QMutexLocker locker(&manager().m_expendTopUserMutex);
        std::vector<std::pair<qint64, qint64>> result;
        for (const CONTRIUSER_INFO& user : manager().m_expendTopUserList) {
            result.emplace_back(user.m_nUserID, user.m_nRankValue1);
        }
        return result;
    }
};

TEST_F(RoomRankingTest, RankingIsSortedAndAnnouncedWithTheLastEntry)
{
    ExpendTopUser_s nameless = ranked(3, 10);
    setText(nameless.calias, "");
    nameless.lumoid = 777;
    answerRanking({ranked(1, 5), ranked(2, 20), nameless});
    EXPECT_EQ(ranking(), (std::vector<std::pair<qint64, qint64>>{{2, 20}, {3, 10}, {1, 5}}));
    // User 3 was last in the answer, although user 1 is last in the sorted ranking; the signal
    // follows the answer.
    EXPECT_EQ(hub().args("UpDataUI_GetExpendTopUser_signle").value(0).toLongLong(), 3);
    {
        QMutexLocker locker(&manager().m_expendTopUserMutex);
        // Index 1 after sorting is the user without a nickname, shown by his number.
        EXPECT_EQ(manager().m_expendTopUserList.at(1).m_strNickName, QStringLiteral("777"));
        EXPECT_EQ(manager().m_expendTopUserList.at(1).m_nRankLevel, 2);
    }
    EXPECT_EQ(
        logMessages(QStringLiteral("ExpendTopInfo.txt")).at(2),
        QStringLiteral(
            "获取贡献榜信息响应,频道ID为:500,用户的昵称:777,爵位为：2,贡献值为：10,人数为：3"));
}

TEST_F(RoomRankingTest, RankingAnswersThatAreNotTaken)
{
    answerRanking({ranked(1, 5)});
    hub().clear();
    // An empty answer must not clear the ranking. The next two bring a user who would lead with
    // 50, but one is for another channel and the other has an error.
    answerRanking({});
    answerRanking({ranked(9, 50, kChannelId + 1)});
    answerRanking({ranked(9, 50)}, -1);
    EXPECT_EQ(ranking(), (std::vector<std::pair<qint64, qint64>>{{1, 5}}));
    EXPECT_TRUE(hub().names().empty());
    EXPECT_EQ(logMessages(QStringLiteral("ExpendTopInfo.txt")).last(),
              QStringLiteral("err_no等于-1"));
}

TEST_F(RoomRankingTest, ChangeMovesOrAddsTheUser)
{
    answerRanking({ranked(1, 30), ranked(2, 20), ranked(3, 10)});
    // The amount in the notice is the new total and replaces the old 10; adding them would give
    // 50.
    change(3, 40);
    EXPECT_EQ(ranking(), (std::vector<std::pair<qint64, qint64>>{{3, 40}, {1, 30}, {2, 20}}));
    // User 4 isn't ranked yet, so he is added, and his 25 puts him between 30 and 20.
    change(4, 25, kChannelId, "");
    EXPECT_EQ(ranking(),
              (std::vector<std::pair<qint64, qint64>>{{3, 40}, {1, 30}, {4, 25}, {2, 20}}));
    {
        QMutexLocker locker(&manager().m_expendTopUserMutex);
        EXPECT_EQ(manager().m_expendTopUserList.at(2).m_strNickName, QStringLiteral("777"));
    }
    // The third announcement, after the ranking itself and the first change, names the user who
    // was just added.
    EXPECT_EQ(hub().args("UpDataUI_GetExpendTopUser_signle", 2).value(0).toLongLong(), 4);
}

TEST_F(RoomRankingTest, ChangeNamingAnotherRoomIsNotApplied)
{
    answerRanking({ranked(1, 30)});
    hub().clear();
    // With 99 this user would take the first place if the channel were not compared.
    change(9, 99, kChannelId + 1);
    EXPECT_EQ(ranking(), (std::vector<std::pair<qint64, qint64>>{{1, 30}}));
    EXPECT_TRUE(hub().names().empty());
}

// ---- Support team and collections ---------------------------------------------

TEST_F(RoomRankingTest, SupportTeamOfTheOwner)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // Decides whose team is accepted: the answer has to name the channel's owner as its
        // anchor.
        manager().m_curChannelInfo.m_nOwnerID = 900;
    }
    auto supporter = [](quint64 id, std::uint32_t level, std::uint32_t value) {
        SupportingTeamUser_s user{};
        user.user_id = id;
        setText(user.calias, ("s" + std::to_string(id)).c_str());
        user.lumoid = id + 1;
        user.intimate_level = level;
        user.intimate_value = value;
        return user;
    };
    // Only users 1 and 4 remain. User 2 has level 0, user 3 has value 0, and user 900 is the owner
    // himself. Of the two left, user 4 comes first with 9 against 5.
    std::vector<SupportingTeamUser_s> users{supporter(1, 1, 5), supporter(2, 0, 50),
                                            supporter(3, 2, 0), supporter(900, 3, 70),
                                            supporter(4, 2, 9)};
    GetSupportTeamsResponse_s res{};
    res.ancher_uid = 901;
    res.user_count = static_cast<int>(users.size());
    res.users = users.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetSupportTeams(res, 1, 0, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_GetSupportTeams_signle"), 0) << "another anchor's team";

    res.ancher_uid = 900;
    // The error is -1, yet the team is stored and announced: for this answer the anchor's id
    // decides.
    deliver([&](IKoraCallBackNotify& n) { n.OnGetSupportTeams(res, 1, -1, kOk); });
    EXPECT_EQ(hub().count("UpDataUI_GetSupportTeams_signle"), 1);
    // Held to the end of the test, since the checks read the stored list directly.
    QMutexLocker locker(&manager().m_supportTeamMutex);
    ASSERT_EQ(manager().m_supportTeamList.size(), 2);
    EXPECT_EQ(manager().m_supportTeamList.at(0).m_nUserID, 4);
    EXPECT_EQ(manager().m_supportTeamList.at(0).m_nIntimateValue, 9);
    EXPECT_EQ(manager().m_supportTeamList.at(0).m_nIntimateLevel, 2);
    EXPECT_EQ(manager().m_supportTeamList.at(0).m_nLumonum, 5);
    EXPECT_EQ(manager().m_supportTeamList.at(1).m_strNickName, QStringLiteral("s1"));
}

TEST_F(RoomRankingTest, CollectedChannelsReplaceTheCollection)
{
    // Has to exist before the answer is handled, otherwise the signal could be missed.
    QSignalSpy collection(QImDataGlobalSingle::instance(), SIGNAL(Signal_Collection()));
    // Channel 7 comes twice and appears once in the result, because the collection is a map keyed
    // by the channel number.
    std::vector<std::uint64_t> channels{7, 7, 9};
    GetCollectionUserChannelResponse_s res{};
    res.uid = kOwnUserId;
    res.channel_ids = channels.data();
    res.channel_count = 3;
    manager().RecvMsg_GetCollectionUserChannel(res, 0, kOk);
    // The signal may arrive only once the event loop runs, so the test waits for it before it
    // reads the collection.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return collection.count() == 1; }));
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    const QMap<qint64, CHANNEL_INFO> collected = QChanelDateManger::instance()->m_collectMap;
    EXPECT_EQ(collected.keys(), (QList<qint64>{7, 9}));
    EXPECT_EQ(collected.value(9).m_nChannelID, 9u);
}

} // namespace
