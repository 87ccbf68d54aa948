// The access connection's own frames: the login and the keep-alive.

#include "terminal_protocol.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "util/TextCopy.h"

#include <chrono>
#include <cstring>
#include <string>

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

    std::string body;
    if (!message.SerializeToString(&body) || body.size() > 1024 - kHeaderSize) {
        return 0;
    }
    char frame[1024] = {};
    auto* header = reinterpret_cast<PacketHeader*>(frame);
    m_packetBuilder.MakeHeader(header, static_cast<std::uint32_t>(body.size()), Command::Login,
                               FrameKind::Request);
    std::memcpy(frame + kHeaderSize, body.data(), body.size());
    const std::uint32_t sequence = header->sequence;
    return Send(frame, kHeaderSize + static_cast<std::uint32_t>(body.size())) == 1 ? sequence : 0;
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

    auto last = std::chrono::steady_clock::now();
    while (m_keepAliveRunning.load()) {
        if (std::chrono::steady_clock::now() - last >= kKeepAliveInterval && m_connected.load()) {
            const std::uint64_t userId = m_userId.load();
            if (userId != bodyUserId) {
                buildBody(userId);
            }
            Send(frame, kHeaderSize + header->bodyLength);
            last = std::chrono::steady_clock::now();
        }
        pause(kKeepAliveCheckMs);
    }
}

} // namespace kora
