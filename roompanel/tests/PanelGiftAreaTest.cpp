// The gift area inside the room panel: the panel's form holds the gift-area
// stack, the heart-sender strip and the gift bar; its getters reach the gift
// page; the per-room reset empties the page and puts the gift table and its
// scroll position back; gifts the room receives appear on the panel's page.

#include "LumoPushButton.h"
#include "RoomPanelTestSupport.h"
#include "WebApiSettings.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftAreaTestSupport.h"
#include "giftarea/GiftListWidget.h"
#include "giftarea/GiftTableWidget.h"
#include "giftarea/QGiftThread.h"
#include "giftarea/ScrollControl.h"
#include "giftarea/WebStackCell.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "ui_ShowPanelWidget.h"
#include "CGiftWebWidgetTestAccess.h"
#include "GiftListWidgetTestAccess.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QWebElement>
#include <QWebFrame>

namespace {

// Pictures and pages of the gift area go to a closed loopback port while a
// test runs: nothing leaves the machine.
class LoopbackWebApi
{
public:
    LoopbackWebApi()
    {
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = QStringLiteral("127.0.0.1:1");
        values.imageHost = QStringLiteral("127.0.0.1:1");
        values.imageScheme = WebApiSettings::Scheme::Http;
        WebApiSettings::apply(values);
    }
    ~LoopbackWebApi() { WebApiSettings::resetToDefaults(); }
    LoopbackWebApi(const LoopbackWebApi&) = delete;
    LoopbackWebApi& operator=(const LoopbackWebApi&) = delete;
};

// The page's text once the lines that wait for the next frame are in.
QString pageText(CGiftWebWidget* area)
{
    area->flushPendingHtml();
    return area->GetGiftWebView()
        ->page()
        ->mainFrame()
        ->documentElement()
        .findFirst(QStringLiteral("body"))
        .toPlainText();
}

class PanelGiftAreaTest : public RoomPanelTest
{
protected:
    PanelGiftAreaTest() { gatest::clearGiftLists(); }
    ~PanelGiftAreaTest() override
    {
        gatest::clearGiftLists();
        gatest::setCatalogue({});
    }

    GiftListWidget* bar() const { return ui()->widget_3; }
    QTableWidget* table() const { return bar()->GetGiftTableWidget()->table(); }

    // Waits until the received-gift worker has written every waiting gift.
    bool giftsWritten() const
    {
        return testsupport::qtWaitUntil([&] {
            return gatest::receivedCount() == 0 &&
                   !CGiftWebWidgetTestAccess::giftThread(*panel->GetGiftWebWidget())->isRunning();
        });
    }

    LoopbackWebApi m_web;
};

TEST_F(PanelGiftAreaTest, FormHoldsTheGiftAreaAndTheGettersReachItsPage)
{
    auto* stack = qobject_cast<WebStackCell*>(ui()->giftWebWidget);
    ASSERT_NE(stack, nullptr);
    EXPECT_NE(qobject_cast<ScrollControl*>(ui()->widget), nullptr);
    EXPECT_NE(qobject_cast<GiftListWidget*>(ui()->widget_3), nullptr);
    for (QWidget* part : {static_cast<QWidget*>(ui()->giftWebWidget),
                          static_cast<QWidget*>(ui()->widget),
                          static_cast<QWidget*>(ui()->widget_3)}) {
        EXPECT_TRUE(panel->isAncestorOf(part)) << part->objectName().toStdString();
    }

    ASSERT_NE(panel->GetGiftWebWidget(), nullptr);
    EXPECT_EQ(panel->GetGiftWebWidget(), stack->GetGiftWebWidget());
    EXPECT_EQ(panel->GetGiftWebView(), panel->GetGiftWebWidget()->GetGiftWebView());
    EXPECT_TRUE(stack->isAncestorOf(panel->GetGiftWebView()));

    // The form's sizes for the bottom band.
    EXPECT_EQ(ui()->widget->maximumHeight(), 30);
    EXPECT_EQ(ui()->widget_3->maximumWidth(), 140);
    EXPECT_EQ(ui()->widget_3->minimumWidth(), 140);
}

TEST_F(PanelGiftAreaTest, RoomResetEmptiesThePageAndRestoresTableAndScroll)
{
    // A fresh panel starts with an empty page (the reset ran at construction).
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 0);
    EXPECT_EQ(panel->GetGiftWebView()->title(), QStringLiteral("礼物区"));

    panel->GetGiftWebWidget()->WriteHtml(
        QStringLiteral("<div class=\"mt20\">one</div><div class=\"mt20\">two</div>"));
    ASSERT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 2);
    ASSERT_GT(table()->rowCount(), 1);
    for (int row = 0; row < table()->rowCount(); ++row) {
        table()->setRowHeight(row, 50);
    }
    GiftListWidgetTestAccess::scrollBar(*bar())->setRange(0, 100);
    GiftListWidgetTestAccess::scrollBar(*bar())->setValue(60);
    bar()->pushButtonUp()->SetSpecialFlag(false);
    bar()->pushButtonDown()->SetSpecialFlag(true);

    panel->init();

    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 0);
    EXPECT_EQ(panel->GetGiftWebView()->title(), QStringLiteral("礼物区"));
    const int last = table()->rowCount() - 1;
    for (int row = 0; row < last; ++row) {
        EXPECT_EQ(table()->rowHeight(row), 35) << row;
    }
    EXPECT_EQ(table()->rowHeight(last), 0);
    EXPECT_EQ(GiftListWidgetTestAccess::scrollBar(*bar())->value(), 0);
    EXPECT_TRUE(bar()->pushButtonUp()->SpecialFlag());
    EXPECT_FALSE(bar()->pushButtonDown()->SpecialFlag());
}

TEST_F(PanelGiftAreaTest, GiftsAnnouncedByTheHubAppearOnThePanelsPage)
{
    gatest::setCatalogue({gatest::makeGift(31, 1, QStringLiteral("1"), QStringLiteral("1"))});
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("<b>sender</b>"), 31, 1));
    emit rptest::hub()->UpDateUI_ReceiveGift_signle();
    ASSERT_TRUE(giftsWritten());
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 1);
    // The nickname arrives as text, not as markup.
    EXPECT_TRUE(pageText(panel->GetGiftWebWidget()).contains(QStringLiteral("<b>sender</b>")));

    // The next room starts with an empty page and nothing waiting.
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("late"), 31, 1));
    panel->init();
    EXPECT_EQ(gatest::receivedCount(), 0);
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 0);
}

} // namespace

#if __has_include("RoomTestSupport.h")
#include "RoomTestSupport.h" // the data library's fake network object and its callbacks

#include "RoomNotifyRecords.h"

namespace {

// The whole way down and up: a purchase notice from the network object goes
// through the data library and the room hub to the panel's gift page.
class PanelGiftNetworkTest : public roomtest::RoomFixture
{
protected:
    static constexpr quint64 kAnchor = 77;
    static constexpr int kGift = 31;

    PanelGiftNetworkTest()
    {
        {
            QMutexLocker lock(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_curAnchorInfo.m_Anchor_id = kAnchor;
            manager().m_curAnchorInfo.m_nUserID = kAnchor;
        }
        gatest::setCatalogue(
            {gatest::makeGift(kGift, 1, QStringLiteral("1"), QStringLiteral("1"))});
        panel = std::make_unique<ShowPanelWidget>();
    }
    ~PanelGiftNetworkTest() override
    {
        panel.reset(); // before the fixture releases the data library
        gatest::clearGiftLists();
        gatest::setCatalogue({});
    }

    SendGiftNotify_s purchase(const char* buyer, quint64 anchor, quint64 channel) const
    {
        SendGiftNotify_s notice{};
        notice.uid = 31;
        roomtest::setText(notice.calias, buyer);
        notice.usr_noble_level = 2;
        notice.ancher_uid = anchor;
        roomtest::setText(notice.ancher_calias, "主播");
        notice.gift_id = kGift;
        notice.count = 1;
        notice.channel_id = channel;
        return notice;
    }

    bool giftsWritten() const
    {
        return testsupport::qtWaitUntil([&] {
            return gatest::receivedCount() == 0 &&
                   !CGiftWebWidgetTestAccess::giftThread(*panel->GetGiftWebWidget())->isRunning();
        });
    }

    LoopbackWebApi m_web;
    std::unique_ptr<ShowPanelWidget> panel;
};

TEST_F(PanelGiftNetworkTest, PurchaseNoticeOfTheRoomAppearsOnThePanelsPage)
{
    const SendGiftNotify_s notice = purchase("buyer&co", kAnchor, kChannelId);
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifySendGift(notice, 0, ""); });
    ASSERT_TRUE(giftsWritten());
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(*panel->GetGiftWebWidget()), 1);
    EXPECT_TRUE(pageText(panel->GetGiftWebWidget()).contains(QStringLiteral("buyer&co")));
}

} // namespace
#endif
