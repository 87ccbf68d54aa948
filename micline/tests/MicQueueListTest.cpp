// The queue list: loading the server's queue, users taking and leaving the
// microphone, the moves and removals of the managers' commands and the
// answers to the own ones, the microphone time and its tick.

#include "MicTestSupport.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace mictest;

namespace {

using Ids = std::vector<quint64>;

class MacListWidgetTest : public MicFixture
{
protected:
    // The list reports button changes through a plain function pointer, so a static recorder takes
    // the place of the panel.
    MacListWidgetTest() { m_list.SetButtonStateFun(&MicFixture::recordButtonState); }

    // Sets the server's queue and state, then loads them. first is the user the server has on
    // microphone 1, link the linked user and remain the seconds left. Rows already present stay,
    // so a second load does not start afresh.
    void load(std::initializer_list<quint64> ids, quint64 first = 0, quint64 link = 0,
              quint64 remain = 0)
    {
        setQueueIds(ids);
        setMicState(2, first, link, false, false, remain);
        m_list.MicListControl();
    }
    // Reads the numbers as displayed, to show that rows are renumbered and not just reordered.
    std::vector<QString> positions()
    {
        std::vector<QString> texts;
        for (int row = 0; row < m_list.count(); ++row) {
            texts.push_back(textOf(m_list.CellAt(row)->LabelAt(1)));
        }
        return texts;
    }

    MacListWidget m_list;
};

TEST_F(MacListWidgetTest, LoadsTheQueueInOrderWithLinkMarksAndRemainingTime)
{
    // The server's first user, 5, is also row 0, so the 42 seconds belong to that row and are
    // taken over. User 7 is the linked partner: row 2 is marked linked and row 0 firstLinked.
    load({5, 6, 7}, 5, 7, 42);
    EXPECT_EQ(idsOf(m_list), (Ids{5, 6, 7}));
    EXPECT_TRUE(m_list.CellAt(0)->m_cellInfo.firstLinked);
    EXPECT_FALSE(m_list.CellAt(1)->m_cellInfo.linked);
    EXPECT_TRUE(m_list.CellAt(2)->m_cellInfo.linked);
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_linkmic_voice"));
    EXPECT_EQ(m_list.MicTimeLen(), 42) << "the server's remaining seconds";
    EXPECT_TRUE(m_list.IsTimerActive());
    EXPECT_EQ(positions(), (std::vector<QString>{"1.", "2.", "3."}));

    // Present users keep their rows (no duplicates), a new one goes to its
    // place in the answer, users missing from it stay.
    setQueueIds({5, 8});
    m_list.MicListControl();
    EXPECT_EQ(idsOf(m_list), (Ids{5, 8, 6, 7}));
}

TEST_F(MacListWidgetTest, LinkLookUps)
{
    load({5, 6, 7}, 5, 7);
    quint64 partner = 0;
    m_list.GetLinkCellUserID(partner);
    EXPECT_EQ(partner, 7u);
    EXPECT_TRUE(m_list.IsLinkedCell(7));
    EXPECT_FALSE(m_list.IsLinkedCell(5)) << "row 0 is never the linked cell";
    EXPECT_TRUE(m_list.IsLinkUserQueued());
    // Only the server's queue changes and the row of user 7 stays, so this look-up must read the
    // queue and not the rows.
    setQueueIds({5, 6});
    EXPECT_FALSE(m_list.IsLinkUserQueued());
    m_list.ClearLinkState();
    EXPECT_FALSE(m_list.HasLinkedCell());
    EXPECT_EQ(pictureOf(m_list.CellAt(2)->LabelAt(0)), micPic("pic_mic_novoice_m"));
    // Starts at 9 so that the final 0 proves the failed look-up writes its output.
    quint64 position = 9;
    EXPECT_FALSE(m_list.GetCellIndex(42, position));
    EXPECT_EQ(position, 0u);
}

TEST_F(MacListWidgetTest, FirstRowOfAnotherUserStartsAFullTurn)
{
    // The server names user 9 as first but row 0 is user 5, so the 42 seconds are not theirs and a
    // full turn of 30 begins.
    load({5, 6}, 9, 0, 42);
    EXPECT_EQ(m_list.MicTimeLen(), 30);
}

TEST_F(MacListWidgetTest, NothingOutsideQueueMode)
{
    setQueueIds({5, 6});
    setMicState(1);
    m_list.MicListControl();
    m_list.AddSelfToMicList();
    m_list.ControlUserToMicList(5, true);
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_FALSE(m_list.IsTimerActive());
}

TEST_F(MacListWidgetTest, TakingTheMicrophoneAppliesTheVestRule)
{
    struct Case
    {
        int level;
        bool owner;
        int shown;
    };
    // Level 5 is displayed as it is, while 6 and 8 become 0. Level 8 is kept only for the
    // channel's owner, and -1 also becomes 0.
    const Case cases[] = {
        {5, false, 5}, {6, false, 0}, {8, false, 0}, {8, true, 8}, {-1, false, 0}};
    quint64 id = 20;
    for (const Case& c : cases) {
        // A fresh id each round adds a new last row, which gives the count of 5 checked after the
        // loop.
        ++id;
        // 999 is nobody in the queue, so the user of this round is not the owner.
        setOwner(c.owner ? id : 999);
        setQueue({{id, c.level}});
        m_list.ControlUserToMicList(id, true);
        ASSERT_TRUE(m_list.IsUserInList(id));
        EXPECT_EQ(m_list.CellAt(m_list.count() - 1)->m_cellInfo.manageLevel, c.shown) << c.level;
    }
    // A user taking it again gets no second row; leaving removes every row.
    m_list.ControlUserToMicList(id, true);
    EXPECT_EQ(m_list.count(), 5);
    m_list.ControlUserToMicList(id, false);
    EXPECT_FALSE(m_list.IsUserInList(id));
}

TEST_F(MacListWidgetTest, MovesNeverPassMicrophoneOne)
{
    struct Case
    {
        const char* name;
        int op; // 0 down, 1 up, 2 to microphone 2
        quint64 user;
        Ids expected;
    };
    // Row 0 neither moves nor is displaced. Moving 2 down swaps it with 3, giving {1, 3, 2, 4},
    // while moving 2 up would pass microphone 1 and changes nothing.
    const Case cases[] = {
        {"down from 2", 0, 2, {1, 3, 2, 4}},      {"down the last", 0, 4, {1, 2, 3, 4}},
        {"down the first", 0, 1, {1, 2, 3, 4}},   {"up from 3", 1, 3, {1, 3, 2, 4}},
        {"up from 2", 1, 2, {1, 2, 3, 4}},        {"to mic 2", 2, 4, {1, 4, 2, 3}},
        {"to mic 2 unknown", 2, 9, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading keeps present rows where they are, so without clearing, the order left by the
        // previous case would carry over.
        m_list.clear();
        load({1, 2, 3, 4});
        if (c.op == 0) {
            m_list.CellDownOne(c.user);
        } else if (c.op == 1) {
            m_list.CellUpOne(c.user);
        } else {
            // Also true for the unknown user 9, although no row moves: the result does not tell
            // whether the user was found.
            EXPECT_TRUE(m_list.SetCellToFirst(c.user));
        }
        EXPECT_EQ(idsOf(m_list), c.expected);
        EXPECT_EQ(positions(), (std::vector<QString>{"1.", "2.", "3.", "4."}));
    }
}

TEST_F(MacListWidgetTest, RemovedRowNoLongerReachesItsItem)
{
    load({1, 2, 3});
    // QPointer turns null when the widget is deleted, which lets the test tell a detached cell
    // from a destroyed one.
    QPointer<MacOrderCell> removed = m_list.CellAt(2);
    QPointer<MacOrderCell> cleared = m_list.CellAt(0);
    m_list.RemoveMicCell(3);
    ASSERT_FALSE(removed.isNull()) << "the widget goes later than its item";
    EXPECT_EQ(removed->ListItem(), nullptr);
    // The mouse may still leave a cell whose item is gone, so the event handler has to cope with a
    // null item.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(removed, &leave);
    m_list.ClearCells();
    ASSERT_FALSE(cleared.isNull());
    EXPECT_EQ(cleared->ListItem(), nullptr);
    EXPECT_EQ(m_list.count(), 0);
    // The deletion is deferred, so the event loop has to run before the widgets disappear.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return removed.isNull() && cleared.isNull(); }));
}

TEST_F(MacListWidgetTest, TwoRowsAreNeverMoved)
{
    load({1, 2});
    m_list.CellDownOne(1);
    m_list.CellUpOne(2);
    // With two rows the move is refused outright and returns false, unlike the unknown user in a
    // longer list.
    EXPECT_FALSE(m_list.SetCellToFirst(2));
    EXPECT_EQ(idsOf(m_list), (Ids{1, 2}));
}

TEST_F(MacListWidgetTest, AnswersToOwnCommandsUseThePendingTarget)
{
    load({1, 2, 3, 4});
    // The answer carries no user id, so the target is remembered in the list from command to
    // answer.
    m_list.m_nDownOneMicUserID = 4; // the last row: the answer changes nothing
    DataIntActGlobalSignal::instance()->MoveDownMic();
    EXPECT_EQ(m_list.m_nDownOneMicUserID, 4u) << "a stopped answer keeps its target";
    m_list.m_nDownOneMicUserID = 2;
    DataIntActGlobalSignal::instance()->MoveDownMic();
    EXPECT_EQ(idsOf(m_list), (Ids{1, 3, 2, 4}));
    // A completed move resets the target to 0, so a later answer cannot move the same user again.
    EXPECT_EQ(m_list.m_nDownOneMicUserID, 0u);

    // Continues from {1, 3, 2, 4}: 4 moves up past 2, and then 2 goes to the second place, which
    // restores the loaded order.
    m_list.m_nUpOneMicUserID = 4;
    DataIntActGlobalSignal::instance()->MoveUpMic();
    EXPECT_EQ(idsOf(m_list), (Ids{1, 3, 4, 2}));
    m_list.m_nDispatFirMicUserID = 2;
    DataIntActGlobalSignal::instance()->MoveToSecond();
    EXPECT_EQ(idsOf(m_list), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(m_list.m_nDispatFirMicUserID, 0u);
}

TEST_F(MacListWidgetTest, RemovingTheOwnRowAndTheLastResetsButtons)
{
    load({kOwn});
    m_list.SetCtrlMicState(true);
    m_list.RemoveMicCell(kOwn);
    EXPECT_EQ(m_list.count(), 0);
    // {0, 0} resets the take button because the own row went, and {1, 0} the control button
    // because the list is now empty. If others remain, only the first is reported.
    EXPECT_EQ(buttonStates(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(m_list.CtrlMicState());
}

TEST_F(MacListWidgetTest, ClearingTellsTheAudienceListTheFormerFirstHasNoLight)
{
    addRoomUsers({{5, "five"}});
    load({5, 6});
    m_list.SetCtrlMicState(true);
    // Drops the signals raised while loading, so the count below belongs to the clearing alone.
    hub().clear();
    m_list.RemoveAllMicCell();
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_EQ(buttonStates(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(m_list.CtrlMicState());
    EXPECT_EQ(m_list.MicTimeLen(), 0);
    ASSERT_EQ(hub().count("signal_ChangeUserInfo"), 1);
    EXPECT_EQ(hub().args("signal_ChangeUserInfo").at(0).toLongLong(), 5);
}

TEST_F(MacListWidgetTest, FirstUserIdForTheRoomPanel)
{
    quint64 id = 0;
    DataIntActGlobalSignal::instance()->GetMicHostID(id);
    // All bits set means no first user, which overwrites the 0 given in.
    EXPECT_EQ(id, ~quint64(0)) << "empty list";
    load({kOwn, 3});
    DataIntActGlobalSignal::instance()->GetMicHostID(id);
    EXPECT_EQ(id, kOwn);
    quint64 first = 0;
    // Cleared first, to show that the look-up itself sets the flag when the first user is the own
    // one.
    manager().m_bMicCtrlFlag2 = false;
    EXPECT_TRUE(m_list.GetFirstCellUserID(first));
    EXPECT_TRUE(manager().m_bMicCtrlFlag2) << "the own user is on microphone 1";
}

TEST_F(MacListWidgetTest, HubUpdatesOfNamesLevelsAndLights)
{
    load({5, 6});
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    emit hub->UpdateUI_MicListItemNickName_signal(6, QStringLiteral("renamed"), 0);
    EXPECT_EQ(textOf(m_list.CellAt(1)->LabelAt(3)), "renamed");
    EXPECT_EQ(pictureOf(m_list.CellAt(1)->LabelAt(2)), micPic("pic_ico_vest_14"));
    emit hub->signal_UpdateMicListManageLevel(5, 4);
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(2)), micPic("pic_ico_vest_07"));
    emit hub->signal_UpdateHostMicStateLight(8);
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_linkmic_voice"));
    emit hub->signal_ResetHostLevel(6, 25);
    EXPECT_EQ(pictureOf(m_list.CellAt(1)->LabelAt(4)), micPic("icon_anclev_03"));
}

TEST_F(MacListWidgetTest, TimeValuesAreSetAddedAndCut)
{
    // The value exceeds 32 bits: 4294967303 is cut to its low 32 bits, which leaves 7.
    m_list.DisplayMicTimeLen((qlonglong(1) << 32) + 7);
    EXPECT_EQ(m_list.MicTimeLen(), 7);
    DataIntActGlobalSignal::instance()->AddOneTimeMicTime(30);
    EXPECT_EQ(m_list.MicTimeLen(), 37);
    // The argument is added with its sign and not stopped at zero: 37 - 40 gives -3.
    m_list.SetReduceTimeLen(-40);
    EXPECT_EQ(m_list.MicTimeLen(), -3);
}

// Ticks are made by calling UpdateMicTimer directly, so no test waits for real seconds.
class MicTimerTest : public MacListWidgetTest
{
protected:
    MicTimerTest() { m_list.SetMicTimeFun(&MicTimerTest::recordTime); }
    static void recordTime(int seconds) { times().push_back(seconds); }
    // The callback is a plain function pointer without an object, so the record is static. It
    // outlives each test, which is why SetUp empties it.
    static std::vector<int>& times()
    {
        static std::vector<int> shown;
        return shown;
    }
    void SetUp() override { times().clear(); }
};

TEST_F(MicTimerTest, OwnTurnEndsAtZero)
{
    setAnchor(kOwn);
    load({kOwn, 6}, kOwn, 0, 1);
    // A tick reports the current value and then counts down: it shows 1 and leaves 0. The turn
    // ends only on the next tick, which finds 0.
    m_list.UpdateMicTimer();
    EXPECT_EQ(m_list.MicTimeLen(), 0);
    EXPECT_TRUE(queueRequests().empty());

    m_list.UpdateMicTimer();
    ASSERT_TRUE(waitForCalls("ControlMicQueue", 1));
    // The same request as a click on 下麦: the own client gives up its place by itself.
    EXPECT_EQ(queueRequests(), (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(relayCalls(), (std::vector<RelayCall>{hostDown(), allDown()}));
    EXPECT_EQ(idsOf(m_list), (Ids{6}));
    // The tick that ends the turn also counts for the next user, so 30 becomes 29.
    EXPECT_EQ(m_list.MicTimeLen(), 29) << "the next user gets a full turn, counted once";
    EXPECT_EQ(times(), (std::vector<int>{1, 0}));
    EXPECT_EQ(buttonStates(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(MicTimerTest, OwnLastTurnForgetsTheAnchor)
{
    setAnchor(kOwn);
    load({kOwn}, kOwn, 0, 0);
    // With 0 seconds left, the first tick already ends the turn. Nobody follows, so the anchor is
    // cleared and its display hidden.
    m_list.UpdateMicTimer();
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_EQ(anchorUser(), 0u);
    EXPECT_EQ(hub().count("UpDataUI_HideAnchorInfo_signle"), 1);
}

TEST_F(MicTimerTest, AnotherUsersOverdueTurnCountsBelowZero)
{
    setAnchor(5);
    load({5, 6}, 5, 0, 0);
    // Only the own turn is ended locally. For another user the time runs on to -1 and -2, the row
    // stays and no request is sent.
    m_list.UpdateMicTimer();
    m_list.UpdateMicTimer();
    EXPECT_EQ(m_list.MicTimeLen(), -2);
    EXPECT_EQ(m_list.count(), 2);
    EXPECT_TRUE(queueRequests().empty());
}

TEST_F(MicTimerTest, ControlledMicrophonePausesTheCount)
{
    setAnchor(5);
    load({5, 6}, 5, 0, 10);
    m_list.SetCtrlMicState(true);
    hub().clear();
    m_list.UpdateMicTimer();
    EXPECT_EQ(m_list.MicTimeLen(), 10);
    EXPECT_EQ(hub().count("signal_setConrolPicVisible"), 1);
    // Emptying the queue makes the next tick report 0. As that is the only recorded value, the
    // paused tick reported none.
    setQueueIds({});
    m_list.UpdateMicTimer();
    EXPECT_EQ(times(), (std::vector<int>{0}));
}

TEST_F(MicTimerTest, EmptyQueueShowsZero)
{
    setAnchor(5);
    setQueueIds({});
    m_list.SetMicTimeLen(12);
    m_list.UpdateMicTimer();
    EXPECT_EQ(times(), (std::vector<int>{0}));
    // Only the display gets 0; the stored 12 seconds are not touched.
    EXPECT_EQ(m_list.MicTimeLen(), 12);
}

} // namespace
