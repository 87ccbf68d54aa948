// The anchor's hover card and growth tip: badge, name and picture, the
// live-notice check box with its confirmations and the requests it sends,
// and the tip's rows. Web look-ups go to a loopback HTTP server.

#include "AncLevTipWidget.h"
#include "HttpReqAndRes.h"
#include "HttpRequestType.h"
#include "PromptWidget.h"
#include "RoomTestSupport.h"
#include "TipBox.h"
#include "WebApiSettings.h"
#include "WidgetKitTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"
#include "AncLevTipWidgetTestAccess.h"
#include "TipBoxTestAccess.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::valueOf;

namespace {

// The id needs more than 32 bits on purpose: (1 << 34) + 77 cut to 32 bits would be 77, so any
// place that narrows the id makes the comparisons fail.
constexpr qint64 kAnchor = (Q_INT64_C(1) << 34) + 77;
constexpr qint64 kOtherAnchor = 4242;

using widgetkittest::child;

// Prepares a room whose web look-ups reach a server on this machine, so tests can count them,
// while the live-notice requests are read from the call journal. The helpers write the shared room
// data under the mutex that belongs to it. Tests set anchor and subscriptions first, then create
// and show a widget.
class AnchorTipsTest : public RoomFixture
{
protected:
    AnchorTipsTest()
    {
        // A failed start is reported with EXPECT because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(m_server.start());
        // Starting from the current settings keeps every value that is not overwritten below.
        WebApiSettings::Values values = WebApiSettings::current();
        const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
        values.webApiHost = host;
        values.imageHost = host;
        values.imageScheme = WebApiSettings::Scheme::Http;
        // All kinds of request are switched to plain HTTP, in addition to the pictures, so that
        // none still tries another scheme against the local server.
        values.schemes.fill(WebApiSettings::Scheme::Http);
        WebApiSettings::apply(values);
        // Drops calls recorded during set-up, so that a test counts only its own.
        journal().clearCalls();
    }
    // The settings are shared by the whole process; left in place, they would send later tests to
    // the port of a server that is gone.
    ~AnchorTipsTest() override { WebApiSettings::resetToDefaults(); }

    void setAnchor(qint64 anchorId)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = anchorId;
        manager().m_curAnchorInfo.m_nUserID = anchorId;
        // Starts the live flag at 1, so that the confirmation test can tell an accepted
        // cancellation, which sets it to 0, from a refused one.
        manager().m_curAnchorInfo.m_nRoomValue5 = 1;
    }

    void setSubscribed(const QList<qint64>& anchors)
    {
        // The subscription list has a different mutex from the anchor record that setAnchor
        // writes.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        manager().m_liveNotifyAnchorList = anchors;
    }

    // The flag inMap selects whether the user is stored in the map or in the list, so that both
    // ways of finding a user can be tested.
    void addAnchorUser(qint64 id, const QString& nick, int level, const QStringList& pictures,
                       bool inMap)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_strNickName = nick;
        user.m_nAnchorLevel = level;
        user.m_listRoomTexts = pictures;
        widgetkittest::storeOnlineUser(manager(), user, inMap);
    }

    // The live-notice requests that reached the network object: (opt, anchor).
    std::vector<std::pair<quint32, quint64>> liveNoticeRequests()
    {
        std::vector<std::pair<quint32, quint64>> result;
        for (const CoreFakeCall& call : callsOf("SetLiveNotifyMe")) {
            // Requests are kept in the order of the journal, so comparing the whole vector checks
            // number, order and content at once.
            const auto request = recordOf<SetLiveNotifyMeRequest_s>(call);
            result.emplace_back(valueOf(request.check_opt), valueOf(request.ancher_uid));
        }
        return result;
    }

    // Web look-ups of one kind whose form names the user.
    int lookupsFor(int kind, qint64 userId) const
    {
        const QByteArray path = WebApiSettings::requestUrl(kind).path().toUtf8();
        int count = 0;
        for (const testsupport::HttpRequestRecord& request : m_server.requests(path)) {
            // A request counts once if its body has the user id in its userid field, so look-ups
            // for other users do not disturb the count.
            count += request.body.contains("userid=" + QByteArray::number(userId)) ? 1 : 0;
        }
        return count;
    }

    // As a member of the fixture the server outlives the widgets, which are local to the test
    // bodies.
    testsupport::HttpTestServer m_server;
};

// ---- The card --------------------------------------------------------------

TEST_F(AnchorTipsTest, LevelBadgeFollowsTheLevelInTens)
{
    AncLevTipWidget card;
    struct Case
    {
        int level;
        const char* picture;
    };
    // The rows sit on both sides of the limits: 10 still belongs to the first band and 11 opens
    // the next. Level 0 has no picture at all, and a negative level ends up with the same one as
    // 41. Picture names are no guide to the bands: 31 and 40 both take icon_4049.
    const Case cases[] = {{0, ""},
                          {1, ":/AncLevTipWidget/icon_09"},
                          {10, ":/AncLevTipWidget/icon_09"},
                          {11, ":/AncLevTipWidget/icon_1019"},
                          {20, ":/AncLevTipWidget/icon_1019"},
                          {21, ":/AncLevTipWidget/icon_2029"},
                          {31, ":/AncLevTipWidget/icon_4049"},
                          {40, ":/AncLevTipWidget/icon_4049"},
                          {41, ":/AncLevTipWidget/icon_5059"},
                          {-3, ":/AncLevTipWidget/icon_5059"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        card.SetAncLenPic(c.level);
        EXPECT_EQ(AncLevTipWidgetTestAccess::AncLevelPicture(card), QString::fromLatin1(c.picture));
    }
}

TEST_F(AnchorTipsTest, DefaultsAndACentredName)
{
    AncLevTipWidget card;
    EXPECT_EQ(card.size(), QSize(265, 262));
    EXPECT_EQ(AncLevTipWidgetTestAccess::AncLevelPicture(card), QStringLiteral(":/AncLevTipWidget/icon_09"));
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    EXPECT_EQ(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->text(), QStringLiteral("直播时通知我"));
    EXPECT_EQ(AncLevTipWidgetTestAccess::CancelPrompt(card)->findChild<QLabel*>(QStringLiteral("m_textLabel"))->text(),
              QStringLiteral("亲，您确定要取消订阅吗？取消后再也收不到我的直播通知了哦"));
    EXPECT_EQ(AncLevTipWidgetTestAccess::SelfPrompt(card)->findChild<QLabel*>(QStringLiteral("m_textLabel"))->text(),
              QStringLiteral("不能订阅自己"));

    // The label is found by its default text, so this search has to come before SetAncName
    // replaces it.
    QLabel* name = nullptr;
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("【主播Lumo】关注一下")) {
            name = label;
        }
    }
    // The lines below use the pointer, so the test has to stop here if no label matched.
    ASSERT_NE(name, nullptr);
    card.SetAncName(QStringLiteral("小明"));
    // The expected width is measured with the label's own font, since it differs between machines.
    // The card is 265 wide, so a name 24 pixels wide starts at (265 - 24) / 2 = 120, rounded down.
    const int width = name->fontMetrics().horizontalAdvance(QStringLiteral("小明"));
    EXPECT_EQ(name->text(), QStringLiteral("小明"));
    EXPECT_EQ(name->width(), width);
    EXPECT_EQ(name->pos(), QPoint((265 - width) / 2, 32));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST_F(AnchorTipsTest, PicturesArrivingFillTheCardAndShowTheBoxOnlyForTheCurrentAnchor)
{
    struct Case
    {
        const char* name;
        qint64 cardUser;
        qint64 currentAnchor;
        bool inMap;
        bool boxShown;
    };
    const Case cases[] = {
        {"the current anchor, from the map", kAnchor, kAnchor, true, true},
        {"the current anchor, from the list", kAnchor, kAnchor, false, true},
        {"another anchor", kAnchor, kOtherAnchor, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case starts with both containers empty. A user left in the map by the first
            // case would let the list case pass without the list being read.
            QMutexLocker locker(&manager().m_onlineUserMutex);
            manager().m_userInfoMap.clear();
            manager().m_ChannelUserList.clear();
        }
        setAnchor(c.currentAnchor);
        // No file exists at this path; badge, name and box are expected to be filled in all the
        // same.
        addAnchorUser(c.cardUser, QStringLiteral("主播"), 25, {QStringLiteral("/nonexistent.png")},
                      c.inMap);
        AncLevTipWidget card;
        card.SetUserId(c.cardUser);
        // Pictures of someone else change nothing.
        DataIntActGlobalSignal::instance()->UpdateAncPics(c.cardUser + 1);
        // The stored level is 25, so the default badge still being there shows that the
        // announcement for the other id was ignored.
        EXPECT_EQ(AncLevTipWidgetTestAccess::AncLevelPicture(card), QStringLiteral(":/AncLevTipWidget/icon_09"));
        // The room hub's announcement reaches the card (signature-string connection).
        DataIntActGlobalSignal::instance()->UpdateAncPics(c.cardUser);
        // Level 25 lies in the band that begins at 21, hence icon_2029.
        EXPECT_EQ(AncLevTipWidgetTestAccess::AncLevelPicture(card), QStringLiteral(":/AncLevTipWidget/icon_2029"));
        // The card is never shown in this test, and isVisible is false for every child of a hidden
        // window. isHidden looks at the box's own setting.
        EXPECT_EQ(!AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isHidden(), c.boxShown);
        bool named = false;
        for (QLabel* label : card.findChildren<QLabel*>()) {
            named = named || label->text() == QStringLiteral("主播");
        }
        EXPECT_TRUE(named);
    }
}

TEST_F(AnchorTipsTest, ShowingAsksForPicturesAndTicksSubscribedAnchors)
{
    setAnchor(kAnchor);
    // The subscription has to be in place before the show, because showing the card is what sets
    // the tick.
    setSubscribed({kAnchor});
    AncLevTipWidget card;
    card.SetUserId(kAnchor);
    card.show();
    EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    // The look-up travels over a socket and arrives later, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(
        testsupport::qtWaitUntil([&] { return lookupsFor(HTTP_GET_ANCHOR_PICS, kAnchor) == 1; }));

    card.hide();
    // Emptying the list has to be followed by a new show for the tick to go; the second show is
    // also expected to ask for the pictures again, which makes the count 2.
    setSubscribed({});
    card.show();
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    EXPECT_TRUE(
        testsupport::qtWaitUntil([&] { return lookupsFor(HTTP_GET_ANCHOR_PICS, kAnchor) == 2; }));

    // The pointer leaving the card hides it.
    QEvent leave(QEvent::Leave);
    // sendEvent delivers the event before it returns, so the result can be checked directly and no
    // real pointer is needed.
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(AnchorTipsTest, WithoutACurrentAnchorTheBoxCannotBeTickedAndSendsNothing)
{
    // An id of 0 stands for having no current anchor.
    setAnchor(0);
    AncLevTipWidget card;
    card.SetUserId(kAnchor);
    card.show();
    // repaint paints at once instead of waiting for the event loop, so the box is examined after
    // the card has been painted.
    card.repaint();
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isCheckable());
    // A button that is not checkable still emits clicked, so the card's handler can run here; the
    // lines below make sure that it neither ticks the box nor opens a prompt.
    AncLevTipWidgetTestAccess::NoticeCheckBox(card)->click();
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    EXPECT_FALSE(AncLevTipWidgetTestAccess::SelfPrompt(card)->isVisible());
    EXPECT_FALSE(AncLevTipWidgetTestAccess::CancelPrompt(card)->isVisible());
    // Gives a queued request the chance to arrive; without it the empty list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(liveNoticeRequests().empty());
}

TEST_F(AnchorTipsTest, TheOwnUserCannotSubscribeToHimself)
{
    setAnchor(kOwnUserId);
    AncLevTipWidget card;
    card.SetUserId(kOwnUserId);
    card.show();
    card.repaint();
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isCheckable());
    // The box cannot be ticked, yet the click still reaches the card, which answers with the
    // prompt about subscribing to oneself.
    AncLevTipWidgetTestAccess::NoticeCheckBox(card)->click();
    EXPECT_TRUE(AncLevTipWidgetTestAccess::SelfPrompt(card)->isVisible());
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    QCoreApplication::processEvents();
    EXPECT_TRUE(liveNoticeRequests().empty());
}

TEST_F(AnchorTipsTest, TickingSubscribesToTheCardsAnchor)
{
    setAnchor(kAnchor);
    AncLevTipWidget card;
    card.SetUserId(kAnchor);
    card.show();
    card.repaint();
    ASSERT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isCheckable());
    AncLevTipWidgetTestAccess::NoticeCheckBox(card)->click();
    EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    // The request reaches the network object later than the click, so the test waits for it before
    // reading the journal.
    ASSERT_TRUE(waitForCalls("SetLiveNotifyMe", 1));
    // Exactly one request is expected, with option 1 for subscribing and the full id of more than
    // 32 bits.
    EXPECT_EQ(liveNoticeRequests(),
              (std::vector<std::pair<quint32, quint64>>{{1u, quint64(kAnchor)}}));
}

TEST_F(AnchorTipsTest, UntickingWaitsForTheConfirmation)
{
    struct Case
    {
        const char* name;
        const char* button; // pressed in the confirmation
        bool checkedAfter;
        int liveFlagAfter;
        std::vector<std::pair<quint32, quint64>> requests;
    };
    // Accepting unticks the box, clears the live flag and sends option 0; cancelling leaves box
    // and flag alone and sends nothing.
    const Case cases[] = {
        {"accepted", "m_okBtn", false, 0, {{0u, quint64(kAnchor)}}},
        {"cancelled", "m_cancelBtn", true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture, so the request of the accepted case would otherwise be
        // counted in the cancelled one. Anchor and subscription are set again for the same reason.
        journal().clearCalls();
        setAnchor(kAnchor);
        setSubscribed({kAnchor});
        AncLevTipWidget card;
        card.SetUserId(kAnchor);
        card.show();
        ASSERT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());

        AncLevTipWidgetTestAccess::NoticeCheckBox(card)->click();
        // The click alone must not take the tick away: box and request both wait for the answer to
        // the prompt.
        EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
        EXPECT_TRUE(AncLevTipWidgetTestAccess::CancelPrompt(card)->isVisible());
        QCoreApplication::processEvents();
        EXPECT_TRUE(liveNoticeRequests().empty());

        QTest::mouseClick(
            AncLevTipWidgetTestAccess::CancelPrompt(card)->findChild<QPushButton*>(QString::fromLatin1(c.button)),
            Qt::LeftButton);
        EXPECT_EQ(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked(), c.checkedAfter);
        EXPECT_EQ(manager().currentAnchorInfo().m_nRoomValue5, c.liveFlagAfter);
        // Waiting makes sense only where a request is due. For the cancelled case the
        // processEvents call below gives an unwanted request time to show up.
        if (!c.requests.empty()) {
            ASSERT_TRUE(waitForCalls("SetLiveNotifyMe", c.requests.size()));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(liveNoticeRequests(), c.requests);
    }
}

TEST_F(AnchorTipsTest, AFailedAnswerForTheCardsAnchorFlipsTheBoxBack)
{
    setAnchor(kAnchor);
    AncLevTipWidget card;
    card.SetUserId(kAnchor);
    card.show();
    card.repaint();
    card.SetNoticeSelected(true);
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The first argument is the result, where 0 means success. This failure concerns another
    // anchor, so the box has to stay as it is.
    hub->UpDataUI_SetLiveNotifyMe(1, kOtherAnchor);
    EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    hub->UpDataUI_SetLiveNotifyMe(0, kAnchor);
    EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    // A failure for the card's own anchor reverses the box, whatever its state: this one unticks
    // it and the next one ticks it again.
    hub->UpDataUI_SetLiveNotifyMe(1, kAnchor);
    EXPECT_FALSE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
    hub->UpDataUI_SetLiveNotifyMe(1, kAnchor);
    EXPECT_TRUE(AncLevTipWidgetTestAccess::NoticeCheckBox(card)->isChecked());
}

// ---- The growth tip --------------------------------------------------------

TEST_F(AnchorTipsTest, TipRowsAndHeight)
{
    TipBox tip;
    EXPECT_EQ(TipBoxTestAccess::labsCount(tip), 1);
    EXPECT_EQ(tip.height(), 45);
    // Both counts lie just outside the range of 1 to 5, so the count stays at 1.
    tip.setLabsCount(6);
    tip.setLabsCount(0);
    EXPECT_EQ(TipBoxTestAccess::labsCount(tip), 1);
    tip.setLabsCount(3);
    EXPECT_EQ(tip.height(), 85);
    tip.setLabsCount(5);
    EXPECT_EQ(tip.height(), 125);

    // The tip has to be visible itself, because isVisible would otherwise be false for every label
    // and the checks below could not fail.
    tip.show();
    for (int row = 1; row <= 5; ++row) {
        EXPECT_FALSE(
            child<QLabel>(tip, QStringLiteral("m_labName_%1").arg(row).toLatin1().constData())
                ->isVisible());
    }
    // Rows 0 and 6 are the nearest invalid ones. All labels are examined afterwards, so a text
    // landing in a neighbouring row would be noticed too.
    tip.setLabPropertyAndValue(QStringLiteral("n0"), QStringLiteral("v0"), 0);
    tip.setLabPropertyAndValue(QStringLiteral("n6"), QStringLiteral("v6"), 6);
    for (QLabel* label : tip.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString();
    }
    // Row 4 is filled while rows 1 to 3 are still empty, which shows that a row does not depend on
    // those above it.
    tip.setLabPropertyAndValue(QStringLiteral("名"), QStringLiteral("值"), 4);
    EXPECT_TRUE(child<QLabel>(tip, "m_labName_4")->isVisible());
    EXPECT_EQ(child<QLabel>(tip, "m_labName_4")->text(), QStringLiteral("名"));
    EXPECT_EQ(child<QLabel>(tip, "m_labValue_4")->text(), QStringLiteral("值"));
}

TEST_F(AnchorTipsTest, TipAsksForTheLevelWhenShownAndFillsThreeRowsFromTheAnswer)
{
    setAnchor(kAnchor);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nAnchorValue2 = 12;
        // Five billion does not fit into 32 bits, so a narrowed growth value would show up in the
        // text of row 2.
        manager().m_curAnchorInfo.m_nAnchorValue3 = Q_INT64_C(5000000000);
        manager().m_curAnchorInfo.m_nAnchorValue4 = 321;
    }
    TipBox tip;
    // The test sets the row count itself, since the answer fills three rows without changing it.
    tip.setLabsCount(3);
    tip.show();
    EXPECT_TRUE(
        testsupport::qtWaitUntil([&] { return lookupsFor(HTTP_GET_ANCHOR_LEVEL, kAnchor) == 1; }));

    // The answer is announced by hand, so the rows take the values stored above and do not depend
    // on what the server returns.
    DataIntActGlobalSignal::instance()->UpdateAncLev();
    const char* names[] = {"主播成长等级:", "累计成长值:", "升级还需成长值:"};
    const char* values[] = {"LV12", "5000000000", "321"};
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        QLabel* name =
            child<QLabel>(tip, QStringLiteral("m_labName_%1").arg(row).toLatin1().constData());
        QLabel* value =
            child<QLabel>(tip, QStringLiteral("m_labValue_%1").arg(row).toLatin1().constData());
        EXPECT_EQ(name->text(), QString::fromUtf8(names[row - 1]));
        EXPECT_EQ(value->text(), QString::fromUtf8(values[row - 1]));
        EXPECT_TRUE(value->isVisible());
    }
    // Filling the rows left the count at 3, and the height is still 25 + 3 * 20 = 85.
    EXPECT_EQ(TipBoxTestAccess::labsCount(tip), 3);
    EXPECT_EQ(tip.height(), 85);
}

} // namespace
