// The access connection's own frames: the login and the keep-alive.

#include "terminal_protocol.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "util/TextCopy.h"

#include <chrono>

namespace kora {
namespace {

constexpr std::chrono::seconds kKeepAliveInterval{10};
constexpr int kKeepAliveCheckMs = 2500;

} // namespace

std::uint32_t CKoraSocketAccess::Login()
{
    const LogonRequest_t request = logonRequest();
    TerminalProtocol::LoginRequest message;
    message.set_login_name(fixedText(request.login_name));
    message.set_login_type(request.login_type);
    message.set_password(fixedText(request.password));
    message.set_online_state(request.online_state);
    message.set_terminal_type(request.terminal_type);
    message.set_mac_addr(fixedText(request.mac_addr));
    message.set_has_camera(request.has_camera);
    return sendOwnMessage(Command::Login, message);
}

void CKoraSocketAccess::keepAliveLoop()
{
    // One frame for the thread's life: every keep-alive carries the same
    // sequence number; the body is rebuilt only when the user id changes.
    char frame[64] = {};
    auto* header = reinterpret_cast<PacketHeader*>(frame);
    std::uint64_t bodyUserId = 0;
    auto buildBody = [&](std::uint64_t userId) {
        TerminalProtocol::KeepaliveRequest message;
        message.set_user_id(userId);
        const std::size_t size = message.ByteSizeLong(); // at most 11 bytes
        message.SerializeToArray(frame + kHeaderSize, static_cast<int>(size));
        header->bodyLength = static_cast<std::uint32_t>(size);
        bodyUserId = userId;
    };
    buildBody(m_userId.load());
    const std::uint32_t bodyLength = header->bodyLength;
    m_packetBuilder.MakeHeader(header, bodyLength, Command::AccessKeepAlive, FrameKind::Request);

    runKeepAlive(kKeepAliveInterval, kKeepAliveCheckMs, [&] {
        const std::uint64_t userId = m_userId.load();
        if (userId != bodyUserId) {
            buildBody(userId);
        }
        Send(frame, kHeaderSize + header->bodyLength);
    });
}

} // namespace kora
