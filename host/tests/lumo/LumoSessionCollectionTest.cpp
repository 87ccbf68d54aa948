// A signed-in session asks the web API for its user's collected rooms, so
// that the lobby's more menu knows them after a restart: once per sign-in,
// for the user who signed in, and a new sign-in (after a logout) asks again
// and forgets the rooms of the user before.

#include "HttpReqAndRes.h"
#include "LoopbackWebSettings.h"
#include "LumoApp.h"
#include "LumoSession.h"
#include "QChanelDateManger.h"
#include "WebApiSettings.h"
#include "WebSession.h"
#include "testsupport/TempDir.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <testsupport/qt/HttpTestServer.h>
#include <testsupport/qt/QtWait.h>

namespace {

const QByteArray kListPath = "/Channelpc/colllist";

QList<qint64> collectedIds()
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    return QChanelDateManger::instance()->m_collectMap.keys();
}

QString collectedName(qint64 channelId)
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    return QChanelDateManger::instance()->m_collectMap.value(channelId).m_strChannelName;
}

class LumoSessionCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_inFolder.emplace(m_folder.path());
        ASSERT_TRUE(m_server.start());
        sendEveryRequestTo(m_server);
        // Each user's list as the service keeps it.
        m_server.setHandler(kListPath, [](const testsupport::HttpRequestRecord& request) {
            const bool erin = request.body.contains("userid=10005&");
            testsupport::HttpResponse response;
            response.body = erin ? R"({"resultcode":"200","result":[)"
                                   R"({"roomiD":"1001","roomname":"星光大厅","online":3},)"
                                   R"({"roomiD":"1002","roomname":"二号厅","online":0}]})"
                                 : R"({"resultcode":"200","result":[)"
                                   R"({"roomiD":"1003","roomname":"三号厅","online":1}]})";
            return response;
        });
    }

    void TearDown() override
    {
        m_session.reset();
        QChanelDateManger::release();
        WebSession::clear();
        WebApiSettings::resetToDefaults();
    }

    // The data library has logged the user in; the host makes the session.
    void signIn(quint64 userId)
    {
        WebSession::setLogin(static_cast<qint64>(userId), QStringLiteral("token-%1").arg(userId));
        m_session = std::make_unique<lumo::LumoSession>(userId, m_devices);
        m_session->start();
    }

    // The session's windows go as at a logout.
    void signOut()
    {
        m_session->hideWindows();
        m_session.reset();
        WebSession::clear();
    }

    QList<QByteArray> listRequestBodies() const
    {
        QList<QByteArray> bodies;
        for (const testsupport::HttpRequestRecord& request : m_server.requests(kListPath)) {
            bodies << request.body;
        }
        return bodies;
    }

    testsupport::TempDir m_folder;
    std::optional<testsupport::ScopedCurrentDir> m_inFolder;
    testsupport::HttpTestServer m_server;
    lumo::DeviceLists m_devices;
    std::unique_ptr<lumo::LumoSession> m_session;
};

TEST_F(LumoSessionCollectionTest, EverySignInAsksOnceForItsUsersCollection)
{
    struct SignIn
    {
        quint64 userId;
        QList<qint64> collected;
    };
    // erin, then (after a logout) bob, then erin again.
    const SignIn signIns[] = {{10005, {1001, 1002}}, {10002, {1003}}, {10005, {1001, 1002}}};
    int asked = 0;
    for (const SignIn& step : signIns) {
        SCOPED_TRACE(step.userId);
        signIn(step.userId);
        ++asked;
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return collectedIds() == step.collected; }))
            << "collected: " << collectedIds().size();
        const QList<QByteArray> bodies = listRequestBodies();
        ASSERT_EQ(bodies.size(), asked);
        EXPECT_TRUE(
            bodies.last().contains("userid=" + QByteArray::number(step.userId) + "&rows=100"))
            << bodies.last().toStdString();
        signOut();
    }
    EXPECT_EQ(collectedName(1001), QStringLiteral("星光大厅"));
}

} // namespace
