// Entering and leaving rooms from the lobby window: room links, the recent
// list and the host side, the pending room entered after the open one has
// been left, refusals, the pages shown and what reaches the network.

#include "ActiveUserInfoWidget.h"
#include "ChannelInfoWidget.h"
#include "GlobalSignal.h"
#include "HallTestAccess.h"
#include "ImRequestRecords.h"
#include "LobbyPages.h"
#include "LobbyTestSupport.h"
#include "PromptWidget.h"
#include "Show.h"
#include "ShowTestAccess.h"
#include "show/ShowDataManagerLocks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebView>

#include <algorithm>
#include <functional>

namespace {

// Receives the addresses the lobby hands to the system browser, so that no
// browser is started.
class BrowserCatcher : public QObject
{
    Q_OBJECT

public:
    BrowserCatcher()
    {
        for (const char* scheme : {"http", "https", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~BrowserCatcher() override
    {
        for (const char* scheme : {"http", "https", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class HallEnterTest : public LobbyFixture
{
protected:
    std::vector<std::string> roomOperations()
    {
        std::vector<std::string> result;
        for (const std::string& op : journal().operations())
            if (op != "GetControlGlobal")
                result.push_back(op);
        return result;
    }
    QStringList cardTexts()
    {
        QStringList texts;
        for (QLabel* label :
             child<Show>("m_showPage")->GetCurUserInfoWidget()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    BrowserCatcher m_catcher;
};

TEST_F(HallEnterTest, StartsOnTheLobbyPageWithTheToolBarHidden)
{
    EXPECT_EQ(hall().CurrentPage(), 0);
    EXPECT_EQ(stackIndex(), 0);
    EXPECT_FALSE(toolBarShown());
    EXPECT_FALSE(HallTestAccess::ChannelPill(hall())->isVisibleTo(&hall()));
    EXPECT_TRUE(child("m_classWidget")->isVisibleTo(&hall()));
    EXPECT_FALSE(hall().isVisible()); // the host side shows it
    // The start page was asked for from the room-list host.
    ASSERT_TRUE(waitForRequest("/index/roomlist"));
}

TEST_F(HallEnterTest, RoomLinkShowsTheWaitingPageAndStartsTheEnteringChain)
{
    hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/4242")));

    EXPECT_EQ(hall().CurrentPage(), 3);
    EXPECT_EQ(stackIndex(), 3);
    EXPECT_TRUE(toolBarShown());
    EXPECT_FALSE(child("m_classWidget")->isVisibleTo(&hall()));
    EXPECT_EQ(manager().currentChannelId(), 4242u);
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{4242});
    EXPECT_TRUE(m_catcher.opened.isEmpty());
}

TEST_F(HallEnterTest, LinksThatNameNoRoomGoToTheBrowserOnlyOverHttp)
{
    const struct
    {
        const char* link;
        bool opened;
    } cases[] = {
        {"http://rooms.example/0", true},
        {"https://rooms.example/abc", true},
        {"http://rooms.example/12?from=list", true},
        {"http://rooms.example", true},
        {"ftp://rooms.example/x", false},
        {"http://rooms.example/18446744073709551616", true}, // wider than 64 bits
        {"http://rooms.example/-5", true},
    };
    for (const auto& c : cases) {
        m_catcher.opened.clear();
        hall().linkClicked(QUrl(QLatin1String(c.link)));
        EXPECT_EQ(m_catcher.opened.size(), c.opened ? 1 : 0) << c.link;
        EXPECT_EQ(hall().CurrentPage(), 0) << c.link;
        EXPECT_EQ(manager().currentChannelId(), 0u) << c.link;
    }
    EXPECT_TRUE(blackListChannels().empty());
}

TEST_F(HallEnterTest, ARoomLinkWiderThan32BitsEntersThatRoom)
{
    // Channel ids are 64-bit end to end: a link is not cut to its low bits.
    hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/99999999999")));
    EXPECT_EQ(hall().CurrentPage(), 3);
    EXPECT_EQ(manager().currentChannelId(), Q_UINT64_C(99999999999));
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{Q_UINT64_C(99999999999)});
    EXPECT_TRUE(m_catcher.opened.isEmpty());
}

TEST_F(HallEnterTest, RecentOrHostEntryKeepsThePageShown)
{
    hall().EnterRecentChannel(808);
    EXPECT_EQ(hall().CurrentPage(), 0);
    EXPECT_EQ(stackIndex(), 0);
    EXPECT_FALSE(toolBarShown());
    EXPECT_EQ(manager().currentChannelId(), 808u);
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{808});
}

TEST_F(HallEnterTest, EnteredRoomShowsTheRoomPageAndSendsTheFirstRequests)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nAnchorValue1 = 31;
    }
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    enterRoom(4242);

    EXPECT_EQ(hall().CurrentPage(), 1);
    EXPECT_EQ(stackIndex(), 1);
    EXPECT_TRUE(toolBarShown());
    EXPECT_TRUE(HallTestAccess::ChannelPill(hall())->isVisibleTo(&hall()));
    EXPECT_TRUE(HallTestAccess::ChannelPill(hall())->IsRoomStyle());
    EXPECT_FALSE(child("m_classWidget")->isVisibleTo(&hall()));
    EXPECT_TRUE(child("m_retBackBtn")->isVisibleTo(&hall()));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("self")));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("my sign")));

    // Two interest groups, then the room requests in their order.
    const std::vector<std::string> expected = {"RegisterInterestGroupId",
                                               "RegisterInterestGroupId",
                                               "GetChannelInfo",
                                               "GetChannelWriteLimit",
                                               "QueryAccountBalance",
                                               "GetChannelManager",
                                               "GetGift",
                                               "GetAmusementTask",
                                               "GetVipUsers",
                                               "GetExpendTopUser",
                                               "GetCarConfig",
                                               "GetChannelNotice",
                                               "GetMicStateInfo"};
    EXPECT_EQ(roomOperations(), expected);
    const auto groups = callsOf("RegisterInterestGroupId");
    ASSERT_EQ(groups.size(), 2u);
    const auto room = roomtest::recordOf<RegisterInterestGroupIdRequest_t>(groups[0]);
    const auto all = roomtest::recordOf<RegisterInterestGroupIdRequest_t>(groups[1]);
    // Packed as on the wire: each field is copied out, not bound to a reference.
    using roomtest::valueOf;
    EXPECT_EQ(valueOf(room.user_id), quint64(kOwnUserId));
    EXPECT_EQ(valueOf(room.count), 1u);
    EXPECT_EQ(valueOf(room.entries[0].number), 4242u);
    EXPECT_EQ(valueOf(room.entries[0].type), 1u);
    EXPECT_EQ(valueOf(all.entries[0].number), ~quint64(0));

    ASSERT_EQ(hub().count("sigChangeChannel"), 1);
    EXPECT_EQ(hub().args("sigChangeChannel").value(0).toLongLong(), 4242);
    ASSERT_EQ(hub().count("GetVideoBackPics_signle"), 1);
    EXPECT_EQ(hub().args("GetVideoBackPics_signle").value(0).toLongLong(), 31);
    EXPECT_EQ(hub().count("GetChnInfo_signle"), 1);

    // The room entry number: own id followed by the seconds since 1970.
    const QString entry = QString::number(manager().m_GUID);
    ASSERT_TRUE(entry.startsWith(QStringLiteral("1001"))) << entry.toStdString();
    EXPECT_GE(entry.mid(4).toLongLong(), before);
}

TEST(LobbyPagesTest, RoomEntryNumberIsZeroWhenTheDigitsDoNotFit)
{
    EXPECT_EQ(LobbyPages::roomEntryNumber(1001, 1700000000), 10011700000000LL);
    EXPECT_EQ(LobbyPages::roomEntryNumber(1234567890, 1700000000), 0);
    EXPECT_EQ(LobbyPages::roomOfLink(QUrl(QStringLiteral("http://h/77/x"))), 77u);
    EXPECT_EQ(LobbyPages::roomOfLink(QUrl(QStringLiteral("http://h/-5"))), 0u);
}

TEST_F(HallEnterTest, LinkToTheOpenRoomReturnsToItWithoutRequests)
{
    enterRoom(500);
    hall().ReturnBackHall();
    ASSERT_EQ(hall().CurrentPage(), 0);
    EXPECT_FALSE(HallTestAccess::ChannelPill(hall())->IsRoomStyle());
    EXPECT_FALSE(toolBarShown());
    journal().clearCalls();

    hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/500")));

    EXPECT_EQ(hall().CurrentPage(), 1);
    EXPECT_EQ(stackIndex(), 1);
    EXPECT_TRUE(roomOperations().empty());
    EXPECT_NE(manager().m_GUID, 0u);
    // Returning re-announces the room to the room panels.
    EXPECT_EQ(hub().count("sigChangeChannel"), 2);
}

TEST_F(HallEnterTest, LinkToAnotherRoomLeavesTheOpenOneThenEntersTheNew)
{
    enterRoom(500);
    journal().clearCalls();
    Show* show = child<Show>("m_showPage");

    hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/600")));

    const std::vector<std::string> ops = roomOperations();
    const auto exitAt = std::find(ops.begin(), ops.end(), "ExitChannel");
    const auto enterAt = std::find(ops.begin(), ops.end(), "GetChannelBlackList");
    ASSERT_NE(exitAt, ops.end());
    ASSERT_NE(enterAt, ops.end());
    EXPECT_LT(exitAt, enterAt);
    EXPECT_EQ(roomtest::recordOf<ExitChannelRequest_s>(callsOf("ExitChannel")[0]).channel_id, 500u);
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{600});
    EXPECT_EQ(manager().currentChannelId(), 600u);
    EXPECT_EQ(manager().m_nPendingChannelId, 0);
    EXPECT_EQ(hall().CurrentPage(), 3);
    EXPECT_EQ(stackIndex(), 3);
    EXPECT_EQ(ShowTestAccess::ExitCount(*show), 1);
    EXPECT_EQ(hub().count("signal_ExitChannelUpdateMicOrder"), 1);
}

TEST_F(HallEnterTest, LeavingWithoutPendingRoomReturnsToTheLobby)
{
    enterRoom(500);
    journal().clearCalls();

    hall().CloseRecWidget();

    EXPECT_EQ(callsOf("ExitChannel").size(), 1u);
    EXPECT_TRUE(blackListChannels().empty());
    EXPECT_EQ(manager().currentChannelId(), 0u);
    EXPECT_EQ(hall().CurrentPage(), 0);
    EXPECT_EQ(stackIndex(), 0);
    EXPECT_FALSE(toolBarShown());
    EXPECT_FALSE(HallTestAccess::ChannelPill(hall())->isVisibleTo(&hall()));
    EXPECT_EQ(HallTestAccess::SavedPillWidth(hall()), 0);
    EXPECT_EQ(ShowTestAccess::ExitCount(*child<Show>("m_showPage")), 1);
}

// The lobby page that comes back from a room, kept open or left, is the one
// it showed: nothing loads it again (the refresh button does that).
TEST_F(HallEnterTest, TheLobbyPageComesBackAsItWas)
{
    struct Road
    {
        const char* what;
        std::function<void()> go;
    };
    const Road roads[] = {
        {"back button, room kept", [this] { hall().ReturnBackHall(); }},
        {"room window asks to leave",
         [this] { emit child<Show>("m_showPage")->ReturnHallAddExitChannel(); }},
        {"close button in the room", [this] { hall().CloseWidget(); }},
        {"left from the lobby page with the pill's close button",
         [this] {
             hall().ReturnBackHall();
             hall().CloseRecWidget();
         }},
    };
    auto* lobbyPage = child<QWebView>("m_hallWebView");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        enterRoom(500);
        ASSERT_EQ(hall().CurrentPage(), 1);
        QCoreApplication::processEvents();
        QSignalSpy loads(lobbyPage, &QWebView::loadStarted);
        road.go();
        QCoreApplication::processEvents();
        EXPECT_EQ(hall().CurrentPage(), 0);
        EXPECT_EQ(loads.count(), 0);
        manager().setCurrentChannelId(0);
    }
}

TEST_F(HallEnterTest, RoomWindowAskingToLeaveGoesBackAndClears)
{
    enterRoom(500);
    journal().clearCalls();
    emit child<Show>("m_showPage")->ReturnHallAddExitChannel();
    EXPECT_EQ(hall().CurrentPage(), 0);
    EXPECT_EQ(manager().currentChannelId(), 0u);
    EXPECT_TRUE(callsOf("ExitChannel").empty()); // it sends nothing itself
    EXPECT_EQ(ShowTestAccess::ExitCount(*child<Show>("m_showPage")), 1);
}

TEST_F(HallEnterTest, RefusalsShowThePromptOnceAndBringTheLobbyBack)
{
    const auto promptText = [this] {
        QStringList texts;
        for (QLabel* label : hall().Prompt()->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    };
    struct Refusal
    {
        const char* name;
        void (DataIntActGlobalSignal::*signal)();
        QString text;
    };
    const Refusal refusals[] = {
        {"black list", &DataIntActGlobalSignal::ForbidEnterChannel_signal,
         QStringLiteral("您被封了ID，暂时不能进入此频道，请联系频道管理员！")},
        // The data layer keeps the room being entered on this road.
        {"kicked out lately", &DataIntActGlobalSignal::BeTickoutChannel_signal,
         QStringLiteral("您被踢出此频道，暂时不能进入，请联系频道管理员！")},
    };
    // Away from the screen's corner: the prompt opens over the lobby.
    hall().resize(1194, 720);
    hall().move(40, 30);
    hall().show();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        hall().Prompt()->hide();
        hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/700")));
        ASSERT_EQ(hall().CurrentPage(), 3);
        emit(DataIntActGlobalSignal::instance()->*refusal.signal)();
        ASSERT_TRUE(hall().Prompt()->isVisible());
        EXPECT_TRUE(promptText().contains(refusal.text)) << promptText().toStdString();
        // Over the lobby (which is wider than the test screen, so that the
        // prompt is kept on the screen rather than centred exactly).
        EXPECT_TRUE(hall().frameGeometry().contains(hall().Prompt()->frameGeometry()))
            << "the prompt opens at " << hall().Prompt()->x() << "," << hall().Prompt()->y();
        // The lobby's page, not the waiting page under the prompt.
        EXPECT_EQ(hall().CurrentPage(), 0);
        EXPECT_EQ(stackIndex(), 0);
        EXPECT_FALSE(toolBarShown());
        EXPECT_TRUE(child("m_classWidget")->isVisibleTo(&hall()));
        EXPECT_EQ(manager().currentChannelId(), 0u);
        // A second refusal leaves the first one's words.
        for (const Refusal& other : refusals) {
            emit(DataIntActGlobalSignal::instance()->*other.signal)();
        }
        EXPECT_TRUE(promptText().contains(refusal.text));
    }
    // Nothing is left to leave: the close button sends no exit.
    hall().Prompt()->hide();
    journal().clearCalls();
    QTest::mouseClick(child("m_closeBtn"), Qt::LeftButton);
    EXPECT_TRUE(callsOf("ExitChannel").empty());
}

TEST_F(HallEnterTest, BlackListRequestThatCannotBeSentFailsBackToTheLobby)
{
    journal().scriptResults({0});
    hall().linkClicked(QUrl(QStringLiteral("http://rooms.example/701")));

    EXPECT_EQ(hall().CurrentPage(), 0);
    EXPECT_EQ(stackIndex(), 0);
    EXPECT_EQ(manager().currentChannelId(), 0u);
    ASSERT_TRUE(hall().Prompt()->isVisible());
    QStringList texts;
    for (QLabel* label : hall().Prompt()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("进入房间失败")));
    EXPECT_TRUE(texts.contains(QStringLiteral("操作提示")));
}

// The question is asked over the room without a modal loop (closing a modal
// box under a window manager is an X error); its answer decides.
TEST_F(HallEnterTest, CloseWhileHoldingTheMicrophoneAsksFirst)
{
    enterRoom(500);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = kOwnUserId;
    }
    journal().clearCalls();
    // A modal question would hold the test in its loop: answered "否" at
    // once, and noted.
    bool modal = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&modal] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            modal = true;
            box->button(QMessageBox::No)->click();
        }
    });
    watch.start(10);
    const auto question = [this] {
        return hall().findChild<QMessageBox*>(QStringLiteral("m_leaveQuestion"));
    };

    const struct
    {
        QMessageBox::StandardButton answer;
        int pageThen;
        std::size_t exits;
    } answers[] = {{QMessageBox::No, 1, 0}, {QMessageBox::Yes, 0, 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer == QMessageBox::Yes ? "yes" : "no");
        hall().CloseWidget();
        EXPECT_FALSE(modal) << "the question holds the program in a modal loop";
        QMessageBox* box = question();
        ASSERT_TRUE(box && box->isVisible());
        EXPECT_TRUE(box->text().contains(QStringLiteral("您正在麦序上")));
        EXPECT_EQ(hall().CurrentPage(), 1) << "left before the answer";
        box->button(a.answer)->click();
        EXPECT_EQ(hall().CurrentPage(), a.pageThen);
        EXPECT_EQ(callsOf("ExitChannel").size(), a.exits);
    }
    EXPECT_EQ(manager().currentChannelId(), 0u);
}

TEST_F(HallEnterTest, HostSideHidesAndShowsTheLobbyAndCloseReportsIt)
{
    EXPECT_TRUE(GlobalSignal::instance()->isHallOpen());
    hall().show();
    emit GlobalSignal::instance()->signal_HallHide();
    EXPECT_FALSE(hall().isVisible());
    emit GlobalSignal::instance()->signal_HallShow();
    EXPECT_TRUE(hall().isVisible());

    QTest::mouseClick(child("m_closeBtn"), Qt::LeftButton);
    EXPECT_FALSE(hall().isVisible());
    EXPECT_FALSE(GlobalSignal::instance()->isHallOpen());
}

// The host shows the lobby in place of the window that had the keyboard:
// the lobby becomes the active window, also when it was on the screen
// already behind another one.
TEST_F(HallEnterTest, TheLobbyTheHostShowsBecomesTheActiveWindow)
{
    QWidget other;
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown before" : "hidden before");
        hall().setVisible(shownBefore);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return other.isActiveWindow(); }, 5000));

        emit GlobalSignal::instance()->signal_HallShow();
        EXPECT_TRUE(hall().isVisible());
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return hall().isActiveWindow(); }, 5000));
    }
}

// The page is the service's own over HTTPS: it gets the sign-in items, and
// the token never travels in an address.
// The page opens in the system's browser, so its address carries a
// single-use ticket, asked for with the token in a request body, in place of
// the token.
TEST_F(HallEnterTest, ChannelManagementPageOverHttpsCarriesItsTicketButNoToken)
{
    testsupport::HttpResponse ticket;
    ticket.body = R"({"resultcode":200,"ticket":"9c0ffee1"})";
    m_server.setResponse(QByteArrayLiteral("/Channelpc/pageticket"), ticket);
    hall().ChnMangerClick();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_catcher.opened.size() == 1; }, 10000));
    const auto asked = m_server.requests(QByteArrayLiteral("/Channelpc/pageticket"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().body.contains("token=")) << "the token travels in the body";
    const QUrl url = m_catcher.opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(url.path(), QStringLiteral("/live/Channel/channelinfo"));
    EXPECT_EQ(url.query(),
              QStringLiteral("UserId=1001&ticket=9c0ffee1&token_userid=1001&device=6&version=1"));

    // A ticket that nobody here asked for opens nothing.
    DataIntActGlobalSignal::instance()->UpdatePageTicket(QStringLiteral("77aa"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_catcher.opened.size(), 1);
}

TEST_F(HallEnterTest, ShareLinkCarriesTheAnchorNameAsOneValue)
{
    enterRoom(500);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_strAnchorText = QStringLiteral("a&b #c");
    }
    hall().SinaShareClick();
    ASSERT_EQ(m_catcher.opened.size(), 1);
    const QUrlQuery query(m_catcher.opened.first());
    EXPECT_EQ(m_catcher.opened.first().scheme(), QStringLiteral("https"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ChannelId")), QStringLiteral("500"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("AnchorName"), QUrl::FullyDecoded),
              QStringLiteral("a&b #c"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("Mode")), QStringLiteral("weibo"));
    // The service's own HTTPS page gets the sign-in items, never the token.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token_userid")), QStringLiteral("1001"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("device")), QStringLiteral("6"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("token")));
}

} // namespace

#include "HallEnterTest.moc"
