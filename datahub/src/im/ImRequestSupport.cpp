#include "im/ImRequestSupport.h"

#include "DataManager.h"
#include "ImSeCodeLink.h"

#include <QDateTime>

namespace detail {

namespace {

int sendThroughBridge(const ImSend& send)
{
    // Never creates the network owner: a request from a network thread
    // during or after the release is dropped.
    int sequence = 0;
    if (send) {
        DataManager::withInstance([&](DataManager& manager) { sequence = send(manager); });
    }
    return sequence;
}

} // namespace

int sendAndStore(ImKey key, const ImSend& send, const std::function<void(int)>& whileLocked)
{
    return ImSeCodeLink::instance()->sendAndStore(static_cast<int>(key), [&] {
        const int sequence = sendThroughBridge(send);
        if (whileLocked) {
            whileLocked(sequence);
        }
        return sequence;
    });
}

int sendOnly(const ImSend& send)
{
    return sendThroughBridge(send);
}

bool isCurrentAnswer(ImKey key, int seq)
{
    int stored = 0;
    ImSeCodeLink::instance()->GetSeCode(static_cast<int>(key), &stored);
    return stored == seq;
}

void awaitSendsNoted()
{
    // Sending and noting happen under the store's lock; taking it once is
    // enough to be behind a send under way.
    int ignored = 0;
    ImSeCodeLink::instance()->GetSeCode(static_cast<int>(ImKey::GetUserOnlineState), &ignored);
}

unsigned int nowSeconds()
{
    return static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
}

} // namespace detail
