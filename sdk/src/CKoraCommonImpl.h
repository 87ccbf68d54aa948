#pragma once

// The object behind IKoraCommon: the transport operations (Init, Start, Stop,
// Release, Login, Logout) on top of the request operations it inherits.

#include "requests/CCommonShowEx.h"

namespace kora {

class CKoraCommonImpl : public CCommonShowEx
{
public:
    CKoraCommonImpl() = default;
    ~CKoraCommonImpl() override = default;
    CKoraCommonImpl(const CKoraCommonImpl&) = delete;
    CKoraCommonImpl& operator=(const CKoraCommonImpl&) = delete;

    // Hands the receiver to both connections (replacing their decoders).
    void Init(IKoraCallBackNotify* pNotify) override;
    // Starts every connection thread once per process; 0 before Init.
    int Start() override;
    // Marks the user offline and closes both connections (not reconnected);
    // frames still queued are dropped.
    void Stop() override;
    // Stops calling this object's receiver (waiting for calls in progress on
    // other threads) and destroys the object.
    void Release() override;
    // Closes both connections, connects the access connection to the block's
    // server and sends the login frame: its sequence number, or 0.
    int Login(const LogonRequest_t* pRequest) override;
    // Sends the message-transfer logout, then the access logout: the access
    // frame's sequence number, or 0.
    int Logout(const LogoutRequest_t* pRequest) override;

private:
    bool m_started = false;
    bool m_initialised = false;
    IKoraCallBackNotify* m_receiver = nullptr;
};

} // namespace kora
