// The audio/video core on the real media engine and a media server on a free
// loopback port: the own camera goes up as host, the first microphone's
// player shows it in its play widget; the anchor goes off the microphone and
// on again and the player shows the new picture and plays the sound; when the
// media server dies and comes back, the player's lost connection runs the
// media reconnect, after which the host publishes again and the rebuilt
// player shows it again.

#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"
#include "PlayerApiBackend.h"
#include "PlayerApiMedia.h"
#include "testsupport/MediaServer.h"
#include "testsupport/qt/QtWait.h"
#include "PlayWidgetTestAccess.h"

#include <QHBoxLayout>

#include <memory>

namespace {

constexpr quint64 kSelf = 7;
constexpr quint64 kRoom = 1001;

// The picture number of what a play widget shows (-1 for none).
int shownNumber(const PlayWidget* widget)
{
    const QImage picture = PlayWidgetTestAccess::LastPicture(*widget).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        return -1;
    }
    playerapi::VideoFrame frame;
    frame.width = picture.width();
    frame.height = picture.height();
    auto pixels = std::make_shared<std::vector<std::uint8_t>>();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = picture.constScanLine(y);
        pixels->insert(pixels->end(), line, line + picture.width() * 4);
    }
    frame.pixels = pixels;
    return playerapi::frameNumber(frame);
}

class ReconnectMediaServerTest : public ::testing::Test
{
protected:
    ReconnectMediaServerTest() : m_cwd(m_dir.path())
    {
        // The real engine, not the model the other tests of this library use.
        playerapi::setBackend(nullptr);
        playerapi::setTestDevices(true);
        playview::detail::setApplicationFolder(QString::fromStdString(m_dir.str()));
    }
    ~ReconnectMediaServerTest() override
    {
        if (core) {
            core->AV_SetAllPlayerDown();
            core->AV_SetHostDown(0);
            core->AV_LeaveRoom();
            core->AV_CloseServer();
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.start());
        ASSERT_NE(AudioAndVideoControl::CreateInstance(), nullptr);
        core = pvtest::core();
        core->AV_SetPlayView(&view);
        pvtest::setSelf(kSelf);
        pvtest::setAnchor(kSelf);
        pvtest::setChannel(kRoom);
        pvtest::setMicQueue({kSelf}, 2, kSelf);
        ShowDataManager* data = pvtest::data();
        data->m_strAVServerIp = QStringLiteral("127.0.0.1");
        data->m_nAVServerPort = m_server.port();
        data->m_nOperateCallbackCount = 0;
        data->m_bLeftRoom = false;
        ASSERT_TRUE(core->AV_ConnectServer("127.0.0.1", m_server.port(), kSelf));
        ASSERT_TRUE(core->AV_EnterRoom(kRoom));
    }

    // The own test camera and microphone go up as the host, and the anchor
    // turns her picture and her sound on (a host sends neither before).
    bool hostUp()
    {
        return core->AV_SetHostUp(playerapi::kTestCamera, playerapi::kTestMicrophone, 0, kSelf) &&
               core->AV_HostStartAV();
    }

    PlayWidget* player()
    {
        QHBoxLayout* row = view.PlayerRow();
        for (int i = 0; i < row->count(); ++i) {
            auto* widget = dynamic_cast<PlayWidget*>(row->itemAt(i)->widget());
            if (widget && !widget->IsHost()) {
                return widget;
            }
        }
        return nullptr;
    }

    // The player's widget shows pictures whose numbers move on.
    bool playing(int atLeast = 0)
    {
        PlayWidget* widget = player();
        return widget && shownNumber(widget) >= atLeast;
    }

    // The host and the player of its stream go up, and the player shows
    // picture `atLeast` or a later one.
    bool upAndPlaying(int atLeast)
    {
        return hostUp() && core->AV_SetPlayerUp(kSelf) &&
               testsupport::qtWaitUntil([&] { return playing(atLeast); }, 15000);
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
    testsupport::MediaServer m_server{(m_dir.path() / "media").string()};
    PlayView view;
    AV_ControlCore* core = nullptr;
};

TEST_F(ReconnectMediaServerTest, TheAnchorGoesOffAndBackOnTheMicrophoneAndThePlayerFollows)
{
    // Far enough into the first camera's count (3 s) that its restart
    // shows, even after the new stream's first key picture (every 25).
    ASSERT_TRUE(upAndPlaying(75));
    PlayWidget* shown = player();
    const int last = shownNumber(shown);

    ASSERT_TRUE(core->AV_SetHostDown(0));
    EXPECT_FALSE(core->AV_HasHost());
    ASSERT_TRUE(hostUp());
    EXPECT_TRUE(core->AV_HasHost());

    // The same player shows the new publication: a new camera counts its
    // pictures from 0 again, and they move on.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            const int number = shownNumber(player());
            return number >= 0 && number < last;
        },
        15000));
    EXPECT_EQ(player(), shown);
    const int resumed = shownNumber(player());
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return shownNumber(player()) > resumed; }, 15000));
    // And plays the new microphone's tone.
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [&] {
            playerapi::PlayerStats stats;
            return playerapi::playerStats(player()->GetHandle(), stats) && stats.lastLevel > 0.05;
        },
        15000));
}

TEST_F(ReconnectMediaServerTest, HostAndPlayerComeBackAfterTheMediaServerRestarts)
{
    ASSERT_TRUE(upAndPlaying(0));
    PlayWidget* before = player();
    const int first = shownNumber(before);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return shownNumber(player()) > first; }, 15000));
    EXPECT_EQ(PlayWidgetTestAccess::LastPicture(*before).size(), QSize(640, 360));

    // The server dies. The player's callback (-1) waits before it asks for
    // the restart; the server is back on the same port meanwhile.
    playview::detail::timing().callbackRestartDelayMs = 3000;
    m_server.stop();
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            return pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                                  QStringLiteral("Operate_Callback:Lumo_playerCreate失败后，进入"));
        },
        15000));
    ASSERT_TRUE(m_server.start());

    // The core's reconnect takes the player down, closes, connects, enters
    // the room (the host publishes again) and sets the first microphone's
    // player up again.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            return pvtest::logHas(QStringLiteral("ReConnectLog.txt"),
                                  QStringLiteral("重新开启音视视频成功,切换到播放区！"));
        },
        20000));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return playing(0); }, 15000));
    PlayWidget* after = player();
    const int resumed = shownNumber(after);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return shownNumber(player()) > resumed; }, 15000));
    EXPECT_TRUE(pvtest::data()->m_bAVServerConnected);
    EXPECT_TRUE(core->AV_HasHost());
}

} // namespace
