#pragma once

// The connection to the message transfer server, whose address the access
// server's login answer names: its login and logout, a header-only
// keep-alive, the message-transfer requests and their answers and pushes.

#include "transport/CKoraSocket.h"

namespace kora {

class CKoraSocketTransmit : public CKoraSocket
{
public:
    // The one message-transfer connection, created when the library is loaded.
    static CKoraSocketTransmit* GetInstance();

    // Stores partner and receiver and replaces the decoders; 0 when either
    // argument is null (nothing changes).
    int Init(CKoraSocket* partner, IKoraCallBackNotify* notify);
    int Start() override;
    // Sends the login frame (user id, terminal type, token and access address
    // from the access connection); 1 when sent whole.
    int LoginMts();
    // Sends the logout frame; 1 when sent whole, 0 when not connected.
    int LogoutMts();

    static void ReceiveThread(void* connection);

protected:
    void keepAliveLoop() override;
    const char* keepAliveStartedText() const override { return "Start Transmit KeepLive Thread!"; }

private:
    CKoraSocketTransmit();
};

} // namespace kora
