#pragma once

// A fixture around one instance of the library, made through the public
// factory, initialised with a recording receiver of type Notify and started;
// the two loopback servers of a FakeService stand for the real ones. Every
// test stops and releases its instance.
//
//     class MyTest : public LibraryFixture<> {};
//     TEST_F(MyTest, Something) { ASSERT_NO_FATAL_FAILURE(loginFully()); ... }

#include "FakeService.h"
#include "IKoraCommon.h"
#include "RecordingNotify.h"

#include <gtest/gtest.h>

namespace kora::test {

template <typename Notify = RecordingNotify> class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        common = CreateIKoraCommon();
        ASSERT_NE(common, nullptr);
        common->Init(&notify);
        ASSERT_EQ(common->Start(), 1);
    }
    void TearDown() override
    {
        if (common != nullptr) {
            common->Stop();
            common->Release();
        }
    }

    // Sends the login of the service's block: its sequence number, or 0.
    int login()
    {
        const LogonRequest_t block = service.logonBlock();
        return common->Login(&block);
    }
    // Logs in with both servers accepting and waits until the login chain
    // is complete.
    void loginFully()
    {
        service.answerLogin();
        service.answerMtsLogin(200);
        ASSERT_GT(login(), 0);
        ASSERT_TRUE(notify.waitFor("RegisterInterestNotify"));
    }

    FakeService service;
    Notify notify;
    IKoraCommon* common = nullptr;
};

} // namespace kora::test
