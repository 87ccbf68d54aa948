// The message-transfer connection's own frames: login, logout, keep-alive.

#include "MessageTransferServer.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "util/TextCopy.h"

#include <chrono>
#include <cstring>
#include <string>

namespace kora {
namespace {

constexpr std::chrono::seconds kKeepAliveInterval{30};
constexpr int kKeepAliveCheckMs = 5000;

int sendMessage(CKoraSocket& connection, std::uint16_t commandId,
                const google::protobuf::MessageLite& message)
{
    std::string body;
    if (!message.SerializeToString(&body) || body.size() > 1024 - kHeaderSize) {
        return 0;
    }
    char frame[1024] = {};
    connection.packetBuilder().MakeHeader(reinterpret_cast<PacketHeader*>(frame),
                                          static_cast<std::uint32_t>(body.size()), commandId,
                                          FrameKind::Request);
    std::memcpy(frame + kHeaderSize, body.data(), body.size());
    return connection.Send(frame, kHeaderSize + static_cast<std::uint32_t>(body.size()));
}

} // namespace

int CKoraSocketTransmit::LoginMts()
{
    const CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    const LogonRequest_t logon = access->logonRequest();
    lumo_mts::LoginRequest message;
    message.set_user_id(access->userId());
    message.set_dev_type(logon.terminal_type);
    message.set_token(access->token());
    auto* address = message.mutable_access_addr();
    address->set_ip(access->GetIp());
    address->set_port(access->GetPort());
    return sendMessage(*this, Command::LoginMts, message);
}

int CKoraSocketTransmit::LogoutMts()
{
    const CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    lumo_mts::LogoutRequest message;
    message.set_user_id(access->userId());
    message.set_dev_type(access->logonRequest().terminal_type);
    return sendMessage(*this, Command::LogoutMts, message);
}

void CKoraSocketTransmit::keepAliveLoop()
{
    // One header-only frame for the thread's life, reused as it is.
    char frame[64] = {};
    m_packetBuilder.MakeHeader(reinterpret_cast<PacketHeader*>(frame), 0,
                               Command::TransmitKeepAlive, FrameKind::Request);
    auto last = std::chrono::steady_clock::now();
    while (m_keepAliveRunning.load()) {
        if (std::chrono::steady_clock::now() - last >= kKeepAliveInterval && m_connected.load()) {
            Send(frame, kHeaderSize);
            last = std::chrono::steady_clock::now();
        }
        pause(kKeepAliveCheckMs);
    }
}

} // namespace kora
