#include "transport/CKoraSocketTransmit.h"

#include "transport/ConnectionLifetime.h"

namespace kora {

CKoraSocketTransmit::CKoraSocketTransmit() : CKoraSocket("transmit")
{
    // Keep-alives go every 30 s and each is answered: 100 s without a byte
    // is three unanswered ones and more.
    setSilenceLimit(std::chrono::seconds(100));
}

CKoraSocketTransmit* CKoraSocketTransmit::GetInstance()
{
    static CKoraSocketTransmit* instance = new CKoraSocketTransmit; // lives until the process ends
    return instance;
}

int CKoraSocketTransmit::Init(CKoraSocket* partner, IKoraCallBackNotify* notify)
{
    return attach(partner, notify);
}

int CKoraSocketTransmit::Start()
{
    stopConnectionsAtExit();
    return startThreads(&CKoraSocketTransmit::ReceiveThread,
                        "Start Transmit Recv and Process Thread!");
}

void CKoraSocketTransmit::ReceiveThread(void* connection)
{
    auto* self = static_cast<CKoraSocketTransmit*>(connection);
    self->receiveLoop();
    self->signalStop();
}

} // namespace kora
