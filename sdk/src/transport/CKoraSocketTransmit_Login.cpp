// The message-transfer connection's own frames: login, logout, keep-alive.

#include "MessageTransferServer.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"

#include <chrono>

namespace kora {
namespace {

// The interval is tested only every 5 s, so a frame may leave somewhat later than 30 s after the
// last. The constructor's 100 s silence limit is built on this interval; raise them together.
constexpr std::chrono::seconds kKeepAliveInterval{30};
constexpr int kKeepAliveCheckMs = 5000;

} // namespace

// The user id and token are read from the access connection at the moment of the call, so they
// must be stored there beforehand. A 1 means the frame was sent, not that the server accepted the
// login.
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
    return sendOwnMessage(Command::LoginMts, message) != 0 ? 1 : 0;
}

int CKoraSocketTransmit::LogoutMts()
{
    const CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    lumo_mts::LogoutRequest message;
    message.set_user_id(access->userId());
    message.set_dev_type(access->logonRequest().terminal_type);
    return sendOwnMessage(Command::LogoutMts, message) != 0 ? 1 : 0;
}

void CKoraSocketTransmit::keepAliveLoop()
{
    // One header-only frame for the thread's life, reused as it is.
    char frame[64] = {};
    // The lambda may hold the local frame by reference because runKeepAlive does not return until
    // the keep-alive thread is told to stop.
    m_packetBuilder.MakeHeader(reinterpret_cast<PacketHeader*>(frame), 0,
                               Command::TransmitKeepAlive, FrameKind::Request);
    runKeepAlive(kKeepAliveInterval, kKeepAliveCheckMs, [&] { Send(frame, kHeaderSize); });
}

} // namespace kora
