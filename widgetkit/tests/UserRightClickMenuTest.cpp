// The user action menu: which entries it offers for each combination of own
// rights, own level and target (the room's real rights table answers the
// checks), and what each chosen entry emits and records.

#include "UserRightClickMenu.h"

#include "LumoItemListWidget.h"
#include "RoomTestSupport.h"
#include "ShowGlobalSignal.h"
#include "WidgetKitTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "UserRightClickMenuTestAccess.h"

#include <QAction>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using roomtest::RoomFixture;

namespace {

// Drives the user menu through the room's data: the tests write own level, rights and target into
// the room manager, call ShowRightMenu() with a user id, then read which actions are visible or
// trigger them. ShowRightMenu() takes the target's data and sets up the entries, so data changed
// afterwards needs another call before it shows. Choices leave the menu as signals of the
// ShowGlobalSignal hub, where spies catch them, and a level choice also leaves a pending request
// in the manager. Manager, hub and menu are shared within one test, so the looping tests set anew
// what their cases depend on.
constexpr qint64 kTarget = (Q_INT64_C(1) << 33) + 5; // needs all 64 bits

// Every right code the menu asks for.
const QList<int> kAllRights = {10005, 10006, 30000, 30001, 30002,
                               30003, 30004, 30005, 30011, 50000};

// The entries of the menu by their ids; "SetAuth" is the level submenu.
const char* const kEntries[] = {
    "action_PersonInfo",
    "action_SendPriChat",
    "action_AttentTA",
    "action_AddFriend",
    "SetAuth",
    "action_AddToMicOrder",
    "action_KeyWord",
    "action_DisTalk",
    "action_DisWord",
    "action_DisRecWord",
    "action_DisRecVol",
    "action_TickOutChn",
    "action_EncloBlkListList",
    "action_FreezeUser",
};

// Indexed by level, from 0 for action_Visitor up to 5 for action_ChnTotManager. The helpers turn a
// level into an action through this array, so its order is fixed; the submenu itself lists the
// levels the other way round.
const char* const kLevelIds[] = {"action_Visitor",       "action_Guest",
                                 "action_Member",        "action_SubchnManager",
                                 "action_AllChnManager", "action_ChnTotManager"};

// Order matters at both ends. The menu member is constructed before the constructor body asks for
// the hub, and the destructor body releases the hub before the menu and then the room fixture go
// away.
class UserRightClickMenuTest : public RoomFixture
{
protected:
    UserRightClickMenuTest() { ShowGlobalSignal::instance(); }
    ~UserRightClickMenuTest() override { ShowGlobalSignal::release(); }

    // Writes under the room record lock. Tests call it before ShowRightMenu(), which works the
    // entries out from this level.
    void setOwnLevel(int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = level;
    }

    // Replaces the whole row of that level instead of adding to it, and creates the row when it is
    // missing. An empty list therefore leaves a level that exists but holds no right.
    void grant(int level, const QList<int>& rights)
    {
        QMutexLocker locker(&manager().m_authorityMutex);
        manager().m_authorityMap[authority_grade_vest][level] = rights;
    }

    // Calling this again with the same id is how tests change the level, platform or nickname of a
    // target. With inMap false the user is in the online list without a map entry.
    void addUser(qint64 id, int level, const QString& nick, int platform = 1, bool inMap = true)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_nVestLevel = level;
        user.m_strNickName = nick;
        user.m_nPlatformType = platform;
        widgetkittest::storeOnlineUser(manager(), user, inMap);
    }

    // 1 closes private chat towards low-level targets: in the table below, levels 0 and 2 lose the
    // entry while level 3 keeps it.
    void setForbidVisitorPrivateChat(int value)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_channelSet.channelforbidvisitorprivatechat = value;
    }

    // Finds an action by the id in its data(), searching recursively so that the level actions
    // inside the submenu are found as well. The submenu is reached by its object name instead and
    // represented by its menuAction(). An unknown id gives nullptr and callers dereference the
    // result at once, so pass ids from kEntries or kLevelIds.
    QAction* entry(const QString& id) const
    {
        if (id == QLatin1String("SetAuth")) {
            return menu.findChild<QMenu*>(QStringLiteral("m_pSetAuthAction"))->menuAction();
        }
        for (QAction* action : menu.findChildren<QAction*>()) {
            if (action->data().toString() == id) {
                return action;
            }
        }
        return nullptr;
    }

    std::set<std::string> visibleEntries() const
    {
        std::set<std::string> result;
        for (const char* id : kEntries) {
            // This is the action's own flag, which can be read while the menu is not on screen.
            if (entry(QString::fromLatin1(id))->isVisible()) {
                result.insert(id);
            }
        }
        return result;
    }

    // The levels offered in the submenu (empty when the submenu is hidden).
    std::set<int> offeredLevels() const
    {
        std::set<int> result;
        // Hiding the submenu does not change the visible flags of the actions in it, so without
        // this exit levels that cannot be reached would count as offered.
        if (!entry(QStringLiteral("SetAuth"))->isVisible()) {
            return result;
        }
        for (int level = 0; level <= 5; ++level) {
            if (entry(QString::fromLatin1(kLevelIds[level]))->isVisible()) {
                result.insert(level);
            }
        }
        return result;
    }

    // Maps the marked action back to its level by comparing pointers; without a marked action the
    // result is -1.
    int checkedLevel() const
    {
        for (int level = 0; level <= 5; ++level) {
            if (UserRightClickMenuTestAccess::CheckedLevelAction(menu) == entry(QString::fromLatin1(kLevelIds[level]))) {
                return level;
            }
        }
        return -1;
    }

    // Kept for the whole test, so whatever one ShowRightMenu() leaves behind is still there at the
    // next call. The tests with two targets rely on that.
    UserRightClickMenu menu;
};

// ---- Which entries are offered ---------------------------------------------

struct VisibilityCase
{
    const char* name;
    int ownLevel;
    // Granted to ownLevel. An empty list here means the table gets no row at all, which differs
    // from a level with an empty row.
    QList<int> rights;
    int targetLevel;
    int platform;
    int forbidVisitorPrivateChat;
    // The complete set: an entry shown but not listed fails the case just as a missing one does.
    std::set<std::string> visible;
    std::set<int> levels; // offered in the submenu
    int checked;          // -1: none
};

// ShowRightMenu() leaves these visible in each case of the table below, even without a rights
// table.
const std::set<std::string> kAlwaysOffered = {"action_PersonInfo", "action_AddFriend",
                                              "action_DisRecWord", "action_DisRecVol"};

std::set<std::string> withAlways(std::set<std::string> extra)
{
    extra.insert(kAlwaysOffered.begin(), kAlwaysOffered.end());
    return extra;
}

TEST_F(UserRightClickMenuTest, OffersWhatTheOwnRightsAndLevelsAllow)
{
    // action_DisTalk does not belong here, since it stays hidden even for an owner with all
    // rights. The three listed need their own right and a target below the own level.
    const std::set<std::string> sanctions = {"action_DisWord", "action_TickOutChn",
                                             "action_EncloBlkListList"};
    auto plusSanctions = [&](std::set<std::string> s) {
        s.insert(sanctions.begin(), sanctions.end());
        return withAlways(s);
    };
    // Levels are offered only below the own one and up to 5: own level 5 offers 0, 1, 2 and 4, own
    // level 3 offers 0, 1 and 2. Level 3 is in none of the sets, not even for level 6 with all
    // rights. The submenu also needs right 30000 and a target below the own level, so 3 on 3 loses
    // it while 3 on 1 keeps it. action_AddToMicOrder needs right 30011 and appears for platforms 1
    // and 4 but not for 2, 3, 5 and 6.
    const std::vector<VisibilityCase> cases = {
        {"no rights table: only the unchecked entries", 6, {}, 0, 1, 0, kAlwaysOffered, {}, -1},
        {"owner over a member: all but the reset-hidden",
         6,
         kAllRights,
         2,
         1,
         0,
         plusSanctions({"action_SendPriChat", "SetAuth", "action_AddToMicOrder"}),
         {0, 1, 2, 4, 5},
         2},
        {"owner over the owner: no sanctions, no levels",
         6,
         kAllRights,
         6,
         1,
         0,
         withAlways({"action_SendPriChat", "action_AddToMicOrder"}),
         {},
         -1},
        {"equal levels: no sanctions, no levels",
         4,
         kAllRights,
         4,
         1,
         0,
         withAlways({"action_SendPriChat", "action_AddToMicOrder"}),
         {},
         -1},
        {"level 3 with right 30000 only, guest-level target",
         3,
         {30000},
         1,
         1,
         0,
         withAlways({"SetAuth"}),
         {0, 1, 2},
         1},
        {"level 3 on a level-3 target loses the submenu",
         3,
         {30000},
         3,
         1,
         0,
         kAlwaysOffered,
         {},
         -1},
        {"level 5 offers up to MA",
         5,
         kAllRights,
         4,
         1,
         0,
         plusSanctions({"action_SendPriChat", "SetAuth", "action_AddToMicOrder"}),
         {0, 1, 2, 4},
         4},
        {"a government inspector may set up to VP",
         7,
         kAllRights,
         5,
         1,
         0,
         plusSanctions({"action_SendPriChat", "SetAuth", "action_AddToMicOrder"}),
         {0, 1, 2, 4, 5},
         5},
        {"a guest with every right has no levels and no sanctions",
         0,
         kAllRights,
         0,
         1,
         0,
         withAlways({"action_SendPriChat", "action_AddToMicOrder"}),
         {},
         -1},
        {"sanctions need their own rights",
         6,
         {30002, 30003},
         1,
         1,
         0,
         withAlways({"action_DisWord"}),
         {},
         -1},
        {"Android is not put on the queue", 6, {30011}, 1, 2, 0, kAlwaysOffered, {}, -1},
        {"iOS is not put on the queue", 6, {30011}, 1, 3, 0, kAlwaysOffered, {}, -1},
        {"iPad is not put on the queue", 6, {30011}, 1, 5, 0, kAlwaysOffered, {}, -1},
        {"an Android pad is not put on the queue", 6, {30011}, 1, 6, 0, kAlwaysOffered, {}, -1},
        {"a desktop client is", 6, {30011}, 1, 4, 0, withAlways({"action_AddToMicOrder"}), {}, -1},
        {"visitors may not chat privately: level 2 target",
         6,
         {10005},
         2,
         1,
         1,
         kAlwaysOffered,
         {},
         -1},
        {"visitors may not chat privately: level 0 target",
         6,
         {10005},
         0,
         1,
         1,
         kAlwaysOffered,
         {},
         -1},
        {"visitors may not chat privately: a manager still may be",
         6,
         {10005},
         3,
         1,
         1,
         withAlways({"action_SendPriChat"}),
         {},
         -1},
        {"key talk and freeze stay hidden even with their rights",
         6,
         {30001, 50000},
         1,
         1,
         0,
         kAlwaysOffered,
         {},
         -1},
    };
    // The own levels used in the table. Those other than the case's get an empty row, so a check
    // that looked up the wrong level would find no rights there.
    const int ownLevels[] = {0, 3, 4, 5, 6, 7};
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Drops the rows of the previous case. The block ends before grant(), which locks the
            // same mutex.
            QMutexLocker locker(&manager().m_authorityMutex);
            manager().m_authorityMap.clear();
        }
        // Without rights the table stays entirely empty, so the first case covers a room whose
        // rights have not been filled in.
        if (!c.rights.isEmpty()) {
            grant(c.ownLevel, c.rights);
            // Rights of other levels must not leak into the check.
            for (int level : ownLevels) {
                if (level != c.ownLevel) {
                    grant(level, {});
                }
            }
        }
        setOwnLevel(c.ownLevel);
        setForbidVisitorPrivateChat(c.forbidVisitorPrivateChat);
        // The id is the same in each case, so the stored level and platform are replaced and the
        // menu must pick up the new ones.
        addUser(kTarget, c.targetLevel, QStringLiteral("target"), c.platform);
        // Has to come after all the setup, because visibility, offered levels and the mark are
        // worked out in this call.
        menu.ShowRightMenu(kTarget);
        EXPECT_EQ(visibleEntries(), c.visible);
        EXPECT_EQ(offeredLevels(), c.levels);
        EXPECT_EQ(checkedLevel(), c.checked);
    }
}

TEST_F(UserRightClickMenuTest, ATargetFoundOnlyInTheListIsTakenFromThere)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    // The last argument keeps the user out of the map, so a lookup there finds nothing and the
    // menu has to go on to the list.
    addUser(kTarget, 2, QStringLiteral("listed"), 1, false);
    menu.ShowRightMenu(kTarget);
    EXPECT_TRUE(UserRightClickMenuTestAccess::TargetInRoom(menu));
    EXPECT_EQ(UserRightClickMenuTestAccess::TargetManageLevel(menu), 2);
    EXPECT_EQ(UserRightClickMenuTestAccess::TargetName(menu), QStringLiteral("listed"));
    EXPECT_EQ(checkedLevel(), 2);
}

TEST_F(UserRightClickMenuTest, AUserWhoLeftIsNotTakenForThePreviousTarget)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    addUser(kTarget, 2, QStringLiteral("first"));
    menu.ShowRightMenu(kTarget);
    ASSERT_EQ(UserRightClickMenuTestAccess::TargetName(menu), QStringLiteral("first"));

    // 777 is not in the room. The id is taken over, but name and level must fall back to empty and
    // 0 instead of keeping those of the first target. Level 0 is also a real visitor's level, so
    // TargetInRoom() is what tells the two apart.
    menu.ShowRightMenu(777);
    EXPECT_FALSE(UserRightClickMenuTestAccess::TargetInRoom(menu));
    EXPECT_EQ(menu.TargetUserId(), 777);
    EXPECT_EQ(UserRightClickMenuTestAccess::TargetName(menu), QString());
    EXPECT_EQ(UserRightClickMenuTestAccess::TargetManageLevel(menu), 0);
    EXPECT_EQ(offeredLevels(), std::set<int>{});
}

TEST_F(UserRightClickMenuTest, AUserWhoLeftIsOfferedNoBanKickOrBlackList)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    // The rights are complete and the own level is 6, so the absence of the user is the one reason
    // left for refusing the sanctions.
    menu.ShowRightMenu(777);
    ASSERT_FALSE(UserRightClickMenuTestAccess::TargetInRoom(menu));
    const std::set<std::string> visible = visibleEntries();
    ShowGlobalSignal* hub = ShowGlobalSignal::instance();
    QSignalSpy talk(hub, &ShowGlobalSignal::single_menu_DisTalkClick);
    QSignalSpy text(hub, &ShowGlobalSignal::single_menu_DisWordClick);
    QSignalSpy kick(hub, &ShowGlobalSignal::single_menu_TickOutChnClick);
    QSignalSpy black(hub, &ShowGlobalSignal::single_menu_EncloBlkListListClick);
    // trigger() works on hidden actions too, so hiding an entry would not by itself stop its
    // signal; the handling of the choice has to refuse as well.
    for (const char* id :
         {"action_DisTalk", "action_DisWord", "action_TickOutChn", "action_EncloBlkListList"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(visible.count(id), 0u);
        // Not even a stale trigger carries the sanction out.
        entry(QString::fromLatin1(id))->trigger();
    }
    EXPECT_EQ(talk.count() + text.count() + kick.count() + black.count(), 0);

    // The same user back in the room gets them again.
    addUser(777, 2, QStringLiteral("back"));
    menu.ShowRightMenu(777);
    const std::set<std::string> again = visibleEntries();
    // action_DisTalk is left out here because it stays hidden for a user in the room as well.
    for (const char* id : {"action_DisWord", "action_TickOutChn", "action_EncloBlkListList"}) {
        EXPECT_EQ(again.count(id), 1u) << id;
    }
    entry(QStringLiteral("action_TickOutChn"))->trigger();
    ASSERT_EQ(kick.count(), 1);
    // Argument 1 of the kick signal is the nickname, which shows that the menu took the new record
    // and not the empty name of the earlier call.
    EXPECT_EQ(kick.at(0).at(1).toString(), QStringLiteral("back"));
}

TEST_F(UserRightClickMenuTest, TheOwnUserGetsNoMenu)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    // Preparing the menu for the own id makes the following popup() show nothing, so the code that
    // opens it need not compare ids itself.
    menu.ShowRightMenu(kOwnUserId);
    // popup() returns at once, unlike exec(), so visibility can be checked right after it.
    menu.popup(QPoint(10, 10));
    EXPECT_FALSE(menu.isVisible());

    addUser(kTarget, 1, QStringLiteral("other"));
    // The refusal must not stick: the same menu opens for the next target.
    menu.ShowRightMenu(kTarget);
    menu.popup(QPoint(10, 10));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(UserRightClickMenuTest, TheRejectTextEntryNeedsItsRightWhenAsked)
{
    setOwnLevel(2);
    addUser(kTarget, 0, QStringLiteral("t"));
    // Leaves action_DisRecWord visible, as in the visibility table; SetDisRecWordMess() is the
    // step that then applies right 10006.
    menu.ShowRightMenu(kTarget);
    menu.SetDisRecWordMess();
    EXPECT_FALSE(entry(QStringLiteral("action_DisRecWord"))->isVisible());
    // The entry is hidden at this point. Opening the menu and asking again after the grant must
    // bring it back.
    grant(2, {10006});
    menu.ShowRightMenu(kTarget);
    menu.SetDisRecWordMess();
    EXPECT_TRUE(entry(QStringLiteral("action_DisRecWord"))->isVisible());
}

TEST_F(UserRightClickMenuTest, SetVestUIMarksOneLevelAndNoneForOwnerLevels)
{
    // Called without ShowRightMenu(), so the mark depends on the argument alone. Level 3 can carry
    // it although the visibility table does not offer that level for choosing.
    menu.SetVestUI(3);
    EXPECT_EQ(checkedLevel(), 3);
    // Level 6 has no entry in the submenu. The mark from the call before must go, and since a mark
    // is an icon, the icons of all six levels have to be null.
    menu.SetVestUI(6);
    EXPECT_EQ(checkedLevel(), -1);
    for (const char* id : kLevelIds) {
        EXPECT_TRUE(entry(QString::fromLatin1(id))->icon().isNull()) << id;
    }
}

TEST_F(UserRightClickMenuTest, LevelNamesAreTheSubmenusTexts)
{
    const QString names[] = {QStringLiteral("游客"),
                             QStringLiteral("嘉宾（VIP)"),
                             QStringLiteral("会员（R)"),
                             QStringLiteral("子频道管理员（CA）"),
                             QStringLiteral("全频道总管理（MA）"),
                             QStringLiteral("频道总管理（VP）")};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(menu.LevelName(level), names[level]) << level;
    }
    // 6 and 7 occur as own levels in these tests but have no submenu text. They give an empty
    // string, as do -1 and 8, so a caller can pass such levels unchecked.
    for (const int level : {-1, 6, 7, 8}) {
        EXPECT_TRUE(menu.LevelName(level).isEmpty()) << level;
    }
}

// ---- What a chosen entry emits ---------------------------------------------

TEST_F(UserRightClickMenuTest, SimpleEntriesEmitTheirSignalWithTheTarget)
{
    struct Case
    {
        const char* id;
        const char* signal;
        QVariantList args;
    };
    const QVariantList target = {kTarget};
    // The signals of action_AddToMicOrder and action_EncloBlkListList take an unsigned id, the
    // others with an id a signed one; the value is 8589934597 in both.
    const QVariantList unsignedTarget = {quint64(kTarget)};
    // action_AttentTA, action_KeyWord and action_FreezeUser are not visible for this target, yet
    // triggering them still emits. Their signals carry no argument, so the receiver learns nothing
    // about the target from them.
    const Case cases[] = {
        {"action_PersonInfo", "single_menu_PersonInfoClick(qlonglong)", target},
        {"action_SendPriChat", "single_menu_SendPriChatBroClick(qlonglong)", target},
        {"action_AttentTA", "single_menu_AttentTAClick()", {}},
        {"action_AddFriend", "single_menu_AddFriendClick(qlonglong)", target},
        {"action_AddToMicOrder", "single_menu_AddToMicOrderClick(qulonglong)", unsignedTarget},
        {"action_KeyWord", "single_menu_KeyWordClick()", {}},
        {"action_TickOutChn",
         "single_menu_TickOutChnClick(qlonglong,QString)",
         {kTarget, QStringLiteral("昵称")}},
        {"action_EncloBlkListList", "single_menu_EncloBlkListListClick(qulonglong)",
         unsignedTarget},
        {"action_FreezeUser", "single_menu_FreezeUserClick()", {}},
    };
    setOwnLevel(6);
    grant(6, kAllRights);
    // The kick and black list entries send nothing for a user who is not in the room, so the
    // target has to be stored before the menu opens.
    addUser(kTarget, 1, QStringLiteral("昵称"));
    menu.ShowRightMenu(kTarget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The leading 2 is the code that SIGNAL() puts before a signature; QSignalSpy needs it
        // when it is given a string.
        QSignalSpy spy(ShowGlobalSignal::instance(), QByteArray("2") + c.signal);
        entry(QString::fromLatin1(c.id))->trigger();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0), c.args);
    }
}

TEST_F(UserRightClickMenuTest, TheKickCarriesTheNicknameOfWhenTheMenuWasOpened)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    addUser(kTarget, 1, QStringLiteral("before"));
    menu.ShowRightMenu(kTarget);
    // Changes the room's record while the menu keeps the name it took in ShowRightMenu(). The kick
    // carries the older name, since the menu is not opened again before the click.
    addUser(kTarget, 1, QStringLiteral("after")); // renamed meanwhile
    QSignalSpy kick(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_TickOutChnClick);
    entry(QStringLiteral("action_TickOutChn"))->trigger();
    ASSERT_EQ(kick.count(), 1);
    EXPECT_EQ(kick.at(0).at(1).toString(), QStringLiteral("before"));
}

TEST_F(UserRightClickMenuTest, BanEntriesFollowTheRoomListsAndAskForTheOtherState)
{
    struct Case
    {
        const char* name;
        bool talkListed;
        bool textListed;
        QString talkText; // after ShowRightMenu
        QString textText;
        // 1 asks for the ban and 0 for lifting it. The value is the opposite of the listed state,
        // so a listed user gives 0.
        qint64 talkOperation; // what a click asks for
        qint64 textOperation;
        // The text flips at the click itself; it does not wait for the room's list to change.
        QString talkTextAfterClick;
        QString textTextAfterClick;
    };
    // In the third row talking is not listed and typing is, so the clicks ask for 1 and 0 and the
    // two texts flip in opposite directions. That row catches a mix-up of the two lists, which the
    // first two cannot.
    const Case cases[] = {
        {"not listed: forbid", false, false, QStringLiteral("禁止说话"), QStringLiteral("禁止打字"),
         1, 1, QStringLiteral("允许说话"), QStringLiteral("允许打字")},
        {"listed: allow again", true, true, QStringLiteral("允许说话"), QStringLiteral("允许打字"),
         0, 0, QStringLiteral("禁止说话"), QStringLiteral("禁止打字")},
        {"only typing listed", false, true, QStringLiteral("禁止说话"), QStringLiteral("允许打字"),
         1, 0, QStringLiteral("允许说话"), QStringLiteral("禁止打字")},
    };
    setOwnLevel(6);
    grant(6, kAllRights);
    addUser(kTarget, 1, QStringLiteral("t"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Both lists are emptied first, because the rows share one manager and an id left from
            // the row before would count as listed. The lock is released before ShowRightMenu(),
            // which works from the same lists.
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_limitTalkUserList.clear();
            manager().m_limitTextUserList.clear();
            if (c.talkListed) {
                manager().m_limitTalkUserList.append(kTarget);
            }
            if (c.textListed) {
                manager().m_limitTextUserList.append(kTarget);
            }
        }
        menu.ShowRightMenu(kTarget);
        // Hidden in the menu, but its text and its signal have to follow the list all the same.
        QAction* talk = entry(QStringLiteral("action_DisTalk"));
        QAction* text = entry(QStringLiteral("action_DisWord"));
        EXPECT_EQ(talk->text(), c.talkText);
        EXPECT_EQ(text->text(), c.textText);

        QSignalSpy talkSpy(ShowGlobalSignal::instance(),
                           &ShowGlobalSignal::single_menu_DisTalkClick);
        QSignalSpy textSpy(ShowGlobalSignal::instance(),
                           &ShowGlobalSignal::single_menu_DisWordClick);
        talk->trigger();
        text->trigger();
        ASSERT_EQ(talkSpy.count(), 1);
        ASSERT_EQ(textSpy.count(), 1);
        // The second argument is the kind of ban: 1 for talking, 2 for typing.
        EXPECT_EQ(talkSpy.at(0), (QVariantList{kTarget, qlonglong(1), c.talkOperation}));
        EXPECT_EQ(textSpy.at(0), (QVariantList{kTarget, qlonglong(2), c.textOperation}));
        EXPECT_EQ(talk->text(), c.talkTextAfterClick);
        EXPECT_EQ(text->text(), c.textTextAfterClick);
        // The flag stays with the room's list until the menu is opened again.
        talk->trigger();
        ASSERT_EQ(talkSpy.count(), 2);
        // In the first row the text already offers to allow talking after one click, yet the
        // second click asks for 1 again. The request does not follow the text.
        EXPECT_EQ(talkSpy.at(1).at(2).toLongLong(), c.talkOperation);
    }
}

TEST_F(UserRightClickMenuTest, RejectTogglesBelongToTheMenuAcrossTargets)
{
    // No rights and no own level are set up, because the reject entries work without them.
    addUser(kTarget, 1, QStringLiteral("a"));
    addUser(kTarget + 1, 1, QStringLiteral("b"));
    QSignalSpy words(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_DisRecWordClick);
    QSignalSpy voice(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_DisRecVolClick);
    QAction* word = entry(QStringLiteral("action_DisRecWord"));
    QAction* vol = entry(QStringLiteral("action_DisRecVol"));

    menu.ShowRightMenu(kTarget);
    word->trigger();
    EXPECT_EQ(word->text(), QStringLiteral("接收此人文字消息"));
    // The toggle is a state of the menu, not of the user, so opening it for someone else keeps the
    // text.
    menu.ShowRightMenu(kTarget + 1);
    EXPECT_EQ(word->text(), QStringLiteral("接收此人文字消息"));
    word->trigger();
    EXPECT_EQ(word->text(), QStringLiteral("拒收此人文字消息"));
    // The two toggles are independent: the voice entry still starts at reject after two clicks on
    // the text entry.
    vol->trigger();
    EXPECT_EQ(vol->text(), QStringLiteral("接收此人声音"));
    vol->trigger();
    EXPECT_EQ(vol->text(), QStringLiteral("拒收此人声音"));

    ASSERT_EQ(words.count(), 2);
    EXPECT_EQ(words.at(0), (QVariantList{kTarget, true}));
    // The id is the target at click time while the flag comes from the shared toggle, so the
    // second user is sent false without having been rejected before.
    EXPECT_EQ(words.at(1), (QVariantList{kTarget + 1, false}));
    ASSERT_EQ(voice.count(), 2);
    EXPECT_EQ(voice.at(0), (QVariantList{kTarget + 1, true}));
    EXPECT_EQ(voice.at(1), (QVariantList{kTarget + 1, false}));
}

TEST_F(UserRightClickMenuTest, ALevelChoiceRecordsThePendingChangeBeforeItsSignal)
{
    struct Case
    {
        const char* id;
        const char* signal;
        int level;
    };
    // The level actions in falling order, each with its own signal. They are triggered directly,
    // so level 3 is covered too although the visibility table does not offer it.
    const Case cases[] = {
        {"action_ChnTotManager", "single_menu_ChnTotManagerClick(qlonglong)", 5},
        {"action_AllChnManager", "single_menu_AllChnManagerClick(qlonglong)", 4},
        {"action_SubchnManager", "single_menu_SubchnManagerClick(qlonglong)", 3},
        {"action_Member", "single_menu_MemberClick(qlonglong)", 2},
        {"action_Guest", "single_menu_GuestClick(qlonglong)", 1},
        {"action_Visitor", "single_menu_VisitorClick(qlonglong)", 0},
    };
    setOwnLevel(7);
    grant(7, kAllRights);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // The own nickname goes into the pending request as the operator's name.
        manager().m_curUserInfo.m_strNickName = QStringLiteral("巡查");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The target stands one level away from the chosen one.
        const int targetLevel = c.level == 5 ? 4 : c.level + 1;
        // Choosing the level the user already has sends nothing, so old and new must differ:
        // choosing 2 uses a target at 3, and choosing 5 uses one at 4 because 6 is beyond the
        // submenu.
        addUser(kTarget, targetLevel, QStringLiteral("目标"));
        menu.ShowRightMenu(kTarget);

        // Filled from inside the signal handlers. A look at the manager after trigger() could not
        // tell whether the request was recorded before or after the emission.
        ManageUserRequestInfo seen;
        // Context of the lambdas below. It dies at the end of the pass and takes the connections
        // with it, before seen, which they capture by reference and which is declared earlier.
        QObject context;
        QSignalSpy spy(ShowGlobalSignal::instance(), QByteArray("2") + c.signal);
        // The same copy is hooked to all six level signals, so seen is filled whichever of them
        // fires; the spy decides whether it was the right one.
        QObject::connect(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_VisitorClick,
                         &context, [&] { seen = manager().m_manageUserRequest; });
        QObject::connect(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_MemberClick,
                         &context, [&] { seen = manager().m_manageUserRequest; });
        QObject::connect(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_GuestClick,
                         &context, [&] { seen = manager().m_manageUserRequest; });
        QObject::connect(ShowGlobalSignal::instance(),
                         &ShowGlobalSignal::single_menu_SubchnManagerClick, &context,
                         [&] { seen = manager().m_manageUserRequest; });
        QObject::connect(ShowGlobalSignal::instance(),
                         &ShowGlobalSignal::single_menu_AllChnManagerClick, &context,
                         [&] { seen = manager().m_manageUserRequest; });
        QObject::connect(ShowGlobalSignal::instance(),
                         &ShowGlobalSignal::single_menu_ChnTotManagerClick, &context,
                         [&] { seen = manager().m_manageUserRequest; });

        // Chosen in the submenu: the parent menu carries it out.
        entry(QString::fromLatin1(c.id))->trigger();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0), QVariantList{kTarget});
        EXPECT_EQ(seen.m_nUserId, kTarget);
        // The old level is that of the target and the new one that of the chosen entry: for
        // action_Member these are 3 and 2.
        EXPECT_EQ(seen.m_nOldLevel, targetLevel);
        EXPECT_EQ(seen.m_nNewLevel, c.level);
        EXPECT_EQ(seen.m_strOperatorName, QStringLiteral("巡查"));
        EXPECT_EQ(seen.m_strUserName, QStringLiteral("目标"));
    }
}

TEST_F(UserRightClickMenuTest, ChoosingTheCurrentLevelSendsNothingAndKeepsThePendingChange)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    addUser(kTarget, 2, QStringLiteral("member"));
    menu.ShowRightMenu(kTarget);
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // Values that a choice in this test would not write, since the target is kTarget and the
        // chosen level is 2. They are planted after ShowRightMenu(), so finding them unchanged
        // shows that the trigger left the request alone.
        manager().m_manageUserRequest.m_nUserId = 99;
        manager().m_manageUserRequest.m_nNewLevel = 4;
    }
    QSignalSpy member(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_menu_MemberClick);
    entry(QStringLiteral("action_Member"))->trigger();
    EXPECT_EQ(member.count(), 0);
    EXPECT_EQ(manager().m_manageUserRequest.m_nUserId, 99);
    EXPECT_EQ(manager().m_manageUserRequest.m_nNewLevel, 4);
}

TEST_F(UserRightClickMenuTest, EntriesAreInTheirOrderWithTheirTexts)
{
    // actions() also returns hidden entries, so the list is complete. The menu has not been opened
    // for a target yet, so the ban and reject entries show their initial texts.
    const QStringList expected = {
        QStringLiteral("个人信息"),     QStringLiteral("发送私聊"),
        QStringLiteral("关注TA"),       QStringLiteral("加为好友"),
        QStringLiteral("设置权限"),     QStringLiteral("添加到麦序"),
        QStringLiteral("设为按键说话"), QStringLiteral("禁止说话"),
        QStringLiteral("禁止打字"),     QStringLiteral("拒收此人文字消息"),
        QStringLiteral("拒收此人声音"), QStringLiteral("踢出频道"),
        QStringLiteral("封入黑名单"),   QStringLiteral("冻结用户"),
    };
    QStringList texts;
    for (QAction* action : menu.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, expected);
    const QStringList levels = {
        QStringLiteral("频道总管理（VP）"),   QStringLiteral("全频道总管理（MA）"),
        QStringLiteral("子频道管理员（CA）"), QStringLiteral("会员（R)"),
        QStringLiteral("嘉宾（VIP)"),         QStringLiteral("游客")};
    QStringList levelTexts;
    // The parent's actions() does not go into the submenu, so its levels are read separately here,
    // highest first.
    for (QAction* action : menu.findChild<QMenu*>(QStringLiteral("m_pSetAuthAction"))->actions()) {
        levelTexts << action->text();
    }
    EXPECT_EQ(levelTexts, levels);
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
}

// In the room window the menu wears the window's menu rule, which gives its
// entries room on the left only: the longest entry still ends clear of the
// menu's right border.
TEST_F(UserRightClickMenuTest, TheLongestEntryEndsClearOfTheRightBorder)
{
    // Used both in the style rule and in the sum below; the two have to agree or the measured room
    // is wrong.
    constexpr int kLeftPadding = 30;
    QWidget window;
    window.setStyleSheet(QStringLiteral("QMenu::item{padding-left:%1px;height:25px;}")
                             .arg(kLeftPadding));
    // A second menu with the window as parent, because style sheets pass from a widget to its
    // children and the fixture's menu has no parent.
    UserRightClickMenu inWindow(&window);
    window.show();
    // The menu has to be laid out before its actions can be measured, so it is opened first. No
    // target is set, which leaves the entries as a newly built menu has them.
    inWindow.popup(QPoint(10, 10));
    QAction* longest = nullptr;
    int longestWidth = 0;
    for (QAction* action : inWindow.actions()) {
        const int width = inWindow.fontMetrics().horizontalAdvance(action->text());
        // Hidden entries take no space and are skipped. With equal widths the first one stays.
        if (action->isVisible() && width > longestWidth) {
            longest = action;
            longestWidth = width;
        }
    }
    ASSERT_NE(longest, nullptr);
    // Guards the premise: if another entry became the widest, the measurement below would be about
    // a different text.
    EXPECT_EQ(longest->text(), QStringLiteral("拒收此人文字消息"));
    const QRect item = inWindow.actionGeometry(longest);
    // QRect::right() is left plus width minus 1. An item at left 0 that is 200 wide, with a text
    // of 120, gives 199 - 150 = 49 free pixels.
    const int room = item.right() - (item.left() + kLeftPadding + longestWidth);
    EXPECT_GE(room, 16) << "item " << item.width() << ", text " << longestWidth;
    // The last pixel column inside the menu is width() - 1, and the item must not reach past it.
    EXPECT_LE(item.right(), inWindow.width() - 1);
    inWindow.hide();
}

TEST_F(UserRightClickMenuTest, AnAudienceRowPreparesTheMenuForItsUserOnARightClick)
{
    setOwnLevel(6);
    grant(6, kAllRights);
    addUser(kTarget, 2, QStringLiteral("row user"));
    LumoItemListWidget row;
    row.resize(100, 20);
    row.SetItemDate(kTarget);
    row.SetItemMenu(&menu);
    row.show();
    // The test does not call ShowRightMenu(); the row has to prepare the menu itself when it gets
    // the click. mouseClick() delivers its events synchronously, so the menu can be read right
    // after.
    QTest::mouseClick(&row, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(menu.TargetUserId(), kTarget);
    EXPECT_EQ(UserRightClickMenuTestAccess::TargetName(menu), QStringLiteral("row user"));
    EXPECT_EQ(checkedLevel(), 2);
    menu.hide();
}

TEST_F(UserRightClickMenuTest, RightsComeFromTheRoomServersRightsDocument)
{
    // Each manage level holds its own codes and those of the levels below.
    const QByteArray document = R"({"AllVest":{"Vest":[
        {"functionlist":"[\"10005\"]"}, {"functionlist":"[]"}, {"functionlist":"[]"},
        {"functionlist":"[\"30000\",\"30003\"]"}, {"functionlist":"[\"30004\"]"},
        {"functionlist":"[]"}, {"functionlist":"[\"30005\"]"}]}})";
    // Feeds a text through the manager's notification handler instead of writing the table
    // directly as grant() does. The notice holds a bare pointer into text, which stays valid for
    // the duration of the call, even for the temporary made from a literal.
    auto deliverDocument = [&](const QByteArray& text) {
        SetControlGlobalNotify_s notice{};
        notice.json = text.constData();
        notice.json_length = static_cast<std::uint32_t>(text.size());
        manager().RecvMsg_NotifySetControlGlobal(notice, 0, "");
    };
    // functionlist is a string that itself holds a JSON array of codes, so it needs a second
    // parse. The position in Vest is the level: index 3 brings 30000 and 30003.
    deliverDocument(document);
    setOwnLevel(4);
    addUser(kTarget, 1, QStringLiteral("guest"));
    menu.ShowRightMenu(kTarget);
    // Level 4 collects 10005 from level 0, 30000 and 30003 from level 3 and its own 30004. 30005
    // belongs to level 6, so the black list entry is missing, and without 30011 so is the queue
    // entry.
    EXPECT_EQ(visibleEntries(),
              withAlways({"action_SendPriChat", "SetAuth", "action_DisWord", "action_TickOutChn"}));
    EXPECT_EQ(offeredLevels(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(checkedLevel(), 1);

    // A document that does not parse leaves no rights at all.
    deliverDocument("{not json");
    // Level and target are as before, so the entries disappear for one reason: the failed document
    // also removed the rights of the good one. The menu has to be opened again to show it.
    menu.ShowRightMenu(kTarget);
    EXPECT_EQ(visibleEntries(), kAlwaysOffered);
}

} // namespace
