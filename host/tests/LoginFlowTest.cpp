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
    });
    network.join();

    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return reports.size() >= 3; }));
    EXPECT_EQ(reports.join(", ").toStdString(), "disconnected, recovered, logged in again");
    EXPECT_TRUE(flow.online());
}

} // namespace
} // namespace host
