// What queue changes do to the own audio and video (the relay commands, in
// order) and to the state light of the user on microphone 1: removals,
// clearing, links with microphone 1 and their cancelling.

#include "MicNotice.h"
#include "MicTestSupport.h"
#include "testsupport/qt/ShownText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace mictest;

namespace {

using Calls = std::vector<RelayCall>;
using Ids = std::vector<quint64>;
using mictest::O;

// Finds the notice among the top-level widgets by its object name. A closed box is hidden and so
// skipped, which lets a test open several notices in turn; null means that none is showing at this
// moment.
QMessageBox* noticeBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(micline::detail::kNoticeBoxName) &&
            widget->isVisible()) {
            return qobject_cast<QMessageBox*>(widget);
        }
    }
    return nullptr;
}

class QueueMediaTest : public MicFixture
{
protected:
    // Sets the queue and the microphone state, with the first id as holder (0 for an empty queue)
    // and link as the partner (0 for none), then lays the list out. The records are cleared last,
    // so a test sees only what its own step causes, and may call this again to start over.
    void load(const Ids& ids, quint64 link = 0)
    {
        std::vector<QueuedUser> users;
        for (const quint64 id : ids) {
            users.push_back({id});
        }
        setQueue(users);
        setMicState(2, ids.empty() ? 0 : ids.front(), link);
        m_list.clear();
        m_list.MicListControl();
        relayCalls().clear();
        hub().clear();
    }
    // The row-0 lights the data manager sent (only for the anchor on mic 1).
    std::vector<int> firstRowLights()
    {
        std::vector<int> lights;
        for (int i = 0; i < hub().count("signal_UpdateHostMicStateLight"); ++i) {
            lights.push_back(hub().args("signal_UpdateHostMicStateLight", i).at(0).toInt());
        }
        return lights;
    }

    // The first microphone's holder is lit, with the voice picture, when the
    // queue is laid out again and when the audience list asks for the light.
    void expectTheHolderLitByTheQueueAndTheAudience()
    {
        m_list.clear();
        m_list.MicListControl();
        EXPECT_EQ(firstRowLights(), std::vector<int>{2});
        EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_mic_voice_m"));

        hub().clear();
        // The audience request lights the holder only while this flag is false. Left true, the
        // request would send nothing and the check below would fail.
        manager().m_bHostLightUserFound = false;
        DataIntActGlobalSignal::instance()->UpDataUI_SetOnlineHostRearLight();
        EXPECT_EQ(firstRowLights(), std::vector<int>{2});
    }

    MacListWidget m_list;
};

// One removal: the queue and link before it, who is removed, and the relay calls, the request and
// the queue expected after it. The order of the calls counts.
struct RemoveCase
{
    const char* name;
    Ids queue;
    quint64 link;
    quint64 target;
    Calls calls;
    // True when the own user moves up to the first row and must ask for the microphone, as in {5,
    // O, 6} with 5 removed.
    bool asksForMicOne;
    Ids after;
};

TEST_F(QueueMediaTest, RemovalAnswerStopsMediaByWhoLeaves)
{
    // What matters is the own user's place. Leaving the first row stops sending and closes the
    // play windows; a leaving partner touches only his own window, plus the own microphone if he
    // is the own user; a waiting user touches nothing.
    const RemoveCase cases[] = {
        {"own first",
         {O, 5, 6},
         0,
         O,
         {hostDown(), allDown(), hostDown(), allDown()},
         false,
         {5, 6}},
        {"first while own is next",
         {5, O, 6},
         0,
         5,
         {hostDown(), allDown(), playWnd(5)},
         true,
         {O, 6}},
        {"first while another is next", {5, 6, O}, 0, 5, {hostDown(), allDown()}, false, {6, O}},
        {"own linked partner", {5, 6, O}, O, O, {hostDown(), playWnd(O)}, false, {5, 6}},
        {"another linked partner", {5, O, 6}, 6, 6, {playWnd(6)}, false, {5, O}},
        {"a waiting user", {5, 6, 7}, 0, 7, {}, false, {5, 6}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.queue, c.link);
        journal().clearCalls();
        m_list.m_nRemFromMicUserID = c.target;
        // True only in the two partner cases. Without a link the partner is 0, which equals none
        // of the targets.
        m_list.m_bRemFromMicLinked = c.target == c.link;
        DataIntActGlobalSignal::instance()->RemoveFromMicList();
        EXPECT_EQ(relayCalls(), c.calls);
        using Requests = std::vector<std::pair<int, int>>;
        const Requests expected = c.asksForMicOne ? Requests{{3, 2}} : Requests{};
        EXPECT_EQ(queueRequests(), expected);
        EXPECT_EQ(idsOf(m_list), c.after);
        EXPECT_FALSE(m_list.HasLinkedCell());
        // The target is used up by the answer, so a later answer cannot remove the same user
        // again.
        EXPECT_EQ(m_list.m_nRemFromMicUserID, 0u);
    }
}

TEST_F(QueueMediaTest, RemovingTheLinkedUserRelightsMicrophoneOne)
{
    // The light is sent only for the anchor on the first microphone, so 5 has to be the anchor and
    // known in the room.
    setAnchor(5);
    addRoomUsers({{5, "five"}});
    load({5, 6, 7}, 7);
    m_list.RemoveMicCell(7);
    EXPECT_EQ(firstRowLights(), std::vector<int>{2});
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_mic_voice_m"));
    // Without a link the holder himself leaves: the light goes to 0 instead of back to 2.
    load({5, 6}, 0);
    m_list.RemoveMicCell(5);
    EXPECT_EQ(firstRowLights(), std::vector<int>{0});
}

TEST_F(QueueMediaTest, ClearingTouchesTheOwnMicrophoneOnlyWhenSpeaking)
{
    // A waiting own user only has the play windows closed. As holder or as linked partner he is
    // speaking, so his microphone goes down first.
    const struct
    {
        Ids queue;
        quint64 link;
        Calls calls;
    } cases[] = {
        {{5, 6, O}, 0, {allDown()}},
        {{O, 6}, 0, {hostDown(), allDown()}},
        {{5, O}, O, {hostDown(), allDown()}},
    };
    for (const auto& c : cases) {
        load(c.queue, c.link);
        DataIntActGlobalSignal::instance()->ClearMicList();
        EXPECT_EQ(relayCalls(), c.calls);
        EXPECT_EQ(m_list.count(), 0);
    }
}

// The third value of a room user decides: 6 has 1 and is refused with a notice, while the own user
// has 2 and is linked. A refusal marks no row and keeps the target; success resets it to 0.
TEST_F(QueueMediaTest, OwnLinkCommandNeedsAStarAnchor)
{
    addRoomUsers({{6, "plain", 1}, {O, "self", 2}});
    load({5, 6, O});
    m_list.m_nConnFirMicUserID = 6;
    DataIntActGlobalSignal::instance()->ConnctMic();
    QMessageBox* box = noticeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("通知："));
    EXPECT_EQ(box->text(), QStringLiteral("plain不是星级主播，暂时不可连麦~"));
    // The text keeps clear of the box's edge.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Lays the box out to its final size first; before that the label's width says nothing about
    // the shown text.
    box->adjustSize();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()) +
                                  micline::detail::kNoticeTextRoom);
    box->close();
    EXPECT_FALSE(m_list.HasLinkedCell());
    EXPECT_EQ(m_list.m_nConnFirMicUserID, 6u) << "a refused link keeps its target";

    // Cleared beforehand, so that the true checked below can only come from this link.
    manager().m_bConnectMic = false;
    m_list.m_nConnFirMicUserID = O;
    DataIntActGlobalSignal::instance()->ConnctMic();
    EXPECT_TRUE(m_list.IsLinkedCell(O));
    EXPECT_EQ(pictureOf(m_list.CellAt(2)->LabelAt(0)), micPic("pic_linkmic_novoice"));
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_linkmic_voice"));
    EXPECT_TRUE(manager().m_bConnectMic) << "the own user is the partner";
    EXPECT_EQ(relayCalls(), Calls{hostUp(O)});
    EXPECT_EQ(m_list.m_nConnFirMicUserID, 0u);
}

// A row command the service refused is told: a link of a user who is no
// star anchor by that reason, any other refusal by the command's name. The
// queue stays as it was.
TEST_F(QueueMediaTest, ARefusedRowCommandIsTold)
{
    addRoomUsers({{6, "plain", 1}, {7, "star", 2}, {O, "self", 2}});
    load({5, 6, 7, O});
    // Action 0 comes twice on purpose: for 6, with value 1, the reason is given, while for 7, a
    // star anchor, only the command is named. Each box is closed, or the next round would find the
    // old one.
    const struct
    {
        qlonglong user;
        int action;
        const char* text;
    } cases[] = {
        {6, 0, "plain不是星级主播，暂时不可连麦~"},
        {7, 0, "[和1号连麦]命令未能执行。"},
        {5, 5, "[清除麦序]命令未能执行。"},
        {6, 8, "[添加到麦序]命令未能执行。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataIntActGlobalSignal::instance()->UpDataUI_ControlMenuMicRefused(c.user, c.action);
        QMessageBox* box = noticeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("通知："));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        box->close();
        EXPECT_EQ(m_list.count(), 4);
        EXPECT_FALSE(m_list.HasLinkedCell());
    }
    DataIntActGlobalSignal::instance()->UpDataUI_ControlMenuMicRefused(6, 9); // no command
    EXPECT_EQ(noticeBox(), nullptr);
}

TEST_F(QueueMediaTest, TheStarAnchorNoticeShowsAHostileNameAsWritten)
{
    // The name holds a tag and an entity. Read as rich text, the tag would vanish and the entity
    // would turn into a plain ampersand, so the name would no longer appear as written.
    addRoomUsers({{6, "<b>M&amp;</b>", 1}, {O, "self", 2}});
    load({5, 6, O});
    m_list.m_nConnFirMicUserID = 6;
    DataIntActGlobalSignal::instance()->ConnctMic();
    QMessageBox* box = noticeBox();
    ASSERT_NE(box, nullptr);
    testsupport::ShownText shows;
    testsupport::inspectShownText(box, QStringLiteral("<b>M&amp;</b>"), QStringLiteral("<b>"),
                                  shows);
    EXPECT_TRUE(shows.seenLiterally);
    EXPECT_TRUE(shows.readAsMarkup.isEmpty()) << shows.readAsMarkup.join('\n').toStdString();
    box->close();
}

TEST_F(QueueMediaTest, LinkingMicrophoneOneWithItselfOnlyMarksTheRow)
{
    addRoomUsers({{5, "star", 3}});
    load({5, 6});
    m_list.m_nConnFirMicUserID = 5;
    m_list.slot_ConnFirMic();
    // The row is marked as linked but keeps the ordinary picture without voice, not a link
    // picture, and no media command goes out.
    EXPECT_TRUE(m_list.CellAt(0)->m_cellInfo.linked);
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_mic_novoice_m"));
    EXPECT_TRUE(relayCalls().empty());
}

TEST_F(QueueMediaTest, BroadcastLinkOnlyMarksRows)
{
    addRoomUsers({{6, "plain", 1}, {7, "star", 2}});
    load({5, 6, 7});
    m_list.ConnectUserToFirstMic(6);
    EXPECT_FALSE(m_list.HasLinkedCell());
    // For a broadcast, the refusal of 6 leaves one entry in this log where the own command would
    // open a notice.
    EXPECT_EQ(logMessages("RecvMsg_NotifyMicControlMenu.txt").size(), 1);
    m_list.ConnectUserToFirstMic(7);
    EXPECT_TRUE(m_list.IsLinkedCell(7));
    EXPECT_EQ(pictureOf(m_list.CellAt(0)->LabelAt(0)), micPic("pic_linkmic_voice"));
    EXPECT_EQ(pictureOf(m_list.CellAt(2)->LabelAt(0)), micPic("pic_linkmic_novoice"));
    EXPECT_TRUE(relayCalls().empty());
    EXPECT_EQ(noticeBox(), nullptr) << "other clients see no message";
}

// One cancelled link. The target may be the partner or the holder of row 0; the light expected for
// row 0 is 2 when the partner is named and 0 when the holder is.
struct CancelCase
{
    const char* name;
    Ids queue;
    quint64 link;
    quint64 target;
    Calls calls;
    int light;
};

TEST_F(QueueMediaTest, OwnCancelAnswerStopsTheRightMedia)
{
    // Each answer first sends the flag with the partner's id. Then the own user's role decides: as
    // holder he closes all play windows, as partner he takes his microphone down, as a third user
    // he acts on the partner's window, such as 6 in {5, 6, O}.
    const CancelCase cases[] = {
        {"own first cancels", {O, 6}, 6, O, {linkFlag(6), allDown()}, 0},
        {"third party cancels through row 0", {5, 6, O}, 6, 5, {linkFlag(6), playWnd(6)}, 0},
        {"own partner cancels itself", {5, O}, O, O, {linkFlag(O), hostDown()}, 2},
        {"another partner is cancelled", {5, 6, O}, 6, 6, {linkFlag(6), playWnd(6)}, 2},
        {"own partner, through row 0", {5, O}, O, 5, {linkFlag(O), hostDown()}, 0},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder changes from case to case, and without him as anchor no light would be
        // logged.
        setAnchor(c.queue.front());
        addRoomUsers({{static_cast<qint64>(c.queue.front()), "first"}});
        load(c.queue, c.link);
        m_list.m_nDisConnMicUserID = c.target;
        DataIntActGlobalSignal::instance()->DisConnctMic();
        EXPECT_EQ(relayCalls(), c.calls);
        EXPECT_EQ(firstRowLights(), std::vector<int>{c.light});
        EXPECT_FALSE(m_list.HasLinkedCell());
        EXPECT_EQ(m_list.m_nDisConnMicUserID, 0u);
    }
}

TEST_F(QueueMediaTest, BroadcastCancelOfAPartnerSeenByAThirdUser)
{
    setAnchor(5);
    addRoomUsers({{5, "first"}});
    load({5, 6, O}, 6);
    m_list.UnConnectMic(6);
    // Unlike the answer to an own cancel, the broadcast sends no link flag; the rest of the calls
    // match.
    EXPECT_EQ(relayCalls(), Calls{playWnd(6)});
    EXPECT_EQ(firstRowLights(), std::vector<int>{2});
    EXPECT_FALSE(m_list.HasLinkedCell());
    EXPECT_EQ(pictureOf(m_list.CellAt(1)->LabelAt(0)), micPic("pic_mic_novoice_m"));

    load({5, O}, O);
    m_list.UnConnectMic(O);
    EXPECT_EQ(relayCalls(), Calls{hostDown()});
    load({O, 6}, 6);
    m_list.UnConnectMic(O);
    EXPECT_EQ(relayCalls(), Calls{allDown()});
}

TEST_F(QueueMediaTest, FirstUsersLightAfterLoadingAndAfterTheAudience)
{
    setAnchor(5);
    addRoomUsers({{5, "first"}});
    // Another user is lit only once his player is up. With this flag false the same layout sends
    // no light, as the next test shows at its end.
    manager().m_bPlayerUpFlag = true;
    load({5, 6});
    // load() cleared the log after MicListControl; lay it out again to see it.
    expectTheHolderLitByTheQueueAndTheAudience();
    EXPECT_TRUE(manager().m_bHostLightUserFound);
    hub().clear();
    DataIntActGlobalSignal::instance()->UpDataUI_SetOnlineHostRearLight();
    EXPECT_TRUE(firstRowLights().empty()) << "already lit";
}

// The own user on the first microphone plays no player of himself: his
// row is lit as on the microphone all the same, as the other clients light
// it, after the queue and after the audience list.
TEST_F(QueueMediaTest, TheOwnUserOnTheFirstMicrophoneIsLitAsTheOthersLightHim)
{
    setAnchor(O);
    addRoomUsers({{static_cast<qint64>(O), "self"}});
    manager().m_bPlayerUpFlag = false;
    load({O, 6});
    expectTheHolderLitByTheQueueAndTheAudience();

    // Another user first, whose player has not started: not lit.
    setAnchor(5);
    addRoomUsers({{5, "first"}});
    load({5, O});
    // Lays the queue out anew with a cleared log. The player flag is still false from above, and
    // the holder is now 5 rather than the own user, so no light may appear.
    m_list.clear();
    hub().clear();
    m_list.MicListControl();
    EXPECT_TRUE(firstRowLights().empty());
}

TEST_F(QueueMediaTest, ManagerPuttingThemselvesFirstStartsSending)
{
    addRoomUsers({{static_cast<qint64>(O), "self"}, {8, "eight"}});
    load({});
    m_list.SetButtonStateFun(&MicFixture::recordButtonState);
    m_list.AddRoomUserToMicList(O);
    // The request is recorded with some delay, so the test waits for it before reading the last
    // one.
    ASSERT_TRUE(waitForCalls("ControlMenuMic", 1));
    // Action 8 is adding to the queue, the same number that the refusal notice names above.
    EXPECT_EQ(roomtest::valueOf(menuRequests().back().action), 8u);
    EXPECT_EQ(relayCalls(), Calls{hostUp(O)});
    EXPECT_EQ(buttonStates(), (std::vector<std::pair<int, int>>{{0, 1}}));
    // The third argument is true here, where the own user lands on the first microphone of an
    // empty queue.
    ASSERT_EQ(hub().count("Signal_EmbraceUserOnMicOrder"), 1);
    EXPECT_EQ(hub().args("Signal_EmbraceUserOnMicOrder").at(2).toBool(), true);

    m_list.AddRoomUserToMicList(8);
    EXPECT_EQ(idsOf(m_list), (Ids{O, 8}));
    // Adding 8 again leaves a single row but still sends the signal. It is the third one, hence
    // index 2, after those for O and the first 8.
    m_list.AddRoomUserToMicList(8);
    EXPECT_EQ(hub().args("Signal_EmbraceUserOnMicOrder", 2),
              (QVariantList{QString(), QStringLiteral("eight"), false}));
    m_list.AddRoomUserToMicList(77);
    QMessageBox* box = noticeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("用户列表中无此用户"));
    box->close();
    EXPECT_EQ(menuRequests().size(), 2u) << "nothing sent for an unknown user";
}

} // namespace
