/*
 * Drives the process-wide access and transfer connections on behalf of one library object. The
 * order is Init, Start, then Login, which returns 0 until Start has succeeded. Login only gets as
 * far as sending the access login frame; the answer handlers open the transfer connection later
 * and complete the login.
 */
#include "CKoraCommonImpl.h"

#include "IKoraCommon.h"
#include "KoraLoginRecords.h"
#include "log/SdkLogger.h"
#include "terminal_protocol.pb.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"
#include "transport/ConnectionLifetime.h"
#include "transport/CurrentInstance.h"
#include "transport/FrameSend.h"

#include <new>

namespace kora {

void CKoraCommonImpl::Init(IKoraCallBackNotify* pNotify)
{
    if (pNotify == nullptr) {
        return;
    }
    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    // The && skips the transfer connection when the access one fails. A failed Init keeps the
    // earlier m_receiver but clears m_initialised, so a first Start then returns 0.
    m_initialised = access->Init(transmit, pNotify) == 1 && transmit->Init(access, pNotify) == 1;
    if (m_initialised) {
        m_receiver = pNotify;
    }
}

int CKoraCommonImpl::Start()
{
    // Stop does not reset m_started, so a Start after Stop returns 1 at once and Login remains
    // possible.
    if (m_started) {
        return 1;
    }
    if (!m_initialised) {
        return 0;
    }
    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    access->Start();
    access->StartKeepAlive();
    transmit->Start();
    transmit->StartKeepAlive();
    m_started = true;
    return 1;
}

void CKoraCommonImpl::Stop()
{
    stopConnections();
}

void CKoraCommonImpl::Release()
{
    // The object leaves the current-instance slot and its receiver is cleared before the delete,
    // so neither still refers to it afterwards. No member may be touched after this.
    clearCurrentInstance(this);
    receiverGate().clear(m_receiver);
    delete this;
}

int CKoraCommonImpl::Login(const LogonRequest_t* pRequest)
{
    if (!m_started || pRequest == nullptr) {
        return 0;
    }
    SdkLogger::Fatal("-------- login tas --------");
    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    // A new login starts from closed connections, which are not reconnected
    // until this login's message-transfer login succeeds. Its number keeps
    // the late answers of the logins before it away from its connections.
    const std::uint64_t login = beginLogin();
    SetOnlineFlag(false);
    access->Close();
    transmit->Close();
    access->setLogonRequest(*pRequest);
    if (access->ResolveServer() != 1) {
        return 0;
    }
    if (access->connectForLogin(login) != 1) {
        return 0;
    }
    return static_cast<int>(access->Login());
}

int CKoraCommonImpl::Logout(const LogoutRequest_t* pRequest)
{
    if (pRequest == nullptr) {
        return 0;
    }
    TerminalProtocol::LogoutRequest message;
    message.set_user_id(pRequest->user_id);
    message.set_terminal_type(pRequest->terminal_type);
    // The transfer logout's result is ignored; the return value reflects the access frame alone.
    CKoraSocketTransmit::GetInstance()->LogoutMts();
    return static_cast<int>(
        detail::sendRequest(detail::Connection::Access, Command::Logout, message));
}

} // namespace kora

extern "C" KORACOMMON_EXPORT IKoraCommon* CreateIKoraCommon()
{
    // The previous object is stopped (not destroyed: its owner releases it).
    kora::stopCurrentInstance();
    // A failed allocation gives null, which is registered and returned, so the caller must check
    // the result.
    auto* instance = new (std::nothrow) kora::CKoraCommonImpl;
    kora::setCurrentInstance(instance);
    return instance;
}
