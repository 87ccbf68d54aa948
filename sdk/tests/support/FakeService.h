#pragma once

// The two servers a logged-in library talks to, with the login exchange
// scripted: the access server answers the login (0x4101) with the message
// transfer server's address, the message transfer server answers its login
// (0x4201) with a status.
//
//     FakeService service;
//     service.answerLogin();                       // code 0, mts address
//     service.answerMtsLogin(200);
//     LogonRequest_t block = service.logonBlock();
//     common->Login(&block);
//     notify.waitFor("RegisterInterestNotify");    // fully logged in
//
// The access server also answers keep-alives (0x4102) with a header-only
// answer, as the real one does.

#include "FakeFrameServer.h"
#include "KoraLoginRecords.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kora::test {

struct LoginAnswer
{
    std::uint32_t code = 0;
    std::string msg = "login ok";
    std::uint64_t userId = 900001;
    std::uint64_t lumoNumber = 5550001;
    std::string nickName = "tester";
    std::string avatarId = "77";
    std::string avatar = "http://img/avatar.png";
    std::string token = "token-abc";
    // Unset: the fake message transfer server's address (127.0.0.1, its port).
    std::optional<std::string> mtsIp;
    std::optional<std::uint32_t> mtsPort;
};

class FakeService
{
public:
    FakeService();

    // Answers every login frame with `answer` (the frame's sequence number).
    void answerLogin(const LoginAnswer& answer = LoginAnswer());
    // Answers every message-transfer login with a header-only frame of `status`.
    void answerMtsLogin(std::uint16_t status = 200);
    // Answers every logout frame (0x4103) with a LogoutResponse.
    void answerLogout(std::uint32_t code = 0, const std::string& msg = "bye");

    // A login block for the access server: host 127.0.0.1 and its port.
    LogonRequest_t logonBlock() const;

    FakeFrameServer access;
    FakeFrameServer mts;
};

} // namespace kora::test
