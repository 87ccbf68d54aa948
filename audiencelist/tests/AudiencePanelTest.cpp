// The audience panel's lists: filling and ordering from the room's user
// pages, arrivals, departures, talk-state changes, the manager list, the
// channel header's name and count, locating a user and the panel's own
// operations.

#include "AudienceTestSupport.h"
#include "ChannelWidget.h"
#include "GlobalSignal.h"
#include "LumoLazyListWidget.h"
#include "Room2TestSupport.h"
#include "SceneAudienceWidgetTestAccess.h"
#include "show/ShowDataManagerLocks.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using audiencetest::AudienceFixture;
using audiencetest::rowContents;
using audiencetest::UserSpec;
using testsupport::qtWaitUntil;

namespace {

using Ids = std::vector<qint64>;

class AudiencePanelTest : public AudienceFixture
{
protected:
    // The VIP level each row carries (0 for ordinary rows).
    std::vector<int> rowVipLevels()
    {
        std::vector<int> levels;
        for (int row = 0; row < audienceList()->count(); ++row) {
            levels.push_back(audienceList()->GetItemData(row, -2));
        }
        return levels;
    }
    bool rowMade(qint64 id)
    {
        SHOW_USER_INFO user;
        manager().GetUserInfo(id, user);
        return user.m_bRowMade;
    }
};

TEST_F(AudiencePanelTest, PagesFillTheListVipFirstInLevelOrder)
{
    struct OrderCase
    {
        const char* name;
        std::vector<std::vector<UserSpec>> pages; // users stored before each page
        Ids order;
    };
    const OrderCase cases[] = {
        {"ordinary users in ascending id", {{{30, 0}, {10, 0}, {20, 0}}}, {10, 20, 30}},
        {"VIP users first, highest level first",
         {{{5, 0}, {7, 2}, {6, 5}, {8, 3}, {4, 0}}},
         {6, 8, 7, 4, 5}},
        {"equal VIP levels keep their order", {{{7, 2}, {8, 2}, {9, 2}}}, {7, 8, 9}},
        {"a later page: VIPs join the block, new users land below it",
         {{{5, 0}, {6, 3}}, {{4, 0}, {9, 1}, {8, 4}}},
         {8, 6, 9, 4, 5}},
        {"negative VIP levels go below positive ones", {{{7, -1}, {8, 1}, {3, 0}}}, {8, 7, 3}},
        // Below the VIP block the manage level does not order the rows
        // (the owner is 6, managers 3 to 5, members 2, visitors 0).
        {"ordinary users in ascending id whatever their manage level",
         {{{30, 0, {}, 0, 0}, {10, 0, {}, 0, 2}, {20, 0, {}, 0, 6}, {40, 0, {}, 0, 2}}},
         {10, 20, 30, 40}},
        {"equal VIP levels by manage level",
         {{{7, 2, {}, 0, 0}, {8, 2, {}, 0, 6}, {9, 2, {}, 0, 4}, {5, 3, {}, 0, 0}}},
         {5, 8, 9, 7}},
        {"a later page: its users go above the earlier ones, whatever their level",
         {{{5, 0, {}, 0, 0}, {6, 0, {}, 0, 6}}, {{4, 0, {}, 0, 0}, {9, 0, {}, 0, 2}}},
         {4, 9, 5, 6}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            manager().m_userInfoMap.clear();
            manager().m_ChannelUserList.clear();
        }
        setLastPageSize(3);
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            addUsers(c.pages[page]);
            announcePage(static_cast<int>(page));
        }
        EXPECT_EQ(rowIds(audienceList()), c.order);
        EXPECT_EQ(rowDates(audienceList()), c.order) << "each row carries its id too";
    }
}

TEST_F(AudiencePanelTest, VipRowsCarryTheirLevelAndKeepTheListColour)
{
    addUsers({{1, 0, QStringLiteral("plain")}, {2, 4, QStringLiteral("vip")}});
    setLastPageSize(2);
    announcePage(0);
    ASSERT_EQ(rowIds(audienceList()), (Ids{2, 1}));
    EXPECT_EQ(rowVipLevels(), (std::vector<int>{4, 0}));
    EXPECT_FALSE(audienceList()->item(1)->data(LumoListWidget::dataRole(-2)).isValid());
    EXPECT_EQ(rowAt(audienceList(), 0)->GetCurItemBgColor(), QColor(221, 242, 250));
    EXPECT_EQ(rowAt(audienceList(), 1)->GetCurItemBgColor(), QColor(222, 240, 250));
    EXPECT_EQ(rowAt(audienceList(), 1)->GetListType(), 0);
    EXPECT_EQ(rowAt(audienceList(), 1)->contentsMargins().left(), 18);
    EXPECT_TRUE(rowMade(1));
    EXPECT_TRUE(rowMade(2));
}

TEST_F(AudiencePanelTest, ARecordNeverGetsASecondRow)
{
    addUsers({{1, 0}, {2, 3}});
    setLastPageSize(2);
    for (int i = 0; i < 3; ++i) {
        announcePage(1);
    }
    EXPECT_EQ(rowIds(audienceList()), (Ids{2, 1}));
    // A first page empties the list: every record the room holds gets its
    // one row again, the ones shown before included.
    announcePage(0);
    EXPECT_EQ(rowIds(audienceList()), (Ids{2, 1}));
    announcePage(0);
    EXPECT_EQ(rowIds(audienceList()), (Ids{2, 1}));
}

// The room data manager keeps a user's record (and its shown flag) when a
// first page lists a user it holds already: a second load of the audience
// asked for before the first one came back, or a user whose arrival was
// shown while the load was on its way. The first page empties the list, so
// each of them must get his row again; none may be left out because his
// record says it was shown.
TEST_F(AudiencePanelTest, AFirstPageShowsEveryUserTheRoomHoldsAgain)
{
    struct FirstPageCase
    {
        const char* name;
        std::vector<room2test::UserSpec> arrivals; // shown before the pages
        std::vector<std::vector<quint64>> firstPages;
        Ids rows;
    };
    const FirstPageCase cases[] = {
        {"the same first page twice", {}, {{31, 12}, {31, 12}}, {12, 31}},
        {"a first page listing an arrival already shown", {{40, 0}}, {{40, 12}}, {12, 40}},
        {"a VIP listed again", {{41, 3}}, {{41, 12}, {12, 41}}, {41, 12}},
    };
    auto* header = child<ChannelWidget>("m_chnWidget");
    std::uint64_t marker = 100;
    // The notices reach the panel in their order: a count sent last tells
    // that the panel has seen everything before it.
    const auto deliverAndWait = [&] {
        OnlineUserCountNotify_s count{};
        count.group_id = kChannelId;
        count.user_count = ++marker;
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyOnlineUserCount(count, 0, ""); });
        return qtWaitUntil(
            [&] { return header->GetOnlineUserCount() == static_cast<int>(count.user_count); });
    };
    for (const FirstPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            manager().m_userInfoMap.clear();
            manager().m_ChannelUserList.clear();
        }
        announcePage(0);
        ASSERT_TRUE(rowIds(audienceList()).empty());
        for (const room2test::UserSpec& arrival : c.arrivals) {
            const UserOnlineNotify_s record = room2test::userRecord(arrival);
            deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUserOnline(record, 0, ""); });
        }
        ASSERT_TRUE(deliverAndWait());
        for (const std::vector<quint64>& ids : c.firstPages) {
            std::vector<UserInfo_s> users(ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                users[i].uid = ids[i];
                users[i].vip_level = ids[i] == 41 ? 3 : 0;
                users[i].channel_id = kChannelId;
            }
            GetOnlineUserInfoResponse_s res{};
            res.channel_id = kChannelId;
            res.index = 0;
            res.online_count = static_cast<std::uint32_t>(ids.size());
            res.user_count = static_cast<int>(ids.size());
            res.users = users.data();
            deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, 0, "ok"); });
            ASSERT_TRUE(deliverAndWait());
        }
        EXPECT_EQ(rowIds(audienceList()), c.rows);
        // A user who comes in afterwards joins them; nobody is missing.
        const UserOnlineNotify_s late = room2test::userRecord({50, 0});
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUserOnline(late, 0, ""); });
        ASSERT_TRUE(deliverAndWait());
        Ids expected = c.rows;
        expected.insert(expected.begin() + (c.rows.front() == 41 ? 1 : 0), 50);
        EXPECT_EQ(rowIds(audienceList()), expected);
    }
}

TEST_F(AudiencePanelTest, FullPagesAskForTheNextOneAndAShortPageEndsThePaging)
{
    std::vector<UserSpec> page;
    for (int i = 0; i < 50; ++i) {
        page.push_back({100 + i, 0});
    }
    addUsers(page);
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_nOnlineUserPage = 1;
    }
    setLastPageSize(50);
    const std::size_t before = callsOf("GetOnlineUserInfo").size();
    announcePage(0);
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), before + 1) << "a full page asks for more";
    EXPECT_EQ(audienceList()->count(), 50);

    setLastPageSize(0); // the next page held nobody
    announcePage(1);
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), before + 1);
    QMutexLocker locker(&manager().m_onlineUserMutex);
    EXPECT_EQ(manager().m_nOnlineUserPage, 0) << "the next request starts a fresh list";
}

TEST_F(AudiencePanelTest, AnEmptyRoomWritesTheUpdateLines)
{
    setLastPageSize(0);
    announcePage(0);
    EXPECT_EQ(audienceList()->count(), 0);
    const QStringList lines = roomtest::messagesOf(logLines(QStringLiteral("UserInfo.txt")));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("进入更新UI"), QStringLiteral("清空用户列表"),
                                  QStringLiteral("退出更新UI")}));
}

TEST_F(AudiencePanelTest, UsersArriveFromTheRoomServersPages)
{
    panel();
    std::vector<UserInfo_s> users(3);
    const quint64 ids[] = {31, 12, 20};
    const std::uint32_t vips[] = {0, 0, 2};
    for (int i = 0; i < 3; ++i) {
        users[i] = UserInfo_s{};
        users[i].uid = ids[i];
        users[i].vip_level = vips[i];
        users[i].lumoid = 9000 + ids[i];
        roomtest::setText(users[i].calias, ("u" + std::to_string(ids[i])).c_str());
        users[i].channel_id = kChannelId;
    }
    GetOnlineUserInfoResponse_s res{};
    res.channel_id = kChannelId;
    res.index = 0;
    res.online_count = 3;
    res.user_count = 3;
    res.users = users.data();
    deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, 0, "ok"); });
    ASSERT_TRUE(qtWaitUntil([&] { return audienceList()->count() == 3; }));
    EXPECT_EQ(rowIds(audienceList()), (Ids{20, 12, 31}));
    EXPECT_EQ(rowContents(rowAt(audienceList(), 1)).at(3), QStringLiteral("text:u12"));
    auto* header = child<ChannelWidget>("m_chnWidget");
    ASSERT_TRUE(qtWaitUntil([&] { return header->GetOnlineUserCount() == 3; }));
}

// The room server's arrival notices after the pages were shown: the user
// gets a row, one row, in the place the VIP level gives it, so that the list
// and the room's count agree (as after a reconnect, when the own user came
// back into the room before the others).
TEST_F(AudiencePanelTest, UsersWhoComeInAfterThePagesGetOneRowEach)
{
    struct ArrivalCase
    {
        const char* name;
        std::vector<UserSpec> shown; // the pages' users
        std::vector<room2test::UserSpec> arrivals;
        Ids rows;
        std::vector<int> vipLevels; // of the rows
    };
    const ArrivalCase cases[] = {
        {"a user after the own user", {{5, 0}}, {{3, 0}}, {3, 5}, {0, 0}},
        {"a VIP goes into the VIP block", {{5, 0}, {6, 1}}, {{7, 2}}, {7, 6, 5}, {2, 1, 0}},
        {"two users one after the other", {{5, 0}}, {{9, 0}, {2, 0}}, {2, 9, 5}, {0, 0, 0}},
        {"a listed user comes in again", {{5, 0}, {3, 0}}, {{3, 0}}, {3, 5}, {0, 0}},
        {"a listed user comes back as a VIP", {{5, 0}, {3, 0}}, {{3, 4}}, {3, 5}, {4, 0}},
    };
    auto* header = child<ChannelWidget>("m_chnWidget");
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            manager().m_userInfoMap.clear();
            manager().m_ChannelUserList.clear();
        }
        addUsers(c.shown);
        setLastPageSize(static_cast<int>(c.shown.size()));
        announcePage(0);
        for (const room2test::UserSpec& arrival : c.arrivals) {
            const UserOnlineNotify_s record = room2test::userRecord(arrival);
            deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUserOnline(record, 0, ""); });
        }
        OnlineUserCountNotify_s count{};
        count.group_id = kChannelId;
        // A new value for every case, to know when the notices have arrived.
        count.user_count = static_cast<std::uint64_t>(100 + (&c - cases));
        deliver([&](IKoraCallBackNotify& n) { n.OnNotifyOnlineUserCount(count, 0, ""); });
        // The notices reach the panel in their order: the count comes last.
        ASSERT_TRUE(qtWaitUntil(
            [&] { return header->GetOnlineUserCount() == static_cast<int>(count.user_count); }));
        EXPECT_EQ(rowIds(audienceList()), c.rows);
        EXPECT_EQ(rowVipLevels(), c.vipLevels);
    }
}

TEST_F(AudiencePanelTest, DeparturesRemoveOnlyTheirRow)
{
    const qint64 big = (Q_INT64_C(1) << 32) + 3; // shares its low bits with user 3
    addUsers({{3, 0}, {big, 0}, {5, 2}});
    setLastPageSize(3);
    announcePage(0);
    ASSERT_EQ(rowIds(audienceList()), (Ids{5, 3, big}));
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(big);
    EXPECT_EQ(rowIds(audienceList()), (Ids{5, 3}));
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(77); // no such row
    EXPECT_EQ(rowIds(audienceList()), (Ids{5, 3}));
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(5);
    EXPECT_EQ(rowIds(audienceList()), (Ids{3}));
}

TEST_F(AudiencePanelTest, ARowRemadeTwiceInARowIsShownOnce)
{
    addUsers({{3, 0}, {4, 0}, {6, 2}});
    setLastPageSize(3);
    announcePage(0);
    ASSERT_EQ(rowIds(audienceList()), (Ids{6, 3, 4}));

    // Two announced changes of user 4 (a manager's level change comes as
    // the answer to the own request and as the room's notice): the data
    // manager marked the record for a new row at each, both times before
    // the panel heard of the first.
    struct Case
    {
        qint64 id;
        int announcements;
    };
    for (const Case& c : {Case{4, 2}, Case{6, 2}, Case{3, 1}}) {
        {
            QMutexLocker locker(&manager().m_onlineUserMutex);
            for (int i = 0; i < c.announcements; ++i) {
                for (SHOW_USER_INFO& user : manager().m_ChannelUserList) {
                    user.m_bRowMade = user.m_nUserID == c.id ? false : user.m_bRowMade;
                }
                if (manager().m_userInfoMap.contains(c.id)) {
                    manager().m_userInfoMap[c.id].m_bRowMade = false;
                }
            }
        }
        for (int i = 0; i < c.announcements; ++i) {
            DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(c.id);
            announcePage(1);
        }
        Ids sorted = rowIds(audienceList());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Ids{3, 4, 6})) << "after the changes of user " << c.id;
        EXPECT_TRUE(rowMade(c.id));
    }

    // A user who has left gets no row back.
    removeUser(3);
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(3);
    announcePage(1);
    EXPECT_EQ(rowIds(audienceList()), (Ids{6, 4}));
}

// A user whose level changes gets his row again: like every new row it goes
// right below the VIP block, whatever his level, above the anchor (the
// room's owner) and the managers.
TEST_F(AudiencePanelTest, ARowMadeAgainGoesRightBelowTheVipBlock)
{
    // Their ids in the order of their roles: the first page shows them so
    // either way.
    constexpr qint64 kCarol = 2; // the anchor and owner
    constexpr qint64 kErin = 3;  // a manager
    constexpr qint64 kBob = 5;   // a visitor
    addUsers({{kCarol, 0, QStringLiteral("主播Carol"), 0, 6},
              {kErin, 0, QStringLiteral("Erin"), 0, 4},
              {kBob, 0, QStringLiteral("Bob"), 0, 0},
              {9, 1, QStringLiteral("vip"), 0, 0}});
    setLastPageSize(4);
    announcePage(0);
    ASSERT_EQ(rowIds(audienceList()), (Ids{9, kCarol, kErin, kBob}));

    struct Change
    {
        const char* name;
        qint64 user;
        int level;
        Ids rows;
    };
    const Change changes[] = {
        {"the manager becomes a member", kErin, 2, {9, kErin, kCarol, kBob}},
        {"the visitor becomes a member too", kBob, 2, {9, kBob, kErin, kCarol}},
        {"the member becomes a visitor again", kBob, 0, {9, kBob, kErin, kCarol}},
        {"the member becomes a manager", kErin, 5, {9, kErin, kBob, kCarol}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        SetChannelManagerNotify_s notice{};
        notice.channel_id = kChannelId;
        notice.uid = static_cast<quint64>(c.user);
        notice.channel_manage_level = static_cast<std::uint32_t>(c.level);
        notice.operator_uid = static_cast<quint64>(kCarol);
        manager().RecvMsg_NotifySetChannelManager(notice, 0, "");
        // The row is made again with the new level's vest.
        const auto vest = [&] {
            const int row = audienceList()->GetItemRowFromData(c.user);
            return row < 0 ? QString() : rowContents(rowAt(audienceList(), row)).at(2);
        };
        ASSERT_TRUE(qtWaitUntil([&] { return vest() == UserInfoItemWidget::GetVestIcon(c.level, 1); }))
            << vest().toStdString();
        EXPECT_EQ(rowIds(audienceList()), c.rows);
    }

    // A new talk state makes the visitor's row again, right below the VIPs.
    panel().ModifyUserStatusLamp(static_cast<int>(kBob), state_up_mic);
    EXPECT_EQ(rowIds(audienceList()), (Ids{9, kBob, kErin, kCarol}));
}

TEST_F(AudiencePanelTest, TalkStateChangesRebuildTheRow)
{
    addUsers({{3, 0}, {4, 0}, {6, 2}});
    setLastPageSize(3);
    announcePage(0);
    const std::size_t requests = callsOf("GetOnlineUserInfo").size();

    panel().ModifyUserStatusLamp(4, state_forbid_input);
    EXPECT_EQ(rowIds(audienceList()), (Ids{6, 4, 3})) << "the rebuilt row comes below the VIPs";
    EXPECT_EQ(rowContents(rowAt(audienceList(), 1)).front(),
              UserInfoItemWidget::GetTalkStateIcon(state_forbid_input));
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), requests) << "no further page";

    panel().ModifyUserStatusLamp(6, state_up_mic);
    EXPECT_EQ(rowIds(audienceList()), (Ids{6, 4, 3}));
    EXPECT_EQ(rowContents(rowAt(audienceList(), 0)).front(),
              UserInfoItemWidget::GetTalkStateIcon(state_up_mic));

    // A user the room no longer holds loses the row and gets none back.
    removeUser(3);
    panel().ModifyUserStatusLamp(3, state_up_mic);
    EXPECT_EQ(rowIds(audienceList()), (Ids{6, 4}));
}

TEST_F(AudiencePanelTest, ATalkStateChangeLeavesThePagingAlone)
{
    // A full page was shown and the next one asked for; a talk-state change
    // before it arrives must neither end the paging nor restart it.
    std::vector<UserSpec> page;
    for (int i = 0; i < 50; ++i) {
        page.push_back({100 + i, 0});
    }
    addUsers(page);
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_nOnlineUserPage = 1;
    }
    setLastPageSize(50);
    announcePage(0);
    const std::size_t requests = callsOf("GetOnlineUserInfo").size();

    panel().ModifyUserStatusLamp(120, state_forbid_input);
    EXPECT_EQ(audienceList()->count(), 50);
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), requests) << "no request of its own";
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        EXPECT_EQ(manager().m_nOnlineUserPage, 1) << "the next page keeps its number";
        EXPECT_EQ(manager().m_nOnlineUserChanged, 50);
    }

    // The page on its way arrives full: the paging goes on.
    std::vector<UserSpec> next;
    for (int i = 0; i < 50; ++i) {
        next.push_back({200 + i, 0});
    }
    addUsers(next);
    announcePage(1);
    EXPECT_EQ(callsOf("GetOnlineUserInfo").size(), requests + 1);
    EXPECT_EQ(audienceList()->count(), 100);
}

TEST_F(AudiencePanelTest, TenThousandUsersKeepTheirOrderWithWidgetsOnlyInView)
{
    // 200 pages of 50 users filed by the room's answers, three in ten with a
    // VIP level, as a busy room fills.
    constexpr int kUsers = 10000;
    constexpr int kPage = 50;
    window().show();
    for (int first = 0; first < kUsers; first += kPage) {
        std::vector<UserInfo_s> users(kPage);
        for (int i = 0; i < kPage; ++i) {
            const int n = first + i;
            users[i] = UserInfo_s{};
            users[i].uid = 1000000 + static_cast<std::uint64_t>(n);
            users[i].vip_level = n % 10 < 3 ? static_cast<std::uint32_t>(1 + n % 6) : 0;
            users[i].lumoid = 5000000 + static_cast<std::uint64_t>(n);
            roomtest::setText(users[i].calias, ("<b>u" + std::to_string(n) + "</b>").c_str());
            users[i].channel_id = kChannelId;
        }
        GetOnlineUserInfoResponse_s res{};
        res.channel_id = kChannelId;
        res.index = static_cast<std::uint64_t>(first / kPage);
        res.online_count = kUsers;
        res.user_count = kPage;
        res.users = users.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, 0, "ok"); });
    }
    ASSERT_TRUE(qtWaitUntil([&] { return audienceList()->count() == kUsers; }, 20000));

    // VIPs first by level, highest first, arrivals in order within a level;
    // then every ordinary user once. (How the ordinary users of several
    // parts interleave depends on how many parts one update finds.)
    const std::vector<qint64> ids = rowIds(audienceList());
    std::vector<qint64> vips;
    std::vector<qint64> ordinary;
    for (int level = 6; level >= 1; --level) {
        for (int n = 0; n < kUsers; ++n) {
            if (n % 10 < 3 && 1 + n % 6 == level) {
                vips.push_back(1000000 + n);
            }
        }
    }
    for (int n = 0; n < kUsers; ++n) {
        if (n % 10 >= 3) {
            ordinary.push_back(1000000 + n);
        }
    }
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kUsers));
    const std::vector<qint64> vipRows(ids.begin(), ids.begin() + static_cast<long>(vips.size()));
    EXPECT_TRUE(vipRows == vips);
    std::vector<qint64> ordinaryRows(ids.begin() + static_cast<long>(vips.size()), ids.end());
    std::sort(ordinaryRows.begin(), ordinaryRows.end());
    EXPECT_TRUE(ordinaryRows == ordinary);
    EXPECT_EQ(audienceList()->GetItemData(0, -2), 6);
    EXPECT_EQ(audienceList()->GetItemData(2999, -2), 1);
    EXPECT_EQ(audienceList()->GetItemData(3000, -2), 0);

    // Widgets only for the rows in view (and a few around them).
    auto* lazyList = qobject_cast<LumoLazyListWidget*>(audienceList());
    ASSERT_NE(lazyList, nullptr);
    lazyList->RealizeVisibleRows();
    int withWidgets = 0;
    for (int row = 0; row < audienceList()->count(); ++row) {
        withWidgets += audienceList()->itemWidget(audienceList()->item(row)) ? 1 : 0;
    }
    EXPECT_GT(withWidgets, 0);
    EXPECT_LT(withWidgets, 200);

    // A row far down made on demand shows its user, the name as plain text.
    UserInfoItemWidget* last = rowAt(audienceList(), kUsers - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetItemDate(), ids.back());
    EXPECT_EQ(rowContents(last).at(3),
              QStringLiteral("text:<b>u%1</b>").arg(ids.back() - 1000000));

    // Departures remove only their rows.
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(1000000 + 9999);
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(1000000 + 0);
    EXPECT_EQ(audienceList()->count(), kUsers - 2);
    EXPECT_EQ(audienceList()->GetItemRowFromData(1000000 + 9999), -1);
    EXPECT_EQ(rowIds(audienceList()).front(), vips.front());
}

TEST_F(AudiencePanelTest, ALightChangeRepaintsOnlyTheTalkPicture)
{
    addUsers({{3, 0, QStringLiteral("three"), 0, 0, state_null}});
    setLastPageSize(1);
    announcePage(0);
    QWidget* label = rowAt(audienceList(), 0)->GetLabel(0);
    EXPECT_EQ(label->size(), QSize(16, 16)); // the test picture of state 0

    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_userInfoMap[3].m_nTalkType = state_forbid_speed;
    }
    DataIntActGlobalSignal::instance()->ChangeUserInfo(3);
    EXPECT_EQ(rowAt(audienceList(), 0)->GetLabel(0), label) << "same row, same label";
    EXPECT_EQ(label->size(), QSize(14, 18));
    EXPECT_EQ(label->property(UserInfoItemWidget::kPictureProperty).toString(),
              UserInfoItemWidget::GetTalkStateIcon(state_forbid_speed));

    // Id 0, a user without a row, and a row whose user the room no longer
    // holds (the default record's state).
    DataIntActGlobalSignal::instance()->ChangeUserInfo(0);
    DataIntActGlobalSignal::instance()->ChangeUserInfo(99);
    EXPECT_EQ(label->size(), QSize(14, 18));
    removeUser(3);
    DataIntActGlobalSignal::instance()->ChangeUserInfo(3);
    EXPECT_EQ(label->size(), QSize(16, 16));
}

TEST_F(AudiencePanelTest, TheManagerListIsRebuiltWhole)
{
    panel();
    auto setManagers = [&](const std::vector<UserSpec>& specs) {
        QMutexLocker locker(&manager().m_managerMutex);
        manager().m_managerList.clear();
        for (const UserSpec& spec : specs) {
            manager().m_managerList.append(record(spec));
        }
    };
    setManagers({{8, 0, QStringLiteral("eight"), 0, 5}, {2, 0, QStringLiteral("two"), 0, 3}});
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
    ASSERT_EQ(managerList()->count(), 2);
    EXPECT_EQ(rowDates(managerList()), (Ids{8, 2}));
    EXPECT_EQ(rowContents(rowAt(managerList(), 0)),
              (std::vector<QString>{UserInfoItemWidget::GetTalkStateIcon(0),
                                    UserInfoItemWidget::GetVestIcon(5, 1),
                                    QStringLiteral("text:eight")}));
    EXPECT_EQ(rowAt(managerList(), 0)->GetListType(), 1);
    EXPECT_FALSE(managerList()->item(0)->data(LumoListWidget::dataRole(-1)).isValid());

    setManagers({{4, 0, QStringLiteral("four"), 0, 6}});
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
    EXPECT_EQ(rowDates(managerList()), (Ids{4}));
}

TEST_F(AudiencePanelTest, TheAdminButtonTogglesTheManagerList)
{
    panel();
    {
        QMutexLocker locker(&manager().m_managerMutex);
        manager().m_managerList.append(record({8, 0, QStringLiteral("m")}));
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
    QSignalSpy spy(&panel(), &SceneAudienceWidget::clickedAdminBut);
    auto* button = child<QPushButton>("m_adminBtn");
    EXPECT_TRUE(managerList()->isHidden());
    button->click();
    EXPECT_FALSE(managerList()->isHidden());
    button->click();
    EXPECT_TRUE(managerList()->isHidden());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), (QVariantList{1, true}));
    EXPECT_EQ(spy.at(1), (QVariantList{1, false}));
}

TEST_F(AudiencePanelTest, RowsFitTheListsAtTheRoomColumnsWidths)
{
    // The room window gives the panel 300 pixels, 270 at the least. A row's
    // widget is fixed wider than that (its pictures widen it; its right end
    // is empty): the lists still show no sideways scroll bar, and scrolling
    // to the own row does not shift the names out of sight.
    addUsers({{kOwnUserId, 0, QStringLiteral("小鹿乱撞"), 0, 4},
              {30001, 5, QStringLiteral("星河滚烫"), 0, 5}});
    setLastPageSize(2);
    announcePage(0);
    {
        QMutexLocker locker(&manager().m_managerMutex);
        manager().m_managerList = {record({30001, 5, QStringLiteral("星河滚烫"), 0, 5}),
                                   record({kOwnUserId, 0, QStringLiteral("小鹿乱撞"), 0, 4})};
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
    child<QPushButton>("m_adminBtn")->click();
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const int width : {300, 270}) {
        SCOPED_TRACE(width);
        for (QWidget* widget = &panel(); widget; widget = widget->parentWidget())
            widget->resize(width, 600);
        child<QPushButton>("m_actPosBtn")->click();
        for (LumoListWidget* list : {audienceList(), managerList()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            ASSERT_EQ(list->count(), 2);
            ASSERT_TRUE(list->isVisible());
            list->doItemsLayout();
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
            for (int row = 0; row < list->count(); ++row) {
                const QRect shown = list->visualItemRect(list->item(row));
                EXPECT_EQ(shown.left(), 0) << "row " << row;
                EXPECT_LE(shown.right(), list->viewport()->width() - 1) << "row " << row;
            }
        }
    }
}

namespace {

// The rows that show a background other than the list's own: the hovered
// row and the selected one.
std::vector<int> colouredRows(LumoListWidget* list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        const QBrush background = list->item(row)->background();
        if (background.style() != Qt::NoBrush && background.color().alpha() > 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

TEST_F(AudiencePanelTest, OnlyTheRowUnderThePointerIsHighlighted)
{
    // The pointer rests on a row while the room is maximised and restored
    // (the list grows and shrinks under it), then goes on to other rows, a
    // VIP row among them: only the row under it shows the hover colour, and
    // the one left behind shows the list's own ground again.
    addUsers({{1, 0, QStringLiteral("a")}, {2, 3, QStringLiteral("b")},
              {3, 0, QStringLiteral("c")}, {4, 0, QStringLiteral("d")}});
    setLastPageSize(4);
    announcePage(0);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    LumoListWidget* list = audienceList();
    ASSERT_EQ(list->count(), 4);
    const auto pointTo = [&](int row) {
        list->doItemsLayout();
        QCoreApplication::processEvents(); // the rows in view get their widgets
        const QRect shown = list->visualItemRect(list->item(row));
        QTest::mouseMove(window().windowHandle(),
                         list->viewport()->mapTo(&window(), shown.center()));
    };
    const auto resizeTo = [&](QSize size) {
        for (QWidget* widget = &panel(); widget; widget = widget->parentWidget())
            widget->resize(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    const int vipRow = list->GetItemRowFromData(2);
    const int first = vipRow == 0 ? 1 : 0;
    QTest::mouseMove(window().windowHandle(), QPoint(1, 1)); // the pointer comes in
    pointTo(first);
    EXPECT_EQ(colouredRows(list), std::vector<int>{first});
    resizeTo(QSize(400, 900));
    pointTo(first);
    resizeTo(QSize(400, 600));
    for (const int row : {vipRow, 3, 2, first}) {
        SCOPED_TRACE(row);
        pointTo(row);
        ASSERT_TRUE(rowAt(list, row)->underMouse());
        EXPECT_EQ(colouredRows(list), std::vector<int>{row});
    }
}

TEST_F(AudiencePanelTest, TheChannelHeaderFollowsItsChannelAndTheCount)
{
    auto* header = child<ChannelWidget>("m_chnWidget");
    auto* name = header->findChild<QLabel*>(QStringLiteral("m_chnNameLabel"));
    auto* count = header->findChild<QLabel*>(QStringLiteral("m_chnProNumLabel"));
    EXPECT_EQ(count->text(), QStringLiteral("(0)"));
    EXPECT_TRUE(name->text().isEmpty());
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_strChannelName = QStringLiteral("<b>房间</b>");
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(static_cast<int>(kChannelId) + 1);
    EXPECT_TRUE(header->GetChannelName().isEmpty()) << "another channel";
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(static_cast<int>(kChannelId));
    EXPECT_EQ(header->GetChannelName(), QStringLiteral("<b>房间</b>"));

    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_nOnlineUserCount = 1234;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_OnlineUserCount();
    window().show();
    ASSERT_TRUE(qtWaitUntil([&] { return count->text() == QStringLiteral("(1234)"); }));
    EXPECT_EQ(name->text(), QStringLiteral("<b>房间</b>"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText) << "the name is never read as markup";
}

TEST_F(AudiencePanelTest, ANarrowerHeaderShrinksTheNameLabel)
{
    auto* header = child<ChannelWidget>("m_chnWidget");
    auto* name = header->findChild<QLabel*>(QStringLiteral("m_chnNameLabel"));
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    header->repaint();
    const int minimum = name->minimumWidth();
    const int width = header->width();
    header->setFixedWidth(width - 30);
    ASSERT_TRUE(qtWaitUntil([&] { return header->width() == width - 30; }));
    header->repaint();
    EXPECT_EQ(name->minimumWidth(), minimum - 30);
}

TEST_F(AudiencePanelTest, LocatingAUserSelectsItsRow)
{
    std::vector<UserSpec> users;
    for (int i = 1; i <= 40; ++i) {
        users.push_back({i, 0});
    }
    users.push_back({kOwnUserId, 0});
    addUsers(users);
    setLastPageSize(41);
    announcePage(0);
    window().show();

    child<QPushButton>("m_actPosBtn")->click();
    const int ownRow = audienceList()->GetItemRowFromData(kOwnUserId);
    EXPECT_EQ(audienceList()->SelectedRow(), ownRow);

    // A user without a row changes no selection but still empties and
    // closes the search box.
    child<QPushButton>("m_searchBtn")->click();
    auto* edit = child<QLineEdit>("m_seaTextEdit");
    edit->setText(QStringLiteral("x"));
    removeUser(kOwnUserId);
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyExitChannel(kOwnUserId);
    panel().ActiveUserPos();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->isHidden());
}

TEST_F(AudiencePanelTest, RowsAskTheHostForTheUserCardAndReportTheEnteredRow)
{
    QSignalSpy shown(GlobalSignal::instance(), &GlobalSignal::sigShowUserCardInfo);
    QSignalSpy hidden(GlobalSignal::instance(), &GlobalSignal::sigHideUserCardInfo);
    addUsers({{3, 0}});
    setLastPageSize(1);
    announcePage(0);
    emit audienceList()->ShowUserInfoCard(3, true);
    emit audienceList()->ShowUserInfoCard(3, false);
    ASSERT_TRUE(qtWaitUntil([&] { return shown.count() == 1 && hidden.count() == 1; }));
    EXPECT_EQ(shown.at(0).at(0).toLongLong(), 3);
    EXPECT_TRUE(shown.at(0).at(2).toBool());

    emit audienceList()->ItemDataValue(3);
    EXPECT_EQ(manager().m_nSelEnterUserId, 3);

    // With the user menu open, entering a row shows no card over it.
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(qtWaitUntil([&] { return QApplication::activePopupWidget() == &menu; }));
    emit audienceList()->ShowUserInfoCard(3, true);
    EXPECT_EQ(shown.count(), 1);
    menu.hide();
}

TEST_F(AudiencePanelTest, RowsGetTheUserMenuGivenBeforeTheyAreMade)
{
    QMenu menu;
    addUsers({{3, 0}});
    setLastPageSize(1);
    announcePage(0);
    panel().SetUserRightClickMenu(&menu);
    addUsers({{4, 0}});
    announcePage(1);
    EXPECT_EQ(rowAt(audienceList(), audienceList()->GetItemRowFromData(3))->GetItemMenu(), nullptr);
    EXPECT_EQ(rowAt(audienceList(), audienceList()->GetItemRowFromData(4))->GetItemMenu(), &menu);
}

TEST_F(AudiencePanelTest, BackgroundColourAndStyleSheet)
{
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetBgColor(panel()), QColor(250, 250, 250, 255));
    panel().SetBgColor(QColor(1, 2, 3));
    panel().SetBgColor(QColor());
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetBgColor(panel()), QColor(1, 2, 3)) << "an invalid colour is ignored";

    EXPECT_TRUE(panel().styleSheet().contains(QStringLiteral("m_chnProNumLabel")))
        << "the built-in sheet is applied at construction";
    const QString before = panel().styleSheet();
    panel().SetStyleSheet(QStringLiteral("no/such/file.qss"));
    EXPECT_EQ(panel().styleSheet(), before);

    QTemporaryFile file(QDir::currentPath() + QStringLiteral("/XXXXXX.qss"));
    ASSERT_TRUE(file.open());
    file.write("QLabel#m_titleLabel{color:#123456;}");
    file.close();
    panel().SetStyleSheet(file.fileName());
    EXPECT_EQ(panel().styleSheet(), QStringLiteral("QLabel#m_titleLabel{color:#123456;}"));
    EXPECT_EQ(panel().GetHeadWidget()->styleSheet(), panel().styleSheet());
}

TEST_F(AudiencePanelTest, InitUiEmptiesThePanel)
{
    addUsers({{3, 0}, {4, 5}});
    setLastPageSize(2);
    announcePage(0);
    child<QPushButton>("m_adminBtn")->click();
    panel().InitUI();
    EXPECT_EQ(audienceList()->count(), 0);
    EXPECT_TRUE(managerList()->isHidden());
    EXPECT_TRUE(child<QLineEdit>("m_seaTextEdit")->isHidden());
    EXPECT_TRUE(SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel())->isHidden());
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel())->parentWidget(), &window())
        << "the popup lies under the third ancestor";
    EXPECT_EQ(panel().GetUserListWidget()->objectName(), QStringLiteral("m_scenListWidget"));
    EXPECT_EQ(panel().GetAdminListWidget(), managerList());
}

TEST_F(AudiencePanelTest, RowLinesNameTheUserAndTheCollectionSize)
{
    panel(); // listening before the page is filed, as in a room
    addUsers({{7, 2, QStringLiteral("a%3b"), 0, 4}, {8, 0, QStringLiteral("plain"), 0, 1}});
    setLastPageSize(2);
    announcePage(0);
    const QStringList lines = roomtest::messagesOf(logLines(QStringLiteral("UserInfo.txt")));
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.at(2),
              QStringLiteral("VIP用户更新ui:listCount = 1,SceneAudienceWidget::"
                             "UpdateUserInfo1：UserID = 7,UserName = a%3b,Vip=2,west=4\n"))
        << "each row line ends with its own line feed";
    EXPECT_EQ(lines.at(3),
              QStringLiteral("非vip用户更新ui：mapCount = 1,SceneAudienceWidget::"
                             "UpdateUserInfo6：UserID = 8,UserName = plain,Vip=0,west=1\n"));
}

TEST(AudiencePanelAlone, APanelWithoutAncestorsKeepsItsPopup)
{
    SceneAudienceWidget panel;
    ASSERT_NE(SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel), nullptr);
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel)->parentWidget(), &panel);
    panel.SearchUser("x"); // no room data: nothing found, nothing shown
    EXPECT_TRUE(SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel)->isHidden());
}

} // namespace
