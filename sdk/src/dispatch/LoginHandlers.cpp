// The answers that open and close the user's login: the access login answer
// opens the message-transfer connection, whose login answer completes the
// login; the logout answer and the kick push stop the library.

#include "dispatch/FrameView.h"
#include "dispatch/HandlerRegistry.h"
#include "dispatch/PushAck.h"
#include "IKoraCallBackNotify.h"
#include "KoraLoginRecords.h"
#include "log/SdkLogger.h"
#include "log/TraceOut.h"
#include "terminal_protocol.pb.h"
#include "transport/AddressCheck.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/CurrentInstance.h"
#include "transport/KoraGlobalObject.h"
#include "util/TextCopy.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <cstring>

namespace kora::dispatch {
namespace {

int HandleLoginResponse(const Context& context, const char* frame)
{
    const FrameView view(frame);
    TerminalProtocol::LoginResponse message;
    if (!view.parse(message)) {
        return 0;
    }
    LoginResponse_t block{};
    block.code = static_cast<std::uint16_t>(message.result().code());
    block.user_id = message.user_id();
    block.lumo_number = message.lumo_number();
    copyText(block.nick_name, message.nick_name());
    block.avatar_id = 0; // the answer's avatar id is a text; the block has no room for it
    copyText(block.avatar, message.avatar());
    copyText(block.token, message.token());
    copyText(block.msg, message.result().msg());

    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    access->setUserId(message.user_id());
    // The message-transfer login carries the token that this login issued.
    access->setToken(message.token());

    context.notify.call([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LoginResponse(reinterpret_cast<const char*>(&block), view.seq());
    });

    // What follows acts on the connections of this answer's login only: the
    // receiver may have begun the next login meanwhile (a user who mistyped
    // the password logs in again at once), on a new connection that must
    // stay open.
    const std::uint64_t login = context.login;
    // Accepted only when the whole 32-bit result code is 0: a code whose low
    // 16 bits are 0 is still a refusal.
    if (message.result().code() != 0) {
        access->closeForLogin(login);
        return 1;
    }
    if (!isValidServerAddress(message.mts_ip(), message.mts_port())) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "invalid message transfer server address! ip:%.64s,port:%u.",
                      message.mts_ip().c_str(), static_cast<unsigned>(message.mts_port()));
        SdkLogger::Error(text);
        context.notify.call([&](IKoraCallBackNotify& n) {
            n.OnSocketError(EINVAL, text, static_cast<int>(std::strlen(text)));
        });
        access->closeForLogin(login);
        return 1;
    }
    if (!isCurrentLogin(login)) {
        return 1; // replaced: the newer login opens its own transfer connection
    }
    transmit->SetIp(message.mts_ip());
    transmit->SetPort(static_cast<std::uint16_t>(message.mts_port()));
    if (transmit->connectForLogin(login) != 1) {
        access->closeForLogin(login);
        return 1;
    }
    if (!setOnlineForLogin(login, true) || transmit->LoginMts() != 1) {
        setOnlineForLogin(login, false);
        access->closeForLogin(login);
        transmit->closeForLogin(login);
    }
    return 1;
}

int HandleLoginMtsResponse(const Context& context, const char* frame)
{
    const FrameView view(frame);
    ImStatusResult_t block{};
    int failureKind = 0;
    switch (view.header.status) {
    case kStatusOk:
        block.code = 0;
        copyText(block.msg, "ok");
        break;
    case 16951:
        block.code = 16951;
        copyText(block.msg, "重复登陆");
        failureKind = 1;
        break;
    case 16952:
        block.code = 16952;
        copyText(block.msg, "服务器忙");
        failureKind = 2;
        break;
    default:
        block.code = view.header.status;
        copyText(block.msg, "unknown error");
        failureKind = 3;
        break;
    }
    if (failureKind != 0) {
        kora::detail::traceOut("login mts failed, code:" + std::to_string(failureKind));
    }
    context.notify.call([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LoginMtsResponse(reinterpret_cast<const char*>(&block), view.seq());
    });

    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    // Only this answer's login is ended or completed: a newer one keeps its
    // connections as they are.
    const std::uint64_t login = context.login;
    if (failureKind != 0) {
        setOnlineForLogin(login, false);
        access->closeForLogin(login);
        transmit->closeForLogin(login);
        return 0;
    }
    if (!isCurrentLogin(login)) {
        return 1;
    }
    context.notify.call([](IKoraCallBackNotify& n) {
        n.OnServerConnected();
        n.RegisterInterestNotify();
    });
    transmit->armReconnect(login);
    access->armReconnect(login);
    return 1;
}

int HandleLogoutResponse(const Context& context, const char* frame)
{
    const FrameView view(frame);
    TerminalProtocol::LogoutResponse message;
    if (!view.parse(message)) {
        return 0;
    }
    LogoutResponse_t block{};
    block.user_id = message.user_id();
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
    context.notify.call([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LogoutResponse(reinterpret_cast<const char*>(&block), view.seq());
    });
    stopCurrentInstance(context.login);
    return 1;
}

int HandleKickUserOffline(const Context& context, const char* frame)
{
    const FrameView view(frame);
    TerminalProtocol::KickUserOffline message;
    if (!view.parse(message)) {
        return 0;
    }
    acknowledgePush(*CKoraSocketAccess::GetInstance(), view.header);
    KickUserOffline_t block{};
    block.code = static_cast<std::uint16_t>(message.result().code());
    copyText(block.msg, message.result().msg());
    copyText(block.ip, message.ip());
    block.port = message.port();
    context.notify.call([&](IKoraCallBackNotify& n) {
        n.RecvMsg_KickUserOffline(reinterpret_cast<const char*>(&block));
    });
    stopCurrentInstance(context.login);
    return 1;
}

// The server's answer to the message-transfer logout needs nothing.
int HandleLogoutMtsResponse(const Context&, const char*)
{
    return 0;
}

const Registration kLoginHandlersRows{
    {Table::Answer, Command::Login, &HandleLoginResponse},
    {Table::Answer, Command::Logout, &HandleLogoutResponse},
    {Table::Answer, Command::LoginMts, &HandleLoginMtsResponse},
    {Table::Answer, Command::LogoutMts, &HandleLogoutMtsResponse},
    {Table::Push, Command::KickUserOffline, &HandleKickUserOffline},
};

} // namespace
} // namespace kora::dispatch
