// The room window as the lobby drives it: its panels, its card, the
// splitter, the clearing after a room has been left, and the user menu's
// actions.

#include "Show.h"

#include "ActiveUserInfoWidget.h"
#include "ChatInfoEditWidget.h"
#include "ChatWidget.h"
#include "CloseUserWidget.h"
#include "DataIntActGlobalSignal.h"
#include "FreezeUserWidget.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ShowTestAccess.h"
#include "TickOutChannelWidget.h"
#include "testsupport/qt/QtWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

TEST(ShowTest, OwnsTheUserCardForItsLifetime)
{
    auto show = std::make_unique<Show>();
    QPointer<ActiveUserInfoWidget> card = show->GetCurUserInfoWidget();
    ASSERT_FALSE(card.isNull());
    EXPECT_TRUE(show->isAncestorOf(card));
    EXPECT_EQ(show->GetCurUserInfoWidget(), card.data());
    show.reset();
    EXPECT_TRUE(card.isNull());
}

TEST(ShowTest, LeavingARoomClearsTheCard)
{
    Show show;
    ActiveUserInfoWidget* card = show.GetCurUserInfoWidget();
    card->SetActUserName(QStringLiteral("alice"));
    card->SetActUserSign(QStringLiteral("hello"));
    const auto texts = [card] {
        QStringList all;
        for (const QLabel* label : card->findChildren<QLabel*>())
            all << label->text();
        return all.join(QLatin1Char('|'));
    };
    ASSERT_TRUE(texts().contains(QStringLiteral("alice")));

    show.OnExitChannel();

    EXPECT_FALSE(texts().contains(QStringLiteral("alice")));
    EXPECT_FALSE(texts().contains(QStringLiteral("hello")));
    EXPECT_EQ(ShowTestAccess::ExitCount(show), 1);
}

namespace {

int chatBlocks(ChatWidget* pane)
{
    const auto* view = pane->findChild<QWebView*>(QStringLiteral("m_webView"));
    return view
               ? view->page()->mainFrame()->documentElement().findAll(QStringLiteral("div")).count()
               : -1;
}

} // namespace

TEST(ShowTest, LeavingARoomEmptiesBothChatPages)
{
    // The next room starts with empty chat pages: no line of the room left
    // behind stays on screen.
    Show show;
    ChatWidget* chats[] = {ShowTestAccess::publicChat(show), ShowTestAccess::privateChat(show)};
    for (ChatWidget* pane : chats) {
        pane->slot_CheckAudioDevice();
        pane->slot_CheckVideoDevice();
        ASSERT_EQ(chatBlocks(pane), 2);
    }

    show.OnExitChannel();

    for (ChatWidget* pane : chats) {
        EXPECT_EQ(chatBlocks(pane), 0);
    }
}

TEST(ShowTest, SplitterKeepsAFixedLeftWidthOrTheDesignedOne)
{
    // Wide enough that the centre and the right column keep their minimum
    // widths whatever the left column takes.
    Show show;
    show.resize(2400, 800);
    show.show();
    const QWidget* column = show.findChild<QWidget*>(QStringLiteral("m_leftColumn"));
    const int low = column->minimumSizeHint().width();
    const int high = column->maximumWidth();
    ASSERT_LT(low + 20, high);
    const int fixed = low + 20;
    show.SetLeftSplittrerHeight(true, fixed, 0, false);
    EXPECT_EQ(ShowTestAccess::LeftWidth(show), fixed);
    // Unfixed, the column takes its designed width (its cards' 270) within
    // its limits, whatever the window's width.
    const int natural = qBound(low, 270, high);
    ASSERT_NE(natural, fixed);
    show.SetLeftSplittrerHeight(false, 0, 0, false);
    EXPECT_EQ(ShowTestAccess::LeftWidth(show), natural);
    show.resize(2600, 800);
    show.updateLeftRightSplitter();
    EXPECT_EQ(ShowTestAccess::LeftWidth(show), natural);
    EXPECT_FALSE(ShowTestAccess::IsMaxing(show));
    show.setMaxingFlag();
    EXPECT_TRUE(ShowTestAccess::IsMaxing(show));
}

namespace {

QString allTexts(const QWidget* widget)
{
    QStringList all;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        all << label->text();
    return all.join(QLatin1Char('|'));
}

} // namespace

TEST(ShowTest, BuildsEveryRoomPanelInItsColumn)
{
    Show show;
    struct Placement
    {
        const char* panel;
        const char* column;
    };
    const Placement placements[] = {
        {"m_anchorInfoWidget", "m_leftColumn"},      {"m_anchorTeamWidget", "m_leftColumn"},
        {"m_micOrderWidget", "m_leftColumn"},        {"m_activeUserInfoWidget", "m_leftColumn"},
        {"m_showPanelWidget", "m_roomCentre"},       {"m_sceneAudienceWidget", "m_rightSplitter"},
        {"m_publicChatWidget", "m_rightSplitter"},   {"m_privateChatWidget", "m_rightSplitter"},
        {"m_chatInfoEditWidget", "m_rightSplitter"},
    };
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.panel);
        const QWidget* panel = show.findChild<QWidget*>(QString::fromLatin1(placement.panel));
        const QWidget* column = show.findChild<QWidget*>(QString::fromLatin1(placement.column));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(column, nullptr);
        EXPECT_TRUE(column->isAncestorOf(panel));
    }
    // The right column's four panes, top to bottom; the private chat stays
    // closed until a partner is chosen.
    const QSplitter* right = ShowTestAccess::rightSplitter(show);
    ASSERT_EQ(right->count(), 4);
    EXPECT_EQ(right->widget(1), ShowTestAccess::publicChat(show));
    EXPECT_EQ(right->widget(2), ShowTestAccess::privateChat(show));
    EXPECT_EQ(right->widget(3), static_cast<QWidget*>(ShowTestAccess::chatInput(show)));
    EXPECT_FALSE(ShowTestAccess::privateChat(show)->isVisibleTo(&show));
}

namespace {

// The room page as the lobby's window holds it, filling the window. With a
// least size the window is the lobby's, whose own least size is set so that
// the page's wishes do not widen it.
struct LobbyPage
{
    explicit LobbyPage(const QSize& size, const QSize& least = QSize())
    {
        if (least.isValid())
            lobby.setMinimumSize(least);
        auto* page = new QHBoxLayout(&lobby);
        page->setContentsMargins(0, 0, 0, 0);
        room = new Show;
        page->addWidget(room);
        lobby.resize(size);
        lobby.show();
    }

    QWidget lobby;
    Show* room = nullptr; // the window's child
};

const QSize kLobbyLeast(1194, 720);

} // namespace

TEST(ShowTest, ThePlayAreaStaysBetweenItsSeatColumnsAtEveryWidth)
{
    // The play area is at least 480 pixels wide, in the camera's 4:3; the
    // seat columns beside it (VIP seats, weekly ranking) must stay next to
    // it, never under it, from the lobby window's smallest width (1194) up.
    LobbyPage page(kLobbyLeast, kLobbyLeast);
    QWidget& lobby = page.lobby;
    Show& show = *page.room;
    const auto rectOf = [&show](const char* name) {
        const QWidget* widget = show.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget ? QRect(widget->mapTo(&show, QPoint(0, 0)), widget->size()) : QRect();
    };
    const auto widthOf = [&show](const char* name) {
        return show.findChild<QWidget*>(QString::fromLatin1(name))->width();
    };
    const auto leastWidthOf = [&show](const char* name) {
        const QWidget* widget = show.findChild<QWidget*>(QString::fromLatin1(name));
        return qMax(widget->minimumWidth(), widget->minimumSizeHint().width());
    };
    for (const int width : {1920, 1194, 1366, 1194}) {
        SCOPED_TRACE(width);
        lobby.resize(width, 720);
        ASSERT_EQ(show.width(), width);
        show.SetLeftSplittrerHeight(false, 0, 0, false); // as the lobby does
        const QRect play = rectOf("m_PlayWndstackedWidget");
        const QRect centre = rectOf("m_roomCentre");
        EXPECT_GE(play.width(), 480);
        EXPECT_EQ(play.width() * 3, play.height() * 4);
        EXPECT_TRUE(centre.contains(play)) << centre.x() << "+" << centre.width();
        for (const char* column : {"widget_4", "widget_5"}) {
            SCOPED_TRACE(column);
            EXPECT_FALSE(rectOf(column).intersects(play));
            EXPECT_TRUE(centre.contains(rectOf(column)));
            EXPECT_GE(widthOf(column), leastWidthOf(column)); // the title whole
        }
        for (const char* column : {"m_leftColumn", "m_rightColumn"}) {
            SCOPED_TRACE(column);
            EXPECT_GE(widthOf(column), leastWidthOf(column));
        }
    }
}

TEST(ShowTest, AMaximizedRoomShowsALargerPlayAreaAndTheLeastOneAgainWhenRestored)
{
    // The lobby window at its least size, maximized on a 1600 x 1000 screen
    // and restored: the picture grows with the room and comes back.
    LobbyPage page(kLobbyLeast, kLobbyLeast);
    const auto playSize = [&page] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return page.room->findChild<QWidget*>(QStringLiteral("m_PlayWndstackedWidget"))->size();
    };
    const QSize least = playSize();
    EXPECT_GE(least.width(), 480);
    page.lobby.resize(1600, 1000);
    const QSize maximized = playSize();
    EXPECT_GT(maximized.width(), least.width() + 100);
    EXPECT_EQ(maximized.width() * 3, maximized.height() * 4);
    const QWidget* centre = page.room->findChild<QWidget*>(QStringLiteral("m_roomCentre"));
    const QWidget* play = page.room->findChild<QWidget*>(QStringLiteral("m_PlayWndstackedWidget"));
    EXPECT_TRUE(QRect(QPoint(), centre->size())
                    .contains(QRect(play->mapTo(centre, QPoint()), play->size())));
    page.lobby.resize(kLobbyLeast);
    EXPECT_EQ(page.lobby.size(), kLobbyLeast);
    EXPECT_EQ(playSize(), least);
}

TEST(ShowTest, TheCentreGetsTheWidthPastTheColumnsDesignedWidths)
{
    // The left column keeps its cards' 270 pixels and the right column its
    // 300 (less down to 270 when the window is narrow); all the rest goes
    // to the centre, whatever the columns' contents hint at: from the first
    // layout on, and once the lobby has divided the splitter, at every width.
    const auto widthOf = [](const Show& room, const char* name) {
        return room.findChild<QWidget*>(QString::fromLatin1(name))->width();
    };
    const auto expectDesignedWidths = [&widthOf](const Show& room, int width) {
        const QWidget* centre = room.findChild<QWidget*>(QStringLiteral("m_roomCentre"));
        const int centreLeast = qMax(centre->minimumWidth(), centre->minimumSizeHint().width());
        const int handles =
            2 * room.findChild<QSplitter*>(QStringLiteral("m_leftRightSplitter"))->handleWidth();
        const int right = qBound(270, width - handles - 270 - centreLeast, 300);
        EXPECT_EQ(widthOf(room, "m_leftColumn"), 270);
        EXPECT_EQ(widthOf(room, "m_rightColumn"), right);
        EXPECT_EQ(widthOf(room, "m_roomCentre"), width - handles - 270 - right);
    };
    LobbyPage page(QSize(1560, 720), kLobbyLeast);
    Show* room = page.room;
    {
        SCOPED_TRACE("first layout");
        expectDesignedWidths(*room, 1560);
    }
    for (const int width : {1194, 1366, 1560, 1920, 1366}) {
        SCOPED_TRACE(width);
        page.lobby.resize(width, 720);
        room->SetLeftSplittrerHeight(false, 0, 0, false); // as the lobby does
        expectDesignedWidths(*room, width);
    }
}

TEST(ShowTest, MenuActionsOpenTheSanctionDialogsForTheirTarget)
{
    Show show;
    ShowGlobalSignal* menu = ShowGlobalSignal::instance();
    ASSERT_EQ(ShowTestAccess::tickOutDialog(show), nullptr);

    const QString hostile = QStringLiteral("<b>bob</b>");
    menu->menu_TickOutChnClick(10002, hostile);
    ASSERT_NE(ShowTestAccess::tickOutDialog(show), nullptr);
    EXPECT_TRUE(ShowTestAccess::tickOutDialog(show)->isVisible());
    EXPECT_TRUE(allTexts(ShowTestAccess::tickOutDialog(show)).contains(hostile));

    menu->menu_EncloBlkListListClick(10002);
    ASSERT_NE(ShowTestAccess::blackListDialog(show), nullptr);
    EXPECT_TRUE(ShowTestAccess::blackListDialog(show)->isVisible());

    menu->menu_FreezeUserClick();
    ASSERT_NE(ShowTestAccess::freezeDialog(show), nullptr);
    EXPECT_TRUE(ShowTestAccess::freezeDialog(show)->isVisible());

    // A dialog is made once and reused.
    TickOutChannelWidget* first = ShowTestAccess::tickOutDialog(show);
    ShowTestAccess::tickOutDialog(show)->hide();
    menu->menu_TickOutChnClick(10003, QStringLiteral("carol"));
    EXPECT_EQ(ShowTestAccess::tickOutDialog(show), first);
    EXPECT_TRUE(first->isVisible());
}

TEST(ShowTest, ASanctionDialogOpensOverTheRoomWindow)
{
    Show show;
    show.setGeometry(50, 40, 700, 520);
    ShowGlobalSignal::instance()->menu_TickOutChnClick(10002, QStringLiteral("bob"));
    TickOutChannelWidget* dialog = ShowTestAccess::tickOutDialog(show);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->frameGeometry().center(), show.frameGeometry().center())
        << "not at the screen's corner, away from the room";
    dialog->hide();
}

TEST(ShowTest, AChannelBroadcastIsALineOfThePublicChat)
{
    Show show;
    ChatWidget* publicChat = ShowTestAccess::publicChat(show);
    const auto* view = publicChat->findChild<QWebView*>(QStringLiteral("m_webView"));
    ASSERT_NE(view, nullptr);
    emit DataIntActGlobalSignal::instance()->UpdataUI_SetChannelBroadcast(
        QStringLiteral("<b>carol</b>"),
        QStringLiteral(R"({"c":"#ff0000","f":"","l":"#111011100","s":12}今晚八点开播)"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return view->page()->mainFrame()->toPlainText().contains(QStringLiteral("今晚八点开播"));
    }));
    const QString shown = view->page()->mainFrame()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("频道广播：<b>carol</b>说："))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("\"c\""))) << "the header is not shown";
}

TEST(ShowTest, PrivateChatActionOpensThePrivatePane)
{
    Show show;
    show.resize(1200, 800);
    show.show();
    ShowGlobalSignal::instance()->menu_SendPriChatBroClick(10002);
    EXPECT_TRUE(ShowTestAccess::privateChat(show)->isVisible());
    EXPECT_GT(ShowTestAccess::rightSplitter(show)->sizes().at(2), 0);
}

// A private line that arrives while the private chat is closed opens it, so
// that the line is seen; one that arrives while it is open, also while the
// room window is off the screen, leaves it as it is.
TEST(ShowTest, AnArrivingPrivateLineOpensTheClosedPrivatePaneOnce)
{
    Show show;
    show.resize(1200, 800);
    show.show();
    ChatWidget* pane = ShowTestAccess::privateChat(show);
    const QSplitter* panes = ShowTestAccess::rightSplitter(show);
    ASSERT_FALSE(pane->isVisible());
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();

    emit hub->UpDataUI_RecvPrivateChatMsg_signle(10003, 10005, QStringLiteral("悄悄话"));
    EXPECT_TRUE(pane->isVisible());
    const QList<int> opened = panes->sizes();
    EXPECT_GT(opened.at(2), 0);

    for (const bool roomShown : {true, false}) {
        SCOPED_TRACE(roomShown);
        show.setVisible(roomShown);
        emit hub->UpDataUI_RecvPrivateChatMsg_signle(10003, 10005, QStringLiteral("又一句"));
        show.show();
        EXPECT_TRUE(pane->isVisible());
        // Showing the window again may move the handles by a pixel or two;
        // opening the pane a second time would take it 100 from the public
        // chat.
        const QList<int> now = panes->sizes();
        EXPECT_EQ(now.at(2), opened.at(2));
        EXPECT_LE(std::abs(now.at(1) - opened.at(1)), 5) << now.at(1) << " " << opened.at(1);
    }
}

TEST(ShowTest, ThePrivatePaneOpensTallEnoughToReadBesideItsBar)
{
    // In the lobby's smallest window the room page is 612 pixels high (720
    // less the title and tool bars). Opened from the user menu, the private
    // chat shows its bar under at least two messages (a sender's header and
    // a line each, some 45 pixels), the bar beside the text, not over it, and
    // every other pane keeps what it needs.
    for (const int height : {612, 900}) {
        SCOPED_TRACE(height);
        LobbyPage page(QSize(1194, height));
        Show* room = page.room;
        room->SetLeftSplittrerHeight(false, 0, 0, false);
        ShowGlobalSignal::instance()->menu_SendPriChatBroClick(10002);

        ChatWidget* pane = ShowTestAccess::privateChat(*room);
        ASSERT_TRUE(pane->isVisible());
        const QWidget* text = pane->findChild<QWidget*>(QStringLiteral("m_webView"));
        const QWidget* bar = pane->findChild<QWidget*>(QStringLiteral("m_ctrlWidget"));
        ASSERT_TRUE(text && bar && bar->isVisible());
        EXPECT_GE(text->height(), 2 * 45);
        const QRect textArea(text->mapTo(pane, QPoint(0, 0)), text->size());
        const QRect barArea(bar->mapTo(pane, QPoint(0, 0)), bar->size());
        EXPECT_FALSE(textArea.intersects(barArea));
        EXPECT_TRUE(pane->rect().contains(textArea.united(barArea)));
        const QSplitter* panes = ShowTestAccess::rightSplitter(*room);
        for (int i = 0; i < panes->count(); ++i) {
            const QWidget* other = panes->widget(i);
            SCOPED_TRACE(other->objectName().toStdString());
            EXPECT_GE(other->height(), qMax(other->minimumHeight(), 1));
        }
    }
}

TEST(ShowTest, OwnKickAsksTheLobbyToForgetTheRoom)
{
    ShowDataManager::instance()->setCurrentChannelId(1001);
    Show show;
    QSignalSpy back(&show, &Show::ReturnHallAddExitChannel);
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();

    // The kick report with its reason is the one the window follows.
    hub->UpdataUI_KickChannelUserReason(false, QStringLiteral("erin"), QStringLiteral("dave"), 5,
                                        QString());
    EXPECT_EQ(back.count(), 0);
    EXPECT_FALSE(ShowTestAccess::prompt(show)->isVisible());

    hub->UpdataUI_KickChannelUserReason(true, QStringLiteral("<i>erin</i>"), QStringLiteral("me"),
                                        5, QString());
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(ShowTestAccess::prompt(show)->isVisible());
    EXPECT_TRUE(allTexts(ShowTestAccess::prompt(show)).contains(QStringLiteral("<i>erin</i>")));
    ShowDataManager::instance()->setCurrentChannelId(0);
}

TEST(ShowTest, TheAnchorCardShowsTheFirstMicrophonesUserOrNothing)
{
    ShowDataManager* data = ShowDataManager::instance();
    Show show;
    const QWidget* card = show.findChild<QWidget*>(QStringLiteral("m_anchorInfoWidget"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisibleTo(&show)) << "nobody is named on the first microphone yet";

    const auto wentUp = [data](quint64 id, const char* nick) {
        AnchorMicStartedNotify_s started{};
        started.user_id = id;
        qstrncpy(started.anchor_calias, nick, sizeof started.anchor_calias);
        data->RecvMsg_NotifyAnchorMicStarted(started, 0, "");
    };
    // The data library forgets the anchor who left the microphone and says
    // so.
    const auto leftMicrophone = [data] {
        data->clearCurrentAnchor();
        DataIntActGlobalSignal::instance()->UpDataUI_HideAnchorInfo();
    };

    wentUp(10003, "主播Carol");
    EXPECT_TRUE(card->isVisibleTo(&show));
    EXPECT_TRUE(allTexts(card).contains(QStringLiteral("主播Carol")));
    // Carol leaves the first microphone: the card does not go on naming her.
    leftMicrophone();
    EXPECT_FALSE(card->isVisibleTo(&show));
    EXPECT_FALSE(allTexts(card).contains(QStringLiteral("主播Carol")));
    // The next user goes up, and leaves the microphone and the room.
    wentUp(10005, "Erin");
    EXPECT_TRUE(card->isVisibleTo(&show));
    EXPECT_TRUE(allTexts(card).contains(QStringLiteral("Erin")));
    leftMicrophone();
    EXPECT_FALSE(card->isVisibleTo(&show));
    EXPECT_FALSE(allTexts(card).contains(QStringLiteral("Erin")));

    wentUp(10003, "主播Carol");
    show.OnExitChannel();
    EXPECT_FALSE(card->isVisibleTo(&show)) << "no room, no anchor";
    data->ResetShowDate();
}
