#include "transport/CKoraSocketTransmit.h"

#include "dispatch/ImDispatcher.h"
#include "dispatch/ShowResponseDispatcher.h"
#include "transport/ConnectionLifetime.h"

namespace kora {

CKoraSocketTransmit::CKoraSocketTransmit() : CKoraSocket("transmit") {}

CKoraSocketTransmit* CKoraSocketTransmit::GetInstance()
{
    static CKoraSocketTransmit* instance = new CKoraSocketTransmit; // lives until the process ends
    return instance;
}

int CKoraSocketTransmit::Init(CKoraSocket* partner, IKoraCallBackNotify* notify)
{
    if (partner == nullptr || notify == nullptr) {
        return 0;
    }
    setPartner(partner);
    m_notify.set(notify);
    auto show = std::make_shared<const dispatch::ShowResponseDispatcher>(m_notify, *this);
    auto im = std::make_shared<const dispatch::ImDispatcher>(m_notify, *this);
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    m_showDispatcher = std::move(show);
    m_imDispatcher = std::move(im);
    return 1;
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

int CKoraSocketTransmit::ProcessPacket(const char* frame)
{
    if (frame == nullptr) {
        return 0;
    }
    std::shared_ptr<const dispatch::ImDispatcher> im;
    std::shared_ptr<const dispatch::ShowResponseDispatcher> show;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        im = m_imDispatcher;
        show = m_showDispatcher;
    }
    if (isRoomCommand(readHeader(frame).commandId)) {
        return show ? show->Process(frame) : 0;
    }
    return im ? im->Process(frame) : 0;
}

} // namespace kora
