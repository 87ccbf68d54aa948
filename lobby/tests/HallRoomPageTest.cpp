// The room window is the lobby's largest part and is not seen before a room
// is entered: the lobby builds it once it has been painted, or when a room
// is entered first. Whenever it comes, it is there and as it would have been
// had it been built with the lobby: on the room page, hearing the room's
// entry before the lobby announces the room to its panels, with the user's
// own head picture and the maximised lobby.

#include "ActiveUserInfoWidget.h"
#include "DataHubTypes.h"
#include "GlobalSignal.h"
#include "LobbyTestSupport.h"
#include "Show.h"
#include "ShowTestAccess.h"
#include "UserRightClickMenu.h"
#include "show/ShowDataManagerLocks.h"

#include <QAction>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

class HallRoomPageTest : public LobbyFixture
{
protected:
    Show* roomWindow() const { return child<Show>("m_showPage"); }
    QWidget* roomPage() const { return child<QStackedWidget>("m_mainStackedWidget")->widget(1); }
    // The level actions of the room's user menu that carry the check mark.
    int checkedLevels() const
    {
        int count = 0;
        for (QAction* action : roomWindow()->userMenu()->findChildren<QAction*>())
            if (!action->icon().isNull())
                ++count;
        return count;
    }
};

TEST_F(HallRoomPageTest, IsBuiltOnceTheLobbyHasBeenPainted)
{
    EXPECT_EQ(roomWindow(), nullptr);
    hall().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hall()));
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return roomWindow() != nullptr; }, 10000));
    EXPECT_EQ(roomWindow()->parentWidget(), roomPage());
    EXPECT_EQ(hall().findChildren<Show*>().size(), 1);
    // Still on the lobby page.
    EXPECT_EQ(stackIndex(), 0);
    EXPECT_FALSE(roomWindow()->isVisible());
}

// Each way a room is first reached before the window was built.
struct FirstNeed
{
    const char* name;
    std::function<void(Hall&)> act;
};

void PrintTo(const FirstNeed& need, std::ostream* out)
{
    *out << need.name;
}

class HallRoomPageFirstNeedTest : public HallRoomPageTest,
                                  public ::testing::WithParamInterface<FirstNeed>
{
};

TEST_P(HallRoomPageFirstNeedTest, TheRoomShowsOnItsPageWithTheWindowResetForTheRoom)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = manage_level_ma;
    }
    ASSERT_EQ(roomWindow(), nullptr);
    GetParam().act(hall());
    ASSERT_NE(roomWindow(), nullptr);
    EXPECT_EQ(hall().findChildren<Show*>().size(), 1);
    EXPECT_EQ(roomWindow()->parentWidget(), roomPage());
    EXPECT_EQ(hall().CurrentPage(), 1);
    EXPECT_EQ(stackIndex(), 1);
    EXPECT_TRUE(roomWindow()->isVisibleTo(&hall()));
    // The window heard the entry (once): the user's level is marked in
    // its user menu.
    EXPECT_EQ(checkedLevels(), 1);
    // The card names the user, as the lobby fills it at the entry.
    QStringList texts;
    for (QLabel* label : roomWindow()->GetCurUserInfoWidget()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("self")))
        << texts.join(QLatin1Char('|')).toStdString();
    // Leaving resets the window that was built.
    hall().CloseRecWidget();
    EXPECT_EQ(ShowTestAccess::ExitCount(*roomWindow()), 1);
    EXPECT_EQ(hall().CurrentPage(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HallRoomPageFirstNeedTest,
    ::testing::Values(
        // The data layer announces the room at once.
        FirstNeed{"Announced",
                  [](Hall&) {
                      ShowDataManager::instance()->setCurrentChannelId(500);
                      emit DataIntActGlobalSignal::instance()->UpDataUI_EnterChannel_signle();
                  }},
        // A room link of the lobby's page, then the answer.
        FirstNeed{"Link",
                  [](Hall& hall) {
                      hall.linkClicked(QUrl(QStringLiteral("http://rooms.example/500")));
                      emit DataIntActGlobalSignal::instance()->UpDataUI_EnterChannel_signle();
                  }},
        // The host enters the room again after a recovered connection.
        FirstNeed{"Recent",
                  [](Hall& hall) {
                      hall.EnterRecentChannel(500);
                      emit DataIntActGlobalSignal::instance()->UpDataUI_EnterChannel_signle();
                  }}),
    [](const ::testing::TestParamInfo<FirstNeed>& info) { return std::string(info.param.name); });

TEST_F(HallRoomPageTest, AWindowBuiltBeforeTheEntryHearsItBeforeTheLobbyAnnouncesTheRoom)
{
    hall().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hall()));
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return roomWindow() != nullptr; }, 10000));
    // The order of the entry's receivers: the window, then the lobby (whose
    // room announcement the panels hear).
    std::vector<std::string> order;
    QObject probe;
    QObject::connect(
        DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::sigChangeChannel, &probe,
        [&] { order.push_back(checkedLevels() == 1 ? "announced after reset" : "announced"); });
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = manage_level_ma;
    }
    enterRoom(500);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "announced after reset");
    EXPECT_EQ(checkedLevels(), 1);
}

TEST_F(HallRoomPageTest, AWindowBuiltLateShowsTheHeadPictureThatCameBefore)
{
    USER_INFO profile = QUserManger::instance()->signedInProfile();
    QPixmap head(60, 60);
    head.fill(QColor(200, 30, 30));
    profile.m_headPixmap = head;
    QUserManger::instance()->setSignedInProfile(profile);
    emit GlobalSignal::instance()->Signal_UpdateHeadPixmapForShow();

    enterRoom(500);
    ASSERT_NE(roomWindow(), nullptr);
    bool shown = false;
    for (QLabel* label : roomWindow()->GetCurUserInfoWidget()->findChildren<QLabel*>()) {
        const QPixmap picture = label->pixmap(Qt::ReturnByValue);
        if (!picture.isNull() &&
            picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2) ==
                QColor(200, 30, 30))
            shown = true;
    }
    EXPECT_TRUE(shown);
}

TEST_F(HallRoomPageTest, MaximisingTheLobbyBeforeTheWindowWasBuiltReachesIt)
{
    hall().MaxWindow();
    ASSERT_NE(roomWindow(), nullptr);
    EXPECT_TRUE(ShowTestAccess::IsMaxing(*roomWindow()));
}

} // namespace
