#include "transport/ConnectionLifetime.h"

#include "log/SdkLogger.h"
#include "transport/CKoraSocketAccess.h"
#include "transport/CKoraSocketTransmit.h"

#include <cstdlib>
#include <mutex>

namespace kora {
namespace {

void stopAtExit()
{
    CKoraSocketAccess::GetInstance()->Stop();
    CKoraSocketTransmit::GetInstance()->Stop();
}

// Both connections exist from load on, as the library's users expect.
const bool kConnectionsCreated =
    (CKoraSocketAccess::GetInstance(), CKoraSocketTransmit::GetInstance(), true);

} // namespace

void stopConnectionsAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Everything the threads use must be set up before the exit handler
        // is registered, so that it runs before their tear-down.
        SdkLogger::Instance();
        std::atexit(&stopAtExit);
    });
}

void stopConnections(std::uint64_t login)
{
    CKoraSocketAccess* access = CKoraSocketAccess::GetInstance();
    CKoraSocketTransmit* transmit = CKoraSocketTransmit::GetInstance();
    if (login == 0) {
        SetOnlineFlag(false);
        access->Close();
        transmit->Close();
        access->dropQueuedFrames();
        transmit->dropQueuedFrames();
        return;
    }
    setOnlineForLogin(login, false);
    for (CKoraSocket* connection :
         {static_cast<CKoraSocket*>(access), static_cast<CKoraSocket*>(transmit)}) {
        if (connection->closeForLogin(login)) {
            connection->dropQueuedFrames();
        }
    }
}

} // namespace kora
