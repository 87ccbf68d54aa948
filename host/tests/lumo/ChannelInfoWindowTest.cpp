// The channel-information window shows the room's notice as the service sent
// it, for the room it was sent for, as plain text.

#include "ChannelInfoWindow.h"

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "testsupport/qt/QtWait.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

constexpr quint64 kRoom = 1001;
constexpr quint64 kOtherRoom = 1002;

QString noticeOf(const lumo::ChannelInfoWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("m_noticeLabel"))->text();
}

class ChannelInfoWindowTest : public ::testing::Test
{
protected:
    ChannelInfoWindowTest() { ShowDataManager::instance()->setCurrentChannelId(kRoom); }
    ~ChannelInfoWindowTest() override { ShowDataManager::instance()->setCurrentChannelId(0); }

    void serviceSends(const QString& notice)
    {
        DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(notice);
    }

    lumo::ChannelInfoWindow window;
};

TEST_F(ChannelInfoWindowTest, ShowsTheNoticeTheServiceSentForTheRoom)
{
    const QString notice = QStringLiteral("<b>欢迎</b> 今晚八点开播");
    serviceSends(notice);
    window.setChannel(kRoom);
    EXPECT_EQ(noticeOf(window), notice);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("m_noticeLabel"))->textFormat(),
              Qt::PlainText);

    // A later notice replaces it, also while the window is open.
    window.show();
    serviceSends(QStringLiteral("改了"));
    EXPECT_TRUE(
        testsupport::qtWaitUntil([&] { return noticeOf(window) == QStringLiteral("改了"); }));
}

TEST_F(ChannelInfoWindowTest, ANoticeOfAnotherRoomIsNotShown)
{
    serviceSends(QStringLiteral("first room"));
    ShowDataManager::instance()->setCurrentChannelId(kOtherRoom);
    window.setChannel(kOtherRoom);
    EXPECT_EQ(noticeOf(window), QString());
    window.setChannel(kRoom);
    EXPECT_EQ(noticeOf(window), QString());
}

} // namespace
