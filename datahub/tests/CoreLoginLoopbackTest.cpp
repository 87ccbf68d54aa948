// A login through the real network library to loopback servers: the host's
// call on the GUI thread ends in Signal_LoginResponse with the signed-in
// profile filled from the server's answer.

#include "CoreLoopbackService.h"
#include "CoreTestEnvironment.h"
#include "DataManager.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "testsupport/qt/QtWait.h"

namespace {

using CoreLoginLoopbackTest = CoreManagersTest;

TEST_F(CoreLoginLoopbackTest, LoginReachesTheServerAndEndsInTheLoginSignal)
{
    CoreLoginAnswer answer;
    answer.userId = 0x8000000000000777ULL;
    answer.lumoNumber = 123456789012ULL;
    answer.nickName = "loopback";
    answer.avatar = "http://img/loop.png";
    answer.token = "tok-LOOP";
    CoreLoopbackService service(answer);

    DataManager::CreateInstance(); // the real network object
    QSignalSpy answered(QImDataGlobalSingle::instance(), &QImDataGlobalSingle::Signal_LoginResponse);

    LogonRequest_t block{};
    std::strcpy(block.host, "127.0.0.1");
    block.port = service.access.port();
    std::strcpy(block.login_name, "loop-user");
    std::strcpy(block.password, "loop-pass");
    block.terminal_type = 6;
    EXPECT_EQ(QLoginManger::instance()->Send_LoginSever(block), 1);

    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return answered.count() == 1; }, 15000));
    const USER_INFO profile = QLoginManger::instance()->signedInProfile();
    EXPECT_EQ(profile.m_nUserType, 0);
    EXPECT_EQ(static_cast<quint64>(profile.m_nUserID), 0x8000000000000777ULL);
    EXPECT_EQ(profile.m_nLumonum, 123456789012LL);
    EXPECT_EQ(profile.m_strNickName, QStringLiteral("loopback"));
    EXPECT_EQ(profile.m_strExtra3, QStringLiteral("tok-LOOP"));

    ASSERT_TRUE(service.access.waitForCommand(0x4101));
    const CoreFrame login = service.access.frames().front();
    EXPECT_EQ(login.commandId, 0x4101);
    EXPECT_EQ(CoreLoopbackService::loginNameOf(login.body), "loop-user");
    // The accepted login connects the transfer server it names.
    EXPECT_TRUE(service.transfer.waitForCommand(0x4201));

    const QStringList lines = logLines(QStringLiteral("loginIM.txt"));
    ASSERT_GE(lines.size(), 2);
    // The answer's line comes from the network library's thread: on a busy
    // machine it may be written before the request's own line.
    const auto anyLine = [&lines](const auto& matches) {
        return std::any_of(lines.begin(), lines.end(), matches);
    };
    EXPECT_TRUE(anyLine([](const QString& line) {
        return line.endsWith(QStringLiteral("Send_LoginSever:: loginRequest success \n"));
    })) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(anyLine([](const QString& line) {
        return line.contains(QStringLiteral("user_id=9223372036854777719"));
    })) << lines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("loop-pass")));
        EXPECT_FALSE(line.contains(QStringLiteral("tok-LOOP")));
    }
    DataManager::release(); // stops the network object before the servers go
}

} // namespace
