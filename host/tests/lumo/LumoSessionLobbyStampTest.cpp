// The start-up benchmark stops at the lobby's "lobby" stamp: it must be
// taken once the lobby has been painted, as the login window's stamp is, and
// not when the lobby has merely been asked to show itself.

#include "Hall.h"
#include "LoopbackWebSettings.h"
#include "LumoApp.h"
#include "LumoSession.h"
#include "QChanelDateManger.h"
#include "TestControl.h"
#include "WebApiSettings.h"
#include "WebSession.h"
#include "testsupport/TempDir.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <testsupport/qt/HttpTestServer.h>
#include <testsupport/qt/QtWait.h>

namespace {

// Whether the stamp was there when the lobby received its first paint.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(lumo::TestControl& control) : m_control(control) {}
    bool painted = false;
    bool stampedBeforePaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            stampedBeforePaint = m_control.run(QStringLiteral("stamp lobby")).startsWith("ok ");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    lumo::TestControl& m_control;
};

class LumoSessionLobbyStampTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_inFolder.emplace(m_folder.path());
        ASSERT_TRUE(m_server.start());
        // Every page and request of the session goes to the loopback server.
        sendEveryRequestTo(m_server);
        WebSession::setLogin(10005, QStringLiteral("token"));
    }

    void TearDown() override
    {
        m_session.reset();
        QChanelDateManger::release();
        WebSession::clear();
        WebApiSettings::resetToDefaults();
    }

    testsupport::TempDir m_folder;
    std::optional<testsupport::ScopedCurrentDir> m_inFolder;
    testsupport::HttpTestServer m_server;
    lumo::DeviceLists m_devices;
    std::unique_ptr<lumo::LumoSession> m_session;
};

TEST_F(LumoSessionLobbyStampTest, TheLobbyStampIsTakenAfterTheLobbysFirstPaint)
{
    const std::unique_ptr<lumo::TestControl> control = lumo::TestControl::forTests();
    m_session = std::make_unique<lumo::LumoSession>(10005, m_devices);
    m_session->start();
    FirstPaintWatch watch(*control);
    m_session->hall()->installEventFilter(&watch);

    EXPECT_EQ(control->run(QStringLiteral("stamp lobby")), QStringLiteral("error not yet"));
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return control->run(QStringLiteral("stamp lobby")).startsWith("ok "); }, 10000));
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.stampedBeforePaint);
}

} // namespace
