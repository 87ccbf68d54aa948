// The login flow's reports of a lost connection, its recovery and the login
// the data library sends again after it, in the order they happened.

#include "GlobalSignal.h"
#include "LoginFlow.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUserManger.h"
#include "testsupport/qt/QtWait.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace host {

struct LoginFlowTestAccess
{
    // As after the first login's answer.
    static void signedIn(LoginFlow& flow)
    {
        flow.m_phase = LoginFlow::Phase::Online;
        flow.m_userId = 10001;
        flow.m_everLoggedIn = true;
    }
    // As when the first login block has been sent.
    static void loginSent(LoginFlow& flow) { flow.m_phase = LoginFlow::Phase::LoggingIn; }
};

namespace {

class LoginFlowTest : public ::testing::Test
{
protected:
    ~LoginFlowTest() override
    {
        QLoginManger::release();
        QUserManger::release();
    }
};

// The network library's threads report the loss, then the recovery, then
// the answer to the login sent again: the flow reports them in that order,
// however late this thread gets to them. A loss reported after the login
// again would stop the room entry that login starts.
TEST_F(LoginFlowTest, ALossAndItsRecoveryAreReportedBeforeTheLoginAgain)
{
    LoginFlow flow;
    LoginFlowTestAccess::signedIn(flow);
    QStringList reports;
    QObject::connect(&flow, &LoginFlow::disconnected, [&] { reports << "disconnected"; });
    QObject::connect(&flow, &LoginFlow::recovered, [&] { reports << "recovered"; });
    QObject::connect(&flow, &LoginFlow::loggedIn,
                     [&](quint64, const QString&, bool again) {
                         reports << (again ? "logged in again" : "logged in");
                     });

    // All three are waiting before this thread handles the first.
    std::thread network([] {
        GlobalSignal::instance()->ServerDisconnected();
        GlobalSignal::instance()->ServerRecovered();
        QImDataGlobalSingle::instance()->RecvMsg_LoginResponse();
        QImDataGlobalSingle::instance()->RegisterInterestNotify();
    });
    network.join();

    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return reports.size() >= 3; }));
    EXPECT_EQ(reports.join(", ").toStdString(), "disconnected, recovered, logged in again");
    EXPECT_TRUE(flow.online());
}

// The network library sends the message-transfer login only after the
// access login's answer; the service pushes nothing (a room's arrivals among
// it) to a client whose transfer connection has not logged in. A login is
// reported once both are done, the first one and the one sent again after a
// recovery alike: a room entered on the first answer alone misses what the
// service pushes in between.
TEST_F(LoginFlowTest, ALoginIsReportedOnceItsTransferConnectionHasLoggedIn)
{
    struct Case
    {
        const char* name;
        void (*prepare)(LoginFlow&);
        const char* report;
    };
    const Case cases[] = {
        {"first login", &LoginFlowTestAccess::loginSent, "logged in"},
        {"login again", &LoginFlowTestAccess::signedIn, "logged in again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginFlow flow;
        c.prepare(flow);
        QStringList reports;
        QObject::connect(&flow, &LoginFlow::loggedIn, [&](quint64, const QString&, bool again) {
            reports << (again ? "logged in again" : "logged in");
        });

        // The answer is handled before the call queued behind it.
        std::thread([] { QImDataGlobalSingle::instance()->RecvMsg_LoginResponse(); }).join();
        QMetaObject::invokeMethod(
            &flow, [&] { reports << "answer handled"; }, Qt::QueuedConnection);
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return reports.contains("answer handled"); }));

        std::thread([] { QImDataGlobalSingle::instance()->RegisterInterestNotify(); }).join();
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return reports.size() >= 2; }));
        EXPECT_EQ(reports.join(", ").toStdString(), std::string("answer handled, ") + c.report);
        EXPECT_TRUE(flow.online());

        // A later transfer login (of a reconnection) reports nothing more.
        std::thread([] { QImDataGlobalSingle::instance()->RegisterInterestNotify(); }).join();
        QMetaObject::invokeMethod(
            &flow, [&] { reports << "later notice handled"; }, Qt::QueuedConnection);
        ASSERT_TRUE(
            testsupport::qtWaitUntil([&] { return reports.contains("later notice handled"); }));
        EXPECT_EQ(reports.size(), 3);
    }
}

} // namespace
} // namespace host
