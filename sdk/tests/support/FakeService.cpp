/*
 * Scripts the login exchange by registering responders on the two loopback servers. Each responder
 * runs on its server's thread and repeats the request's sequence number, so the answer can be
 * matched to its request. Keep-alives are answered from construction on; login and logout stay
 * unanswered until the matching method is called, and calling it again replaces the script.
 */
#include "FakeService.h"

#include "terminal_protocol.pb.h"
#include "util/TextCopy.h"

namespace kora::test {

FakeService::FakeService()
{
    access.onCommand(Command::AccessKeepAlive, [](const RecordedFrame& frame) {
        return std::vector<std::string>{
            makeFrame(Command::AccessKeepAlive, FrameKind::Answer, frame.header.sequence, 200)};
    });
}

void FakeService::answerLogin(const LoginAnswer& answer)
{
    const std::uint16_t mtsPort = mts.port();
    // Captures copies, because the responder runs long after this call and its arguments are gone.
    access.onCommand(Command::Login, [answer, mtsPort](const RecordedFrame& frame) {
        TerminalProtocol::LoginResponse response;
        response.mutable_result()->set_code(answer.code);
        response.mutable_result()->set_msg(answer.msg);
        response.set_user_id(answer.userId);
        response.set_lumo_number(answer.lumoNumber);
        response.set_nick_name(answer.nickName);
        response.set_avatar_id(answer.avatarId);
        response.set_avatar(answer.avatar);
        response.set_token(answer.token);
        response.set_mts_ip(answer.mtsIp.value_or("127.0.0.1"));
        response.set_mts_port(answer.mtsPort.value_or(mtsPort));
        // The frame status stays 200 even when answer.code reports a refusal; the login result
        // travels only in the body.
        return std::vector<std::string>{
            makeFrame(Command::Login, FrameKind::Answer, frame.header.sequence, 200, response)};
    });
}

void FakeService::answerMtsLogin(std::uint16_t status)
{
    mts.onCommand(Command::LoginMts, [status](const RecordedFrame& frame) {
        return std::vector<std::string>{
            makeFrame(Command::LoginMts, FrameKind::Answer, frame.header.sequence, status)};
    });
}

void FakeService::answerLogout(std::uint32_t code, const std::string& msg)
{
    access.onCommand(Command::Logout, [code, msg](const RecordedFrame& frame) {
        TerminalProtocol::LogoutRequest request;
        // The request is parsed just to return its user id in the response.
        request.ParseFromString(frame.body);
        TerminalProtocol::LogoutResponse response;
        response.mutable_result()->set_code(code);
        response.mutable_result()->set_msg(msg);
        response.set_user_id(request.user_id());
        return std::vector<std::string>{
            makeFrame(Command::Logout, FrameKind::Answer, frame.header.sequence, 200, response)};
    });
}

LogonRequest_t FakeService::logonBlock() const
{
    // Zeroed first, so fields not set below hold zero and not stray bytes.
    LogonRequest_t block{};
    copyText(block.host, "127.0.0.1");
    block.port = access.port();
    copyText(block.login_name, "alice");
    block.login_type = 3;
    copyText(block.password, "secret-pw");
    block.online_state = 1;
    block.terminal_type = 6;
    copyText(block.mac_addr, "00-11-22-33-44-55");
    block.has_camera = 1;
    return block;
}

} // namespace kora::test
